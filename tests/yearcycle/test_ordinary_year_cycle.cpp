#include "GTestQt.h"
#include "GeneratedYear.h"
#include "Money.h"
#include "Unit_GarantieFondsLogic.h"
#include "Unit_Helpers.h"
#include "Unit_ProgramContext.h"

namespace {
// A fund kept to the 1/10000 (as a sale leaves it) shown with two decimals and typed back:
// left as shown it stays as it is, of either sign and whether the shown amount rounds up
// or down; any other amount, a cent off included, is taken as typed.
TEST(YearCycleAsShown, AFundLeftAsShownKeepsItsFourDecimalsAndAnyOtherAmountIsTaken) {
    const struct {
        int64_t Stored; // 1/10000
        const char* Typed;
        int64_t Kept; // 1/10000
    } cases[] = {
        {682081, "68,21", 682081},
        {682081, "€ 68,21", 682081},
        {1325419, "132,54", 1325419},
        {-1325419, "-132,54", -1325419},
        {49, "0,00", 49},
        {-50, "-0,01", -50},
        {682081, "68,20", 682000},
        {682081, "68,22", 682200},
        {682081, "-68,21", -682100},
        {682081, "", 0},
        {600000, "60,00", 600000},
        {600000, "60,01", 600100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        EXPECT_EQ(TypedOrStored(Units(c.Stored), StrToBedrag(QString::fromUtf8(c.Typed))).ToPlainString(),
                  Units(c.Kept).ToPlainString());
    }

    TProgramContext context;
    AddActiveAssociation(context, QStringLiteral("Residentie Zonneweide"));
    for (const auto& [id, units] :
         {std::pair{"E1", 682081}, std::pair{"E2", 1325419}, std::pair{"E3", -50}}) {
        auto e = std::make_unique<TEigenaar>(QString::fromLatin1(id));
        e->SetGarantieFonds(Units(units));
        context.Eigenaars().AddEigenaar(std::move(e));
    }
    StoreGarantieFonds(context.Eigenaars(), {{QStringLiteral("E1"), BedragToCurrStr(Units(682081))},
                                             {QStringLiteral("E2"), QStringLiteral("132,55")},
                                             {QStringLiteral("E3"), BedragToCurrStr(Units(-50))}});
    EXPECT_EQ(context.Eigenaars().Owner(QStringLiteral("E1"))->GarantieFonds(), Units(682081));
    EXPECT_EQ(context.Eigenaars().Owner(QStringLiteral("E2"))->GarantieFonds(), Cents(13255));
    EXPECT_EQ(context.Eigenaars().Owner(QStringLiteral("E3"))->GarantieFonds(), Units(-50));
}
} // namespace
