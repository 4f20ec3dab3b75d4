// Hostile input for the comma-separated file reader.
//
// In the test build: every file in data/csv/fuzz/ (seeds and crashers once found)
// and a fixed-seed run of random byte strings made of the characters the parser
// cares about must be read without a crash or a hang.
//
// Built with -DMERVALO_LIBFUZZER it is a libFuzzer target instead, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -DMERVALO_LIBFUZZER
//     -Iplatform/excel -Iplatform/os $(pkg-config --cflags Qt6Core)
//     tests/platform_excel/test_csv_fuzz.cpp platform/excel/Unit_CsvReader.cpp platform/os/*.cpp
//     $(pkg-config --libs Qt6Core) -o fuzz_csv
//   ./fuzz_csv -max_total_time=180 <corpus dir> tests/platform_excel/data/csv/fuzz
#include "GTestQt.h"
#include "Unit_CsvReader.h"
#include "Unit_ExcelErrors.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace {

TCsvSheet ReadBytes(const QString& APath, const QByteArray& AData) {
    QFile file(APath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return TCsvSheet();
    file.write(AData);
    file.close();
    return ReadCsvFile(APath);
}

} // namespace

#ifdef MERVALO_LIBFUZZER

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    static QTemporaryDir dir;
    ReadBytes(dir.filePath("fuzz.csv"), QByteArray(reinterpret_cast<const char*>(AData), qsizetype(ASize)));
    return 0;
}

#else

#include <QDir>
#include <random>

TEST(CsvFuzz, KeptInputsAreRead) {
    QTemporaryDir temp;
    const QDir dir(QDir(qEnvironmentVariable("MERVALO_SOURCE_DIR", QDir::currentPath() + "/../.."))
                       .filePath("tests/platform_excel/data/csv/fuzz"));
    const QStringList files = dir.entryList(QDir::Files);
    EXPECT_FALSE(files.isEmpty()) << dir.path().toStdString();
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_NO_THROW(ReadBytes(temp.filePath("t.csv"), file.readAll())) << name.toStdString();
    }
}

TEST(CsvFuzz, RandomInputsAreRead) {
    QTemporaryDir temp;
    static const char alphabet[] = "\";,\t\r\n\r\n0123456789-./ aZ\xC3\xA9\xEF\xBB\xBF\x80\xFF";
    std::mt19937 random(20241215);
    for (int round = 0; round < 2000; ++round) {
        QByteArray data;
        const int length = int(random() % 200);
        for (int i = 0; i < length; ++i)
            data += alphabet[random() % (sizeof(alphabet) - 1)];
        if (random() % 8 == 0) data.insert(qsizetype(random() % uint32_t(data.size() + 1)), '\0');
        EXPECT_NO_THROW(ReadBytes(temp.filePath("t.csv"), data)) << data.toHex().toStdString();
    }
}

#endif
