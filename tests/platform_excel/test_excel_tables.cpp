/*
 * Exercises tables, formulas and structural edits of the engine, mostly on workbooks built in
 * memory. The tests change a sheet through ranges, list rows, list columns or whole sheet rows and
 * columns, then check that addresses, formulas, cached values and formats moved along. Several
 * save the workbook and have openpyxl, an independent reader, report what the file holds, while
 * others reopen it with the engine. Within a test the steps build on each other, so the expected
 * addresses and numbers depend on the edits before them.
 */
#include "ExcelTestSupport.h"

#include <QJsonArray>

namespace {

// GoogleTest builds a new fixture for each test, so no test sees another's workbooks or files. Dir
// is declared before Excel and is therefore destroyed after it, which keeps the folder in place
// until the application object is gone.
class ExcelTables : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    ExcelApplication Excel;
    QString Path(const QString& AName) const { return Dir.filePath(AName); }

    // Owners and lots as the main-data workbook holds them.
    Workbook MainData() {
        // Range takes first row, first column, last row, last column, so 3, 1, 5, 2 is A3:B5. Both
        // tables start below row 1, which leaves room for totals and merged titles above the lots.
        Workbook Book = Excel.Workbooks().Add();
        Worksheet Owners = Book.Worksheets(1);
        Owners.SetName(QStringLiteral("Eigenaars"));
        Owners.Range(3, 1, 5, 2)
            .SetValues(MakeRows({{"Eigenaar ID", "Naam"}, {"E1", "Jansens"}, {"E2", "Peeters"}}));
        Owners.ListObjects().Add(Owners.Range(QStringLiteral("A3:B5")), QStringLiteral("tbl_Eigenaars"));
        Worksheet Lots = Book.Worksheets().Add(0, QStringLiteral("Kavels"));
        // A single placeholder row gives the lots table a body to delete. Its owner E9 is unknown
        // on purpose of nothing else here, since the row is gone before a lookup is written.
        Lots.Range(4, 1, 5, 6)
            .SetValues(MakeRows({{"KavelID", "Rubriek", "Eigenaar ID", "Naam", "AankoopDatum", "Algemeen"},
                                 {"old", "Kavel", "E9", Variant(), Variant(), 1}}));
        Lots.ListObjects().Add(Lots.Range(QStringLiteral("A4:F5")), QStringLiteral("tbl_Kavels"));
        return Book;
    }
};

// The lots writer's steps: empty the body, rebuild the class columns, write the block,
// resize, then the formula column and the totals row.
TEST_F(ExcelTables, TheLotsWriterStepsGiveAValidTableWithComputedValues) {
    Workbook Book = MainData();
    Worksheet Lots = Book.Worksheets(QStringLiteral("Kavels"));
    // The table was created as tbl_Kavels, so this lookup also shows that case is ignored in table
    // names.
    ListObject Table = Lots.ListObjects().Item(QStringLiteral("TBL_KAVELS"));
    ASSERT_EQ(Table.ListRows().Count(), 1);
    // Deleting the body leaves a table of just a header. Row count 0 and HasDataBody false are the
    // signs of that state, and the columns remain.
    Table.DataBodyRange().Delete();
    EXPECT_EQ(Table.ListRows().Count(), 0);
    EXPECT_FALSE(Table.HasDataBody());
    // Add without a position appends at the right end, so the six columns become eight and the
    // header grows from F4 to H4.
    for (const char* Name : {"Lift", "Verwarming"}) {
        ListColumn Column = Table.ListColumns().Add();
        Column.SetName(QLatin1String(Name));
    }
    EXPECT_EQ(Table.ListColumns().Count(), 8);
    EXPECT_EQ(Table.HeaderRowRange().Address(), QStringLiteral("A4:H4"));
    // The block is as wide as the enlarged table. Variant() leaves a cell empty, while Variant("")
    // writes an empty text, which the totals below must pass over.
    Lots.Range(5, 1, 7, 8)
        .SetValues(MakeRows({{"K1", "Kavel", "E2", Variant(), Variant(), 100, 10, Variant("")},
                             {"K2", "Kavel", "E1", Variant(), Variant(), 200, 20, 5},
                             {"K3", "Garage", "E7", Variant(), Variant(), 50, Variant(""), 5}}));
    // The table may already have taken in the block, as the next test shows for a deleted body, so
    // the resize must also accept the range the table has.
    Table.Resize(Lots.Range(4, 1, 7, 8));
    EXPECT_EQ(Table.ListRows().Count(), 3);
    // G3:H3 lies directly above the header in row 4 and is not part of the table. The space after
    // the equals sign is deliberate input, as the formula must read back unchanged.
    Lots.Range(3, 7, 3, 8)
        .SetFormulas(MakeRows({{"= SUM(tbl_Kavels[Lift])", "= SUM(tbl_Kavels[Verwarming])"}}));
    Table.ListColumns().Item(4).DataBodyRange().SetFormula(QStringLiteral(
        "=IFERROR(VLOOKUP([@[Eigenaar ID]],tbl_Eigenaars[[Eigenaar ID]:[Naam]],2,FALSE),\"\")"));
    Lots.Range(1, 6, 1, 8).Merge();
    Lots.Range(1, 6, 1, 8).Interior().SetColor(5287936);

    EXPECT_EQ(Lots.Range(QStringLiteral("D5")).Value(), Variant("Peeters"));
    // K3 belongs to E7, who is not an owner, so VLOOKUP fails and IFERROR turns the error into an
    // empty text.
    EXPECT_EQ(Lots.Range(QStringLiteral("D7")).Value(), Variant(""));
    // 10 + 20 from Lift, with the empty text of K3 left out. Verwarming likewise gives 5 + 5 = 10.
    EXPECT_EQ(Lots.Range(QStringLiteral("G3")).Value().ToInteger(), 30);
    EXPECT_EQ(Lots.Range(QStringLiteral("H3")).Value().ToInteger(), 10);
    // The engine hands back the short [@...] form it was given, although the file stores the long
    // form checked further down.
    EXPECT_EQ(Lots.Range(QStringLiteral("D6")).Formula(),
              QStringLiteral(
                  "=IFERROR(VLOOKUP([@[Eigenaar ID]],tbl_Eigenaars[[Eigenaar ID]:[Naam]],2,FALSE),\"\")"));
    EXPECT_EQ(Lots.Range(QStringLiteral("G3")).Formula(), QStringLiteral("= SUM(tbl_Kavels[Lift])"));

    Book.SaveCopyAs(Path("k.xlsx"));
    // Closing first makes the checks below read the saved file instead of the workbook in memory.
    Book.Close();
    {
        Workbook Again = Excel.Workbooks().Open(Path("k.xlsx"));
        ListObject T = Again.Worksheets(QStringLiteral("Kavels")).ListObjects().Item(1);
        EXPECT_EQ(T.Name(), QStringLiteral("tbl_Kavels"));
        EXPECT_EQ(T.Range().Address(), QStringLiteral("A4:H7"));
        EXPECT_EQ(T.ListColumns().Item(8).Name(), QStringLiteral("Verwarming"));
        EXPECT_EQ(Again.Worksheets(QStringLiteral("Kavels")).Range(QStringLiteral("D6")).Value(),
                  Variant("Jansens"));
        EXPECT_EQ(Again.Worksheets(QStringLiteral("Kavels")).Range(QStringLiteral("G3")).Value().ToInteger(),
                  30);
        Again.Close();
    }
    // For each table the script collects the stored column names next to the header cells, plus
    // the calculated column formulas and the filter range. These are separate places in the file
    // that have to agree.
    const QJsonObject Seen = RunPythonJson(QStringLiteral(R"PY(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {}
for ws in wb:
    for t in ws.tables.values():
        name = t.displayName
        first = openpyxl.utils.cell.range_boundaries(t.ref)
        out[name] = {'ref': t.ref, 'columns': [c.name for c in t.tableColumns],
                     'headers': [ws.cell(row=first[1], column=c).value for c in range(first[0], first[2] + 1)],
                     'calc': [c.calculatedColumnFormula.attr_text if c.calculatedColumnFormula is not None else None for c in t.tableColumns],
                     'filter': t.autoFilter.ref if t.autoFilter else None}
out['D5'] = wb['Kavels']['D5'].value
out['calcPr'] = wb.calculation.fullCalcOnLoad
print(json.dumps(out))
)PY"),
                                           {Path("k.xlsx")});
    const QJsonObject Lot = Seen[QStringLiteral("tbl_Kavels")].toObject();
    EXPECT_EQ(Lot[QStringLiteral("ref")].toString(), QStringLiteral("A4:H7"));
    EXPECT_EQ(Lot[QStringLiteral("filter")].toString(), QStringLiteral("A4:H7"));
    // Excel treats a file as damaged when the names in the table definition differ from its header
    // cells.
    EXPECT_EQ(Lot[QStringLiteral("columns")], Lot[QStringLiteral("headers")]);
    EXPECT_EQ(Lot[QStringLiteral("columns")].toArray(),
              QJsonArray({"KavelID", "Rubriek", "Eigenaar ID", "Naam", "AankoopDatum", "Algemeen", "Lift",
                          "Verwarming"}));
    // Index 3 counts from 0 and is Naam. In the file [@X] is written as the table name with [#This
    // Row], and a calculated column formula has no leading equals sign.
    EXPECT_EQ(Lot[QStringLiteral("calc")].toArray()[3].toString(),
              QStringLiteral("IFERROR(VLOOKUP(tbl_Kavels[[#This Row],[Eigenaar ID]],tbl_Eigenaars[[Eigenaar "
                             "ID]:[Naam]],2,FALSE),\"\")"));
    EXPECT_EQ(Seen[QStringLiteral("D5")].toString(),
              QStringLiteral("=IFERROR(VLOOKUP(tbl_Kavels[[#This Row],[Eigenaar ID]],tbl_Eigenaars[[Eigenaar "
                             "ID]:[Naam]],2,FALSE),\"\")"));
    // The file asks the program that opens it to recalculate, so its cached values serve until
    // then.
    EXPECT_TRUE(Seen[QStringLiteral("calcPr")].toBool());
    EXPECT_EQ(Seen[QStringLiteral("tbl_Eigenaars")].toObject()[QStringLiteral("ref")].toString(),
              QStringLiteral("A3:B5"));
}

// The writers without an explicit resize write the block under the header after
// deleting the body; the table takes the rows in.
TEST_F(ExcelTables, ABlockWrittenUnderTheHeaderBecomesTheBody) {
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Sheet = Book.Worksheets(1);
    Sheet.Range(2, 1, 3, 3).SetValues(MakeRows({{"Nr", "Rubriek", "Dubbel"}, {1, "Kavel", Variant()}}));
    ListObject Table =
        Sheet.ListObjects().Add(Sheet.Range(QStringLiteral("A2:C3")), QStringLiteral("tbl_Rubrieken"));
    // Set while the body still exists, so the table can remember the column formula after its rows
    // are deleted.
    Table.ListColumns().Item(3).DataBodyRange().SetFormula(QStringLiteral("=[@Nr]*2"));
    Table.DataBodyRange().Delete();
    // The block covers two of the three columns. The table grows to row 5 and fills Dubbel itself,
    // so C5 becomes 3 * 2 = 6.
    Sheet.Range(3, 1, 5, 2).SetValues(MakeRows({{1, "Kavel"}, {2, "Garage"}, {3, "Berging"}}));
    EXPECT_EQ(Table.ListRows().Count(), 3);
    EXPECT_EQ(Table.Range().Address(), QStringLiteral("A2:C5"));
    EXPECT_EQ(Sheet.Range(QStringLiteral("C5")).Value().ToInteger(), 6);
    // A block that does not touch the table leaves it alone.
    Sheet.Range(8, 1, 9, 2).SetValues(MakeRows({{9, "x"}, {10, "y"}}));
    // The table ends in row 5, so a block from row 8 on leaves two empty rows between them.
    EXPECT_EQ(Table.ListRows().Count(), 3);
    // Nor does a block wider than the table.
    Sheet.Range(6, 1, 6, 4).SetValues(MakeRows({{4, "w", Variant(), "z"}}));
    // Row 6 does touch the table, but the block has four columns against the table's three.
    EXPECT_EQ(Table.ListRows().Count(), 3);
}

// Writes a list of formulas into one column and compares each result with a fixed value. Several
// cases pin conventions: text compares without regard to case, halves round away from zero, and
// errors come out as values in the cell, not as exceptions.
TEST_F(ExcelTables, FormulaFormsComputeWhatASpreadsheetShows) {
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Sheet = Book.Worksheets(1);
    Sheet.SetName(QStringLiteral("Facturen"));
    // The amounts are picked for rounding. 2.675 has no exact binary form and lies just below the
    // half, yet ROUND to two decimals must show 2.68. The empty Total of F4 serves the cases that
    // look for blanks.
    Sheet.Range(1, 1, 5, 4)
        .SetValues(MakeRows({{"ID", "Bedrag", "Overdracht", "Total"},
                             {"F1", 100.005, false, 100.005},
                             {"F2", -20, true, -20.5},
                             {"F3", 2.675, false, 2.675},
                             {"F4", 7, false, Variant()}}));
    Sheet.ListObjects().Add(Sheet.Range(QStringLiteral("A1:D5")), QStringLiteral("tbl_Facturen"));
    // The space in the sheet name forces the quoted form of the reference in one of the cases.
    Book.Worksheets().Add(0, QStringLiteral("Other sheet")).Range(QStringLiteral("A1")).SetValue(Variant(4));
    // Some results follow from counting. Bedrag adds up to 100.005 - 20 + 2.675 + 7 = 89.68, and
    // without the TRUE row F2 to 109.68. B1:C7 has four empty cells, in rows 6 and 7. Columns A:D
    // hold 4 * 1048576 = 4194304 cells, and all but the one with F1 make 4194303. Unclosed
    // brackets are expected to give #NAME?, and references to unknown tables, columns or sheets
    // #REF!.
    struct TCase {
        const char* Formula;
        Variant Expected;
    } Cases[] = {
        {"=1+2*3-4/2", Variant(5.0)},
        {"=2^3", Variant(8.0)},
        {"=-B2+B3", Variant(-120.005)},
        {"=\"a\"&\"b\"&1", Variant("ab1")},
        {"=B2>B3", Variant(true)},
        {"=\"abc\"=\"ABC\"", Variant(true)},
        {"=SUM(B2:B5)", Variant(89.68)},
        {"=SUM(tbl_Facturen[Bedrag])", Variant(89.68)},
        {"=SUMIF(tbl_Facturen[Overdracht], FALSE, tbl_Facturen[Bedrag])", Variant(109.68)},
        {"=SUMIF(B2:B5,\">5\")", Variant(107.005)},
        {"=IF(B3<0,\"C\", \"D\")", Variant("C")},
        {"=ROUND(B4,2)", Variant(2.68)},
        {"=ROUND(-2.5,0)", Variant(-3.0)},
        {"=IF(ROUND(B2,2)=ROUND(D2,2),\"Ok\",\"ERROR\")", Variant("Ok")},
        {"=IF(ROUND(B3,2)=ROUND(D3,2),\"Ok\",\"ERROR\")", Variant("ERROR")},
        {"=IFERROR(1/0,\"x\")", Variant("x")},
        {"=VLOOKUP(\"f3\",tbl_Facturen[[ID]:[Bedrag]],2,FALSE)", Variant(2.675)},
        {"=IFERROR(VLOOKUP(\"nope\",tbl_Facturen[[ID]:[Bedrag]],2,FALSE),\"\")", Variant("")},
        {"='Other sheet'!A1*2", Variant(8.0)},
        {"=1/0", Variant::FromError("#DIV/0!")},
        {"=VLOOKUP(\"nope\",A2:B5,2,FALSE)", Variant::FromError("#N/A")},
        {"=NOSUCHFUNCTION(1)", Variant::FromError("#NAME?")},
        {"=SUM(tbl_Nothing[Bedrag])", Variant::FromError("#REF!")},
        {"=SUM(tbl_Facturen[Nothing])", Variant::FromError("#REF!")},
        {"=SUM((1,2)", Variant::FromError("#NAME?")},
        {"=SUM(tbl_Facturen[Bedrag)", Variant::FromError("#NAME?")},
        {"=\"x\"+1", Variant::FromError("#VALUE!")},
        {"=Nowhere!A1", Variant::FromError("#REF!")},
        {"=SUM(A1", Variant::FromError("#NAME?")},
        // Empty cells count without being visited, whole columns included.
        {"=COUNTIF(B1:C7,\"\")", Variant(4.0)},
        {"=COUNTIF(A:D,\"<>F1\")", Variant(4194303.0)},
        {"=SUMIF(D2:D6,\"\",B2:B6)", Variant(7.0)},
        {"=COUNTIF(B2:B5,\">5\")", Variant(2.0)},
        {"=VLOOKUP(\"F4\",A:B,2,FALSE)", Variant(7.0)},
    };
    // Column H lies outside the ranges the cases read, so no formula counts itself or another one.
    // Both loops start at row 10, which puts case i, counted from 0, in row 10 + i.
    int Row = 10;
    for (const TCase& Case : Cases)
        Sheet.Cells(Row++, 8).SetFormula(QString::fromUtf8(Case.Formula));
    Row = 10;
    for (const TCase& Case : Cases) {
        const Variant Got = Sheet.Cells(Row++, 8).Value();
        // Sums of decimal fractions carry binary noise, so numbers get a tolerance while texts,
        // booleans and errors must match exactly.
        if (Case.Expected.Kind() == Variant::vkDouble)
            EXPECT_NEAR(Got.ToDouble(), Case.Expected.ToDouble(), 1e-9) << Case.Formula;
        else
            EXPECT_EQ(Got, Case.Expected) << Case.Formula << " gave " << Got.ToString().toStdString();
    }
    // The values survive a save and a reopen (as cached values).
    Book.SaveCopyAs(Path("f.xlsx"));
    Workbook Again = Excel.Workbooks().OpenFromBytes(ReadAll(Path("f.xlsx")), QStringLiteral("f.xlsx"));
    // Case 10 is the IF that gives C and case 19 is 1/0. A case inserted ahead of them shifts both
    // rows, and these offsets must follow.
    EXPECT_EQ(Again.Worksheets(QStringLiteral("Facturen")).Cells(10 + 10, 8).Value(), Variant("C"));
    EXPECT_EQ(Again.Worksheets(QStringLiteral("Facturen")).Cells(10 + 19, 8).Value(),
              Variant::FromError("#DIV/0!"));
}

TEST_F(ExcelTables, LongChainsAndCircularReferencesNeitherCrashNorHang) {
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Sheet = Book.Worksheets(1);
    // Computing A1 by plain recursion would nest 19999 cells deep, one level for each formula.
    constexpr int N = 20000;
    Sheet.Cells(N, 1).SetValue(Variant(1));
    // Each row needs the one below it: computed from the bottom up.
    VariantArray Formulas(N - 1, 1);
    // The array counts from 1, so entry R belongs to row R. The last formula, in row 19999, refers
    // to A20000, which holds the constant.
    for (int R = 1; R < N; ++R)
        Formulas(R, 1) = Variant(QStringLiteral("=A%1+1").arg(R + 1));
    Sheet.Range(1, 1, N - 1, 1).SetFormulas(Formulas);
    // Starting from 1, each of the 19999 formulas adds 1, which makes exactly N.
    EXPECT_EQ(Sheet.Cells(1, 1).Value().ToInteger(), N);
    // Absurdly deep formulas give an error value instead of exhausting the stack.
    Sheet.Range(QStringLiteral("E1"))
        .SetFormula(QLatin1Char('=') + QString(100000, QLatin1Char('-')) + QLatin1Char('1'));
    // This one is well formed and would add up to 100001, yet the test expects an error because of
    // its depth.
    Sheet.Range(QStringLiteral("E2"))
        .SetFormula(QStringLiteral("=1") + QStringLiteral("+1").repeated(100000));
    // These parentheses are never closed, so an error is due in any case. The point is that the
    // parser gets there without running out of stack.
    Sheet.Range(QStringLiteral("E3"))
        .SetFormula(QLatin1Char('=') + QString(100000, QLatin1Char('(')) + QLatin1Char('1'));
    for (const char* Cell : {"E1", "E2", "E3"})
        EXPECT_TRUE(Sheet.Range(QLatin1String(Cell)).Value().IsError()) << Cell;
    Sheet.Range(QStringLiteral("C1")).SetFormula(QStringLiteral("=C2+1"));
    Sheet.Range(QStringLiteral("C2")).SetFormula(QStringLiteral("=C1+1"));
    // C1 and C2 need each other. The test asks for some number, not a particular one, as long as
    // the evaluation ends.
    EXPECT_TRUE(Sheet.Range(QStringLiteral("C1")).Value().IsNumeric());
}

TEST_F(ExcelTables, ClassNamesWithSpecialCharactersAreEscaped) {
    // An apostrophe goes before each bracket, hash sign and apostrophe of the name, so that the
    // formula parser does not take them for syntax. Spaces, letters and digits stay as they are.
    EXPECT_EQ(EscapeStructuredName(QStringLiteral("Lift [A]#1's")), QStringLiteral("Lift '[A']'#1''s"));
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Sheet = Book.Worksheets(1);
    // The header cell holds the plain name. Escaping belongs to the formula text alone, and the
    // sum of 3 and 4 shows that the two forms meet.
    Sheet.Range(1, 1, 3, 1).SetValues(MakeRows({{"Lift [A]#1's"}, {3}, {4}}));
    Sheet.ListObjects().Add(Sheet.Range(QStringLiteral("A1:A3")), QStringLiteral("tbl_X"));
    Sheet.Range(QStringLiteral("C1"))
        .SetFormula(QStringLiteral("=SUM(tbl_X[") + EscapeStructuredName(QStringLiteral("Lift [A]#1's")) +
                    QStringLiteral("])"));
    EXPECT_EQ(Sheet.Range(QStringLiteral("C1")).Value().ToInteger(), 7);
}

TEST_F(ExcelTables, RowsAndColumnsOfATableAreAddedAndDeletedAtPositions) {
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Sheet = Book.Worksheets(1);
    Sheet.Range(1, 1, 3, 3).SetValues(MakeRows({{"ID", "Bijdrage", "Kost"}, {"A", 10, 4}, {"B", 20, 5}}));
    // A cell outside the table with column D free between them, to see what a new table column
    // does to its neighbours.
    Sheet.Range(QStringLiteral("E2")).SetValue(Variant("beside"));
    ListObject Table =
        Sheet.ListObjects().Add(Sheet.Range(QStringLiteral("A1:C3")), QStringLiteral("tbl_Afrekening"));
    // Marks row B with a fill, so that its format can be followed when rows are inserted above it.
    Sheet.Range(QStringLiteral("A3")).Interior().SetColor(13172735);
    ListColumn Saldo = Table.ListColumns().Add();
    Saldo.SetName(QStringLiteral("Saldo"));
    // Filling the whole column makes it a calculated column, which later rows take over. For row B
    // it gives 20 - 5 = 15.
    Saldo.DataBodyRange().SetFormula(QStringLiteral("=[@Bijdrage] - [@Kost]"));
    EXPECT_EQ(Sheet.Range(QStringLiteral("D3")).Value().ToInteger(), 15);
    EXPECT_EQ(Sheet.Range(QStringLiteral("F2")).Value(),
              Variant("beside")); // moved right with the table's rows

    // A row at position 1 pushes the others down and gets the calculated column.
    ListRow First = Table.ListRows().Add(1);
    // Kost of the new row stays empty and counts as 0, so Saldo becomes 7 - 0 = 7 without the test
    // writing a formula there.
    First.Range().Cells(1, 1).SetValue(Variant("Z"));
    First.Range().Cells(1, 2).SetValue(Variant(7));
    EXPECT_EQ(Sheet.Range(QStringLiteral("D2")).Value().ToInteger(), 7);
    EXPECT_EQ(Sheet.Range(QStringLiteral("A3")).Value(), Variant("A"));
    EXPECT_EQ(Sheet.Range(QStringLiteral("A4")).Interior().Color(), 13172735); // formats move with their row
    // The header and three rows, over ID, Bijdrage, Kost and Saldo.
    EXPECT_EQ(Table.Range().Address(), QStringLiteral("A1:D4"));

    // A column in the middle.
    ListColumn Middle = Table.ListColumns().Add(2);
    Middle.SetName(QStringLiteral("Naam"));
    EXPECT_EQ(Table.ListColumns().Item(3).Name(), QStringLiteral("Bijdrage"));
    // Row A has 10 - 4 = 6. Its formula names columns, not cells, so the shift does not change it.
    EXPECT_EQ(Sheet.Range(QStringLiteral("E3")).Value().ToInteger(), 6); // Saldo moved to E, still computed
    // Column names are looked up without regard to case as well. The order left is ID, Naam,
    // Bijdrage, Saldo.
    Table.ListColumns().Item(QStringLiteral("kost")).Delete();
    EXPECT_EQ(Table.ListColumns().Count(), 4);
    // Saldo is back in column D, and its formula has lost the Kost column it subtracts.
    EXPECT_EQ(Sheet.Range(QStringLiteral("D3")).Value(), Variant::FromError("#REF!"));

    Table.ListRows().Item(1).Delete();
    EXPECT_EQ(Table.ListRows().Count(), 2);
    EXPECT_EQ(Sheet.Range(QStringLiteral("A2")).Value(), Variant("A"));

    // Header cells edited into a repeated name get a number.
    Sheet.Range(QStringLiteral("B1")).SetValue(Variant("ID"));
    // The name is corrected in the table and in the cell together, since the two must stay equal.
    EXPECT_EQ(Table.ListColumns().Item(2).Name(), QStringLiteral("ID2"));
    EXPECT_EQ(Sheet.Range(QStringLiteral("B1")).Value(), Variant("ID2"));
    // SetName refuses a duplicate that a typed header would have had numbered. Here id clashes
    // with ID, as case does not tell names apart.
    EXPECT_THROW(Table.ListColumns().Item(2).SetName(QStringLiteral("id")), EExcelError);

    Book.SaveCopyAs(Path("r.xlsx"));
    const QJsonObject Seen = RunPythonJson(QStringLiteral(R"PY(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1]); ws = wb.active; t = ws.tables['tbl_Afrekening']
print(json.dumps({'ref': t.ref, 'columns': [c.name for c in t.tableColumns], 'headers': [c.value for c in ws[1][:4]]}))
)PY"),
                                           {Path("r.xlsx")});
    // Row Z was deleted again, so the header and the rows A and B remain.
    EXPECT_EQ(Seen[QStringLiteral("ref")].toString(), QStringLiteral("A1:D3"));
    EXPECT_EQ(Seen[QStringLiteral("columns")], Seen[QStringLiteral("headers")]);
}

// One empty sheet row separates the tables. Rows added to the upper table must push the lower one
// down as a whole, keeping that gap, and a deleted row must pull it back up.
TEST_F(ExcelTables, ATableBelowMovesWithTheRowsOfTheTableAbove) {
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Sheet = Book.Worksheets(1);
    Sheet.Range(1, 1, 2, 2).SetValues(MakeRows({{"A", "B"}, {1, 2}}));
    Sheet.Range(4, 1, 5, 2).SetValues(MakeRows({{"C", "D"}, {3, 4}}));
    ListObject Upper =
        Sheet.ListObjects().Add(Sheet.Range(QStringLiteral("A1:B2")), QStringLiteral("tbl_Upper"));
    ListObject Lower =
        Sheet.ListObjects().Add(Sheet.Range(QStringLiteral("A4:B5")), QStringLiteral("tbl_Lower"));
    // Once at the end and once at the top, so both ways of adding rows move the lower table. Two
    // rows take it from A4:B5 to A6:B7.
    Upper.ListRows().Add();
    Upper.ListRows().Add(1);
    EXPECT_EQ(Upper.Range().Address(), QStringLiteral("A1:B4"));
    EXPECT_EQ(Lower.Range().Address(), QStringLiteral("A6:B7"));
    // The address alone could be right while the cells stayed behind, so the header text is
    // checked too.
    EXPECT_EQ(Lower.HeaderRowRange().Values()(1, 1), Variant("C"));
    Upper.ListRows().Item(1).Delete();
    EXPECT_EQ(Lower.Range().Address(), QStringLiteral("A5:B6"));
    EXPECT_EQ(Lower.ListRows().Item(1).Range().Values()(1, 2).ToInteger(), 4);
}

TEST_F(ExcelTables, DeletingAWorksheetColumnShiftsEverythingPastIt) {
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Sheet = Book.Worksheets(1);
    Sheet.Range(4, 1, 5, 5)
        .SetValues(MakeRows({{"ID", "Algemeen", "Lift", "Privé", "Info"}, {"K1", 1, 2, 3, "x"}}));
    ListObject Table =
        Sheet.ListObjects().Add(Sheet.Range(QStringLiteral("A4:E5")), QStringLiteral("tbl_Facturen"));
    // The merged area, the column widths, the link and the formulas each record positions in their
    // own way, and the deletion of column C has to adjust all of them.
    Sheet.Range(QStringLiteral("B1:D1")).Merge();
    Sheet.Columns(4).SetColumnWidth(22);
    Sheet.Columns(5).SetColumnWidth(33);
    Sheet.Range(QStringLiteral("E5")).Hyperlinks().Add(QStringLiteral("doc.pdf"));
    Sheet.Range(QStringLiteral("G1")).SetFormula(QStringLiteral("=D5+SUM(B5:D5)+SUM(tbl_Facturen[Privé])"));
    Sheet.Range(QStringLiteral("G2")).SetFormula(QStringLiteral("=C5"));
    // D5 gives 3, B5:D5 gives 1 + 2 + 3 = 6 and the Privé column gives 3, together 12.
    EXPECT_EQ(Sheet.Range(QStringLiteral("G1")).Value().ToInteger(), 12);

    Sheet.Columns(3).Delete();
    EXPECT_EQ(Table.Range().Address(), QStringLiteral("A4:D5"));
    EXPECT_EQ(Table.ListColumns().Item(3).Name(), QStringLiteral("Privé"));
    // The deleted column lay inside the merged area, which shrinks by one column instead of being
    // dissolved.
    EXPECT_EQ(Sheet.Range(QStringLiteral("B1")).MergeArea().Address(), QStringLiteral("B1:C1"));
    EXPECT_EQ(Sheet.Columns(3).ColumnWidth(), 22);
    EXPECT_EQ(Sheet.Columns(4).ColumnWidth(), 33);
    EXPECT_EQ(Sheet.Range(QStringLiteral("D5")).Hyperlinks().Count(), 1);
    // The formula itself moved from G1 to F1. Its single reference shifts, its range shrinks, and
    // the reference by column name needs no change.
    EXPECT_EQ(Sheet.Range(QStringLiteral("F1")).Formula(),
              QStringLiteral("=C5+SUM(B5:C5)+SUM(tbl_Facturen[Privé])"));
    // Now 3 + (1 + 3) + 3 = 10, as the 2 from Lift is gone.
    EXPECT_EQ(Sheet.Range(QStringLiteral("F1")).Value().ToInteger(), 10);
    // The referenced cell itself was deleted, so the loss shows in the formula text as well as in
    // the value.
    EXPECT_EQ(Sheet.Range(QStringLiteral("F2")).Formula(), QStringLiteral("=#REF!"));
    EXPECT_EQ(Sheet.Range(QStringLiteral("F2")).Value(), Variant::FromError("#REF!"));

    // Whole rows: inserted and deleted.
    Sheet.Rows(2).Insert();
    EXPECT_EQ(Table.Range().Address(), QStringLiteral("A5:D6"));
    // F1 stands above the inserted row and keeps its place, while its references to row 5 now
    // point to row 6.
    EXPECT_EQ(Sheet.Range(QStringLiteral("F1")).Formula(),
              QStringLiteral("=C6+SUM(B6:C6)+SUM(tbl_Facturen[Privé])"));
    Sheet.Rows(1).Delete();
    // The merged area lay in row 1 and goes with it, rather than passing to the row that moves up.
    EXPECT_EQ(Sheet.Range(QStringLiteral("B1")).MergeCells(), false);
    EXPECT_EQ(Table.Range().Address(), QStringLiteral("A4:D5"));
}

TEST_F(ExcelTables, SheetsAreCopiedWithTheirTablesUnderNewNames) {
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Template = Book.Worksheets(1);
    Template.SetName(QStringLiteral("Template"));
    Template.Range(4, 1, 5, 2).SetValues(MakeRows({{"Datum", "Bedrag"}, {Variant::FromDate(45000), 12.5}}));
    Template.ListObjects().Add(Template.Range(QStringLiteral("A4:B5")), QStringLiteral("tbl_Template"));
    Template.Range(QStringLiteral("D1")).SetFormula(QStringLiteral("=SUM(tbl_Template[Bedrag])"));
    // The link has no outside address and points to a cell on a sheet of this workbook, which is
    // added a few lines further on.
    Template.Range(QStringLiteral("A1"))
        .Hyperlinks()
        .Add(QString(), QStringLiteral("Index!B7"), QStringLiteral("Index"));
    Template.Range(QStringLiteral("B5")).Interior().SetColor(15649503);
    Book.Worksheets().Add(0, QStringLiteral("Index"));

    // The copy lands between Template and Index, hence position 2, and gets a numbered name
    // because sheet names must differ within a workbook.
    Worksheet Copy = Template.CopyBefore(Book.Worksheets(QStringLiteral("Index")));
    EXPECT_EQ(Copy.Name(), QStringLiteral("Template (2)"));
    EXPECT_EQ(Copy.Index(), 2);
    Copy.SetName(QStringLiteral("E10"));
    ASSERT_EQ(Copy.ListObjects().Count(), 1);
    ListObject Table = Copy.ListObjects().Item(1);
    // Table names must be unique in a workbook, regardless of case. The test fixes that the name
    // is new, not what it is.
    EXPECT_NE(Table.Name().compare(QStringLiteral("tbl_Template"), Qt::CaseInsensitive), 0);
    // Adds 7.5 to the 12.5 that came along. D1 on the copy must show 20 and D1 on the template
    // 12.5, which proves that the copied formula was pointed at the copied table.
    Table.ListRows().Add().Range().Cells(1, 2).SetValue(Variant(7.5));
    EXPECT_EQ(Copy.Range(QStringLiteral("D1")).Value().ToDouble(), 20); // its own table
    EXPECT_EQ(Template.Range(QStringLiteral("D1")).Value().ToDouble(), 12.5);
    EXPECT_EQ(Copy.Range(QStringLiteral("A1")).Hyperlinks().Item(1).SubAddress, QStringLiteral("Index!B7"));
    EXPECT_EQ(Copy.Range(QStringLiteral("B5")).Interior().Color(), 15649503);

    // Into another workbook, formats and all.
    Workbook Public = Excel.Workbooks().Add();
    Worksheet Out = Copy.CopyTo(Public);
    EXPECT_EQ(Out.Name(), QStringLiteral("E10"));
    EXPECT_EQ(Out.Range(QStringLiteral("B5")).Interior().Color(), 15649503);
    // The date must still be a date after the copy, not a bare number.
    EXPECT_EQ(Out.Range(QStringLiteral("A5")).Value().Kind(), Variant::vkDate);
    Book.SaveCopyAs(Path("c1.xlsx"));
    Public.SaveCopyAsUnprotected(Path("c2.xlsx"));
    // Lists the table names for each sheet, so one script serves both saved files.
    const QString Check = QStringLiteral(R"PY(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(json.dumps({ws.title: sorted(ws.tables.keys()) for ws in wb}))
)PY");
    const QJsonObject First = RunPythonJson(Check, {Path("c1.xlsx")});
    EXPECT_EQ(First[QStringLiteral("Template")].toArray(), QJsonArray({"tbl_Template"}));
    EXPECT_EQ(First[QStringLiteral("E10")].toArray(), QJsonArray({Table.Name()}));
    // Just the number of tables is checked here, leaving the name in the other workbook open.
    EXPECT_EQ(RunPythonJson(Check, {Path("c2.xlsx")})[QStringLiteral("E10")].toArray().size(), 1);
}

TEST_F(ExcelTables, CopyAndPasteFormatsOrFormulasOnly) {
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Sheet = Book.Worksheets(1);
    Sheet.Range(1, 1, 2, 3).SetValues(MakeRows({{"A", "B", "C"}, {1, 2, Variant()}}));
    Sheet.Range(QStringLiteral("C2")).SetFormula(QStringLiteral("=A2+B2"));
    Sheet.Range(QStringLiteral("A2:C2")).Interior().SetColor(13172735);
    Sheet.Range(QStringLiteral("A2:C2")).Font().SetColor(8421504);
    // The target is given by its top left cell. The source starts in row 1, so the formats of row
    // 2 land in row 6, while the values stay behind.
    Sheet.Range(1, 1, 2, 3).Copy(Sheet.Range(QStringLiteral("A5")), Range::xlPasteFormats);
    EXPECT_TRUE(Sheet.Range(QStringLiteral("A6")).Value().IsEmpty());
    EXPECT_EQ(Sheet.Range(QStringLiteral("A6")).Interior().Color(), 13172735);
    Sheet.Range(QStringLiteral("A2:C2")).Copy(Sheet.Range(QStringLiteral("A8")), Range::xlPasteFormulas);
    // Six rows down, the relative references move along by six.
    EXPECT_EQ(Sheet.Range(QStringLiteral("C8")).Formula(), QStringLiteral("=A8+B8"));
    // The result 1 + 2 = 3 also shows that pasting formulas carries over the constants in A2 and
    // B2.
    EXPECT_EQ(Sheet.Range(QStringLiteral("C8")).Value().ToInteger(), 3);
    // The fill is not taken along, so the cell shows the color of an unfilled one.
    EXPECT_EQ(Sheet.Range(QStringLiteral("A8")).Interior().Color(), 16777215);
    // Into another workbook, everything.
    Workbook Other = Excel.Workbooks().Add();
    Sheet.Range(QStringLiteral("A1:C2"))
        .Copy(Other.Worksheets(1).Range(QStringLiteral("B2")), Range::xlPasteAllUsingSourceTheme);
    // C2 lands in D3 of the other workbook, where its formula has to add the copied 1 and 2 in B3
    // and C3.
    EXPECT_EQ(Other.Worksheets(1).Range(QStringLiteral("D3")).Value().ToInteger(), 3);
    EXPECT_EQ(Other.Worksheets(1).Range(QStringLiteral("B3")).Font().Color(), 8421504);
    // Clearing contents removes the formula and leaves the fill, and clearing formats then removes
    // the fill. The order lets each effect be seen apart.
    Sheet.Range(QStringLiteral("A2:C2")).ClearContents();
    EXPECT_TRUE(Sheet.Range(QStringLiteral("C2")).Value().IsEmpty());
    EXPECT_EQ(Sheet.Range(QStringLiteral("C2")).Interior().Color(), 13172735);
    Sheet.Range(QStringLiteral("A2:C2")).ClearFormats();
    EXPECT_EQ(Sheet.Range(QStringLiteral("C2")).Interior().Color(), 16777215);
}

TEST_F(ExcelTables, TablesAndSharedFormulasFromOpenpyxlAreRead) {
    // openpyxl writes two ordinary formulas, and the script then edits the sheet XML so that F2
    // holds the formula for a shared block and F3 just refers to it by its index. The archive is
    // written anew with its other parts unchanged.
    RunPython(QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.worksheet.table import Table
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'MAR'
ws.append(['Referentie', 'Omschrijving Nederlands', 'Bedrag'])
for i in range(1, 5): ws.append(['R%d' % i, 'Rekening %d' % i, i * 10])
ws.add_table(Table(displayName='tbl_MAR', ref='A1:C5'))
ws['E1'] = '=SUM(tbl_MAR[Bedrag])'
ws['F2'] = '=C2*2'
ws['F3'] = '=C3*2'
wb.save(sys.argv[1])
# The same block as a shared formula, the way spreadsheet programs store filled columns.
import zipfile, shutil
src = zipfile.ZipFile(sys.argv[1]); parts = {n: src.read(n) for n in src.namelist()}; src.close()
sheet = parts['xl/worksheets/sheet1.xml'].decode()
sheet = sheet.replace('<f>C2*2</f>', '<f t="shared" ref="F2:F4" si="0">C2*2</f>').replace('<f>C3*2</f>', '<f t="shared" si="0"/>')
sheet = sheet.replace('<c r="F3"><f t="shared" si="0"/><v></v></c>', '<c r="F3"><f t="shared" si="0"/></c>')
parts['xl/worksheets/sheet1.xml'] = sheet.encode()
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for n, d in parts.items(): z.writestr(n, d)
)PY"),
              {Path("m.xlsx")});
    // The script replaces plain text, which does nothing if the XML is written differently. This
    // check stops the test then, as it would otherwise pass without a shared formula in the file.
    ASSERT_TRUE(ZipPart(Path("m.xlsx"), QStringLiteral("xl/worksheets/sheet1.xml")).contains("t=\"shared\""));
    Workbook Book = Excel.Workbooks().Open(Path("m.xlsx"));
    Worksheet Sheet = Book.Worksheets(QStringLiteral("MAR"));
    ListObject Table = Sheet.ListObjects().Item(QStringLiteral("tbl_MAR"));
    EXPECT_EQ(Table.ListRows().Count(), 4);
    EXPECT_EQ(Table.ListColumns().Item(2).Name(), QStringLiteral("Omschrijving Nederlands"));
    EXPECT_EQ(Table.DataBodyRange().Values()(4, 1), Variant("R4"));
    EXPECT_EQ(Sheet.Range(QStringLiteral("E1")).Value().ToInteger(), 100);
    // F3 has no formula text of its own. The reader takes C2*2 from F2 and shifts it one row to
    // C3*2, which is 20 * 2 = 40.
    EXPECT_EQ(Sheet.Range(QStringLiteral("F3")).Value().ToInteger(), 40);
    EXPECT_EQ(Sheet.Range(QStringLiteral("F3")).Formula(), QStringLiteral("=C3*2"));
    // Edited and saved, the block is written out cell by cell and still reads the same.
    Sheet.Range(QStringLiteral("C3")).SetValue(Variant(25));
    Book.SaveCopyAs(Path("m2.xlsx"));
    const QJsonObject Seen = RunPythonJson(
        QStringLiteral("import sys,json,openpyxl\nws=openpyxl.load_workbook(sys.argv[1])['MAR']\n"
                       "print(json.dumps({'F2': ws['F2'].value, 'F3': ws['F3'].value, 'ref': "
                       "ws.tables['tbl_MAR'].ref}))\n"),
        {Path("m2.xlsx")});
    EXPECT_EQ(Seen[QStringLiteral("F3")].toString(), QStringLiteral("=C3*2"));
    EXPECT_EQ(Seen[QStringLiteral("ref")].toString(), QStringLiteral("A1:C5"));
    // With C3 changed to 25 the saved value must be 50, so the edit reached the cell that used the
    // shared formula.
    EXPECT_EQ(Excel.Workbooks()
                  .OpenFromBytes(ReadAll(Path("m2.xlsx")), QStringLiteral("m2"))
                  .Worksheets(1)
                  .Range(QStringLiteral("F3"))
                  .Value()
                  .ToInteger(),
              50);
}

} // namespace
