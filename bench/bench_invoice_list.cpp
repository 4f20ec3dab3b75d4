// Docking the invoice list for a generated association of 200 lots and 5 000 invoices:
// the form is built and its grid filled with every booking. The figure is the mean time of
// one docking; a grid that does not show every invoice fails the benchmark.
#include "Form_Facturen.h"
#include "GeneratedYear.h"

#include "Unit_Excel.h"
#include "Unit_ExcelJson.h"
#include "Unit_ProgramContext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int cInvoices = 5000;
double gMilliseconds = 0;
bool gFailed = false;

QString SourceDir() {
    const QString dir = qEnvironmentVariable("MERVALO_SOURCE_DIR");
    return dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/..") : dir;
}

void BM_DockInvoiceList(benchmark::State& AState) {
    TProgramContext context;
    ExcelApplication excel;
    QFile file(SourceDir() + QStringLiteral("/templates/DB_VME_MainData_Template.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        AState.SkipWithError("no template");
        return;
    }
    Workbook journals = WorkbookFromJson(excel, QJsonDocument::fromJson(file.readAll()).object());
    AddActiveAssociation(context, QStringLiteral("VME Benchmark"));
    GenerateYear(context, journals, TYearSize{200, 200, 20, cInvoices, 100});
    journals.Close();
    double seconds = 0;
    for (auto _ : AState) {
        QElapsedTimer timer;
        timer.start();
        TFormFacturen form;
        form.resize(1400, 900);
        form.show();
        QApplication::processEvents();
        seconds += timer.nsecsElapsed() / 1e9;
        // A row per invoice of the year below the header (those carried over stay hidden).
        const int invoices = context.Facturen().Count();
        if (invoices + context.Facturen().OverdrachtCount() != cInvoices ||
            form.StringGrid->RowCount() != invoices + 1) {
            std::fprintf(stderr, "the grid shows %d rows for %d invoices\n", form.StringGrid->RowCount(),
                         invoices);
            gFailed = true;
            AState.SkipWithError("the grid does not show every invoice");
            return;
        }
    }
    gMilliseconds = seconds * 1000 / double(AState.iterations());
}

BENCHMARK(BM_DockInvoiceList)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gFailed || gMilliseconds == 0) {
        return 1;
    }
    std::printf("FIGURE invoice_list_dock_5000_invoices %.0f ms\n", gMilliseconds);
    return 0;
}
