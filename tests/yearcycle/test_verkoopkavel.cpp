#include "GeneratedYear.h"
#include "Money.h"
#include "Unit_ProgramContext.h"
#include "Unit_VerkoopKavelLogic.h"

#include "GTestQt.h"

namespace {
// The fund share a sale moves, worked out another way: of every amount in cents the one
// nearest the exact share (fund taken to the cent x sold / total), a tie going to the lots
// kept, which come first. For two parts that is what handing the cents out to the largest
// rest gives: the sold part takes the leftover cent only when its rest is the larger, so
// when its exact share lies more than half a cent above the cut.
int64_t NearestCentKeptFirst(int64_t AFundUnits, uint64_t ASold, uint64_t ATotal) {
    const int64_t fund = (AFundUnits >= 0 ? AFundUnits + 50 : AFundUnits - 50) / 100; // half away
    const int64_t sign = fund < 0 ? -1 : 1;
    const __int128 exact = __int128(fund < 0 ? -fund : fund) * ASold; // x ATotal cents
    int64_t best = 0;
    __int128 bestOff = -1;
    for (int64_t c = 0; c <= (fund < 0 ? -fund : fund); ++c) {
        const __int128 off =
            exact > __int128(c) * ATotal ? exact - __int128(c) * ATotal : __int128(c) * ATotal - exact;
        if (bestOff < 0 || off < bestOff) { // equal: the smaller share, the cent stays kept
            best = c;
            bestOff = off;
        }
    }
    return sign * best;
}

// A seller's general keys as an association has them: unequal, some small.
std::vector<uint64_t> LotKeys(int ALots) {
    std::vector<uint64_t> keys;
    for (int i = 0; i < ALots; ++i)
        keys.push_back(uint64_t(7 + (i * 53) % 211));
    return keys;
}
} // namespace

// The fund moved by a sale of some of a seller's 2 to 30 lots, for funds of 0,01 to 0,05,
// the demo's 100,25 and a few more, both signs: in cents, the nearest cent of its exact
// share with a tie left on the lots kept, so that what stays and what goes add up to the
// fund and both are in cents.
TEST(VerkoopKavel, TheFundShareMovesInCentsByTheLargestRemainderRule) {
    const int64_t funds[] = {100, 200, 300, 400, 500, 700, 9900, 15000, 1000100, 1002500, 10000000};
    for (const int64_t magnitude : funds) {
        for (const int64_t fund : {magnitude, -magnitude}) {
            for (int lots = 2; lots <= 30; ++lots) {
                const std::vector<uint64_t> keys = LotKeys(lots);
                uint64_t total = 0;
                for (uint64_t k : keys)
                    total += k;
                // The last lot alone, every other lot, all but the first.
                uint64_t last = keys.back(), everyOther = 0, allButFirst = total - keys.front();
                for (size_t i = 0; i < keys.size(); i += 2)
                    everyOther += keys[i];
                for (const uint64_t sold : {last, everyOther, allButFirst}) {
                    SCOPED_TRACE(std::to_string(fund) + " units, " + std::to_string(sold) + "/" +
                                 std::to_string(total));
                    const Currency share = GarantieFondsShare(Units(fund), sold, total);
                    ASSERT_EQ(share.Units() % 100, 0);
                    ASSERT_EQ(share.Units() / 100, NearestCentKeptFirst(fund, sold, total));
                    EXPECT_EQ((Units(fund) - share).Units() % 100, 0);
                }
            }
        }
    }
    // 100,25 with 107 of 316 keys sold moves 33,95 (33,9454 exactly).
    EXPECT_EQ(GarantieFondsShare(Euros(100, 25), 107, 316), Euros(33, 95));
    // A tie of half a cent stays with the lots kept: 0,01 over two equal halves.
    EXPECT_EQ(GarantieFondsShare(Cents(1), 1, 2), Cents(0));
    EXPECT_EQ(GarantieFondsShare(Cents(-1), 1, 2), Cents(0));
    EXPECT_EQ(GarantieFondsShare(Cents(3), 1, 2), Cents(1));
}

TEST(VerkoopKavel, TheWholeFundOrNothingAtTheEnds) {
    // Every lot sold: the whole fund, the fractions a fund of an older file kept included.
    EXPECT_EQ(GarantieFondsShare(Units(663046), 500, 500), Units(663046));
    EXPECT_EQ(GarantieFondsShare(Euros(1000), 0, 500), Currency());
    EXPECT_EQ(GarantieFondsShare(Euros(1000), 0, 0), Currency()); // no general key at all
    // A fund with fractions moves its share in cents; the fractions stay with the seller.
    const Currency old = Units(663046); // 66,3046
    const Currency moved = GarantieFondsShare(old, 1, 3);
    EXPECT_EQ(moved, Euros(22, 10));
    EXPECT_EQ(old - moved, Units(442046));
    // No overflow for a fund of many digits.
    EXPECT_EQ(GarantieFondsShare(Units(INT64_C(900000000000000)), 999, 1000),
              Units(INT64_C(899100000000000)));
}

TEST(VerkoopKavel, AFormerOwnerIDIsNeverOneInUse) {
    TProgramContext context;
    AddActiveAssociation(context, QStringLiteral("Residentie Zonneweide"));
    TEigenaars& list = context.Eigenaars();
    for (const char* id : {"E1", "{X1}", "{X3}"}) {
        list.AddEigenaar(std::make_unique<TEigenaar>(QString::fromLatin1(id)));
    }
    // Two former owners in the list: n = 3, but {X3} exists (an undone sale left it).
    EXPECT_EQ(NewExEigenaarID(list), QStringLiteral("{X4}"));
    list.ObsoleteEigenaars().AddObject(QStringLiteral("{X4}"),
                                       std::make_unique<TEigenaar>(QStringLiteral("{X4}")));
    EXPECT_EQ(NewExEigenaarID(list), QStringLiteral("{X5}"));
    list.Clear();
    list.ObsoleteEigenaars().Clear();
    EXPECT_EQ(NewExEigenaarID(list), QStringLiteral("{X1}"));
}

TEST(VerkoopKavel, OneLotIsKavelMoreAreKavels) {
    EXPECT_EQ(KavelWord(1), QStringLiteral("Kavel"));
    EXPECT_EQ(KavelWord(2), QStringLiteral("Kavels"));
    EXPECT_EQ(KavelWord(4), QStringLiteral("Kavels"));
}
