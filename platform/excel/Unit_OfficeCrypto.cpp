/*
 * Opens and writes workbooks encrypted with a password, kept as two streams in a compound file:
 * one describes the encryption, the other holds the encrypted package. DecryptPackage reads the
 * version at the start of the description and hands over to DecryptAgile, which reads an XML
 * descriptor, or to DecryptStandard, which reads fixed binary offsets. EncryptPackage writes the
 * agile form only, with AES-256 and SHA-512. A TPasswordKey carries the password's salt and slow
 * hash from one call to the next, so that saving again with the same password skips the
 * derivation. Damaged input and a wrong password raise different errors, and the checks are
 * ordered to keep the two apart.
 */
#include "Unit_OfficeCrypto.h"

#include "Unit_AgileCipher.h"
#include "Unit_CompoundFile.h"
#include "Unit_ExcelErrors.h"

#include <QtEndian>
#include <charconv>
#include <cstring>
#include <pugixml.hpp>

using namespace agilecipher;

namespace officecrypto {

namespace {

// Reading and writing must use the same segment length, as the package is ciphered segment by
// segment.
constexpr qsizetype kSegment = 4096;
// Used for every key derived on saving. DecryptAgile keeps a key for reuse only if its count
// equals this one, because EncryptPackage writes this value into the descriptor.
constexpr uint32_t kSpinCount = 100000;
constexpr uint32_t kMaxSpinCount = 10000000; // the most a file may ask for
const QString kInfoStream = QStringLiteral("EncryptionInfo");
const QString kPackageStream = QStringLiteral("EncryptedPackage");
const QString kPasswordUri = QStringLiteral("http://schemas.microsoft.com/office/2006/keyEncryptor/password");

[[noreturn]] void WrongPassword() {
    throw EExcelWrongPassword(QStringLiteral("wrong password"));
}

uint32_t Get32(const QByteArray& AData, qsizetype AOffset) {
    if (AOffset < 0 || AOffset + 4 > AData.size())
        ThrowDamagedFile(QStringLiteral("encryption information cut short"));
    return qFromLittleEndian<quint32>(AData.constData() + AOffset);
}

QByteArray Le32(uint32_t AValue) {
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(AValue, out.data());
    return out;
}

QByteArray Le64(uint64_t AValue) {
    QByteArray out(8, '\0');
    qToLittleEndian<quint64>(AValue, out.data());
    return out;
}

// Fills up with zero bytes: 10 bytes with a block of 4 leave a rest of 2 and grow to 12. Data
// already on a block boundary, empty data included, gets nothing added.
QByteArray PadToBlock(const QByteArray& AData, qsizetype ABlock) {
    const qsizetype rest = AData.size() % ABlock;
    return rest == 0 ? AData : AData + QByteArray(ABlock - rest, '\0');
}

// The declared plain size and the cipher text behind it, checked against each other.
QByteArray CipherTextOf(const QByteArray& APackage, uint64_t& ASize) {
    if (APackage.size() < 8) ThrowDamagedFile(QStringLiteral("encrypted package cut short"));
    ASize = qFromLittleEndian<quint64>(APackage.constData());
    const QByteArray cipher = APackage.mid(8);
    // The cipher text is padded to whole 16-byte blocks, so it may be longer than the declared
    // size: 20 plain bytes take 32. A declared size above the cipher length is refused, and the
    // callers can rely on that when they truncate to it.
    if (ASize > uint64_t(cipher.size()) || cipher.size() % 16 != 0)
        ThrowDamagedFile(QStringLiteral("encrypted package cut short"));
    return cipher;
}

// ------------------------------------------------------------ agile

struct TCipherParams {
    THash Hash = THash::Sha512;
    int KeyBytes = 32;
    int BlockSize = 16;
    int HashSize = 64;
    QByteArray Salt;
};

QByteArray Base64Attr(const pugi::xml_node& ANode, const char* AName) {
    const pugi::xml_attribute attr = ANode.attribute(AName);
    if (!attr) ThrowDamagedFile(QStringLiteral("encryption descriptor lacks %1").arg(QLatin1String(AName)));
    // Qt skips characters that are not Base64, so malformed text yields wrong bytes and no error.
    // The lengths are checked later, in ReadCipherParams for the salt and in Decrypted for the
    // rest.
    return QByteArray::fromBase64(QByteArray(attr.value()));
}

TCipherParams ReadCipherParams(const pugi::xml_node& ANode) {
    TCipherParams params;
    if (QLatin1String(ANode.attribute("cipherAlgorithm").value()) != QLatin1String("AES") ||
        QLatin1String(ANode.attribute("cipherChaining").value()) != QLatin1String("ChainingModeCBC"))
        ThrowDamagedFile(QStringLiteral("unsupported cipher %1")
                             .arg(QString::fromUtf8(ANode.attribute("cipherAlgorithm").value())));
    if (!HashFromName(QString::fromUtf8(ANode.attribute("hashAlgorithm").value()), params.Hash))
        ThrowDamagedFile(QStringLiteral("unsupported hash %1")
                             .arg(QString::fromUtf8(ANode.attribute("hashAlgorithm").value())));
    const int keyBits = ANode.attribute("keyBits").as_int();
    // A missing or non-numeric attribute reads as 0 and is caught by the check below.
    params.KeyBytes = keyBits / 8;
    params.BlockSize = ANode.attribute("blockSize").as_int();
    params.HashSize = ANode.attribute("hashSize").as_int();
    params.Salt = Base64Attr(ANode, "saltValue");
    // The salt needs at least 16 bytes because its first block serves as the initialization vector
    // for the password's keys.
    if ((keyBits != 128 && keyBits != 192 && keyBits != 256) || params.BlockSize != 16 ||
        params.HashSize != HashSize(params.Hash) || params.Salt.size() < 16 ||
        params.Salt.size() != ANode.attribute("saltSize").as_int())
        ThrowDamagedFile(QStringLiteral("encryption descriptor is not valid"));
    return params;
}

// Compares names without their namespace prefix, so p:encryptedKey matches encryptedKey. A miss
// returns a null node, on which pugixml finds no children and no attributes; callers can therefore
// chain lookups and test only the last result.
pugi::xml_node ChildNamed(const pugi::xml_node& AParent, const char* ALocalName) {
    for (pugi::xml_node child : AParent.children()) {
        const char* name = child.name();
        const char* colon = std::strchr(name, ':');
        if (std::strcmp(colon ? colon + 1 : name, ALocalName) == 0) return child;
    }
    return pugi::xml_node();
}

QByteArray Decrypted(const QByteArray& AKey, const QByteArray& AIv, const QByteArray& AData,
                     qsizetype AKeep) {
    // AKeep cuts off the block padding. A 192-bit key has 24 bytes but is stored in 32, so 24 are
    // kept.
    if (AData.isEmpty() || AData.size() % 16 != 0 || AData.size() < AKeep)
        ThrowDamagedFile(QStringLiteral("encrypted key data is not valid"));
    return AesCbc(false, AKey, AIv, AData).left(AKeep);
}

QByteArray DecryptAgile(const QByteArray& AXml, const QByteArray& APackage, const QString& APassword,
                        TPasswordKeyPtr* AKey) {
    pugi::xml_document doc;
    if (!doc.load_buffer(AXml.constData(), size_t(AXml.size())))
        ThrowDamagedFile(QStringLiteral("encryption descriptor is not valid XML"));
    const pugi::xml_node root = ChildNamed(doc, "encryption");
    const pugi::xml_node keyDataNode = ChildNamed(root, "keyData");
    const pugi::xml_node integrity = ChildNamed(root, "dataIntegrity");
    pugi::xml_node encryptedKey;
    // Encryptors of other kinds are passed over. If several carry the password URI, the last one
    // is used.
    for (pugi::xml_node encryptor : ChildNamed(root, "keyEncryptors").children())
        if (QString::fromUtf8(encryptor.attribute("uri").value()) == kPasswordUri)
            encryptedKey = ChildNamed(encryptor, "encryptedKey");
    if (!keyDataNode || !encryptedKey)
        ThrowDamagedFile(QStringLiteral("encryption descriptor has no password key"));
    if (!integrity) ThrowDamagedFile(QStringLiteral("encryption descriptor has no integrity data"));
    const TCipherParams keyData = ReadCipherParams(keyDataNode);
    const TCipherParams password = ReadCipherParams(encryptedKey);
    // Digits only: a count that is not a number describes a damaged file, not a password
    // that fails to match.
    const std::string_view spinText = encryptedKey.attribute("spinCount").value();
    unsigned spins = 0;
    const auto parsed = std::from_chars(spinText.data(), spinText.data() + spinText.size(), spins);
    // The parse must end exactly at the end of the text, so 100000x is refused, and a number too
    // large for unsigned sets an error code. The upper limit bounds the time spent on the
    // derivation.
    if (spinText.empty() || parsed.ec != std::errc() || parsed.ptr != spinText.data() + spinText.size() ||
        spins > kMaxSpinCount)
        ThrowDamagedFile(QStringLiteral("encryption descriptor is not valid"));
    // All parts are read before the password is tried, so a descriptor lacking one of them is
    // reported as damage and not as a wrong password.
    const QByteArray verifierInput = Base64Attr(encryptedKey, "encryptedVerifierHashInput");
    const QByteArray verifierValue = Base64Attr(encryptedKey, "encryptedVerifierHashValue");
    const QByteArray keyValue = Base64Attr(encryptedKey, "encryptedKeyValue");
    const QByteArray hmacKeyCipher = Base64Attr(integrity, "encryptedHmacKey");
    const QByteArray hmacValueCipher = Base64Attr(integrity, "encryptedHmacValue");
    uint64_t size = 0;
    const QByteArray cipher = CipherTextOf(APackage, size);
    if (APassword.isEmpty()) WrongPassword();

    // The slow derivation runs once; the three keys come from its result.
    const QByteArray iterated = IteratedHash(password.Hash, password.Salt, APassword, spins);
    // The same vector serves all three values below; what differs is the key, derived with a
    // separate block constant for each.
    const QByteArray iv = password.Salt.left(password.BlockSize);
    auto keyFor = [&](const QByteArray& ABlock) {
        return DeriveAgileKey(password.Hash, iterated, ABlock, password.KeyBytes);
    };
    const QByteArray input = Decrypted(keyFor(kBlockVerifierInput), iv, verifierInput, password.Salt.size());
    const QByteArray expected = Decrypted(keyFor(kBlockVerifierValue), iv, verifierValue, password.HashSize);
    // The file holds a random input and its hash, both encrypted under the password. Only the
    // right password yields a pair that fits, and no part of the package has to be decrypted to
    // find out.
    if (Hash(password.Hash, input) != expected) WrongPassword();
    // The package is not encrypted with the password's key but with this secret, which that key
    // unlocks.
    const QByteArray secret = Decrypted(keyFor(kBlockKeyValue), iv, keyValue, keyData.KeyBytes);
    // Kept only for a key encryptor exactly as a save writes one.
    if (AKey) {
        // EncryptPackage assumes these values when it takes over a key: it writes SHA-512, a
        // 16-byte salt and kSpinCount into the descriptor. A key made with other settings would
        // produce a file its password cannot open.
        const bool reusable = password.Hash == THash::Sha512 && password.KeyBytes == 32 &&
                              password.Salt.size() == 16 && spins == kSpinCount;
        *AKey = reusable ? std::make_shared<const TPasswordKey>(APassword, password.Salt, iterated) : nullptr;
    }

    const QByteArray hmacKey =
        Decrypted(secret, Hash(keyData.Hash, keyData.Salt, kBlockHmacKey).left(keyData.BlockSize),
                  hmacKeyCipher, keyData.HashSize);
    const QByteArray hmacValue =
        Decrypted(secret, Hash(keyData.Hash, keyData.Salt, kBlockHmacValue).left(keyData.BlockSize),
                  hmacValueCipher, keyData.HashSize);
    // The HMAC covers the whole stream, including the 8-byte size in front. The password has
    // already been confirmed here, so a mismatch means damage.
    if (Hmac(keyData.Hash, hmacKey, APackage) != hmacValue)
        ThrowDamagedFile(QStringLiteral("integrity check failed"));

    QByteArray plain = AesCbcSegments(false, secret, keyData.Hash, keyData.Salt, cipher.constData(),
                                      cipher.size(), kSegment);
    plain.truncate(qsizetype(size));
    return plain;
}

// ------------------------------------------------------------ standard

QByteArray DecryptStandard(const QByteArray& AInfo, const QByteArray& APackage, const QString& APassword) {
    // AInfo is the whole stream, so offsets count from its start: version and flags take 8 bytes,
    // the header size 4, and the header begins at 12.
    const uint32_t headerSize = Get32(AInfo, 8);
    if (headerSize < 32 || headerSize > uint32_t(AInfo.size()))
        ThrowDamagedFile(QStringLiteral("encryption header is not valid"));
    const uint32_t algorithm = Get32(AInfo, 12 + 8);
    const uint32_t hashAlgorithm = Get32(AInfo, 12 + 12);
    const uint32_t keyBits = Get32(AInfo, 12 + 16);
    const bool aes = (algorithm == 0x660E && keyBits == 128) || (algorithm == 0x660F && keyBits == 192) ||
                     (algorithm == 0x6610 && keyBits == 256);
    if (!aes || (hashAlgorithm != 0x8004 && hashAlgorithm != 0))
        ThrowDamagedFile(QStringLiteral("unsupported encryption algorithm %1").arg(algorithm, 0, 16));
    // For a header of 140 bytes the verifier starts at 152, the salt at 156, the encrypted
    // verifier at 172 and its encrypted hash at 192. The stream must then have at least 224 bytes.
    const qsizetype verifier = 12 + qsizetype(headerSize);
    const uint32_t saltSize = Get32(AInfo, verifier);
    if (saltSize != 16 || Get32(AInfo, verifier + 36) != 20 || AInfo.size() < verifier + 40 + 32)
        ThrowDamagedFile(QStringLiteral("encryption verifier is not valid"));
    const QByteArray salt = AInfo.mid(verifier + 4, 16);
    const QByteArray encryptedVerifier = AInfo.mid(verifier + 20, 16);
    const QByteArray encryptedHash = AInfo.mid(verifier + 40, 32);
    uint64_t size = 0;
    const QByteArray cipher = CipherTextOf(APackage, size);
    if (APassword.isEmpty()) WrongPassword();

    const QByteArray key = DeriveStandardKey(salt, APassword, int(keyBits / 8));
    const QByteArray plainVerifier = AesEcb(false, key, encryptedVerifier);
    // A SHA-1 hash has 20 bytes but is stored in two 16-byte blocks, so the last 12 of the 32
    // decrypted bytes are padding.
    if (Hash(THash::Sha1, plainVerifier) != AesEcb(false, key, encryptedHash).left(20)) WrongPassword();
    QByteArray plain = AesEcb(false, key, cipher);
    plain.truncate(qsizetype(size));
    return plain;
}

// ------------------------------------------------------------ data spaces

// A length-prefixed UTF-16 text padded to four bytes, as the data-space streams use.
QByteArray UnicodeLp(const QString& AText) {
    const QByteArray utf16 = PasswordBytes(AText);
    // The length counts the bytes of the text without the padding. Three characters give the
    // length 6, 10 bytes in all, padded to 12.
    return PadToBlock(Le32(uint32_t(utf16.size())) + utf16, 4);
}

QByteArray Versions() {
    return Le32(1) + Le32(1) + Le32(1);
} // reader, updater, writer 1.0

// These streams are written for other readers of the format; DecryptPackage asks only for the
// description and the package.
void AddDataSpaces(TCompoundFileWriter& AWriter) {
    // The literal is split because a hex escape takes in all hex digits that follow it, and the D
    // and a of DataSpaces are such digits.
    const QString root = QStringLiteral("\x06"
                                        "DataSpaces/");
    AWriter.AddStream(root + "Version",
                      UnicodeLp(QStringLiteral("Microsoft.Container.DataSpaces")) + Versions());
    const QByteArray entry = Le32(1) + Le32(0) + UnicodeLp(kPackageStream) +
                             UnicodeLp(QStringLiteral("StrongEncryptionDataSpace"));
    // The entry's length includes the four bytes of the length field itself, hence the + 4.
    AWriter.AddStream(root + "DataSpaceMap", Le32(8) + Le32(1) + Le32(uint32_t(entry.size() + 4)) + entry);
    AWriter.AddStream(root + "DataSpaceInfo/StrongEncryptionDataSpace",
                      Le32(8) + Le32(1) + UnicodeLp(QStringLiteral("StrongEncryptionTransform")));
    const QByteArray id = UnicodeLp(QStringLiteral("{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}"));
    const QByteArray header = Le32(uint32_t(8 + id.size())) + Le32(1) + id +
                              UnicodeLp(QStringLiteral("Microsoft.Container.EncryptionTransform")) +
                              Versions();
    // No encryption name, block size 0, cipher mode 0, reserved 4.
    AWriter.AddStream(root + "TransformInfo/StrongEncryptionTransform/\x06Primary",
                      header + Le32(0) + Le32(0) + Le32(0) + Le32(4));
}

// Serves both the package key and the password key. The fixed values must match what
// EncryptPackage really does: 32-byte keys, SHA-512 and 16-byte blocks.
QString CipherAttributes(const QByteArray& ASalt) {
    return QStringLiteral(
               "saltSize=\"%1\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"AES\" "
               "cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\" saltValue=\"%2\"")
        .arg(ASalt.size())
        .arg(QString::fromLatin1(ASalt.toBase64()));
}

} // namespace

bool IsCompoundFile(const QByteArray& AData) {
    static const char magic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    // The explicit length leaves out the zero that ends the literal.
    return AData.size() >= 8 && AData.left(8) == QByteArray(magic, 8);
}

TPasswordKey::TPasswordKey(const QString& APassword, const QByteArray& ASalt, const QByteArray& AIterated)
    : FPassword(APassword), FSalt(ASalt), FIterated(AIterated) {
    // Copies of their own, so that the wipe below reaches every byte of them.
    FPassword.detach();
    // FSalt needs no copy of its own, as it is not wiped: the salt stands in plain form in the
    // file.
    FIterated.detach();
}

TPasswordKey::~TPasswordKey() {
    FIterated.fill('\0');
    FPassword.fill(QChar(0));
}

QByteArray DecryptPackage(const QByteArray& AFile, const QString& APassword, TPasswordKeyPtr* AKey) {
    // Cleared first, so that a failed call does not leave the key of an earlier file behind. It
    // also stays null for the standard scheme, and the next save then derives a new key.
    if (AKey) AKey->reset();
    const TCompoundFileReader reader(AFile);
    if (!reader.HasStream(kInfoStream) || !reader.HasStream(kPackageStream))
        ThrowDamagedFile(QStringLiteral("not an encrypted workbook"));
    const QByteArray info = reader.Stream(kInfoStream);
    const QByteArray package = reader.Stream(kPackageStream);
    if (info.size() < 8) ThrowDamagedFile(QStringLiteral("encryption information cut short"));
    const uint16_t major = qFromLittleEndian<quint16>(info.constData());
    const uint16_t minor = qFromLittleEndian<quint16>(info.constData() + 2);
    const uint32_t flags = Get32(info, 4);
    // The XML begins after the 8 bytes of version and flags. DecryptStandard gets the uncut
    // stream, since its offsets include them.
    if (major == 4 && minor == 4 && flags == 0x40) return DecryptAgile(info.mid(8), package, APassword, AKey);
    if ((major == 3 || major == 4) && minor == 2 && (flags & 0x24) == 0x24 && (flags & 0x10) == 0)
        return DecryptStandard(info, package, APassword);
    ThrowDamagedFile(QStringLiteral("unknown encryption version %1.%2").arg(major).arg(minor));
}

QByteArray EncryptPackage(const QByteArray& APackage, const QString& APassword, TPasswordKeyPtr* AKey) {
    if (APassword.isEmpty()) throw EExcelError(QStringLiteral("an encrypted workbook needs a password"));
    TCipherParams keyData;
    // This salt, the secret and the HMAC key are new for each save. Only the password's salt and
    // its iterated hash may be carried over.
    keyData.Salt = RandomBytes(16);
    // The slow derivation only when no key of this password is at hand.
    TPasswordKeyPtr key = AKey && *AKey && (*AKey)->IsFor(APassword) ? *AKey : nullptr;
    if (!key) {
        const QByteArray salt = RandomBytes(16);
        key = std::make_shared<const TPasswordKey>(APassword, salt,
                                                   IteratedHash(THash::Sha512, salt, APassword, kSpinCount));
    }
    // These are references into the object that key holds, so key must not be given away before
    // their last use.
    const QByteArray& passwordSalt = key->Salt();
    const QByteArray& iterated = key->Iterated();
    const QByteArray secret = RandomBytes(32);
    const QByteArray verifier = RandomBytes(16);
    const QByteArray hmacKey = RandomBytes(64);

    const QByteArray package =
        Le64(uint64_t(APackage.size())) + AesCbcSegments(true, secret, THash::Sha512, keyData.Salt,
                                                         APackage.constData(), APackage.size(), kSegment);

    // The counterpart of keyFor and Decrypted in DecryptAgile. The values passed in have 16, 64
    // and 32 bytes, all whole blocks, so no padding is needed.
    auto encryptWith = [&](const QByteArray& ABlock, const QByteArray& AData) {
        return AesCbc(true, DeriveAgileKey(THash::Sha512, iterated, ABlock, 32), passwordSalt, AData);
    };
    auto integrity = [&](const QByteArray& ABlock, const QByteArray& AData) {
        return AesCbc(true, secret, Hash(THash::Sha512, keyData.Salt, ABlock).left(16), AData).toBase64();
    };
    const QString xml =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
            "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\" "
            "xmlns:c=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\">"
            "<keyData %1/>"
            "<dataIntegrity encryptedHmacKey=\"%2\" encryptedHmacValue=\"%3\"/>"
            "<keyEncryptors><keyEncryptor uri=\"%4\"><p:encryptedKey spinCount=\"%5\" %6 "
            "encryptedVerifierHashInput=\"%7\" encryptedVerifierHashValue=\"%8\" encryptedKeyValue=\"%9\"/>"
            "</keyEncryptor></keyEncryptors></encryption>")
            .arg(CipherAttributes(keyData.Salt), QString::fromLatin1(integrity(kBlockHmacKey, hmacKey)),
                 QString::fromLatin1(integrity(kBlockHmacValue, Hmac(THash::Sha512, hmacKey, package))),
                 kPasswordUri, QString::number(kSpinCount), CipherAttributes(passwordSalt),
                 QString::fromLatin1(encryptWith(kBlockVerifierInput, verifier).toBase64()),
                 QString::fromLatin1(
                     encryptWith(kBlockVerifierValue, Hash(THash::Sha512, verifier)).toBase64()),
                 QString::fromLatin1(encryptWith(kBlockKeyValue, secret).toBase64()));

    // Read as little-endian numbers, these bytes are version 4.4 and flags 0x40, the combination
    // by which DecryptPackage recognizes the agile form.
    QByteArray info = QByteArray::fromHex("0400040040000000") + xml.toUtf8();
    TCompoundFileWriter writer;
    writer.AddStream(kInfoStream, info);
    writer.AddStream(kPackageStream, package);
    AddDataSpaces(writer);
    QByteArray file = writer.Save();
    // Handed over only after the file has been built, so a failed save leaves the caller's key as
    // it was.
    if (AKey) *AKey = std::move(key);
    return file;
}

} // namespace officecrypto
