/*
 * Checks that TCompoundFileWriter and TCompoundFileReader agree with each other, with the olefile
 * library and with the format's limits. The sample streams are written in versions 3 and 4, then
 * read back by our reader and by Python. The damage test works the other way: it patches single
 * fields of a good file at fixed offsets and expects EExcelDamagedFile from opening it or reading
 * its streams.
 */
#include "GTestQt.h"
#include "Processes.h"
#include "Unit_CompoundFile.h"
#include "Unit_ExcelErrors.h"
#include "Unit_OfficeCrypto.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// Repeatable bytes that differ by seed, so that a swapped sector or stream shows up in a
// comparison, which a constant fill would hide. The unsigned arithmetic wraps at 32 bits by
// design; the top byte is taken because the low bits of such a generator repeat after short
// periods.
QByteArray Pattern(qsizetype ASize, int ASeed) {
    QByteArray result(ASize, '\0');
    uint32_t x = uint32_t(ASeed) * 2654435761u + 1;
    for (qsizetype i = 0; i < ASize; ++i) {
        x = x * 1664525u + 1013904223u;
        result[i] = char(x >> 24);
    }
    return result;
}

// Numbers in a compound file are little-endian on every platform. There is no bounds check: four
// bytes must exist at AOffset. The non-const data() detaches a shared QByteArray, so patching a
// copy leaves the original alone.
void Patch32(QByteArray& AData, qsizetype AOffset, uint32_t AValue) {
    qToLittleEndian<quint32>(AValue, AData.data() + AOffset);
}
uint32_t Read32(const QByteArray& AData, qsizetype AOffset) {
    return qFromLittleEndian<quint32>(AData.constData() + AOffset);
}

// Streams on both sides of the mini-stream cutoff, nested storages, an empty stream.
const std::vector<std::pair<QString, QByteArray>>& SampleStreams() {
    // EncryptionInfo must stay first, as a test below refers to it by index 0. The literals are
    // split after \x06 because a hex escape takes as many hex digits as follow, and the D and a of
    // DataSpaces are such digits; the P of Primary is not.
    static const std::vector<std::pair<QString, QByteArray>> streams = {
        {"EncryptionInfo", Pattern(300, 1)},
        {"EncryptedPackage", Pattern(70000, 2)},
        {"\x06"
         "DataSpaces/Version",
         Pattern(76, 3)},
        {"\x06"
         "DataSpaces/DataSpaceInfo/StrongEncryptionDataSpace",
         Pattern(64, 4)},
        {"\x06"
         "DataSpaces/TransformInfo/StrongEncryptionTransform/\x06Primary",
         Pattern(200, 5)},
        {"Edge4095", Pattern(4095, 6)},
        {"Edge4096", Pattern(4096, 7)},
        {"Empty", QByteArray()},
        {"a", Pattern(1, 8)},
        {"b", Pattern(2, 9)},
        {"c", Pattern(3, 10)},
    };
    return streams;
}

QByteArray SampleFile(int AVersion) {
    TCompoundFileWriter writer(AVersion);
    for (const auto& [path, data] : SampleStreams())
        writer.AddStream(path, data);
    return writer.Save();
}

} // namespace

TEST(CompoundFile, RoundTripsStreamsInBothVersions) {
    for (int version : {3, 4}) {
        const QByteArray file = SampleFile(version);
        EXPECT_TRUE(officecrypto::IsCompoundFile(file));
        // Version 3 has sectors of 512 bytes and version 4 of 4096; the file must end on a whole
        // sector.
        EXPECT_EQ(file.size() % (version == 3 ? 512 : 4096), 0);
        TCompoundFileReader reader(file);
        EXPECT_EQ(reader.StreamPaths().size(), qsizetype(SampleStreams().size()));
        for (const auto& [path, data] : SampleStreams()) {
            ASSERT_TRUE(reader.HasStream(path)) << path.toStdString();
            EXPECT_EQ(reader.Stream(path), data) << path.toStdString() << " v" << version;
        }
        EXPECT_EQ(reader.Stream("encryptioninfo"), SampleStreams()[0].second); // names ignore case
        EXPECT_FALSE(reader.HasStream("\x06"
                                      "DataSpaces")); // a storage, not a stream
        EXPECT_THROW(reader.Stream("Missing"), EExcelDamagedFile);
    }
}

TEST(CompoundFile, LargeStreamNeedsExtendedAllocationList) {
    // More than 109 FAT sectors of 512 bytes: the header list overflows into DIFAT sectors.
    const QByteArray big = Pattern(8 * 1024 * 1024, 11);
    TCompoundFileWriter writer;
    writer.AddStream("Big", big);
    writer.AddStream("Small", "x");
    const QByteArray file = writer.Save();
    // Header offset 72 holds the number of DIFAT sectors.
    EXPECT_GT(Read32(file, 72), 0u);
    TCompoundFileReader reader(file);
    EXPECT_EQ(reader.Stream("Big"), big);
    EXPECT_EQ(reader.Stream("Small"), QByteArray("x"));
}

TEST(CompoundFile, WriterRefusesBadNames) {
    TCompoundFileWriter writer;
    writer.AddStream("A/B", "1");
    // Names are compared without case, so a/b is a duplicate. A/B is a stream and cannot also be a
    // storage for C. A name has at most 31 characters, as its 64-byte field includes a closing
    // null, and a colon is forbidden.
    EXPECT_THROW(writer.AddStream("a/b", "2"), EExcelError);
    EXPECT_THROW(writer.AddStream("A/B/C", "2"), EExcelError);
    EXPECT_THROW(writer.AddStream(QString(32, 'n'), "2"), EExcelError);
    EXPECT_THROW(writer.AddStream("x:y", "2"), EExcelError);
}

// olefile (a dependency of msoffcrypto) reads what the writer makes: the layout is
// not only self-consistent.
TEST(CompoundFile, IndependentReaderReadsWrittenFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int version : {3, 4}) {
        const QString path = dir.filePath(QStringLiteral("v%1.cfb").arg(version));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(SampleFile(version));
        // Closing flushes the file, so that Python sees all of it.
        out.close();
        const TProcessResult python = RunPythonScript("import olefile,sys,hashlib\n"
                                                      "o=olefile.OleFileIO(sys.argv[1])\n"
                                                      "for p in sorted('/'.join(e) for e in o.listdir()):\n"
                                                      "  print(repr(p), len(o.openstream(p).read()), "
                                                      "hashlib.md5(o.openstream(p).read()).hexdigest())\n",
                                                      {path}, {.TimeoutMs = 60000});
        ASSERT_TRUE(PeerSucceeded(python));
        const QString listing = QString::fromUtf8(python.Out);
        for (const auto& [name, data] : SampleStreams()) {
            QString shown = name;
            // Python's repr prints character 6 as the four characters \x06, so the expected name
            // is written the same way.
            shown.replace(QChar(6), QStringLiteral("\\x06"));
            const QString line = QStringLiteral("'%1' %2 %3")
                                     .arg(shown)
                                     .arg(data.size())
                                     .arg(QString::fromLatin1(
                                         QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex()));
            EXPECT_TRUE(listing.contains(line)) << line.toStdString() << "\n" << listing.toStdString();
        }
    }
}

TEST(CompoundFile, DamagedFilesRaiseDamagedFile) {
    // One big stream: FAT in sector 0, directory in sector 1, the stream from sector 2 on.
    TCompoundFileWriter writer;
    writer.AddStream("Big", Pattern(8192, 12));
    writer.AddStream("Small", Pattern(100, 13));
    const QByteArray good = writer.Save();
    // These two header fields give the first FAT sector and the first directory sector. The
    // offsets below rest on them: sector n starts at 512 * (n + 1), so sector 0 is at 512 and
    // sector 1 at 1024.
    ASSERT_EQ(Read32(good, 76), 0u);
    ASSERT_EQ(Read32(good, 48), 1u);
    const qsizetype fat = 512, dir = 1024;

    struct TCase {
        const char* What;
        std::function<void(QByteArray&)> Damage;
    };
    // FAT entries take 4 bytes and directory entries 128. Big fills 16 sectors from 2 on, so
    // pointing entry 5 back to 4 makes the chain run 4, 5, 4 without end. Within a directory
    // entry, 64 is the name length, 66 the type, 68 the left sibling, 76 the child and 120 the
    // stream size. Cutting at 512 * 6 keeps the header and sectors 0 to 4, three of Big's sixteen.
    const std::vector<TCase> cases = {
        {"cycle in a stream chain", [&](QByteArray& f) { Patch32(f, fat + 4 * 5, 4); }},
        {"chain points outside the table", [&](QByteArray& f) { Patch32(f, fat + 4 * 5, 100000); }},
        {"self-loop in the directory chain", [&](QByteArray& f) { Patch32(f, fat + 4 * 1, 1); }},
        {"directory sibling loop", [&](QByteArray& f) { Patch32(f, dir + 128 * 1 + 68, 1); }},
        {"directory child out of range", [&](QByteArray& f) { Patch32(f, dir + 76, 4000); }},
        {"stream larger than the file", [&](QByteArray& f) { Patch32(f, dir + 128 * 2 + 120, 0x7FFFFFFF); }},
        {"FAT sector beyond the end", [&](QByteArray& f) { Patch32(f, 76, 9999); }},
        {"FAT count beyond the file", [&](QByteArray& f) { Patch32(f, 44, 0xFFFFFFFF); }},
        {"unknown version", [&](QByteArray& f) { f[26] = 5; }},
        {"root entry not a root", [&](QByteArray& f) { f[dir + 66] = 1; }},
        {"bad name length", [&](QByteArray& f) { f[dir + 128 + 64] = char(200); }},
        {"mini stream chain cycle",
         [&](QByteArray& f) {
             // Header offset 60 gives the first mini FAT sector. Its entry 0 is made to point to
             // itself; Small, with 100 bytes, needs two mini sectors of 64 and so has to follow
             // that link.
             const uint32_t miniFat = Read32(f, 60);
             Patch32(f, 512 * (qsizetype(miniFat) + 1), 0);
         }},
        {"truncated mid-stream", [&](QByteArray& f) { f.truncate(512 * 6); }},
        {"truncated in the header", [&](QByteArray& f) { f.truncate(300); }},
        {"not a compound file", [&](QByteArray& f) { f[0] = 'P'; }},
    };
    // The undamaged file must read well first, or the throws below would prove nothing about the
    // damage.
    ASSERT_NO_THROW({
        TCompoundFileReader reader(good);
        reader.Stream("Big");
        reader.Stream("Small");
    });
    for (const TCase& c : cases) {
        QByteArray file = good;
        c.Damage(file);
        EXPECT_THROW(
            {
                TCompoundFileReader reader(file);
                reader.Stream("Big");
                reader.Stream("Small");
            },
            EExcelDamagedFile)
            << c.What;
    }
}
