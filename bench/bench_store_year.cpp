// A year of a generated association of 200 lots, 200 owners, 5 000 invoices and 20 000
// payment lines: the central save of the whole year (every table written, every workbook
// saved through its temporary copy and opened again), then the workbooks opened afresh and
// every register loaded; LibreOffice headless opening the same files for comparison. The
// registers read back must equal those saved, field by field (or the program fails). Peak
// memory, the figures and the ratio are printed at the end.
#include "GeneratedYear.h"

#include "Unit_Excel.h"
#include "Unit_ExcelJson.h"
#include "Unit_ProgramContext.h"
#include "Unit_VME.h"
#include "Unit_YearTables.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
    return dir.isEmpty() ? QStringLiteral(MERVALO_SOURCE_ROOT) : dir;
}

Workbook Template(ExcelApplication& AExcel, const QString& AName) {
    QFile file(SourceDir() + QStringLiteral("/templates/") + AName + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly)) {
        throw EMervaloError(QStringLiteral("no template ") + file.fileName());
    }
    return WorkbookFromJson(AExcel, QJsonDocument::fromJson(file.readAll()).object());
}

// One association with its year in a data folder of its own, the year's workbooks open
// in their slots, and the central save over them.
struct TYearBench {
    TProgramContext Context;
    ExcelApplication Excel;
    QTemporaryDir Dir;
    TWorkBookSlots Slots{Excel, TDataFolders(Dir.filePath(QStringLiteral("Database")), Dir.path()), QString(),
                         Context};
    TSaveAllUI UI;
    TSlotTableHooks Hooks{Slots, &UI};
    TSlotTableWriters Writers{Context, Slots, Hooks};
    TSlotSaving Saving{Slots};
    TSaveAll Save{Context, TSaveAllParts{UI, Writers, Saving, nullptr}};
    TVME* VME = nullptr;
    TBoekjaar* Year = nullptr;

    TYearBench() {
        Slots.SetTempDir(Dir.path());
        Context.SetWorkbookWrites(&Slots);
        Year = AddActiveAssociation(Context, QStringLiteral("VME Benchmark"));
        VME = Context.ActiveVME();
        // The accounts are read with the year: an association has its account numbers.
        VME->SetIBANZicht(QStringLiteral("BE68 5390 0754 7034"));
        VME->SetIBANSpaar(QStringLiteral("BE71 0961 2345 6769"));
        const std::pair<TDataBaseFile, const char*> files[] = {
            {dbMaindata, "DB_VME_MainData_Template"},
            {dbRekeningOverzicht, "DB_RekeningOverzicht_TEMPLATE"},
            {dbBetalingsOverzicht, "DB_BetalingsOverzicht_TEMPLATE"}};
        for (const auto& [kind, source] : files) {
            const QString path = Slots.Folders().GetFullDBPath(kind, VME, Year);
            QDir().mkpath(QFileInfo(path).absolutePath());
            Workbook wb = Template(Excel, QString::fromLatin1(source));
            wb.SaveCopyAs(path);
            wb.Close();
        }
        if (!Slots.OpenBoekjaarWorkBooks(0)) {
            throw EMervaloError(QStringLiteral("the year's workbooks did not open"));
        }
        Writers.OnSaveLeveranciers = [] {};
        Writers.OnSaveRekening = [](TTypeRekening) {};
        GenerateYear(Context, Slots.FWB_MainData[0].WB, cSize);
        Generated = DumpYear(Context);
    }

    QStringList Generated;

    QString MainPath() const { return Slots.FWB_MainData[0].DBPath; }
    QString PaymentsPath() const { return Slots.FWB_BetalingsOverzicht[0].DBPath; }
    QString RekeningPath() const { return Slots.FWB_RekeningOverzicht[0].DBPath; }

    // Every table written and every workbook saved through its temporary copy.
    void SaveAll() { Save.SaveAll(true); }

    // The workbooks closed, opened again, and every register read back.
    void Load() {
        Slots.InitializeWorkBooks();
        if (!Slots.OpenBoekjaarWorkBooks(0)) {
            throw EMervaloError(QStringLiteral("the year's workbooks did not open"));
        }
        Context.ClearRegisters();
        LoadYear(Context, Slots.YearWorkbooks(0));
    }
};

TYearBench& Bench() {
    static TYearBench bench;
    return bench;
}

double gSaveSeconds = 0;
double gLoadSeconds = 0;
double gOfficeSeconds = 0;
bool gLoadedAsSaved = false;

void BM_FullSaveOfAYear(benchmark::State& AState) {
    Bench(); // the year is generated before the clock runs
    for (auto _ : AState) {
        QElapsedTimer timer;
        timer.start();
        Bench().SaveAll();
        gSaveSeconds = timer.nsecsElapsed() / 1e9;
    }
    AState.counters["invoices"] = cSize.Invoices;
    AState.counters["payment_lines"] = cSize.PaymentLines;
}

void BM_LoadOfAYear(benchmark::State& AState) {
    for (auto _ : AState) {
        QElapsedTimer timer;
        timer.start();
        Bench().Load();
        gLoadSeconds = timer.nsecsElapsed() / 1e9;
    }
    gLoadedAsSaved = DumpYear(Bench().Context) == Bench().Generated;
    if (!gLoadedAsSaved) {
        AState.SkipWithError("the year read back differs from the year saved");
    }
    AState.counters["owners"] = Bench().Context.Eigenaars().Count();
    AState.counters["invoices"] =
        Bench().Context.Facturen().Count() + Bench().Context.Facturen().OverdrachtCount();
}

// LibreOffice headless opening (and converting) the year's three workbooks.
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
                      QStringLiteral("--outdir"), out.path(), Bench().MainPath(), Bench().PaymentsPath(),
                      Bench().RekeningPath()});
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
    if (!gLoadedAsSaved) {
        std::fprintf(stderr, "the year read back differs from the year saved\n");
        return 1;
    }
    const double store = gSaveSeconds + gLoadSeconds;
    std::printf("FIGURE store_year_save %.3f s\n", gSaveSeconds);
    std::printf("FIGURE store_year_load %.3f s\n", gLoadSeconds);
    if (gOfficeSeconds > 0) {
        std::printf("save + load: %.3f s, LibreOffice open: %.3f s, ratio %.1f\n", store, gOfficeSeconds,
                    gOfficeSeconds / store);
        std::printf("FIGURE store_year_libreoffice_open %.3f s\n", gOfficeSeconds);
        std::printf("FIGURE store_year_libreoffice_ratio %.1f x\n", gOfficeSeconds / store);
    }
    return 0;
}
