// Docking the invoice list for a generated association of 200 lots and 5 000 invoices:
// the form is built and its grid filled with every booking.
#include "Form_Facturen.h"
#include "GeneratedYear.h"

#include "Unit_Excel.h"
#include "Unit_ExcelJson.h"
#include "Unit_ProgramContext.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <benchmark/benchmark.h>

namespace {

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
    GenerateYear(context, journals, TYearSize{200, 200, 20, 5000, 100});
    journals.Close();
    for (auto _ : AState) {
        TFormFacturen form;
        form.resize(1400, 900);
        form.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.StringGrid->RowCount());
    }
}

BENCHMARK(BM_DockInvoiceList)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
