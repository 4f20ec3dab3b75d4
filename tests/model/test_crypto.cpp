/*
 * Checks password encryption from text to stored hex and back, then the cipher kinds and the text
 * encodings beneath it. Encrypting with a bad key raises an error, while decrypting bad input or
 * with a bad key gives empty text, so callers of the two directions must handle failure
 * differently. A missing buffer (nil) and an empty one are distinct values throughout the encoding
 * helpers.
 */
#include "Unit_Cryptography.h"
#include "Unit_Errors.h"

#include "GTestQt.h"

namespace {
// 64 hex digits give the 32 bytes that AES-256 needs. The fixed ciphertexts below hold for this
// key only, so changing it means recomputing them.
const IBuffer cKey = QByteArray::fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");

QString Stored(const QString& APassword, const IBuffer& AKey = cKey) {
    return TCryptoHelp::EncodeAsHEX(EncryptText(APassword, AKey));
}
QString Read(const QString& AStored, const IBuffer& AKey = cKey) {
    return DecryptText(TCryptoHelp::DecodeFromHEX(AStored), AKey);
}
} // namespace

TEST(MailPasswordCipher, KnownAnswersAndStoredLength) {
    // Computed independently with `openssl enc -aes-256-ecb -K <key> -nosalt`.
    EXPECT_EQ(Stored("Wachtwoord!"), "e13881325445b64b696023086aa03c85");
    EXPECT_EQ(Stored(QString::fromUtf8("één€")), "14b4fdab609e29f838e2bdfbc5baa365");
    // Even an empty password yields one full block of padding, hence 32 digits and not an empty
    // string.
    EXPECT_EQ(Stored(""), "4c45dfb3b3b484ec35b0512dc8c1c4d6");

    // 32 x (n div 16 + 1) digits for n UTF-8 bytes; "é" is two bytes.
    struct Case {
        QString text;
        int digits;
    } cases[] = {{QString(15, 'a'), 32},
                 {QString(16, 'a'), 64},
                 {QString(14, 'a') + QString::fromUtf8("é"), 64},
                 {QString(13, 'a') + QString::fromUtf8("é"), 32},
                 {QString(32, 'a'), 96}};
    for (const Case& c : cases) {
        const QString stored = Stored(c.text);
        // Length follows bytes, not characters: 14 letters plus "é" are 15 characters but 16
        // bytes, so a second block is added and 64 digits result.
        EXPECT_EQ(stored.size(), c.digits) << c.text.toStdString();
        EXPECT_EQ(Read(stored), c.text);
    }
}

TEST(MailPasswordCipher, NonAsciiRoundTripsAndUpperCaseHexReads) {
    const QString password = QString::fromUtf8("Zürich-€-日本-😀 ");
    const IBuffer key = GenerateRandomKey();
    ASSERT_EQ(key->size(), cEncryptionKeyLength);
    EXPECT_EQ(Read(Stored(password, key), key), password);
    // Hex is written in lower case but must be read in either case.
    EXPECT_EQ(Read(Stored(password).toUpper()), password);
    // No initialisation vector: equal passwords give equal texts under one key.
    EXPECT_EQ(Stored("x", key), Stored("x", key));
}

TEST(MailPasswordCipher, DecipheringFailuresGiveEmptyText) {
    const IBuffer otherKey = QByteArray(32, '\x01');
    // Wrong keys of the right length are fixed values here, so the outcome is the same on each
    // run; a random key could by chance leave well-formed padding and give some text.
    EXPECT_EQ(Read(Stored("Wachtwoord!"), otherKey), "");
    EXPECT_EQ(Read(Stored("Wachtwoord!"), QByteArray(32, '\x02')), "");
    EXPECT_EQ(DecryptText(std::nullopt, cKey), "");
    EXPECT_EQ(DecryptText(QByteArray(), cKey), "");
    // 15 bytes are not a whole 16-byte block, so this cannot be ciphertext of this cipher.
    EXPECT_EQ(DecryptText(QByteArray(15, 'x'), cKey), "");
    EXPECT_EQ(DecryptText(QByteArray::fromHex("e13881325445b64b696023086aa03c85"), std::nullopt), "");
    // The ciphertext is the valid one for "Wachtwoord!", so the empty result comes from the 5-byte
    // key alone.
    EXPECT_EQ(DecryptText(QByteArray::fromHex("e13881325445b64b696023086aa03c85"), QByteArray(5, 'k')), "");
}

TEST(MailPasswordCipher, EncipheringFailuresRaiseWithReason) {
    // Covers a nil key, an empty key and one that is a byte short of 32.
    for (const IBuffer& key : {IBuffer(), IBuffer(QByteArray()), IBuffer(QByteArray(31, 'k'))}) {
        try {
            EncryptText("geheim", key);
            FAIL() << "no exception";
        } catch (const EMervaloError& e) {
            EXPECT_TRUE(e.Message().startsWith("Encryption failed: ")) << e.Message().toStdString();
            // The message must be longer than its prefix, so that a reason follows it.
            EXPECT_GT(e.Message().size(), QString("Encryption failed: ").size());
        }
    }
}

TEST(SymmetricAlgorithm, KindsAndNames) {
    const char* names[] = {"AesCbc", "AesCbcPkcs7", "AesEcb", "AesEcbPkcs7"};
    for (uint8_t kind = 0; kind < 4; ++kind)
        EXPECT_EQ(OpenSymmetricAlgorithm(kind).AlgorithmName(), names[kind]);
    try {
        // Kinds run from 0 to 3, so 4 is the first value that must be refused.
        OpenSymmetricAlgorithm(4);
        FAIL() << "kind 4 accepted";
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), "Unknown Symmetric Algorithm Name");
    }
    // Kind 2 takes whole blocks only; kind 3 pads.
    const QByteArray block(16, 'b');
    EXPECT_EQ(OpenSymmetricAlgorithm(2).Encrypt(*cKey, block).size(), 16);
    EXPECT_EQ(OpenSymmetricAlgorithm(3).Encrypt(*cKey, block).size(), 32);
    const QByteArray iv(16, '\0');
    // CBC needs the same 16-byte initialisation vector in both directions, and the padded kind is
    // used because "abc" does not fill a block.
    EXPECT_EQ(
        OpenSymmetricAlgorithm(1).Decrypt(*cKey, OpenSymmetricAlgorithm(1).Encrypt(*cKey, "abc", iv), iv),
        QByteArray("abc"));
}

TEST(CryptoHelp, TextFormsAndNil) {
    EXPECT_EQ(TCryptoHelp::EncodeAsHEX(std::nullopt), "NA");
    EXPECT_EQ(TCryptoHelp::EncodeAsBase64(std::nullopt), "NA");
    // "NA" stands for nil in any letter case, and both decoders must recognise it before treating
    // the text as data.
    for (const char* na : {"NA", "na", "Na"}) {
        EXPECT_FALSE(TCryptoHelp::DecodeFromHEX(na));
        EXPECT_FALSE(TCryptoHelp::DecodeFromBase64(na));
    }
    EXPECT_EQ(TCryptoHelp::EncodeAsHEX(QByteArray()), "");
    // Empty text decodes to a present but empty buffer, not to nil; only "NA" gives nil.
    EXPECT_EQ(TCryptoHelp::DecodeFromHEX(""), QByteArray());
    // An odd number of digits fails just as non-hex letters do.
    EXPECT_THROW(TCryptoHelp::DecodeFromHEX("abc"), EConvertError);
    EXPECT_THROW(TCryptoHelp::DecodeFromHEX("zz"), EConvertError);
    EXPECT_THROW(TCryptoHelp::DecodeFromBase64("***"), EConvertError);

    const QString text = QString::fromUtf8("Beste ½");
    const IBuffer bytes = TCryptoHelp::StrToIBuffer(text);
    EXPECT_EQ(*bytes, text.toUtf8());
    EXPECT_EQ(TCryptoHelp::IBufferToStr(bytes), text);
    // Without an encoding, nil turns into empty text and so can't be told from an empty buffer;
    // the encoded forms keep them apart with "NA".
    EXPECT_EQ(TCryptoHelp::IBufferToStr(std::nullopt), "");
    for (TEncodingBase enc : {Encode_Base64, Encode_HEX}) {
        const QString form = TCryptoHelp::IBufferToStr(bytes, enc);
        EXPECT_EQ(TCryptoHelp::StrToIBuffer(form, enc), bytes);
        EXPECT_EQ(TCryptoHelp::IBufferToStr(std::nullopt, enc), "NA");
    }
    EXPECT_EQ(TCryptoHelp::IBufferToStr(bytes, Encode_HEX), text.toUtf8().toHex());
    EXPECT_EQ(TCryptoHelp::IBufferToStr(bytes, Encode_Base64), text.toUtf8().toBase64());
    // Any other encoding value means the plain UTF-8 text.
    EXPECT_EQ(TCryptoHelp::IBufferToStr(bytes, static_cast<TEncodingBase>(7)), text);
    EXPECT_EQ(TCryptoHelp::StrToIBuffer(text, static_cast<TEncodingBase>(7)), bytes);
}
