/*
 * Exercises package encryption and decryption from the cipher primitives up to whole files.
 * Published vectors pin key derivation and verifier checks, then round trips, stream contents and
 * an outside decryptor check what the encryption writes. One shared encrypted sample serves the
 * tests that inspect or damage it; damage goes through a rebuilt container, so the fault sits in
 * the chosen stream and not in the container. Refusals are told apart by exception type: wrong
 * password or damaged file. The last test follows a derived password key through successive saves
 * and opens, where each step depends on the key the previous one left.
 */
#include "ExcelTestSupport.h"
#include "GTestQt.h"
#include "Processes.h"
#include "Unit_AgileCipher.h"
#include "Unit_CompoundFile.h"
#include "Unit_ExcelErrors.h"
#include "Unit_OfficeCrypto.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

using namespace agilecipher;

namespace {

// Without the environment variable the data is sought from two levels above the working directory,
// so a run from elsewhere must set it.
QString CryptoData(const QString& AName) {
    return QDir(qEnvironmentVariable("MERVALO_SOURCE_DIR", QDir::currentPath() + "/../.."))
        .filePath("tests/platform_excel/data/crypto/" + AName);
}

// fromHex skips characters that are not hex digits, so a mistyped vector gives other or fewer
// bytes instead of an error.
QByteArray H(const char* AHex) {
    return QByteArray::fromHex(AHex);
}

// The i / 7 term keeps 4096-byte segments from being equal: i * 31 alone repeats every 256 bytes.
// Byte 0 is 0, while byte 4096 is (126976 + 585) & 0xFF = 73, so swapped or repeated segments show
// up in a comparison.
QByteArray Sample(qsizetype ASize) {
    QByteArray data(ASize, '\0');
    for (qsizetype i = 0; i < ASize; ++i)
        data[i] = char((i * 31 + i / 7) & 0xFF);
    return data;
}

// The same compound file with one stream changed.
QByteArray Rewritten(const QByteArray& AFile, const QString& APath,
                     const std::function<void(QByteArray&)>& AChange) {
    // The container is written anew from its streams, so its own structure stays valid around the
    // changed data. A path that matches no stream leaves AChange uncalled and the contents as they
    // were.
    const TCompoundFileReader reader(AFile);
    TCompoundFileWriter writer;
    for (const QString& path : reader.StreamPaths()) {
        QByteArray data = reader.Stream(path);
        if (path == APath) AChange(data);
        writer.AddStream(path, data);
    }
    return writer.Save();
}

// The characters outside ASCII matter: a wrong-password test uses this text without its last two
// characters, which would be accepted if they were dropped on the way to the key.
const QString kUnicodePassword = QStringLiteral("qorvt_K584!€é");

// One encryption shared by the tests that only look at or damage it: each
// encryption pays the full key derivation.
const QByteArray& EncryptedSample() {
    // Made at the first call and kept for the rest of the run. Callers get a const reference and
    // must change a copy, or later tests would see the damage.
    static const QByteArray file = officecrypto::EncryptPackage(Sample(10000), kUnicodePassword);
    return file;
}

} // namespace

// Vectors published with msoffcrypto-tool, taken from files Office encrypted.
TEST(OfficeCryptoKnownAnswers, AgileKeyAndVerifier) {
    const QByteArray salt = H("4c725d45dc610f939412a04da7910466");
    // The password salt serves twice: in the iterated hash and as the initialization vector of the
    // decryption below. 32 bytes of key select AES-256.
    const QByteArray iterated = IteratedHash(THash::Sha512, salt, "Password1234_", 100000);
    const QByteArray key = DeriveAgileKey(THash::Sha512, iterated, kBlockKeyValue, 32);
    EXPECT_EQ(AesCbc(false, key, salt, H("a16cd5165a7ab9d271113ed386a78cf49692e8e527b0c5fc0055ed080b7cb94b"))
                  .toHex(),
              "40206609d9faadf24b076aebf2c435b74292c8b8a7aa81bc679be89711b02ac2");

    const QByteArray salt2 = H("cbca1c999343fbad92075634150034b0");
    // The slow hash is computed once and feeds both keys below; only the block key sets them
    // apart.
    const QByteArray iterated2 = IteratedHash(THash::Sha512, salt2, "Password1234_", 100000);
    const QByteArray input = AesCbc(false, DeriveAgileKey(THash::Sha512, iterated2, kBlockVerifierInput, 32),
                                    salt2, H("39eea54e26e514798c284bc7714d38ac"));
    const QByteArray value =
        AesCbc(false, DeriveAgileKey(THash::Sha512, iterated2, kBlockVerifierValue, 32), salt2,
               H("14376d6d817334e6b0ff4fd8221a7c678e5d8a784e8f999f4c188930c36a4b29"
                 "c5b333605b5cd403b05003adcf18cca8cbab8debe373c65604a0becfae5c0ad0"));
    // The verifier holds when the hash of the decrypted input equals the decrypted value. A
    // SHA-512 digest is 64 bytes, exactly four AES blocks, so there is no padding to cut off.
    EXPECT_EQ(Hash(THash::Sha512, input), value);
}

TEST(OfficeCryptoKnownAnswers, StandardKeyAndVerifier) {
    const QByteArray key = DeriveStandardKey(H("e8bb421501a8455c7b8c3d8a71b84a38"), "Password1234_", 16);
    EXPECT_EQ(key.toHex(), "40b13a71f90b966e375408f2d181a1aa");
    const QByteArray verifier = AesEcb(false, key, H("516f732e966fac17b1c5d7d8cc36c928"));
    const QByteArray hash =
        AesEcb(false, key, H("2b6168dabe2911ad2bd37c1746745c14d3cf1bb140a48f4e6f3d23880872b16a"));
    // A SHA-1 digest is 20 bytes but is stored encrypted in 32, two whole AES blocks; the 12 bytes
    // after it are padding and stay out of the comparison.
    EXPECT_EQ(Hash(THash::Sha1, verifier), hash.left(20));
}

TEST(OfficeCryptoKnownAnswers, ShortKeysAreFilledWith0x36) {
    // SHA-1 yields 20 bytes where 32 are asked for, so the last 12 must be filler and the first 20
    // the plain hash of the iterated value and the block key.
    const QByteArray key = DeriveAgileKey(THash::Sha1, QByteArray(20, 'a'), kBlockKeyValue, 32);
    EXPECT_EQ(key.mid(20), QByteArray(12, char(0x36)));
    EXPECT_EQ(key.left(20), Hash(THash::Sha1, QByteArray(20, 'a') + kBlockKeyValue));
}

// Each digest's rounds against the same rounds spelled out with the one-shot hash:
// H(salt + password) first, then H(round number, little-endian + last hash) per round.
TEST(OfficeCryptoKnownAnswers, EveryDigestSpinsAsItsRoundsSpelledOut) {
    const QByteArray salt = H("4c7264db0b5d4a72a4a1e8c2d1b7e0f3");
    for (THash hash : {THash::Sha1, THash::Sha256, THash::Sha384, THash::Sha512}) {
        // 0 rounds leaves just the hash of salt and password. 300 takes the round number past one
        // byte: round 299 is 0x012B and is hashed as 2B 01 00 00, which a one-byte counter would
        // get wrong.
        for (uint32_t spins : {0u, 1u, 2u, 7u, 300u}) {
            QByteArray expected = Hash(hash, salt, PasswordBytes(kUnicodePassword));
            for (uint32_t i = 0; i < spins; ++i) {
                QByteArray round(4, '\0');
                for (int b = 0; b < 4; ++b)
                    round[b] = char((i >> (8 * b)) & 0xFF);
                expected = Hash(hash, round, expected);
            }
            EXPECT_EQ(IteratedHash(hash, salt, kUnicodePassword, spins), expected)
                << "digest " << int(hash) << ", " << spins << " rounds";
            EXPECT_EQ(expected.size(), HashSize(hash));
        }
    }
}

TEST(OfficeCrypto, RoundTripsPackagesOfEverySegmentShape) {
    // The sizes lie around the 4096-byte segment: empty, a single byte, one below, exactly full,
    // one over, and three full segments with 17 bytes left. Those 17 bytes need a second AES
    // block, so the padding has to be removed again on reading.
    for (qsizetype size : {0, 1, 4095, 4096, 4097, 3 * 4096 + 17}) {
        const QByteArray plain = Sample(size);
        const QByteArray file = officecrypto::EncryptPackage(plain, "pw");
        ASSERT_TRUE(officecrypto::IsCompoundFile(file));
        EXPECT_EQ(officecrypto::DecryptPackage(file, "pw"), plain) << size;
    }
    EXPECT_EQ(officecrypto::DecryptPackage(EncryptedSample(), kUnicodePassword), Sample(10000));
    // Fresh salts and key each time.
    EXPECT_NE(officecrypto::EncryptPackage("same", "pw"), officecrypto::EncryptPackage("same", "pw"));
    // An empty password is refused at encryption, before any file results.
    EXPECT_THROW(officecrypto::EncryptPackage("x", ""), EExcelError);
}

TEST(OfficeCrypto, WritesTheStreamsOfficeExpects) {
    const TCompoundFileReader ours(EncryptedSample());
    const QByteArray info = ours.Stream("EncryptionInfo");
    // Little-endian fields: two 16-bit values of 4, then a 32-bit 0x40. The XML description starts
    // after these 8 bytes.
    EXPECT_EQ(info.left(8).toHex(), "0400040040000000");
    EXPECT_TRUE(info.contains("spinCount=\"100000\""));
    EXPECT_TRUE(info.contains("hashAlgorithm=\"SHA512\""));
    EXPECT_TRUE(info.contains("keyBits=\"256\""));
    // The stream starts with the plain size as 8 little-endian bytes: 10000 is 0x2710, hence 10 27
    // and six zeros.
    EXPECT_EQ(ours.Stream("EncryptedPackage").left(8).toHex(), "1027000000000000");
    // The data-space streams are the same bytes as those of an independent writer.
    const TCompoundFileReader poi(ReadAll(CryptoData("poi_standard.bin")));
    // The literals are split after \x06 because D and a are hex digits and would be read into the
    // escape; P is not, so \x06Primary can stay whole. The failure message skips the control
    // character with stream + 1.
    for (const char* stream : {"\x06"
                               "DataSpaces/Version",
                               "\x06"
                               "DataSpaces/DataSpaceMap",
                               "\x06"
                               "DataSpaces/DataSpaceInfo/StrongEncryptionDataSpace",
                               "\x06"
                               "DataSpaces/TransformInfo/StrongEncryptionTransform/\x06Primary"})
        EXPECT_EQ(ours.Stream(stream).toHex(), poi.Stream(stream).toHex()) << stream + 1;
}

TEST(OfficeCrypto, WrongOrEmptyPasswordIsWrongPassword) {
    EXPECT_THROW(officecrypto::DecryptPackage(EncryptedSample(), "qorvt_K584!"), EExcelWrongPassword);
    EXPECT_THROW(officecrypto::DecryptPackage(EncryptedSample(), ""), EExcelWrongPassword);
    const QByteArray poi = ReadAll(CryptoData("poi_standard.bin"));
    // Differs from the right password only in the case of its first letter.
    EXPECT_THROW(officecrypto::DecryptPackage(poi, "fortis;2024"), EExcelWrongPassword);
    EXPECT_THROW(officecrypto::DecryptPackage(poi, ""), EExcelWrongPassword);
}

TEST(OfficeCrypto, DamagedOrTamperedFilesAreDamaged) {
    const QByteArray& good = EncryptedSample();
    struct TCase {
        const char* What;
        QString Stream;
        std::function<void(QByteArray&)> Change;
    };
    // Changes the first character of the attribute's value. Switching between A and B always makes
    // a difference and keeps the text valid base64, so the refusal has to come from the integrity
    // check and not from decoding. The attribute must be present in the XML.
    auto replaceAttribute = [](QByteArray& AInfo, const QByteArray& AName) {
        const qsizetype at = AInfo.indexOf(AName + "=\"") + AName.size() + 2;
        AInfo[at] = AInfo[at] == 'A' ? 'B' : 'A';
    };
    // Offsets in EncryptedPackage count the 8-byte size: d[5000] is cipher byte 4992, in the
    // second segment. Flipping d[0] declares 10001 bytes instead of 10000, and d[6] = 1 adds 2^48.
    // Cutting 16 bytes removes a whole AES block, cutting 5 leaves a partial one. 99999999999 does
    // not fit in 32 bits.
    const std::vector<TCase> cases = {
        {"cipher text changed", "EncryptedPackage", [](QByteArray& d) { d[5000] = char(d[5000] ^ 1); }},
        {"declared size changed", "EncryptedPackage", [](QByteArray& d) { d[0] = char(d[0] ^ 1); }},
        {"declared size beyond the data", "EncryptedPackage", [](QByteArray& d) { d[6] = 1; }},
        {"package cut short", "EncryptedPackage", [](QByteArray& d) { d.chop(16); }},
        {"package cut mid-block", "EncryptedPackage", [](QByteArray& d) { d.chop(5); }},
        {"HMAC value changed", "EncryptionInfo",
         [&](QByteArray& d) { replaceAttribute(d, "encryptedHmacValue"); }},
        {"HMAC key changed", "EncryptionInfo",
         [&](QByteArray& d) { replaceAttribute(d, "encryptedHmacKey"); }},
        {"unknown version", "EncryptionInfo", [](QByteArray& d) { d[2] = 5; }},
        {"extensible encryption", "EncryptionInfo", [](QByteArray& d) { d[0] = 3, d[2] = 3; }},
        {"not XML", "EncryptionInfo", [](QByteArray& d) { d.truncate(60); }},
        {"unknown hash", "EncryptionInfo", [](QByteArray& d) { d.replace("SHA512", "MD5"); }},
        {"no integrity data", "EncryptionInfo",
         [](QByteArray& d) { d.replace("dataIntegrity", "dataIntegrityX"); }},
        {"spin count beyond the limit", "EncryptionInfo",
         [](QByteArray& d) { d.replace("100000", "99999999999"); }},
        {"spin count not a number", "EncryptionInfo",
         [](QByteArray& d) { d.replace("spinCount=\"100000\"", "spinCount=\"many\""); }},
        {"spin count with a sign", "EncryptionInfo",
         [](QByteArray& d) { d.replace("spinCount=\"100000\"", "spinCount=\"-1\""); }},
    };
    // The password is the right one throughout, so a wrong-password exception here would be a
    // failure too.
    for (const TCase& c : cases)
        EXPECT_THROW(officecrypto::DecryptPackage(Rewritten(good, c.Stream, c.Change), kUnicodePassword),
                     EExcelDamagedFile)
            << c.What;

    // Here the container itself is cut: 20 bytes is less than its 512-byte header, 600 ends inside
    // the first sector after it, and the larger cuts lose later sectors.
    for (qsizetype cut : {good.size() - 1000, qsizetype(4000), qsizetype(600), qsizetype(20)})
        EXPECT_THROW(officecrypto::DecryptPackage(good.left(cut), kUnicodePassword), EExcelDamagedFile)
            << cut;
    // A well-formed container that lacks just the encrypted data.
    TCompoundFileWriter noPackage;
    noPackage.AddStream("EncryptionInfo", TCompoundFileReader(good).Stream("EncryptionInfo"));
    EXPECT_THROW(officecrypto::DecryptPackage(noPackage.Save(), kUnicodePassword), EExcelDamagedFile);
    EXPECT_THROW(officecrypto::DecryptPackage("PK\x03\x04 a zip", kUnicodePassword), EExcelDamagedFile);
}

// Apache POI's standard encryption (AES-128, SHA-1), made by PoiEncrypt.java.
TEST(OfficeCryptoInterop, OpensStandardEncryptionWrittenByPoi) {
    EXPECT_EQ(officecrypto::DecryptPackage(ReadAll(CryptoData("poi_standard.bin")), "Fortis;2024"),
              ReadAll(CryptoData("plain.zip")));
}

// Both a fresh encryption and one that used the password key of the first again.
TEST(OfficeCryptoInterop, MsoffcryptoDecryptsWhatWeEncrypt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray plain = ReadAll(CryptoData("plain.zip"));
    officecrypto::TPasswordKeyPtr key;
    // The first call finds no key and fills it in; the second gets that key back. The order makes
    // again.xlsx the file with the reused key.
    WriteAll(dir.filePath("enc.xlsx"), officecrypto::EncryptPackage(plain, kUnicodePassword, &key));
    WriteAll(dir.filePath("again.xlsx"), officecrypto::EncryptPackage(plain, kUnicodePassword, &key));
    // Arguments are the encrypted file, the output file and the password. verify_integrity makes
    // the peer check the HMAC as well, which decryption alone would not.
    const QString script = "import msoffcrypto,sys\n"
                           "f=msoffcrypto.OfficeFile(open(sys.argv[1],'rb'))\n"
                           "f.load_key(password=sys.argv[3])\n"
                           "f.decrypt(open(sys.argv[2],'wb'), verify_integrity=True)\n";
    for (const char* name : {"enc.xlsx", "again.xlsx"}) {
        // Removes the output of the previous round, so that it cannot pass for the result of a
        // decryption that wrote nothing.
        QFile::remove(dir.filePath("plain.zip"));
        const TProcessResult right =
            RunPythonScript(script, {dir.filePath(name), dir.filePath("plain.zip"), kUnicodePassword});
        ASSERT_TRUE(PeerSucceeded(right)) << name;
        EXPECT_EQ(ReadAll(dir.filePath("plain.zip")), plain) << name;
        const TProcessResult wrong =
            RunPythonScript(script, {dir.filePath(name), dir.filePath("x.zip"), "not it"});
        EXPECT_NE(wrong.ExitCode, 0) << name;
        // The exit code alone would also accept a script that failed for some other reason.
        EXPECT_TRUE(wrong.Err.contains("InvalidKeyError")) << name << wrong.Err.toStdString();
    }
}

// The slow derivation is skipped only with a key of the same password: the data key, the
// data salt and the verifier are fresh every time, the key encryptor's salt is the key's.
TEST(OfficeCryptoPasswordKey, UsedAgainOnlyForItsOwnPassword) {
    const QByteArray plain = Sample(9000);
    officecrypto::TPasswordKeyPtr key;
    const QByteArray first = officecrypto::EncryptPackage(plain, kUnicodePassword, &key);
    ASSERT_TRUE(key);
    EXPECT_EQ(EncryptionSaltsOf(first).Password, key->Salt());

    // Keeps the first key for comparison, since the calls below may put another one in key.
    const officecrypto::TPasswordKeyPtr kept = key;
    const QByteArray second = officecrypto::EncryptPackage(plain, kUnicodePassword, &key);
    EXPECT_EQ(key, kept);
    EXPECT_EQ(EncryptionSaltsOf(second).Password, EncryptionSaltsOf(first).Password);
    EXPECT_NE(EncryptionSaltsOf(second).Data, EncryptionSaltsOf(first).Data);
    EXPECT_NE(EncryptionSaltsOf(second).EncryptedKey, EncryptionSaltsOf(first).EncryptedKey);
    EXPECT_EQ(officecrypto::DecryptPackage(second, kUnicodePassword), plain);
    // Reusing the derived key must not weaken the password check of the file made with it.
    EXPECT_THROW(officecrypto::DecryptPackage(second, "not it"), EExcelWrongPassword);

    // Another password derives its own key under a fresh salt.
    const QByteArray other = officecrypto::EncryptPackage(plain, "Ander", &key);
    EXPECT_NE(key, kept);
    EXPECT_NE(EncryptionSaltsOf(other).Password, EncryptionSaltsOf(first).Password);
    EXPECT_EQ(officecrypto::DecryptPackage(other, "Ander"), plain);
    EXPECT_THROW(officecrypto::DecryptPackage(other, kUnicodePassword), EExcelWrongPassword);

    // An open hands out the key of the file it read, and none for a wrong password.
    officecrypto::TPasswordKeyPtr opened;
    EXPECT_EQ(officecrypto::DecryptPackage(second, kUnicodePassword, &opened), plain);
    ASSERT_TRUE(opened);
    // The second file was made with the first one's key, so both carry the same password salt and
    // either could be compared with here.
    EXPECT_EQ(opened->Salt(), EncryptionSaltsOf(first).Password);
    EXPECT_TRUE(opened->IsFor(kUnicodePassword));
    EXPECT_FALSE(opened->IsFor("Ander"));
    // opened still holds the key from the successful open, so this also shows that a failed open
    // clears it instead of leaving a key of another file.
    EXPECT_THROW(officecrypto::DecryptPackage(other, kUnicodePassword, &opened), EExcelWrongPassword);
    EXPECT_FALSE(opened);
    // A file encrypted otherwise than a save writes gives no key a save may use.
    opened = kept;
    // opened was set to a usable key beforehand; finding it empty afterwards shows that the call
    // cleared it, although the decryption itself succeeds.
    EXPECT_EQ(officecrypto::DecryptPackage(ReadAll(CryptoData("poi_standard.bin")), "Fortis;2024", &opened),
              ReadAll(CryptoData("plain.zip")));
    EXPECT_FALSE(opened);
}
