#include "bank_fixture.h"

#include "Form_BetalingsOverzicht.h"
#include "Unit_StringGrid.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>

TEST(LineRowStyle, MarkedOpeningAndBlindRows) {
    using S = TLineRowStyle;
    const struct {
        bool OwnerView;
        int Row;
        bool Marked, Current;
        TTypeVerrichting Type;
        S Style;
    } cases[] = {
        {true, 1, false, false, tBankImport, S::Info},          // the opening line
        {true, 1, false, true, tBankImport, S::GradientYellow}, // ... when it is the current row
        {true, 1, true, false, tBankImport, S::GradientYellow}, // ... marked
        {false, 1, false, false, tBankImport, S::Grid},         // a supplier has no opening line
        {false, 1, true, false, tBankImport, S::Gradient},
        {true, 2, true, true, tManueel_Blind, S::Gradient}, // the mark wins over the type
        {true, 2, false, false, tManueel_Blind, S::Blind},
        {false, 3, false, true, tManueel_Blind, S::Blind},
        {true, 2, false, true, tBankImport, S::Grid},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LineRowStyle(c.OwnerView, c.Row, c.Marked, c.Current, c.Type), c.Style)
            << c.OwnerView << " row " << c.Row << " marked " << c.Marked << " current " << c.Current;
    }
}

namespace {
// The overview on the owner E1 with payments of 10, 20 and 31 (rows 2 to 4 after the
// opening line in row 1) and a supplier with one line.
class BetalingsOverzichtForm : public BankFixture {
protected:
    void SetUp() override {
        BankFixture::SetUp();
        int day = 1;
        for (int euro : {10, 20, 31}) {
            TVerrichting* v =
                AddTransaction(tZichtRekening, QStringLiteral("R%1").arg(euro), euro, tBankImport,
                               EncodeDate(2025, 3, day++), QStringLiteral("BE12345678901234"));
            Owner->AddVerrichtingToBetalingsOverzicht(QStringLiteral("ZICHT"), *v, QString(), false);
        }
        TVerrichting* w = AddTransaction(tZichtRekening, QStringLiteral("R9"), -75, tBankImport,
                                         EncodeDate(2025, 4, 1), QStringLiteral("BE98765432109876"));
        Supplier->AddVerrichtingToBetalingsOverzicht(QStringLiteral("ZICHT"), *w, QString(), false);
        Form = std::make_unique<TFormBetalingsOverzicht>(Context, TOverzichtKind::Eigenaars);
        Form->OnShowEigenaar = [this](const TEigenaar* AOwner) { Shown.push_back(AOwner); };
        Form->resize(1400, 600);
        Form->show();
        QCoreApplication::processEvents();
        Form->UpdateBalans();
        Grid = Form->gridLijnen;
    }
    QStringList Totals() const {
        return {Form->lblAantal->text(), Form->lblSom->text(), Form->lblGemiddelde->text()};
    }
    QPoint At(TStringGrid* AGrid, int ACol, int ARow) const {
        return AGrid->viewport()->mapFrom(AGrid, AGrid->CellRect(ACol, ARow).center());
    }
    void Click(int ARow, Qt::KeyboardModifiers AModifiers = {}) {
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, AModifiers, At(Grid, 2, ARow));
    }
    std::vector<int> Marked() const {
        std::vector<int> rows;
        for (int r = 1; r < Grid->RowCount(); ++r) {
            if (Form->Marking().IsMarked(r)) {
                rows.push_back(r);
            }
        }
        return rows;
    }

    std::unique_ptr<TFormBetalingsOverzicht> Form;
    TStringGrid* Grid = nullptr;
    std::vector<const TEigenaar*> Shown;
};
} // namespace

TEST_F(BetalingsOverzichtForm, MouseMarkingGivesCountSumAndMean) {
    ASSERT_EQ(Grid->RowCount(), 5);
    Click(2);
    EXPECT_EQ(Marked(), (std::vector<int>{2})); // a plain click marks the row clicked
    Click(3, Qt::ControlModifier);
    Click(4, Qt::ControlModifier);
    EXPECT_EQ(Totals(), (QStringList{"Aantal: 3", "Som: 61,00", "Gemiddelde: 20,33"}));

    // Ctrl-click takes a mark away; the current row goes back to the first marked one.
    Click(3, Qt::ControlModifier);
    EXPECT_EQ(Marked(), (std::vector<int>{2, 4}));
    EXPECT_EQ(Grid->Row(), 2);
    Click(2, Qt::ControlModifier);
    Click(4, Qt::ControlModifier); // the last mark can be taken away too
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(Totals(), (QStringList{"Aantal: 0", "Som: 0,00", "Gemiddelde: 0,00"}));

    Click(3, Qt::ControlModifier);
    Click(4); // without Ctrl the marks start over
    EXPECT_EQ(Marked(), (std::vector<int>{4}));
}

TEST_F(BetalingsOverzichtForm, CtrlUpAndDownGrowAndShrinkTheMarking) {
    Click(2);
    QTest::keyClick(Grid, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(Grid, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Marked(), (std::vector<int>{2, 3, 4}));
    QTest::keyClick(Grid, Qt::Key_Down, Qt::ControlModifier); // not past the last row
    EXPECT_EQ(Grid->Row(), 4);
    QTest::keyClick(Grid, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Marked(), (std::vector<int>{2, 3}));
    EXPECT_EQ(Grid->Row(), 3);
    // Up onto a marked row shrinks, onto the unmarked opening line it grows again.
    QTest::keyClick(Grid, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Marked(), (std::vector<int>{2}));
    QTest::keyClick(Grid, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Marked(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Grid->Row(), 1);
    // Any other key starts over from the row it leaves on.
    QTest::keyClick(Grid, Qt::Key_Down);
    EXPECT_EQ(Marked(), (std::vector<int>{2}));
    QTest::keyClick(Grid, Qt::Key_Shift); // Shift keeps the marks
    EXPECT_EQ(Marked(), (std::vector<int>{2}));
}

TEST_F(BetalingsOverzichtForm, WheelWithCtrlNeitherScrollsNorClears) {
    Click(2);
    Click(3, Qt::ControlModifier);
    const QPoint pos = At(Grid, 2, 2);
    QWheelEvent ctrl(pos, Grid->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Grid->viewport(), &ctrl);
    EXPECT_EQ(Marked(), (std::vector<int>{2, 3}));
    QWheelEvent plain(pos, Grid->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Grid->viewport(), &plain);
    EXPECT_TRUE(Marked().empty());
    Grid->SetRow(4); // the next row chosen is marked
    EXPECT_EQ(Marked(), (std::vector<int>{4}));
}

TEST_F(BetalingsOverzichtForm, SelectedPartyStatusBarAndPartyMenu) {
    EXPECT_EQ(Form->SelectedBedrag(), Owner->ActualSaldo());
    ASSERT_FALSE(Shown.empty());
    EXPECT_EQ(Shown.back(), Owner);

    int started = 0;
    Form->OnInterneOverboeking = [&] { ++started; };
    Form->SetKind(TOverzichtKind::Leveranciers);
    EXPECT_EQ(Shown.back(), nullptr); // a supplier's lines clear the owner's panels
    EXPECT_EQ(Form->SelectedPartyID(), QStringLiteral("7"));
    EXPECT_EQ(Form->SelectedBedrag(), Currency::FromInt(-75));
    QTest::mouseClick(Form->gridPartijen->viewport(), Qt::RightButton, {}, At(Form->gridPartijen, 1, 1));
    EXPECT_TRUE(Form->popupMenu_Partij->isVisible());
    EXPECT_TRUE(Form->mnuInterneOverboeking->isVisible());
    EXPECT_TRUE(Form->mnuDiverseVerrichting->isVisible());
    Form->popupMenu_Partij->hide();
    Form->mnuInterneOverboeking->trigger();
    EXPECT_EQ(started, 1);
    int booked = 0;
    Form->OnDiverseVerrichting = [&] { ++booked; };
    Form->mnuDiverseVerrichting->trigger();
    EXPECT_EQ(booked, 1);

    Form->SetFormEditable(false);
    QTest::mouseClick(Form->gridPartijen->viewport(), Qt::RightButton, {}, At(Form->gridPartijen, 1, 1));
    EXPECT_FALSE(Form->popupMenu_Partij->isVisible());

    // With no supplier holding lines the grid keeps one blank row, whose balance is 0.
    Supplier->BetalingsOverzicht()->Clear();
    Form->UpdateBalans();
    EXPECT_EQ(Form->SelectedID(), QString());
    EXPECT_EQ(Form->SelectedBedrag(), Currency());
}
