#pragma once
// The building blocks of Office file encryption: key derivation, ciphers and hashes.
#include <QByteArray>
#include <QString>
#include <cstdint>

// The building blocks of Office file encryption, on OpenSSL EVP: hashes, HMAC,
// AES without padding, random bytes and the two password-to-key derivations
// (agile: salted, iterated hash then a block key; standard: SHA-1, 50 000 spins,
// then the CryptoAPI key stretch). Failures of the library raise EExcelError.
namespace agilecipher {

enum class THash { Sha1, Sha256, Sha384, Sha512 };

// "SHA512" and the other names the encryption descriptor uses; false when unknown.
bool HashFromName(const QString& AName, THash& AHash);
int HashSize(THash AHash);

QByteArray Hash(THash AHash, const QByteArray& AData);
QByteArray Hash(THash AHash, const QByteArray& AFirst, const QByteArray& ASecond);
QByteArray Hmac(THash AHash, const QByteArray& AKey, const QByteArray& AData);

// AES in CBC or ECB mode without padding: AData must be a whole number of blocks.
// The key length (16, 24 or 32 bytes) picks AES-128, -192 or -256.
QByteArray AesCbc(bool AEncrypt, const QByteArray& AKey, const QByteArray& AIv, const QByteArray& AData);
QByteArray AesEcb(bool AEncrypt, const QByteArray& AKey, const QByteArray& AData);
// AData in segments of ASegment bytes, each under AES-CBC with its own initial vector:
// the first 16 bytes of H(AIvSalt + the segment's number, 4 bytes little-endian). A last
// segment that is no whole number of blocks is filled up with zero bytes (encryption only).
QByteArray AesCbcSegments(bool AEncrypt, const QByteArray& AKey, THash AIvHash, const QByteArray& AIvSalt,
                          const char* AData, qsizetype ASize, qsizetype ASegment);

QByteArray RandomBytes(int ACount);

// The password as the key derivations hash it: UTF-16 little-endian.
QByteArray PasswordBytes(const QString& APassword);

// H(salt + password), then ASpins times H(iterator + previous): the slow part, paid
// once per file; the keys for each purpose come from it with DeriveAgileKey.
QByteArray IteratedHash(THash AHash, const QByteArray& ASalt, const QString& APassword, uint32_t ASpins);
// H(iterated + block key), cut to AKeyBytes or filled up with 0x36.
QByteArray DeriveAgileKey(THash AHash, const QByteArray& AIterated, const QByteArray& ABlockKey,
                          int AKeyBytes);
// The key of standard encryption (SHA-1, 50 000 spins, CryptoAPI stretch).
QByteArray DeriveStandardKey(const QByteArray& ASalt, const QString& APassword, int AKeyBytes);

// The block keys that separate the keys derived from one password hash.
extern const QByteArray kBlockVerifierInput;
extern const QByteArray kBlockVerifierValue;
extern const QByteArray kBlockKeyValue;
extern const QByteArray kBlockHmacKey;
extern const QByteArray kBlockHmacValue;

} // namespace agilecipher
