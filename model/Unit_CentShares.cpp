#include "Unit_CentShares.h"

#include <algorithm>
#include <numeric>

namespace {
using TWide = __int128;

// The exact shares as ANumerators / ADenominator cents, for a total of ATotalCents >= 0:
// each cut down to the cent, then the cents left one each to the largest rests.
std::vector<int64_t> LargestRemainder(int64_t ATotalCents, const std::vector<TWide>& ANumerators,
                                      TWide ADenominator) {
    const size_t n = ANumerators.size();
    std::vector<int64_t> cents(n);
    std::vector<TWide> rest(n);
    int64_t sum = 0;
    for (size_t i = 0; i < n; ++i) {
        TWide q = ANumerators[i] / ADenominator;
        if (ANumerators[i] % ADenominator < 0) {
            --q; // towards minus infinity, so that every rest lies in [0, ADenominator)
        }
        cents[i] = static_cast<int64_t>(q);
        rest[i] = ANumerators[i] - q * ADenominator;
        sum += cents[i];
    }
    // The parts that take the cents left: the non-zero ones. Shares that are all zero
    // split nothing.
    std::vector<size_t> order;
    for (size_t i = 0; i < n; ++i) {
        if (ANumerators[i] != 0) {
            order.push_back(i);
        }
    }
    if (order.empty()) {
        return cents;
    }
    int64_t left = ATotalCents - sum;
    const auto m = static_cast<int64_t>(order.size());
    // Only shares further off their total than the parts can take leave more than a cent
    // each (or cents too many): those are spread evenly first.
    const int64_t whole = left >= 0 ? left / m : -((-left + m - 1) / m);
    if (whole != 0) {
        for (size_t i : order) {
            cents[i] += whole;
        }
        left -= whole * m;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t A, size_t B) { return rest[A] > rest[B]; });
    for (int64_t k = 0; k < left; ++k) {
        ++cents[order[static_cast<size_t>(k)]];
    }
    return cents;
}

// The sign of the total taken off, the rule applied, the sign put back.
std::vector<Currency> SignedParts(Currency ATotal, std::vector<TWide> ANumerators, TWide ADenominator) {
    const int64_t total = RoundCurrencyHalfAway(ATotal, 2).Units() / 100;
    const bool negative = total < 0;
    if (negative) {
        for (TWide& v : ANumerators) {
            v = -v;
        }
    }
    const std::vector<int64_t> cents = LargestRemainder(negative ? -total : total, ANumerators, ADenominator);
    std::vector<Currency> parts;
    parts.reserve(cents.size());
    for (int64_t c : cents) {
        parts.push_back(Currency::FromCents(negative ? -c : c));
    }
    return parts;
}
} // namespace

std::vector<Currency> SplitInCents(Currency ATotal, const std::vector<uint64_t>& AWeights) {
    const TWide weight = std::accumulate(AWeights.begin(), AWeights.end(), TWide(0));
    if (weight == 0) {
        return std::vector<Currency>(AWeights.size());
    }
    const TWide total = RoundCurrencyHalfAway(ATotal, 2).Units() / 100;
    std::vector<TWide> numerators;
    numerators.reserve(AWeights.size());
    for (uint64_t w : AWeights) {
        numerators.push_back(total * static_cast<TWide>(w)); // cents x weight
    }
    return SignedParts(ATotal, std::move(numerators), weight);
}

std::vector<Currency> SharesInCents(Currency ATotal, const std::vector<Currency>& AShares) {
    std::vector<TWide> numerators;
    numerators.reserve(AShares.size());
    for (Currency s : AShares) {
        numerators.push_back(s.Units());
    }
    return SignedParts(ATotal, std::move(numerators), Currency::Scale / 100);
}
