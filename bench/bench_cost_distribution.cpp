// The full recalculation of the cost distribution — every invoice's share per lot and
// class, the owners' cost lines and their yearly costs — for a generated association of
// 200 owners and 5 000 invoices, at 50 and at 200 lots, to show how it grows: the time per
// lot and invoice should stay the same. Every recalculation of one association must give
// the same total of the owners' costs, and not nothing (or the program fails).
#include "GeneratedYear.h"

#include "Unit_Excel.h"
#include "Unit_ExcelJson.h"
#include "Unit_ProgramContext.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>

namespace {

QString SourceDir() {
    const QString dir = qEnvironmentVariable("MERVALO_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(MERVALO_SOURCE_ROOT) : dir;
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

constexpr int cInvoices = 5000;
// Lots to the mean milliseconds of one recalculation.
std::map<int, double> gMilliseconds;
bool gTotalsAgree = true;

void BM_FullRecalculation(benchmark::State& AState) {
    const int lots = static_cast<int>(AState.range(0));
    TDistributionBench bench(lots);
    std::optional<Currency> first;
    double seconds = 0;
    for (auto _ : AState) {
        QElapsedTimer timer;
        timer.start();
        const Currency total = bench.Recalculate();
        seconds += timer.nsecsElapsed() / 1e9;
        if (!first) {
            first = total;
        }
        gTotalsAgree = gTotalsAgree && total == *first && !total.IsZero();
    }
    gMilliseconds[lots] = seconds * 1000 / double(AState.iterations());
    AState.counters["lots"] = static_cast<double>(lots);
}
BENCHMARK(BM_FullRecalculation)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gTotalsAgree) {
        std::fprintf(stderr, "recalculations of one association gave different totals\n");
        return 1;
    }
    for (const auto& [lots, ms] : gMilliseconds) {
        std::printf("FIGURE cost_distribution_%d_lots %.0f ms\n", lots, ms);
        std::printf("FIGURE cost_distribution_%d_lots_per_lot_invoice %.0f ns\n", lots,
                    ms * 1e6 / (double(lots) * cInvoices));
    }
    return 0;
}
