#pragma once
// Opening and saving password-protected workbooks.
#include <QByteArray>
#include <QString>

// Password-protected workbooks as Office stores them: the zip package encrypted
// (agile encryption: AES-256-CBC, SHA-512, 100 000 spins, HMAC) inside an OLE
// compound file. Errors: EExcelWrongPassword, EExcelDamagedFile.
namespace officecrypto {

// True when AData starts like an OLE compound file (an encrypted workbook).
bool IsCompoundFile(const QByteArray& AData);

// The plain zip package of an encrypted workbook. Raises EExcelWrongPassword for a
// wrong or empty password and EExcelDamagedFile for a broken or tampered file.
QByteArray DecryptPackage(const QByteArray& AFile, const QString& APassword);

// The compound file holding APackage (a zip) encrypted with APassword.
QByteArray EncryptPackage(const QByteArray& APackage, const QString& APassword);

} // namespace officecrypto
