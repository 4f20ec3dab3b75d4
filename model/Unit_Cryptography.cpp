/*
 * Enciphers and deciphers the mail password and turns byte buffers into text and back. EncryptText
 * and DecryptText open the algorithm by its kind number, which selects both the mode and the
 * padding for the AES routines of mvcrypto. Enciphering reports its failures by exception, while
 * deciphering answers them with an empty string. The text helpers keep nil apart from an empty
 * buffer by writing it as "NA".
 */
#include "Unit_Cryptography.h"

#include "Unit_Crypto.h"
#include "Unit_Errors.h"
#include "Unit_StrCompare.h"

#include <QStringDecoder>

using mvcrypto::TAesMode;

// FKind indexes the table directly and must be 0 to 3; OpenSymmetricAlgorithm checks this before
// it constructs the object.
QString TSymmetricAlgorithm::AlgorithmName() const {
    static const char* const names[] = {"AesCbc", "AesCbcPkcs7", "AesEcb", "AesEcbPkcs7"};
    return QString::fromLatin1(names[FKind]);
}

QByteArray TSymmetricAlgorithm::Encrypt(const QByteArray& AKey, const QByteArray& AData,
                                        const QByteArray& AIV) const {
    // Kinds 0 and 1 are CBC, 2 and 3 are ECB, and the odd ones pad. Kind 3 is not below 2, so ECB,
    // and 3 % 2 is 1, so PKCS#7. Decrypt must keep the same mapping or stored texts become
    // unreadable.
    const TAesMode mode = FKind < 2 ? TAesMode::Cbc : TAesMode::Ecb;
    return mvcrypto::AesEncrypt(mode, FKind % 2 == 1, AKey, AData, AIV);
}

QByteArray TSymmetricAlgorithm::Decrypt(const QByteArray& AKey, const QByteArray& AData,
                                        const QByteArray& AIV) const {
    const TAesMode mode = FKind < 2 ? TAesMode::Cbc : TAesMode::Ecb;
    return mvcrypto::AesDecrypt(mode, FKind % 2 == 1, AKey, AData, AIV);
}

TSymmetricAlgorithm OpenSymmetricAlgorithm(uint8_t AKind) {
    if (AKind > 3) throw EMervaloError(QStringLiteral("Unknown Symmetric Algorithm Name"));
    return TSymmetricAlgorithm(AKind);
}

IBuffer GenerateRandomKey() {
    return mvcrypto::RandomBytes(cEncryptionKeyLength);
}

IBuffer EncryptText(const QString& AText, const IBuffer& AKey) {
    try {
        // Thrown inside the try so that a nil key gets the common prefix too: "Encryption failed:
        // no key".
        if (!AKey) throw mvcrypto::ECryptoError(QStringLiteral("no key"));
        return OpenSymmetricAlgorithm(cMailPasswordAlgorithm).Encrypt(*AKey, AText.toUtf8());
    } catch (const EMervaloError& e) {
        throw EMervaloError(QStringLiteral("Encryption failed: ") + e.Message());
    }
}

QString DecryptText(const IBuffer& AData, const IBuffer& AKey) {
    // Padded ciphertext is never empty, since even an empty password fills one block of 16 bytes;
    // empty data therefore means that nothing was stored.
    if (!AData || !AKey || AData->isEmpty()) return QString();
    try {
        const QByteArray plain = OpenSymmetricAlgorithm(cMailPasswordAlgorithm).Decrypt(*AKey, *AData);
        // Stateless makes a multi-byte sequence cut off at the end count as an error instead of
        // waiting for more input.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(plain);
        // A wrong key that happens to leave valid padding still gives bytes that are
        // almost never UTF-8; such a result is no password.
        return utf8.hasError() ? QString() : text;
    } catch (const EMervaloError&) {
        return QString();
    }
}

QString TCryptoHelp::EncodeAsBase64(const IBuffer& ABuf) {
    return ABuf ? mvcrypto::ToBase64(*ABuf) : cNilBufferText;
}

namespace {
// "NA" (any letter case) is nil; otherwise ADecode's bytes, or EConvertError.
IBuffer DecodeText(const QString& AText, std::optional<QByteArray> (*ADecode)(const QString&),
                   const char* AWhat) {
    // Tested before decoding because "N" and "A" are also Base64 digits.
    if (SameText(AText, cNilBufferText)) return std::nullopt;
    auto bytes = ADecode(AText);
    if (!bytes) throw EConvertError(QStringLiteral("Invalid %1 text").arg(QLatin1String(AWhat)));
    return bytes;
}
} // namespace

IBuffer TCryptoHelp::DecodeFromBase64(const QString& ABase64) {
    return DecodeText(ABase64, mvcrypto::FromBase64, "Base64");
}

QString TCryptoHelp::EncodeAsHEX(const IBuffer& ABuf) {
    return ABuf ? mvcrypto::ToHex(*ABuf) : cNilBufferText;
}

IBuffer TCryptoHelp::DecodeFromHEX(const QString& AHexStr) {
    return DecodeText(AHexStr, mvcrypto::FromHex, "hexadecimal");
}

IBuffer TCryptoHelp::StrToIBuffer(const QString& AText) {
    return AText.toUtf8();
}

IBuffer TCryptoHelp::StrToIBuffer(const QString& AText, TEncodingBase AEncoding) {
    switch (AEncoding) {
    case Encode_Base64:
        return DecodeFromBase64(AText);
    case Encode_HEX:
        return DecodeFromHEX(AText);
    }
    // Reached only for a value outside the enumeration; the text is then taken as plain UTF-8.
    return StrToIBuffer(AText);
}

QString TCryptoHelp::IBufferToStr(const IBuffer& ABuf) {
    // Bytes that are not valid UTF-8 become replacement characters here, whereas DecryptText
    // rejects them.
    return ABuf ? QString::fromUtf8(*ABuf) : QString();
}

QString TCryptoHelp::IBufferToStr(const IBuffer& ABuf, TEncodingBase AEncoding) {
    // Nil gives "NA" in this overload, but an empty string in the one without an encoding.
    if (!ABuf) return cNilBufferText;
    switch (AEncoding) {
    case Encode_Base64:
        return EncodeAsBase64(ABuf);
    case Encode_HEX:
        return EncodeAsHEX(ABuf);
    }
    return IBufferToStr(ABuf);
}
