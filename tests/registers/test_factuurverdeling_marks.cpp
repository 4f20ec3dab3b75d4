/*
 * Checks how rows are marked in the distribution dialog and how amounts are typed there. The first
 * tests run the marking rules and the step between the two grids as plain logic, without a window;
 * the later ones send real keys, mouse and wheel events to the shown dialog and compare the marks,
 * the grid cursor and the model. Marks and model rows count from 0, while grid row 0 holds the
 * titles, so mark 0 belongs to grid row 1. Most steps build on the state left by the step before,
 * so their order matters.
 */
#include "Form_FactuurVerdeling.h"
#include "Unit_Facturen.h"
#include "Unit_FactuurVerdelingModel.h"
#include "Unit_StringGrid.h"
#include "register_forms_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>

namespace {
// The expected lists are in ascending row order, whatever the order in which the rows were marked.
std::vector<int> Marked(const TRowMarks& AMarks) {
    return AMarks.MarkedRows();
}
} // namespace

// One marking goes through the whole test, so each expectation depends on all the calls above it.
TEST(RowMarks, ClicksAndKeysGrowAndShrinkTheMarking) {
    TRowMarks m;
    // Five rows with the cursor on row 1; Reset also marks the cursor row.
    m.Reset(5, 1);
    EXPECT_EQ(Marked(m), (std::vector<int>{1}));
    m.ShiftClick(3);
    EXPECT_EQ(Marked(m), (std::vector<int>{1, 2, 3}));
    // Ctrl+click on a marked row with others marked: unmarked, the cursor to the first other.
    EXPECT_EQ(m.CtrlClick(1), 2);
    EXPECT_EQ(Marked(m), (std::vector<int>{2, 3}));
    // The return value is the new cursor row: the clicked row when it becomes marked, another
    // marked row when it is unmarked.
    EXPECT_EQ(m.CtrlClick(0), 0);
    EXPECT_EQ(Marked(m), (std::vector<int>{0, 2, 3}));
    m.Click(4);
    EXPECT_EQ(Marked(m), (std::vector<int>{4}));
    EXPECT_EQ(m.CtrlClick(4), 4) << "the only marked row stays marked";
    EXPECT_EQ(Marked(m), (std::vector<int>{4}));

    // Ctrl+Up twice grows the marking, Ctrl+Down then shrinks it again.
    EXPECT_TRUE(m.CtrlStep(-1));
    // From row 4 the two steps add rows 3 and 2 and leave the cursor on 2.
    EXPECT_TRUE(m.CtrlStep(-1));
    EXPECT_EQ(Marked(m), (std::vector<int>{2, 3, 4}));
    // Stepping back toward the start unmarks the row the cursor leaves: 2 goes out and the cursor
    // lands on 3.
    EXPECT_TRUE(m.CtrlStep(1));
    EXPECT_EQ(Marked(m), (std::vector<int>{3, 4}));
    EXPECT_EQ(m.Current(), 3);
    // A plain step drops the whole marking and marks just the new row, here 3 - 1 = 2.
    EXPECT_TRUE(m.Step(-1));
    EXPECT_EQ(Marked(m), (std::vector<int>{2}));
    m.Click(0);
    // At the first row there is nowhere to go, and both kinds of step report that with false.
    EXPECT_FALSE(m.Step(-1));
    EXPECT_FALSE(m.CtrlStep(-1));
    m.MarkAll();
    EXPECT_EQ(Marked(m).size(), 5u);
    m.Reset(0);
    EXPECT_TRUE(Marked(m).empty());
}

// Each case presses on a row, passes over the rows of its path and releases on the last of them.
// The range runs from the pressed row to the row now under the mouse, so it shrinks again when the
// mouse comes back: pressed on 1, out to 4 and released on 2 leaves 1 and 2.
TEST(RowMarks, DragMarksTheRangeFromThePressedRow) {
    struct Case {
        const char* Name;
        std::vector<int> Before; // marked before the press (the cursor on the first)
        bool Ctrl;               // a Ctrl press keeps the others
        int Press;
        std::vector<int> Path; // rows the mouse passes, the last one where it is released
        std::vector<int> After;
    };
    const std::vector<Case> cases = {
        {"down", {4}, false, 1, {2, 3}, {1, 2, 3}},
        {"up", {}, false, 4, {3, 2}, {2, 3, 4}},
        {"back over the press shrinks", {}, false, 1, {4, 2}, {1, 2}},
        {"released on the pressed row", {}, false, 2, {4, 2}, {2}},
        {"outside the rows keeps the last range", {}, false, 0, {2, -1}, {0, 1, 2}},
        {"with Ctrl the earlier marks stay", {4}, true, 0, {1}, {0, 1, 4}},
        {"Ctrl press that unmarks, released there", {1, 2}, true, 2, {3, 2}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRowMarks m;
        // Reset already marks the first row of Before. The Ctrl+click on it in the loop changes
        // nothing, because the only marked row stays marked; the later rows are then added.
        m.Reset(5, c.Before.empty() ? 0 : c.Before.front());
        for (int r : c.Before) {
            m.CtrlClick(r);
        }
        if (c.Ctrl) {
            // The press is applied before the drag begins, as marks kept by Ctrl must be in place
            // by then. With row 4 marked, a Ctrl press on 0 and a release on 1 give 0, 1 and 4.
            m.CtrlClick(c.Press);
        } else {
            m.Click(c.Press);
        }
        m.BeginDrag(c.Press);
        // Read after the press instead of taken from Press: a Ctrl press that unmarks its row
        // moves the cursor to another marked row.
        const int cursor = m.Current();
        // Stops one short of the end, since the last row goes to EndDrag. Each path therefore
        // needs at least one row.
        for (size_t i = 0; i + 1 < c.Path.size(); ++i) {
            m.DragTo(c.Path[i]);
        }
        m.EndDrag(c.Path.back());
        EXPECT_EQ(Marked(m), c.After);
        EXPECT_EQ(m.Current(), cursor) << "the cursor stays where the mouse was pressed";
        EXPECT_FALSE(m.Dragging());
    }
    TRowMarks m;
    m.Reset(3);
    // No BeginDrag came first, so the mark that Reset put on row 0 must stay alone.
    m.DragTo(2);
    EXPECT_EQ(Marked(m), (std::vector<int>{0})) << "a move without a press marks nothing";
}

// A wheel notch is 120 units, and a negative delta moves down. Smaller deltas are saved up: 60 and
// 60 make one step up from row 2 to row 1, while -360 in one event makes three steps down from 0
// to 3. An event can count as handled without moving the mark, as at the last row or after half a
// notch.
TEST(RowMarks, WheelMovesASingleMark) {
    struct Case {
        const char* Name;
        std::vector<int> Marked; // the cursor on the last
        std::vector<int> Deltas;
        bool Handled; // of the last delta
        int Current;
        std::vector<int> After;
    };
    const std::vector<Case> cases = {
        {"a notch down", {1}, {-120}, true, 2, {2}},
        {"two notches up", {3}, {120, 120}, true, 1, {1}},
        {"half notches add up", {2}, {60, 60}, true, 1, {1}},
        {"a half notch alone does nothing", {2}, {-60}, true, 2, {2}},
        {"stops at the last row", {4}, {-120}, true, 4, {4}},
        {"one event of three notches", {0}, {-360}, true, 3, {3}},
        {"several marked: not for the marks", {1, 2}, {-120}, false, 2, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRowMarks m;
        // The first row comes from Reset and the loop adds the others from index 1, which leaves
        // the cursor on the last one listed.
        m.Reset(5, c.Marked.front());
        for (size_t i = 1; i < c.Marked.size(); ++i) {
            m.CtrlClick(c.Marked[i]);
        }
        bool handled = false;
        for (int d : c.Deltas) {
            handled = m.Wheel(d);
        }
        EXPECT_EQ(handled, c.Handled);
        EXPECT_EQ(m.Current(), c.Current);
        EXPECT_EQ(Marked(m), c.After);
    }
    TRowMarks none;
    none.Reset(0);
    // With no rows there is no single mark to move, so the event is not taken.
    EXPECT_FALSE(none.Wheel(-120));
}

// The two grids act as one column of amounts, classes first and owners below. With 3 classes and 2
// owners, one down from class row 2 gives owner row 0, and one up from there gives class row 2
// again. No value comes back at either end of the column, or when the grid to cross into has no
// rows.
TEST(StepAmountRow, CrossesBetweenTheClassAndThePrivateGrid) {
    struct Case {
        TAmountRow From;
        int Delta;
        int Klassen;
        int Privaat;
        std::optional<TAmountRow> To;
    };
    const std::vector<Case> cases = {
        {{false, 0}, 1, 3, 2, TAmountRow{false, 1}}, {{false, 2}, 1, 3, 2, TAmountRow{true, 0}},
        {{false, 2}, 1, 3, 0, std::nullopt},         {{false, 0}, -1, 3, 2, std::nullopt},
        {{true, 0}, -1, 3, 2, TAmountRow{false, 2}}, {{true, 0}, -1, 0, 2, std::nullopt},
        {{true, 1}, -1, 3, 2, TAmountRow{true, 0}},  {{true, 1}, 1, 3, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        // The cases have no names, so the trace is built from the starting row and the step.
        SCOPED_TRACE(testing::Message()
                     << (c.From.Privaat ? "private " : "class ") << c.From.Row << " by " << c.Delta);
        EXPECT_EQ(StepAmountRow(c.From, c.Delta, c.Klassen, c.Privaat), c.To);
    }
}

namespace {
// An invoice of 100,00 on "Algemeen", "Lift" and "Tuin" and on owners E1 and E2.
class DistributionMarks : public RegisterFormsFixture {
protected:
    // Set anew in SetUp for each test; the dialogs are opened on this same invoice.
    TFactuur* Factuur = nullptr;
    void SetUp() override {
        RegisterFormsFixture::SetUp();
        AddLiftTuinAndTwoOwners();
        Factuur = AddInvoice("F20250001", "2");
        Factuur->SetFactuurBedrag(Currency::FromInt(100));
        // In the order "Algemeen", "Lift", "Tuin". With the owners' 15 and 5 below, the invoice is
        // fully distributed: 50 + 20 + 10 + 15 + 5 = 100.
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
    // Puts the mark on the row of the grid cursor, so that the keys below start from a known
    // marking.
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
    // The 50 and 10 of the two classes sent back no longer count: 20 for "Lift" plus 15 and 5 for
    // the owners leaves 40.
    EXPECT_EQ(d.Model().TotaalVerdeling(), Currency::FromInt(40));
}

TEST_F(DistributionMarks, ClipboardInTheAmountEditor) {
    TFormFactuurVerdeling d(*Factuur);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    TStringGrid* g = d.StringGridPrivaat;
    g->setFocus();
    // Column 2 holds the amount in the owners' grid; in the class grid it is column 1.
    ASSERT_TRUE(g->SetCurrentCell(2, 1));
    g->SetEditorMode(true);
    ASSERT_TRUE(g->EditorMode());
    // Selecting everything makes the copy take the whole amount and the paste replace it instead
    // of adding to it.
    g->InplaceEditor()->selectAll();
    QTest::keyClick(g->InplaceEditor(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), g->InplaceEditor()->text());
    QApplication::clipboard()->setText(QStringLiteral("12,5"));
    QTest::keyClick(g->InplaceEditor(), Qt::Key_V, Qt::ControlModifier);
    // The cell follows the pasted text while the editor is still open, and keeps it as typed.
    EXPECT_EQ(g->Cells(2, 1), "12,5");
    g->SetEditorMode(false);
    // Takes the cell texts over into the model; "12,5" is then read as 1250 cents.
    d.ReadGrids();
    EXPECT_EQ(d.Model().Privaat()[0].Bedrag, Currency::FromCents(1250));
}

TEST_F(DistributionMarks, ADoubleClickTypesTheAmountThroughTheNumericFilter) {
    TFormFactuurVerdeling d(*Factuur);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    TStringGrid* g = d.StringGridPrivaat;
    g->setFocus();
    // Aims at the name in column 1 on purpose, to show that the editor still opens on the amount.
    const QPoint name = g->viewport()->mapFrom(g, g->CellRect(1, 1).center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, name);
    ASSERT_TRUE(g->EditorMode());
    EXPECT_EQ(g->Col(), 2) << "the editor opens on the amount";
    // The text is selected a moment after the editor opens. Keys sent before that would land
    // beside the old amount instead of replacing it.
    QTRY_VERIFY(g->InplaceEditor()->hasSelectedText());
    // The letters and the point are dropped, the leading minus is kept, and the third decimal is
    // refused and not rounded: ",678" ends as ",67", not ",68".
    QTest::keyClicks(g->InplaceEditor(), "a-1x2.345,678");
    EXPECT_EQ(g->InplaceEditor()->text(), "-12345,67") << "the thousands separator is dropped";
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
    d.ReadGrids();
    EXPECT_EQ(d.Model().Privaat()[0].Bedrag, -Currency::FromCents(1234567));
}

// Follows one continuous session: a drag, the wheel, then amounts typed from one grid into the
// other and back. The later figures rest on the amounts typed earlier.
TEST_F(DistributionMarks, DragWheelAndTypingOnAcrossTheGrids) {
    TFormFactuurVerdeling d(*Factuur);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    TStringGrid* klassen = d.StringGridKlassen;
    TStringGrid* privaat = d.StringGridPrivaat;
    auto at = [](TStringGrid* AGrid, int ARow) {
        return AGrid->viewport()->mapFrom(AGrid, AGrid->CellRect(0, ARow).center());
    };
    // The pointer stays over the first class in each call. The mark still moves from its own row,
    // so it is the marking that decides and not the row under the mouse.
    auto wheel = [&](int ADelta, Qt::KeyboardModifiers AMods) {
        const QPointF pos = at(klassen, 1);
        QWheelEvent ev(pos, klassen->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, ADelta), Qt::NoButton,
                       AMods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(klassen->viewport(), &ev);
    };

    // Dragging from the first class down to the third marks all three.
    QTest::mousePress(klassen->viewport(), Qt::LeftButton, {}, at(klassen, 1));
    QTest::mouseMove(klassen->viewport(), at(klassen, 2));
    QTest::mouseMove(klassen->viewport(), at(klassen, 3));
    EXPECT_EQ(Marked(d.MarksOf(klassen)), (std::vector<int>{0, 1, 2})) << "the range shows while dragging";
    QTest::mouseRelease(klassen->viewport(), Qt::LeftButton, {}, at(klassen, 3));
    EXPECT_EQ(Marked(d.MarksOf(klassen)), (std::vector<int>{0, 1, 2}));
    // The cursor stays on the pressed row, grid row 1, although the drag ended on row 3.
    EXPECT_EQ(klassen->Row(), 1);

    // The wheel leaves several marks alone, moves a single one, and does nothing with Ctrl.
    wheel(-120, {});
    EXPECT_EQ(Marked(d.MarksOf(klassen)), (std::vector<int>{0, 1, 2}));
    QTest::mouseClick(klassen->viewport(), Qt::LeftButton, {}, at(klassen, 2));
    wheel(-120, {});
    EXPECT_EQ(Marked(d.MarksOf(klassen)), (std::vector<int>{2}));
    EXPECT_EQ(klassen->Row(), 3);
    // Turned upward because row 3 is the last: a downward notch would leave the row in place even
    // without Ctrl and prove nothing.
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(klassen->Row(), 3);

    // Typing the amount of "Tuin" and going on with Down into the first owner's amount.
    QTest::keyClick(klassen, Qt::Key_Return);
    ASSERT_TRUE(klassen->EditorMode());
    QTRY_VERIFY(klassen->InplaceEditor()->hasSelectedText());
    EXPECT_EQ(klassen->InplaceEditor()->text(), "10,00") << "a plain number while it is typed";
    QTest::keyClicks(klassen->InplaceEditor(), "30");
    // Down ends the typing in "Tuin", takes the amount over and opens the editor on the first
    // owner, as no class row is left below.
    QTest::keyClick(klassen->InplaceEditor(), Qt::Key_Down);
    EXPECT_FALSE(klassen->EditorMode());
    EXPECT_EQ(klassen->Cells(1, 3), BedragToStr(Currency::FromInt(30)));
    ASSERT_TRUE(privaat->EditorMode());
    EXPECT_EQ(privaat->Row(), 1);
    EXPECT_EQ(privaat->Col(), 2);
    EXPECT_EQ(d.ActiveGrid(), privaat);
    EXPECT_EQ(Marked(d.MarksOf(privaat)), (std::vector<int>{0}));
    // What is left to distribute: 100 - (50 + 20 + 30 + 15 + 5) = -20, so the totals follow as
    // soon as the amount is left.
    EXPECT_EQ(d.StringGridTotalen->Cells(2, 1), BedragToStr(Currency::FromInt(-20)));
    SaveShot(d, QStringLiteral("inv21c-factuurverdeling-editing"));
    // And back up: the owner's amount is taken, typing goes on in "Tuin".
    QTest::keyClicks(privaat->InplaceEditor(), "5");
    QTest::keyClick(privaat->InplaceEditor(), Qt::Key_Up);
    ASSERT_TRUE(klassen->EditorMode());
    EXPECT_EQ(klassen->Row(), 3);
    EXPECT_EQ(klassen->InplaceEditor()->text(), "30,00");
    EXPECT_EQ(privaat->Cells(2, 1), BedragToStr(Currency::FromInt(5)));
    // The first owner went from 15 to 5, which gives 50 + 20 + 30 + 5 + 5 = 110.
    EXPECT_EQ(d.Model().TotaalVerdeling(), Currency::FromInt(110));
    // Ending the typing, by key or by a click elsewhere, shows what was typed as an amount.
    struct End {
        const char* Name;
        std::function<void()> Do;
    };
    // Escape belongs in this list: it keeps the typed amount just as Enter does and does not bring
    // back the old one.
    const std::vector<End> ends = {
        {"Escape", [&] { QTest::keyClick(klassen->InplaceEditor(), Qt::Key_Escape); }},
        {"Enter", [&] { QTest::keyClick(klassen->InplaceEditor(), Qt::Key_Return); }},
        {"a click on another row",
         [&] { QTest::mouseClick(klassen->viewport(), Qt::LeftButton, {}, at(klassen, 1)); }},
        {"a click on the titles",
         [&] {
             QTest::mouseClick(klassen->viewport(), Qt::LeftButton, {},
                               klassen->viewport()->mapFrom(klassen, klassen->CellRect(0, 0).center()));
         }},
        {"another control", [&] { d.BitBtnBekrachtigen->setFocus(); }},
    };
    // Raised before each use, so the five endings type 41 to 45. An amount left over from the
    // previous ending can then never pass for the new one.
    int typed = 40;
    for (const End& e : ends) {
        SCOPED_TRACE(e.Name);
        // The previous ending may have left the focus on a button or the cursor on another row, so
        // each round first goes back to "Tuin".
        klassen->setFocus();
        ASSERT_TRUE(klassen->SetCurrentCell(0, 3));
        QTest::keyClick(klassen, Qt::Key_Return);
        ASSERT_TRUE(klassen->EditorMode());
        klassen->InplaceEditor()->selectAll();
        QTest::keyClicks(klassen->InplaceEditor(), QString::number(++typed));
        e.Do();
        EXPECT_FALSE(klassen->EditorMode());
        EXPECT_EQ(klassen->Cells(1, 3), BedragToStr(Currency::FromInt(typed)));
        // ReadGrids is not called in this test, so ending the typing must itself bring the amount
        // into the model.
        EXPECT_EQ(d.Model().Klassen()[2].Bedrag, Currency::FromInt(typed));
    }
}
