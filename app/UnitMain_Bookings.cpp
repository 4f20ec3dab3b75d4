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
// Runs the dialogs for bookings beside the bank and passes their accepted values to free booking
// functions. Each of the three booking commands needs an active year, books nothing on cancel, and
// refreshes the main window's data after booking. A docked payment overview supplies the starting
// party for two of them. WireBetalingsOverzicht lends the popup of such an overview the window's
// dialogs and pickers as callbacks.
template <class TDialog> void PreparePicker(TFormMain& AMain, TDialog& ADialog) {
    ADialog.PickParty = [&AMain](TCharacter AKind, const QString& ACurrent) {
        return AMain.PickParty(AKind, ACurrent);
    };
}

// A kind other than owners or suppliers becomes the ledger account, so a new kind would land there
// too.
TCharacter PartyKindOf(TOverzichtKind AKind) {
    return AKind == TOverzichtKind::Eigenaars      ? tpEigenaar
           : AKind == TOverzichtKind::Leveranciers ? tpLeverancier
                                                   : tpGrootBoekRekening;
}

} // namespace

// LinePopup is dereferenced at once, so the form must have created it before this call. The
// callbacks hold a pointer to the main window, which must outlive their use.
void TFormMain::WireBetalingsOverzicht(TFormBetalingsOverzicht& AForm) {
    TBetalingsLijnPopup& popup = *AForm.LinePopup;
    popup.RunDialog = [this](QDialog& ADialog) { return RunDialog(ADialog); };
    popup.PickParty = [this](TCharacter AKind, const QString& ACurrent) {
        return PickParty(AKind, ACurrent);
    };
    // No value means the user cancelled, which the popup can tell apart from a result without
    // shares.
    popup.Verdeel = [this](Currency ABedrag) -> std::optional<TVerdelingResult> {
        TFormVerdeling dialog(this);
        dialog.SetBedrag(ABedrag);
        if (RunDialog(dialog) != QDialog::Accepted) {
            return std::nullopt;
        }
        TVerdelingResult result{{}, dialog.Mededeling()};
        // Data rows count from 1 up to and including DataRowCount(): with 3 rows, rows 1, 2 and 3
        // are read.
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
        // An owner's selected ID is used as it stands; for other views the selection is first
        // looked up through the suppliers' GetID.
        dialog.SetID(overview->Kind() == TOverzichtKind::Eigenaars
                         ? overview->SelectedID()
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
    InterneOverboekingVan(nullptr);
}

// Without a year nothing opens. ASource may be empty, as the menu command passes nullptr.
void TFormMain::InterneOverboekingVan(const std::function<void(TFormInterneOverboeking&)>& ASource) {
    if (!ActiveBoekjaar()) {
        return;
    }
    TFormInterneOverboeking dialog(this);
    PreparePicker(*this, dialog);
    dialog.SetDocNr(CreateNewDocNr(4, QString()));
    auto* overview = qobject_cast<TFormBetalingsOverzicht*>(CurrentForm());
    // A given source wins over the docked overview, which then only serves for the refresh after
    // booking.
    if (ASource) {
        ASource(dialog);
    } else if (overview) {
        // Prefills the giving side and the amount; the receiving side is left to the user.
        dialog.SetFromParty(PartyKindOf(overview->Kind()));
        dialog.SetIDVan(overview->SelectedPartyID());
        dialog.SetBedrag(overview->SelectedBedrag());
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
    // Kept in one constant so that the document number and the booking derive from the same input.
    const TFinancieelInput input = dialog.Input();
    NieuweVerrichtingToewijzen(*this, input, FinancieelDocNr(*this, input));
    RefreshRekeningOverzicht();
    TFormBetalingsOverzicht::RefreshAfterBooking(CurrentForm());
    ShowDataActiveBoekjaarOnMainWindow(ActiveVME());
}
