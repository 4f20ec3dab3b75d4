#pragma once
// The invoice list of the real main window with one booking's row chosen.
#include "FormSettled.h"
#include "Form_Facturen.h"
#include "GTestQt.h"
#include "UnitMain.h"
#include "Unit_Facturen.h"
#include "Unit_StringGrid.h"

#include <QAction>
#include <QTest>

// The invoice list opened from the menu (or the one open), its row of booking AID chosen with
// a click, as the user chooses it; nullptr when the list or the row is not there.
inline TFormFacturen* InvoiceListOn(TFormMain& AForm, const QString& AID) {
    auto* list = qobject_cast<TFormFacturen*>(AForm.CurrentForm());
    if (!list) {
        AForm.MenuAction(QStringLiteral("mnu_FacturenClick"))->trigger();
        list = qobject_cast<TFormFacturen*>(AForm.CurrentForm());
    }
    EXPECT_NE(list, nullptr);
    if (!list || !Settled(list)) {
        return nullptr;
    }
    TStringGrid* grid = list->StringGrid;
    int row = -1;
    for (int r = 1; r < grid->RowCount() && row < 0; ++r) {
        if (list->InvoiceOfRow(r) && list->InvoiceOfRow(r)->FactuurID() == AID) row = r;
    }
    EXPECT_GT(row, 0) << AID.toStdString();
    if (row < 0) {
        return nullptr;
    }
    grid->scrollTo(grid->model()->index(row - 1, 0));
    const QRect cell = grid->CellRect(2, row);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center() - grid->viewport()->pos());
    EXPECT_TRUE(Settled(list));
    EXPECT_EQ(list->InvoiceOfRow(grid->Row()), AForm.Facturen().Invoice(AID));
    return list;
}
