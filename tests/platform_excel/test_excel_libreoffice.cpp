/*
 * Has the engine write three workbooks into a temporary folder, lets LibreOffice export them as
 * CSV into the same folder, and holds the result against what the engine reads back from its own
 * files. ConvertToCsv runs the program, TCsv finds a cell in an exported text, and the Compare
 * step in the test walks whole sheets. The workbooks must be saved before the one conversion, and
 * the CSV names follow from the file and sheet names chosen while building.
 */
#include "ExcelTestSupport.h"
#include "Processes.h"

#include <QDir>

// LibreOffice, started once for the whole program, opens and recalculates what the
// engine writes: plain values and formats, tables with formulas, and tables after
// structural edits.

namespace {

// Each sheet of each file as CSV, from one LibreOffice run that recalculates on load.
bool ConvertToCsv(const QString& AFolder, const QStringList& AFiles, QString& AError) {
    // A profile of its own keeps the recalculation setting out of the user's LibreOffice, and lets
    // the run go ahead beside an instance that is already open. It is removed when the function
    // returns.
    QTemporaryDir Profile;
    QDir().mkpath(Profile.filePath(QStringLiteral("user")));
    // Without this setting LibreOffice may show the values cached in the file, and the test would
    // then compare the engine with itself.
    WriteAll(Profile.filePath(QStringLiteral("user/registrymodifications.xcu")),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items "
             "xmlns:oor=\"http://openoffice.org/2001/registry\" "
             "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
             "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"OOXMLRecalcMode\" "
             "oor:op=\"fuse\"><value>0</value></prop></item></oor:items>\n");
    // In the filter options 44 and 34 are the character codes of the comma and the double quote
    // that TCsv::Cell relies on. The final -1 exports all sheets, each to a file named after
    // workbook and sheet, such as tables-Kavels.csv.
    const TProcessResult R = RunProgram(
        QStringLiteral("soffice"),
        QStringList{
            QStringLiteral("-env:UserInstallation=file://") + Profile.path(), QStringLiteral("--headless"),
            QStringLiteral("--convert-to"),
            QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,UTF8,1,,0,false,true,false,false,false,-1"),
            QStringLiteral("--outdir"), AFolder} +
            AFiles,
        {.TimeoutMs = 240000});
    const testing::AssertionResult Converted = PeerSucceeded(R);
    // AError can hold text after a success too, so a caller goes by the returned value.
    AError = Converted ? QString::fromUtf8(R.Err) : QString::fromUtf8(Converted.message());
    return bool(Converted);
}

// A minimal reader that splits at line feeds and commas without regard to quotes, so the test data
// must keep both out of its texts. Rows and columns count from 1, as in the sheets.
struct TCsv {
    QList<QByteArray> Lines;
    explicit TCsv(const QByteArray& AText) : Lines(AText.split('\n')) {}
    QString Cell(int ARow, int AColumn) const {
        // value() gives an empty item for an index out of range, so a cell past the end of the
        // export reads as empty text.
        const QList<QByteArray> Fields = Lines.value(ARow - 1).split(',');
        return QString::fromUtf8(Fields.value(AColumn - 1)).remove(QLatin1Char('"')).trimmed();
    }
};

TEST(LibreOffice, OpensAndRecalculatesWhatTheEngineWrites) {
    QTemporaryDir Dir;
    ExcelApplication Excel;

    // 1. Plain values and formats.
    Workbook Plain = Excel.Workbooks().Add();
    Plain.Worksheets(1)
        .Range(1, 1, 2, 3)
        .SetValues(
            MakeRows({{"ID", "Bedrag", "Datum"}, {"K1", 12.5, Variant::FromDate(EncodeDate(2024, 1, 31))}}));
    Plain.Worksheets(1).Range(QStringLiteral("A1:C1")).Interior().SetColor(5287936);
    Plain.SaveCopyAs(Dir.filePath(QStringLiteral("plain.xlsx")));

    // 2. Tables with SUM, SUMIF, VLOOKUP, IF and ROUND over structured references.
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Owners = Book.Worksheets(1);
    Owners.SetName(QStringLiteral("Eigenaars"));
    Owners.Range(3, 1, 5, 2)
        .SetValues(MakeRows({{"Eigenaar ID", "Naam"}, {"E1", "Jansens"}, {"E2", "Peeters"}}));
    Owners.ListObjects().Add(Owners.Range(QStringLiteral("A3:B5")), QStringLiteral("tbl_Eigenaars"));
    Worksheet Lots = Book.Worksheets().Add(0, QStringLiteral("Kavels"));
    // Columns 4 and 5 stay empty here because formulas fill them below. E7 is not among the
    // owners, so K3 exercises the failing lookup.
    Lots.Range(4, 1, 8, 8)
        .SetValues(MakeRows(
            {{"KavelID", "Rubriek", "Eigenaar ID", "Naam", "Teken", "Algemeen", "Lift", "Overdracht"},
             {"K1", "Kavel", "E2", Variant(), Variant(), 100.125, 10, false},
             {"K2", "Kavel", "E1", Variant(), Variant(), 200, 20, true},
             {"K3", "Garage", "E7", Variant(), Variant(), -50, 5, false},
             {"K4", "Kavel", "E1", Variant(), Variant(), 2.675, 1, false}}));
    ListObject Table = Lots.ListObjects().Add(Lots.Range(4, 1, 8, 8), QStringLiteral("tbl_Kavels"));
    Table.ListColumns().Item(4).DataBodyRange().SetFormula(QStringLiteral(
        "=IFERROR(VLOOKUP([@[Eigenaar ID]],tbl_Eigenaars[[Eigenaar ID]:[Naam]],2,FALSE),\"\")"));
    // K1 gives D100.13 and K3 gives C-50, which joins a rounded number to text.
    Table.ListColumns().Item(5).DataBodyRange().SetFormula(
        QStringLiteral("=IF([@Algemeen]<0,\"C\", \"D\")&ROUND([@Algemeen],2)"));
    Lots.Range(2, 6, 2, 7)
        .SetFormulas(MakeRows(
            {{"=SUMIF(tbl_Kavels[Overdracht], FALSE, tbl_Kavels[Algemeen])", "=SUM(tbl_Kavels[Lift])"}}));
    // F2 adds the rows marked FALSE: 100.125 - 50 + 2.675 = 52.8. Rounding both sides keeps binary
    // noise out of the comparison.
    Lots.Range(QStringLiteral("H2"))
        .SetFormula(QStringLiteral("=IF(ROUND(F2,2)=ROUND(52.8,2),\"Ok\",\"ERROR\")"));
    Book.SaveCopyAs(Dir.filePath(QStringLiteral("tables.xlsx")));

    // 3. The same after structural edits: a copied sheet, a deleted column, rows in and out.
    Worksheet Copy = Lots.CopyBefore(Owners);
    Copy.SetName(QStringLiteral("Kopie"));
    // G2, the total over Lift, stands in the same sheet column and goes with it.
    Copy.Columns(7).Delete(); // Lift
    ListObject Copied = Copy.ListObjects().Item(1);
    Copied.ListRows().Add(1).Range().Cells(1, 1).SetValue(Variant("K0"));
    // With K0 now first the rows run K0, K1, K2, so position 3 is K2.
    Copied.ListRows().Item(3).Delete(); // K2
    Copy.Rows(1).Insert();
    Copied.ListColumns().Add(2).SetName(QStringLiteral("Extra"));
    Book.SaveCopyAs(Dir.filePath(QStringLiteral("edited.xlsx")));

    QString Error;
    ASSERT_TRUE(
        ConvertToCsv(Dir.path(),
                     {Dir.filePath(QStringLiteral("plain.xlsx")), Dir.filePath(QStringLiteral("tables.xlsx")),
                      Dir.filePath(QStringLiteral("edited.xlsx"))},
                     Error))
        << Error.toStdString();

    const TCsv PlainCsv(ReadAll(Dir.filePath(QStringLiteral("plain-Sheet1.csv"))));
    EXPECT_EQ(PlainCsv.Cell(1, 2), QStringLiteral("Bedrag"));
    EXPECT_EQ(PlainCsv.Cell(2, 2), QStringLiteral("12.5"));

    // Every formula cell: LibreOffice's value is the engine's cached value.
    auto Compare = [&](const QString& AFile, const Worksheet& ASheet) {
        const TCsv Csv(ReadAll(Dir.filePath(AFile)));
        // A failed assertion leaves just this lambda, so the other sheets are still compared.
        ASSERT_GT(Csv.Lines.size(), 3) << AFile.toStdString();
        // Counting from A1 keeps row and column numbers equal to positions in the CSV, even where
        // the first rows are empty.
        const Range Used = ASheet.UsedRangeFromA1();
        int Formulas = 0;
        for (int Row = 1; Row <= Used.RowCount(); ++Row)
            for (int Column = 1; Column <= Used.ColumnCount(); ++Column) {
                const Range Cell = ASheet.Cells(Row, Column);
                const Variant Mine = Cell.Value();
                const QString Theirs = Csv.Cell(Row, Column);
                const std::string Where = AFile.toStdString() + " " + CellAddress(Row, Column).toStdString();
                if (Mine.Kind() == Variant::vkDouble) {
                    EXPECT_NEAR(Theirs.toDouble(), Mine.ToDouble(), 1e-9) << Where;
                } else if (Mine.Kind() == Variant::vkBool) {
                    EXPECT_EQ(Theirs.toUpper(),
                              Mine.ToBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                        << Where;
                } else if (Mine.Kind() == Variant::vkString || Mine.IsEmpty()) {
                    EXPECT_EQ(Theirs, Mine.ToString()) << Where;
                }
                Formulas += Cell.HasFormula();
            }
        // Four table rows with two formula columns give 8, so the formulas above the table must
        // have survived as well. Kavels has 4 * 2 + 3 = 11.
        EXPECT_GT(Formulas, 8);
    };
    Compare(QStringLiteral("tables-Kavels.csv"),
            Excel.Workbooks()
                .Open(Dir.filePath(QStringLiteral("tables.xlsx")), QString(), true)
                .Worksheets(QStringLiteral("Kavels")));
    Workbook Edited = Excel.Workbooks().Open(Dir.filePath(QStringLiteral("edited.xlsx")), QString(), true);
    Compare(QStringLiteral("edited-Kopie.csv"), Edited.Worksheets(QStringLiteral("Kopie")));
    Compare(QStringLiteral("edited-Kavels.csv"), Edited.Worksheets(QStringLiteral("Kavels")));
    // Compare would also pass if both sides said ERROR, so the expected text is fixed here.
    EXPECT_EQ(TCsv(ReadAll(Dir.filePath(QStringLiteral("tables-Kavels.csv")))).Cell(2, 8),
              QStringLiteral("Ok"));
    // The inserted sheet row moved the header from row 4 to row 5, which puts the first table row,
    // K0, in row 6.
    EXPECT_EQ(TCsv(ReadAll(Dir.filePath(QStringLiteral("edited-Kopie.csv")))).Cell(6, 1),
              QStringLiteral("K0"));
}

} // namespace
