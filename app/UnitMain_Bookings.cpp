// The main window's commands for bookings beside the bank: the miscellaneous booking
// and the internal transfer between parties, and the financial entry on the accounts.
#include "Form_BetalingsOverzicht.h"
#include "Form_IngaveFinancieel.h"
#include "Form_InterneOverboeking.h"
#include "Form_InvoerDV.h"
#include "Form_Verdeling.h"
#include "UnitMain.h"
#include "Unit_BetalingsLijnPopup.h"
#include "Unit_Bookings.h"
#include "Unit_Leveranciers.h"
#include "Unit_RekeningList.h"

namespace {
template <class TDialog>
void PreparePicker(TFormMain& AMain, TDialog& ADialog) {
    ADialog.PickParty = AMain.BankUI.PickParty ? AMain.BankUI.PickParty
                                               : [&AMain](TCharacter AKind, const QString& ACurrent) {
                                                     return PickPartyFromList(&AMain, AKind, ACurrent);
                                                 };
}

TCharacter PartyKindOf(TOverzichtKind AKind) {
    return AKind == TOverzichtKind::Eigenaars ? tpEigenaar
           : AKind == TOverzichtKind::Leveranciers ? tpLeverancier
                                                   : tpGrootBoekRekening;
}

// The docked overview's selected party as the booking dialogs name it: a supplier by
// its ID rather than the short reference the grid shows.
QString SelectedPartyID(const TFormMain& AMain, const TFormBetalingsOverzicht& AOverview) {
    const QString id = AOverview.SelectedID();
    return AOverview.Kind() == TOverzichtKind::Leveranciers ? AMain.Leveranciers().GetID(id) : id;
}

Currency SelectedSaldo(const TFormMain& AMain, const TFormBetalingsOverzicht& AOverview) {
    for (const TPartyRow& row : PartyRows(AMain, AOverview.Kind(), true))
        if (row.ID == AOverview.SelectedID()) return row.Saldo;
    return {};
}
} // namespace

void TFormMain::WireBetalingsOverzicht(TFormBetalingsOverzicht& AForm) {
    TBetalingsLijnPopup& popup = *AForm.LinePopup;
    popup.RunDialog = [this](QDialog& ADialog) { return RunDialog(ADialog); };
    popup.PickParty = [this](TCharacter AKind, const QString& ACurrent) {
        return BankUI.PickParty ? BankUI.PickParty(AKind, ACurrent) : PickPartyFromList(this, AKind, ACurrent);
    };
    popup.Verdeel = [this](Currency ABedrag) -> std::optional<TVerdelingResult> {
        TFormVerdeling dialog(this);
        dialog.SetBedrag(ABedrag);
        if (RunDialog(dialog) != QDialog::Accepted) {
            return std::nullopt;
        }
        TVerdelingResult result{{}, dialog.Mededeling()};
        for (int row = 1; row <= dialog.DataRowCount(); ++row) {
            result.Shares.push_back({dialog.getEigenaarID(row), dialog.getVerdeling(row)});
        }
        return result;
    };
    popup.OnChanged = [this] { ShowDataActiveBoekjaarOnMainWindow(ActiveVME()); };
}

void TFormMain::mnu_DVClick() {
    if (!ActiveBoekjaar()) {
        return;
    }
    TFormInvoerDV dialog(this);
    PreparePicker(*this, dialog);
    dialog.SetDocNr(CreateNewDocNr(4, QString()));
    dialog.SetInvoerdatum(Now());
    auto* overview = qobject_cast<TFormBetalingsOverzicht*>(CurrentForm());
    if (overview) {
        // Any other view than the owners' keeps the supplier kind.
        dialog.SetTegenpartij(overview->Kind() == TOverzichtKind::Eigenaars ? tpEigenaar : tpLeverancier);
        dialog.SetID(overview->Kind() == TOverzichtKind::Eigenaars ? overview->SelectedID()
                                                                 : Leveranciers().GetID(overview->SelectedID()));
    }
    if (RunDialog(dialog) != QDialog::Accepted) {
        return;
    }
    BookDV(*this, dialog.Values());
    if (overview) {
        overview->UpdateBalans();
    }
    ShowDataActiveBoekjaarOnMainWindow(ActiveVME());
}

void TFormMain::InterneOverboeking1Click() {
    if (!ActiveBoekjaar()) {
        return;
    }
    TFormInterneOverboeking dialog(this);
    PreparePicker(*this, dialog);
    dialog.SetDocNr(CreateNewDocNr(4, QString()));
    auto* overview = qobject_cast<TFormBetalingsOverzicht*>(CurrentForm());
    if (overview) {
        dialog.SetFromParty(PartyKindOf(overview->Kind()));
        dialog.SetIDVan(SelectedPartyID(*this, *overview));
        dialog.SetBedrag(SelectedSaldo(*this, *overview));
    }
    if (RunDialog(dialog) != QDialog::Accepted) {
        return;
    }
    BookInterneOverboeking(*this, dialog.Values());
    if (overview) {
        // A ledger account booked for the first time joins the party grid here.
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
