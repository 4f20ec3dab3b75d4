// The main window's commands for the payments: assigning the current account's
// transactions to owners and suppliers.
#include "Form_BetalingsOverzicht.h"
#include "Form_UpdateBetalingsoverzicht.h"
#include "UnitMain.h"
#include "Unit_MainDataEigenaarsDB.h"

#include <QAction>

void TFormMain::mnu_UpdatebetalingsoverzichtClick() {
    if (!ActiveBoekjaar()) {
        return;
    }
    int booked = 0;
    {
        TFormUpdateBetalingsoverzicht dialog(*this, this);
        RunDialog(dialog);
        booked = dialog.NewTransactionsCount();
    }
    if (auto* form = qobject_cast<TFormBetalingsOverzicht*>(CurrentForm()); form && booked > 0) {
        form->UpdateBalans();
    }
    UpdateOpvragingen(*this);
    ShowDataActiveBoekjaarOnMainWindow(ActiveVME());
}

namespace {
void DockBetalingsOverzicht(TFormMain& AMain, TOverzichtKind AKind) {
    if (!AMain.ActiveBoekjaar()) {
        return;
    }
    if (auto* form = qobject_cast<TFormBetalingsOverzicht*>(AMain.CurrentForm())) {
        form->SetKind(AKind);
        return;
    }
    if (!AMain.CloseCurrentForm(QString())) {
        return;
    }
    auto* form = new TFormBetalingsOverzicht(AMain, AKind, &AMain);
    AMain.WireBetalingsOverzicht(*form);
    form->OnUpdateBalansen = [&AMain] {
        AMain.MenuAction(QStringLiteral("mnu_UpdatebetalingsoverzichtClick"))->trigger();
    };
    AMain.ShowChildForm(form);
}
} // namespace

void TFormMain::mnu_BetalingsOverzichtClick() {
    DockBetalingsOverzicht(*this, TOverzichtKind::Eigenaars);
}

void TFormMain::mnu_LeveranciersClick() {
    DockBetalingsOverzicht(*this, TOverzichtKind::Leveranciers);
}

void TFormMain::mnuGrootBoekClick() {
    DockBetalingsOverzicht(*this, TOverzichtKind::GrootBoekRekening);
}
