/*
 * Checks the rows and file names that the cost screens draw from a generated financial year. The
 * shared fixture supplies Context, and Generate must run first, because the tests then change or
 * extend the owners it created. The row functions are compared with the owners' own totals and
 * cost lists, not with fixed amounts. The PDF test changes one seller step by step, so its later
 * expectations depend on the settlement text and sale record set before them.
 */
#include "DocumentsFixture.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_KostScreens.h"

class CostScreens : public DocumentsFixture {
protected:
    // Moves the new owner into Context's list and looks it up again by the value AddEigenaar
    // returns, so the reference points at the stored object and later changes reach the screens.
    TEigenaar& Former(const QString& AID, bool AObsolete) {
        auto E = std::make_unique<TEigenaar>(AID);
        E->SetTitel(QStringLiteral("Vroeger ") + AID);
        E->SetIsObsolete(AObsolete);
        return *Context.Eigenaars().Eigenaar(Context.Eigenaars().AddEigenaar(std::move(E)));
    }
    static QStringList IDs(const std::vector<TKostOwnerRow>& ARows) {
        QStringList Out;
        for (const auto& R : ARows)
            Out << R.ID;
        return Out;
    }
};

TEST_F(CostScreens, OwnerFiltersDifferBetweenTheScreens) {
    Generate(TYearSize{});
    Former(QStringLiteral("{E1}"), true);
    Former(QStringLiteral("{E2}"), false);
    // This owner comes from the generated year, whereas {E1} is a bare obsolete owner. Both leave
    // the settlement screen, but only {E1} leaves the per-owner screen.
    Context.Eigenaars().Eigenaar(0)->SetIsObsolete(true);
    const QString Obsolete = Context.Eigenaars().Eigenaar(0)->ID();
    const QStringList Individueel = IDs(KostOwnerRows(Context, true));
    const QStringList PerEigenaar = IDs(KostOwnerRows(Context, false));
    EXPECT_FALSE(Individueel.contains(QStringLiteral("{E1}")));
    EXPECT_FALSE(PerEigenaar.contains(QStringLiteral("{E1}")));
    EXPECT_TRUE(Individueel.contains(QStringLiteral("{E2}")));
    EXPECT_TRUE(PerEigenaar.contains(QStringLiteral("{E2}")));
    EXPECT_FALSE(Individueel.contains(Obsolete)) << "every obsolete owner leaves the settlement screen";
    EXPECT_TRUE(PerEigenaar.contains(Obsolete));
}

TEST_F(CostScreens, TheDetailTotalOfEveryOwnerIsHisActualCost) {
    Generate(TYearSize{8, 6, 4, 12, 30});
    for (int I = 0; I < Context.Eigenaars().Count(); ++I) {
        const TEigenaar& E = *Context.Eigenaars().Eigenaar(I);
        const auto Rows = IndividueleKostRows(Context, E.ID());
        // Even an owner without details gets two rows, an empty one and the total. Rows.size() - 2
        // below relies on this, so the check has to stop the test.
        ASSERT_GE(Rows.size(), 2u);
        EXPECT_EQ(Rows.back().Kind, TKostDetailRow::Totaal);
        EXPECT_EQ(Rows.back().Cells[5], QStringLiteral("Totaal:"));
        EXPECT_EQ(Rows.back().Cells[6], BedragToCurrStr(E.ActualCost())) << E.ID().toStdString();
        EXPECT_EQ(Rows[Rows.size() - 2].Kind, TKostDetailRow::Leeg);
        if (Rows.size() > 2) {
            EXPECT_EQ(Rows[0].Kind, TKostDetailRow::Klasse);
        }
        EXPECT_EQ(EigenaarKostRows(Context, E.ID()).size(), E.KostList().size());
    }
    EXPECT_TRUE(IndividueleKostRows(Context, QStringLiteral(" ")).empty()) << "the totals row has no details";
}

TEST_F(CostScreens, TheSettlementPdfOfAnExOwnerLiesInHisSaleFolder) {
    Generate(TYearSize{});
    TEigenaar& Owner = *Context.Eigenaars().Eigenaar(0);
    const QString Year = Context.ActiveBoekjaar()->BoekJaarAsString(0);
    EXPECT_EQ(GetAfrekeningPDFFileName(Context, QStringLiteral("/y"), Owner),
              QStringLiteral("/y/Afrekeningen/Afrekening_") + Year + QLatin1Char('_') + Owner.Titel() +
                  QStringLiteral(".pdf"));
    TEigenaar& Seller = Former(QStringLiteral("{E4}"), false);
    // The number after "LotNr:" chooses the sale folder: 4 gives "Verkoop Lot 4 " followed by the
    // seller's title.
    Seller.Afrekening().SetInfo(QStringLiteral("Eindafrekening [LotNr: 4]"));
    EXPECT_EQ(GetAfrekeningPDFFileName(Context, QStringLiteral("/y"), Seller),
              QStringLiteral("/y/Afrekeningen/Verkoop Lot 4 Vroeger {E4}/Eindafrekening_") + Year +
                  QStringLiteral("_Vroeger {E4}.pdf"));
    // Without a number in the record the sale records name the sale.
    Seller.Afrekening().SetInfo(QStringLiteral("Eindafrekening"));
    // With neither a number in the text nor a sale record for this seller, the result is an empty
    // name.
    EXPECT_TRUE(GetAfrekeningPDFFileName(Context, QStringLiteral("/y"), Seller).isEmpty());
    auto Sale = std::make_unique<TVerkoopData>();
    Sale->SetLotNr(6);
    // The seller's ID ties the record to him, and the folder then carries the record's lot number,
    // 6.
    Sale->SetVerkoperID(Seller.ID());
    Context.Kavels().KavelIndex(0)->VerkoopList().push_back(std::move(Sale));
    EXPECT_TRUE(GetAfrekeningPDFFileName(Context, QStringLiteral("/y"), Seller)
                    .contains(QStringLiteral("Verkoop Lot 6 ")));
}
