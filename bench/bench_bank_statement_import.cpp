// A 50 000-line statement imported the way the import dialog does it (the library
// through the program's binding and callbacks, the account list, the document numbers)
// into a current account that already holds 20 000 transactions, and the account saved
// into its workbook. Beside it the library alone on the same file, the callbacks doing
// nothing: the program's own part is the difference. And the whole menu command as the
// user runs it: the real main window on the demo association, " &ZichtRekening..." with
// the import dialog shown and its event loop running, the log filled, "Ok" pressed as
// soon as it is enabled and the account saved; with the time inside the dialog's event
// loop, the longest time the window went without painting, and the paintings counted.
// With MERVALO_SCREENSHOT_DIR set the dialog's picture is taken halfway and at the end.
// Then what the user does after an import, on accounts of 12 500, 25 000 and 50 000
// lines, in two shapes: the demo's few owners, each of whom gets thousands of the lines,
// and 200 owners with 20 000 payment lines besides: the summary refresh that follows
// every booking, "Update Balansen" assigning every imported line to its owner by his
// account number, docking the payment overview and the account overview, a manual bank
// transaction on the association's own record, its split over the owners from the line
// menu of the payment overview, a financial entry for an owner, the save of the account,
// the owners and the payment overviews, and the same statement imported again with
// another description on every line; each with its growth from 12 500 to 50 000 lines.

#include "DemoData.h"
#include "Form_BankVerrichting.h"
#include "Form_BetalingsOverzicht.h"
#include "Form_ImportRekening2.h"
#include "Form_IngaveFinancieel.h"
#include "Form_RekeningOverzicht.h"
#include "Form_UpdateBetalingsoverzicht.h"
#include "Form_Verdeling.h"
#include "GeneratedYear.h"
#include "UnitMain.h"
#include "Unit_BetalingsLijnPopup.h"
#include "Unit_Config.h"
#include "Unit_Eigenaars.h"
#include "Unit_ExcelAutomation.h"
#include "Unit_ExcelJson.h"
#include "Unit_GrootBoek.h"
#include "Unit_ImportRekening.h"
#include "Unit_Leveranciers.h"
#include "Unit_ProgramContext.h"
#include "Unit_ProgramServices.h"
#include "Unit_RekeningList.h"
#include "Unit_RekeningOverzichtDB.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"
#include "Unit_YearTables.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <valgrind/callgrind.h>
#include <vector>

namespace {

constexpr int cExisting = 20000;

// The figures for scripts/bench, in seconds a run (0 while not measured).
double gLibrarySeconds = 0;
double gDialogImportSeconds = 0;
double gDialogSaveSeconds = 0;
double gCommandSeconds = 0;
double gLoopSeconds = 0;
double gLongestUnpaintedMs = -1;
bool gFailed = false;
const QString cAccount = QStringLiteral("BE68 5390 0754 7034");

QString SourceDir() {
    const QString dir = qEnvironmentVariable("MERVALO_SOURCE_DIR");
    return dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/..") : dir;
}

QString LibraryDir() {
    const QString dir = qEnvironmentVariable("MERVALO_BIN_DIR");
    return dir.isEmpty()
               ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../build/bin")
               : dir;
}

// ADescription: the bank's word for the kind of line; a download in another language
// writes another one on every line, which makes every line new to the account.
// ACounterparty gives line i's counterparty account.
QByteArray Statement(int ALines, const QString& AAccount = cAccount,
                     const QByteArray& ADescription = "Overschrijving",
                     const std::function<QByteArray(int)>& ACounterparty = {}) {
    QByteArray out =
        "Rekeningnummer;Naam rekening;Rekening tegenpartij;Omzetnummer;Boekingsdatum;Valutadatum;"
        "Bedrag;Munteenheid;Omschrijving;Detail van de omzet\r\n";
    for (int i = 1; i <= ALines; ++i) {
        const QByteArray date =
            QByteArray::number(i % 28 + 1) + "/" + QByteArray::number(i % 12 + 1) + "/2025";
        const QByteArray counterparty = ACounterparty ? ACounterparty(i) : QByteArray("BE12-3456-7890-1234");
        out += AAccount.toLatin1() + ";VME;" + counterparty + ";ST-" + QByteArray::number(i) + ";" + date +
               ";" + date + ";" + QByteArray::number(i % 1000) + ",25;EUR;" + ADescription +
               ";Bijdrage werkingsfonds " + QByteArray::number(i) + "\r\n";
    }
    return out;
}

struct TNoTarget : IVerrichtingTarget, IBankImportDialog {
    bool VerrichtingExists(const TVerrichting&) const override { return false; }
    void AddVerrichting(std::unique_ptr<TVerrichting>) override {}
    void SetLinesRead(int) override {}
    void SetTotalLines(int) override {}
    void SetGaugeMax(int) override {}
    void SetGaugePosition(int) override {}
    void AddGauge(int) override {}
    void AppendLog(const QString&) override {}
    void RepaintCounters() override {}
};

// The year's workbooks of one association open in their slots, its current account
// holding cExisting transactions, the library bound and the statement on disk.
struct TBankBench {
    TProgramContext Context;
    ExcelApplication Excel;
    TExcelAutomation Automation{Excel};
    QTemporaryDir Dir;
    TWorkBookSlots Slots{Excel, TDataFolders(Dir.filePath(QStringLiteral("Database")), Dir.path()), QString(),
                         Context};
    TSlotTableHooks Hooks{Slots};
    TMVBankDLL DLL{LibraryDir()};
    TBoekjaar* Year = nullptr;
    QString StatementPath;
    int Lines = 0;

    explicit TBankBench(int ALines) : Lines(ALines) {
        Slots.SetTempDir(Dir.path());
        Context.SetWorkbookWrites(&Slots);
        Year = AddActiveAssociation(Context, QStringLiteral("VME Benchmark"));
        TVME* vme = Context.ActiveVME();
        vme->SetBank(QStringLiteral("Fortis"));
        vme->SetIBANZicht(cAccount);
        const std::pair<TDataBaseFile, const char*> files[] = {
            {dbMaindata, "DB_VME_MainData_Template"},
            {dbRekeningOverzicht, "DB_RekeningOverzicht_TEMPLATE"},
            {dbBetalingsOverzicht, "DB_BetalingsOverzicht_TEMPLATE"}};
        for (const auto& [kind, source] : files) {
            const QString path = Slots.Folders().GetFullDBPath(kind, vme, Year);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(SourceDir() + QStringLiteral("/templates/") + QLatin1String(source) +
                       QStringLiteral(".json"));
            if (!file.open(QIODevice::ReadOnly))
                throw EMervaloError(QStringLiteral("no template ") + file.fileName());
            Workbook wb = WorkbookFromJson(Excel, QJsonDocument::fromJson(file.readAll()).object());
            wb.SaveCopyAs(path);
            wb.Close();
        }
        if (!Slots.OpenBoekjaarWorkBooks(0))
            throw EMervaloError(QStringLiteral("the year's workbooks did not open"));
        if (!DLL.LoadBankDLL()) throw EMervaloError(QStringLiteral("no import library in ") + LibraryDir());
        TRekeningList& account = Context.ZichtRekening();
        account.SetRekeningNummer(cAccount);
        for (int i = 1; i <= cExisting; ++i) {
            auto v = std::make_unique<TVerrichting>(i);
            v->SetReferentie(QStringLiteral("OLD-%1").arg(i));
            v->SetBedrag(Currency::FromCents(i));
            v->SetBoekDatum(EncodeDate(2025, i % 12 + 1, i % 28 + 1));
            v->SetTypeVerrichting(tBankImport);
            account.AddVerrichting(std::move(v));
        }
        StatementPath = Dir.filePath(QStringLiteral("statement.csv"));
        QFile f(StatementPath);
        f.open(QIODevice::WriteOnly);
        f.write(Statement(ALines));
    }

    // Back to the transactions the account held before the run (the save sorts them).
    void Reset() {
        TRekeningList& account = Context.ZichtRekening();
        for (int i = account.Count() - 1; i >= 0; --i) {
            if (account.Verrichting(i)->Referentie().startsWith(QLatin1String("ST-"))) account.Delete(i);
        }
    }
};

// One binding of the library answers its callbacks in a process: the window's own
// needs this bench gone first.
std::unique_ptr<TBankBench>& BankBench() {
    static std::unique_ptr<TBankBench> bench;
    return bench;
}

TBankBench& Bench(int ALines) {
    if (!BankBench()) BankBench() = std::make_unique<TBankBench>(ALines);
    return *BankBench();
}

void BM_LibraryAlone(benchmark::State& AState) {
    TBankBench& b = Bench(static_cast<int>(AState.range(0)));
    TNoTarget none;
    double seconds = 0;
    for (auto _ : AState) {
        QElapsedTimer clock;
        clock.start();
        b.DLL.SetImportDialog(&none);
        b.DLL.SetDLLRekList(&none);
        const TImportResult r =
            b.DLL.ImportBankFile(QStringLiteral("Fortis"), &b.Automation, b.StatementPath, cAccount);
        b.DLL.SetImportDialog(nullptr);
        b.DLL.SetDLLRekList(nullptr);
        seconds += clock.nsecsElapsed() / 1e9;
        if (r.NumValid != b.Lines) {
            gFailed = true;
            AState.SkipWithError("not every line was valid");
            break;
        }
    }
    gLibrarySeconds = seconds / static_cast<double>(AState.iterations());
    AState.counters["lines/s"] = benchmark::Counter(b.Lines, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImportThroughTheDialogsPath(benchmark::State& AState) {
    TBankBench& b = Bench(static_cast<int>(AState.range(0)));
    double importSeconds = 0;
    double saveSeconds = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        b.Reset();
        AState.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        TImportRekening run(b.DLL, &b.Automation, b.Context.ZichtRekening(), tZichtRekening,
                            QStringLiteral("Fortis"));
        run.Files = {b.StatementPath};
        run.ImportFiles();
        importSeconds += clock.nsecsElapsed() / 1e9;
        if (run.LinesImported() != b.Lines || b.Context.ZichtRekening().Count() != cExisting + b.Lines) {
            fprintf(stderr, "imported %d, account %d, valid %d\n", run.LinesImported(),
                    b.Context.ZichtRekening().Count(), run.ValidLines());
            gFailed = true;
            AState.SkipWithError("not every line was imported");
            break;
        }
        clock.restart();
        if (!SaveRekeningToDB(b.Slots, *b.Year, tZichtRekening, true, b.Hooks)) {
            gFailed = true;
            AState.SkipWithError("the account was not saved");
            break;
        }
        saveSeconds += clock.nsecsElapsed() / 1e9;
    }
    const double n = static_cast<double>(AState.iterations());
    AState.counters["import s"] = importSeconds / n;
    AState.counters["import lines/s"] = importSeconds > 0 ? b.Lines * n / importSeconds : 0;
    AState.counters["save s"] = saveSeconds / n;
    gDialogImportSeconds = importSeconds / n;
    gDialogSaveSeconds = saveSeconds / n;
}

BENCHMARK(BM_LibraryAlone)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportThroughTheDialogsPath)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The demo installation the program finds through its environment, and the real main
// window on it with the bank the library knows.
struct TWindowBench {
    QTemporaryDir Root;
    QString Bin = LibraryDir();
    std::unique_ptr<TFormMain> Form;
    QString StatementPath;

    explicit TWindowBench(int ALines) {
        const QString data = Root.filePath(QStringLiteral("var/Mervalo"));
        for (const char* dir : {"opt/Mervalo", "var/Mervalo", "home/Mervalo"})
            QDir().mkpath(Root.filePath(dir));
        QFile::link(Bin + QStringLiteral("/Templates"), data + QStringLiteral("/Templates"));
        QFile::link(Bin + QStringLiteral("/Repository"), data + QStringLiteral("/Repository"));
        QFile ini(Root.filePath(QStringLiteral("home/Mervalo/Mervalo.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[General]\nShowVMEs@Startup=0\nDefaultVME=1\n");
        ini.close();
        for (auto [key, dir] : {std::pair{"MERVALO_INSTALL_DIR", "/opt/Mervalo"},
                                {"MERVALO_PROGRAM_FILES", "/opt"},
                                {"MERVALO_COMMON_APPDATA", "/var"},
                                {"XDG_DATA_HOME", "/home"}}) {
            qputenv(key, (Root.path() + QLatin1String(dir)).toLocal8Bit());
        }
        QString report;
        if (!BuildDemoData(data + QStringLiteral("/Database"), Bin + QStringLiteral("/Templates"),
                           DefaultDataWorkbookPassword(), report)) {
            throw EMervaloError(report);
        }
        Form = std::make_unique<TFormMain>(std::make_unique<TProgramServices>(Bin));
        Form->FormCreate();
        Form->resize(1024, 768);
        Form->show();
        Form->FormShow();
        if (!Form->ActiveVME()) throw EMervaloError(QStringLiteral("the demo did not open"));
        Form->ActiveVME()->SetBank(QStringLiteral("Fortis"));
        StatementPath = Root.filePath(QStringLiteral("statement.csv"));
        QFile f(StatementPath);
        f.open(QIODevice::WriteOnly);
        f.write(Statement(ALines, Form->ActiveVME()->IBANZicht()));
        Form->BankUI.ChooseFiles = [this](const TStatementFileChoice&) -> std::optional<QStringList> {
            return QStringList{StatementPath};
        };
    }
    // Back to the demo's own transactions, in one pass: the save sorted the account, so the
    // imported lines are spread over it.
    void Reset() {
        TRekeningList& account = Form->ZichtRekening();
        std::vector<std::unique_ptr<TVerrichting>> all;
        account.ExtractAll(all);
        for (auto& v : all) {
            if (!v->Referentie().startsWith(QLatin1String("ST-"))) account.AddVerrichting(std::move(v));
        }
    }
};

// The paintings of the import dialog and the longest stretch without one while it runs.
struct TPaintWatch : QObject {
    QWidget* Dialog = nullptr;
    QElapsedTimer Clock;
    qint64 Last = -1;
    qint64 LongestGap = 0;
    int Paints = 0;
    bool Running = false;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override {
        if (Running && AEvent->type() == QEvent::Paint && Dialog) {
            auto* widget = qobject_cast<QWidget*>(AObject);
            if (widget && (widget == Dialog || Dialog->isAncestorOf(widget))) {
                Tick();
                ++Paints;
            }
        }
        return false;
    }
    void Tick() {
        const qint64 now = Clock.elapsed();
        if (Last >= 0) LongestGap = std::max(LongestGap, now - Last);
        Last = now;
    }
};

// Held until main lets it go, while the application still stands: a window outlives
// its application only to crash the program at exit.
std::unique_ptr<TWindowBench>& WindowBench() {
    static std::unique_ptr<TWindowBench> bench;
    return bench;
}

void BM_WholeMenuCommand(benchmark::State& AState) {
    BankBench().reset();
    if (!WindowBench()) WindowBench() = std::make_unique<TWindowBench>(static_cast<int>(AState.range(0)));
    TWindowBench& b = *WindowBench();
    const int lines = static_cast<int>(AState.range(0));
    const QString shots = qEnvironmentVariable("MERVALO_SCREENSHOT_DIR");
    double commandSeconds = 0, loopSeconds = 0, gap = 0;
    int paints = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        b.Reset();
        const int before = b.Form->ZichtRekening().Count();
        AState.ResumeTiming();
        TPaintWatch watch;
        QElapsedTimer command;
        command.start();
        b.Form->RunDialog = [&](QDialog& ADialog) {
            auto* dialog = qobject_cast<TFormImportRekening2*>(&ADialog);
            watch.Dialog = dialog;
            QElapsedTimer loop;
            // "Ok" is pressed as the user would, once the run has enabled it.
            QTimer ok;
            bool halfway = false;
            QObject::connect(&ok, &QTimer::timeout, [&] {
                if (!dialog) return;
                if (!halfway && !shots.isEmpty() &&
                    dialog->lblLines->text().section(QLatin1Char(' '), 0, 0).toInt() >= lines / 2) {
                    halfway = true;
                    dialog->grab().save(shots + QStringLiteral("/import-50000-during.png"));
                }
                if (dialog->Finished() && dialog->btnOk->isEnabled()) {
                    watch.Tick(); // the stretch up to the end of the run counts too
                    watch.Running = false;
                    loopSeconds += loop.nsecsElapsed() / 1e9;
                    if (!shots.isEmpty())
                        dialog->grab().save(shots + QStringLiteral("/import-50000-after.png"));
                    ok.stop();
                    dialog->btnOk->click();
                }
            });
            ok.start(5);
            watch.Clock.start();
            watch.Running = true;
            loop.start();
            return ADialog.exec();
        };
        qApp->installEventFilter(&watch);
        b.Form->MenuAction(QStringLiteral("mnu_UpdateZichtRekeningClick"))->trigger();
        qApp->removeEventFilter(&watch);
        commandSeconds += command.nsecsElapsed() / 1e9;
        gap = std::max(gap, double(watch.LongestGap));
        paints += watch.Paints;
        if (b.Form->ZichtRekening().Count() != before + lines) {
            gFailed = true;
            AState.SkipWithError("not every line was imported and saved");
            break;
        }
    }
    const double n = static_cast<double>(AState.iterations());
    AState.counters["command s"] = commandSeconds / n;
    AState.counters["dialog loop s"] = loopSeconds / n;
    AState.counters["longest unpainted ms"] = gap;
    AState.counters["paints"] = paints / n;
    gCommandSeconds = commandSeconds / n;
    gLoopSeconds = loopSeconds / n;
    gLongestUnpaintedMs = gap;
}
BENCHMARK(BM_WholeMenuCommand)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What follows an import, by account size: seconds of each step.
struct TAfterImport {
    double Import = 0;
    double SummaryRefresh = 0;
    double Assignment = 0;
    double SummaryAssigned = 0;
    double DockPayments = 0;
    double DockAccount = 0;
    double BankTransaction = 0;
    double Split = 0;
    double FinancialEntry = 0;
    double Save = 0;
    double ReimportChanged = 0;
};
// By shape, the number of owners the lines go to (the demo's own few, or cOwners), then
// by account size.
std::map<int, std::map<int, TAfterImport>> gAfter;

constexpr int cOwners = 200;
constexpr int cPaymentLines = 20000;

// The account number of the owner at AIndex among those the benchmark adds.
QByteArray OwnerAccount(int AIndex) {
    return "BE71" + QByteArray::number(AIndex).rightJustified(12, '0');
}

// The owners the demo lacks, up to cOwners, each with an account number of his own and
// sharing cPaymentLines payment lines of the current account's journal among them all.
// Answers how many were added.
int AddOwnersAndPaymentLines(TFormMain& AForm) {
    TEigenaars& owners = AForm.Eigenaars();
    const int added = cOwners - owners.Count();
    for (int i = owners.Count(); i < cOwners; ++i) {
        auto e = std::make_unique<TEigenaar>(QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0')));
        e->SetTitel(QStringLiteral("Eigenaar %1").arg(i));
        e->SetRekeningNummer(1, QString::fromLatin1(OwnerAccount(cOwners - i - 1)));
        owners.AddEigenaar(std::move(e));
    }
    TVerrichting paid(0);
    for (int k = 0; k < cPaymentLines; ++k) {
        paid.SetDocNr(900000 + k);
        paid.SetReferentie(QStringLiteral("PAY-%1").arg(k));
        paid.SetBedrag(Currency::FromCents(1000 + k % 5000));
        paid.SetBoekDatum(EncodeDate(2025, k % 12 + 1, k % 28 + 1));
        paid.SetMededeling(QStringLiteral("Voorschot %1").arg(k));
        owners.Eigenaar(k % owners.Count())
            ->AddVerrichtingToBetalingsOverzicht(QStringLiteral("ZICHT"), paid, QString(), false);
    }
    return added;
}

// The payment lines the assignment booked for the imported transactions go with them.
void RemoveAssignedLines(TFormMain& AForm) {
    for (int i = 0; i < AForm.Eigenaars().Count(); ++i) {
        TBetalingsOverzicht& lines = AForm.Eigenaars().Eigenaar(i)->BetalingsOverzicht();
        for (int k = lines.Count() - 1; k >= 0; --k) {
            if (lines.BetalingsInfo(k)->Referentie().startsWith(QLatin1String("ST-"))) lines.Delete(k);
        }
    }
}

// The row of AGrid whose first cell is AText, -1 when none.
int RowOf(TStringGrid* AGrid, const QString& AText) {
    for (int r = 1; r < AGrid->RowCount(); ++r) {
        if (AGrid->Cells(0, r) == AText) return r;
    }
    return -1;
}

// The accounts of the demo's owners who hold one, each line's counterparty in turn: a
// few owners with thousands of payment lines each.
std::vector<QByteArray> DemoOwnerAccounts(TFormMain& AForm) {
    std::vector<QByteArray> accounts;
    for (int i = 0; i < AForm.Eigenaars().Count(); ++i) {
        const QString account = AForm.Eigenaars().Eigenaar(i)->RekeningNummer(1);
        if (!account.isEmpty()) accounts.push_back(account.toLatin1());
    }
    return accounts;
}

// Range 1 is the shape: 0 for the demo's own few owners (run first, before any are
// added), 1 for cOwners owners sharing cPaymentLines payment lines besides.
void BM_AfterImport(benchmark::State& AState) {
    BankBench().reset();
    const int lines = static_cast<int>(AState.range(0));
    const bool manyOwners = AState.range(1) != 0;
    if (!WindowBench()) WindowBench() = std::make_unique<TWindowBench>(lines);
    TWindowBench& b = *WindowBench();
    TFormMain& form = *b.Form;
    static int addedOwners = 0;
    static std::vector<QByteArray> demoAccounts;
    if (demoAccounts.empty()) demoAccounts = DemoOwnerAccounts(form);
    if (manyOwners && addedOwners == 0) addedOwners = AddOwnersAndPaymentLines(form);
    if (!manyOwners && addedOwners != 0) {
        gFailed = true;
        AState.SkipWithError("the few owners' shape must run before owners are added");
        return;
    }
    // Every line comes from one of the added owners' accounts, or of the demo's owners.
    const std::function<QByteArray(int)> counterparty = [manyOwners](int ALine) {
        return manyOwners ? OwnerAccount(ALine % addedOwners)
                          : demoAccounts[size_t(ALine) % demoAccounts.size()];
    };
    const int owners = form.Eigenaars().Count();
    const QString first = b.Root.filePath(QStringLiteral("statement-%1-%2.csv").arg(owners).arg(lines));
    const QString changed =
        b.Root.filePath(QStringLiteral("statement-%1-%2-changed.csv").arg(owners).arg(lines));
    for (const auto& [path, word] : {std::pair{first, QByteArray("Overschrijving")}, {changed, "Virement"}}) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(Statement(lines, form.ActiveVME()->IBANZicht(), word, counterparty));
    }
    const QString ownRef = form.ActiveVME()->Shortref();
    const QString ownerID = form.Eigenaars().Eigenaar(0)->ID();
    const TDate day = form.ActiveBoekjaar()->OVRDate() + 40;
    form.BankUI.PickParty = [&](TCharacter AKind, const QString&) {
        return AKind == tpEigenaar ? ownerID : ownRef;
    };
    const QString manualRef = QStringLiteral("BENCH-%1").arg(lines);
    int questions = 0;
    int splitRows = 0;
    // Each dialog as the user fills it: the import and the assignment run to their end and
    // "Ok" is pressed once it is enabled; nothing may be asked.
    form.RunDialog = [&](QDialog& ADialog) {
        QTimer ok;
        if (auto* dialog = qobject_cast<TFormImportRekening2*>(&ADialog)) {
            QObject::connect(&ok, &QTimer::timeout, [&ok, dialog] {
                if (dialog->Finished() && dialog->btnOk->isEnabled()) {
                    ok.stop();
                    dialog->btnOk->click();
                }
            });
        } else if (auto* assign = qobject_cast<TFormUpdateBetalingsoverzicht*>(&ADialog)) {
            // The demo's own lines that ask are passed over; an imported line may not ask.
            QObject::connect(&ok, &QTimer::timeout, [&ok, &questions, assign] {
                TAssignmentRun& run = assign->Run();
                if (run.QuestionPending()) {
                    if (run.PendingVerrichting()->Referentie().startsWith(QLatin1String("ST-"))) ++questions;
                    assign->btnSkip->click();
                } else if (run.Finished() && assign->btnOk->isVisible()) {
                    ok.stop();
                    assign->btnOk->click();
                }
            });
        } else if (auto* entry = qobject_cast<TFormBankVerrichting*>(&ADialog)) {
            ADialog.show();
            entry->SetTegenpartij(tpLeverancier);
            entry->SetID(ownRef);
            entry->SetBoekDatum(day);
            entry->edReferentie->setText(manualRef);
            entry->edBedrag->setText(QStringLiteral("1500"));
            entry->edBedragExit();
            entry->cbRekeningTegenpartij->setCurrentText(QStringLiteral("BE12345678901234"));
            entry->edMededeling->setText(QStringLiteral("storting"));
            entry->BitBtnBekrachtigenClick();
            return ADialog.result();
        } else if (auto* split = qobject_cast<TFormVerdeling*>(&ADialog)) {
            // The dialog's own proposal, by the general key, as it stands.
            ADialog.show();
            splitRows = split->DataRowCount();
            split->BitBtnBekrachtigen->click();
            return ADialog.result();
        } else if (auto* fin = qobject_cast<TFormIngaveFinancieel*>(&ADialog)) {
            ADialog.show();
            fin->SetRekening(tZichtRekening);
            fin->SetKind(fkEigenaar);
            fin->btnPick->click();
            fin->SetBoekDatum(day);
            fin->SetBedrag(Currency::FromCents(7500));
            fin->edMededeling->setText(QStringLiteral("financieel"));
            fin->btnBekrachtigen->click();
            return ADialog.result();
        }
        ok.start(5);
        return ADialog.exec();
    };
    auto importFile = [&](const QString& APath) {
        form.BankUI.ChooseFiles = [APath](const TStatementFileChoice&) -> std::optional<QStringList> {
            return QStringList{APath};
        };
        form.MenuAction(QStringLiteral("mnu_UpdateZichtRekeningClick"))->trigger();
    };
    // Under callgrind each step is counted on its own, in a dump named after the step and
    // the shape and the size: valgrind --tool=callgrind --instr-atstart=no
    // bench/bench_bank_statement_import --benchmark_filter='BM_AfterImport/lines:50000/many_owners:0',
    // then callgrind_annotate on each dump. Only the steps run instrumented, so that making
    // the demo and the statements between them goes at nearly full speed.
    auto seconds = [lines, owners](const char* AName, const std::function<void()>& AStep) {
        const QByteArray dump =
            QByteArray(AName) + '_' + QByteArray::number(owners) + "_owners_" + QByteArray::number(lines);
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_ZERO_STATS;
        QElapsedTimer clock;
        clock.start();
        AStep();
        const double elapsed = clock.nsecsElapsed() / 1e9;
        CALLGRIND_DUMP_STATS_AT(dump.constData());
        CALLGRIND_STOP_INSTRUMENTATION;
        return elapsed;
    };
    auto fail = [&](const char* AWhy) {
        gFailed = true;
        AState.SkipWithError(AWhy);
    };
    auto ownerLines = [&] {
        int n = 0;
        for (int i = 0; i < form.Eigenaars().Count(); ++i)
            n += form.Eigenaars().Eigenaar(i)->BetalingsOverzicht().Count();
        return n;
    };
    // The payment lines of the imported transactions, each for the owner of its account.
    auto importedLines = [&] {
        int n = 0;
        for (int i = 0; i < form.Eigenaars().Count(); ++i) {
            const TEigenaar* e = form.Eigenaars().Eigenaar(i);
            for (const auto& line : e->BetalingsOverzicht()) {
                if (line->Referentie().startsWith(QLatin1String("ST-"))) {
                    n += e->OwnsRekNr(line->RekeningNr()) ? 1 : -lines;
                }
            }
        }
        return n;
    };
    TAfterImport& t = gAfter[owners][lines];
    for (auto _ : AState) {
        form.CloseCurrentForm(QString());
        b.Reset();
        RemoveAssignedLines(form);
        const int before = form.ZichtRekening().Count();
        t.Import = seconds("import_first", [&] { importFile(first); });
        if (form.ZichtRekening().Count() != before + lines) {
            fail("the first import did not take every line");
            break;
        }
        const int unassigned = form.CountOnbekendeVerrichtingen();
        t.SummaryRefresh =
            seconds("summary_refresh", [&] { form.ShowDataActiveBoekjaarOnMainWindow(form.ActiveVME()); });
        if (unassigned < lines) {
            fail("the imported lines are not counted as unassigned");
            break;
        }
        // "Update Balansen": every imported line goes to the owner of its account (and the
        // demo's own lines that settle without a question go too, at the first run).
        t.Assignment = seconds("assignment", [&] {
            form.MenuAction(QStringLiteral("mnu_UpdatebetalingsoverzichtClick"))->trigger();
        });
        if (questions != 0 || importedLines() != lines ||
            form.CountOnbekendeVerrichtingen() > unassigned - lines) {
            fail("the assignment asked or left imported lines unassigned");
            break;
        }
        // The refresh that follows every booking from now on, the imported lines assigned.
        t.SummaryAssigned = seconds("summary_refresh_assigned",
                                    [&] { form.ShowDataActiveBoekjaarOnMainWindow(form.ActiveVME()); });
        t.DockPayments = seconds("dock_payments", [&] {
            form.MenuAction(QStringLiteral("mnu_BetalingsOverzichtClick"))->trigger();
        });
        t.DockAccount = seconds(
            "dock_account", [&] { form.MenuAction(QStringLiteral("mnu_ZichtrekeningClick"))->trigger(); });
        auto* account = qobject_cast<TFormRekeningOverzicht*>(form.CurrentForm());
        if (!account) {
            fail("the account overview did not dock");
            break;
        }
        // "Bank Verrichting..." with the account overview docked, which then shows it.
        t.BankTransaction = seconds("manual_transaction", [&] {
            form.MenuAction(QStringLiteral("mnu_BankVerrichtingClick"))->trigger();
        });
        if (form.ZichtRekening().Count() != before + lines + 1 ||
            account->StringGrid->RowCount() != form.ZichtRekening().Count() + 2) {
            fail("the manual transaction was not booked and shown");
            break;
        }
        // "Verdelen" on that line of the association's own record in the payment overview.
        form.MenuAction(QStringLiteral("mnu_BetalingsOverzichtClick"))->trigger();
        auto* overview = qobject_cast<TFormBetalingsOverzicht*>(form.CurrentForm());
        if (!overview) {
            fail("the payment overview did not dock");
            break;
        }
        overview->rbLeveranciers->click();
        if (!overview->cbAlleLeveranciers->isChecked()) overview->cbAlleLeveranciers->click();
        const int ownRow = RowOf(overview->gridPartijen, ownRef);
        if (ownRow > 0) overview->gridPartijen->SetRow(ownRow);
        int lineRow = -1;
        for (int r = 1; r < overview->gridLijnen->RowCount(); ++r) {
            if (overview->LineAt(r) && overview->LineAt(r)->Referentie() == manualRef) lineRow = r;
        }
        if (lineRow < 0 || !overview->LinePopup->Prepare(lineRow) ||
            !overview->LinePopup->mnuVerdelen->isEnabled()) {
            fail("the manual transaction cannot be split from the payment overview");
            break;
        }
        const int splitBefore = ownerLines();
        splitRows = 0;
        t.Split = seconds("split", [&] { overview->LinePopup->mnuVerdelen->trigger(); });
        if (splitRows == 0 || ownerLines() <= splitBefore) {
            fail("the split booked nothing");
            break;
        }
        // "Financieel..." for an owner, with the payment overview docked.
        const Currency balance = form.ZichtRekening().Balans();
        t.FinancialEntry = seconds(
            "financial_entry", [&] { form.MenuAction(QStringLiteral("mnu_FinancieelClick"))->trigger(); });
        if (form.ZichtRekening().Balans() != balance + Currency::FromCents(7500)) {
            fail("the financial entry was not booked");
            break;
        }
        form.CloseCurrentForm(QString());
        // The import saved the account itself; the save that follows the bookings writes
        // the account, the owners and the payment overviews.
        form.SetSaveOptions(TSaveOptions{soZichtRekening, soBetalingsOverzicht, soEigenaars});
        t.Save = seconds("save", [&] { form.MenuAction(QStringLiteral("SaveAll1Click"))->trigger(); });
        if (!form.SaveOptions().IsEmpty()) {
            fail("the save left something unsaved");
            break;
        }
        // Every line differs in its description: all of them are new to the account.
        const int beforeAgain = form.ZichtRekening().Count();
        t.ReimportChanged = seconds("reimport_changed", [&] { importFile(changed); });
        if (form.ZichtRekening().Count() != beforeAgain + lines) {
            fail("the changed statement was not imported whole");
            break;
        }
        b.Reset();
        RemoveAssignedLines(form);
    }
    AState.counters["import s"] = t.Import;
    AState.counters["summary s"] = t.SummaryRefresh;
    AState.counters["assign s"] = t.Assignment;
    AState.counters["reimport s"] = t.ReimportChanged;
}
BENCHMARK(BM_AfterImport)
    ->ArgNames({"lines", "many_owners"})
    ->Args({12500, 0})
    ->Args({25000, 0})
    ->Args({50000, 0})
    ->Args({12500, 1})
    ->Args({25000, 1})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The window runs on the screen when there is one, else off screen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window and the workbooks go before the application does.
    WindowBench().reset();
    BankBench().reset();
    if (gLibrarySeconds > 0) std::printf("FIGURE bank_import_library_alone %.3f s\n", gLibrarySeconds);
    if (gDialogImportSeconds > 0) {
        std::printf("FIGURE bank_import_dialog_path_import %.3f s\n", gDialogImportSeconds);
        std::printf("FIGURE bank_import_dialog_path_save %.3f s\n", gDialogSaveSeconds);
    }
    if (gCommandSeconds > 0) {
        std::printf("FIGURE bank_import_whole_command %.3f s\n", gCommandSeconds);
        std::printf("FIGURE bank_import_whole_command_dialog_loop %.3f s\n", gLoopSeconds);
        std::printf("FIGURE bank_import_whole_command_after_dialog %.3f s\n", gCommandSeconds - gLoopSeconds);
        std::printf("FIGURE bank_import_longest_unpainted %.0f ms\n", gLongestUnpaintedMs);
    }
    const struct {
        const char* Name;
        double TAfterImport::*Field;
    } steps[] = {{"import_first", &TAfterImport::Import},
                 {"summary_refresh", &TAfterImport::SummaryRefresh},
                 {"assignment", &TAfterImport::Assignment},
                 {"summary_refresh_assigned", &TAfterImport::SummaryAssigned},
                 {"dock_payments", &TAfterImport::DockPayments},
                 {"dock_account", &TAfterImport::DockAccount},
                 {"manual_transaction", &TAfterImport::BankTransaction},
                 {"split", &TAfterImport::Split},
                 {"financial_entry", &TAfterImport::FinancialEntry},
                 {"save", &TAfterImport::Save},
                 {"reimport_changed", &TAfterImport::ReimportChanged}};
    // The many owners' figures keep their names of before; the few owners' name their count.
    for (auto& [owners, sizes] : gAfter) {
        const std::string shape =
            owners == cOwners ? std::string() : "_" + std::to_string(owners) + "_owners";
        for (const auto& step : steps) {
            for (const auto& [lines, t] : sizes) {
                std::printf("FIGURE bank_%s%s_%d %.4f s\n", step.Name, shape.c_str(), lines, t.*step.Field);
            }
            if (sizes.count(12500) && sizes.count(50000) && sizes[12500].*step.Field > 0) {
                std::printf("FIGURE bank_%s%s_growth_12500_50000 %.2f x\n", step.Name, shape.c_str(),
                            sizes[50000].*step.Field / (sizes[12500].*step.Field));
            }
        }
        if (sizes.count(50000) && sizes[50000].Import > 0) {
            std::printf("FIGURE bank_reimport_changed_vs_first%s_50000 %.2f x\n", shape.c_str(),
                        sizes[50000].ReimportChanged / sizes[50000].Import);
        }
    }
    if (gFailed) {
        std::fprintf(stderr, "a result check failed\n");
        return 1;
    }
    return 0;
}
