#include "Unit_CentShares.h"

#include <cstdlib>

std::vector<Currency> SharesInCents(Currency ATotal, const std::vector<Currency>& AShares) {
    std::vector<Currency> parts;
    parts.reserve(AShares.size());
    Currency sum;
    size_t largest = AShares.size();
    for (size_t i = 0; i < AShares.size(); ++i) {
        parts.push_back(RoundCurrencyHalfAway(AShares[i], 2));
        sum += parts.back();
        if (!AShares[i].IsZero() && (largest == AShares.size() ||
                                     std::llabs(AShares[i].Units()) > std::llabs(AShares[largest].Units()))) {
            largest = i;
        }
    }
    if (largest == AShares.size()) {
        return AShares;
    }
    parts[largest] += ATotal - sum;
    return parts;
}
