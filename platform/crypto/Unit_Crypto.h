#pragma once
// Random bytes, AES and the text forms of byte strings.
#include "Unit_Errors.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Random bytes, AES and the text forms of byte strings, on OpenSSL.
namespace mvcrypto {

// A failure of the cipher or the random generator; Message() is OpenSSL's reason
// (or ours for a bad argument).
class ECryptoError : public EMervaloError {
public:
    using EMervaloError::EMervaloError;
};

// ACount bytes from OpenSSL's cryptographically secure generator.
QByteArray RandomBytes(int ACount);

enum class TAesMode { Cbc, Ecb };

// AES with a key of 16, 24 or 32 bytes (AES-128/192/256). With APadding the data is
// padded to the block with PKCS#7; without it the data must be whole blocks. CBC needs
// a 16-byte initialisation vector, ECB takes none. Raises ECryptoError.
QByteArray AesEncrypt(TAesMode AMode, bool APadding, const QByteArray& AKey, const QByteArray& AData,
                      const QByteArray& AIV = QByteArray());
// The reverse; a wrong key usually shows as bad padding, which raises ECryptoError.
QByteArray AesDecrypt(TAesMode AMode, bool APadding, const QByteArray& AKey, const QByteArray& AData,
                      const QByteArray& AIV = QByteArray());

// Lower-case hexadecimal digits, two per byte.
QString ToHex(const QByteArray& AData);
// Either letter case; no value for an odd length or any other character.
std::optional<QByteArray> FromHex(const QString& AText);
// Standard Base64 with padding.
QString ToBase64(const QByteArray& AData);
// No value for a text that is not standard Base64.
std::optional<QByteArray> FromBase64(const QString& AText);

} // namespace mvcrypto
