// The full recalculation of the cost distribution — every invoice's share per lot and
// class, the owners' cost lines and their yearly costs — for a generated association of
// 200 owners and 5 000 invoices, at 50 and at 200 lots, to show how it grows.
#include "GeneratedYear.h"

#include "Unit_Excel.h"
#include "Unit_ExcelJson.h"
#include "Unit_ProgramContext.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <benchmark/benchmark.h>

namespace {

QString SourceDir() {
    const QString dir = qEnvironmentVariable("MERVALO_SOURCE_DIR");
    return dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/..") : dir;
}

struct TDistributionBench {
    TProgramContext Context;
    ExcelApplication Excel;

    explicit TDistributionBench(int ALots) {
        QFile file(SourceDir() + QStringLiteral("/templates/DB_VME_MainData_Template.json"));
        if (!file.open(QIODevice::ReadOnly)) {
            throw EMervaloError(QStringLiteral("no template ") + file.fileName());
        }
        Workbook journals = WorkbookFromJson(Excel, QJsonDocument::fromJson(file.readAll()).object());
        AddActiveAssociation(Context, QStringLiteral("VME Benchmark"));
        GenerateYear(Context, journals, TYearSize{ALots, 200, 20, 5000, 100});
        journals.Close();
        // The generated sales name a seller who kept no lot; as a former owner it stays
        // in the owners' list, where the sellers' cost lines go.
        for (int k = 0; k < Context.Kavels().Count(); ++k) {
            for (const auto& sale : Context.Kavels().KavelIndex(k)->VerkoopList()) {
                if (!Context.Eigenaars().Owner(sale->VerkoperID())) {
                    Context.Eigenaars().AddEigenaar(std::make_unique<TEigenaar>(sale->VerkoperID()));
                }
            }
        }
    }

    Currency Recalculate() {
        Context.Kavels().CalculateKavelKosten();
        Context.Eigenaars().CreateInvoiceList();
        Currency total;
        for (int e = 0; e < Context.Eigenaars().Count(); ++e) {
            total += Context.Eigenaars().Eigenaar(e)->ActualCost();
        }
        return total;
    }
};

void BM_FullRecalculation(benchmark::State& AState) {
    TDistributionBench bench(static_cast<int>(AState.range(0)));
    for (auto _ : AState) {
        benchmark::DoNotOptimize(bench.Recalculate());
    }
    AState.counters["lots"] = static_cast<double>(AState.range(0));
}
BENCHMARK(BM_FullRecalculation)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
