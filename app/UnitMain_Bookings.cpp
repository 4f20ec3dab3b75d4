// The main window's commands for bookings beside the bank: the miscellaneous booking
// and the internal transfer between parties, and the financial entry on the accounts.
#include "Form_BetalingsOverzicht.h"
#include "Form_IngaveFinancieel.h"
#include "Form_InterneOverboeking.h"
#include "Form_InvoerDV.h"
#include "UnitMain.h"
#include "Unit_Bookings.h"
#include "Unit_RekeningList.h"

namespace {
template <class TDialog>
void PreparePicker(TFormMain& AMain, TDialog& ADialog) {
    ADialog.PickParty = AMain.BankUI.PickParty ? AMain.BankUI.PickParty
                                               : [&AMain](TCharacter AKind, const QString& ACurrent) {
                                                     return PickPartyFromList(&AMain, AKind, ACurrent);
                                                 };
}
} // namespace

void TFormMain::mnu_DVClick() {
    if (!ActiveBoekjaar()) {
        return;
    }
    TFormInvoerDV dialog(this);
    PreparePicker(*this, dialog);
    dialog.SetDocNr(CreateNewDocNr(4, QString()));
    dialog.SetInvoerdatum(Now());
    if (RunDialog(dialog) != QDialog::Accepted) {
        return;
    }
    BookDV(*this, dialog.Values());
    ShowDataActiveBoekjaarOnMainWindow(ActiveVME());
}

void TFormMain::InterneOverboeking1Click() { InterneOverboekingVan(nullptr); }

void TFormMain::InterneOverboekingVan(const std::function<void(TFormInterneOverboeking&)>& ASource) {
    if (!ActiveBoekjaar()) {
        return;
    }
    TFormInterneOverboeking dialog(this);
    PreparePicker(*this, dialog);
    dialog.SetDocNr(CreateNewDocNr(4, QString()));
    if (ASource) {
        ASource(dialog);
    }
    if (RunDialog(dialog) != QDialog::Accepted) {
        return;
    }
    BookInterneOverboeking(*this, dialog.Values());
    if (auto* overview = qobject_cast<TFormBetalingsOverzicht*>(CurrentForm())) {
        overview->UpdateBalans();
    }
    ShowDataActiveBoekjaarOnMainWindow(ActiveVME());
}

void TFormMain::mnu_FinancieelClick() {
    if (!ActiveBoekjaar()) {
        return;
    }
    TFormIngaveFinancieel dialog(this);
    PreparePicker(*this, dialog);
    if (RunDialog(dialog) != QDialog::Accepted) {
        return;
    }
    const TFinancieelInput input = dialog.Input();
    NieuweVerrichtingToewijzen(*this, input, FinancieelDocNr(*this, input));
    RefreshRekeningOverzicht();
    ShowDataActiveBoekjaarOnMainWindow(ActiveVME());
}
