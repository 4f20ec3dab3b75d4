/*
 * Builds small xlsx packages with Python, opens them through ExcelApplication and checks the
 * values, formulas and dates that come out, or the error that damaged cells raise. Most packages
 * come from SheetsPackage; the first test writes its own, because it needs rich text, a prefixed
 * namespace and an absolute part path. Expected results come from literals, from Python's float
 * and openpyxl as outside judges, or from reading the same cells by two routes and comparing their
 * CellImage strings. The tests share no state, as each starts its own ExcelApplication, but they
 * need a Python with openpyxl to run.
 */
#include "ExcelTestSupport.h"
#include "Unit_ExcelAutomation.h"

#include <bit>
#include <cstdlib>

namespace {

// A package of one sheet per entry of ASheets (name, the rows of its sheetData) with a
// styles part (format 1 a date) and three shared strings, written by Python's zipfile;
// AWorkbookPr is put in front of the workbook's sheets.
QByteArray SheetsPackage(const QList<std::pair<QString, QString>>& ASheets, const QString& AWorkbookPr = {}) {
    // The directory and the package in it live only as long as this call, so the bytes are read
    // before returning and callers that need a file write them out themselves.
    QTemporaryDir Dir;
    QJsonArray Sheets;
    // The position in the list fixes everything that ties a sheet together: entry 0 becomes
    // sheetId 1, rId1 and worksheets/sheet1.xml. Names and rows are pasted into the XML unescaped,
    // so a caller must pass text that is already valid markup, or markup that is wrong on purpose.
    for (const auto& [Name, Rows] : ASheets)
        Sheets.append(QJsonArray{Name, Rows});
    const QString Path = Dir.filePath(QStringLiteral("cells.xlsx"));
    // The script takes the target path, the sheets as one JSON text and the workbookPr element, in
    // that order. The last is passed even when empty, because the script reads sys.argv[3]
    // unconditionally. Tests rely on the fixed parts: s="1" selects the date format, s="0" or no
    // style the general one, and t="s" counts the shared strings from 0, so 0 is "nul", 1 "een", 2
    // "twee" and 3 is the first index out of range.
    RunPython(QStringLiteral(R"PY(
import sys, json, zipfile
ns = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
sheets = json.loads(sys.argv[2])
workbookpr = sys.argv[3]
parts = {
 '[Content_Types].xml': '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
   '<Default Extension="xml" ContentType="application/xml"/></Types>',
 '_rels/.rels': '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship '
   'Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rel,
 'xl/workbook.xml': '<workbook xmlns="%s" xmlns:r="%s">%s<sheets>%s</sheets></workbook>' % (ns, rel, workbookpr, ''.join(
   '<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (s[0], i + 1, i + 1) for i, s in enumerate(sheets))),
 'xl/_rels/workbook.xml.rels': '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
   + ''.join('<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>' % (i + 1, rel, i + 1)
             for i in range(len(sheets)))
   + '<Relationship Id="rIdS" Type="%s/styles" Target="styles.xml"/>'
     '<Relationship Id="rIdT" Type="%s/sharedStrings" Target="sharedStrings.xml"/></Relationships>' % (rel, rel),
 'xl/styles.xml': '<styleSheet xmlns="%s"><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14" '
   'applyNumberFormat="1"/></cellXfs></styleSheet>' % ns,
 'xl/sharedStrings.xml': '<sst xmlns="%s"><si><t>nul</t></si><si><t>een</t></si><si><t>twee</t></si></sst>' % ns,
}
for i, s in enumerate(sheets):
    parts['xl/worksheets/sheet%d.xml' % (i + 1)] = '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (ns, s[1])
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text)
)PY"),
              {Path, QString::fromUtf8(QJsonDocument(Sheets).toJson(QJsonDocument::Compact)), AWorkbookPr});
    // Has to happen while Dir still exists; the returned array is all that remains of the package.
    return ReadAll(Path);
}

// Workbooks written by other programs use forms of the file format the engine itself
// does not write: all of them read the same.
TEST(ExcelFileForms, UnusualButValidFormsReadTheSame) {
    QTemporaryDir Dir;
    // Both sheets hold the same rows. Row 1 has no r attributes, so its cells are placed by
    // position as A1, B1 and C1, and row 2 is left out altogether. The second sheet is made by
    // text replacement: "</row>" first becomes "<x:/row>" and then "</x:row>", while an escaped
    // "&lt;" is untouched because it holds no "<". Its relationship target starts with a slash and
    // so counts from the package root, where the first sheet's target is relative to xl/.
    const QString Script = QStringLiteral(R"PY(
import sys, zipfile
ns = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
types = ('<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/></Types>')
root = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" '
        'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
book = ('<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Plain" sheetId="1" r:id="rId1"/>'
        '<sheet name="Prefixed" sheetId="2" r:id="rId2"/></sheets></workbook>' % (ns, rel))
bookrels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId2" Type="%s/worksheet" Target="/xl/worksheets/other.xml"/>'
            '<Relationship Id="rId3" Type="%s/sharedStrings" Target="sharedStrings.xml"/></Relationships>' % (rel, rel, rel))
sst = ('<sst xmlns="%s"><si><t>plain</t></si><si><r><t>rich </t></r><r><rPr><b/></rPr><t>text</t></r>'
       '<rPh sb="0" eb="1"><t>skip</t></rPh></si><si><t xml:space="preserve"> </t></si></sst>' % ns)
rows = ('<row><c t="s"><v>0</v></c><c t="s"><v>1</v></c><c><v>1.5E3</v></c></row>'
        '<row r="3" spans="1:3"><c r="A3" t="inlineStr"><is><t>inline &amp; more</t></is></c>'
        '<c r="B3" t="str"><f>"a&lt;"&amp;"b"</f><v>a&lt;b</v></c><c r="C3" t="s"><v>2</v></c></row>'
        '<row r="4"><c r="A4" t="b"><v>1</v></c><c r="B4" t="e"><v>#N/A</v></c><c r="C4"><f>C1*2</f><v>0</v></c></row>')
sheet = '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (ns, rows)
other = '<x:worksheet xmlns:x="%s"><x:sheetData>%s</x:sheetData></x:worksheet>' % (ns, rows.replace('<', '<x:').replace('<x:/', '</x:'))
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in [('[Content_Types].xml', types), ('_rels/.rels', root), ('xl/workbook.xml', book),
                       ('xl/_rels/workbook.xml.rels', bookrels), ('xl/sharedStrings.xml', sst),
                       ('xl/worksheets/sheet1.xml', sheet), ('xl/worksheets/other.xml', other)]:
        z.writestr(name, text)
)PY");
    RunPython(Script, {Dir.filePath(QStringLiteral("forms.xlsx"))});
    ExcelApplication Excel;
    Workbook Book = Excel.Workbooks().Open(Dir.filePath(QStringLiteral("forms.xlsx")));
    for (const char* Name : {"Plain", "Prefixed"}) {
        SCOPED_TRACE(Name);
        const Worksheet Sheet = Book.Worksheets(QLatin1String(Name));
        // Stops the test when the range differs, because the indexes below reach row 4 and column
        // 3. They match sheet addresses only as long as the range starts at A1; the absent row 2
        // must still take up a row.
        ASSERT_EQ(Sheet.UsedRange().Address(), QStringLiteral("A1:C4"));
        const VariantArray V = Sheet.UsedRange().Values();
        EXPECT_EQ(V(1, 1), Variant("plain"));
        // The text runs "rich " and "text" are joined, and the phonetic run holding "skip" must
        // not be added to them.
        EXPECT_EQ(V(1, 2), Variant("rich text"));
        EXPECT_EQ(V(1, 3), Variant(1500.0));
        EXPECT_EQ(V(3, 1), Variant("inline & more"));
        EXPECT_EQ(V(3, 2), Variant("a<b"));
        // In the file the formula is "a&lt;"&amp;"b" without an equals sign; reading must undo the
        // XML escapes and put the sign in front.
        EXPECT_EQ(Sheet.Range(QStringLiteral("B3")).Formula(), QStringLiteral("=\"a<\"&\"b\""));
        // Shared string 2 is a single blank marked xml:space="preserve"; a reader that drops text
        // made only of white space would give an empty string here.
        EXPECT_EQ(V(3, 3), Variant(" "));
        EXPECT_EQ(V(4, 1), Variant(true));
        EXPECT_EQ(V(4, 2), Variant::FromError(QStringLiteral("#N/A")));
        // The value the file carries: formulas that have one are not computed on load.
        EXPECT_EQ(V(4, 3), Variant(0.0));
    }
    // Replaces the 0 that the file carries in C4: C1 is 1.5E3, so C1*2 gives 3000. It must run
    // before the save below, since the reopened workbook is expected to show 3000 from its stored
    // value.
    Book.Calculate();
    EXPECT_EQ(Book.Worksheets(QStringLiteral("Prefixed")).Range(QStringLiteral("C4")).Value(),
              Variant(3000.0));
    // Written back, each sheet reads the same again.
    Book.Worksheets(QStringLiteral("Prefixed")).Range(QStringLiteral("D1")).SetValue(Variant(1));
    // D1 widens the used range of both sheets to A1:D4, which is what makes V(1, 4) valid after
    // reopening.
    Book.Worksheets(QStringLiteral("Plain")).Range(QStringLiteral("D1")).SetValue(Variant(1));
    const QByteArray Saved = Book.SaveToBytes();
    WriteAll(Dir.filePath(QStringLiteral("again.xlsx")), Saved);
    // openpyxl judges the saved file independently of the engine's own reader. It turns number
    // text without a point or exponent into an int, so the expected "1" also requires that D1 was
    // not written as "1.0". The newline that print adds is trimmed off.
    EXPECT_EQ(
        RunPython(QStringLiteral("import sys,openpyxl\nws=openpyxl.load_workbook(sys.argv[1])['Prefixed']\n"
                                 "print(ws['A3'].value, ws['D1'].value)\n"),
                  {Dir.filePath(QStringLiteral("again.xlsx"))})
            .trimmed(),
        QByteArray("inline & more 1"));
    Workbook Again = Excel.Workbooks().OpenFromBytes(Saved, QStringLiteral("again.xlsx"));
    for (const char* Name : {"Plain", "Prefixed"}) {
        SCOPED_TRACE(Name);
        const VariantArray V = Again.Worksheets(QLatin1String(Name)).UsedRange().Values();
        EXPECT_EQ(V(1, 2), Variant("rich text"));
        EXPECT_EQ(V(3, 1), Variant("inline & more"));
        EXPECT_EQ(V(3, 2), Variant("a<b"));
        // Loading does not compute a formula that has a value, so this checks that the save wrote
        // the calculated result and not the 0 from the first file.
        EXPECT_EQ(V(4, 3), Variant(3000.0));
        EXPECT_EQ(V(1, 4), Variant(1.0));
    }
}

// A workbook in the 1904 date system counts its days from 1 January 1904: its dates
// read and write as the same days a 1900 workbook shows.
TEST(ExcelFileForms, DatesOfA1904WorkbookAreItsOwn) {
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("1904.xlsx"));
    // A1 and B1 have the date style and C1 has not, although B1 and C1 hold the same number. Only
    // the style may decide whether the 1904 day count applies.
    WriteAll(Path,
             SheetsPackage({{QStringLiteral("S"), QStringLiteral(R"(<row r="1"><c r="A1" s="1"><v>0</v></c>)"
                                                                 R"(<c r="B1" s="1"><v>44930</v></c>)"
                                                                 R"(<c r="C1"><v>44930</v></c></row>)")}},
                           QStringLiteral(R"(<workbookPr date1904="1"/>)")));
    ExcelApplication Excel;
    Workbook Book = Excel.Workbooks().Open(Path);
    Worksheet Sheet = Book.Worksheets(1);
    // Day 0 of this system is 1 January 1904 itself.
    EXPECT_EQ(Sheet.Range(QStringLiteral("A1")).Value(), Variant::FromDate(EncodeDate(1904, 1, 1)));
    // The two systems lie 1462 days apart. 44930 here is the same day as 44930 + 1462 = 46392 in a
    // 1900 workbook, which is 5 January 2027; read without the shift it would come out as 4
    // January 2023.
    EXPECT_EQ(Sheet.Range(QStringLiteral("B1")).Value(), Variant::FromDate(EncodeDate(2027, 1, 5)));
    EXPECT_EQ(Sheet.Range(QStringLiteral("C1")).Value(), Variant(44930.0)); // a plain number stays as it is
    // The opposite direction: 5 January 2026 is 46027 in the 1900 system, so a file that keeps
    // date1904 has to store 46027 - 1462 = 44565.
    Sheet.Range(QStringLiteral("D1")).SetValue(Variant::FromDate(EncodeDate(2026, 1, 5)));
    Workbook Again = Excel.Workbooks().OpenFromBytes(Book.SaveToBytes(), QStringLiteral("again.xlsx"));
    EXPECT_EQ(Again.Worksheets(1).Range(QStringLiteral("D1")).Value(),
              Variant::FromDate(EncodeDate(2026, 1, 5)));
    // B1 was never assigned, so this shows that a loaded date also survives the save. The number
    // written and the date system declared in the file have to agree, or the day would move by
    // 1462.
    EXPECT_EQ(Again.Worksheets(1).Range(QStringLiteral("B1")).Value(),
              Variant::FromDate(EncodeDate(2027, 1, 5)));
    // openpyxl applies the date system the file declares and returns a datetime only for a cell
    // with a date format. The call to date() therefore fails unless D1 was saved with such a
    // format as well as with the right number.
    EXPECT_EQ(
        RunPython(
            QStringLiteral(
                "import sys,openpyxl\nprint(openpyxl.load_workbook(sys.argv[1])['S']['D1'].value.date())\n"),
            {[&] {
                // The lambda runs while the argument list is being built, so the file is on disk
                // before Python starts. Dir is captured by reference and outlives the call.
                const QString Saved = Dir.filePath(QStringLiteral("saved.xlsx"));
                WriteAll(Saved, Book.SaveToBytes());
                return Saved;
            }()})
            .trimmed(),
        QByteArray("2026-01-05"));
    // A client of the automation interface reads the same days.
    TExcelAutomation Automation(Excel);
    // Opens the package as it was first written, not the changed workbook, so its cells are A1 to
    // C1 and there is no D1.
    IExcelWorkbook* Client = Automation.OpenReadOnly(Path);
    ASSERT_NE(Client, nullptr);
    // The values are fetched before Close and checked after it, so they have to stay valid without
    // the open workbook.
    const TExcelRangeValues Values = Client->Worksheet(1)->UsedRangeValues();
    Client->Close();
    EXPECT_EQ(Values.At(1, 2).Kind, TExcelValue::evDate);
    // Number is on the scale of EncodeDate, already shifted, and not the 44930 that stands in the
    // file. C1 below keeps 44930.0 because it is no date.
    EXPECT_EQ(Values.At(1, 2).Number, EncodeDate(2027, 1, 5));
    EXPECT_EQ(Values.At(1, 3).Kind, TExcelValue::evNumber);
    EXPECT_EQ(Values.At(1, 3).Number, 44930.0);
}

} // namespace

namespace {
// Numbers as other programs write them, each read as exactly the double the text names
// (Python's float() rounds correctly, as the reader must): short decimals, the longest
// that fit the quick path and the first that do not, signs, blanks, exponents.
TEST(ExcelFileForms, NumbersReadAsTheExactDoubleTheyName) {
    // Several entries sit on a boundary. 123456789012345 has 15 digits and 1234567890123456 has
    // 16. 9007199254740993 is 2^53 + 1, halfway between two doubles, and must round to the even
    // one, 9007199254740992. "-0" must keep its sign, and " 8 " has blanks that both readers must
    // accept.
    const QStringList Texts = {QStringLiteral("0"),
                               QStringLiteral("-0"),
                               QStringLiteral("1."),
                               QStringLiteral(".5"),
                               QStringLiteral("-.5"),
                               QStringLiteral("0.1"),
                               QStringLiteral("0.3"),
                               QStringLiteral("2.675"),
                               QStringLiteral("1.25"),
                               QStringLiteral("-12.34"),
                               QStringLiteral("+7"),
                               QStringLiteral(" 8 "),
                               QStringLiteral("00012.500"),
                               QStringLiteral("123456789012345"),
                               QStringLiteral("12345678901234.5"),
                               QStringLiteral("0.000000000000001"),
                               QStringLiteral("999999999999999"),
                               QStringLiteral("1234567890123456"),
                               QStringLiteral("9007199254740993"),
                               QStringLiteral("0.1234567890123456"),
                               QStringLiteral("1e5"),
                               QStringLiteral("1.5E-3"),
                               QStringLiteral("-2.5e+300"),
                               QStringLiteral("45000"),
                               QStringLiteral("20001.25"),
                               QStringLiteral("3.14159265358979"),
                               QStringLiteral("100000000000000000000000")};
    QString Rows;
    for (int I = 0; I < Texts.size(); ++I)
        Rows += QStringLiteral(R"(<row r="%1"><c r="A%1"><v>%2</v></c></row>)").arg(I + 1).arg(Texts[I]);
    // Prints one line for each text, in list order: the stripped text as a label, a tab, and the
    // double in hexadecimal, for example 0x1.999999999999ap-4 for 0.1. No decimal rounding can
    // creep in on the way back.
    const QByteArray Expected = RunPython(
        QStringLiteral("import sys\nfor t in sys.argv[1:]:\n    print(t.strip() + '\\t' + float(t).hex())\n"),
        Texts);
    ExcelApplication Excel;
    Workbook Book = Excel.Workbooks().OpenFromBytes(SheetsPackage({{QStringLiteral("S"), Rows}}),
                                                    QStringLiteral("numbers.xlsx"));
    const Worksheet Sheet = Book.Worksheets(1);
    int Row = 0;
    // Line n belongs to cell An, so the order of the output matters. Trimming removes the final
    // newline, which would otherwise yield an extra empty line.
    for (const QByteArray& Line : Expected.trimmed().split('\n')) {
        ++Row;
        const QList<QByteArray> Fields = Line.split('\t');
        // Fields[1] is used below, so a malformed line has to end the test here.
        ASSERT_EQ(Fields.size(), 2);
        SCOPED_TRACE(Fields[0].toStdString());
        // The hexadecimal form names the double exactly; compared bit for bit, so that a
        // sign of zero or a last unit of difference counts.
        const double Want = std::strtod(Fields[1].constData(), nullptr);
        const double Read = Sheet.Cells(Row, 1).Value().ToDouble();
        EXPECT_EQ(std::bit_cast<uint64_t>(Read), std::bit_cast<uint64_t>(Want)) << Read << " " << Want;
    }
    // Missing output lines would leave texts unchecked without any failure inside the loop. The 27
    // is the number of entries in Texts and must change with that list.
    EXPECT_EQ(Row, 27);
}
} // namespace

namespace {
// What a cell holds, to compare: its kind, its text, the bits of its number, its formula.
std::string CellImage(const Worksheet& ASheet, int ARow, int AColumn) {
    // Builds a string so that one comparison covers the whole cell and a failure prints both
    // sides.
    const Range Cell = ASheet.Cells(ARow, AColumn);
    const Variant Value = Cell.Value();
    return std::to_string(int(Value.Kind())) + " " + Value.ToString().toStdString() + " " +
           (Value.IsNumeric() ? std::to_string(std::bit_cast<uint64_t>(Value.ToDouble())) : std::string()) +
           " " + Cell.Formula().toStdString();
}

// The sheet's cells are read straight from the bytes when they have the forms spreadsheet
// programs write, and by the document reader otherwise. Whatever form a cell has, both
// read it the same: each form below in a sheet of the quick reader and in one the
// document reader takes (a comment in front of its rows), cell for cell, and the forms
// the reader refuses refused by both with the same reason. (An inline string hands the
// whole sheet to the document reader: it is not among them.)
TEST(ExcelFileForms, EveryCellFormReadsAsTheDocumentReaderReadsIt) {
    // One row a form; %1 is the row's number.
    const QStringList Forms = {
        QStringLiteral(R"(<c r="A%1"><v>1.5</v></c><c r="B%1"><v>-12.25</v></c><c r="C%1"><v>45000</v></c>)"),
        QStringLiteral(
            R"(<c r="A%1" s="1"><v>45000</v></c><c r="B%1" s="9"><v>2</v></c><c r="C%1" s="01"><v>45000</v></c>)"),
        QStringLiteral(
            R"(<c r="A%1" s=" 1"><v>45000</v></c><c r="B%1" s="-1"><v>3</v></c><c r="C%1" s="1x"><v>45000</v></c>)"),
        QStringLiteral(R"(<c r="A%1" s="0000000001"><v>45000</v></c><c r="B%1" s="4294967297"><v>3</v></c>)"),
        QStringLiteral(
            R"(<c r="$A$%1"><v>4</v></c><c r="B0%1"><v>5</v></c><c t="n" s="1" r="C%1"><v>45000</v></c>)"),
        QStringLiteral(
            R"(<c r="A%1" t="b"><v>1</v></c><c r="B%1" t="b"><v>0</v></c><c r="C%1" t="b"><v>true</v></c>)"),
        QStringLiteral(
            R"(<c r="A%1" t="b"><v>2</v></c><c r="B%1" t="b"><v> 1</v></c><c r="C%1" t="b" s="1"><v>1</v></c>)"),
        QStringLiteral(
            R"(<c r="A%1" t="s"><v>1</v></c><c r="B%1" t="s"><v>02</v></c><c r="C%1" t="s" s="1"><v>0</v></c>)"),
        QStringLiteral(
            R"(<c r="A%1" t="s"/><c r="B%1" t="b"></c><c r="C%1"></c><c r="D%1" s="1"/><c r="E%1" s="1"></c>)"),
        QStringLiteral(R"(<c r="A%1"><v></v></c><c r="B%1"><v/></c><c r="C%1" s="1"><v></v></c>)"),
        QStringLiteral(
            R"(<c r="A%1"><v> 7 </v></c><c r="B%1"><v>+7</v></c><c r="C%1"><v>1e3</v></c><c r="D%1"><v>-0</v></c>)"),
        QStringLiteral(
            R"(<c r="A%1"><v>.5</v></c><c r="B%1"><v>5.</v></c><c r="C%1"><v>0012.50</v></c><c r="D%1"><v>-.5</v></c>)"),
        QStringLiteral(
            R"(<c r="A%1"><v>123456789012345</v></c><c r="B%1"><v>1234567890123456</v></c><c r="C%1"><v>0.1</v></c>)"),
        QStringLiteral(R"(<c r="A%1"><v>&#49;2</v></c><c r="B%1"><v>-&#48;.5</v></c>)"),
        QStringLiteral(
            R"(<c  r="A%1"  t="n"  ><v>8</v></c><c r="B%1" t='s'><v>0</v></c><c r='C%1'><v>9</v></c>)"),
        QStringLiteral(
            R"(<c r="A%1" t="str"><v>x</v></c><c r="B%1" t="e"><v>#N/A</v></c><c r="C%1" t="d"><v>2024-01-02T00:00:00</v></c>)"),
        QStringLiteral(R"(<c r="B%1" t="x"><v>3</v></c><c r="C%1" cm="1"><v>9</v></c>)"),
        QStringLiteral(
            R"(<c r="A%1"><f>1+1</f><v>2</v></c><c r="B%1" s="1"><f>C1</f></c><c r="C%1" t="s"><f>"a"</f><v>1</v></c>)"),
        QStringLiteral(R"(<c><v>3</v></c><c r="C%1"><v>1</v></c><c><v>2</v></c><c s="1"><v>45000</v></c>)"),
        QStringLiteral(R"(<c r="AA%1" t="s"><v>2</v></c><c r="XFD%1"><v>1</v></c>)"),
        QStringLiteral(
            R"(<c r="B%1"><v>1</v></c><c r="A%1"><v>2</v></c><c r="C%1"><v>3</v></c><c r="C%1"><v>4</v></c>)"),
        QStringLiteral(R"(<c r="A%1"><v>1</v></c>  <c r="B%1"><v>2</v></c>
<c r="C%1"><v>3</v></c><c r="E%1"><v>4</v> </c>)"),
    };
    // The rows' numbers: short and long ones, up to the last row a sheet has.
    std::vector<int> Numbers;
    for (int I = 0; I < Forms.size() - 1; ++I)
        Numbers.push_back(1 + I * 4999);
    Numbers.push_back(MaxExcelRows);
    QString Rows;
    // arg replaces every %1 in a form, so cell references agree with the row they stand in: at row
    // 19997, "B0%1" becomes "B019997", a row number with a leading zero.
    for (int I = 0; I < Forms.size(); ++I)
        Rows += QStringLiteral("<row r=\"%1\">").arg(Numbers[size_t(I)]) + Forms[I].arg(Numbers[size_t(I)]) +
                QStringLiteral("</row>");
    ExcelApplication Excel;
    // Both sheets are in one workbook and so share styles and strings; the comment in front of the
    // rows is the only difference between them.
    Workbook Book = Excel.Workbooks().OpenFromBytes(
        SheetsPackage({{QStringLiteral("Quick"), Rows},
                       {QStringLiteral("Document"), QStringLiteral("<!-- -->") + Rows}}),
        QStringLiteral("cells.xlsx"));
    const Worksheet Quick = Book.Worksheets(QStringLiteral("Quick"));
    const Worksheet Document = Book.Worksheets(QStringLiteral("Document"));
    // Catches a cell that only one of the readers keeps, even when it lies outside the columns
    // compared below.
    EXPECT_EQ(Quick.UsedRange().Address(), Document.UsedRange().Address());
    for (int I = 0; I < Forms.size(); ++I) {
        SCOPED_TRACE(Forms[I].toStdString());
        // 1 to 5 are the columns A to E that the forms name, and F is there to show a cell that
        // was placed too far to the right. 27 is AA and MaxExcelColumns is XFD, both named by one
        // form.
        for (int Column : {1, 2, 3, 4, 5, 6, 27, MaxExcelColumns})
            EXPECT_EQ(CellImage(Quick, Numbers[size_t(I)], Column),
                      CellImage(Document, Numbers[size_t(I)], Column))
                << "column " << Column;
    }
    // Some of the forms, as the quick reader reads them.
    EXPECT_EQ(Quick.Cells(1, 2).Value(), Variant(-12.25));
    // Fixed expectations are needed beside the comparison, which would not notice the same mistake
    // in both readers. Row 5000 holds the second form, whose A cell has 45000 with the date style.
    EXPECT_EQ(Quick.Cells(1 + 4999, 1).Value().Kind(), Variant::vkDate);
    // Index 7 is in row 34994, where A holds shared string 1; counting from 0, that is "een".
    EXPECT_EQ(Quick.Cells(1 + 7 * 4999, 1).Value(), Variant("een"));
    EXPECT_EQ(Quick.Cells(MaxExcelRows, 1).Value(), Variant(1.0));

    // Refused by both, for the same reason.
    const QStringList Refused = {
        QStringLiteral(R"(<c r="A%1"><v>1x</v></c>)"),
        QStringLiteral(R"(<c r="A%1"><v>-</v></c>)"),
        QStringLiteral(R"(<c r="A%1"><v>.</v></c>)"),
        QStringLiteral(R"(<c r="A%1"><v>1e999</v></c>)"),
        QStringLiteral(R"(<c r="A%1"><v>1&lt;</v></c>)"),
        QStringLiteral(R"(<c r="A%1" t="s"><v>3</v></c>)"),
        QStringLiteral(R"(<c r="A%1" t="s"><v></v></c>)"),
        QStringLiteral(R"(<c r="A%1" t="s"><v> 2</v></c>)"),
        QStringLiteral(R"(<c r="A%1" t="s"><v>-1</v></c>)"),
        QStringLiteral(R"(<c r="A%1" t="s"><v>9999999999</v></c>)"),
        QStringLiteral(R"(<c r="A1%1"><v>1</v></c>)"),
        QStringLiteral(R"(<c r="a%1"><v>1</v></c>)"),
        QStringLiteral(R"(<c r="XFE%1"><v>1</v></c>)"),
        QStringLiteral(R"(<c r="A"><v>%1</v></c>)"),
        QStringLiteral(R"(<c r="%1"><v>1</v></c>)"),
        QStringLiteral("<c r=\"A%1\"><v>1\n</v></c>"),
        QStringLiteral(R"(<c r="A%1"><v>2&#13;</v></c>)"),
        QStringLiteral(R"(<c r="A%1" t="s"><v/></c>)"),
    };
    // Each form is put in row 7, so "A1%1" becomes A17, a reference to a row other than its own,
    // and "%1" alone becomes a reference without a column. XFE is one column past the last, XFD.
    // Shared string 3 is one past the three that exist, and 1e999 is beyond the range of a double.
    for (const QString& Form : Refused) {
        SCOPED_TRACE(Form.toStdString());
        QStringList Reasons;
        // The empty lead gives the sheet to the quick reader and the comment gives it to the
        // document reader, so Reasons[0] and Reasons[1] belong to them in that order.
        for (const QString& Lead : {QString(), QStringLiteral("<!-- -->")})
            try {
                // One bad cell refuses the whole workbook, so every form and reader needs a
                // package of its own. Sheet name, row and file name are the same in both, so a
                // message that mentions them can still match. An exception of another type is not
                // caught here and fails the test.
                Excel.Workbooks().OpenFromBytes(
                    SheetsPackage({{QStringLiteral("S"), Lead + QStringLiteral("<row r=\"7\">") +
                                                             Form.arg(7) + QStringLiteral("</row>")}}),
                    QStringLiteral("refused.xlsx"));
                // Adds an entry on success too, so Reasons has two entries however the attempts
                // end and the indexes below are valid.
                Reasons.append(QStringLiteral("opened"));
            } catch (const EExcelDamagedFile& E) {
                Reasons.append(E.Message());
            }
        // Needed beside the comparison that follows: if both readers accepted the form, the two
        // "opened" entries would be equal and that check alone would pass.
        EXPECT_NE(Reasons[0], QStringLiteral("opened"));
        EXPECT_EQ(Reasons[0], Reasons[1]);
    }
}
} // namespace
