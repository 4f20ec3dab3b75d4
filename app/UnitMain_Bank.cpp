// The main window's commands for the association's bank accounts: importing statement
// files, the account overviews and the manual bank transaction.
#include "Form_BankVerrichting.h"
#include "Form_BetalingsOverzicht.h"
#include "Form_ImportRekening2.h"
#include "Form_RekeningOverzicht.h"
#include "UnitMain.h"
#include "Unit_Application.h"
#include "Unit_BankVerrichting.h"
#include "Unit_Config.h"
#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_ImportRekening.h"
#include "Unit_MVBankDLL_Interface.h"
#include "Unit_RekeningList.h"
#include "Unit_RekeningOverzicht.h"
#include "Unit_VME.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

// Brings bank transactions into the accounts of the active VME, from statement files or from a
// manual entry, and docks the overview of either account. The two import commands differ only in
// the account type they hand to ImportRekening, which does its checks, settles how the result is
// saved, runs the import dialog and refreshes the window. The manual entry takes its starting
// values from the docked form, so what CurrentForm() returns decides both what is prefilled and
// what is redrawn.
void TFormMain::mnu_UpdateZichtRekeningClick() {
    ImportRekening(tZichtRekening);
}

void TFormMain::mnu_UpdateSpaarrekeningClick() {
    ImportRekening(tSpaarRekening);
}

void TFormMain::ImportRekening(TTypeRekening AType) {
    TVME* vme = ActiveVME();
    if (!vme || !ActiveBoekjaar()) {
        return;
    }
    const bool spaar = AType == tSpaarRekening;
    TMVBankDLL* dll = FServices->BankDLL();
    // Only the current account depends on a bank known to the DLL, because its file extensions
    // come from there; a savings account passes this test even when dll is null.
    if (!spaar && (!dll || !dll->BankExists(vme->Bank()))) {
        ShowDlg(
            QString(), QString(),
            QStringLiteral("De BANK van de VME is niet gekend.\nBankgegevens kunnen niet worden ingelezen."),
            mtWarning, Buttons(mbOK));
        return;
    }
    if ((spaar ? vme->IBANSpaar() : vme->IBANZicht()).trimmed().isEmpty()) {
        ShowDlg(QString(), QString(),
                spaar ? QStringLiteral("Het nummer van de spaarrekening van de VME is onbekend.\n"
                                       "Gelieve IBAN Spaarrekening in te vullen.\n(Menu - VME...).")
                      : QStringLiteral("Het rekeningummer van de VME is onbekend.\n"
                                       "Gelieve een IBAN ZichtRekNr in te geven.\n(Menu - VME...)."),
                mtWarning, Buttons(mbOK));
        if (spaar) {
            ShowDataActiveBoekjaarOnMainWindow(vme);
        }
        return;
    }
    // How the result is saved is settled before a file is chosen. The callback turns a failed
    // SaveAll into false, so neither of the caught errors leaves it; an EReportedError gets no
    // message box here.
    const TImportWrite write = AskImportWrite(*this, AType, [this] {
        try {
            FServices->SaveAll(false, QString(), true);
            return true;
        } catch (const EReportedError&) {
            return false;
        } catch (const std::exception& error) {
            ShowApplicationErrorBox(error);
            return false;
        }
    });
    if (write == TImportWrite::Nothing) {
        return;
    }
    // A reference, so the import works on the window's own list and not on a copy.
    TRekeningList& account = spaar ? SpaarRekening() : ZichtRekening();
    // Stays empty for a savings account, which uses the fixed Excel filter below. It must outlive
    // the dialog, since the run gets a pointer to it.
    TExtList extensions(spaar || !dll ? QString() : dll->GetFileExtensions(vme->Bank()));
    TStatementFileChoice choice;
    choice.Title = spaar ? QStringLiteral("Selecteer Excel bestand(en) met gegevens SPAARREKENING")
                         : QStringLiteral("Selecteer Excel bestand(en) met gegevens ZICHTREKENING");
    const QString remembered = FConfig->TempValue(kvDownloadFolder);
    choice.Folder = remembered.isEmpty() ? QDir::currentPath() : remembered;
    if (spaar) {
        choice.NameFilters = {QStringLiteral("Excel files (*.xlsx)"), QStringLiteral("All files (*)")};
        choice.FilterIndex = 1;
    } else {
        choice.NameFilters = extensions.NameFilters();
        choice.FilterIndex = extensions.getFilterIndex(account.DefaultFileExt());
    }
    // A chooser set in BankUI replaces the built-in one. No value and an empty list differ:
    // without a value nothing is said, while an empty list brings up the message below. Both still
    // reach the refresh at the end.
    const std::optional<QStringList> files =
        BankUI.ChooseFiles ? BankUI.ChooseFiles(choice) : ChooseStatementFiles(this, choice);
    if (files && files->isEmpty()) {
        ShowDlg(QString(), QString(), QStringLiteral("No File(s) Selected."), mtInformation,
                Buttons(mbClose));
    }
    // The test on dll matters for a savings account only, as a current account without one has
    // already returned; the dialog takes it by reference.
    if (files && !files->isEmpty() && dll) {
        const QString bank = vme->Bank().trimmed();
        SetStatusText(0, bank.isEmpty()
                             ? QStringLiteral("Reading data file from bank...")
                             : QStringLiteral("Reading data file from ") + bank + QStringLiteral("..."));
        // Also when the import's save is refused or fails and the error leaves here.
        const auto clearStatus = qScopeGuard([this] { SetStatusText(0, QString()); });
        // Remembered before the dialog runs, so the next import starts in this folder even if
        // nothing is imported now.
        FConfig->SetTempValue(kvDownloadFolder, QFileInfo(files->first()).absolutePath());
        if (write == TImportWrite::AtOnce) {
            // Before the import's own last-updated date goes into the workbook.
            FServices->ReadAccountsAgainForAnOwnWrite();
        }
        TFormImportRekening2 dialog(*dll, FServices->ExcelAutomation(), account, AType, vme->Bank(), this);
        TImportRekening& run = dialog.Run();
        // The run belongs to the dialog and is filled through this reference, which has to happen
        // before RunDialog starts it.
        run.Files = *files;
        run.ValidExtensions = spaar ? nullptr : &extensions;
        run.OutputFolder = FConfig->OutputFolder();
        run.VMENaam = vme->Naam();
        run.BoekjaarText = ActiveBoekjaar()->BoekJaarAsString(1);
        RunDialog(dialog);
        // Imported lines are saved now or marked as waiting for a save, depending on the answer
        // given earlier. Without imported lines only the last-updated date can move: 5 valid lines
        // of which 0 are imported set it to LatestDate(), while 0 valid lines leave the account as
        // it was.
        if (dialog.LinesImported() > 0 && write == TImportWrite::AtOnce) {
            try {
                FServices->SaveRekening(AType, true);
            } catch (const EReportedError&) {
                // The save was refused (the workbook changed on disk and the user kept it):
                // the imported lines stay and wait for a save, which asks again.
                SetSaveOptions({SaveOptionOf(AType)});
            }
        } else if (dialog.LinesImported() > 0) {
            SetSaveOptions({SaveOptionOf(AType)});
        } else if (dialog.ValidLines() > 0) {
            account.SetLaatstBijgewerkt(dialog.LatestDate());
        }
    }
    SetStatusText(0, QString());
    RefreshRekeningOverzicht();
    ShowDataActiveBoekjaarOnMainWindow(ActiveVME());
}

// Does nothing unless an account overview is docked, so callers need not check first.
void TFormMain::RefreshRekeningOverzicht() {
    if (auto* form = qobject_cast<TFormRekeningOverzicht*>(CurrentForm())) {
        form->UpdateRekeningOverzicht();
    }
}

namespace {
// Docks a new overview once the current form has agreed to close; a refusal leaves that form in
// place. OnNieuw leads back to the manual entry, which then finds this form docked and reads the
// account type from it.
void DockRekeningOverzicht(TFormMain& AMain, TTypeRekening AType) {
    if (!AMain.ActiveBoekjaar() || !AMain.CloseCurrentForm(QString())) {
        return;
    }
    auto* form = new TFormRekeningOverzicht(AType, &AMain);
    form->OnNieuw = [&AMain] { AMain.mnu_BankVerrichtingClick(); };
    form->ExecDialog = [&AMain](TFormBankVerrichting& ADialog) {
        // Read from BankUI at each run of the dialog, so a picker set after docking is used as
        // well.
        ADialog.PickParty = AMain.BankUI.PickParty;
        return AMain.RunDialog(ADialog);
    };
    AMain.ShowChildForm(form);
}
} // namespace

void TFormMain::mnu_ZichtrekeningClick() {
    DockRekeningOverzicht(*this, tZichtRekening);
}

void TFormMain::mnu_SpaarRekeningClick() {
    DockRekeningOverzicht(*this, tSpaarRekening);
}

// Lets the user enter one transaction, then books it with the counterparty and on the account.
// Nothing is created or changed until the dialog is accepted.
void TFormMain::mnu_BankVerrichtingClick() {
    if (!ActiveBoekjaar()) {
        return;
    }
    // Remains undefined when neither kind of overview is docked; a payment overview starts the
    // dialog on the current account.
    TTypeRekening type = tUndefinedRekening;
    auto* overview = qobject_cast<TFormBetalingsOverzicht*>(CurrentForm());
    if (auto* form = qobject_cast<TFormRekeningOverzicht*>(CurrentForm())) {
        type = form->TypeRekening();
    } else if (overview) {
        type = tZichtRekening;
    }
    TFormBankVerrichting dialog(this, type);
    // From a payment overview the transaction is for the owner or supplier selected there.
    if (overview && overview->Kind() != TOverzichtKind::GrootBoekRekening) {
        dialog.SetTegenpartij(overview->Kind() == TOverzichtKind::Eigenaars ? tpEigenaar : tpLeverancier);
        dialog.SetID(overview->SelectedID());
    }
    dialog.PickParty = [this](TCharacter AKind, const QString& ACurrent) {
        return PickParty(AKind, ACurrent);
    };
    dialog.SetBoekDatum(Today());
    if (RunDialog(dialog) != QDialog::Accepted) {
        return;
    }
    auto verrichting = std::make_unique<TVerrichting>(dialog.DocNr());
    dialog.UpdateVerrichting(*verrichting);
    // Anything but the savings account counts as the current account, so a type left at
    // tUndefinedRekening is booked there.
    const TTypeRekening account = dialog.RekeningType() == tSpaarRekening ? tSpaarRekening : tZichtRekening;
    // Has to come before the account takes the transaction: std::move empties the pointer, and
    // dereferencing it afterwards would be invalid.
    AddVerrichtingToTegenpartij(*this, dialog.Tegenpartij(), dialog.ID(), *verrichting, DagboekOf(account));
    (account == tSpaarRekening ? SpaarRekening() : ZichtRekening()).AddVerrichting(std::move(verrichting));
    if (auto* form = qobject_cast<TFormRekeningOverzicht*>(CurrentForm())) {
        // An overview of the other account did not change and is not redrawn.
        if (form->TypeRekening() == account) {
            form->UpdateRekeningOverzicht();
        }
    }
    TFormBetalingsOverzicht::RefreshAfterBooking(CurrentForm());
    ShowDataActiveBoekjaarOnMainWindow(ActiveVME());
}
