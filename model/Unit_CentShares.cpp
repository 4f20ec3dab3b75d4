#include "Unit_CentShares.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int64_t cCent = Currency::Scale / 100;

Currency CentEven(Currency AValue) {
    const int64_t units = AValue.Units();
    int64_t cents = units / cCent;
    const int64_t rest = units % cCent;
    if (2 * std::abs(rest) > cCent || (2 * std::abs(rest) == cCent && cents % 2 != 0)) {
        cents += units < 0 ? -1 : 1;
    }
    return Currency::FromCents(cents);
}
} // namespace

void SharesToCents(std::vector<Currency>& AShares, Currency ATotal) {
    Currency sum;
    for (Currency& share : AShares) {
        share = CentEven(share);
        sum += share;
    }
    auto largest = std::max_element(AShares.begin(), AShares.end(), [](Currency A, Currency B) {
        return std::abs(A.Units()) < std::abs(B.Units());
    });
    if (largest != AShares.end() && !largest->IsZero()) {
        *largest += CentEven(ATotal) - sum;
    }
}
