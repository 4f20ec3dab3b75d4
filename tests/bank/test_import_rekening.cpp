/*
 * Runs bank statements through the import, from the file on disk to the lines in an account, and
 * checks the counts, the log and the dialog around it. The fixture writes the statement, Run wires
 * a TImportRekening to the bank library, the spreadsheet engine and an account, and the test reads
 * the result from both the run and the account. File times and the clock are injected, so update
 * dates and log names are predictable. The last test stands apart: it checks the question that is
 * asked before an import writes over unsaved edits.
 */
#include "Processes.h"
#include "Screenshots.h"
#include "bank_fixture.h"

#include "Form_ImportRekening2.h"
#include "Unit_Excel.h"
#include "Unit_ExcelAutomation.h"
#include "Unit_Helpers.h"
#include "Unit_ImportRekening.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <map>

// Statement files of both banks run through the real library and the program's own
// spreadsheet engine into the fixture's accounts.
namespace {
// One statement line. Fortis puts Ref in both the transaction number and the detail column, and
// Date in both date columns.
struct TLine {
    const char* Ref;
    const char* Date; // booking date d/mm/yyyy
    const char* Amount;
};

// Automation is constructed from Excel, so Excel has to stay declared before it: members are built
// in declaration order and destroyed in reverse.
class ImportRekening : public BankFixture {
protected:
    void SetUp() override {
        BankFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the bank library.
        ASSERT_TRUE(DLL.LoadBankDLL());
        Output = Dir.path() + QStringLiteral("/OUT");
    }

    // A Fortis statement: header, the lines, then one line of another account.
    QString Fortis(const QString& AName, std::initializer_list<TLine> ALines, bool AForeignLine = true) {
        QByteArray csv =
            "Rekeningnummer;Naam rekening;Rekening tegenpartij;Omzetnummer;Boekingsdatum;Valutadatum;"
            "Bedrag;Munteenheid;Omschrijving;Detail van de omzet\r\n";
        for (const TLine& l : ALines) {
            csv += QByteArray(cZicht) + ";VME;BE12 3456 7890 1234;" + l.Ref + ";" + l.Date + ";" + l.Date +
                   ";" + l.Amount + ";EUR;Overschrijving;Bijdrage " + l.Ref + "\r\n";
        }
        // This line carries another account number, so it is read but counted as invalid. A
        // statement with three lines of its own therefore gives 4 lines read, 3 valid and 1
        // invalid.
        if (AForeignLine) {
            csv += "BE00 1111 2222 3333;VME;;X-1;6/01/2025;;10;EUR;;\r\n";
        }
        const QString path = Dir.filePath(AName);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is flushed and closed when f goes out of scope, so the caller can copy or
        // import the path right away.
        f.write(csv);
        return path;
    }

    // Configures one import, runs it to the end and returns it for inspection. AType decides both
    // the target account and the type the import is told. AExt may be null, which leaves out the
    // extension check; otherwise the run keeps the pointer, so the list must stay alive as long as
    // the run uses it.
    std::unique_ptr<TImportRekening> Run(TTypeRekening AType, const QStringList& AFiles,
                                         const TExtList* AExt) {
        TRekeningList& account = AType == tSpaarRekening ? Context.SpaarRekening() : Context.ZichtRekening();
        auto run = std::make_unique<TImportRekening>(DLL, &Automation, account, AType, VME->Bank());
        run->Files = AFiles;
        run->ValidExtensions = AExt;
        run->OutputFolder = Output;
        run->VMENaam = VME->Naam();
        run->BoekjaarText = Year->BoekJaarAsString(1);
        // The lookup is by bare file name, and at() throws for a name that is not in FileTimes. A
        // test must therefore list each file whose time the import asks for.
        run->FileTime = [this](const QString& APath) { return FileTimes.at(QFileInfo(APath).fileName()); };
        // The fixed moment ends up in the name and the first line of the log file, which a later
        // test compares literally.
        run->Clock = [] { return QDateTime(QDate(2025, 3, 27), QTime(14, 30, 5)); };
        run->ImportFiles();
        return run;
    }

    // Leaves only the wording of the log lines, so that tests can search and slice them as a
    // string list.
    static QStringList Texts(const TImportRekening& ARun) {
        QStringList texts;
        for (const TImportLogLine& l : ARun.Log())
            texts << l.Text;
        return texts;
    }

    QTemporaryDir Dir;
    QString Output;
    TMVBankDLL DLL{BinDir()};
    ExcelApplication Excel;
    TExcelAutomation Automation{Excel};
    std::map<QString, QDateTime> FileTimes;
};
} // namespace

TEST_F(ImportRekening, TwoFilesGetConsecutiveNumbersAndASecondImportAddsNothing) {
    AddTransaction(tZichtRekening, "OLD-1", 10, tBankImport);
    AddTransaction(tZichtRekening, "OLD-2", 20, tBankImport);
    // An earlier update date than both files, so that the move to 10 March further on can be seen.
    Context.ZichtRekening().LoadLaatstBijgewerkt(EncodeDate(2025, 3, 1));
    const QString a = Fortis(
        "a.csv",
        {{"A-1", "5/03/2025", "-12,50"}, {"A-2", "6/03/2025", "100"}, {"A-3", "7/03/2025", "1.234,56"}});
    const QString b = Fortis("b.csv", {{"B-1", "8/03/2025", "7"}, {"B-2", "9/03/2025", "8"}}, false);
    const QString txt = Dir.filePath("c.txt");
    // The copy has valid statement content under another extension, so the extension is the sole
    // ground for refusing it.
    QFile(b).copy(txt);
    // The second file is older than the first: the first one's day counts.
    FileTimes = {{"a.csv", QDateTime(QDate(2025, 3, 10), QTime(9, 0))},
                 {"b.csv", QDateTime(QDate(2025, 3, 5), QTime(9, 0))}};
    const TExtList ext(DLL.GetFileExtensions("Fortis"));
    const QString missing = Dir.filePath("missing.csv");
    // The two refused files stand between the good ones, which shows that a refusal does not end
    // the run and leaves no gap in the numbering. Neither of them has an entry in FileTimes, so
    // asking for their time would throw.
    auto run = Run(tZichtRekening, {a, missing, txt, b}, &ext);

    // File a has three lines of its own and one foreign line, file b two of its own: 3 + 1 + 2 = 6
    // read, of which 5 valid and 1 invalid.
    EXPECT_EQ(run->LinesImported(), 5);
    EXPECT_EQ(run->ValidLines(), 5);
    EXPECT_EQ(run->LinesRead(), 6);
    EXPECT_EQ(run->InvalidLines(), 1);
    EXPECT_EQ(run->ResultText(), QStringLiteral("5 nieuwe verrichtingen geïmporteerd"));
    const TRekeningList& account = Context.ZichtRekening();
    ASSERT_EQ(account.Count(), 7);
    // Two lines were there before the import, so the new ones sit at index 2 to 6 and must carry
    // the numbers 3 to 7 across both files.
    for (int i = 2; i < 7; ++i) {
        EXPECT_EQ(account.Verrichting(i)->DocNr(), i + 1)
            << account.Verrichting(i)->Referentie().toStdString();
    }
    // Index 4 is A-3, whose text 1.234,56 has a point for the thousands and a comma for the
    // decimals: 123456 cents.
    EXPECT_EQ(account.Verrichting(4)->Bedrag(), Currency::FromCents(123456));
    EXPECT_EQ(account.LaatstBijgewerkt(), EncodeDate(2025, 3, 10));
    EXPECT_EQ(account.DefaultFileExt(), QStringLiteral(".csv"));
    const QStringList log = Texts(*run);
    EXPECT_TRUE(log.contains(
        QStringLiteral("Bestand \"%1\" kan niet worden geïmporteerd - locatie niet gevonden").arg(missing)));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Bestand \"%1\" kan niet worden geïmporteerd - .txt is geen geldig bestand")
            .arg(txt)));
    // The summary is put ahead of the messages per file, although its totals are known only after
    // the last file.
    EXPECT_EQ(log.mid(0, 6),
              QStringList({"Samenvatting: ", "Totaal aantal lijnen gelezen: 6", "Aantal geldige lijnen: 5",
                           "Aantal Ongeldig: 1", "Aantal reeds bestaand: 0", "Aantal geïmporteerd: 5"}));
    EXPECT_TRUE(log.contains(QString(67, QLatin1Char('-'))));

    // The same file again, dated before the account's last update.
    FileTimes["a.csv"] = QDateTime(QDate(2025, 3, 2), QTime(9, 0));
    auto again = Run(tZichtRekening, {a}, &ext);
    EXPECT_EQ(again->LinesImported(), 0);
    // The three lines are still valid the second time; they are reported as existing instead of
    // imported.
    EXPECT_EQ(again->ValidLines(), 3);
    EXPECT_EQ(
        again->ResultText(),
        QStringLiteral("Geen nieuwe verrichtingen gevonden\n\n3 reeds bestaande verrichtingen gevonden"));
    EXPECT_EQ(account.Count(), 7);
    // The file is dated 2 March, but the update date must not move back from 10 March.
    EXPECT_EQ(account.LaatstBijgewerkt(), EncodeDate(2025, 3, 10));
    EXPECT_EQ(again->LatestDate(), EncodeDate(2025, 3, 10));
}

TEST_F(ImportRekening, ArgentaWorkbookIntoTheSavingsAccountAndATextFileReachesTheLibrary) {
    // Must come before Run, which passes the bank of VME to the import when it creates it.
    VME->SetBank(QStringLiteral("Argenta"));
    Workbook wb = Excel.Workbooks().Add();
    // The array is addressed from 1, like the range it is written to: row 1 holds the titles, rows
    // 2 and 3 the transactions.
    VariantArray cells(3, 11);
    const char* titles[] = {
        "Rekening", "Boekdatum",         "Valutadatum",          "Referentie",       "Beschrijving", "Bedrag",
        "Munt",     "Verrichtingsdatum", "Rekening tegenpartij", "Naam tegenpartij", "Mededeling"};
    for (int c = 1; c <= 11; ++c)
        cells(1, c) = Variant(QString::fromLatin1(titles[c - 1]));
    for (int r = 2; r <= 3; ++r) {
        cells(r, 1) = Variant(QString::fromLatin1(cSpaar));
        // Dates go in as date values and amounts as numbers, so this test does not depend on
        // parsing text as the semicolon statement does.
        cells(r, 2) = Variant::FromDate(EncodeDate(2025, 6, 2));
        cells(r, 3) = Variant::FromDate(EncodeDate(2025, 6, 1));
        cells(r, 4) = Variant(QStringLiteral("SP-%1").arg(r));
        cells(r, 5) = Variant("Interest");
        // Row 2 is 2,50 and row 3 is 100,00; the references become SP-2 and SP-3 after the row
        // number.
        cells(r, 6) = Variant(r == 2 ? 2.5 : 100.0);
        cells(r, 7) = Variant("EUR");
        cells(r, 8) = Variant::FromDate(EncodeDate(2025, 6, 3));
        cells(r, 9) = Variant(QString::fromLatin1(cZicht));
        cells(r, 10) = Variant("VME");
        cells(r, 11) = Variant("Rente");
    }
    wb.Worksheets(1).Range(1, 1, 3, 11).SetValues(cells);
    const QString xlsx = Dir.filePath("spaar.xlsx");
    wb.SaveCopyAs(xlsx);
    // The saved copy is complete before this point; the workbook is closed so that the import
    // opens the file itself through the same engine.
    wb.Close();
    const QString txt = Dir.filePath("spaar.txt");
    QFile(xlsx).copy(txt);
    // Both names are listed because without an extension list the text file is not stopped before
    // the library, and an unlisted name would throw.
    FileTimes = {{"spaar.xlsx", QDateTime(QDate(2025, 6, 4), QTime(8, 0))},
                 {"spaar.txt", QDateTime(QDate(2025, 6, 4), QTime(8, 0))}};

    auto run = Run(tSpaarRekening, {xlsx, txt}, nullptr);
    EXPECT_EQ(run->LinesImported(), 2);
    EXPECT_EQ(Context.SpaarRekening().Count(), 2);
    EXPECT_EQ(Context.SpaarRekening().Verrichting(1)->DocNr(), 2);
    // The current account is the counterparty in these rows, but an import into savings adds no
    // mirror line there.
    EXPECT_EQ(Context.ZichtRekening().Count(), 0);
    const QStringList log = Texts(*run);
    // No extension check of its own: the library answers for the text file.
    const int txtHead = log.indexOf(QStringLiteral("Importeren bestand : ") + txt);
    ASSERT_GE(txtHead, 0);
    // Guards the access to the line after the heading, where the answer of the library is
    // expected.
    ASSERT_GT(log.size(), txtHead + 1);
    EXPECT_TRUE(log[txtHead + 1].contains(QStringLiteral("extensie (.txt) niet Ok")))
        << log[txtHead + 1].toStdString();
}

// An unreadable file must leave no trace: no lines, no update date and no write, only an
// explanation in the log.
TEST_F(ImportRekening, AFileTheLibraryCannotReadChangesNothing) {
    VME->SetBank(QStringLiteral("Argenta"));
    const QString broken = Dir.filePath("broken.xlsx");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Name and extension are acceptable and only the content is wrong, so the failure has to come
    // from reading the file.
    f.write("PK\x03\x04 not a workbook");
    // Closed explicitly because f lives until the end of the test, and buffered bytes might
    // otherwise not be on disk when the import reads them.
    f.close();
    FileTimes = {{"broken.xlsx", QDateTime(QDate(2025, 6, 4), QTime(8, 0))}};
    auto run = Run(tZichtRekening, {broken}, nullptr);
    EXPECT_EQ(Context.ZichtRekening().Count(), 0);
    EXPECT_EQ(run->ResultText(), QStringLiteral("Geen verrichtingen gevonden"));
    // Zero means the account was never updated; the file time of 4 June must not be taken over
    // when nothing was read.
    EXPECT_EQ(Context.ZichtRekening().LaatstBijgewerkt(), 0);
    EXPECT_TRUE(Context.Writes.empty());
    // The library said why.
    const QStringList log = Texts(*run);
    const int head = log.indexOf(QStringLiteral("Importeren bestand : ") + broken);
    ASSERT_GE(head, 0);
    EXPECT_FALSE(log[head + 1].isEmpty());
}

TEST_F(ImportRekening, TheLogFileIsNamedByTheMomentWrittenInUtf8AndOldLogsGo) {
    const QString folder = Output + QStringLiteral("/LOG");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Taken from the real clock, not from the fixed one that Run injects, because the file system
    // stamps new files with real time.
    const QDateTime old = QDateTime::currentDateTime().addMonths(-4);
    auto oldFile = [&](const QString& AName) {
        QFile f(folder + QLatin1Char('/') + AName);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.setFileTime(old, QFileDevice::FileModificationTime);
        // Not every file system lets the birth time be set, and the result is not looked at here;
        // the check near the end asks what the file really got.
        f.setFileTime(old, QFileDevice::FileBirthTime);
        return f.fileName();
    };
    const QString oldLog = oldFile(QStringLiteral("20241101101010_ImportZichtRekening_Log.rtf"));
    const QString otherName = oldFile(QStringLiteral("notities.rtf"));
    const QString recent = folder + QStringLiteral("/20250301101010_ImportSpaarRekening_Log.rtf");
    // A log name with a fresh file: together with the old log and the old file under another name,
    // it separates the two conditions for clean-up, name and age.
    QFile(otherName).copy(recent);
    QFile r(recent);
    // QFile can set a file time only while the file is open.
    ASSERT_TRUE(r.open(QIODevice::ReadWrite));
    r.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    r.close();

    const QString a = Fortis("a.csv", {{"A-1", "5/03/2025", "-12,50"}});
    FileTimes = {{"a.csv", QDateTime(QDate(2025, 3, 10), QTime(9, 0))}};
    auto run = Run(tZichtRekening, {a}, nullptr);
    // The name starts with the injected moment, 27 March 2025 14:30:05, written as 20250327143005,
    // followed by the kind of account.
    EXPECT_EQ(run->LogFileName(), QStringLiteral("20250327143005_ImportZichtRekening_Log.rtf"));
    QFile log(folder + QLatin1Char('/') + run->LogFileName());
    // It names accounts and payers: for the user alone.
    EXPECT_EQ(log.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The head of the log takes three lines and a blank one, so the summary starts at index 4. The
    // dialog test further on relies on this when it drops the first four lines.
    EXPECT_EQ(lines[0].toStdString(), "Logbestand Import ZichtRekening - 27/3/2025 14:30:05");
    EXPECT_EQ(lines[1], QStringLiteral("Residentie: Residentie Zonneweg"));
    EXPECT_EQ(lines[2], QStringLiteral("Boekjaar 01/01/2025-31/12/2025"));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QStringLiteral("Samenvatting: "));
    EXPECT_TRUE(text.contains(QStringLiteral("Aantal geïmporteerd: 1")));

    // Removal is checked only when the birth time is missing or was really set back. Where the
    // file system kept the true creation time, the old log still looks new and nothing can be
    // expected of it.
    if (!QFileInfo(oldLog).birthTime().isValid() || QFileInfo(oldLog).birthTime() < old.addSecs(60)) {
        EXPECT_FALSE(QFileInfo::exists(oldLog));
    }
    EXPECT_TRUE(QFileInfo::exists(otherName)); // no "Log" in its name
    EXPECT_TRUE(QFileInfo::exists(recent));
}

TEST_F(ImportRekening, TheDialogShowsOneFileWithoutTheFileGauge) {
    const QString a = Fortis("a.csv", {{"A-1", "5/03/2025", "-12,50"}, {"A-2", "6/03/2025", "1.250"}});
    TExtList ext(DLL.GetFileExtensions("Fortis"));
    TFormImportRekening2 dialog(DLL, &Automation, Context.ZichtRekening(), tZichtRekening, VME->Bank());
    dialog.Run().Files = {a};
    dialog.Run().ValidExtensions = &ext;
    dialog.Run().OutputFolder = Output;
    dialog.Run().VMENaam = VME->Naam();
    dialog.Run().BoekjaarText = Year->BoekJaarAsString(1);
    dialog.Run().FileTime = [](const QString&) { return QDateTime(QDate(2025, 3, 10), QTime(9, 0)); };
    // Children of a hidden window report isVisible as false, so without show the check on pnlFile
    // would prove nothing and the one on btnLog would fail.
    dialog.show();
    dialog.ImportFiles();
    EXPECT_TRUE(dialog.Finished());
    EXPECT_FALSE(dialog.pnlFile->isVisible());
    EXPECT_EQ(dialog.lblHeader->text(), QStringLiteral("Import Zichtrekening"));
    EXPECT_EQ(dialog.pnlResult->text(), QStringLiteral("2 nieuwe verrichtingen geïmporteerd"));
    EXPECT_TRUE(dialog.btnOk->isEnabled());
    EXPECT_TRUE(dialog.btnLog->isVisible());
    // Compared with its own maximum, so the check holds whatever scale the gauge uses.
    EXPECT_EQ(dialog.Gauge1->value(), dialog.Gauge1->maximum());
    EXPECT_TRUE(dialog.RichEdit->toPlainText().contains(QStringLiteral("Importeren bestand : ") + a));
    SaveShot(dialog, QStringLiteral("import-dialog-one-file"));
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

namespace {
// Counts the paintings of a widget.
struct PaintCounter : QObject {
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* AEvent) override {
        Paints += AEvent->type() == QEvent::Paint ? 1 : 0;
        // False passes the event on, so the widget still paints itself; the filter only counts.
        return false;
    }
};
} // namespace

// A long statement through the dialog: while the library reads it the log fills line by
// line and the window paints; at the end the summary stands on top of the same lines the
// log file holds.
TEST_F(ImportRekening, TheDialogsLogFillsAndRepaintsWhileTheStatementIsRead) {
    // Long enough for the window to get several turns while the library is reading; with a few
    // lines the import could be over before the first look.
    constexpr int cLines = 20000;
    QByteArray csv =
        "Rekeningnummer;Naam rekening;Rekening tegenpartij;Omzetnummer;Boekingsdatum;Valutadatum;"
        "Bedrag;Munteenheid;Omschrijving;Detail van de omzet\r\n";
    for (int i = 1; i <= cLines; ++i) {
        csv += QByteArray(cZicht) + ";VME;BE12 3456 7890 1234;L-" + QByteArray::number(i) + ";" +
               QByteArray::number(i % 28 + 1) + "/03/2025;;" + QByteArray::number(i) + ",25;EUR;;\r\n";
    }
    const QString path = Dir.filePath(QStringLiteral("long.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv);
    f.close();

    TFormImportRekening2 dialog(DLL, &Automation, Context.ZichtRekening(), tZichtRekening, VME->Bank());
    dialog.Run().Files = {path};
    dialog.Run().OutputFolder = Output;
    dialog.Run().FileTime = [](const QString&) { return QDateTime(QDate(2025, 3, 30), QTime(9, 0)); };
    dialog.resize(760, 620);
    dialog.show();
    PaintCounter painted;
    // A scroll area paints its content on the viewport, so the filter has to sit there and not on
    // RichEdit itself.
    dialog.RichEdit->viewport()->installEventFilter(&painted);
    // What the user sees each time the window gets its turn while the import runs.
    std::vector<int> logLines;
    int paintsWhileRunning = 0;
    QTimer look;
    // A timer with interval 0 fires each time the event loop gets a turn. ImportFiles is called
    // directly, so this runs only if the import itself lets events through. Looks after the finish
    // are skipped, since the summary would then be counted as progress.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (dialog.Finished()) return;
        // An empty document still has one block, so that one is taken off while there is no text:
        // an empty log counts as 0.
        logLines.push_back(dialog.RichEdit->document()->blockCount() -
                           (dialog.RichEdit->toPlainText().isEmpty()));
        paintsWhileRunning = painted.Paints;
        if (logLines.size() == 2) SaveShot(&dialog, QStringLiteral("import-dialog-during"));
    });
    look.start(0);
    dialog.ImportFiles();
    look.stop();
    ASSERT_TRUE(dialog.Finished());
    EXPECT_EQ(dialog.LinesImported(), cLines);

    const int shownWhileRunning = logLines.empty() ? 0 : *std::max_element(logLines.begin(), logLines.end());
    EXPECT_GT(shownWhileRunning, 1) << "the log stayed empty while the lines were read";
    // The highest count seen must lie between 2 and 19999.
    EXPECT_LT(shownWhileRunning, cLines);
    EXPECT_GT(paintsWhileRunning, 1) << "the log was not painted while the lines were read";

    const QStringList shown = dialog.RichEdit->toPlainText().split(QLatin1Char('\n'));
    // The head with the moment and its blank line is cut off with mid(4), so the current time
    // passed to LogText does not matter and both lists start at the summary.
    const QStringList file =
        dialog.Run().LogText(QDateTime::currentDateTime()).split(QLatin1Char('\n')).mid(4);
    EXPECT_EQ(shown.value(0), QStringLiteral("Samenvatting: "));
    EXPECT_EQ(shown.value(5), QStringLiteral("    Aantal geïmporteerd: 20000"));
    EXPECT_EQ(shown.value(7), QStringLiteral("\u2022 Importeren bestand : ") + path);
    EXPECT_EQ(shown.size() + 1, file.size()); // the file ends with a line break
    // Compared from index 8, after the heading of the file, and without the last element, which is
    // the empty string behind the final line break.
    EXPECT_EQ(shown.mid(8), file.mid(8, shown.size() - 8));
    SaveShot(&dialog, QStringLiteral("import-dialog-after"));
}

// The import writes its whole account at once: unsaved edits of that account go first with the
// central save, wait with the import, or keep the import from running; edits of the other
// account, or none, let it write at once without a question.
TEST(ImportWrite, AsksForTheSaveOnlyOverUnsavedEditsOfItsAccount) {
    // Pending is what the context has unsaved, Answer the button the user presses, and the last
    // two fields are the expected decision and whether the save was started. The row "Ja, the
    // account stays unsaved" has a save that reports success but leaves the flag up: that must
    // still stop the import.
    struct TCase {
        const char* Name;
        TTypeRekening Type;
        TSaveOptions Pending;
        int Answer;      // 0: no question expected
        bool Saves;      // the save succeeds
        bool LeavesFlag; // the save leaves the account's flag up
        TImportWrite Expected;
        bool SaveRuns;
    };
    const TCase cases[] = {
        {"nothing pending", tZichtRekening, {}, 0, true, false, TImportWrite::AtOnce, false},
        {"payment lines only",
         tZichtRekening,
         {soBetalingsOverzicht, soOpvraging},
         0,
         true,
         false,
         TImportWrite::AtOnce,
         false},
        {"the other account", tSpaarRekening, {soZichtRekening}, 0, true, false, TImportWrite::AtOnce, false},
        {"Ja, saved", tZichtRekening, {soZichtRekening}, mrYes, true, false, TImportWrite::AtOnce, true},
        {"Ja, savings, saved",
         tSpaarRekening,
         {soSpaarrekening},
         mrYes,
         true,
         false,
         TImportWrite::AtOnce,
         true},
        {"Ja, the save fails",
         tZichtRekening,
         {soZichtRekening},
         mrYes,
         false,
         false,
         TImportWrite::Nothing,
         true},
        {"Ja, the account stays unsaved",
         tZichtRekening,
         {soZichtRekening},
         mrYes,
         true,
         true,
         TImportWrite::Nothing,
         true},
        {"Nee", tZichtRekening, {soZichtRekening}, mrNo, true, false, TImportWrite::WithTheRest, false},
        {"Annuleren", tSpaarRekening, {soSpaarrekening}, mrCancel, true, false, TImportWrite::Nothing, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingContext context;
        // Here Saved is filled beforehand: the marks stand for edits that wait for the central
        // save.
        context.Saved = c.Pending;
        TScriptedMessageService messages;
        // An answer is prepared only where a question is expected; the number of requests is
        // checked afterwards for both situations.
        if (c.Answer != 0) messages.Answer(c.Answer);
        bool saveRan = false;
        // The callback plays the central save: it notes that it ran, clears the marks or puts them
        // back, and returns its success. AskImportWrite can therefore look at both the result and
        // the flags.
        const TImportWrite write = AskImportWrite(context, c.Type, [&] {
            saveRan = true;
            context.Saved = c.LeavesFlag ? c.Pending : TSaveOptions{};
            return c.Saves;
        });
        EXPECT_EQ(int(write), int(c.Expected));
        EXPECT_EQ(saveRan, c.SaveRuns);
        ASSERT_EQ(messages.Requests().size(), c.Answer != 0 ? 1 : 0);
        if (c.Answer != 0) {
            const TMessageRequest& asked = messages.Requests()[0];
            EXPECT_EQ(asked.Title, QStringLiteral("Wijzigingen opslaan?"));
            EXPECT_TRUE(asked.Text.startsWith(c.Type == tSpaarRekening
                                                  ? QStringLiteral("De spaarrekening heeft")
                                                  : QStringLiteral("De zichtrekening heeft")))
                << asked.Text.toStdString();
            EXPECT_EQ(asked.Buttons, Buttons(mbYes, mbNo, mbCancel));
        }
    }
}
