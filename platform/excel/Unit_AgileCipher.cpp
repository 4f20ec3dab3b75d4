/*
 * Hashes, encrypts and turns passwords into keys through OpenSSL, and reports a failing library
 * call as an EExcelError. A password first goes through IteratedHash, whose costly result
 * DeriveAgileKey then turns cheaply into one key per block key; DeriveStandardKey runs its own
 * fixed chain from password to key. The digests are fetched once and shared by the hash and HMAC
 * functions; nothing else is kept between calls. AES runs without padding on both paths, so a
 * caller that needs the true length of the data must keep it itself.
 */
#include "Unit_AgileCipher.h"

#include "Unit_ExcelErrors.h"

#include <QtEndian>
#include <array>
#include <cstring>
#include <memory>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace agilecipher {

// Eight bytes each, hashed behind the iterated hash by DeriveAgileKey. Changing a byte changes the
// key derived with it, and files encrypted under the former key no longer open.
const QByteArray kBlockVerifierInput = QByteArray::fromHex("fea7d2763b4b9e79");
const QByteArray kBlockVerifierValue = QByteArray::fromHex("d7aa0f6d3061344e");
const QByteArray kBlockKeyValue = QByteArray::fromHex("146e0be7abacd0d6");
const QByteArray kBlockHmacKey = QByteArray::fromHex("5f2da7697cb39e93");
const QByteArray kBlockHmacValue = QByteArray::fromHex("a0677f02b22c8433");

namespace {

// AWhat only names the step that failed; the reason OpenSSL keeps in its error queue is not read.
[[noreturn]] void Failed(const char* AWhat) {
    throw EExcelError(QStringLiteral("encryption library failed: %1").arg(QLatin1String(AWhat)));
}

// The names under which EVP_MD_fetch looks the digests up. The return after the switch is reached
// only by a value outside the enumeration.
const char* DigestName(THash AHash) {
    switch (AHash) {
    case THash::Sha1:
        return "SHA1";
    case THash::Sha256:
        return "SHA256";
    case THash::Sha384:
        return "SHA384";
    case THash::Sha512:
        return "SHA512";
    }
    return "SHA512";
}

// These deleters let unique_ptr release the OpenSSL objects when Failed throws halfway through a
// function.
struct TMdFree {
    void operator()(EVP_MD* A) const { EVP_MD_free(A); }
};
struct TMdCtxFree {
    void operator()(EVP_MD_CTX* A) const { EVP_MD_CTX_free(A); }
};
struct TCipherCtxFree {
    void operator()(EVP_CIPHER_CTX* A) const { EVP_CIPHER_CTX_free(A); }
};
using TMd = std::unique_ptr<EVP_MD, TMdFree>;
using TMdCtx = std::unique_ptr<EVP_MD_CTX, TMdCtxFree>;

// The digest of AHash, fetched from the library once: a fetch looks the algorithm up
// anew, which costs more than hashing the few bytes of an initial vector.
const EVP_MD* FetchDigest(THash AHash) {
    // Filled on the first call and kept until the program ends. A fetch that fails leaves a null
    // in its slot, so each later call for that digest throws again rather than retrying.
    static const std::array<TMd, 4> digests = [] {
        std::array<TMd, 4> all;
        // The enumerator's number is the slot, so THash must count up from 0, and a new digest
        // needs a larger array and a place in this list.
        for (THash hash : {THash::Sha1, THash::Sha256, THash::Sha384, THash::Sha512})
            all[size_t(hash)].reset(EVP_MD_fetch(nullptr, DigestName(hash), nullptr));
        return all;
    }();
    const EVP_MD* md = digests[size_t(AHash)].get();
    if (!md) Failed("digest");
    return md;
}

// Any key length other than 16, 24 or 32 bytes throws here, before OpenSSL reads from the key.
const EVP_CIPHER* AesCipher(int AKeyBytes, bool ACbc) {
    switch (AKeyBytes) {
    case 16:
        return ACbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 24:
        return ACbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case 32:
        return ACbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    }
    throw EExcelError(QStringLiteral("AES key of %1 bytes").arg(AKeyBytes));
}

// The common path of AesCbc and AesEcb: one buffer in, one of equal length out. OpenSSL reads the
// vector through a bare pointer, so its length has to be checked first.
QByteArray Aes(bool AEncrypt, bool ACbc, const QByteArray& AKey, const QByteArray& AIv,
               const QByteArray& AData) {
    if (AData.size() % 16 != 0) throw EExcelError(QStringLiteral("AES data is not a whole number of blocks"));
    if (ACbc && AIv.size() != 16) throw EExcelError(QStringLiteral("AES needs a 16-byte initial vector"));
    std::unique_ptr<EVP_CIPHER_CTX, TCipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), AesCipher(int(AKey.size()), ACbc), nullptr,
                                  reinterpret_cast<const unsigned char*>(AKey.constData()),
                                  ACbc ? reinterpret_cast<const unsigned char*>(AIv.constData()) : nullptr,
                                  AEncrypt ? 1 : 0) != 1)
        Failed("cipher");
    // OpenSSL pads by default. Left on, encryption would write a further block behind out, and
    // decryption would take the last bytes of the data for padding.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    QByteArray out(AData.size(), '\0');
    int written = 0;
    // Empty data skips the update and gives an empty result.
    if (!AData.isEmpty() &&
        EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(AData.constData()), int(AData.size())) != 1)
        Failed("cipher");
    int tail = 0;
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &tail) != 1)
        Failed("cipher");
    return out;
}

} // namespace

// The comparison is exact and respects letter case: "SHA-1" and "SHA1" both match, "sha1" does
// not. AHash keeps its old value when the result is false.
bool HashFromName(const QString& AName, THash& AHash) {
    static const struct {
        const char* Name;
        THash Hash;
    } names[] = {{"SHA1", THash::Sha1},
                 {"SHA-1", THash::Sha1},
                 {"SHA256", THash::Sha256},
                 {"SHA384", THash::Sha384},
                 {"SHA512", THash::Sha512}};
    for (const auto& item : names)
        if (AName == QLatin1String(item.Name)) {
            AHash = item.Hash;
            return true;
        }
    return false;
}

// These sizes give Hash its output buffer, into which OpenSSL writes a full digest without knowing
// the length, so they must agree with the digests of FetchDigest.
int HashSize(THash AHash) {
    switch (AHash) {
    case THash::Sha1:
        return 20;
    case THash::Sha256:
        return 32;
    case THash::Sha384:
        return 48;
    case THash::Sha512:
        return 64;
    }
    return 64;
}

// Feeding the parts one after the other gives the hash of AFirst + ASecond without building the
// joined array. An empty part adds nothing.
QByteArray Hash(THash AHash, const QByteArray& AFirst, const QByteArray& ASecond) {
    const EVP_MD* md = FetchDigest(AHash);
    TMdCtx ctx(EVP_MD_CTX_new());
    QByteArray out(HashSize(AHash), '\0');
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), AFirst.constData(), size_t(AFirst.size())) != 1 ||
        EVP_DigestUpdate(ctx.get(), ASecond.constData(), size_t(ASecond.size())) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), nullptr) != 1)
        Failed("digest");
    return out;
}

QByteArray Hash(THash AHash, const QByteArray& AData) {
    return Hash(AHash, AData, QByteArray());
}

QByteArray Hmac(THash AHash, const QByteArray& AKey, const QByteArray& AData) {
    const EVP_MD* md = FetchDigest(AHash);
    // Room for the longest digest; the length HMAC reports then cuts it, for example to 20 bytes
    // for SHA-1.
    QByteArray out(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    if (!HMAC(md, AKey.constData(), int(AKey.size()),
              reinterpret_cast<const unsigned char*>(AData.constData()), size_t(AData.size()),
              reinterpret_cast<unsigned char*>(out.data()), &length))
        Failed("HMAC");
    out.truncate(int(length));
    return out;
}

QByteArray AesCbc(bool AEncrypt, const QByteArray& AKey, const QByteArray& AIv, const QByteArray& AData) {
    return Aes(AEncrypt, true, AKey, AIv, AData);
}

QByteArray AesEcb(bool AEncrypt, const QByteArray& AKey, const QByteArray& AData) {
    return Aes(AEncrypt, false, AKey, QByteArray(), AData);
}

// Each segment starts a fresh CBC chain, so it depends on its number but not on the segments
// before it.
QByteArray AesCbcSegments(bool AEncrypt, const QByteArray& AKey, THash AIvHash, const QByteArray& AIvSalt,
                          const char* AData, qsizetype ASize, qsizetype ASegment) {
    if (!AEncrypt && ASize % 16 != 0)
        throw EExcelError(QStringLiteral("AES data is not a whole number of blocks"));
    // A whole number of blocks per segment means that only the last one can end in a partial
    // block, which the size of out below relies on.
    if (ASegment <= 0 || ASegment % 16 != 0)
        throw EExcelError(QStringLiteral("AES segment of %1 bytes").arg(ASegment));
    // One cipher and one digest context for every segment, each segment with its own vector.
    std::unique_ptr<EVP_CIPHER_CTX, TCipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    TMdCtx hash(EVP_MD_CTX_new());
    const EVP_MD* md = FetchDigest(AIvHash);
    // Sets the cipher and the expanded key once; the vector is still missing and follows for each
    // segment.
    if (!ctx || !hash ||
        EVP_CipherInit_ex(ctx.get(), AesCipher(int(AKey.size()), true), nullptr,
                          reinterpret_cast<const unsigned char*>(AKey.constData()), nullptr,
                          AEncrypt ? 1 : 0) != 1)
        Failed("cipher");
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // The size rounded up to whole blocks: 4100 bytes in segments of 4096 give 4096 + 16 = 4112
    // bytes.
    QByteArray out((ASize + 15) / 16 * 16, Qt::Uninitialized);
    // Takes the whole digest, up to 64 bytes, though the cipher reads only the first 16. The
    // shortest digest, SHA-1, has 20, so there are always enough.
    unsigned char iv[EVP_MAX_MD_SIZE];
    unsigned char last[16];
    qsizetype written = 0;
    for (qsizetype offset = 0, segment = 0; offset < ASize; offset += ASegment, ++segment) {
        unsigned char index[4];
        qToLittleEndian<quint32>(quint32(segment), index);
        // With null for cipher and key, the last call keeps both and only restarts the chain with
        // the new vector, which saves expanding the key again.
        if (EVP_DigestInit_ex(hash.get(), md, nullptr) != 1 ||
            EVP_DigestUpdate(hash.get(), AIvSalt.constData(), size_t(AIvSalt.size())) != 1 ||
            EVP_DigestUpdate(hash.get(), index, 4) != 1 || EVP_DigestFinal_ex(hash.get(), iv, nullptr) != 1 ||
            EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, nullptr, iv, AEncrypt ? 1 : 0) != 1)
            Failed("cipher");
        const qsizetype length = std::min(ASegment, ASize - offset);
        const qsizetype whole = length / 16 * 16;
        const auto* in = reinterpret_cast<const unsigned char*>(AData + offset);
        auto* to = reinterpret_cast<unsigned char*>(out.data()) + written;
        int done = 0, tail = 0;
        if (whole > 0 && EVP_CipherUpdate(ctx.get(), to, &done, in, int(whole)) != 1) Failed("cipher");
        // The last piece of a segment filled up with zero bytes to a whole block.
        if (length > whole) {
            // Cleared for each use, so the bytes behind the copied rest are zero. Decryption does
            // not get here, since its size was checked above.
            std::memset(last, 0, sizeof last);
            std::memcpy(last, in + whole, size_t(length - whole));
            int more = 0;
            if (EVP_CipherUpdate(ctx.get(), to + done, &more, last, 16) != 1) Failed("cipher");
            done += more;
        }
        if (EVP_CipherFinal_ex(ctx.get(), to + done, &tail) != 1) Failed("cipher");
        written += done + tail;
    }
    out.truncate(written);
    return out;
}

QByteArray RandomBytes(int ACount) {
    QByteArray out(ACount, '\0');
    // Any result but 1 throws, so a buffer still holding its zero bytes is never returned as
    // random data.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), ACount) != 1) Failed("random bytes");
    return out;
}

// Two bytes per UTF-16 unit without a closing zero: "A" becomes 41 00, and a character outside the
// basic plane takes four bytes.
QByteArray PasswordBytes(const QString& APassword) {
    QByteArray out(APassword.size() * 2, '\0');
    for (qsizetype i = 0; i < APassword.size(); ++i)
        qToLittleEndian<quint16>(APassword[i].unicode(), out.data() + 2 * i);
    return out;
}

namespace {
// The rounds of the key derivation with the digest's own functions: a round hashes one
// block, and the general digest interface spends as much again on setting up and
// clearing its state each time. The functions are the same digests, only marked as
// superseded by that interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
template <typename TCtx, int (*Init)(TCtx*), int (*Update)(TCtx*, const void*, size_t),
          int (*Final)(unsigned char*, TCtx*)>
void SpinDigestRounds(unsigned char* ABuffer, size_t ASize, uint32_t ASpins) {
    // The counter starts at 0 and occupies the first four bytes; the digest lands behind it and is
    // thereby the input of the next round. Writing over the input is possible because Update has
    // consumed it by then.
    for (uint32_t i = 0; i < ASpins; ++i) {
        qToLittleEndian<quint32>(i, ABuffer);
        TCtx ctx;
        if (Init(&ctx) != 1 || Update(&ctx, ABuffer, 4 + ASize) != 1 || Final(ABuffer + 4, &ctx) != 1)
            Failed("digest");
    }
}

// Picks the digest once, outside the loop, so the rounds call its functions directly. SHA-384
// shares the context type of SHA-512 and differs in its start values and output length.
void SpinDigest(THash AHash, unsigned char* ABuffer, size_t ASize, uint32_t ASpins) {
    switch (AHash) {
    case THash::Sha1:
        return SpinDigestRounds<SHA_CTX, SHA1_Init, SHA1_Update, SHA1_Final>(ABuffer, ASize, ASpins);
    case THash::Sha256:
        return SpinDigestRounds<SHA256_CTX, SHA256_Init, SHA256_Update, SHA256_Final>(ABuffer, ASize, ASpins);
    case THash::Sha384:
        return SpinDigestRounds<SHA512_CTX, SHA384_Init, SHA384_Update, SHA384_Final>(ABuffer, ASize, ASpins);
    case THash::Sha512:
        return SpinDigestRounds<SHA512_CTX, SHA512_Init, SHA512_Update, SHA512_Final>(ABuffer, ASize, ASpins);
    }
    Failed("digest");
}
#pragma GCC diagnostic pop
} // namespace

QByteArray IteratedHash(THash AHash, const QByteArray& ASalt, const QString& APassword, uint32_t ASpins) {
    const int size = HashSize(AHash);
    // Buffer = iterator (4 bytes) + previous hash, hashed in one go each round.
    unsigned char buffer[4 + EVP_MAX_MD_SIZE];
    // The start value H(salt + password); with ASpins of 0 it is also the result.
    const QByteArray first = Hash(AHash, ASalt, PasswordBytes(APassword));
    memcpy(buffer + 4, first.constData(), size_t(size));
    SpinDigest(AHash, buffer, size_t(size), ASpins);
    return QByteArray(reinterpret_cast<const char*>(buffer + 4), size);
}

QByteArray DeriveAgileKey(THash AHash, const QByteArray& AIterated, const QByteArray& ABlockKey,
                          int AKeyBytes) {
    // A SHA-1 digest of 20 bytes is cut for a 16-byte key, and gets 12 bytes of 0x36 for a 32-byte
    // key.
    QByteArray key = Hash(AHash, AIterated, ABlockKey);
    if (key.size() >= AKeyBytes)
        key.truncate(AKeyBytes);
    else
        key.append(QByteArray(AKeyBytes - key.size(), char(0x36)));
    return key;
}

QByteArray DeriveStandardKey(const QByteArray& ASalt, const QString& APassword, int AKeyBytes) {
    const QByteArray iterated = IteratedHash(THash::Sha1, ASalt, APassword, 50000);
    // The four zero bytes stand for block number 0, hashed behind the iterated hash.
    const QByteArray final = Hash(THash::Sha1, iterated, QByteArray(4, '\0'));
    // The digest is XORed into the first 20 bytes of two 64-byte pads, and the other 44 keep their
    // fill value.
    QByteArray inner(64, char(0x36)), outer(64, char(0x5c));
    for (qsizetype i = 0; i < final.size(); ++i) {
        inner[i] = char(inner[i] ^ final[i]);
        outer[i] = char(outer[i] ^ final[i]);
    }
    // Two SHA-1 digests give 40 bytes, enough for the longest AES key of 32; one alone would not
    // do for 24 or 32.
    return (Hash(THash::Sha1, inner) + Hash(THash::Sha1, outer)).left(AKeyBytes);
}

} // namespace agilecipher
