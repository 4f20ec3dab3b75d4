#include "Form_FactuurVerdeling.h"
#include "Unit_Facturen.h"
#include "Unit_FactuurVerdelingModel.h"
#include "Unit_StringGrid.h"
#include "register_forms_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QToolButton>

namespace {
std::vector<int> Marked(const TRowMarks& AMarks) {
    return AMarks.MarkedRows();
}
} // namespace

TEST(RowMarks, ClicksAndKeysGrowAndShrinkTheMarking) {
    TRowMarks m;
    m.Reset(5, 1);
    EXPECT_EQ(Marked(m), (std::vector<int>{1}));
    m.ShiftClick(3);
    EXPECT_EQ(Marked(m), (std::vector<int>{1, 2, 3}));
    // Ctrl+click on a marked row with others marked: unmarked, the cursor to the first other.
    EXPECT_EQ(m.CtrlClick(1), 2);
    EXPECT_EQ(Marked(m), (std::vector<int>{2, 3}));
    EXPECT_EQ(m.CtrlClick(0), 0);
    EXPECT_EQ(Marked(m), (std::vector<int>{0, 2, 3}));
    m.Click(4);
    EXPECT_EQ(Marked(m), (std::vector<int>{4}));
    EXPECT_EQ(m.CtrlClick(4), 4) << "the only marked row stays marked";
    EXPECT_EQ(Marked(m), (std::vector<int>{4}));

    // Ctrl+Up twice grows the marking, Ctrl+Down then shrinks it again.
    EXPECT_TRUE(m.CtrlStep(-1));
    EXPECT_TRUE(m.CtrlStep(-1));
    EXPECT_EQ(Marked(m), (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(m.CtrlStep(1));
    EXPECT_EQ(Marked(m), (std::vector<int>{3, 4}));
    EXPECT_EQ(m.Current(), 3);
    EXPECT_TRUE(m.Step(-1));
    EXPECT_EQ(Marked(m), (std::vector<int>{2}));
    m.Click(0);
    EXPECT_FALSE(m.Step(-1));
    EXPECT_FALSE(m.CtrlStep(-1));
    m.MarkAll();
    EXPECT_EQ(Marked(m).size(), 5u);
    m.Reset(0);
    EXPECT_TRUE(Marked(m).empty());
}

namespace {
// An invoice of 100,00 on "Algemeen", "Lift" and "Tuin" and on owners E1 and E2.
class DistributionMarks : public RegisterFormsFixture {
protected:
    TFactuur* Factuur = nullptr;
    void SetUp() override {
        RegisterFormsFixture::SetUp();
        AddLiftTuinAndTwoOwners();
        Factuur = AddInvoice("F20250001", "2");
        Factuur->SetFactuurBedrag(Currency::FromInt(100));
        Factuur->KostVerdeling() = {Currency::FromInt(50), Currency::FromInt(20), Currency::FromInt(10)};
        Factuur->PrivateKostverdeling() = {{"E1", Currency::FromInt(15)}, {"E2", Currency::FromInt(5)}};
    }
};
} // namespace

TEST_F(DistributionMarks, KeysMoveTheMarksAcrossGridsAndSendBackEveryMarkedRow) {
    TFormFactuurVerdeling d(*Factuur);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    TStringGrid* klassen = d.StringGridKlassen;
    klassen->setFocus();
    ASSERT_TRUE(klassen->SetCurrentCell(0, 1));
    d.MarksOf(klassen).Click(0);
    QTest::keyClick(klassen, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Marked(d.MarksOf(klassen)), (std::vector<int>{0, 1}));
    EXPECT_EQ(klassen->Row(), 2);
    QTest::keyClick(klassen, Qt::Key_Down);
    EXPECT_EQ(Marked(d.MarksOf(klassen)), (std::vector<int>{2}));
    // Down on the last class row goes on in the owners.
    QTest::keyClick(klassen, Qt::Key_Down);
    EXPECT_EQ(d.ActiveGrid(), d.StringGridPrivaat);
    EXPECT_EQ(d.StringGridPrivaat->Row(), 1);
    QTest::keyClick(d.StringGridPrivaat, Qt::Key_Up);
    EXPECT_EQ(d.ActiveGrid(), klassen);
    EXPECT_EQ(klassen->Row(), 3);

    // The mouse: a click marks one row, Ctrl+click adds one, Shift+click the range.
    auto click = [klassen](int ARow, Qt::KeyboardModifiers AMods) {
        const QPoint at = klassen->CellRect(0, ARow).center();
        QTest::mouseClick(klassen->viewport(), Qt::LeftButton, AMods,
                          klassen->viewport()->mapFrom(klassen, at));
    };
    click(1, {});
    click(3, Qt::ControlModifier);
    EXPECT_EQ(Marked(d.MarksOf(klassen)), (std::vector<int>{0, 2}));
    click(2, {});
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(Marked(d.MarksOf(klassen)), (std::vector<int>{1, 2}));
    SaveShot(d, QStringLiteral("inv21b-factuurverdeling-marks"));

    // Ctrl+A and Ctrl+Right: every marked class goes back to the pick list, its amount lost.
    QTest::keyClick(klassen, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Marked(d.MarksOf(klassen)).size(), 3u);
    d.MarksOf(klassen).CtrlClick(1); // "Lift" stays
    QTest::keyClick(klassen, Qt::Key_Right, Qt::ControlModifier);
    ASSERT_EQ(d.Model().Klassen().size(), 1u);
    EXPECT_EQ(d.Model().Klassen()[0].ID, "Lift");
    EXPECT_EQ(d.Model().TotaalVerdeling(), Currency::FromInt(40));
}

TEST_F(DistributionMarks, ClipboardInTheAmountEditor) {
    TFormFactuurVerdeling d(*Factuur);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    TStringGrid* g = d.StringGridPrivaat;
    g->setFocus();
    ASSERT_TRUE(g->SetCurrentCell(2, 1));
    g->SetEditorMode(true);
    ASSERT_TRUE(g->EditorMode());
    g->InplaceEditor()->selectAll();
    QTest::keyClick(g->InplaceEditor(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), g->InplaceEditor()->text());
    QApplication::clipboard()->setText(QStringLiteral("12,5"));
    QTest::keyClick(g->InplaceEditor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(g->Cells(2, 1), "12,5");
    g->SetEditorMode(false);
    d.ReadGrids();
    EXPECT_EQ(d.Model().Privaat()[0].Bedrag, Currency::FromCents(1250));
}
