/*
 * Runs statement imports from real files on disk through the spreadsheet engine and compares the
 * returned counts with what the callbacks recorded. Each test writes its file first; the import
 * then reaches it through a TExcelAutomation wrapped round the same ExcelApplication the test
 * uses. The recorder is shared static state, so it has to be reset before an import. The tests
 * also check that the automation leaves no workbook of its own open and does not touch those the
 * program opened. One test goes past the import and reads the used range directly.
 */
#include "GTestQt.h"
#include "ImportRecorder.h"
#include "Unit_BANKArgenta.h"
#include "Unit_BANKFortis.h"
#include "Unit_BankImport.h"
#include "Unit_ExcelAutomation.h"

#include <QTemporaryDir>

// Statement files read through the program's own spreadsheet engine, as the running
// program hands it to the library.
namespace {
class RealEngineImport : public ::testing::Test {
protected:
    void SetUp() override {
        TImportRecorder::Reset();
        // The registry belongs to the fixture and starts empty, so both banks are registered again
        // for every test.
        RegisterArgentaLayouts(FRegistry);
        RegisterFortisLayouts(FRegistry);
    }
    // The record starts at -1 in every field, so an expected 0 proves that the import wrote it,
    // even when the file could not be read.
    TImportResult Run(const QString& ABank, const QString& AFile) {
        TImportResult result{-1, -1, -1, -1, -1};
        ImportStatementFile(FRegistry.FindBank(ABank), &FAutomation, AFile, cFixtureAccount, FCallBacks,
                            result);
        return result;
    }
    QTemporaryDir FDir;
    TBankRegistry FRegistry;
    // Must stay declared before FAutomation, which is built on it: members are constructed in this
    // order and destroyed in reverse.
    ExcelApplication FExcel;
    TExcelAutomation FAutomation{FExcel};
    TImportCallBacks FCallBacks{&TImportRecorder::DateInBoekjaar, &TImportRecorder::OnProgress,
                                &TImportRecorder::OnFound};
};
} // namespace

TEST_F(RealEngineImport, FortisCsvInWindows1252) {
    const QByteArray csv =
        "Rekeningnummer;Naam rekening;Rekening tegenpartij;Omzetnummer;Boekingsdatum;Valutadatum;Bedrag;"
        "Munteenheid;Omschrijving;Detail van de omzet\r\n"
        "BE68 5390 0754 7034;VME;BE12-3456-7890-1234;2026-0001;5/01/2026;4/01/2026;-12,50;EUR;Overschrijving;"
        "Factuur 12\r\n"
        ";;;;;;;;;\r\n"
        "BE00 1111 2222 3333;VME;;2026-0003;6/01/2026;;10;EUR;;\r\n"
        "BE68 5390 0754 7034;VME;;2026-0004;31/12/2025;;10;EUR;;\r\n"
        "BE68 5390 0754 7034;VME;;2026-0007;7/01/2026;;twaalf;EUR;;\r\n"
        "BE68 5390 0754 7034;VME;;0042;8/01/2026;;1.234,565;EUR;\"Storting; contant\";Bijdrage \x96 "
        "priv\xe9\r\n";
    const QString path = FDir.filePath("fortis.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv);
    // QFile buffers its writes, so the file must be closed before the import opens it.
    f.close();

    Workbook held = FExcel.Workbooks().Add(); // a workbook of the program, left alone
    const TImportResult result = Run("Fortis", path);
    // Six lines are two valid, three invalid and one empty; the title line is not counted.
    EXPECT_EQ(result.NumLines, 6);
    EXPECT_EQ(result.NumInvalid, 3); // the empty line is neither valid nor invalid
    EXPECT_EQ(result.NumValid, 2);
    // Messages come in file order and use the line numbers of the file, titles included. The two
    // good lines leave no message.
    EXPECT_EQ(
        TImportRecorder::Log(),
        QStringList(
            {"Lijn 3: lege lijn in bestand ",
             "ERROR op lijn 4: Rekening BE00111122223333 niet geldig - Rekening behoort niet aan VME.",
             "Referentie 2026-0004 niet geïmporteerd - datum (31/12/2025) valt niet in huidig boekjaar.",
             "ERROR op lijn 6: Referentie 2026-0007 niet geldig - Bedrag (twaalf) is geen bedrag"}));
    ASSERT_EQ(TImportRecorder::Found.size(), 2u);
    EXPECT_EQ(TImportRecorder::Found[0].Bedrag, -1250);
    EXPECT_EQ(TImportRecorder::Found[0].BoekDatum, EncodeDate(2026, 1, 5));
    EXPECT_EQ(TImportRecorder::Found[0].ValutaDatum, EncodeDate(2026, 1, 4));
    // A reference with leading zeros keeps them; the amount rounds to the even cent.
    EXPECT_EQ(TImportRecorder::Found[1].Referentie, "0042");
    // 1.234,565 is 123456.5 cents, exactly between two values, and 123456 is the even one.
    EXPECT_EQ(TImportRecorder::Found[1].Bedrag, 123456);
    // The single byte \x96 has become the en dash U+2013, which shows that the file was decoded as
    // Windows-1252.
    EXPECT_EQ(TImportRecorder::Found[1].Mededeling, QString::fromUtf8("Bijdrage \u2013 privé"));
    EXPECT_EQ(FAutomation.OpenCount(), 0);
    EXPECT_TRUE(held.IsOpen());
    // The one workbook left is held; the one opened for the import is gone from the same
    // collection.
    EXPECT_EQ(FExcel.Workbooks().Count(), 1);
}

TEST_F(RealEngineImport, ArgentaXlsxWrittenByTheEngine) {
    Workbook wb = FExcel.Workbooks().Add();
    Worksheet sheet = wb.Worksheets(1);
    // One title row and two statement lines. The array counts from 1 and titles from 0, hence the
    // c - 1 below.
    VariantArray cells(3, 11);
    const char* titles[] = {
        "Rekening", "Boekdatum",         "Valutadatum",          "Referentie",       "Beschrijving", "Bedrag",
        "Munt",     "Verrichtingsdatum", "Rekening tegenpartij", "Naam tegenpartij", "Mededeling"};
    for (int c = 1; c <= 11; ++c) {
        cells(1, c) = Variant(QString::fromUtf8(titles[c - 1]));
    }
    for (int r = 2; r <= 3; ++r) {
        cells(r, 1) = Variant(cFixtureAccount);
        // Written as a date value and not as text, so this import does not depend on how a date is
        // spelled.
        cells(r, 2) = Variant::FromDate(EncodeDate(2026, 3, 2));
        cells(r, 3) = Variant::FromDate(EncodeDate(2026, 3, 1));
        cells(r, 4) = Variant(QStringLiteral("ARG-%1").arg(r));
        cells(r, 5) = Variant("Betaling");
        // Row 2 gives -12.5, expected back as -1250 cents, and row 3 gives 100.0, expected as
        // 10000.
        cells(r, 6) = Variant(r == 2 ? -12.5 : 100.0);
        cells(r, 7) = Variant("EUR");
        cells(r, 8) = Variant::FromDate(EncodeDate(2026, 3, 3));
        // The outer spaces and the mixed separators are deliberate input: the line must still
        // count as valid.
        cells(r, 9) = Variant(" BE12-3456 7890-1234 ");
        cells(r, 10) = Variant("Schilders BV");
        cells(r, 11) = Variant("Factuur 12");
    }
    sheet.Range(1, 1, 3, 11).SetValues(cells);
    const QString path = FDir.filePath("argenta.xlsx");
    wb.SaveCopyAs(path);
    // Closed before the import, so the data can only come from the saved file.
    wb.Close();

    const TImportResult result = Run("Argenta", path);
    EXPECT_EQ(result.NumLines, 2);
    EXPECT_EQ(result.NumValid, 2);
    ASSERT_EQ(TImportRecorder::Found.size(), 2u);
    EXPECT_EQ(TImportRecorder::Found[0].Referentie, "ARG-2");
    EXPECT_EQ(TImportRecorder::Found[0].Bedrag, -1250);
    EXPECT_EQ(TImportRecorder::Found[1].Bedrag, 10000);
    EXPECT_EQ(FAutomation.OpenCount(), 0);
}

TEST_F(RealEngineImport, DamagedAndMissingFilesEndWithZeroCounts) {
    const QString damaged = FDir.filePath("broken.xlsx");
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first four bytes are the signature of a zip entry, so the file starts like an .xlsx but
    // has no archive behind it.
    f.write("PK\x03\x04 not really a zip");
    f.close();
    for (const QString& path : {damaged, FDir.filePath("missing.xlsx")}) {
        // Reset for each path, so that the second file is not judged by what the first one
        // recorded.
        TImportRecorder::Reset();
        const TImportResult result = Run("Argenta", path);
        EXPECT_EQ(result.NumValid, 0) << path.toStdString();
        EXPECT_EQ(result.NumLines, 0);
        EXPECT_TRUE(TImportRecorder::Found.empty());
    }
    EXPECT_EQ(FAutomation.OpenCount(), 0);
    EXPECT_EQ(FExcel.Workbooks().Count(), 0);
}

// The used range as the library reads it from the engine: each kind of value at its
// place counted from the range's top-left cell, still there after the workbook is
// closed; a stray cell beyond the first columns does not move where they end.
TEST_F(RealEngineImport, UsedRangeValuesOutliveTheirWorkbook) {
    Workbook wb = FExcel.Workbooks().Add();
    Worksheet sheet = wb.Worksheets(1);
    // B3 becomes the top-left cell of the used range, so sheet positions shift by two rows and one
    // column: C4 is read back as row 2, column 2.
    sheet.Range("B3").SetValue(Variant(QStringLiteral("tekst")));
    sheet.Range("C3").SetValue(Variant(12.5));
    sheet.Range("D3").SetValue(Variant::FromDate(EncodeDate(2026, 3, 2)));
    sheet.Range("B4").SetValue(Variant(true));
    sheet.Range("C4").SetValue(Variant::FromError(QStringLiteral("#N/A")));
    sheet.Range("B6").SetValue(Variant(QStringLiteral("laatste")));
    sheet.Range("H9").SetValue(Variant(QStringLiteral("verdwaald")));
    const QString path = FDir.filePath("cells.xlsx");
    wb.SaveCopyAs(path);
    wb.Close();

    IExcelWorkbook* book = FAutomation.OpenReadOnly(path);
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->WorksheetCount(), 1);
    const TExcelRangeValues values = book->Worksheet(1)->UsedRangeValues();
    // Closed before any value is checked, so the checks below can rely only on what values itself
    // holds.
    book->Close();
    EXPECT_EQ(FAutomation.OpenCount(), 0);

    // Rows 3 to 9 and columns B to H make seven each; the stray H9 alone stretches the range this
    // far.
    EXPECT_EQ(values.Rows, 7);
    EXPECT_EQ(values.Columns, 7);
    struct TExpected {
        int Row, Column;
        TExcelValue::TKind Kind;
        double Number;
        const char* Text;
    };
    const TExpected expected[] = {
        {1, 1, TExcelValue::evText, 0, "tekst"},
        {1, 2, TExcelValue::evNumber, 12.5, ""},
        {1, 3, TExcelValue::evDate, EncodeDate(2026, 3, 2), ""},
        {2, 1, TExcelValue::evBool, 1, ""},
        {2, 2, TExcelValue::evError, 0, "#N/A"},
        {2, 3, TExcelValue::evEmpty, 0, ""},
        {4, 1, TExcelValue::evText, 0, "laatste"},
        {7, 7, TExcelValue::evText, 0, "verdwaald"},
        {8, 1, TExcelValue::evEmpty, 0, ""}, // outside the range
    };
    // Kind, number and text are all compared, so the parts a kind does not use must be 0 or empty.
    // A boolean carries its value as 1 in Number, an error its code in Text.
    for (const TExpected& e : expected) {
        const TExcelValue value = values.At(e.Row, e.Column);
        EXPECT_EQ(value.Kind, e.Kind) << e.Row << "," << e.Column;
        EXPECT_EQ(value.Number, e.Number) << e.Row << "," << e.Column;
        EXPECT_EQ(value.Text, QString::fromUtf8(e.Text)) << e.Row << "," << e.Column;
    }
    // Row 3 is sheet row 5, where nothing was written; row 4 is sheet row 6, with text in B6.
    EXPECT_TRUE(values.IsBlank(3, 1));
    EXPECT_FALSE(values.IsBlank(4, 1));
    // Within the first three columns the last filled row is that of B6, row 4. H9 lies in column 7
    // and counts only when all seven columns are looked at.
    EXPECT_EQ(values.LastRowWithin(3), 4);
    EXPECT_EQ(values.LastRowWithin(7), 7);
}

// The program's own copy of a statement stays open and as it was when the library
// opens the same file and closes it again.
TEST_F(RealEngineImport, TheProgramsOwnCopyOfTheFileStaysOpen) {
    const QString path = WriteFixture(FDir, "fortis.csv", FortisCsv(2));
    Workbook held = FExcel.Workbooks().Open(path, QString(), true);
    // Changed in memory only, so held now differs from the file. Both lines being valid afterwards
    // fits the file's contents, and the changed text still in A2 shows that held was not reloaded.
    held.Worksheets(1).Range("A2").SetValue(Variant(QStringLiteral("changed here")));
    const TImportResult result = Run("Fortis", path);
    EXPECT_EQ(result.NumValid, 2);
    ASSERT_TRUE(held.IsOpen());
    EXPECT_EQ(held.Worksheets(1).Range("A2").Value().ToString(), "changed here");
    EXPECT_EQ(FAutomation.OpenCount(), 0);
    EXPECT_EQ(FExcel.Workbooks().Count(), 1);
}
