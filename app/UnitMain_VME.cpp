// The association picker's "&Nieuw" and "&Eigenschappen": the dialog, then the folder,
// list and supplier work that follows an OK.
#include "UnitMain.h"

#include "Form_VME.h"
#include "Form_VMEs.h"
#include "Unit_Config.h"
#include "Unit_DateTime.h"
#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_Leveranciers.h"
#include "Unit_RekeningList.h"
#include "Unit_VME.h"
#include "Unit_VMEFolders.h"
#include "Unit_VMEListDB.h"

#include <QApplication>
#include <QFileInfo>

namespace {
// The hourglass while the work after an OK runs.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

namespace {
void PrepareVMEDialog(TFormVME& ADialog, TFormMain& AMain) {
    ADialog.VMEList = &AMain.VMEList();
    ADialog.OpenVME = AMain.ActiveVME();
    ADialog.SupplierOfShortRef = [&AMain](const QString& AShortRef) {
        return AMain.Leveranciers().GetID(AShortRef);
    };
    ADialog.LoadCountries = [&AMain] { return AMain.Services().LoadCountries(); };
}
} // namespace

void TFormMain::BitBtn_NieuwClick(TFormVMEList& APicker) {
    TFormVME dialog(this, nullptr, FBankList);
    PrepareVMEDialog(dialog, *this);
    dialog.SetID(VMEList().NewRef());
    dialog.SetStatuut(QStringLiteral("VME"));
    const QDate today = ToQDate(Today());
    dialog.SetPeriod(today, OneYearFrom(today));
    if (RunDialog(dialog) != QDialog::Accepted) {
        APicker.UpdateButtons();
        return;
    }
    // No folder is made for an association the list on disk will not take.
    if (!FServices->MayWriteVMEList(VMEList())) {
        APicker.FillStringGrid(VMEList());
        APicker.UpdateButtons();
        return;
    }
    TWaitCursor wait;
    const TDate ovr = FromQDate(dialog.OVR());
    const TDate afs = FromQDate(dialog.AFS());
    // A failed folder or workbook leaves the association out of the list.
    if (!FServices->CreateVMEFolders(dialog.Naam(), ovr, afs)) {
        APicker.UpdateButtons();
        return;
    }
    auto vme = std::make_unique<TVME>(dialog.ID());
    dialog.ReadData(*vme);
    vme->AddNieuwBoekjaar(ovr, afs);
    TVME* added = VMEList().Add(std::move(vme));
    APicker.FillStringGrid(VMEList());
    FServices->SaveVMEList(VMEList());
    FServices->CreateOwnSupplier(*added);
    APicker.UpdateButtons();
    APicker.SetID(added->ID());
}

void TFormMain::BitBtn_EigenschappenClick(TFormVMEList& APicker) {
    TVME* vme = VMEList().FindVME(APicker.ID());
    if (!vme) {
        return;
    }
    // The open association's years are in use; another's are read for the dialog only.
    if (vme != ActiveVME()) {
        const QString path = BoekjarenPath(*vme);
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            ShowDlg(QStringLiteral("Eigenschappen VME"),
                    QStringLiteral("Error 011: Gegevens ") + vme->Naam() +
                        QStringLiteral(" kunnen niet worden opgehaald"),
                    QStringLiteral("Bestandsgegevens VME kunnen niet worden gevonden."), mtError,
                    Buttons(mbClose));
            return;
        }
        if (FServices->ReadBoekjarenTable(*vme, path) != 0) {
            return;
        }
    }
    if (!Leveranciers().FindLeverancier(VMESupplierID(vme->ID()))) {
        throw EMervaloError(QStringLiteral("Err 781: Leveranciers-gegevens van VME niet gevonden."));
    }
    TFormVME dialog(this, vme, FBankList);
    PrepareVMEDialog(dialog, *this);
    dialog.LockPeriod();
    const QString oldNaam = vme->Naam().trimmed();
    const QString oldBank = vme->Bank();
    if (RunDialog(dialog) != QDialog::Accepted) {
        return;
    }
    // Asked before anything changes: kept or cancelled, the record and its folder stay as
    // the list on disk has them.
    const int id = vme->ID();
    if (!FServices->MayWriteVMEList(VMEList())) {
        APicker.FillStringGrid(VMEList());
        APicker.SetID(id);
        if (ActiveVME()) {
            ShowDataActiveBoekjaarOnMainWindow(ActiveVME());
            UpdateFormCaption();
        }
        return;
    }
    TWaitCursor wait;
    dialog.ReadData(*vme);
    // A folder that cannot take the new name keeps the old one, and so does the record.
    if (vme->Naam() != oldNaam && !RenameVMEFolder(FConfig->DBFolder(), oldNaam, vme->Naam())) {
        vme->SetNaam(oldNaam);
    }
    APicker.FillStringGrid(VMEList());
    APicker.SetID(id);
    FServices->SaveVMEList(VMEList());
    if (vme != ActiveVME()) {
        return;
    }
    // The open association's accounts follow; their workbooks are written by the central save.
    const struct {
        TRekeningList& List;
        QString Nummer;
        QString Naam;
        TSaveOption Option;
    } accounts[] = {{ZichtRekening(), vme->IBANZicht(), vme->NaamZichtRekening(), soZichtRekening},
                    {SpaarRekening(), vme->IBANSpaar(), vme->NaamSpaarRekening(), soSpaarrekening}};
    for (const auto& account : accounts) {
        bool changed = account.List.RekeningNaam() != account.Naam || vme->Bank() != oldBank;
        if (RemoveSpaces(account.List.RekeningNummer()) != RemoveSpaces(account.Nummer)) {
            account.List.SetRekeningNummer(account.Nummer);
            changed = true;
        }
        account.List.SetRekeningNaam(account.Naam);
        if (changed) {
            SetSaveOptions(TSaveOptions{account.Option});
        }
    }
    if (FServices->UpdateOwnSupplier(*vme)) {
        SetSaveOptions(TSaveOptions{soLeveranciers});
    }
    ReloadDockedOwnSupplier();
    ShowDataActiveBoekjaarOnMainWindow(vme);
    UpdateFormCaption();
}
