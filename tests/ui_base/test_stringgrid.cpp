/*
 * Tests the string grid on a shown window with real key and mouse events, and the helpers that
 * add, delete, find, sum, sort and size its rows and columns. A shared fixture fills the cells
 * with texts that name their own place and installs a selection gate that logs each question and
 * can refuse. The grid tests compare the cursor with that log to see who was asked and what was
 * done with the answer. The helper tests look at cell texts, the objects attached to rows and the
 * numbers in column 0, which have to stay in step when rows move.
 */
#include "GTestQt.h"
#include "Unit_Errors.h"
#include "Unit_GridHelpers.h"
#include "Unit_SpecialCols.h"
#include "Unit_StringGrid.h"
#include "test_main_app.h"

#include <QTest>

namespace {
// A shown grid of AColCount columns and ARowCount rows, cell texts "cXrY".
struct TGridFixture {
    // Declared first, so the application guard exists before the window is built and outlives it
    // on the way down.
    TAppGuard App;
    QWidget Window;
    TStringGrid* Grid;
    // The column and row of each question put to the gate, in order, refused ones included.
    QVector<QPair<int, int>> Asked;
    // Read at the moment of the question, so a test can switch it between two moves.
    bool Refuse = false;

    TGridFixture(int AColCount, int ARowCount, int AFixedRows = 1) {
        Grid = new TStringGrid(&Window);
        Grid->SetColCount(AColCount);
        Grid->SetRowCount(ARowCount);
        Grid->SetFixedRows(AFixedRows);
        // Round sizes keep the geometry easy to predict: cells of 60 by 20 with the grid lines on
        // top of that.
        Grid->SetDefaultRowHeight(20);
        Grid->SetDefaultColWidth(60);
        Grid->setGeometry(0, 0, 400, 300);
        for (int r = 0; r < ARowCount; ++r) {
            for (int c = 0; c < AColCount; ++c) {
                Grid->SetCells(c, r, QString("c%1r%2").arg(c).arg(r));
            }
        }
        // The question is logged before it is answered, so a refused move leaves its target in
        // Asked while the cursor stays put.
        Grid->OnSelectCell = [this](int ACol, int ARow, bool& ACan) {
            Asked.append({ACol, ARow});
            ACan = !Refuse;
        };
        Window.resize(400, 300);
        Window.show();
        Grid->setFocus();
        // Lets the show, layout and focus events arrive before a test asks for geometry or sends
        // keys.
        QApplication::processEvents();
    }
    QPoint Centre(int ACol, int ARow) const {
        // CellRect works in the coordinates of the grid, while mouse events go to the viewport;
        // without the mapping the clicks would be off by the position of the viewport.
        return Grid->viewport()->mapFrom(Grid, Grid->CellRect(ACol, ARow).center());
    }
};
} // namespace

TEST(StringGrid, CellsAndGeometryIncludeFixedParts) {
    TGridFixture f(4, 6, 2);
    EXPECT_EQ(f.Grid->Cells(0, 0), "c0r0");
    EXPECT_EQ(f.Grid->Cells(2, 1), "c2r1");
    EXPECT_EQ(f.Grid->Cells(9, 9), ""); // outside: empty, no crash
    const QRect corner = f.Grid->CellRect(0, 0);
    const QRect title = f.Grid->CellRect(1, 1);
    const QRect data = f.Grid->CellRect(1, 2);
    EXPECT_EQ(corner.topLeft(), QPoint(f.Grid->FrameExtent(), f.Grid->FrameExtent()));
    EXPECT_EQ(corner.size(), QSize(60, 20));
    // A cell of 60 plus one line puts the next column 61 further; likewise 20 plus one puts the
    // next row 21 lower.
    EXPECT_EQ(title.left(), corner.left() + 61); // one grid line between the cells
    EXPECT_EQ(title.top(), corner.top() + 21);
    EXPECT_EQ(data.top(), title.top() + 21);
    // The round trip from cell to point and back covers the corner, a title cell, a data cell and
    // a number cell.
    for (const auto& cell : {QPoint(0, 0), QPoint(1, 1), QPoint(3, 4), QPoint(0, 3)}) {
        int c = -1;
        int r = -1;
        ASSERT_TRUE(f.Grid->MouseToCell(f.Grid->CellRect(cell.x(), cell.y()).center(), c, r));
        EXPECT_EQ(QPoint(c, r), cell);
    }
    // Objects go with the cell; fixed cells hold them too.
    int owner = 7;
    f.Grid->SetObjects(0, 3, &owner);
    EXPECT_EQ(f.Grid->ObjectAs<int>(0, 3), &owner);
}

TEST(StringGrid, EveryMovePassesTheGate) {
    TGridFixture f(4, 6);
    // With one title row the cursor starts in row 1, the first row that can be current.
    ASSERT_EQ(f.Grid->Row(), 1);
    // By code.
    f.Refuse = true;
    EXPECT_FALSE(f.Grid->SetRow(3));
    EXPECT_EQ(f.Grid->Row(), 1);
    f.Refuse = false;
    EXPECT_TRUE(f.Grid->SetRow(3));
    // A move by row alone keeps the column, so the gate is asked about column 1.
    EXPECT_EQ(f.Asked.last(), qMakePair(1, 3));
    // By keyboard.
    f.Refuse = true;
    QTest::keyClick(f.Grid, Qt::Key_Down);
    EXPECT_EQ(f.Grid->Row(), 3);
    // The refused key press still asked for the row below, 4, while the cursor stayed in 3.
    EXPECT_EQ(f.Asked.last(), qMakePair(1, 4));
    f.Refuse = false;
    QTest::keyClick(f.Grid, Qt::Key_Down);
    EXPECT_EQ(f.Grid->Row(), 4);
    QTest::keyClick(f.Grid, Qt::Key_Right);
    EXPECT_EQ(f.Grid->Col(), 2);
    // By mouse.
    f.Refuse = true;
    QTest::mouseClick(f.Grid->viewport(), Qt::LeftButton, {}, f.Centre(3, 2));
    EXPECT_EQ(QPoint(f.Grid->Col(), f.Grid->Row()), QPoint(2, 4));
    EXPECT_EQ(f.Asked.last(), qMakePair(3, 2));
    f.Refuse = false;
    QTest::mouseClick(f.Grid->viewport(), Qt::LeftButton, {}, f.Centre(3, 2));
    EXPECT_EQ(QPoint(f.Grid->Col(), f.Grid->Row()), QPoint(3, 2));
    // A double click first moves to the cell, then reports the double click.
    int dbl = 0;
    f.Grid->OnDblClick = [&] { ++dbl; };
    QTest::mouseDClick(f.Grid->viewport(), Qt::LeftButton, {}, f.Centre(1, 5));
    EXPECT_EQ(QPoint(f.Grid->Col(), f.Grid->Row()), QPoint(1, 5));
    EXPECT_EQ(dbl, 1);
    // Fixed cells never become current; a suspended gate is not asked.
    EXPECT_FALSE(f.Grid->SetCurrentCell(0, 2));
    // The count is taken after the refused fixed cell, so the comparison below covers the
    // suspended move alone.
    const int asked = f.Asked.size();
    {
        // The suspension lasts as long as this object lives. Refuse is set on purpose: the move
        // can succeed only if the gate is not consulted.
        TStringGrid::TSuspendSelect suspend(f.Grid);
        f.Refuse = true;
        EXPECT_TRUE(f.Grid->SetRow(5));
    }
    EXPECT_EQ(f.Asked.size(), asked);
}

TEST(StringGrid, EditorWritesCellsAndPassesItsFilter) {
    TGridFixture f(3, 4);
    f.Grid->SetOptions(goEditing);
    // The filter may change the character in place: a dot becomes a comma, and a null character
    // drops the key altogether.
    f.Grid->OnEditorKeyPress = [](QChar& AKey) {
        if (AKey == '.') {
            AKey = ',';
        } else if (AKey == 'x') {
            AKey = QChar();
        }
    };
    QTest::keyClick(f.Grid, Qt::Key_1); // typing opens the editor with the character
    ASSERT_TRUE(f.Grid->EditorMode());
    QLineEdit* ed = f.Grid->InplaceEditor();
    QTest::keyClicks(ed, ".x5");
    // The opening "1", the dot turned into a comma, the dropped "x" and the "5" give "1,5". The
    // cell follows the typing while the editor is still open.
    EXPECT_EQ(f.Grid->Cells(1, 1), "1,5");
    // The link works the other way too: writing the cell refreshes the open editor.
    f.Grid->SetCells(1, 1, "7");
    EXPECT_EQ(ed->text(), "7");
    QTest::keyClick(ed, Qt::Key_Down); // navigation keys reach the grid
    EXPECT_EQ(f.Grid->Row(), 2);
    EXPECT_FALSE(f.Grid->EditorMode());
}

TEST(GridHelpers, AddInsertDeleteRows) {
    TGridFixture f(3, 2);
    GridDeleteRow(f.Grid, 1); // the only data row is emptied, two rows stay
    EXPECT_EQ(f.Grid->RowCount(), 2);
    EXPECT_TRUE(GridRowIsBlank(f.Grid, 1));
    f.Grid->SetCells(1, 1, "a");
    // Two calls bring the grid from two rows to four; the cursor follows to the last one, and
    // column 0 of that row reads "3".
    GridAddRow(f.Grid, true);
    GridAddRow(f.Grid, true);
    EXPECT_EQ(f.Grid->RowCount(), 4);
    EXPECT_EQ(f.Grid->Cells(0, 3), "3");
    EXPECT_EQ(f.Grid->Row(), 3);
    f.Grid->SetCells(1, 3, "c");
    int obj = 1;
    f.Grid->SetObjects(0, 3, &obj);
    // Inserting at 2 pushes "c" and its object from row 3 to row 4. The number in column 0 is
    // written anew and does not travel with the row.
    GridInsertRow(f.Grid, 2, true);
    EXPECT_EQ(f.Grid->RowCount(), 5);
    EXPECT_EQ(f.Grid->Row(), 2);
    EXPECT_TRUE(GridRowIsBlank(f.Grid, 2));
    EXPECT_EQ(f.Grid->Cells(1, 4), "c");
    EXPECT_EQ(f.Grid->Objects(0, 4), &obj);
    EXPECT_EQ(f.Grid->Cells(0, 4), "4");
    // The cursor is put on the last row, so the delete below leaves it past the end. This move
    // does ask the gate, hence the count is taken after it.
    f.Grid->SetRow(4);
    const int asked = f.Asked.size();
    GridDeleteRow(f.Grid, 2); // rows vanishing under the cursor ask no gate
    EXPECT_EQ(f.Asked.size(), asked);
    EXPECT_EQ(f.Grid->RowCount(), 4);
    EXPECT_EQ(f.Grid->Cells(1, 3), "c");
    EXPECT_EQ(f.Grid->Cells(0, 3), "3");
    EXPECT_EQ(f.Grid->Objects(0, 3), &obj);
    EXPECT_EQ(f.Grid->Row(), 3); // past the end: the last row
}

TEST(GridHelpers, FindTextSumAndScroll) {
    TGridFixture f(3, 40);
    f.Grid->SetCells(1, 30, "Zoek");
    f.Refuse = true; // the search never asks the gate
    EXPECT_EQ(GridFindText(f.Grid, "zOEK", 1), 30);
    EXPECT_EQ(f.Grid->Row(), 30);
    // A search for blanks alone finds nothing, although the grid holds cells to compare.
    EXPECT_EQ(GridFindText(f.Grid, "  ", 1), -1);
    EXPECT_EQ(GridFindText(f.Grid, "c1r0", 1), 0); // a title row may be found, not selected
    EXPECT_EQ(f.Grid->Row(), 30);
    EXPECT_LE(f.Grid->TopRow(), 30);
    // The visible rows run from TopRow up to but not including TopRow + VisibleRowCount, hence the
    // strict comparison.
    EXPECT_GT(f.Grid->TopRow() + f.Grid->VisibleRowCount(), 30);

    // Row 30 with ten rows visible gives top row 27, so some rows stay in view above it. Row 38 is
    // capped at 40 - 10 = 30, and row 3 stops at 1, just below the title. Six rows in a view of
    // ten need no scrolling and also give 1.
    const struct {
        int Row, Visible, Count, Fixed, Top;
    } tops[] = {{30, 10, 40, 1, 27}, {3, 10, 40, 1, 1}, {38, 10, 40, 1, 30}, {5, 10, 6, 1, 1}};
    for (const auto& t : tops) {
        EXPECT_EQ(ScrollTopRowFor(t.Row, t.Visible, t.Count, t.Fixed), t.Top);
    }

    TGridFixture g(3, 4);
    g.Grid->SetCells(2, 1, "5");
    g.Grid->SetCells(2, 2, "");
    g.Grid->SetCells(2, 3, "-2");
    g.Grid->SetCells(2, 0, "titel");
    // 5, a blank and -2 add up to 3. The title "titel" is no number and would throw if row 0 took
    // part.
    EXPECT_EQ(GridColumnSum(g.Grid, 2), 3);
    EXPECT_EQ(GridColumnSum(g.Grid, 7), 0);
    // The sum takes whole numbers only, so a decimal text throws instead of being rounded or
    // skipped.
    g.Grid->SetCells(2, 2, "1,5");
    EXPECT_THROW(GridColumnSum(g.Grid, 2), EConvertError);
}

TEST(GridHelpers, SortNaturalKeepsObjectsAndRenumbers) {
    TGridFixture f(3, 4);
    int a = 1, b = 2, c = 3;
    const QStringList keys = {"A10", "A9", "A100"};
    int* objs[] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        f.Grid->SetCells(1, i + 1, keys[i]);
        f.Grid->SetObjects(0, i + 1, objs[i]);
    }
    // Digits compare as numbers: 9, 10, 100. Plain text order would put "A10" and "A100" before
    // "A9".
    SortGridRows(f.Grid, {1}, soAscending);
    EXPECT_EQ(f.Grid->Cells(1, 1), "A9");
    EXPECT_EQ(f.Grid->Cells(1, 2), "A10");
    EXPECT_EQ(f.Grid->Cells(1, 3), "A100");
    // The object in column 0 moves with its row, &b with "A9", while the number in that same
    // column is rewritten as 1, 2, 3.
    EXPECT_EQ(f.Grid->Objects(0, 1), &b);
    EXPECT_EQ(f.Grid->Cells(0, 1), "1");
    EXPECT_EQ(f.Grid->Cells(0, 3), "3");
    SortGridRows(f.Grid, {1}, soNotSorted); // written descending
    EXPECT_EQ(f.Grid->Cells(1, 1), "A100");
    EXPECT_EQ(f.Grid->Objects(0, 3), &b);
    SortGridRows(f.Grid, {9}, soAscending); // a key outside the grid: nothing
    EXPECT_EQ(f.Grid->Cells(1, 1), "A100");
}

TEST(GridHelpers, SortDateColumnBlankFirstAndBadDateLeavesOrder) {
    TGridFixture f(3, 4);
    TSpecialCols rules;
    rules.AddDateCol(1);
    f.Grid->SetCells(1, 1, "5/3/2024");
    f.Grid->SetCells(1, 2, "");
    f.Grid->SetCells(1, 3, "1/12/2023");
    // The blank date comes first, then 1 December 2023 and 5 March 2024, read with the day in
    // front.
    SortGridOnColumns(f.Grid, {1}, &rules, soAscending);
    EXPECT_EQ(f.Grid->Cells(1, 1), "");
    EXPECT_EQ(f.Grid->Cells(1, 2), "1/12/2023");
    EXPECT_EQ(f.Grid->Cells(1, 3), "5/3/2024");
    f.Grid->SetCells(1, 1, "geen datum");
    // The bad date throws before any row has moved, so the grid keeps its old order.
    EXPECT_THROW(SortGridOnColumns(f.Grid, {1}, &rules, soAscending), EConvertError);
    EXPECT_EQ(f.Grid->Cells(1, 1), "geen datum");
    EXPECT_EQ(f.Grid->Cells(1, 3), "5/3/2024");
}

// An amount column sorts on the amount shown, whatever its grouping, sign or euro symbol;
// blank counts as 0 and a text that is no number goes after the numbers.
TEST(GridHelpers, SortNumberColumnByValue) {
    const QStringList shown = {"1.234.567,89", "0,01", "192,57", "",      "-4,77", "€ 1.478,70",
                               "-€ 1.000,00",  "geen", "12",     "-0,01", "999,99"};
    const QStringList ascending = {"-€ 1.000,00", "-4,77",      "-0,01",        "",    "0,01", "12", "192,57",
                                   "999,99",      "€ 1.478,70", "1.234.567,89", "geen"};
    TGridFixture f(3, int(shown.size()) + 1);
    TSpecialCols rules;
    rules.AddNumCol(1, c_Currency);
    // The texts start in row 1, below the title, which is why the grid has one row more than the
    // list.
    for (int i = 0; i < shown.size(); ++i) {
        f.Grid->SetCells(1, i + 1, shown[i]);
    }
    SortGridOnColumns(f.Grid, {1}, &rules, soAscending);
    QStringList got;
    for (int r = 1; r < f.Grid->RowCount(); ++r) {
        got << f.Grid->Cells(1, r);
    }
    EXPECT_EQ(got, ascending);
    SortGridOnColumns(f.Grid, {1}, &rules, soDescending);
    got.clear();
    for (int r = 1; r < f.Grid->RowCount(); ++r) {
        // Prepending reads the grid from bottom to top, so the same expected list serves for both
        // directions. "geen" therefore stands in the first data row when sorting descending.
        got.prepend(f.Grid->Cells(1, r));
    }
    EXPECT_EQ(got, ascending);
}

TEST(GridHelpers, ColumnWidths) {
    TGridFixture f(3, 4);
    EXPECT_EQ(SetColWidthsFrom192DPI(f.Grid, {100, 200}), 0); // count mismatch: nothing
    EXPECT_EQ(f.Grid->ColWidths(1), 60);
    const int client = f.Grid->ClientWidth();
    LastColumnWidth(f.Grid, 0, true);
    // The 3 stands for the grid lines, one for each column; with them the columns fill the client
    // width exactly.
    EXPECT_EQ(f.Grid->ColWidths(0) + f.Grid->ColWidths(1) + f.Grid->ColWidths(2) + 3, client);
    f.Grid->SetColWidths(1, 2000);
    // Column 1 alone is now wider than the client, so nothing is left over; the result is then 20
    // and not a negative width.
    EXPECT_EQ(LastColumnWidth(f.Grid, 0, false), 20);
    // Scaling to 96 ppi halves; a too narrow client shrinks the data columns but the last.
    EXPECT_EQ(ScaledColWidths({80, 400, 200}, 1, 96, 192, 1000), (QVector<int>{40, 200, 100}));
    // The scaled widths 40, 200 and 100 exceed 190. Only the middle one gives way, down to 100, so
    // the total of 240 may still be wider than the client.
    EXPECT_EQ(ScaledColWidths({80, 400, 200}, 1, 96, 192, 190), (QVector<int>{40, 100, 100}));
}
