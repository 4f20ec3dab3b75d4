#include "Money.h"
#include "Unit_CentShares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {
// The cents of each part, worked out another way: start every part at nothing and hand
// out the total's cents one at a time, each to the part furthest below its exact share
// (total x weight / sum, compared by cross-multiplying), the first of equal ones. A part
// that reached its share is never further below it than one still short of it, so this
// gives every part its share cut to the cent and the cents left to the largest rests.
std::vector<int64_t> HandedOut(int64_t ATotalCents, const std::vector<uint64_t>& AWeights) {
    const int64_t sign = ATotalCents < 0 ? -1 : 1;
    const int64_t cents = std::llabs(ATotalCents);
    __int128 sum = 0;
    for (uint64_t w : AWeights)
        sum += w;
    std::vector<int64_t> parts(AWeights.size());
    for (int64_t k = 0; k < cents; ++k) {
        size_t best = AWeights.size();
        __int128 bestShort = 0;
        for (size_t i = 0; i < AWeights.size(); ++i) {
            if (AWeights[i] == 0) continue;
            // (exact share - part) x sum, in cents
            const __int128 shortOf = __int128(cents) * AWeights[i] - __int128(parts[i]) * sum;
            if (best == AWeights.size() || shortOf > bestShort) {
                best = i;
                bestShort = shortOf;
            }
        }
        ++parts[best];
    }
    for (int64_t& p : parts)
        p *= sign;
    return parts;
}

std::vector<int64_t> CentsOf(const std::vector<Currency>& AParts) {
    std::vector<int64_t> cents;
    for (Currency p : AParts) {
        EXPECT_EQ(p.Units() % 100, 0) << p.Units();
        cents.push_back(p.Units() / 100);
    }
    return cents;
}

// Key shares as an association has them: unequal, some small, none zero.
std::vector<uint64_t> QuotaWeights(int AOwners) {
    std::vector<uint64_t> weights;
    for (int i = 0; i < AOwners; ++i)
        weights.push_back(uint64_t(17 + (i * 37) % 83));
    return weights;
}

// 0,01 to 0,05, 1,00, 605,25, 1.000,01 and a few more.
const int64_t cTotals[] = {1, 2, 3, 4, 5, 7, 10, 99, 100, 60525, 100001, 14999};
} // namespace

// Every total over 2 to 30 owners, equally and by key, both signs: the parts are the ones
// the independent hand-out gives, in cents, adding up to the total, none of the other
// sign, each within a cent of its exact share.
TEST(SplitInCents, LargestRemainderOverTotalsOwnersAndWeights) {
    for (const int64_t magnitude : cTotals) {
        for (const int64_t total : {magnitude, -magnitude}) {
            for (int owners = 2; owners <= 30; ++owners) {
                for (const bool byKey : {false, true}) {
                    const std::vector<uint64_t> weights =
                        byKey ? QuotaWeights(owners) : std::vector<uint64_t>(size_t(owners), 1);
                    SCOPED_TRACE(std::to_string(total) + " cents over " + std::to_string(owners) +
                                 (byKey ? " by key" : " equally"));
                    const std::vector<int64_t> parts = CentsOf(SplitInCents(Cents(total), weights));
                    ASSERT_EQ(parts, HandedOut(total, weights));
                    int64_t sum = 0;
                    __int128 weight = 0;
                    for (uint64_t w : weights)
                        weight += w;
                    for (size_t i = 0; i < parts.size(); ++i) {
                        sum += parts[i];
                        EXPECT_GE(parts[i] * (total < 0 ? -1 : 1), 0) << i;
                        // |part x sum - total x weight| < sum: within a cent of the share
                        const __int128 off = __int128(parts[i]) * weight - __int128(total) * weights[i];
                        EXPECT_LT(off < 0 ? -off : off, weight) << i;
                    }
                    EXPECT_EQ(sum, total);
                }
            }
        }
    }
}

// The small splits that went wrong, by name, and the rule's edges.
TEST(SplitInCents, SmallTotalsZeroWeightsAndTies) {
    const struct {
        const char* Name;
        int64_t Total;
        std::vector<uint64_t> Weights;
        std::vector<int64_t> Parts;
    } cases[] = {
        {"1,00 over 30: ten owners 0,04, the rest 0,03", 100, std::vector<uint64_t>(30, 1), {}},
        {"0,04 over six: the first four a cent", 4, std::vector<uint64_t>(6, 1), {1, 1, 1, 1, 0, 0}},
        {"-0,03 over six", -3, std::vector<uint64_t>(6, 1), {-1, -1, -1, 0, 0, 0}},
        {"a zero weight stays zero", 5, {0, 1, 1, 0}, {0, 3, 2, 0}},
        {"the largest rest first, though the smallest share", 5, {1, 3, 3}, {1, 2, 2}},
        {"weights all zero split nothing", 500, {0, 0}, {0, 0}},
        {"a total of 0", 0, {1, 2}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<int64_t> parts = CentsOf(SplitInCents(Cents(c.Total), c.Weights));
        if (c.Parts.empty()) {
            EXPECT_EQ(parts, HandedOut(c.Total, c.Weights));
            EXPECT_EQ(std::count(parts.begin(), parts.end(), 4), 10);
            EXPECT_EQ(std::count(parts.begin(), parts.end(), 3), 20);
        } else {
            EXPECT_EQ(parts, c.Parts);
        }
    }
    // 0,0249 over two is 0,02 in cents: one cent each.
    EXPECT_EQ(CentsOf(SplitInCents(Currency::FromUnits(249), {1, 1})), (std::vector<int64_t>{1, 1}));
    EXPECT_EQ(CentsOf(SplitInCents(Currency::FromUnits(-251), {1, 1})), (std::vector<int64_t>{-2, -1}));
}

// Shares of four decimals as a key gives them (and as the dialogs hand them on): the same
// cents as the independent hand-out by the shares themselves, so parts in cents that add
// up come back as they are.
TEST(SharesInCents, FourDecimalSharesByTheSameRule) {
    for (const int64_t magnitude : cTotals) {
        for (const int64_t total : {magnitude, -magnitude}) {
            for (int owners = 2; owners <= 30; ++owners) {
                SCOPED_TRACE(std::to_string(total) + " cents over " + std::to_string(owners));
                const std::vector<uint64_t> weights = QuotaWeights(owners);
                uint64_t weight = 0;
                for (uint64_t w : weights)
                    weight += w;
                std::vector<Currency> shares;
                std::vector<uint64_t> units;
                Currency sum;
                for (size_t i = 0; i + 1 < weights.size(); ++i) {
                    shares.push_back(MulDivCurrency(Cents(total), int64_t(weights[i]), int64_t(weight)));
                    sum += shares.back();
                }
                shares.push_back(Cents(total) - sum);
                for (Currency s : shares)
                    units.push_back(uint64_t(std::llabs(s.Units())));
                const std::vector<int64_t> parts = CentsOf(SharesInCents(Cents(total), shares));
                EXPECT_EQ(parts, HandedOut(total, units));
                std::vector<Currency> inCents;
                for (int64_t p : parts)
                    inCents.push_back(Cents(p));
                EXPECT_EQ(SharesInCents(Cents(total), inCents), inCents);
            }
        }
    }
}

// Shares that lie off their total (old calls of four decimals summed to another cent):
// the parts still add up to it, and zero shares stay zero.
TEST(SharesInCents, SharesOffTheirTotal) {
    const struct {
        int64_t Total;                      // cents
        std::vector<int64_t> Shares, Parts; // units, cents
    } cases[] = {
        {100, {3333, 3333, 3333}, {34, 33, 33}},
        {-100, {-3334, -3334, -3334}, {-34, -33, -33}},
        {101, {5000, 0, 5000}, {51, 0, 50}},
        {500, {5000, 0, 5000}, {250, 0, 250}},
        {-1, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<Currency> shares;
        for (int64_t s : c.Shares)
            shares.push_back(Currency::FromUnits(s));
        EXPECT_EQ(CentsOf(SharesInCents(Cents(c.Total), shares)), c.Parts) << c.Total;
    }
}
