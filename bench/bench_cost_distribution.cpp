// The full recalculation of the cost distribution — every invoice's share per lot and
// class, the owners' cost lines and their yearly costs — for a generated association of
// 200 owners and 5 000 invoices, at 50 and at 200 lots, to show how it grows: the time per
// lot and invoice should stay the same. Every recalculation of one association must give
// every owner the same cost, and the owners' costs what they always were for it (or the
// program fails).
#include "GeneratedYear.h"

#include "Unit_Excel.h"
#include "Unit_ExcelJson.h"
#include "Unit_ProgramContext.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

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

    // The owners' yearly costs, owner by owner.
    std::vector<Currency> Recalculate() {
        Context.Kavels().CalculateKavelKosten();
        Context.Eigenaars().CreateInvoiceList();
        std::vector<Currency> costs;
        for (int e = 0; e < Context.Eigenaars().Count(); ++e) {
            costs.push_back(Context.Eigenaars().Eigenaar(e)->ActualCost());
        }
        return costs;
    }

    int OwnerLines() const {
        int lines = 0;
        for (int e = 0; e < Context.Eigenaars().Count(); ++e) {
            lines += static_cast<int>(Context.Eigenaars().Eigenaar(e)->KostList().size());
        }
        return lines;
    }
};

constexpr int cInvoices = 5000;
// Lots to the mean milliseconds of one recalculation.
std::map<int, double> gMilliseconds;
// Lots to the milliseconds of the first recalculation, which also makes every line, and of
// the slowest later one, which writes the lines over those it holds.
std::map<int, double> gFirstMilliseconds;
std::map<int, double> gLaterMilliseconds;
bool gResultsAgree = true;

// What the generated association gives, worked out before the recalculation was made
// faster: the total of the owners' costs (in units of 1/10000 euro), a sum of each
// owner's cost times its position (so that a cost moved from one owner to another shows),
// and the number of the owners' lines.
struct TExpected {
    int64_t Total;
    int64_t Weighted;
    int Lines;
};
const std::map<int, TExpected> cExpected = {{50, {16557021400, 489028505300, 412794}},
                                            {200, {16557151100, 1943985354700, 1653964}}};

int64_t Weighted(const std::vector<Currency>& ACosts) {
    int64_t sum = 0;
    for (size_t e = 0; e < ACosts.size(); ++e) {
        sum += static_cast<int64_t>(e + 1) * ACosts[e].Units();
    }
    return sum;
}

int64_t Total(const std::vector<Currency>& ACosts) {
    int64_t sum = 0;
    for (Currency c : ACosts) {
        sum += c.Units();
    }
    return sum;
}

void BM_FullRecalculation(benchmark::State& AState) {
    const int lots = static_cast<int>(AState.range(0));
    TDistributionBench bench(lots);
    std::optional<std::vector<Currency>> first;
    double seconds = 0;
    for (auto _ : AState) {
        QElapsedTimer timer;
        timer.start();
        const std::vector<Currency> costs = bench.Recalculate();
        const double ms = timer.nsecsElapsed() / 1e6;
        seconds += ms / 1000;
        if (first) {
            gLaterMilliseconds[lots] = std::max(gLaterMilliseconds[lots], ms);
        } else {
            gFirstMilliseconds[lots] = ms;
        }
        if (!first) {
            first = costs;
        }
        // Every recalculation of one association gives every owner the same cost.
        gResultsAgree = gResultsAgree && costs == *first;
    }
    gMilliseconds[lots] = seconds * 1000 / double(AState.iterations());
    const auto expected = cExpected.find(lots);
    const int64_t total = Total(*first);
    const int64_t weighted = Weighted(*first);
    const int lines = bench.OwnerLines();
    std::printf("%d lots: the owners' costs total %lld units, weighted %lld, in %d lines\n", lots,
                static_cast<long long>(total), static_cast<long long>(weighted), lines);
    if (expected == cExpected.end() || total != expected->second.Total ||
        weighted != expected->second.Weighted || lines != expected->second.Lines) {
        std::fprintf(stderr, "%d lots: the owners' costs differ from what this association gives\n", lots);
        gResultsAgree = false;
    }
    AState.counters["lots"] = static_cast<double>(lots);
}
BENCHMARK(BM_FullRecalculation)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gResultsAgree) {
        std::fprintf(stderr, "the recalculations gave other owners' costs than they should\n");
        return 1;
    }
    for (const auto& [lots, ms] : gMilliseconds) {
        std::printf("FIGURE cost_distribution_%d_lots %.0f ms\n", lots, ms);
        std::printf("FIGURE cost_distribution_%d_lots_per_lot_invoice %.0f ns\n", lots,
                    ms * 1e6 / (double(lots) * cInvoices));
        std::printf("FIGURE cost_distribution_%d_lots_first %.0f ms\n", lots, gFirstMilliseconds[lots]);
        std::printf("FIGURE cost_distribution_%d_lots_later %.0f ms\n", lots, gLaterMilliseconds[lots]);
    }
    return 0;
}
