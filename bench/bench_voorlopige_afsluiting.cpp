// The provisional closing of a generated association of 200 lots, 200 owners, 5 000
// invoices and 20 000 payment lines: the closing year's save, the new year's folder and
// workbooks, the turn of every register and the new year's full save, through the
// workbook store on files in a temporary data folder.
#include "GeneratedYear.h"

#include "Unit_AfsluitingBoekjaar.h"
#include "Unit_Excel.h"
#include "Unit_ExcelJson.h"
#include "Unit_MessageService.h"
#include "Unit_Overdracht.h"
#include "Unit_ProgramContext.h"
#include "Unit_VME.h"
#include "Unit_YearTables.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

namespace {

// The sizes drive the generator and are checked again after the closing, where the owners must
// still number cSize.Owners. The text printed with the timings spells the same numbers out by
// hand, so a change here has to be made there as well.
const TYearSize cSize{200, 200, 60, 5000, 20000};

// Without the environment variable the root is taken from where this source was compiled:
// /src/bench/x.cpp gives /src/bench/.., and the templates are then looked for in
// /src/bench/../templates.
QString SourceDir() {
    const QString dir = qEnvironmentVariable("MERVALO_SOURCE_DIR");
    return dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/..") : dir;
}

// ASource is a bare template name, to which the folder and ".json" are added. The workbook is
// built in memory from that JSON, a copy is saved at APath and the workbook is closed again, so
// nothing stays open in AExcel. An unreadable source throws, which ends the setup before the clock
// runs.
void WriteTemplate(ExcelApplication& AExcel, const char* ASource, const QString& APath) {
    QFile file(SourceDir() + QStringLiteral("/templates/") + QLatin1String(ASource) +
               QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly)) {
        throw EMervaloError(QStringLiteral("no template ") + file.fileName());
    }
    QDir().mkpath(QFileInfo(APath).absolutePath());
    Workbook wb = WorkbookFromJson(AExcel, QJsonDocument::fromJson(file.readAll()).object());
    wb.SaveCopyAs(APath);
    wb.Close();
}

// The year's three workbooks, written from the template sources into the data folder.
void WriteYearFiles(ExcelApplication& AExcel, TWorkBookSlots& ASlots, const TVME& AVME,
                    const TBoekjaar& AYear) {
    const std::pair<TDataBaseFile, const char*> files[] = {
        {dbMaindata, "DB_VME_MainData_Template"},
        {dbRekeningOverzicht, "DB_RekeningOverzicht_TEMPLATE"},
        {dbBetalingsOverzicht, "DB_BetalingsOverzicht_TEMPLATE"}};
    for (const auto& [kind, source] : files) {
        WriteTemplate(AExcel, source, ASlots.Folders().GetFullDBPath(kind, &AVME, &AYear));
    }
}

// The bench is both the data and the hooks: it is passed to VoorlopigeAfsluiting as its own
// TAfsluitingHooks, so the closing works on these same slots and writers. The members are built in
// the order they are declared and refer to the earlier ones, so Context, Excel and Dir must stay
// above Slots, and Slots above Hooks, Writers, Saving and Transfers.
struct TClosingBench : TAfsluitingHooks {
    TProgramContext Context;
    ExcelApplication Excel;
    QTemporaryDir Dir;
    TScriptedMessageService Messages;
    TWorkBookSlots Slots{Excel, TDataFolders(Dir.filePath(QStringLiteral("Database")), Dir.path()), QString(),
                         Context};
    TSaveAllUI UI;
    TSlotTableHooks Hooks{Slots, &UI};
    TSlotTableWriters Writers{Context, Slots, Hooks};
    TSlotSaving Saving{Slots};
    TYearCycleTransfers Transfers{Context, Slots, Hooks};
    TSaveAll Save{Context, TSaveAllParts{UI, Writers, Saving, &Transfers}};

    // The order counts: the year's files must exist before the slots open them, and GenerateYear
    // needs the opened main workbook. The full save comes last, so that the closing starts from a
    // year that is already on disk.
    TClosingBench() {
        Slots.SetTempDir(Dir.path());
        Context.SetWorkbookWrites(&Slots);
        TBoekjaar* year = AddActiveAssociation(Context, QStringLiteral("VME Benchmark"));
        WriteYearFiles(Excel, Slots, *Context.ActiveVME(), *year);
        // The templates the closing makes the new year's workbooks from.
        for (const char* source : {"DB_VME_MainData_Template", "DB_RekeningOverzicht_TEMPLATE",
                                   "DB_BetalingsOverzicht_TEMPLATE"}) {
            WriteTemplate(Excel, source,
                          Slots.Folders().TemplateFile(QLatin1String(source) + QStringLiteral(".xlsx")));
        }
        WriteTemplate(Excel, "DB_Boekjaren_TEMPLATE",
                      Slots.Folders().GetFullDBPath(dbBoekjaren, Context.ActiveVME()));
        Slots.DBBoekjaarAdd(*Context.ActiveVME(), *year);
        if (!Slots.OpenBoekjaarWorkBooks(0)) {
            throw EMervaloError(QStringLiteral("the year's workbooks did not open"));
        }
        Writers.OnSaveLeveranciers = [] {};
        Writers.OnSaveRekening = [](TTypeRekening) {};
        GenerateYear(Context, Slots.FWB_MainData[0].WB, cSize);
        // The sales are emptied on each lot before the save below, so they are gone from the
        // registers by the time the year is written.
        for (int i = 0; i < Context.Kavels().Count(); ++i) {
            Context.Kavels().KavelIndex(i)->VerkoopList().clear();
        }
        // This goes straight to the Save member and not through the SaveAll hook, so the setup's
        // save is not added to SaveSeconds.
        Save.SaveAll(true);
    }

    // The closing's time against what its two saves cost, which it cannot go below.
    double SaveSeconds[2] = {0, 0};

    // The period is accepted as it is passed in; nothing is filled in or changed here, as no user
    // is there to answer.
    bool AskNieuwePeriode(const QString&, TNieuwePeriode&) override { return true; }
    bool AlleVerrichtingenToegewezen() override { return true; }
    // Times are added up by kind: index 0 for a save with AFullDB false, which is reported as the
    // closing year's, and index 1 for a full one, reported as the new year's.
    void SaveAll(bool AFullDB) override {
        QElapsedTimer timer;
        timer.start();
        Save.SaveAll(AFullDB);
        SaveSeconds[AFullDB ? 1 : 0] += timer.nsecsElapsed() / 1e9;
    }
    TDataFolders DataFolders() override { return Slots.Folders(); }
    void OpenBoekjaarWorkBooks(int ASlot) override {
        if (!Slots.OpenBoekjaarWorkBooks(ASlot)) {
            throw EMervaloError(QStringLiteral("the new year's workbooks did not open"));
        }
    }
    void ReloadActiveBoekjaar() override {}
};

// The figures of the last closing: its time and its saves'; set only when it completed.
struct TClosingFigures {
    double Seconds = 0;
    double Saves = 0;
};
// Stays empty until a closing has passed all its checks. A run in which the benchmark was filtered
// out therefore also makes main return 1, instead of printing zeros as figures.
std::optional<TClosingFigures> gFigures;
bool gFailed = false;

void BM_VoorlopigeAfsluiting(benchmark::State& AState) {
    // One closing per run: the year is generated and saved before the clock runs.
    auto bench = std::make_unique<TClosingBench>();
    for (auto _ : AState) {
        QElapsedTimer timer;
        timer.start();
        const bool done = VoorlopigeAfsluiting(bench->Context, *bench, EncodeDate(2026, 1, 2));
        const double seconds = timer.nsecsElapsed() / 1e9;
        AState.counters["seconds"] = seconds;
        const double saves = bench->SaveSeconds[0] + bench->SaveSeconds[1];
        AState.counters["saves_seconds"] = saves;
        std::printf(
            "provisional closing (200 lots, 200 owners, 5 000 invoices, 20 000 payment lines): %.2f s; "
            "its saves %.2f s (closing year %.2f s + new year %.2f s), everything else %.2f s\n",
            seconds, saves, bench->SaveSeconds[0], bench->SaveSeconds[1], seconds - saves);
        // The texts of the message service's requests are joined into the error, since they are
        // what tells why the closing stopped. SkipWithError does not leave the loop by itself,
        // hence the break, and gFailed carries the failure to the exit code.
        if (!done) {
            QString said;
            for (const TMessageRequest& r : bench->Messages.Requests()) {
                said += r.Text + QLatin1Char(' ');
            }
            const std::string reason = "the closing did not complete: " + said.toStdString();
            gFailed = true;
            AState.SkipWithError(reason.c_str());
            break;
        }
        const TVME& vme = *bench->Context.ActiveVME();
        // A finished closing must leave two years, the last of them active, no invoices in the
        // register and all 200 owners still there. Without this check a closing that returned true
        // but did half the work would still yield figures.
        if (vme.AantalBoekjaren() != 2 || bench->Context.ActiveBoekjaar() != vme.LastBoekjaar() ||
            bench->Context.Facturen().Count() != 0 || bench->Context.Eigenaars().Count() != cSize.Owners) {
            gFailed = true;
            AState.SkipWithError("the closing did not open the next year with the association's owners");
            break;
        }
        gFigures = TClosingFigures{seconds, saves};
    }
    AState.counters["owners"] = cSize.Owners;
    AState.counters["invoices"] = cSize.Invoices;
    AState.counters["payment_lines"] = cSize.PaymentLines;
}

} // namespace

// One iteration only: the bench is built once, outside the timed loop, and a second pass would
// start from the year that the first one had just opened.
BENCHMARK(BM_VoorlopigeAfsluiting)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gFailed || !gFigures) {
        return 1;
    }
    std::printf("FIGURE closing_total %.2f s\n", gFigures->Seconds);
    std::printf("FIGURE closing_its_saves %.2f s\n", gFigures->Saves);
    // What the closing costs beyond its saves: a total of 5 s with 3 s of saves gives 2 s here.
    std::printf("FIGURE closing_rest %.2f s\n", gFigures->Seconds - gFigures->Saves);
    return 0;
}
