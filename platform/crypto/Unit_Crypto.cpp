/*
 * Encrypts and decrypts with AES in ECB or CBC mode through OpenSSL, draws random bytes, and
 * converts bytes to and from hex and Base64 text. AesEncrypt and AesDecrypt share AesRun, which
 * checks key, vector and data lengths before it creates a cipher context. Cipher and random
 * failures are thrown as ECryptoError, whereas text that cannot be decoded gives an empty
 * optional, so callers handle the two differently.
 */
#include "Unit_Crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace mvcrypto {

namespace {

// OpenSSL's reason for the last failure, or AFallback when it queued none.
QString LastOpenSslError(const char* AFallback) {
    // ERR_get_error takes the oldest entry of the thread's error queue. The rest is cleared so
    // that a later failure does not report a leftover of this one.
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return QString::fromLatin1(AFallback);
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return QString::fromLatin1(buffer);
}

// The key length in bytes alone picks the variant: 16 for AES-128, 24 for AES-192, 32 for AES-256.
// Keys are neither padded nor shortened to fit.
const EVP_CIPHER* AesCipher(TAesMode AMode, qsizetype AKeyLength) {
    const bool ecb = AMode == TAesMode::Ecb;
    switch (AKeyLength) {
    case 16:
        return ecb ? EVP_aes_128_ecb() : EVP_aes_128_cbc();
    case 24:
        return ecb ? EVP_aes_192_ecb() : EVP_aes_192_cbc();
    case 32:
        return ecb ? EVP_aes_256_ecb() : EVP_aes_256_cbc();
    default:
        throw ECryptoError(QStringLiteral("invalid AES key length of %1 bytes").arg(AKeyLength));
    }
}

QByteArray AesRun(bool AEncrypt, TAesMode AMode, bool APadding, const QByteArray& AKey,
                  const QByteArray& AData, const QByteArray& AIV) {
    const EVP_CIPHER* cipher = AesCipher(AMode, AKey.size());
    // OpenSSL reads 16 bytes from the vector's pointer without knowing its length, so a shorter
    // one must be stopped here. In ECB mode AIV is ignored.
    if (AMode == TAesMode::Cbc && AIV.size() != 16)
        throw ECryptoError(QStringLiteral("AES in CBC mode needs an initialisation vector of 16 bytes"));
    // Without padding only whole blocks can be processed, in both directions; empty data passes.
    if (!APadding && AData.size() % 16 != 0)
        throw ECryptoError(QStringLiteral("data length is not a multiple of the AES block size"));

    // The context is freed by its deleter on every way out, including the throws below.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx) throw ECryptoError(LastOpenSslError("cannot create a cipher context"));
    const auto* key = reinterpret_cast<const unsigned char*>(AKey.constData());
    const auto* iv =
        AMode == TAesMode::Cbc ? reinterpret_cast<const unsigned char*>(AIV.constData()) : nullptr;
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, iv, AEncrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), APadding ? 1 : 0) != 1)
        throw ECryptoError(LastOpenSslError("cannot initialise the cipher"));

    // Padding adds 1 to 16 bytes, so one extra block is enough: 20 bytes become 32, and 32 become
    // 48.
    QByteArray out(AData.size() + 16, Qt::Uninitialized);
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    int last = 0;
    // The final call writes behind what the update wrote: for 20 padded bytes the update gives 16
    // and the final call the other 16. When decrypting with padding, the final call fails if the
    // padding of the last block is malformed.
    if (EVP_CipherUpdate(ctx.get(), dst, &written, reinterpret_cast<const unsigned char*>(AData.constData()),
                         static_cast<int>(AData.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), dst + written, &last) != 1) {
        // The buffer may already hold decrypted data, so it is wiped before the error is thrown.
        // The wipe comes first because the error text does not depend on it.
        OPENSSL_cleanse(out.data(), out.size());
        throw ECryptoError(LastOpenSslError(AEncrypt ? "encryption failed" : "decryption failed"));
    }
    out.truncate(written + last);
    return out;
}

} // namespace

QByteArray RandomBytes(int ACount) {
    QByteArray out(ACount, Qt::Uninitialized);
    // A count of 0 gives an empty array without asking the generator.
    if (ACount > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), ACount) != 1)
        throw ECryptoError(LastOpenSslError("the random generator failed"));
    return out;
}

QByteArray AesEncrypt(TAesMode AMode, bool APadding, const QByteArray& AKey, const QByteArray& AData,
                      const QByteArray& AIV) {
    return AesRun(true, AMode, APadding, AKey, AData, AIV);
}

QByteArray AesDecrypt(TAesMode AMode, bool APadding, const QByteArray& AKey, const QByteArray& AData,
                      const QByteArray& AIV) {
    return AesRun(false, AMode, APadding, AKey, AData, AIV);
}

QString ToHex(const QByteArray& AData) {
    return QString::fromLatin1(AData.toHex());
}

// QByteArray::fromHex skips characters that are not hex digits instead of refusing them, so length
// and characters are checked beforehand. Both letter cases are accepted, and an empty text gives
// an empty array, not nullopt.
std::optional<QByteArray> FromHex(const QString& AText) {
    if (AText.size() % 2 != 0) return std::nullopt;
    for (QChar c : AText) {
        const char16_t u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!hex) return std::nullopt;
    }
    return QByteArray::fromHex(AText.toLatin1());
}

QString ToBase64(const QByteArray& AData) {
    return QString::fromLatin1(AData.toBase64());
}

std::optional<QByteArray> FromBase64(const QString& AText) {
    // Latin-1 would turn other characters into '?', which the decoder refuses.
    const QByteArray text = AText.toLatin1();
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // "QQ==" decodes to the single byte "A", while "QQ" passes this test and is refused by the
    // length check below.
    if (!result) return std::nullopt;
    // Qt accepts a missing final padding; standard Base64 does not.
    if (text.size() % 4 != 0) return std::nullopt;
    return std::move(result.decoded);
}

} // namespace mvcrypto
