// The main window's commands for the payments: assigning the current account's
// transactions to owners and suppliers.
#include "Form_UpdateBetalingsoverzicht.h"
#include "UnitMain.h"
#include "Unit_MainDataEigenaarsDB.h"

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
    UpdateOpvragingen(*this);
    ShowDataActiveBoekjaarOnMainWindow(ActiveVME());
}
