// A 50 000-line statement imported the way the import dialog does it (the library
// through the program's binding and callbacks, the account list, the document numbers)
// into a current account that already holds 20 000 transactions, and the account saved
// into its workbook. Beside it the library alone on the same file, the callbacks doing
// nothing: the program's own part is the difference.

#include "GeneratedYear.h"
#include "Unit_ExcelAutomation.h"
#include "Unit_ExcelJson.h"
#include "Unit_ImportRekening.h"
#include "Unit_ProgramContext.h"
#include "Unit_RekeningList.h"
#include "Unit_RekeningOverzichtDB.h"
#include "Unit_VME.h"
#include "Unit_YearTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int cExisting = 20000;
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

QByteArray Statement(int ALines) {
    QByteArray out =
        "Rekeningnummer;Naam rekening;Rekening tegenpartij;Omzetnummer;Boekingsdatum;Valutadatum;"
        "Bedrag;Munteenheid;Omschrijving;Detail van de omzet\r\n";
    for (int i = 1; i <= ALines; ++i) {
        const QByteArray date =
            QByteArray::number(i % 28 + 1) + "/" + QByteArray::number(i % 12 + 1) + "/2025";
        out += cAccount.toLatin1() + ";VME;BE12-3456-7890-1234;ST-" + QByteArray::number(i) + ";" + date +
               ";" + date + ";" + QByteArray::number(i % 1000) +
               ",25;EUR;Overschrijving;Bijdrage werkingsfonds " + QByteArray::number(i) + "\r\n";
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

TBankBench& Bench(int ALines) {
    static TBankBench bench(ALines);
    return bench;
}

void BM_LibraryAlone(benchmark::State& AState) {
    TBankBench& b = Bench(static_cast<int>(AState.range(0)));
    TNoTarget none;
    for (auto _ : AState) {
        b.DLL.SetImportDialog(&none);
        b.DLL.SetDLLRekList(&none);
        const TImportResult r =
            b.DLL.ImportBankFile(QStringLiteral("Fortis"), &b.Automation, b.StatementPath, cAccount);
        b.DLL.SetImportDialog(nullptr);
        b.DLL.SetDLLRekList(nullptr);
        if (r.NumValid != b.Lines) {
            AState.SkipWithError("not every line was valid");
            break;
        }
    }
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
            AState.SkipWithError("not every line was imported");
            break;
        }
        clock.restart();
        if (!SaveRekeningToDB(b.Slots, *b.Year, tZichtRekening, true, b.Hooks)) {
            AState.SkipWithError("the account was not saved");
            break;
        }
        saveSeconds += clock.nsecsElapsed() / 1e9;
    }
    const double n = static_cast<double>(AState.iterations());
    AState.counters["import s"] = importSeconds / n;
    AState.counters["import lines/s"] = importSeconds > 0 ? b.Lines * n / importSeconds : 0;
    AState.counters["save s"] = saveSeconds / n;
}

BENCHMARK(BM_LibraryAlone)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportThroughTheDialogsPath)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
