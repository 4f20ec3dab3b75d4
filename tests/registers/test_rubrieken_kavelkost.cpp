#include "Form_KavelKost.h"
#include "Form_Rubrieken.h"
#include "Unit_Dagboeken.h"
#include "Unit_Helpers.h"
#include "Unit_KavelKostRows.h"
#include "Unit_MessageService.h"
#include "Unit_RubriekenRows.h"
#include "registers_fixture.h"
#include "registers_forms.h"

#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>

namespace {
class Rubrieken : public RegistersFixture {};
class KavelKost : public RegistersFixture {};

QStringList Names(const TRubrieken& AList) {
    QStringList s;
    for (int i = 0; i < AList.Count(); ++i) {
        s << AList.Strings(i);
    }
    return s;
}
} // namespace

TEST_F(Rubrieken, RenameReachesEveryLotOfTheType) {
    AddLot("D4", "E2", {10, 0, 0, 0}, "GARAGE");
    const struct {
        const char* Old;
        const char* New;
        int Changed;
    } cases[] = {
        {"garage", "Parking", 2}, {"Parking", "Parking", 0}, {"Parking", "parking", 2}, {"Kelder", "X", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateRubriekenInKavels(Context.Kavels(), c.Old, c.New), c.Changed) << c.Old;
    }
    EXPECT_EQ(Context.Kavels().Kavel("B2")->Rubriek(), "parking");
    EXPECT_EQ(Context.Kavels().Kavel("A1")->Rubriek(), "Kavel");
    RubriekenFromRows(Context.Rubrieken(), {"Kavel", " ", "Parking ", ""});
    EXPECT_EQ(Names(Context.Rubrieken()), (QStringList{"Kavel", "Parking"}));
}

TEST_F(Rubrieken, FormProtectsKavelRenamesAndApplies) {
    TScriptedMessageService script;
    TDockedForm<TFormRubrieken> d;
    TStringGrid* g = d.Grid();
    ASSERT_EQ(g->Cells(1, 1), "Kavel");
    EXPECT_FALSE(d.Form->GridCellEditable(1, 1));
    EXPECT_TRUE(d.Form->GridCellEditable(1, 2));
    ASSERT_TRUE(d.Go(1, 1));
    EXPECT_FALSE(d.Form->spdbtn_Delete->isEnabled());
    d.Form->DeleteLine();
    EXPECT_EQ(g->Cells(1, 1), "Kavel");

    ASSERT_TRUE(d.Go(1, 2)); // Garage
    d.Key(Qt::Key_Return);
    ASSERT_TRUE(d.Form->StringGridInEditMode());
    d.Type("Parking");
    d.Key(Qt::Key_Return); // stores the row
    EXPECT_EQ(Context.Kavels().Kavel("B2")->Rubriek(), "Parking");
    EXPECT_TRUE(Context.SaveOptions().Contains(soKavels));
    d.Form->spdbtn_AddLineClick(); // an empty row is dropped on apply
    d.Form->SaveDataToMemory();
    EXPECT_EQ(Names(Context.Rubrieken()), (QStringList{"Kavel", "Parking"}));
    EXPECT_TRUE(Context.SaveOptions().Contains(soRubrieken));
}

// Worked out by hand: F1 100 Algemeen, 20 Lift, 30 Verwarming, 40 Tuin; F2 -5, 0, 7, 0.
// A1 (500/1000, 60/100, 10/30, 0/50): 50 + 12 + 10 + 0 - 2,5 + 2,3333 = 71,8333
TEST_F(KavelKost, LinesAddUpToTheLotAndTheLotsToTheDistribution) {
    Context.Kavels().CalculateKavelKosten();
    const std::vector<TKavelKostLine> lines = KavelKostLines(Context, *Context.Kavels().Kavel("A1"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].FactuurID, "F1");
    EXPECT_EQ(lines[0].Datum, "1/3/2025");
    EXPECT_EQ(lines[1].Rubriek, "Lift");
    EXPECT_EQ(lines[1].KostRubriek, Currency::FromInt(20));
    EXPECT_EQ(lines[1].Verdeelsleutel, "60/100");
    EXPECT_EQ(lines[1].Totaal, Currency::FromInt(12));
    EXPECT_EQ(TotalOf(lines, &TKavelKostLine::Totaal), Currency::FromUnits(718333));

    Context.Kavels().Kavel("C3")->SetEigenaarID("E9"); // no current owner
    const std::vector<TKavelKostLot> lots = KavelKostLots(Context);
    ASSERT_EQ(lots.size(), 3u);
    EXPECT_EQ(lots[0].Eigenaar, "Anna Peeters");
    EXPECT_EQ(lots[2].EigenaarID, "/");
    EXPECT_EQ(lots[2].Eigenaar, "/");
    EXPECT_EQ(lots[0].Kost, Currency::FromUnits(718333));
}

// A generated building of 200 lots and 60 invoices: every lot's lines add up to its
// cost, and its cost is its share of every invoice as the distribution works it out.
TEST_F(KavelKost, TotalsHoldOnAGeneratedBuilding) {
    Context.Kavels().Clear();
    Context.Facturen().Clear();
    Context.Facturen().OverdrachtFacturen().Clear();
    QRandomGenerator random(20);
    for (int i = 1; i <= 200; ++i) {
        AddLot(QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')), "E1",
               {random.bounded(1u, 90u), random.bounded(0u, 4u) * 25, random.bounded(0u, 3u),
                random.bounded(0u, 70u)});
    }
    for (int f = 1; f <= 60; ++f) {
        TFactuur* invoice = AddInvoice(QStringLiteral("F%1").arg(f), {0, 0, 0, 0});
        for (Currency& c : invoice->KostVerdeling()) {
            c = Currency::FromUnits(random.bounded(-2000000, 90000000));
        }
    }
    Context.KostKlassen().CalculateQuotiteiten();
    Context.Kavels().CalculateKavelKosten();
    Currency lotsTotal;
    Currency distributed;
    for (const TKavelKostLot& lot : KavelKostLots(Context)) {
        const TKavel& kavel = *Context.Kavels().Kavel(lot.KavelID);
        const std::vector<TKavelKostLine> lines = KavelKostLines(Context, kavel);
        ASSERT_EQ(TotalOf(lines, &TKavelKostLine::Totaal), lot.Kost) << lot.KavelID.toStdString();
        Currency share;
        for (int f = 0; f < Context.Facturen().Count(); ++f) {
            share += kavel.CalculateAandeel(*Context.Facturen().Factuur(f));
        }
        ASSERT_EQ(lot.Kost, share) << lot.KavelID.toStdString();
        lotsTotal += lot.Kost;
        distributed += share;
    }
    EXPECT_EQ(lotsTotal, distributed);
    EXPECT_EQ(TotalOf(KavelKostLots(Context), &TKavelKostLot::Kost), lotsTotal);
}

TEST_F(KavelKost, FormShowsLotsAndTheSelectedLotsLines) {
    Context.Kavels().Kavel("C3")->SetEigenaarID("E9");
    Context.Kavels().CalculateKavelKosten();
    TDockedForm<TFormKavelKost> d(1400, 700);
    TStringGrid* g = d.Grid();
    EXPECT_EQ(g->RowTexts(3), (QStringList{"C3", "Kavel", "/", "/",
                                           BedragToCurrStr(Context.Kavels().Kavel("C3")->ActualCost())}));
    ASSERT_TRUE(d.Go(0, 1));
    EXPECT_EQ(d.Form->StringGridOverzicht->RowCount(), 6);
    EXPECT_EQ(d.Form->StringGridOverzicht->Cells(8, 2), BedragToCurrStr(Currency::FromInt(12)));
    EXPECT_EQ(d.Form->edTotalFacturen->text(), BedragToCurrStr(Currency::FromUnits(718333)));
    Currency total;
    for (int i = 0; i < Context.Kavels().Count(); ++i) {
        total += Context.Kavels().KavelIndex(i)->ActualCost();
    }
    EXPECT_EQ(d.Form->edTotalKavels->text(), BedragToCurrStr(total));
    EXPECT_FALSE(d.Form->spdbtn_AddLine->isVisible());
}
