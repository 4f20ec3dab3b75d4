/*
 * Feeds the workbook engine files and addresses it has to refuse, and checks that it does so with
 * the right exception and no side effects. A damaged package must raise EExcelDamagedFile, a
 * missing path or a folder EExcelNotFound, and an impossible address or size EExcelError. After a
 * refused open the tests also compare the file's bytes, probe for a leftover lock and count the
 * open workbooks. The damaged packages come from the corpus folder or are made on the spot by a
 * Python script.
 */
#include "ExcelTestSupport.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

// Each corpus file is copied to a temporary folder first, so a writable open never touches the
// original. The same bytes then go through both ways in, by path and from memory.
TEST(ExcelBrokenFiles, EveryFileOfTheCorpusIsRefusedAsDamagedAndLeftAlone) {
    const QDir Corpus(SourcePath(QStringLiteral("tests/platform_excel/corpus")));
    const QStringList Files = Corpus.entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
    // With an empty listing, for instance from a wrong source path, the loop would check nothing
    // and the test would pass.
    ASSERT_FALSE(Files.isEmpty());
    QTemporaryDir Dir;
    ExcelApplication Excel;
    for (const QString& Name : Files) {
        SCOPED_TRACE(Name.toStdString());
        const QString Copy = Dir.filePath(Name);
        ASSERT_TRUE(QFile::copy(Corpus.filePath(Name), Copy));
        // Read before the open, so the comparison after it shows whether the failed open wrote to
        // the file.
        const QByteArray Before = ReadAll(Copy);
        try {
            Excel.Workbooks().Open(Copy);
            // Reached only when Open returned normally; without it a damaged file that opens would
            // pass unnoticed.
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
    // Counted once after all files: a refused workbook must not stay behind in the collection,
    // whichever way it was opened.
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
    // The folder exists, so this shows that existence alone is not enough for Open.
    EXPECT_THROW(Excel.Workbooks().Open(Dir.path()), EExcelNotFound); // a folder is no workbook
}

// Bounds are checked at both ends. XFE is column 16385, one past the last column XFD, and row and
// column numbers start at 1, so A0 and column 0 are refused. Cells() without arguments is the
// whole sheet, and reading or filling that as one block must raise before memory is taken for it.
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

// A part is checked against what the package's directory says of it: its checksum and
// its size. A package whose sheet inflates to other bytes than its checksum names, or to
// more or fewer than its size, is refused as damaged, the sheet deflated or stored, and
// a sound copy of the same package opens.
TEST(ExcelBrokenFiles, APartThatDisagreesWithItsChecksumOrSizeIsDamaged) {
    QTemporaryDir Dir;
    // The script writes one good package per compression method and three altered ones from each,
    // so eight files in all. The checksum has its lowest bit flipped and the size is one too high
    // or too low. Both headers get the same altered value, so they still agree with each other and
    // only the sheet's own bytes can show the damage.
    RunPython(QStringLiteral(R"PY(
import sys, os, struct, zipfile
ns = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
rows = ''.join('<row r="%d"><c r="A%d"><v>%d</v></c></row>' % (i, i, i) for i in range(1, 2001))
parts = [
 ('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
   '<Default Extension="xml" ContentType="application/xml"/></Types>'),
 ('_rels/.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship '
   'Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rel),
 ('xl/workbook.xml', '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="S" sheetId="1" r:id="rId1"/>'
   '</sheets></workbook>' % (ns, rel)),
 ('xl/_rels/workbook.xml.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
   '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/></Relationships>' % rel),
 ('xl/worksheets/sheet1.xml', '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (ns, rows)),
]
def package(method):
    path = os.path.join(sys.argv[1], 'sound_%d.xlsx' % method)
    with zipfile.ZipFile(path, 'w', method) as z:
        for name, text in parts:
            z.writestr(name, text)
    return open(path, 'rb').read()
# The sheet's checksum or size, changed in its local header and in the directory alike.
def patched(data, field, change):
    data = bytearray(data)
    name = b'xl/worksheets/sheet1.xml'
    for signature, offset in ((b'PK\x03\x04', 14), (b'PK\x01\x02', 16)):
        at = 0
        while True:
            at = data.find(signature, at)
            if at < 0:
                break
            name_at = at + (30 if signature == b'PK\x03\x04' else 46)
            if data[name_at:name_at + len(name)] == name:
                where = at + offset + {'crc': 0, 'size': 8}[field]
                value = struct.unpack_from('<I', data, where)[0]
                struct.pack_into('<I', data, where, change(value) & 0xFFFFFFFF)
            at += 4
    return bytes(data)
for method in (zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED):
    sound = package(method)
    for label, field, change in (('checksum', 'crc', lambda v: v ^ 1), ('longer', 'size', lambda v: v + 1),
                                 ('shorter', 'size', lambda v: v - 1)):
        open(os.path.join(sys.argv[1], '%s_%d.xlsx' % (label, method)), 'wb').write(patched(sound, field, change))
)PY"),
              {Dir.path()});
    ExcelApplication Excel;
    // The numbers zipfile gives its methods, 8 for deflated and 0 for stored, as the script put
    // them in the file names.
    for (const char* Method : {"8", "0"}) {
        SCOPED_TRACE(std::string("method ") + Method);
        const QString Sound = Dir.filePath(QStringLiteral("sound_%1.xlsx").arg(QLatin1String(Method)));
        Workbook Book = Excel.Workbooks().Open(Sound, QString(), true);
        // The last of the 2000 rows, so the good package has been read to its end. This rules out
        // that the altered ones are refused for something else in their making.
        EXPECT_EQ(Book.Worksheets(1).Cells(2000, 1).Value(), Variant(2000.0));
        Book.Close();
        for (const char* Label : {"checksum", "longer", "shorter"}) {
            SCOPED_TRACE(Label);
            const QString Path =
                Dir.filePath(QStringLiteral("%1_%2.xlsx").arg(QLatin1String(Label), QLatin1String(Method)));
            const QByteArray Before = ReadAll(Path);
            // Proves that the script found the sheet's headers and changed them; an unaltered file
            // would make the checks below meaningless.
            ASSERT_NE(Before, ReadAll(Sound));
            try {
                Excel.Workbooks().Open(Path);
                ADD_FAILURE() << "opened";
            } catch (const EExcelDamagedFile& E) {
                // The message must name the part that disagrees, not just the file.
                EXPECT_TRUE(E.Message().contains(QStringLiteral("xl/worksheets/sheet1.xml")))
                    << E.Message().toStdString();
            }
            EXPECT_EQ(ReadAll(Path), Before);
            EXPECT_FALSE(FileIsLockedByOther(Path));
        }
    }
    EXPECT_EQ(Excel.Workbooks().Count(), 0);
}

} // namespace
