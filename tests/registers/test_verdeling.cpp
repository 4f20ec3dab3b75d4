#include "Form_Verdeling.h"
#include "Money.h"
#include "Unit_StringGrid.h"
#include "Unit_VerdelingLogic.h"
#include "register_forms_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// Three current owners with one share each in the general key; in the second key they
// hold 3, 2 and 0 of 5; the third key has no shares at all. A former owner is offered
// with shares but takes no row.
TVerdelingModel ThreeOwners(Currency ABedrag) {
    TVerdelingModel m;
    m.SetKeys({{"Algemeen", 3}, {"Lift", 5}, {"Tuin", 0}});
    const struct {
        const char* ID;
        std::vector<uint32_t> Shares;
        int64_t Opvraging;
        int64_t Fonds;
    } owners[] = {{"E1", {1, 3, 0}, -120, 500},
                  {"E2", {1, 2, 0}, -80, 0},
                  {"{E9}", {7, 7, 7}, 0, 0},
                  {"E3", {1, 0, 0}, 0, 250}};
    for (const auto& o : owners) {
        TVerdelingModel::TRow row;
        row.EigenaarID = QString::fromLatin1(o.ID);
        row.Shares = o.Shares;
        row.Opvraging = Currency::FromInt(o.Opvraging);
        row.Waarborgfonds = Currency::FromInt(o.Fonds);
        m.AddOwner(row);
    }
    m.SetBedrag(ABedrag);
    return m;
}

std::vector<Currency> Amounts(const TVerdelingModel& AModel) {
    std::vector<Currency> a;
    for (int i = 0; i < AModel.Count(); ++i) {
        a.push_back(AModel.Row(i).ActualBedrag);
    }
    return a;
}
} // namespace

TEST(OwnerSplitModel, InitialValuesByType) {
    const Currency c100 = Currency::FromInt(100);
    const struct {
        TVerdelingsType Type;
        std::vector<Currency> Expected;
        bool CanConfirm;
    } cases[] = {
        // In cents as booked: the cent the thirds leave goes to the first of the equal rests.
        {vtQuotiteit, {Cents(3334), Cents(3333), Cents(3333)}, true},
        {vtOpvraging, {Currency::FromInt(-120), Currency::FromInt(-80), Currency()}, false},
        {vtWaarborgfonds, {Currency::FromInt(500), Currency(), Currency::FromInt(250)}, false},
        {vtZero, {Currency(), Currency(), Currency()}, false},
    };
    for (const auto& c : cases) {
        TVerdelingModel m = ThreeOwners(c100);
        m.Fill(c.Type);
        SCOPED_TRACE(static_cast<int>(c.Type));
        ASSERT_EQ(m.Count(), 3);
        EXPECT_EQ(Amounts(m), c.Expected);
        EXPECT_EQ(m.CanConfirm(), c.CanConfirm);
        EXPECT_EQ(m.SelectedKey(), 0);
        // The key share is always the general key's, whatever the rows start with.
        EXPECT_EQ(m.Row(2).VerdeelSleutel, Cents(3333));
    }
    TVerdelingModel zero = ThreeOwners(c100);
    zero.Fill(vtZero);
    EXPECT_EQ(zero.Rest(), c100);
}

TEST(OwnerSplitModel, KeysEqualSplitAndClassWithoutShares) {
    TVerdelingModel m = ThreeOwners(Currency::FromInt(100));
    EXPECT_EQ(m.KeyNames(), QStringList({"Algemeen", "Lift", "Tuin", "Evenredige Verdeling"}));
    m.Fill(vtQuotiteit);
    m.SelectKey(1);
    EXPECT_EQ(Amounts(m), (std::vector<Currency>{Currency::FromInt(60), Currency::FromInt(40), Currency()}));
    EXPECT_TRUE(m.CanConfirm());
    m.SelectKey(2); // nobody holds a share: nothing is divided
    EXPECT_EQ(Amounts(m), (std::vector<Currency>{Currency(), Currency(), Currency()}));
    EXPECT_FALSE(m.CanConfirm());
    // The equal split does not look at the shares.
    m.SetBedrag(Currency::FromInt(10));
    m.SelectKey(3);
    EXPECT_EQ(Amounts(m), (std::vector<Currency>{Cents(334), Cents(333), Cents(333)}));
    EXPECT_TRUE(m.IsQuotiteit(1));
    // The button's equal split leaves the key shares: a row typed over and split again
    // still counts as holding its share.
    m.SelectKey(1);
    m.EqualSplit();
    EXPECT_EQ(m.Row(0).ActualBedrag, Cents(334));
    EXPECT_FALSE(m.IsQuotiteit(0));
    EXPECT_EQ(m.Row(0).VerdeelSleutel, Currency::FromInt(6));
}

TEST(OwnerSplitModel, HandEditsRowKeyAndClearAll) {
    TVerdelingModel m = ThreeOwners(Currency::FromInt(100));
    m.Fill(vtQuotiteit);
    // A typed amount is taken to the cent, as the row shows it: 33,3350 is the row's
    // 33,34 and keeps its key share; 33,3349 is 33,33, a cent off.
    m.SetTypedAmount(0, Units(333350));
    EXPECT_EQ(m.Row(0).ActualBedrag, Cents(3334));
    EXPECT_TRUE(m.IsQuotiteit(0));
    EXPECT_TRUE(m.CanConfirm());
    m.SetTypedAmount(0, Units(333349));
    EXPECT_EQ(m.Row(0).ActualBedrag, Cents(3333));
    EXPECT_FALSE(m.IsQuotiteit(0));
    EXPECT_EQ(m.Rest(), Cents(1));
    m.SetTypedAmount(0, Currency::FromInt(40));
    EXPECT_EQ(m.Row(0).ActualBedrag, Currency::FromInt(40));
    EXPECT_FALSE(m.IsQuotiteit(0));
    EXPECT_FALSE(m.CanConfirm());
    m.ApplyKeyToRow(0);
    EXPECT_EQ(m.Row(0).ActualBedrag, Cents(3334));
    EXPECT_TRUE(m.CanConfirm());

    // The row key under "Evenredige Verdeling" is amount / rows.
    m.SelectKey(1);
    m.SetTypedAmount(2, Currency::FromInt(5));
    m.SelectKey(3);
    m.SetTypedAmount(2, Currency::FromInt(5));
    m.ApplyKeyToRow(2);
    EXPECT_EQ(m.Row(2).ActualBedrag, Cents(3333));

    m.ClearAll();
    EXPECT_EQ(m.SelectedKey(), -1);
    EXPECT_TRUE(m.Total().IsZero());
    for (int i = 0; i < m.Count(); ++i) {
        EXPECT_FALSE(m.IsQuotiteit(i)) << i;
        m.ApplyKeyToRow(i); // no key chosen: nothing happens
    }
    EXPECT_TRUE(m.Total().IsZero());
    m.ReapplyKey();
    EXPECT_TRUE(m.Total().IsZero());
}

// A share as its cell reads key by key, read as the cell is read when it is left (a lone
// sign or separator is 0, the thousands' dots go): an amount so far is taken, so that the
// rest and the confirmation follow the typing; a text that is no amount yet leaves the row
// as it was.
TEST(OwnerSplitModel, AShareIsTakenAsItIsTyped) {
    const struct {
        const char* Text;
        bool Taken;
        int64_t Cents; // the row's amount after it, from 17,00
    } cases[] = {{"", true, 0},           {"-", true, 0},     {"1", true, 100},
                 {"12,", true, 1200},     {"-0,0", true, 0},  {"-0,03", true, -3},
                 {"0,005", true, 1},      {"0,015", true, 2}, {" 1234,05 ", true, 123405},
                 {"1,2,", false, 1700},   {",", true, 0},     {"--1", false, 1700},
                 {"1.005", true, 100500}, {"€ 5", true, 500}, {"12a", false, 1700}};
    for (const auto& c : cases) {
        TVerdelingModel m = ThreeOwners(Currency::FromInt(100));
        m.Fill(vtZero);
        m.SetTypedAmount(1, Currency::FromInt(17));
        EXPECT_EQ(m.SetTypingText(1, QString::fromUtf8(c.Text)), c.Taken) << c.Text;
        EXPECT_EQ(m.Row(1).ActualBedrag, Cents(c.Cents)) << c.Text;
        EXPECT_EQ(m.Rest(), Currency::FromInt(100) - Cents(c.Cents)) << c.Text;
    }
}

TEST(OwnerSplitModel, NoOwnersGiveNoRows) {
    TVerdelingModel m;
    m.SetKeys({{"Algemeen", 0}});
    m.SetBedrag(Currency::FromInt(50));
    m.Fill(vtQuotiteit);
    m.SelectKey(1);
    m.EqualSplit();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.Rest(), Currency::FromInt(50));
    EXPECT_FALSE(m.CanConfirm());
}

TEST(OwnerSplitModel, RestIsRoundedToTheCentTiesToEven) {
    const struct {
        int64_t Units;
        int64_t Cents;
    } cases[] = {{50, 0}, {150, 200}, {-50, 0}, {49, 0}, {51, 100}, {4999, 5000}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToCentEven(Currency::FromUnits(c.Units)), Currency::FromUnits(c.Cents)) << c.Units;
    }
}

namespace {
// Owners E1, E2 and E3 with one lot each, equal in "Algemeen" and 3 / 2 / 0 in "Lift";
// a former owner with a lot of its own.
class OwnerSplitForm : public RegisterFormsFixture {
protected:
    void SetUp() override {
        RegisterFormsFixture::SetUp();
        Context.KostKlassen().AddKostKlasse(std::make_unique<TKostKlasse>(QStringLiteral("Lift"), 5, false));
        AddOwner("E1", "Anna Peeters");
        AddOwner("E2", "Bert Claes");
        AddOwner("E3", "Carla Maes");
        AddOwner("{E9}", "Vroegere eigenaar");
        const struct {
            const char* Lot;
            const char* Owner;
            std::vector<uint32_t> Shares;
        } lots[] = {{"A1", "E1", {100, 3, 0}}, {"B2", "E2", {100, 2, 0}}, {"C3", "E3", {100, 0, 0}}};
        for (const auto& l : lots) {
            AddLot(QString::fromLatin1(l.Lot), QString::fromLatin1(l.Owner), 0, QStringLiteral("Kavel"))
                ->KostSleutels() = l.Shares;
        }
        Context.KostKlassen().CalculateQuotiteiten();
    }
    void ClickCheckCell(TFormVerdeling& AForm, int ARow) {
        TStringGrid* g = AForm.StringGrid;
        const QPoint at = g->CellRect(TFormVerdeling::cColCheck, ARow).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->mapFrom(g, at));
    }
};
} // namespace

TEST_F(OwnerSplitForm, KeyHandEditAndRowKeyThroughTheGrid) {
    TFormVerdeling form;
    form.SetBedrag(Currency::FromInt(100));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TStringGrid* g = form.StringGrid;
    ASSERT_EQ(form.DataRowCount(), 3);
    EXPECT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->RowTexts(3).mid(0, 2), QStringList({"E3", "Carla Maes"}));
    EXPECT_EQ(g->Cells(2, 1), BedragToCurrStr(Currency::FromCents(3334)));
    EXPECT_EQ(form.edBedrag->text(), BedragToCurrStr(Currency::FromInt(100)));
    EXPECT_TRUE(form.edBedrag->isReadOnly());
    EXPECT_EQ(form.cbVerdeelSleutel->count(), 3); // "Algemeen", "Lift", "Evenredige Verdeling"
    EXPECT_TRUE(form.BitBtnBekrachtigen->isEnabled());

    form.cbVerdeelSleutel->setCurrentIndex(1);
    form.cbVerdeelSleutelSelect(1);
    EXPECT_EQ(form.getVerdeling(1), Currency::FromInt(60));
    EXPECT_EQ(form.getVerdeling(3), Currency());

    // Typing in the amount column; letters never reach the cell.
    ASSERT_TRUE(g->SetCurrentCell(TFormVerdeling::cColBedrag, 1));
    g->setFocus();
    QTest::keyClicks(g, "x"); // opens the editor on the plain amount, selected
    EXPECT_EQ(g->InplaceEditor()->text(), "60,00");
    QTest::keyClicks(g->InplaceEditor(), "5x0");
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(form.getVerdeling(1), Currency::FromInt(50));
    EXPECT_FALSE(form.BitBtnBekrachtigen->isEnabled());
    EXPECT_EQ(form.StatusPanels[3]->text(), BedragToCurrStr(Currency::FromInt(10)));
    SaveShot(form, QStringLiteral("inv21b-verdeling"));
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Rejected) << "refused while the rows do not add up";

    // A click on the check cell puts the key share back; one right after the wheel does not.
    bool handled = false;
    g->OnMouseWheel(-120, handled);
    ClickCheckCell(form, 1);
    EXPECT_EQ(form.getVerdeling(1), Currency::FromInt(50));
    ClickCheckCell(form, 1);
    EXPECT_EQ(form.getVerdeling(1), Currency::FromInt(60));
    EXPECT_TRUE(form.BitBtnBekrachtigen->isEnabled());
    form.BitBtnBekrachtigen->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.getEigenaar(2)->ID(), "E2");
    EXPECT_EQ(form.getEigenaarID(1), "E1");
    EXPECT_EQ(form.getEigenaar(4), nullptr);
    EXPECT_EQ(form.getVerdeling(0), Currency());
}

// Small and awkward amounts by every key: each row shows the part the dialog hands on to be
// booked, the parts add up to the amount, and "Totaal" and "Nog te verdelen" are the sums
// of what the rows show.
TEST_F(OwnerSplitForm, EveryRowShowsThePartItHandsOn) {
    TFormVerdeling form;
    form.SetBedrag(Cents(4));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TStringGrid* g = form.StringGrid;
    for (const int64_t cents : {1, 2, 4, 5, 100001, -3, -100001}) {
        for (int key = 0; key < form.cbVerdeelSleutel->count(); ++key) {
            SCOPED_TRACE(QString::number(cents).toStdString() + " by key " + std::to_string(key));
            form.SetBedrag(Cents(cents));
            form.cbVerdeelSleutel->setCurrentIndex(key);
            form.cbVerdeelSleutelSelect(key);
            Currency shown;
            for (int r = 1; r <= form.DataRowCount(); ++r) {
                const Currency part = form.getVerdeling(r);
                EXPECT_EQ(part.Units() % 100, 0) << r;
                EXPECT_GE(part.Units() * cents, 0) << r << ": of the other sign";
                EXPECT_EQ(g->Cells(TFormVerdeling::cColBedrag, r), BedragToCurrStr(part)) << r;
                shown += part;
            }
            EXPECT_EQ(shown, Cents(cents));
            EXPECT_EQ(form.StatusPanels[1]->text(), BedragToCurrStr(shown));
            EXPECT_EQ(form.StatusPanels[3]->text(), BedragToCurrStr(Currency()));
            EXPECT_TRUE(form.BitBtnBekrachtigen->isEnabled());
        }
    }
    // 1.000,01 over "Lift" (3 / 2 / 0): 600,01 and 400,00, shown and handed on.
    form.SetBedrag(Cents(100001));
    form.cbVerdeelSleutel->setCurrentIndex(1);
    form.cbVerdeelSleutelSelect(1);
    EXPECT_EQ(g->Cells(TFormVerdeling::cColBedrag, 1), BedragToCurrStr(Cents(60001)));
    EXPECT_EQ(g->Cells(TFormVerdeling::cColBedrag, 2), BedragToCurrStr(Cents(40000)));
}

TEST_F(OwnerSplitForm, ClearAllSpaceKeyAndEditableAmount) {
    TFormVerdeling form;
    form.SetBedrag(Currency::FromInt(100));
    form.SetVerdelingsType(vtZero);
    form.edBedrag->setReadOnly(false);
    form.edInfo->setText(QStringLiteral("  Storting 12/3  "));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(form.getVerdeling(2), Currency());
    EXPECT_FALSE(form.BitBtnBekrachtigen->isEnabled());
    EXPECT_EQ(form.Mededeling(), "Storting 12/3");

    // Space on the check cell applies the general key to that row only.
    TStringGrid* g = form.StringGrid;
    ASSERT_TRUE(g->SetCurrentCell(TFormVerdeling::cColCheck, 2));
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Space);
    EXPECT_EQ(form.getVerdeling(2), Currency::FromCents(3333));
    EXPECT_EQ(form.getVerdeling(1), Currency());

    form.spdClear->click();
    EXPECT_EQ(form.cbVerdeelSleutel->currentIndex(), -1);
    QTest::keyClick(g, Qt::Key_Space);
    EXPECT_EQ(form.getVerdeling(2), Currency()) << "no key chosen after Clear all";

    // A new amount in the unlocked field applies the chosen key again.
    form.cbVerdeelSleutel->setCurrentIndex(2);
    form.cbVerdeelSleutelSelect(2);
    form.edBedrag->setFocus();
    EXPECT_EQ(form.edBedrag->text(), "100,00");
    QTest::keyClicks(form.edBedrag, "9a0");
    QTest::keyClick(form.edBedrag, Qt::Key_Return);
    EXPECT_TRUE(form.edInfo->hasFocus());
    EXPECT_EQ(form.Bedrag(), Currency::FromInt(90));
    EXPECT_EQ(form.getVerdeling(3), Currency::FromInt(30));
    EXPECT_TRUE(form.BitBtnBekrachtigen->isEnabled());
}

TEST_F(OwnerSplitForm, NoCurrentOwners) {
    Context.Eigenaars().Clear();
    AddOwner("{E9}", "Vroegere eigenaar");
    TFormVerdeling form;
    form.SetBedrag(Currency::FromInt(20));
    form.show();
    EXPECT_EQ(form.DataRowCount(), 0);
    EXPECT_EQ(form.StringGrid->RowCount(), 2);
    EXPECT_EQ(form.getEigenaar(1), nullptr);
    EXPECT_FALSE(form.BitBtnBekrachtigen->isEnabled());
}
