#include "GTestQt.h"
#include "GeneratedYear.h"
#include "Money.h"
#include "Unit_CentShares.h"
#include "Unit_GarantieFondsLogic.h"
#include "Unit_Helpers.h"
#include "Unit_OpvragingLogic.h"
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

// A new call of a few cents, or of a larger amount, either sign, over 2 to 30 owners by equal
// keys: the calls add up to what was asked (kept as what the owners owe), each within a cent
// of its exact part; a call that asks nothing is settled and every other one is open, so that
// the calls that ask something, once paid, let the next call be made.
TEST(YearCycleNewCall, ACallThatAsksNothingIsSettledAndTheOthersAddUpToTheAmount) {
    for (const int64_t cents : {1, 2, 3, 4, 5, -1, -3, -5, 100001, -99999}) {
        for (int owners = 2; owners <= 30; ++owners) {
            SCOPED_TRACE(QStringLiteral("%1 cents over %2 owners").arg(cents).arg(owners).toStdString());
            TProgramContext context;
            AddActiveAssociation(context, QStringLiteral("Residentie Zonneweide"));
            std::vector<TOpvragingShare> shares;
            const std::vector<Currency> parts = SplitInCents(Cents(cents), std::vector<uint64_t>(owners, 1));
            for (int i = 0; i < owners; ++i) {
                const QString id = QStringLiteral("E%1").arg(i + 1);
                context.Eigenaars().AddEigenaar(std::make_unique<TEigenaar>(id));
                shares.push_back({id, parts[size_t(i)]});
            }
            ApplyNewOpvraging(context, shares, QStringLiteral("Werken"));
            Currency sum;
            for (int i = 0; i < owners; ++i) {
                const TOpvraging& call = context.Eigenaars().Eigenaar(i)->Opvraging();
                sum += call.Opvraging();
                EXPECT_EQ(call.Voldaan(), call.Opvraging().IsZero()) << i;
                // Within a cent (100 units) of the exact part, -cents / owners.
                const int64_t exactUnits = -cents * 100 / owners;
                EXPECT_LE(std::abs(call.Opvraging().Units() - exactUnits), 100) << i;
            }
            // Every call that asks something paid.
            for (int i = 0; i < owners; ++i) {
                TOpvraging& call = context.Eigenaars().Eigenaar(i)->Opvraging();
                if (!call.Opvraging().IsZero()) call.SetVoldaan(true);
            }
            EXPECT_EQ(sum, Cents(-cents));
            EXPECT_TRUE(context.Eigenaars().OpvragingenVoldaan());
        }
    }
}
} // namespace
