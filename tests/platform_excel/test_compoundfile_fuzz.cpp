// Hostile input for the compound-file reader and the encryption-info parser.
//
// In the test build: every file in data/crypto/fuzz/ (seeds and crashers once
// found) and a fixed-seed run of random mutations of written files must end in a
// result or EExcelDamagedFile / EExcelWrongPassword, never a crash or a hang.
//
// Built with -DMERVALO_LIBFUZZER it is a libFuzzer target instead, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -DMERVALO_LIBFUZZER
//     -Iplatform/excel -Iplatform/os $(pkg-config --cflags Qt6Core)
//     tests/platform_excel/test_compoundfile_fuzz.cpp platform/excel/Unit_CompoundFile.cpp
//     platform/excel/Unit_OfficeCrypto.cpp platform/excel/Unit_AgileCipher.cpp
//     $(pkg-config --libs Qt6Core) -lpugixml -lcrypto -o fuzz_compoundfile
//   ./fuzz_compoundfile -max_total_time=180 <corpus dir> tests/platform_excel/data/crypto/fuzz
#include "GTestQt.h"
#include "Unit_CompoundFile.h"
#include "Unit_ExcelErrors.h"
#include "Unit_OfficeCrypto.h"

#include <cstdint>

namespace {

// The empty password stops before the key derivation, so every input is parsed in
// full but none pays for 100 000 hash rounds.
void ReadHostile(const QByteArray& AData) {
    try {
        TCompoundFileReader reader(AData);
        for (const QString& path : reader.StreamPaths())
            reader.Stream(path);
    } catch (const EExcelDamagedFile&) {
    }
    try {
        officecrypto::DecryptPackage(AData, QString());
    } catch (const EExcelDamagedFile&) {
    } catch (const EExcelWrongPassword&) {
    }
}

} // namespace

#ifdef MERVALO_LIBFUZZER

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    ReadHostile(QByteArray(reinterpret_cast<const char*>(AData), qsizetype(ASize)));
    return 0;
}

#else

#include <QDir>
#include <QFile>
#include <random>

TEST(CompoundFileFuzz, KeptInputsAreRefusedCleanly) {
    const QDir dir(QDir(qEnvironmentVariable("MERVALO_SOURCE_DIR", QDir::currentPath() + "/../.."))
                       .filePath("tests/platform_excel/data/crypto/fuzz"));
    const QStringList files = dir.entryList(QDir::Files);
    EXPECT_FALSE(files.isEmpty()) << dir.path().toStdString();
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_NO_THROW(ReadHostile(file.readAll())) << name.toStdString();
    }
}

TEST(CompoundFileFuzz, RandomMutationsAreRefusedCleanly) {
    TCompoundFileWriter writer;
    writer.AddStream("EncryptionInfo", QByteArray::fromHex("0400040040000000") + "<encryption/>");
    writer.AddStream("EncryptedPackage", QByteArray(5000, 'p'));
    writer.AddStream("\x06"
                     "DataSpaces/Version",
                     QByteArray(76, 'v'));
    const QByteArray seed = writer.Save();
    std::mt19937 random(20241215);
    for (int round = 0; round < 3000; ++round) {
        QByteArray data = seed;
        const int edits = 1 + int(random() % 8);
        for (int e = 0; e < edits; ++e) {
            const qsizetype at = qsizetype(random() % uint32_t(data.size()));
            switch (random() % 4) {
            case 0:
                data[at] = char(random());
                break;
            case 1:
                data[at] = char(0xFF);
                break;
            case 2:
                data[at & ~qsizetype(3)] = char(random() % 8);
                break; // small sector numbers
            case 3:
                data.truncate(at);
                break;
            }
            if (data.isEmpty()) break;
        }
        EXPECT_NO_THROW(ReadHostile(data)) << "round " << round;
    }
}

#endif
