#include "ExcelTestSupport.h"
#include "Unit_ExcelAutomation.h"

#include <bit>
#include <cstdlib>

namespace {

// Workbooks written by other programs use forms of the file format the engine itself
// does not write: all of them read the same.
TEST(ExcelFileForms, UnusualButValidFormsReadTheSame) {
    QTemporaryDir Dir;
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
        ASSERT_EQ(Sheet.UsedRange().Address(), QStringLiteral("A1:C4"));
        const VariantArray V = Sheet.UsedRange().Values();
        EXPECT_EQ(V(1, 1), Variant("plain"));
        EXPECT_EQ(V(1, 2), Variant("rich text"));
        EXPECT_EQ(V(1, 3), Variant(1500.0));
        EXPECT_EQ(V(3, 1), Variant("inline & more"));
        EXPECT_EQ(V(3, 2), Variant("a<b"));
        EXPECT_EQ(Sheet.Range(QStringLiteral("B3")).Formula(), QStringLiteral("=\"a<\"&\"b\""));
        EXPECT_EQ(V(3, 3), Variant(" "));
        EXPECT_EQ(V(4, 1), Variant(true));
        EXPECT_EQ(V(4, 2), Variant::FromError(QStringLiteral("#N/A")));
        // The value the file carries: formulas that have one are not computed on load.
        EXPECT_EQ(V(4, 3), Variant(0.0));
    }
    Book.Calculate();
    EXPECT_EQ(Book.Worksheets(QStringLiteral("Prefixed")).Range(QStringLiteral("C4")).Value(),
              Variant(3000.0));
    // Written back, each sheet reads the same again.
    Book.Worksheets(QStringLiteral("Prefixed")).Range(QStringLiteral("D1")).SetValue(Variant(1));
    Book.Worksheets(QStringLiteral("Plain")).Range(QStringLiteral("D1")).SetValue(Variant(1));
    const QByteArray Saved = Book.SaveToBytes();
    WriteAll(Dir.filePath(QStringLiteral("again.xlsx")), Saved);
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
        EXPECT_EQ(V(4, 3), Variant(3000.0));
        EXPECT_EQ(V(1, 4), Variant(1.0));
    }
}

// A workbook in the 1904 date system counts its days from 1 January 1904: its dates
// read and write as the same days a 1900 workbook shows.
TEST(ExcelFileForms, DatesOfA1904WorkbookAreItsOwn) {
    QTemporaryDir Dir;
    const QString Script = QStringLiteral(R"PY(
import sys, zipfile
ns = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
parts = {
 '[Content_Types].xml': '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
   '<Default Extension="xml" ContentType="application/xml"/></Types>',
 '_rels/.rels': '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship '
   'Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rel,
 'xl/workbook.xml': '<workbook xmlns="%s" xmlns:r="%s"><workbookPr date1904="1"/><sheets><sheet name="S" '
   'sheetId="1" r:id="rId1"/></sheets></workbook>' % (ns, rel),
 'xl/_rels/workbook.xml.rels': '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
   '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
   '<Relationship Id="rId2" Type="%s/styles" Target="styles.xml"/></Relationships>' % (rel, rel),
 'xl/styles.xml': '<styleSheet xmlns="%s"><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14" '
   'applyNumberFormat="1"/></cellXfs></styleSheet>' % ns,
 'xl/worksheets/sheet1.xml': '<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1" s="1"><v>0</v></c>'
   '<c r="B1" s="1"><v>44930</v></c><c r="C1"><v>44930</v></c></row></sheetData></worksheet>' % ns,
}
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text)
)PY");
    const QString Path = Dir.filePath(QStringLiteral("1904.xlsx"));
    RunPython(Script, {Path});
    ExcelApplication Excel;
    Workbook Book = Excel.Workbooks().Open(Path);
    Worksheet Sheet = Book.Worksheets(1);
    EXPECT_EQ(Sheet.Range(QStringLiteral("A1")).Value(), Variant::FromDate(EncodeDate(1904, 1, 1)));
    EXPECT_EQ(Sheet.Range(QStringLiteral("B1")).Value(), Variant::FromDate(EncodeDate(2027, 1, 5)));
    EXPECT_EQ(Sheet.Range(QStringLiteral("C1")).Value(), Variant(44930.0)); // a plain number stays as it is
    Sheet.Range(QStringLiteral("D1")).SetValue(Variant::FromDate(EncodeDate(2026, 1, 5)));
    Workbook Again = Excel.Workbooks().OpenFromBytes(Book.SaveToBytes(), QStringLiteral("again.xlsx"));
    EXPECT_EQ(Again.Worksheets(1).Range(QStringLiteral("D1")).Value(),
              Variant::FromDate(EncodeDate(2026, 1, 5)));
    EXPECT_EQ(Again.Worksheets(1).Range(QStringLiteral("B1")).Value(),
              Variant::FromDate(EncodeDate(2027, 1, 5)));
    EXPECT_EQ(
        RunPython(
            QStringLiteral(
                "import sys,openpyxl\nprint(openpyxl.load_workbook(sys.argv[1])['S']['D1'].value.date())\n"),
            {[&] {
                const QString Saved = Dir.filePath(QStringLiteral("saved.xlsx"));
                WriteAll(Saved, Book.SaveToBytes());
                return Saved;
            }()})
            .trimmed(),
        QByteArray("2026-01-05"));
    // A client of the automation interface reads the same days.
    TExcelAutomation Automation(Excel);
    IExcelWorkbook* Client = Automation.OpenReadOnly(Path);
    ASSERT_NE(Client, nullptr);
    const TExcelRangeValues Values = Client->Worksheet(1)->UsedRangeValues();
    Client->Close();
    EXPECT_EQ(Values.At(1, 2).Kind, TExcelValue::evDate);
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
    QTemporaryDir Dir;
    const QString Script = QStringLiteral(R"PY(
import sys, zipfile
ns = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
texts = ['0', '-0', '1.', '.5', '-.5', '0.1', '0.3', '2.675', '1.25', '-12.34', '+7', ' 8 ', '00012.500',
         '123456789012345', '12345678901234.5', '0.000000000000001', '999999999999999',
         '1234567890123456', '9007199254740993', '0.1234567890123456', '1e5', '1.5E-3', '-2.5e+300',
         '45000', '20001.25', '3.14159265358979', '100000000000000000000000']
rows = ''.join('<row r="%d"><c r="A%d"><v>%s</v></c></row>' % (i + 1, i + 1, t) for i, t in enumerate(texts))
parts = {
 '[Content_Types].xml': '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
   '<Default Extension="xml" ContentType="application/xml"/></Types>',
 '_rels/.rels': '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship '
   'Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rel,
 'xl/workbook.xml': '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="S" sheetId="1" r:id="rId1"/>'
   '</sheets></workbook>' % (ns, rel),
 'xl/_rels/workbook.xml.rels': '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
   '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/></Relationships>' % rel,
 'xl/worksheets/sheet1.xml': '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (ns, rows),
}
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text)
for t in texts:
    print(t.strip() + '\t' + float(t).hex())
)PY");
    const QByteArray Expected = RunPython(Script, {Dir.filePath(QStringLiteral("numbers.xlsx"))});
    ExcelApplication Excel;
    Workbook Book = Excel.Workbooks().Open(Dir.filePath(QStringLiteral("numbers.xlsx")));
    const Worksheet Sheet = Book.Worksheets(1);
    int Row = 0;
    for (const QByteArray& Line : Expected.trimmed().split('\n')) {
        ++Row;
        const QList<QByteArray> Fields = Line.split('\t');
        ASSERT_EQ(Fields.size(), 2);
        SCOPED_TRACE(Fields[0].toStdString());
        // The hexadecimal form names the double exactly; compared bit for bit, so that a
        // sign of zero or a last unit of difference counts.
        const double Want = std::strtod(Fields[1].constData(), nullptr);
        const double Read = Sheet.Cells(Row, 1).Value().ToDouble();
        EXPECT_EQ(std::bit_cast<uint64_t>(Read), std::bit_cast<uint64_t>(Want)) << Read << " " << Want;
    }
    EXPECT_EQ(Row, 27);
}
} // namespace
