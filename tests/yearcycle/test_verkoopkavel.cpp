#include "GeneratedYear.h"
#include "Money.h"
#include "Unit_ProgramContext.h"
#include "Unit_VerkoopKavelLogic.h"

#include "GTestQt.h"

namespace {
TEST(VerkoopKavel, FundShareFollowsTheSoldGeneralKeys) {
    struct TCase {
        int64_t Fund;
        uint64_t Sold;
        uint64_t Total;
        int64_t Share;
    } cases[] = {
        {10000000, 200, 500, 4000000},  // 1.000,00 with keys 300/200, 200 sold: 400,00
        {10000000, 500, 500, 10000000}, // every lot sold: the whole fund
        {10000000, 0, 500, 0},
        {10000000, 0, 0, 0}, // no general key at all: nothing passes
        {5, 1, 2, 2},        // 2,5 units: tie to the even 2
        {7, 1, 2, 4},        // 3,5 units: tie to the even 4
        {-7, 1, 2, -4},
        {10, 1, 3, 3},                                                   // 3,33.. units
        {20, 1, 3, 7},                                                   // 6,66.. units
        {INT64_C(900000000000000), 999, 1000, INT64_C(899100000000000)}, // no overflow
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(GarantieFondsShare(Units(c.Fund), c.Sold, c.Total), Units(c.Share))
            << c.Fund << " " << c.Sold << "/" << c.Total;
    }
    // What the seller keeps and the buyer gets add up to the fund.
    const Currency fund = Units(10000000);
    EXPECT_EQ(fund - GarantieFondsShare(fund, 200, 500), Units(6000000));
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
} // namespace
