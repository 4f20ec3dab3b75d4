// The figures a settlement prints and its overview shows, against a calculation in whole
// units of 1/10000 done here by hand: payments to the nearest cent (halves away from zero),
// the amount due rounded up to the cent (from its tenths of a cent), the reserve call what
// is left of it.
#include "GTestQt.h"
#include "Money.h"
#include "Unit_AfrekeningCijfers.h"

#include <cstdint>

namespace {

// Nearest cent, halves away from zero, in units.
int64_t FiguresNearestCent(int64_t AUnits) {
    const int64_t magnitude = AUnits < 0 ? -AUnits : AUnits;
    const int64_t cents = (magnitude + 50) / 100;
    return (AUnits < 0 ? -cents : cents) * 100;
}
// To the tenth of a cent (halves away from zero), then up to the cent (towards plus
// infinity), in units: the rounding of every amount the association asks.
int64_t FiguresCentUp(int64_t AUnits) {
    const int64_t magnitude = AUnits < 0 ? -AUnits : AUnits;
    const int64_t tenths = (AUnits < 0 ? -1 : 1) * ((magnitude + 5) / 10);
    const int64_t down = tenths >= 0 ? tenths / 10 : -((-tenths + 9) / 10);
    return (tenths - down * 10 == 0 ? down : down + 1) * 100;
}

} // namespace

TEST(SettlementFigures, AddUpToTheCentAndAskTheDueRoundedUp) {
    // Reserve, cost (in cents, as the cost total always is) and payments, in units.
    const struct {
        int64_t Reserve, Cost, Payments;
    } cases[] = {
        {0, 0, 0},
        {663056, 1622500, 9876600},   // a partial sale's reserve share below its half cent
        {663051, 1622500, 9876600},   //   just above a whole cent
        {663049, 1622500, 9876600},   //   just below a half cent
        {663050, 1622500, 9876600},   //   on it
        {1, 0, 0},                    // 0,0001 of reserve asks nothing
        {5, 0, 0},                    // 0,0005 is a tenth of a cent, and asks a cent
        {100, 300, 200},              // 0,01 + 0,03 - 0,02
        {500, 100, 400},              // 0,05 + 0,01 - 0,04
        {-1, 0, 0},                   // a reserve below zero is given back to the cent
        {-663056, 1622500, 0},        //   also with cost
        {0, 500, 50},                 // payments of half a cent round away from zero
        {0, 500, -50},                //   both signs
        {0, 100, 149},                // 0,0149 paid is 0,01
        {250000, 12345600, 12345649}, // paid in full but for a fraction of a cent
        {250049, 12345600, 12345650}, // both fractions
        {-250049, 200, -12345651},    // every sign at once
        {0, 0, 99999999999},          // a large credit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Reserve << " " << c.Cost << " " << c.Payments);
        const TAfrekeningCijfers f = AfrekeningCijfers(Units(c.Reserve), Units(c.Cost), Units(c.Payments));
        const int64_t payments = FiguresNearestCent(c.Payments);
        const int64_t due = FiguresCentUp(c.Reserve + c.Cost - payments);
        EXPECT_EQ(f.Payments.Units(), payments);
        EXPECT_EQ(f.Cost.Units(), c.Cost);
        EXPECT_EQ(f.Saldo.Units(), payments - c.Cost);
        EXPECT_EQ(f.Due.Units(), due);
        EXPECT_EQ(f.Due, AfrekeningDue(Units(c.Reserve), Units(c.Cost), Units(c.Payments)));
        // In whole cents, adding up, and the reserve within a cent of the one kept.
        for (const Currency figure : {f.Payments, f.Saldo, f.Reserve, f.Due})
            EXPECT_EQ(figure.Units() % 100, 0);
        EXPECT_EQ((f.Cost + f.Reserve - f.Payments).Units(), due);
        EXPECT_GT(f.Reserve.Units() - c.Reserve, -5);
        EXPECT_LT(f.Reserve.Units() - c.Reserve, 100);
    }
}
