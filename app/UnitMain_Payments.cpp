// The main window's commands for the payments: assigning the current account's
// transactions to owners and suppliers.
#include "Form_BetalingsOverzicht.h"
#include "Form_Eigenaars.h"
#include "Form_InterneOverboeking.h"
#include "Form_Leveranciers.h"
#include "Form_Opvraging.h"
#include "Form_UpdateBetalingsoverzicht.h"
#include "UnitMain.h"
#include "Unit_Eigenaars.h"
#include "Unit_Leveranciers.h"
#include "Unit_MainDataEigenaarsDB.h"
#include "Unit_MessageService.h"

#include <QAction>

namespace {
// A register's form in select mode, opened on APreselect (an ID) at AAnchor (none:
// centred); the chosen ID, empty when cancelled.
QString SelectFromRegister(TFormBaseParent& APicker, QWidget* AAnchor, const QString& APreselect) {
    // Column 1 has to be the ID column of every register form passed in, since the result is read
    // as an ID.
    APicker.SetGridIDCol(1);
    APicker.SetGridID(APreselect);
    if (AAnchor) {
        APicker.SetModalFormControl(AAnchor);
    }
    return APicker.ShowModal(tSelectForm) == mrOk ? APicker.GetGridID().trimmed() : QString();
}

// The registers' own forms as the assignment dialog's pickers, entry and viewer.
TAssignmentPickers RegisterPickers(TFormMain& AMain, QWidget* AOwner) {
    // AOwner is the assignment dialog itself, so a picker opens on top of it. The callbacks keep
    // the bare pointer and may not be called after that dialog is gone.
    TAssignmentPickers pickers;
    const auto select = SelectFromRegister;
    pickers.SelectOwner = [AOwner, select](QWidget* AAnchor, const QString& APreselect) {
        TFormEigenaars picker(AOwner);
        return select(picker, AAnchor, APreselect);
    };
    pickers.SelectSupplier = [AOwner, select](QWidget* AAnchor, const QString& APreselect) {
        TFormLeveranciers picker(AOwner);
        return select(picker, AAnchor, APreselect);
    };
    pickers.NewSupplier = [AOwner]() -> std::unique_ptr<TLeverancier> {
        TFormLeveranciers dialog(AOwner);
        dialog.SetGridIDCol(1);
        // A null input object opens the form for a new supplier. Confirming without an object
        // coming back is treated like a cancel.
        dialog.SetInputFormObject(nullptr);
        if (dialog.ShowModal(tInputForm) != mrOk || !dialog.InputFormObject()) {
            return nullptr;
        }
        // The caller takes ownership of the object made by the form. The static cast relies on the
        // suppliers form producing nothing but a TLeverancier.
        return std::unique_ptr<TLeverancier>(static_cast<TLeverancier*>(dialog.InputFormObject()));
    };
    pickers.ShowInfo = [&AMain, AOwner](bool AIsOwner, const QString& AID) {
        if (AIsOwner) {
            TFormEigenaars viewer(AOwner);
            viewer.SetEigenaar(AMain.Eigenaars().Owner(AID));
            viewer.ShowModal(tShowForm);
        } else {
            TFormLeveranciers viewer(AOwner);
            viewer.SetLeverancier(AMain.Leveranciers().Supplier(AID));
            viewer.ShowModal(tShowForm);
        }
    };
    return pickers;
}
} // namespace

QString TFormMain::PickParty(TCharacter AKind, const QString& ACurrent) {
    // A picker set in BankUI takes precedence over the window's own dialogs, for every kind of
    // party.
    if (BankUI.PickParty) {
        return BankUI.PickParty(AKind, ACurrent);
    }
    if (AKind != tpLeverancier) {
        return PickPartyFromList(this, AKind, ACurrent);
    }
    // The dialogs name a supplier by its short reference, the form by its ID.
    TFormLeveranciers picker(this);
    const QString id = SelectFromRegister(picker, nullptr, Leveranciers().GetID(ACurrent));
    // A cancelled pick and an ID without a supplier give the same empty result.
    const TLeverancier* chosen = id.isEmpty() ? nullptr : Leveranciers().Supplier(id);
    return chosen ? chosen->ShortRef() : QString();
}

void TFormMain::mnu_UpdatebetalingsoverzichtClick() {
    if (!ActiveBoekjaar()) {
        return;
    }
    int booked = 0;
    {
        TFormUpdateBetalingsoverzicht dialog(*this, this);
        dialog.Pickers = RegisterPickers(*this, &dialog);
        RunDialog(dialog);
        // Read before the block ends, because the dialog is destroyed there, ahead of the
        // refreshing of the docked form.
        booked = dialog.NewTransactionsCount();
    }
    // The cast gives null when another form is docked, so a refresh runs only for the form it is
    // meant for.
    if (auto* form = qobject_cast<TFormBetalingsOverzicht*>(CurrentForm()); form && booked > 0) {
        form->UpdateBalans();
    }
    // Assigning may have given owners new filter words or main accounts.
    if (auto* owners = qobject_cast<TFormEigenaars*>(CurrentForm());
        owners && SaveOptions().Contains(soEigenaars)) {
        // The flag says that owner changes wait for a save. They may date from before this dialog,
        // in which case the grid is simply filled once more.
        owners->UpdateStringGrid(0);
    }
    // Not tied to the number of booked transactions: this update and the summary at the end also
    // run when nothing was booked. The docked form is refilled after the update, so that it shows
    // the result.
    UpdateOpvragingen(*this);
    if (auto* calls = qobject_cast<TFormOpvraging*>(CurrentForm())) {
        calls->RefillKeepingRow();
    }
    ShowDataActiveBoekjaarOnMainWindow(ActiveVME());
}

namespace {
void DockBetalingsOverzicht(TFormMain& AMain, TOverzichtKind AKind) {
    if (!AMain.ActiveBoekjaar()) {
        return;
    }
    // A docked overview only switches its kind. It is not closed or rebuilt, and keeps the
    // callbacks it was given when it was made.
    if (auto* form = qobject_cast<TFormBetalingsOverzicht*>(AMain.CurrentForm())) {
        form->SetKind(AKind);
        return;
    }
    // Settled before the new form is created: after a refused close nothing has to be cleaned up,
    // and ShowChildForm would throw with the old form still docked.
    if (!AMain.CloseCurrentForm(QStringLiteral("Inlezen BetalingsOverzicht..."))) {
        return;
    }
    auto* form = new TFormBetalingsOverzicht(AMain, AKind, &AMain);
    AMain.WireBetalingsOverzicht(*form);
    form->OnUpdateBalansen = [&AMain] {
        // Triggering the action instead of calling the handler sends the command through
        // RunCommand, with its error box and its refresh of the docked form.
        AMain.MenuAction(QStringLiteral("mnu_UpdatebetalingsoverzichtClick"))->trigger();
    };
    form->SetFormEditable(!AMain.ActiveBoekjaar()->DefinitieveAfsluiting());
    form->OnShowEigenaar = [&AMain](const TEigenaar* AOwner) {
        AMain.ShowQuotiteitInStatusBar(AOwner, true);
    };
    // The transfer starts from the selected party with its balance as the amount.
    form->OnInterneOverboeking = [&AMain, form] {
        // Any kind other than owners and suppliers is treated as a ledger account.
        const TCharacter kind = form->Kind() == TOverzichtKind::Eigenaars      ? tpEigenaar
                                : form->Kind() == TOverzichtKind::Leveranciers ? tpLeverancier
                                                                               : tpGrootBoekRekening;
        const QString id = form->SelectedPartyID();
        const Currency saldo = form->SelectedBedrag();
        // Kind, ID and amount are captured by value, so the transfer starts from the selection at
        // the time of the click and does not depend on the overview afterwards.
        AMain.InterneOverboekingVan([=](TFormInterneOverboeking& ADialog) {
            ADialog.SetFromParty(kind);
            ADialog.SetIDVan(id);
            ADialog.SetBedrag(saldo);
        });
    };
    // Runs the menu's own command, which takes its party from the docked overview.
    form->OnDiverseVerrichting = [&AMain] { AMain.mnu_DVClick(); };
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
