#include "GTestQt.h"
#include "Unit_AppLocale.h"
#include "Unit_CsvReader.h"
#include "Unit_DateTime.h"
#include "Unit_ExcelErrors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString CsvData(const QString& AName) {
    return QDir(qEnvironmentVariable("MERVALO_SOURCE_DIR", QDir::currentPath() + "/../.."))
        .filePath("tests/platform_excel/data/csv/" + AName);
}

// What a user sees in a cell: "" empty, "#12.5" a number, "@d/m/yyyy" a date, else the text.
std::string Shown(const TCsvCell& ACell) {
    switch (ACell.Kind) {
    case TCsvCell::ckEmpty:
        return "";
    case TCsvCell::ckNumber:
        return "#" + QString::number(ACell.Number, 'g', 15).toStdString();
    case TCsvCell::ckDate: {
        const TYearMonthDay d = DecodeDate(ACell.Number);
        return QStringLiteral("@%1/%2/%3").arg(d.Day).arg(d.Month).arg(d.Year).toStdString();
    }
    case TCsvCell::ckText:
        return ACell.Text.toStdString();
    }
    return "?";
}

std::vector<std::vector<std::string>> Shown(const TCsvSheet& ASheet) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : ASheet.Rows) {
        rows.emplace_back();
        for (const TCsvCell& cell : row)
            rows.back().push_back(Shown(cell));
    }
    return rows;
}

class CsvFiles : public ::testing::Test {
protected:
    QTemporaryDir FDir;
    QString Write(const QString& AName, const QByteArray& ABytes) {
        const QString path = FDir.filePath(AName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ABytes);
        return path;
    }
    TCsvSheet Read(const QByteArray& ABytes) { return ReadCsvFile(Write("t.csv", ABytes)); }
};

using TRows = std::vector<std::vector<std::string>>;

} // namespace

TEST(CsvReader, FortisStatementInWindows1252) {
    const TCsvSheet sheet = ReadCsvFile(CsvData("fortis.csv"));
    EXPECT_EQ(sheet.Name, "fortis");
    const TRows expected = {
        {"Rekeningnummer", "Naam", "Rekening tegenpartij", "Omzetnummer", "Boekingsdatum", "Valutadatum",
         "Bedrag", "Munteenheid", "Omschrijving", "Detail van de omzet"},
        {"BE68 5390 0754 7034", "VME Résidence Été", "BE71 0961 2345 6769", "2024-0001", "@2/1/2024",
         "@1/1/2024", "#-1234.56", "EUR", "Overschrijving; huur", "Mededeling \"+++090/9337/55493+++\" € 12"},
        {"BE68 5390 0754 7034", "VME Résidence Été", "", "0042", "@3/1/2024", "@3/1/2024", "#12.5", "EUR",
         "Storting", "Twee\nregels"},
        {"BE68 5390 0754 7034", "VME Résidence Été", "BE71096123456769", "12345678901234567", "@31/12/2023",
         "@29/2/2024", "#1000", "EUR", "Kosten", "#0"},
    };
    EXPECT_EQ(Shown(sheet), expected);
}

TEST(CsvReader, Utf8WithByteOrderMarkAndCommaFiles) {
    const TRows bom = {{"Rekening", "Boekdatum", "Bedrag", "Naam tegenpartij"},
                       {"BE68539007547034", "@15/3/2024", "#250", "Zoë Dupré ✓"},
                       {"BE68539007547034", "@16/3/2024", "#-0.5", "Ĳsselmeer"}};
    const TCsvSheet utf8 = ReadCsvFile(CsvData("utf8_bom.csv"));
    EXPECT_EQ(Shown(utf8), bom);
    EXPECT_EQ(utf8.Name, "utf8_bom");
    const TRows comma = {{"Datum", "Bedrag", "Omschrijving"},
                         {"@1/4/2024", "#1500.75", "Huur april"},
                         {"@2/4/2024", "#-20", "Kosten, bank"}};
    EXPECT_EQ(Shown(ReadCsvFile(CsvData("comma.csv"))), comma);
}

TEST_F(CsvFiles, TypesValuesWithTheLocale) {
    // One value per line; the first line decides the delimiter (";" for none).
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"0", "#0"},
        {"-7", "#-7"},
        {"-0", "#0"},
        {"12,50", "#12.5"},
        {" 12,5 ", "#12.5"},
        {"1.234.567,891", "#1234567.891"},
        {"123456789012345", "#123456789012345"},
        {"1234567890123456", "1234567890123456"}, // 16 digits keep every digit as text
        {"1234567890,123456", "1234567890,123456"},
        {"0123", "0123"}, // leading zero: an account or a reference
        {"00,5", "00,5"},
        {"0,5", "#0.5"},
        {"-0,25", "#-0.25"},
        {"12.34", "12.34"}, // not a thousands grouping
        {"1.2345", "1.2345"},
        {"1234.567", "1234.567"},
        {"12,", "12,"},
        {",5", ",5"},
        {"+5", "+5"},
        {"-", "-"},
        {"1e5", "1e5"},
        {"5/3/2024", "@5/3/2024"},
        {"05/03/24", "@5/3/2024"},
        {"1/1/30", "@1/1/1930"},
        {"31/12/29", "@31/12/2029"},
        {"30/02/2024", "30/02/2024"},
        {"5/13/2024", "5/13/2024"},
        {"5/3/124", "5/3/124"},
        {"5/3", "5/3"},
        {"1/1/1899", "1/1/1899"},
        // ISO dates and euro amounts, as a spreadsheet with Belgian settings reads them.
        {"2024-03-05", "@5/3/2024"},
        {"2024-3-5", "@5/3/2024"},
        {"2024-02-30", "2024-02-30"},
        {"2026-0001", "2026-0001"},
        {"24-03-05", "24-03-05"},
        {"€ 12,50", "#12.5"},
        {"€1.234,5", "#1234.5"},
        {"12,50 €", "#12.5"},
        {"-€ 12,50", "#-12.5"},
        {"€ -12,50", "#-12.5"},
        {"€", "€"},
        {"€ 12 €", "€ 12 €"},
        {"€ 0123", "€ 0123"},
    };
    QByteArray file;
    for (const auto& c : cases)
        file += QByteArray(c.first) + "\r\n";
    const TCsvSheet sheet = Read(file);
    ASSERT_EQ(sheet.Rows.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(sheet.Rows[i].size(), 1u) << cases[i].first;
        EXPECT_EQ(Shown(sheet.Rows[i][0]), cases[i].second) << cases[i].first;
    }
}

// A user with other regional settings still reads the banks' Belgian numbers and dates.
TEST_F(CsvFiles, KeepsTheBelgianFormUnderAnotherLocale) {
    const TAppLocale saved = AppLocale();
    TAppLocale english;
    english.ShortDateFormat = "m/d/yyyy";
    english.DecimalSeparator = '.';
    english.ThousandSeparator = ',';
    SetAppLocale(english);
    const TCsvSheet sheet = Read("a\t1.234,5\t31/3/2024\t12,50\t3/31/2024\n");
    SetAppLocale(saved);
    EXPECT_EQ(Shown(sheet), (TRows{{"a", "#1234.5", "@31/3/2024", "#12.5", "3/31/2024"}}));
}

TEST_F(CsvFiles, QuotingAndLineEnds) {
    const std::vector<std::pair<QByteArray, TRows>> cases = {
        // Mixed line ends: CR LF, LF and a lone CR all end a line.
        {"a;b\r\nc;d\ne;f\rg;h", {{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}}},
        // Doubled quotes, a delimiter and line breaks inside quotes, text after a closing quote.
        {"\"x\"\"y\";\"1;2\";\"l1\r\nl2\rl3\";\"ab\"cd;e\"f",
         {{"x\"y", "1;2", "l1\nl2\nl3", "abcd", "e\"f"}}},
        // A quote that never closes takes the rest of the file.
        {"a;\"open\r\nb;c\r\n", {{"a", "open\nb;c\n"}}},
        // Empty fields, a delimiter at the end, an empty line inside, empty lines at the end.
        {"a;;c;\r\n\r\n;x\r\n\r\n\r\n", {{"a", "", "c", ""}, {}, {"", "x"}}},
        // The first line decides the delimiter: here a tab, so ";" and "," are text.
        {"a\tb;c\td,e\n1\t2", {{"a", "b;c", "d,e"}, {"#1", "#2"}}},
        // A NUL byte is dropped.
        {QByteArray("a;b\0c;d\n", 8), {{"a", "bc", "d"}}},
        {"", {}},
        {"\"\"", {}},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(Shown(Read(bytes)), expected) << bytes.toStdString();
}

TEST_F(CsvFiles, EncodingFallsBackToWindows1252) {
    // Valid UTF-8 without a byte-order mark is UTF-8.
    EXPECT_EQ(Shown(Read("caf\xC3\xA9;\xE2\x82\xAC")), (TRows{{"café", "€"}}));
    // Not valid UTF-8: Windows-1252, with its own characters in 0x80..0x9F.
    EXPECT_EQ(Shown(Read("caf\xE9;\x80\x96\x9C;\x81")), (TRows{{"café", "€–œ", "\xC2\x81"}}));
}

TEST_F(CsvFiles, NamesAndMissingFiles) {
    EXPECT_EQ(ReadCsvFile(Write("rek.2024.csv", "a")).Name, "rek.2024");
    EXPECT_EQ(ReadCsvFile(Write(QString(40, 'n') + ".csv", "a")).Name, QString(31, 'n'));
    EXPECT_THROW(ReadCsvFile(FDir.filePath("absent.csv")), EExcelNotFound);
    EXPECT_THROW(ReadCsvFile(FDir.path()), EExcelNotFound);
}

// A file larger than what the reader holds at once: whatever falls on the border
// between two pieces (a CR LF, a doubled quote, a line break inside quotes, a
// character of two or three bytes, a NUL, the last delimiter) reads as it would
// anywhere else.
TEST_F(CsvFiles, FieldsAcrossTheReadersPiecesReadWhole) {
    static const char kTail[] = "a;\"x\"\"y\";\"l1\r\nl2\";caf\xC3\xA9;\xE2\x82\xAC 5;b\0c;\r\nz";
    const QByteArray tail(kTail, sizeof kTail - 1);
    const TRows expected = {{"a", "x\"y", "l1\nl2", "café", "#5", "bc", ""}, {"z"}};
    const QByteArray padLine = QByteArray(1022, 'p') + ";\n";
    for (qsizetype at = 0; at < tail.size(); ++at) {
        // The border falls right after byte `at` of the tail: a first line of blanks
        // takes up what the padding lines leave over.
        const qsizetype before = qsizetype(CsvBlockBytes) - at - 1;
        QByteArray file(((before - 1) % padLine.size()), ' ');
        file.append('\n');
        while (file.size() < before)
            file.append(padLine);
        ASSERT_EQ(file.size(), before);
        file.append(tail);
        const TCsvSheet sheet = Read(file);
        ASSERT_EQ(sheet.Rows.size(), size_t(3 + (before - 1) / padLine.size())) << at;
        EXPECT_EQ(Shown(TCsvSheet{{}, {sheet.Rows[1], sheet.Rows.end()[-3]}}),
                  (TRows{{padLine.left(1022).toStdString(), ""}, {padLine.left(1022).toStdString(), ""}}))
            << at;
        EXPECT_EQ(Shown(TCsvSheet{{}, {sheet.Rows.end()[-2], sheet.Rows.end()[-1]}}), expected)
            << "border after byte " << at;
    }
}
