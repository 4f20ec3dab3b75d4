#pragma once
// The cipher of the stored mail password.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The cipher of the mail password and the text forms of byte buffers around it.
// The stored form (AES-256-ECB, PKCS#7, no IV, over UTF-8, as hexadecimal text) is
// fixed by the settings files already in use. ECB without IV, with the key kept
// beside the settings file, hides the password from a casual look at the file; it
// does not protect it from anyone who can read the user's files.

// A byte buffer or nil (no value).
using IBuffer = std::optional<QByteArray>;

enum TEncodingBase : uint8_t { Encode_Base64 = 0, Encode_HEX = 1 };

// Length in bytes of the per-installation key (AES-256).
constexpr int cEncryptionKeyLength = 32;
// Algorithm kind of the mail password: AES in ECB mode with PKCS#7 padding.
constexpr uint8_t cMailPasswordAlgorithm = 3;
// Text that stands for a nil buffer in both directions.
inline const QString cNilBufferText = QStringLiteral("NA");

// One of the four AES variants, numbered 0 to 3: AesCbc, AesCbcPkcs7, AesEcb, AesEcbPkcs7.
class TSymmetricAlgorithm {
public:
    explicit TSymmetricAlgorithm(uint8_t AKind) : FKind(AKind) {}
    uint8_t Kind() const { return FKind; }
    QString AlgorithmName() const;
    // Raise mvcrypto::ECryptoError with the cipher's reason.
    QByteArray Encrypt(const QByteArray& AKey, const QByteArray& AData, const QByteArray& AIV = {}) const;
    QByteArray Decrypt(const QByteArray& AKey, const QByteArray& AData, const QByteArray& AIV = {}) const;

private:
    uint8_t FKind;
};

// Raises EMervaloError "Unknown Symmetric Algorithm Name" for a kind above 3.
TSymmetricAlgorithm OpenSymmetricAlgorithm(uint8_t AKind);
// 32 cryptographically random bytes.
IBuffer GenerateRandomKey();
// AES-256-ECB with PKCS#7 over the UTF-8 bytes of AText. Any failure (nil key, bad key
// length) raises EMervaloError "Encryption failed: " + the cipher's reason.
IBuffer EncryptText(const QString& AText, const IBuffer& AKey);
// The reverse. Any failure (nil or damaged data, wrong key, bad padding, bytes that are
// not UTF-8) gives "" and raises nothing.
QString DecryptText(const IBuffer& AData, const IBuffer& AKey);

class TCryptoHelp {
public:
    TCryptoHelp() = delete;
    static QString EncodeAsBase64(const IBuffer& ABuf);
    // Nil for "NA" (any letter case); raises EConvertError for a text that is not Base64.
    static IBuffer DecodeFromBase64(const QString& ABase64);
    // Lower-case digits; "NA" for nil.
    static QString EncodeAsHEX(const IBuffer& ABuf);
    // Either letter case; nil for "NA" (any letter case); raises EConvertError for a
    // text that is not hexadecimal.
    static IBuffer DecodeFromHEX(const QString& AHexStr);
    static IBuffer StrToIBuffer(const QString& AText);
    static IBuffer StrToIBuffer(const QString& AText, TEncodingBase AEncoding);
    // The bytes read as UTF-8 ("" for nil).
    static QString IBufferToStr(const IBuffer& ABuf);
    static QString IBufferToStr(const IBuffer& ABuf, TEncodingBase AEncoding);
};
