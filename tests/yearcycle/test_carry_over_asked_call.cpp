// The call for funds the provisional closing opens the next year with, for settlements whose
// reserve share has four decimals (as a partial sale leaves one): the amount the settlement
// asked, to the cent, against a rounding done here by hand in units of 1/10000; the opening
// line keeps the books' exact saldo.
#include "yearcycle_fixture.h"

#include "Unit_Eigenaars.h"
#include "Unit_VoorlopigeAfsluiting.h"

#include <cstdint>
#include <map>

namespace {

// Nearest cent, halves away from zero, in units.
int64_t AskedCallNearestCent(int64_t AUnits) {
    const int64_t magnitude = AUnits < 0 ? -AUnits : AUnits;
    return (AUnits < 0 ? -1 : 1) * ((magnitude + 50) / 100) * 100;
}

// The amount due to the tenth of a cent (halves away from zero), then up to the cent.
int64_t AskedCallDueUp(int64_t AUnits) {
    const int64_t magnitude = AUnits < 0 ? -AUnits : AUnits;
    const int64_t tenths = (AUnits < 0 ? -1 : 1) * ((magnitude + 5) / 10);
    int64_t cents = tenths / 10; // towards zero
    if (tenths % 10 > 0) ++cents;
    return cents * 100;
}

} // namespace

TEST_F(YearCycleFixture, TheNextYearsCallIsWhatTheSettlementAskedToTheCent) {
    // Reserve share, cost and payments of the settlement, in units of 1/10000.
    const struct {
        int64_t Reserve, Cost, Payments;
    } cases[] = {
        {7591049, 0, 0},              // 759,1049 asked: 759,11
        {12340049, 0, 0},             // a debit just below its half cent
        {12340050, 0, 0},             //   on it
        {12340051, 0, 0},             //   just above
        {-12340049, 0, 0},            // a credit just below its half cent
        {-12340050, 0, 0},            //   on it
        {-12340051, 0, 0},            //   just above
        {663049, 1622500, 9876600},   // payments above the cost, a fraction of reserve
        {663051, 1622500, 1000000},   // payments below it
        {100, 300, 200},              // 0,01 + 0,03 - 0,02
        {500, 100, 400},              // 0,05 + 0,01 - 0,04
        {149, 0, 0},                  // 0,0149
        {-149, 0, 0},                 //   both signs
        {250049, 12345600, 12345650}, // payments of half a cent too
        {-250051, 200, -12345649},    // every sign at once
        {1200000, 3400000, 4600000},  // whole cents stay as they were: nothing asked
    };
    int n = 0;
    for (const auto& c : cases) {
        auto owner = std::make_unique<TEigenaar>(QStringLiteral("E7%1").arg(n++, 2, 10, QLatin1Char('0')));
        owner->SetOverdrachtVorigBoekjaar(InitOverdrachtVorigBoekjaar());
        owner->Afrekening().SetVolgNr(1);
        owner->Afrekening().SetOpvraging(Currency::FromUnits(c.Reserve));
        owner->Afrekening().SetKost(Currency::FromUnits(c.Cost));
        owner->Afrekening().SetBijdrage(Currency::FromUnits(c.Payments));
        Context.Eigenaars().AddEigenaar(std::move(owner));
    }
    std::map<QString, Currency> opening;
    for (int i = 0; i < Context.Eigenaars().Count(); ++i)
        opening[Context.Eigenaars().Eigenaar(i)->ID()] = SaldoBijAfsluiting(*Context.Eigenaars().Eigenaar(i));

    TransformRegistersToNewYear(
        Context,
        {EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31), EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31)},
        EncodeDate(2026, 1, 10));

    n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("E7%1").arg(n++, 2, 10, QLatin1Char('0'));
        SCOPED_TRACE(testing::Message()
                     << id.toStdString() << ": " << c.Reserve << " " << c.Cost << " " << c.Payments);
        const TEigenaar& owner = *Context.Eigenaars().Owner(id);
        const int64_t asked = -AskedCallDueUp(c.Reserve + c.Cost - AskedCallNearestCent(c.Payments));
        EXPECT_EQ(owner.Opvraging().Opvraging().Units(), asked);
        EXPECT_EQ(owner.Opvraging().Voldaan(), asked == 0);
        EXPECT_EQ(owner.Opvraging().Info(),
                  asked < 0 ? QStringLiteral("Opvraging werkkapitaal bij opening boekjaar")
                            : QStringLiteral("Terug te storten werkkapitaal bij opening boekjaar"));
        EXPECT_EQ(owner.OverdrachtVorigBoekjaar()->Bedrag(), opening[id]);
    }
}
