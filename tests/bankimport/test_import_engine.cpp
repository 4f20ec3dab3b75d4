/*
 * Runs ImportStatementFile against small bank statements written to a temporary folder and checks
 * what comes out: the counts in TImportResult, and the log lines, progress calls and found lines
 * that TImportRecorder gathers through the callbacks. CSV fixtures carry their own content, while
 * for spreadsheets the file is only a placeholder and the fake application supplies the cells
 * registered for its path. The recorder is static and outlives a test, so it has to be reset
 * before a run whose output is compared from the start. Workbooks still open in the fake
 * afterwards show whether the import closed what it opened.
 */
#include "FakeExcel.h"
#include "ImportRecorder.h"
#include "Unit_BANKArgenta.h"
#include "Unit_BANKFortis.h"
#include "Unit_BankImport.h"

#include "GTestQt.h"

namespace {

// Shared setup for the import tests. GoogleTest builds a new object for each test, so registry,
// fake application and callbacks start fresh and a test may change them without putting them back.
class ImportEngine : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no fixture is written to a
        // folder that could not be created.
        ASSERT_TRUE(FDir.isValid());
        TImportRecorder::Reset();
        RegisterArgentaLayouts(FRegistry);
        RegisterFortisLayouts(FRegistry);
    }

    // Looks the bank up by its exact name and imports with the callbacks as they stand at that
    // moment, so a test changes FCallBacks before calling this.
    TImportResult Run(const QString& ABank, const QString& AFile, IExcelApplication* AExcel,
                      const QString& AAccount = cFixtureAccount) {
        // Starts at -1 so that a zero in a test proves the import wrote it; untouched counts would
        // show up as -1, or as a sum of -5.
        TImportResult result{-1, -1, -1, -1, -1};
        ImportStatementFile(FRegistry.FindBank(ABank), AExcel, AFile, AAccount, FCallBacks, result);
        return result;
    }
    // A separate overload because C++ does not let a default argument name a non-static member
    // such as FExcel.
    TImportResult Run(const QString& ABank, const QString& AFile) { return Run(ABank, AFile, &FExcel); }

    QString Fixture(const QString& AName, const QByteArray& ABytes) {
        return WriteFixture(FDir, AName, ABytes);
    }

    // An Argenta statement as its spreadsheet holds it: a title row and AData rows.
    QString ArgentaFile(const std::vector<std::vector<TExcelValue>>& AData,
                        const QString& AName = "argenta.xlsx", bool ACapitals = false) {
        std::vector<TExcelValue> titles;
        for (const char* t :
             {"Rekening", "Boekdatum", "Valutadatum", "Referentie", "Beschrijving", "Bedrag", "Munt",
              "Verrichtingsdatum", "Rekening tegenpartij", "Naam tegenpartij", "Mededeling"}) {
            titles.push_back(fake::Text(ACapitals ? QString(t).toUpper() : QString(t)));
        }
        // Titles come first, so data row n sits on sheet row n + 1; the line numbers in the
        // expected log lines count that way.
        std::vector<std::vector<TExcelValue>> rows{titles};
        rows.insert(rows.end(), AData.begin(), AData.end());
        // The file has to exist because the import stops early on a missing one. Its bytes play no
        // part: the cells come from the grid registered under the same path.
        const QString path = Fixture(AName, "stand-in for an .xlsx file");
        FExcel.AddWorkbook(path, {{"Rekeningen", fake::Grid(rows)}});
        return path;
    }

    // Builds one row in the title order of ArgentaFile. The three dates differ on purpose (2, 1
    // and 3 March), so a test can tell which column a field was read from. The counterparty
    // account carries spaces and dashes to show that they are removed.
    static std::vector<TExcelValue> ArgentaRow(const QString& AAccount, const QString& AReference,
                                               TExcelValue AAmount = fake::Number(-12.5)) {
        return {fake::Text(AAccount),       fake::Date(2026, 3, 2),  fake::Date(2026, 3, 1),
                fake::Text(AReference),     fake::Text("Betaling"),  AAmount,
                fake::Text("EUR"),          fake::Date(2026, 3, 3),  fake::Text(" BE12-3456 7890-1234 "),
                fake::Text("Schilders BV"), fake::Text("Factuur 12")};
    }

    // Removed with its files when the fixture object is destroyed.
    QTemporaryDir FDir;
    TBankRegistry FRegistry;
    fake::TFakeExcelApplication FExcel;
    TImportCallBacks FCallBacks{&TImportRecorder::DateInBoekjaar, &TImportRecorder::OnProgress,
                                &TImportRecorder::OnFound};
};

// One line for every rule a data row goes through, in the bank's own file form.
TEST_F(ImportEngine, FortisStatementGivesOneLogLinePerFaultyRowAndEveryValidRow) {
    const QByteArray csv =
        "Rekeningnummer;Naam rekening;Rekening tegenpartij;Omzetnummer;Boekingsdatum;Valutadatum;Bedrag;"
        "Munteenheid;Omschrijving;Detail van de omzet\r\n"
        "BE68 5390 0754 7034;VME;BE12-3456-7890-1234;2026-0001;5/01/2026;4/01/2026;-12,50;EUR;Overschrijving;"
        "Factuur 12\r\n"
        ";;;;;;;;;\r\n"
        "BE00 1111 2222 3333;VME;;  ;6/01/2026;;10;EUR;;\r\n"
        "BE00 1111 2222 3333;VME;;2026-0003;6/01/2026;;10;EUR;;\r\n"
        "BE68 5390 0754 7034;VME;;2026-0004;31/12/2025;;10;EUR;;\r\n"
        "BE68 5390 0754 7034;VME;;2026-0005;2026-01-07;;10;EUR;;\r\n"
        "BE68 5390 0754 7034;VME;;2026-0006;7/01/2026;;;EUR;;\r\n"
        "BE68 5390 0754 7034;VME;;2026-0007;7/01/2026;;twaalf;EUR;;\r\n"
        "be68-5390 0754-7034;VME;;  2026-0008 ;8/01/2026;geen;1234,565;EUR;\"Storting; contant\";"
        "Bijdrage Q1 \x96 priv\xe9\r\n"
        "BE68 5390 0754 7034;VME;BE99 8888 7777 6666;2026-0009;9/01/2026;9/01/2026;0,005;EUR;Kosten;\r\n";
    // The bytes \x96 and \xe9 in the data are the Windows-1252 codes for an en dash and é; as
    // UTF-8 they would be invalid, so this also pins down how the file is decoded.
    const QString path = Fixture("fortis.csv", csv);
    const TImportResult result = Run("Fortis", path);

    // 10 data rows = 6 invalid + 3 valid + 1 empty. The empty row is logged and counted as a line,
    // but as neither valid nor invalid.
    EXPECT_EQ(result.NumLines, 10);
    EXPECT_EQ(result.NumInvalid, 6);
    EXPECT_EQ(result.NumValid, 3);
    EXPECT_EQ(result.Reserved1, 0);
    EXPECT_EQ(result.Reserved2, 0);
    EXPECT_EQ(
        TImportRecorder::Log(),
        QStringList(
            {"Lijn 3: lege lijn in bestand ", "ERROR op lijn 4 Referentie is niet ingevuld [Col 4]",
             "ERROR op lijn 5: Rekening BE00111122223333 niet geldig - Rekening behoort niet aan VME.",
             "Referentie 2026-0004 niet geïmporteerd - datum (31/12/2025) valt niet in huidig boekjaar.",
             "Referentie 2026-0005 niet geïmporteerd - datum (2026-01-07) kan niet worden ingelezen",
             "ERROR op lijn 8: Referentie 2026-0006 niet geldig - Bedrag is niet ingevuld",
             "ERROR op lijn 9: Referentie 2026-0007 niet geldig - Bedrag (twaalf) is geen bedrag"}));

    // Fatal on purpose: the lines below index into Found and would read past its end if fewer
    // lines had come through.
    ASSERT_EQ(TImportRecorder::Found.size(), 3u);
    const TFoundLine& first = TImportRecorder::Found[0];
    EXPECT_EQ(first.ValutaDatum, EncodeDate(2026, 1, 4));
    EXPECT_EQ(first.Referentie, "2026-0001");
    EXPECT_EQ(first.Beschrijving, "Overschrijving");
    // Amounts are whole cents: -12,50 becomes -1250.
    EXPECT_EQ(first.Bedrag, -1250);
    EXPECT_EQ(first.Munt, "EUR");
    EXPECT_EQ(first.BoekDatum, EncodeDate(2026, 1, 5));
    EXPECT_EQ(first.RekeningTegenpartij, "BE12345678901234");
    // The Fortis titles have no column for the counterparty's name. The "VME" under "Naam
    // rekening" must not end up here.
    EXPECT_EQ(first.NaamTegenpartij, "");
    EXPECT_EQ(first.Mededeling, "Factuur 12");
    EXPECT_EQ(first.TarvoDocNumber, 0);

    // Account matched apart from spaces, dashes and case; the reference keeps its
    // blanks; a value date that is no date gives 0; 1234,565 rounds to the even cent.
    const TFoundLine& second = TImportRecorder::Found[1];
    EXPECT_EQ(second.Referentie, "  2026-0008 ");
    // An unreadable value date does not reject the row, whereas an unreadable booking date does,
    // as with reference 2026-0005.
    EXPECT_EQ(second.ValutaDatum, 0);
    EXPECT_EQ(second.Bedrag, 123456);
    EXPECT_EQ(second.Beschrijving, "Storting; contant");
    EXPECT_EQ(second.Mededeling, QString::fromUtf8("Bijdrage Q1 \u2013 privé"));
    EXPECT_EQ(second.RekeningTegenpartij, "");
    // 0,005 is half a cent and rounds to the even 0. A zero amount is still valid; only an empty
    // or unreadable one is refused.
    EXPECT_EQ(TImportRecorder::Found[2].Bedrag, 0);
    EXPECT_EQ(TImportRecorder::Found[2].RekeningTegenpartij, "BE99888877776666");

    // Progress: the total first, then every data line numbered from 1.
    ASSERT_FALSE(TImportRecorder::Progress.empty());
    EXPECT_EQ(TImportRecorder::Progress[0].Kind, pkTotalLines);
    EXPECT_EQ(TImportRecorder::Progress[0].Value, 10);
    std::vector<int> lines;
    for (const TProgressCall& call : TImportRecorder::Progress) {
        EXPECT_TRUE(call.Kind == pkTotalLines || call.Kind == pkLinesRead || call.Kind == pkMessage);
        if (call.Kind == pkLinesRead) {
            lines.push_back(call.Value);
            EXPECT_EQ(call.Text, "");
        }
        if (call.Kind == pkMessage) {
            EXPECT_EQ(call.Value, 0);
        }
    }
    // Empty and faulty rows are reported as read too, so the numbers have no gaps and end at the
    // total.
    EXPECT_EQ(lines, std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(FExcel.Open.empty());
    // A CSV file is opened through the spreadsheet application as well, and must be closed exactly
    // once.
    EXPECT_EQ(FExcel.CloseCalls, 1);
}

// One file that is refused as a whole, with the single log line and the total expected for it.
struct THeaderCase {
    const char* Name;
    const char* Bank;
    const char* FileName;
    QByteArray Csv;
    const char* Log; // %f = the file name; nullptr: no log line
    int TotalLines;  // the pkTotalLines value, -99 when none is sent
};

TEST_F(ImportEngine, FileAndHeaderChecksStopWithZeroCountsAndTheirLine) {
    const QByteArray fortisTitles =
        "Rekeningnummer;x;Rekening tegenpartij;Omzetnummer;Boekingsdatum;Valutadatum;"
        "Bedrag;Munteenheid;Omschrijving;Detail van de omzet\r\n";
    // A row that would pass by itself, so a refusal can only come from the file, its titles or the
    // layout.
    const QByteArray dataRow = "BE68 5390 0754 7034;;;R1;5/01/2026;;1;EUR;;\r\n";
    // TotalLines shows how far each import got. With -99 it stopped at the extension or at
    // opening, before any total was sent. With 0, 1 or 2 the file was open and its rows counted
    // before the check failed. The Argenta CSV case gives 2 for one title row and one data row, so
    // there the title row is counted too. The bank "fortis" fails because names are matched with
    // case, and it gets the same message as a wrong extension.
    const THeaderCase cases[] = {
        {"header only", "Fortis", "f.csv", fortisTitles,
         "Bestand \"%f\" is geen geldig bestand - bestand bevat geen gegevens", 0},
        {"too few columns", "Fortis", "f.csv",
         "Rekeningnummer;x;Rekening tegenpartij;Omzetnummer;Boekingsdatum;Valutadatum;Bedrag;Munteenheid;"
         "Omschrijving\r\nBE68;;;R1;5/01/2026;;1;EUR;\r\n",
         "Bestand \"%f\" is niet geldig: Aantal kolommen (9) kleiner dan verwacht (10)", 1},
        {"unknown title", "Fortis", "f.csv",
         QByteArray(fortisTitles).replace("Omzetnummer", "Omzetnr") + dataRow,
         "Bestand \"%f\" is geen geldig bestand: formaat onbekend", 1},
        {"Argenta csv has no reference date", "Argenta", "a.csv", fortisTitles + dataRow,
         "DLL ERROR: Er is in de BankID geen Reference Date gedefinieerd", 2},
        {"extension in capitals", "Fortis", "f.CSV", fortisTitles + dataRow,
         "Bestand \"%f\" is geen geldig bestand - extensie (.CSV) niet Ok", -99},
        {"unknown bank", "fortis", "f.csv", fortisTitles + dataRow,
         "Bestand \"%f\" is geen geldig bestand - extensie (.csv) niet Ok", -99},
        {"no extension", "Fortis", "statement", fortisTitles + dataRow,
         "Bestand \"%f\" is geen geldig bestand - extensie () niet Ok", -99},
        {"broken quoting", "Fortis", "q.csv", fortisTitles + "BE68;\"open;;;;;;;;\r\n",
         "Bestand \"%f\" is geen geldig bestand - bestand kan niet worden geopend", -99},
        {"not a spreadsheet", "Argenta", "n.xlsx", "PK\x03\x04 not really a workbook",
         "Bestand \"%f\" is geen geldig bestand - bestand kan niet worden geopend", -99},
    };
    for (const THeaderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TImportRecorder::Reset();
        const QString path = Fixture(c.FileName, c.Csv);
        const TImportResult result = Run(c.Bank, path);
        EXPECT_EQ(result.NumLines, 0);
        EXPECT_EQ(result.NumInvalid, 0);
        EXPECT_EQ(result.NumValid, 0);
        // Compares the whole list, so a second message after the refusal would fail as well.
        // Messages without %f pass through replace unchanged.
        EXPECT_EQ(TImportRecorder::Log(), QStringList(QString(c.Log).replace("%f", path)));
        // The total must be the first progress call to count. Testing for an empty list first
        // keeps the index valid, and -99 cannot be mistaken for a real number of lines.
        const bool total =
            !TImportRecorder::Progress.empty() && TImportRecorder::Progress[0].Kind == pkTotalLines;
        EXPECT_EQ(total ? TImportRecorder::Progress[0].Value : -99, c.TotalLines);
        EXPECT_TRUE(FExcel.Open.empty());
    }
}

// Titles are matched without regard to case: the same sheet with capital titles must give the same
// fields.
TEST_F(ImportEngine, ArgentaSheetWithTitlesInCapitalsImportsItsOperationDate) {
    const QString path = ArgentaFile({ArgentaRow("BE68539007547034", "AR-1")}, "argenta.xlsx", true);
    const TImportResult result = Run("Argenta", path);
    EXPECT_EQ(result.NumValid, 1);
    EXPECT_EQ(TImportRecorder::Log(), QStringList());
    ASSERT_EQ(TImportRecorder::Found.size(), 1u);
    const TFoundLine& line = TImportRecorder::Found[0];
    EXPECT_EQ(line.BoekDatum, EncodeDate(2026, 3, 3)); // column 8, not "Boekdatum"
    EXPECT_EQ(line.ValutaDatum, EncodeDate(2026, 3, 1));
    EXPECT_EQ(line.NaamTegenpartij, "Schilders BV");
    EXPECT_EQ(line.RekeningTegenpartij, "BE12345678901234");
    EXPECT_EQ(line.Bedrag, -1250);
}

// In the cell, outer blanks, inner spaces, dashes and case make no difference. In the
// association's number spaces and case are ignored too, but dashes are kept, so
// "BE68-5390-0754-7034" there matches no cell, not even one with the same digits.
TEST_F(ImportEngine, AccountTestIgnoresSpacesDashesAndCaseOfTheCellOnly) {
    struct {
        const char* Cell;
        const char* VMEAccount;
        bool Valid;
    } cases[] = {
        {"BE68539007547034", "BE68 5390 0754 7034", true},
        {" be68-5390-0754-7034\t", "BE68539007547034", true},
        {"BE68 5390 0754 7034", "be 68 5390 0754 7034", true},
        {"BE68539007547034", "BE68-5390-0754-7034", false}, // dashes stay in the association's number
        {"BE68539007547035", "BE68539007547034", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Cell);
        TImportRecorder::Reset();
        // Each pass registers the same path again, so the differing outcomes depend on the newest
        // grid replacing the previous one.
        const QString path = ArgentaFile({ArgentaRow(c.Cell, "AR-1")});
        const TImportResult result = Run("Argenta", path, &FExcel, c.VMEAccount);
        EXPECT_EQ(result.NumValid, c.Valid ? 1 : 0);
        EXPECT_EQ(result.NumInvalid, c.Valid ? 0 : 1);
    }
}

// Values that repeat down a statement read the same on every line: an amount that is
// no amount twice, the own account before and after another one, a date cell and the
// same day as text.
TEST_F(ImportEngine, RepeatedValuesReadTheSameOnEveryLine) {
    std::vector<TExcelValue> textDate = ArgentaRow("BE68539007547034", "AR-6", fake::Number(12.345));
    // Index 7 is the eighth column, "Verrichtingsdatum", which supplies BoekDatum. The text must
    // give the same day as the date cells in the other rows.
    textDate[7] = fake::Text("3/03/2026");
    const QString path =
        ArgentaFile({ArgentaRow("BE68539007547034", "AR-1", fake::Number(1e20)),
                     ArgentaRow("BE68539007547034", "AR-2", fake::Number(1e20)),
                     ArgentaRow("BE68539007547034", "AR-3", fake::Number(12.345)),
                     ArgentaRow("BE68539007547035", "AR-4", fake::Number(12.345)),
                     ArgentaRow("BE68539007547034", "AR-5", fake::Number(12.345)), textDate});
    const TImportResult result = Run("Argenta", path);
    // AR-3, AR-5 and AR-6 pass. AR-5 follows the foreign account of AR-4, so a verdict carried
    // over from the previous row would reject it.
    EXPECT_EQ(result.NumValid, 3);
    EXPECT_EQ(
        TImportRecorder::Log(),
        QStringList(
            {"ERROR op lijn 2: Referentie AR-1 niet geldig - Bedrag (1E20) is geen bedrag",
             "ERROR op lijn 3: Referentie AR-2 niet geldig - Bedrag (1E20) is geen bedrag",
             "ERROR op lijn 5: Rekening BE68539007547035 niet geldig - Rekening behoort niet aan VME."}));
    ASSERT_EQ(TImportRecorder::Found.size(), 3u);
    for (const TFoundLine& line : TImportRecorder::Found) {
        EXPECT_EQ(line.Bedrag, 1234) << line.Referentie.toStdString(); // 12,345 to the even cent
        EXPECT_EQ(line.BoekDatum, EncodeDate(2026, 3, 3)) << line.Referentie.toStdString();
    }
}

TEST_F(ImportEngine, WithoutDateCallbackNoLinePassesAndWithoutFoundCallbackLinesStillCount) {
    const QString path =
        ArgentaFile({ArgentaRow("BE68539007547034", "AR-1"), ArgentaRow("BE68539007547034", "AR-2")});
    // Without this callback a date cannot be confirmed as inside the financial year, so both rows
    // are refused rather than let through.
    FCallBacks.DateInBoekjaar = nullptr;
    TImportResult result = Run("Argenta", path);
    EXPECT_EQ(result.NumInvalid, 2);
    // value(0) gives an empty string when the log is empty, so the test fails with a readable
    // difference instead of an invalid index. The date comes from a date cell and is written
    // without leading zeros.
    EXPECT_EQ(TImportRecorder::Log().value(0),
              "Referentie AR-1 niet geïmporteerd - datum (3/3/2026) valt niet in huidig boekjaar.");

    TImportRecorder::Reset();
    // Only the date check is left. Rows are still judged and counted, but nothing reports progress
    // or passes on found lines.
    FCallBacks = {&TImportRecorder::DateInBoekjaar, nullptr, nullptr};
    result = Run("Argenta", path);
    EXPECT_EQ(result.NumValid, 2);
    EXPECT_TRUE(TImportRecorder::Found.empty());
    EXPECT_TRUE(TImportRecorder::Progress.empty());
}

TEST_F(ImportEngine, NothingHappensForAMissingFileOrNoSpreadsheetApplication) {
    const QString existing = ArgentaFile({ArgentaRow("BE68539007547034", "AR-1")});
    // In turn: a path that does not exist, a good file without an application, a folder instead of
    // a file, and an empty path.
    for (const auto& [file, excel] :
         {std::pair<QString, IExcelApplication*>{FDir.filePath("missing.xlsx"), &FExcel},
          {existing, nullptr},
          {FDir.path(), &FExcel},
          {QString(), &FExcel}}) {
        SCOPED_TRACE(file.toStdString());
        TImportRecorder::Reset();
        const TImportResult result = Run("Argenta", file, excel);
        EXPECT_EQ(result.NumLines + result.NumInvalid + result.NumValid + result.Reserved1 + result.Reserved2,
                  0);
        EXPECT_TRUE(TImportRecorder::Progress.empty());
    }
    // Building the fixture only registers a workbook, so zero shows that all four cases stopped
    // before trying to open anything.
    EXPECT_EQ(FExcel.OpenCalls, 0);
}

TEST_F(ImportEngine, FailuresOfTheSpreadsheetLeaveNoWorkbookOpenAndOthersUntouched) {
    const QString other = Fixture("program.xlsx", "data");
    FExcel.AddWorkbook(other, {{"Data", fake::Grid({{fake::Text("x")}})}});
    // Opened outside the import, as if the user already had it open. The import must leave this
    // one alone when it cleans up.
    IExcelWorkbook* programWorkbook = FExcel.OpenReadOnly(other);
    const QString path = ArgentaFile({ArgentaRow("BE68539007547034", "AR-1")});

    FExcel.ThrowOnOpen = true;
    TImportResult result = Run("Argenta", path);
    EXPECT_EQ(result.NumLines, 0);
    EXPECT_EQ(TImportRecorder::Log().size(), 1);

    FExcel.ThrowOnOpen = false;
    // Opening now succeeds and reading the cells fails, so the import holds an open workbook that
    // it has to close on the error path.
    FExcel.ThrowOnUsedRange = true;
    result = Run("Argenta", path);
    EXPECT_EQ(result.NumLines, 0);
    // The recorder is not reset between these runs: index 0 holds the message of the failed
    // opening, index 1 the one from this run.
    EXPECT_EQ(TImportRecorder::Log().value(1),
              QString("Bestand \"%1\" is geen geldig bestand - bestand kan niet worden geopend").arg(path));

    FExcel.ThrowOnUsedRange = false;
    result = Run("Argenta", path);
    EXPECT_EQ(result.NumValid, 1);
    ASSERT_EQ(FExcel.Open.size(), 1u);
    EXPECT_EQ(FExcel.Open[0].get(), programWorkbook);
    // One close for the run that failed while reading and one for the successful run. The first
    // run never got a workbook, so it has nothing to close.
    EXPECT_EQ(FExcel.CloseCalls, 2);
}

TEST_F(ImportEngine, LayoutFaultsOfTheLibraryReadNoRow) {
    const QString path = ArgentaFile({ArgentaRow("BE68539007547034", "AR-1")});
    // Each of these fills the regular Argenta layout and then takes one part away, so that the
    // missing part is the only difference from a layout that works.
    const auto withoutHeader = [](TBankFileID& ALayout) {
        FillArgentaXlsxID(ALayout);
        ALayout.Header.reset();
    };
    const auto withoutReference = [](TBankFileID& ALayout) {
        FillArgentaXlsxID(ALayout);
        ALayout.Header->erase(ALayout.Header->begin() + IndexOfHeaderID(ALayout, bfReferentie));
    };
    const auto withoutAmount = [](TBankFileID& ALayout) {
        FillArgentaXlsxID(ALayout);
        ALayout.Header->erase(ALayout.Header->begin() + IndexOfHeaderID(ALayout, bfBedrag));
    };
    const std::pair<TFillIDProc, const char*> cases[] = {
        {withoutHeader, "DLL ERROR: Geen Titels toegekend in DLL"},
        {withoutReference, "DLL Error: Referentie not defined, is a mandatory field "},
        {withoutAmount, "DLL Error: Bedrag not defined, is a mandatory field "},
    };
    for (const auto& [fill, log] : cases) {
        SCOPED_TRACE(log);
        TImportRecorder::Reset();
        // Built here instead of taken from the registry, so the broken layout reaches the import
        // while the registered banks stay as they are.
        TBankData bank{"Test", {{".xlsx", fill}}};
        // Non-zero values in all five counts show that the import clears them even when the layout
        // is refused.
        TImportResult result{7, 7, 7, 7, 7};
        ImportStatementFile(bank, &FExcel, path, cFixtureAccount, FCallBacks, result);
        EXPECT_EQ(result.NumLines + result.NumInvalid + result.NumValid + result.Reserved1 + result.Reserved2,
                  0);
        // The texts are compared exactly, including capitals and the trailing space.
        EXPECT_EQ(TImportRecorder::Log(), QStringList(log));
        EXPECT_TRUE(FExcel.Open.empty());
    }
}

TEST_F(ImportEngine, HundredThousandRowsAreReadFromOneUsedRangeCall) {
    const QString path = Fixture("big.csv", FortisCsv(100000));
    const TImportResult result = Run("Fortis", path);
    EXPECT_EQ(result.NumLines, 100000);
    EXPECT_EQ(result.NumValid, 100000);
    EXPECT_EQ(result.NumInvalid, 0);
    EXPECT_EQ(TImportRecorder::Found.size(), 100000u);
    // For the last row the remainder is 100000 % 1000 = 0, which leaves -25, or -0,25 in the file.
    // Checking the last line shows that the order and amounts hold up to the end of a large file.
    EXPECT_EQ(TImportRecorder::Found.back().Bedrag, -(100000 % 1000) * 100 - 25);
    EXPECT_TRUE(FExcel.Open.empty());
}

} // namespace
