#pragma once
// The steps of a transfer between the association's two accounts as a user takes them in the
// real main window: "Financieel..." to book it, the account overview's row menu to correct
// or delete a side.
#include "FormSettled.h"
#include "Form_BankVerrichting.h"
#include "Form_IngaveFinancieel.h"
#include "Form_RekeningOverzicht.h"
#include "GTestQt.h"
#include "UnitMain.h"
#include "Unit_StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// "Financieel..." on account ARekening (0 current, 1 savings) with counterparty kind AKind,
// the amount ATyped, the day ADate and the message AMarker, confirmed with the button.
inline void EnterTransferFinancieel(TFormMain& AForm, int ARekening, int AKind, const QString& ATyped,
                                    const QString& AMarker, QDate ADate = QDate(2025, 9, 12)) {
    AForm.RunDialog = [&](QDialog& ADialog) {
        // Shown and taking the keys, as it is for the user once it opened.
        ADialog.show();
        EXPECT_TRUE(QTest::qWaitFor([&ADialog] { return ADialog.isActiveWindow(); }));
        auto* fin = qobject_cast<TFormIngaveFinancieel*>(&ADialog);
        if (!fin) {
            ADD_FAILURE() << "an unexpected dialog: " << ADialog.windowTitle().toStdString();
            ADialog.reject();
            return ADialog.result();
        }
        fin->cbRekening->setCurrentIndex(ARekening);
        fin->cbTegenpartij->setCurrentIndex(AKind);
        if (AKind >= 2) {
            QTest::mouseClick(fin->btnPick, Qt::LeftButton);
        }
        fin->dtpDatum->setDate(ADate);
        fin->edBedrag->setFocus();
        QTest::keyClicks(fin->edBedrag, ATyped);
        QTest::keyClick(fin->edBedrag, Qt::Key_Return);
        fin->edMededeling->setFocus();
        QTest::keyClicks(fin->edMededeling, AMarker);
        QTest::mouseClick(fin->btnBekrachtigen, Qt::LeftButton);
        return ADialog.result();
    };
    AForm.MenuAction(QStringLiteral("mnu_FinancieelClick"))->trigger();
}

// A right click on row ARow of the account overview, then AItem of the menu it opens.
inline void AccountRowCommand(TFormRekeningOverzicht& AAccount, int ARow, QAction* AItem) {
    TStringGrid* grid = AAccount.StringGrid;
    ASSERT_GT(ARow, 1);
    QWidget* viewport = grid->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, {}, grid->CellRect(2, ARow).center() - viewport->pos());
    ASSERT_TRUE(Settled(&AAccount));
    ASSERT_TRUE(AAccount.popupMenu_Edit->isVisible());
    ASSERT_TRUE(AItem->isEnabled());
    QMenu* menu = AAccount.popupMenu_Edit;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(AItem).center());
    menu->hide();
    QApplication::processEvents();
}

// The same on the overview's row of AVerrichting.
inline void AccountRowCommand(TFormRekeningOverzicht& AAccount, const TVerrichting* AVerrichting,
                              QAction* AItem) {
    int row = -1;
    for (int r = 2; r < AAccount.StringGrid->RowCount(); ++r) {
        if (AAccount.StringGrid->ObjectAs<TVerrichting>(0, r) == AVerrichting) row = r;
    }
    AccountRowCommand(AAccount, row, AItem);
}

// The correction dialog of "Aanpassen..." that ADialog is, shown and taking the keys as it is
// for the user; nullptr, with the test failed and the dialog cancelled, for any other dialog.
inline TFormBankVerrichting* ShownCorrection(QDialog& ADialog) {
    ADialog.show();
    EXPECT_TRUE(QTest::qWaitFor([&ADialog] { return ADialog.isActiveWindow(); }));
    auto* entry = qobject_cast<TFormBankVerrichting*>(&ADialog);
    if (!entry || !entry->Verrichting()) {
        ADD_FAILURE() << "an unexpected dialog: " << ADialog.windowTitle().toStdString();
        ADialog.reject();
        return nullptr;
    }
    return entry;
}
