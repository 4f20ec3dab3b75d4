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
#include <algorithm>
#include <cstdlib>
#include <vector>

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

namespace {
// The shown lines in cents worked out apart from the program: each line's exact part is cut
// to the cent towards the sign of the lot's cost, the cents that cutting leaves go one by
// one to the lines with the largest cut-off rest, equal rests in line order.
std::vector<int64_t> IndependentLineCents(const std::vector<TKavelKostLine>& ALines) {
    int64_t units = 0;
    for (const TKavelKostLine& l : ALines) {
        units += l.Totaal.Units();
    }
    const int sign = units < 0 ? -1 : 1;
    const int64_t target = sign * ((std::llabs(units) + 50) / 100); // half away from zero
    std::vector<int64_t> cents;
    std::vector<std::pair<int64_t, size_t>> rests;
    int64_t handed = 0;
    for (size_t i = 0; i < ALines.size(); ++i) {
        const int64_t u = sign * ALines[i].Totaal.Units(); // on the total's side
        const int64_t cut = u >= 0 ? u / 100 : -((-u + 99) / 100);
        cents.push_back(cut);
        rests.emplace_back(u - cut * 100, i);
        handed += cut;
    }
    std::stable_sort(rests.begin(), rests.end(),
                     [](const auto& A, const auto& B) { return A.first > B.first; });
    for (int64_t left = sign * target - handed, k = 0; left > 0; --left, ++k) {
        ++cents[rests[size_t(k) % rests.size()].second];
    }
    for (int64_t& c : cents) {
        c *= sign;
    }
    return cents;
}
} // namespace

// Lots of 2 to 30 lines of a few cents each, of both signs and with shares that leave
// fractions of a cent: every line shows its part in cents, the lines add up to the lot's
// cost as its row shows it, and the lots' rows to the total under them.
TEST_F(KavelKost, ShownLinesAddUpToTheLotsCostInCents) {
    const int cents[] = {1, 2, 3, 4, 5, -1, -2, -3, -4, -5, 7, -99, 10001};
    // Lots whose lines, each rounded on its own, would not make their cost in cents.
    int roundedApart = 0;
    for (int lines : {2, 3, 7, 12, 30}) {
        for (int sign : {1, -1}) {
            SCOPED_TRACE(testing::Message() << lines << " lines, sign " << sign);
            Context.Kavels().Clear();
            Context.Facturen().Clear();
            Context.Facturen().OverdrachtFacturen().Clear();
            // Keys that share out badly: 1/3, 1/7, 2/3 ... of every class.
            AddLot("A1", "E1", {1, 1, 1, 1});
            AddLot("B2", "E2", {2, 5, 0, 1});
            AddLot("C3", "E1", {0, 1, 2, 1});
            for (int f = 0; f < lines; ++f) {
                TFactuur* invoice = AddInvoice(QStringLiteral("F%1").arg(f + 1), {0, 0, 0, 0});
                const int k = f % 4;
                invoice->KostVerdeling()[size_t(k)] = Currency::FromCents(sign * cents[f % 13]);
                invoice->SetFactuurBedrag(invoice->KostVerdeling()[size_t(k)]);
            }
            Context.KostKlassen().CalculateQuotiteiten();
            Context.Kavels().CalculateKavelKosten();
            Currency lotsShown;
            for (const TKavelKostLot& lot : KavelKostLots(Context)) {
                const std::vector<TKavelKostLine> rows =
                    KavelKostLines(Context, *Context.Kavels().Kavel(lot.KavelID));
                const std::vector<int64_t> expected = IndependentLineCents(rows);
                ASSERT_EQ(rows.size(), expected.size());
                Currency shown, apart;
                for (size_t i = 0; i < rows.size(); ++i) {
                    apart += RoundCurrencyHalfAway(rows[i].Totaal, 2);
                    EXPECT_EQ(rows[i].TotaalInCents, Currency::FromCents(expected[i]))
                        << lot.KavelID.toStdString() << " line " << i << " exact "
                        << rows[i].Totaal.ToPlainString().toStdString();
                    EXPECT_LT(std::llabs(rows[i].TotaalInCents.Units() - rows[i].Totaal.Units()), 100);
                    shown += rows[i].TotaalInCents;
                }
                EXPECT_EQ(shown, lot.KostInCents) << lot.KavelID.toStdString();
                roundedApart += apart != lot.KostInCents;
                EXPECT_EQ(lot.KostInCents, RoundCurrencyHalfAway(lot.Kost, 2));
                lotsShown += lot.KostInCents;
            }
            EXPECT_EQ(TotalOf(KavelKostLots(Context), &TKavelKostLot::KostInCents), lotsShown);
        }
    }
    EXPECT_GT(roundedApart, 0) << "the table reaches the cases the rule is for";
}
