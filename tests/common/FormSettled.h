#pragma once
// Waiting for a form to settle after a step, and the widget a key on a grid reaches.
#include "Form_BaseParent.h"
#include "GTestQt.h"
#include "Unit_StringGrid.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

// True once AForm has finished what the last step set going: the work it deferred to the
// event loop ran and its one-shot timer fired (false after five seconds). A condition to
// wait for, where a fixed wait is outrun by a busy machine. For the programs that link
// the form library.
inline bool Settled(const TFormBaseParent* AForm) {
    return QTest::qWaitFor(
        [AForm] {
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            return !AForm || !AForm->OneShotTimer->isActive();
        },
        5000);
}

// The form AWidget lies in (itself, or the nearest form above it), or nullptr.
inline const TFormBaseParent* FormOf(const QWidget* AWidget) {
    for (const QWidget* w = AWidget; w; w = w->parentWidget()) {
        if (const auto* form = qobject_cast<const TFormBaseParent*>(w)) {
            return form;
        }
    }
    return nullptr;
}

// The widget a key typed on AGrid reaches, as the agent's keys do: the grid's editor while
// one is open, else the grid.
inline QWidget* GridKeyTarget(TStringGrid* AGrid) {
    return AGrid->EditorMode() ? static_cast<QWidget*>(AGrid->InplaceEditor()) : AGrid;
}

// The middle of cell (ACol, ARow) in AGrid's viewport, where a click reaches it, once the
// grid's window, when it is being shown, is on the screen and the cell's rectangle stands
// still: a form may fit its columns when it is first shown, and a point taken before lands
// in another cell. A cell out of sight is scrolled into sight, as the user does before he
// clicks.
// False when the window does not come or the cell is empty or keeps moving for five seconds.
inline bool GridCellPoint(TStringGrid* AGrid, int ACol, int ARow, QPoint& APoint) {
    // (A docked form is shown, and sets its columns, after the main window is.)
    if (AGrid->window()->isVisible() && (!QTest::qWaitForWindowExposed(AGrid->window()) ||
                                         !QTest::qWaitFor([AGrid] { return AGrid->isVisible(); }, 5000)))
        return false;
    for (int n = 0; n < AGrid->RowCount() && ARow >= AGrid->FixedRows() && ARow < AGrid->RowCount() &&
                    AGrid->CellRect(ACol, ARow).isEmpty();
         ++n) {
        const int top = AGrid->TopRow();
        AGrid->SetTopRow(ARow < top ? top - 1 : top + 1);
        if (AGrid->TopRow() == top) break;
    }
    // Wholly in sight: a click on a cell half out of sight scrolls the grid under the mouse.
    const auto inSight = [AGrid, ACol, ARow] {
        const QRect cell = AGrid->CellRect(ACol, ARow);
        const QRect onViewport(AGrid->viewport()->mapFrom(AGrid, cell.topLeft()), cell.size());
        return !cell.isEmpty() && AGrid->viewport()->rect().contains(onViewport);
    };
    QScrollBar* across = AGrid->horizontalScrollBar();
    for (int v = across->minimum(); v <= across->maximum() && !inSight(); ++v) {
        across->setValue(v);
    }
    // Still: the same place for 50 ms, across the layouts a busy machine runs late.
    QRect cell = AGrid->CellRect(ACol, ARow);
    QElapsedTimer since;
    since.start();
    const bool still = QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            const QRect now = AGrid->CellRect(ACol, ARow);
            if (now != cell || now.isEmpty()) since.restart();
            cell = now;
            return !now.isEmpty() && since.elapsed() >= 50;
        },
        5000);
    APoint = AGrid->viewport()->mapFrom(AGrid, cell.center());
    return still;
}

// The same for a click that must land: a cell not shown, not in sight or not still fails the
// test there, by name.
inline QPoint GridCellAt(TStringGrid* AGrid, int ACol, int ARow) {
    QPoint point;
    EXPECT_TRUE(GridCellPoint(AGrid, ACol, ARow, point))
        << "cell " << ACol << ',' << ARow << " is not shown, in sight and still";
    return point;
}
