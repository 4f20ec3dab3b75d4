/*
 * Checks the AES, random and text-form functions of mvcrypto. AES output is compared with
 * published vectors first; the padding test then builds on the same key and text. Failures come in
 * two forms: the AES calls throw ECryptoError, while the text decoders return a result that tests
 * false.
 */
#include "Unit_Crypto.h"

#include "GTestQt.h"

using namespace mvcrypto;

namespace {
QByteArray Hex(const char* AText) {
    return QByteArray::fromHex(AText);
}

// NIST SP 800-38A, F.1.5 and F.2.5 (AES-256).
const QByteArray cKey = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const QByteArray cPlain = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
} // namespace

TEST(Aes, KnownAnswersOfTheStandard) {
    EXPECT_EQ(AesEncrypt(TAesMode::Ecb, false, cKey, cPlain).toHex(),
              "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870");
    const QByteArray iv = Hex("000102030405060708090a0b0c0d0e0f");
    EXPECT_EQ(AesEncrypt(TAesMode::Cbc, false, cKey, cPlain, iv).toHex(),
              "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d");
    EXPECT_EQ(AesDecrypt(TAesMode::Cbc, false, cKey, Hex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"), iv),
              cPlain.left(16));
}

TEST(Aes, PaddingAddsOneToSixteenBytes) {
    for (int n : {0, 1, 15, 16, 17, 31, 32}) {
        const QByteArray data(n, 'x');
        const QByteArray cipher = AesEncrypt(TAesMode::Ecb, true, cKey, data);
        // Padding is added even to whole blocks, so that it can always be removed again: 15 bytes
        // give 16, 16 give 32, and none give 16.
        EXPECT_EQ(cipher.size(), (n / 16 + 1) * 16) << n;
        EXPECT_EQ(AesDecrypt(TAesMode::Ecb, true, cKey, cipher), data) << n;
    }
    // The last block of a whole-block text is the cipher of sixteen bytes 0x10.
    const QByteArray padded = AesEncrypt(TAesMode::Ecb, true, cKey, cPlain.left(16));
    // ECB encrypts each block by itself, so the first block equals the known answer whatever
    // follows it.
    EXPECT_EQ(padded.left(16).toHex(), "f3eed1bdb5d2a03c064b5a7e3db181f8");
    EXPECT_EQ(padded.mid(16), AesEncrypt(TAesMode::Ecb, false, cKey, QByteArray(16, '\x10')));
}

TEST(Aes, BadArgumentsAndDamagedDataRaise) {
    EXPECT_THROW(AesEncrypt(TAesMode::Ecb, true, QByteArray(), "x"), ECryptoError);
    EXPECT_THROW(AesEncrypt(TAesMode::Ecb, true, QByteArray(31, 'k'), "x"), ECryptoError);
    EXPECT_THROW(AesEncrypt(TAesMode::Ecb, false, cKey, "not a block"), ECryptoError);
    EXPECT_THROW(AesEncrypt(TAesMode::Cbc, true, cKey, "x"), ECryptoError); // no IV
    EXPECT_THROW(AesDecrypt(TAesMode::Ecb, true, cKey, QByteArray(17, 'x')), ECryptoError);
    // Padded cipher text has at least one block, even for an empty text, so empty input is an
    // error here.
    EXPECT_THROW(AesDecrypt(TAesMode::Ecb, true, cKey, QByteArray()), ECryptoError);
    // Decrypting whole blocks with bad padding fails with OpenSSL's reason.
    try {
        AesDecrypt(TAesMode::Ecb, true, cKey, cPlain.left(16));
        // FAIL records the failure and returns from the test; it throws no ECryptoError that the
        // handler below could swallow.
        FAIL() << "bad padding accepted";
    } catch (const ECryptoError& e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    for (int n : {16, 24})
        EXPECT_NO_THROW(AesEncrypt(TAesMode::Ecb, true, QByteArray(n, 'k'), "x"));
}

TEST(Random, GivesFreshBytes) {
    const QByteArray a = RandomBytes(32);
    const QByteArray b = RandomBytes(32);
    EXPECT_EQ(a.size(), 32);
    // Two equal draws of 32 bytes have a chance of 1 in 2^256, so this does not fail by accident.
    EXPECT_NE(a, b);
    EXPECT_TRUE(RandomBytes(0).isEmpty());
}

TEST(TextForms, HexAndBase64) {
    EXPECT_EQ(ToHex(Hex("00ff10ab")), "00ff10ab");
    EXPECT_EQ(FromHex("00FF10aB"), Hex("00ff10ab"));
    EXPECT_EQ(FromHex(""), QByteArray());
    // Odd length, blanks and other letters are refused, where QByteArray::fromHex would skip
    // invalid characters.
    for (const char* bad : {"0", "0g", "0 ", " 00", "zz", "ÿÿ"})
        EXPECT_FALSE(FromHex(QString::fromUtf8(bad))) << bad;

    EXPECT_EQ(ToBase64("Mervalo"), "TWVydmFsbw==");
    EXPECT_EQ(FromBase64("TWVydmFsbw=="), QByteArray("Mervalo"));
    EXPECT_EQ(FromBase64(""), QByteArray());
    // Missing padding, a character outside the alphabet and non-ASCII text are refused.
    for (const char* bad : {"TWVydmFsbw", "TWVy*mFsbw==", "é==="})
        EXPECT_FALSE(FromBase64(QString::fromUtf8(bad))) << bad;
}
