// The full recalculation of the cost distribution — every invoice's share per lot and
// class, the owners' cost lines and their yearly costs — for a generated association of
// 5 000 invoices, at 50 and at 200 lots, to show how it grows: the time per lot and invoice
// should stay the same. Each owner holds a lot of his own, except the last five lots, which
// a former owner sold this year to owners 1 to 3 (so sellers' lines and owners of several
// lots are part of it). Every recalculation of one association must give every owner the
// same cost, and that cost must be what a plain calculation straight from the invoices,
// the shares, the owners and the sales gives (or the program fails).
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
#include <set>
#include <vector>

namespace {

QString SourceDir() {
    const QString dir = qEnvironmentVariable("MERVALO_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(MERVALO_SOURCE_ROOT) : dir;
}

constexpr int cInvoices = 5000;
constexpr int cSoldLots = 5;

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
        // The lots after the owners' own are the ones sold this year.
        GenerateYear(Context, journals, TYearSize{ALots, ALots - cSoldLots, 20, cInvoices, 100});
        journals.Close();
    }

    // The owners' yearly costs, owner by owner.
    std::vector<Currency> Recalculate() {
        Context.Kavels().CalculateKavelKosten();
        Context.Eigenaars().CreateInvoiceList();
        return Context.Eigenaars().ActualCosts();
    }

    size_t OwnerLines() const {
        size_t lines = 0;
        for (int e = 0; e < Context.Eigenaars().Count(); ++e) {
            lines += Context.Eigenaars().Eigenaar(e)->KostList().size();
        }
        return lines;
    }
};

// Every owner's cost worked out the plain way, without the recalculation's lines: for each
// invoice and class with an amount, each lot with a share in the class goes to whoever
// held it on the invoice's day (its owner, or the seller of the first sale after that day
// while his record is kept); an owner's part of the invoice in the class is the amount
// times the summed shares of the lots he bore, over the class's total, rounded once to the
// unit with ties to the even one; private amounts are his as they stand. His cost is the
// sum, rounded half away from zero to a tenth of a cent and then up to the cent; a former
// owner whose costs were booked at his sale costs nothing more.
struct TPlainCosts {
    std::vector<Currency> Costs;
    // The owners' parts of an invoice in one class, and the private ones: the lines an
    // owner should hold.
    size_t Parts = 0;
    // Of those, the parts borne by a seller of a lot.
    size_t SellersParts = 0;
    // Owners who bore parts of more than one lot.
    int OwnersOfSeveralLots = 0;
};

// ANumerator / ADenominator to the nearest whole number, ties to the even one.
int64_t DivideToEven(__int128 ANumerator, __int128 ADenominator) {
    if (ADenominator < 0) {
        ANumerator = -ANumerator;
        ADenominator = -ADenominator;
    }
    __int128 quotient = ANumerator / ADenominator;
    __int128 rest = ANumerator % ADenominator;
    if (rest < 0) {
        rest += ADenominator;
        --quotient;
    }
    if (2 * rest > ADenominator || (2 * rest == ADenominator && quotient % 2 != 0)) {
        ++quotient;
    }
    return static_cast<int64_t>(quotient);
}

// Units (1/10000) to tenths of a cent, half away from zero, then up to the next cent.
int64_t UpToTheCent(int64_t AUnits) {
    const int64_t magnitude = (AUnits < 0 ? -AUnits : AUnits);
    const int64_t tenths = (AUnits < 0 ? -1 : 1) * ((magnitude + 5) / 10);
    const int64_t cents = tenths >= 0 ? (tenths + 9) / 10 : -((-tenths) / 10);
    return cents * 100;
}

TPlainCosts PlainCosts(const TModelContext& AContext) {
    const TEigenaars& owners = AContext.Eigenaars();
    const TKavels& lots = AContext.Kavels();
    const TFacturen& invoices = AContext.Facturen();
    const TKostKlassen& classes = AContext.KostKlassen();
    std::map<const TEigenaar*, size_t> position;
    for (int e = 0; e < owners.Count(); ++e) {
        position[owners.Eigenaar(e)] = static_cast<size_t>(e);
    }
    const auto record = [&](const QString& AID) -> const TEigenaar* {
        if (const TEigenaar* owner = owners.Owner(AID)) {
            return owner;
        }
        const int former = owners.ObsoleteEigenaars().FindIndex(AID);
        return former < 0 ? nullptr : owners.ObsoleteEigenaars().Objects(former);
    };
    // Who held lot AKavel on ADay, and whether he bought it since (a seller).
    const auto holder = [&](const TKavel& AKavel, TDate ADay) -> std::pair<const TEigenaar*, bool> {
        for (const auto& sale : AKavel.VerkoopList()) {
            if (CompareDatum(sale->VerkoopDatum(), ADay) > 0) {
                return {record(sale->VerkoperID()), true};
            }
        }
        return {owners.Owner(AKavel.EigenaarID()), false};
    };
    std::vector<int64_t> units(static_cast<size_t>(owners.Count()), 0);
    std::vector<std::set<const TKavel*>> lotsBorne(units.size());
    TPlainCosts result;
    const int variableClasses = classes.PriveIndex();
    for (int f = 0; f < invoices.Count(); ++f) {
        const TFactuur& invoice = *invoices.Factuur(f);
        for (int c = 0; c < variableClasses && c < static_cast<int>(invoice.KostVerdeling().size()); ++c) {
            const int64_t amount = invoice.KostVerdeling()[static_cast<size_t>(c)].Units();
            const int64_t total = classes.KostKlasse(c)->CalculatedQuotiteit();
            // The summed shares per owner who bore a lot of this invoice in this class.
            std::map<const TEigenaar*, std::pair<int64_t, bool>> shares;
            for (int k = 0; k < lots.Count(); ++k) {
                const TKavel& lot = *lots.KavelIndex(k);
                const int64_t share = static_cast<size_t>(c) < lot.KostSleutels().size()
                                          ? lot.KostSleutels()[static_cast<size_t>(c)]
                                          : 0;
                if (amount == 0 || share == 0) {
                    continue;
                }
                // A former owner kept for the history bears his part too, outside the owners'
                // costs compared here.
                const auto [bearer, seller] = holder(lot, invoice.InvoerDatum());
                const auto at = position.find(bearer);
                if (at != position.end()) {
                    shares[bearer].first += share;
                    shares[bearer].second = shares[bearer].second || seller;
                    lotsBorne[at->second].insert(&lot);
                }
            }
            for (const auto& [owner, part] : shares) {
                units[position.at(owner)] +=
                    total == 0 ? 0 : DivideToEven(__int128(amount) * part.first, total);
                ++result.Parts;
                result.SellersParts += part.second;
            }
        }
        for (auto it = invoice.PrivateKostverdeling().cbegin(); it != invoice.PrivateKostverdeling().cend();
             ++it) {
            units[position.at(owners.Owner(it.key()))] += it.value().Units();
            ++result.Parts;
        }
    }
    for (int e = 0; e < owners.Count(); ++e) {
        const TEigenaar& owner = *owners.Eigenaar(e);
        bool booked = false;
        for (const auto& line : owner.BetalingsOverzicht()) {
            booked = booked || line->TypeVerrichting() == tKostVerkoop;
        }
        const bool former = owner.ID().startsWith(QLatin1Char('{'));
        result.Costs.push_back(
            Currency::FromUnits(former && booked ? 0 : UpToTheCent(units[static_cast<size_t>(e)])));
        result.OwnersOfSeveralLots += lotsBorne[static_cast<size_t>(e)].size() > 1;
    }
    return result;
}

// Lots to the mean milliseconds of one recalculation.
std::map<int, double> gMilliseconds;
// Lots to the milliseconds of the first recalculation, which also makes every line, and of
// the slowest later one, which writes the lines over those it holds.
std::map<int, double> gFirstMilliseconds;
std::map<int, double> gLaterMilliseconds;
bool gResultsAgree = true;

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

    const TPlainCosts plain = PlainCosts(bench.Context);
    const size_t lines = bench.OwnerLines();
    std::printf("%d lots: the owners' costs total %lld units in %zu lines; %zu of them a seller's, "
                "%d owners of several lots\n",
                lots, static_cast<long long>(Total(*first)), lines, plain.SellersParts,
                plain.OwnersOfSeveralLots);
    int differences = 0;
    for (size_t e = 0; e < plain.Costs.size(); ++e) {
        if (e >= first->size() || (*first)[e] != plain.Costs[e]) {
            gResultsAgree = false;
            if (++differences > 10) {
                continue;
            }
            std::fprintf(stderr, "%d lots: owner %s costs %lld units, the plain calculation gives %lld\n",
                         lots, qPrintable(bench.Context.Eigenaars().Eigenaar(static_cast<int>(e))->ID()),
                         e < first->size() ? static_cast<long long>((*first)[e].Units()) : 0LL,
                         static_cast<long long>(plain.Costs[e].Units()));
        }
    }
    if (first->size() != plain.Costs.size() || lines != plain.Parts) {
        std::fprintf(stderr, "%d lots: %zu costs in %zu lines, the plain calculation gives %zu in %zu\n",
                     lots, first->size(), lines, plain.Costs.size(), plain.Parts);
        gResultsAgree = false;
    }
    // Without sellers' parts and owners of several lots the check would leave the merging
    // of lines untried.
    if (plain.SellersParts == 0 || plain.OwnersOfSeveralLots == 0) {
        std::fprintf(stderr, "%d lots: the association has no sold lot or no owner of several lots\n", lots);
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
