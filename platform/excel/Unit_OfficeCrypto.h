#pragma once
// Opening and saving password-protected workbooks.
#include <QByteArray>
#include <QString>
#include <memory>

// Password-protected workbooks as Office stores them: the zip package encrypted
// (agile encryption: AES-256-CBC, SHA-512, 100 000 spins, HMAC) inside an OLE
// compound file. Errors: EExcelWrongPassword, EExcelDamagedFile.
namespace officecrypto {

// True when AData starts like an OLE compound file (an encrypted workbook).
bool IsCompoundFile(const QByteArray& AData);

// The slow part of a workbook's password key: the password hashed with the salt of the
// file's password key encryptor through all its spins. It depends on nothing else, so a
// save of the same workbook with the same password can encrypt its fresh data key under
// it again instead of deriving it anew. Held in memory only, never written or shown, and
// wiped when the last holder lets it go.
class TPasswordKey {
public:
    TPasswordKey(const QString& APassword, const QByteArray& ASalt, const QByteArray& AIterated);
    ~TPasswordKey();
    TPasswordKey(const TPasswordKey&) = delete;
    TPasswordKey& operator=(const TPasswordKey&) = delete;
    bool IsFor(const QString& APassword) const { return !APassword.isEmpty() && APassword == FPassword; }
    const QByteArray& Salt() const { return FSalt; }
    const QByteArray& Iterated() const { return FIterated; }

private:
    QString FPassword;
    QByteArray FSalt;
    QByteArray FIterated;
};
using TPasswordKeyPtr = std::shared_ptr<const TPasswordKey>;

// The plain zip package of an encrypted workbook. Raises EExcelWrongPassword for a
// wrong or empty password and EExcelDamagedFile for a broken or tampered file. AKey
// (may be null) receives the password key when the file's key encryptor is one a save
// writes (otherwise it is cleared), once the password has been found right.
QByteArray DecryptPackage(const QByteArray& AFile, const QString& APassword, TPasswordKeyPtr* AKey = nullptr);

// The compound file holding APackage (a zip) encrypted with APassword: a fresh data key,
// data salt, verifier and integrity key each time. With AKey (may be null) holding a key
// for APassword, the password key encryptor uses its salt and derived hash again; otherwise
// a fresh salt is derived and AKey receives that key.
QByteArray EncryptPackage(const QByteArray& APackage, const QString& APassword,
                          TPasswordKeyPtr* AKey = nullptr);

} // namespace officecrypto
