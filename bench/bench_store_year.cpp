// A year of a generated association of 200 lots, 200 owners, 5 000 invoices and 20 000
// payment lines: every table written and both workbooks saved (a full save), then both
// opened and every register loaded; LibreOffice headless opening the same files for
// comparison. Peak memory and the ratio are printed at the end.
#include "../tests/store/test_generated_year.h"

#include "Unit_Excel.h"
#include "Unit_ExcelJson.h"
#include "Unit_ProgramContext.h"
#include "Unit_VME.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>

namespace {

const TYearSize cSize{200, 200, 60, 5000, 20000};

QString SourceDir() {
    const QString dir = qEnvironmentVariable("MERVALO_SOURCE_DIR");
    return dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/..") : dir;
}

Workbook Template(ExcelApplication& AExcel, const QString& AName) {
    QFile file(SourceDir() + QStringLiteral("/templates/") + AName + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly)) {
        throw EMervaloError(QStringLiteral("no template ") + file.fileName());
    }
    return WorkbookFromJson(AExcel, QJsonDocument::fromJson(file.readAll()).object());
}

struct TYearBench {
    TProgramContext Context;
    ExcelApplication Excel;
    QTemporaryDir Dir;
    TTableDBHooks Hooks;
    QString MainPath, PaymentsPath;

    TYearBench() {
        TVME* vme = Context.VMEList().Add(std::make_unique<TVME>(1));
        auto year = std::make_unique<TBoekjaar>();
        year->SetBoekjaarID(1);
        year->SetPeriod(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        TBoekjaar* y = vme->AddBoekjaar(std::move(year));
        Context.SetActiveVME(vme);
        vme->SetActiveBoekjaar(y);
        MainPath = Dir.filePath(QStringLiteral("DB_MainData_2025.xlsx"));
        PaymentsPath = Dir.filePath(QStringLiteral("DB_BetalingsOverzicht_2025.xlsx"));
        Workbook journals = Template(Excel, QStringLiteral("DB_VME_MainData_Template"));
        GenerateYear(Context, journals, cSize);
        journals.Close();
    }

    // Writes every table into fresh workbooks and saves both.
    void Save() {
        Workbook main = Template(Excel, QStringLiteral("DB_VME_MainData_Template"));
        Workbook payments = Template(Excel, QStringLiteral("DB_BetalingsOverzicht_TEMPLATE"));
        WriteYear(Context, main, payments, Hooks);
        main.SaveCopyAs(MainPath);
        payments.SaveCopyAs(PaymentsPath);
        main.Close();
        payments.Close();
    }

    void Load() {
        Workbook main = Excel.Workbooks().Open(MainPath, QString(), true);
        Workbook payments = Excel.Workbooks().Open(PaymentsPath, QString(), true);
        Context.ClearRegisters();
        AddGeneratedSuppliers(Context, cSize);
        LoadYear(Context, main, payments);
        main.Close();
        payments.Close();
    }
};

TYearBench& Bench() {
    static TYearBench bench;
    return bench;
}

double gStoreSeconds = 0;
double gOfficeSeconds = 0;

void BM_FullSaveOfAYear(benchmark::State& AState) {
    Bench(); // the year is generated before the clock runs
    for (auto _ : AState) {
        QElapsedTimer timer;
        timer.start();
        Bench().Save();
        gStoreSeconds = timer.nsecsElapsed() / 1e9;
    }
    AState.counters["invoices"] = cSize.Invoices;
    AState.counters["payment_lines"] = cSize.PaymentLines;
}

void BM_LoadOfAYear(benchmark::State& AState) {
    for (auto _ : AState) {
        QElapsedTimer timer;
        timer.start();
        Bench().Load();
        gStoreSeconds += timer.nsecsElapsed() / 1e9;
    }
    AState.counters["owners"] = Bench().Context.Eigenaars().Count();
    AState.counters["invoices"] =
        Bench().Context.Facturen().Count() + Bench().Context.Facturen().OverdrachtCount();
}

// LibreOffice headless opening (and converting) the same two workbooks.
void BM_LibreOfficeOpen(benchmark::State& AState) {
    for (auto _ : AState) {
        QTemporaryDir profile;
        QTemporaryDir out;
        QElapsedTimer timer;
        timer.start();
        QProcess office;
        office.start(QStringLiteral("soffice"),
                     {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("ods"),
                      QStringLiteral("--outdir"), out.path(), Bench().MainPath, Bench().PaymentsPath});
        if (!office.waitForFinished(600000) || office.exitCode() != 0) {
            AState.SkipWithError("LibreOffice did not run");
            return;
        }
        gOfficeSeconds = timer.nsecsElapsed() / 1e9;
    }
}

BENCHMARK(BM_FullSaveOfAYear)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOfAYear)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibreOfficeOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
    if (gStoreSeconds > 0 && gOfficeSeconds > 0) {
        std::printf("save + load: %.3f s, LibreOffice open: %.3f s, ratio %.1f\n", gStoreSeconds,
                    gOfficeSeconds, gOfficeSeconds / gStoreSeconds);
    }
    return 0;
}
