#include "ExcelTestSupport.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

TEST(ExcelBrokenFiles, EveryFileOfTheCorpusIsRefusedAsDamagedAndLeftAlone) {
    const QDir Corpus(SourcePath(QStringLiteral("tests/platform_excel/corpus")));
    const QStringList Files = Corpus.entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(Files.isEmpty());
    QTemporaryDir Dir;
    ExcelApplication Excel;
    for (const QString& Name : Files) {
        SCOPED_TRACE(Name.toStdString());
        const QString Copy = Dir.filePath(Name);
        ASSERT_TRUE(QFile::copy(Corpus.filePath(Name), Copy));
        const QByteArray Before = ReadAll(Copy);
        try {
            Excel.Workbooks().Open(Copy);
            ADD_FAILURE() << "opened";
        } catch (const EExcelDamagedFile& E) {
            // Dutch for the user, naming the file; the technical reason follows.
            EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Het bestand \"") + Copy +
                                               QStringLiteral("\" is beschadigd")))
                << E.Message().toStdString();
        }
        EXPECT_THROW(Excel.Workbooks().OpenFromBytes(Before, Name), EExcelDamagedFile);
        EXPECT_EQ(ReadAll(Copy), Before);
        EXPECT_FALSE(FileIsLockedByOther(Copy)); // a failed open leaves no lock behind
    }
    EXPECT_EQ(Excel.Workbooks().Count(), 0);
}

TEST(ExcelBrokenFiles, AMissingFileIsNotFound) {
    ExcelApplication Excel;
    QTemporaryDir Dir;
    try {
        Excel.Workbooks().Open(Dir.filePath(QStringLiteral("none.xlsx")));
        ADD_FAILURE() << "opened";
    } catch (const EExcelNotFound& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Het bestand \"%1\" bestaat niet.")
                                   .arg(Dir.filePath(QStringLiteral("none.xlsx"))));
    }
    EXPECT_THROW(Excel.Workbooks().Open(Dir.path()), EExcelNotFound); // a folder is no workbook
}

TEST(ExcelBrokenFiles, AbsurdAddressesAndSizesRaiseInsteadOfAllocating) {
    ExcelApplication Excel;
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Sheet = Book.Worksheets(1);
    EXPECT_THROW(Sheet.Range(QStringLiteral("XFE1")), EExcelError);
    EXPECT_THROW(Sheet.Range(QStringLiteral("A0")), EExcelError);
    EXPECT_THROW(Sheet.Cells(MaxExcelRows + 1, 1), EExcelError);
    EXPECT_THROW(Sheet.Cells(1, 0), EExcelError);
    EXPECT_THROW(Sheet.Cells().Values(), EExcelError);
    EXPECT_THROW(Sheet.Cells().SetValue(Variant(1)), EExcelError);
    EXPECT_THROW(Sheet.Columns(1).SetColumnWidth(-3), EExcelError);
}

} // namespace
