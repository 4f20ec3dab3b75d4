// The register commands of the main menu and what the register forms ask of the window.
#include "Form_Countries.h"
#include "Form_Dagboeken.h"
#include "Form_Eigenaars.h"
#include "Form_Leveranciers.h"
#include "Form_MAR.h"
#include "UnitMain.h"
#include "Unit_Config.h"
#include "Unit_Leveranciers.h"
#include "Unit_MainTexts.h"
#include "Unit_RegisterHooks.h"
#include "Unit_VME.h"

namespace {
// Handles the register commands of the menu and what the register forms report back to the window.
// The forms call one hook object, which InstallRegisterHooks creates and registers and
// RemoveRegisterHooks takes out again. Through it a stored syndicus reaches the configuration, and
// a stored own supplier reaches the active association and, when UpdateVMEInfo reports true, the
// written list. The remaining methods inspect the docked suppliers form to store, reload or find
// the supplier it shows.
class TMainRegisterHooks : public IRegisterHooks {
public:
    explicit TMainRegisterHooks(TFormMain& AMain) : FMain(AMain) {}

    void SyndicusStored(const TLeverancier& ASyndicus) override {
        if (FMain.Config()) {
            // The cast is needed because the hook receives a const supplier while SetSyndicus
            // takes a non-const one.
            FMain.Services().SetSyndicus(*FMain.Config(), const_cast<TLeverancier&>(ASyndicus));
        }
    }
    void OwnSupplierStored(const TLeverancier& ASupplier) override {
        TVME* vme = FMain.ActiveVME();
        if (vme && UpdateVMEInfo(*vme, ASupplier)) {
            FMain.Services().WriteVMEList(FMain.VMEList());
        }
    }
    // A row without a stored owner (a new one) clears the owner's name and share alike.
    void ShowQuotiteitInStatusBar(const TEigenaar* AEigenaar) override {
        FMain.ShowQuotiteitInStatusBar(AEigenaar, true);
    }
    // The country list is read once, at the first pick.
    bool ChooseCountry(QWidget* AOwner, QString& ACode, QString& AName) override {
        if (!FCountriesRead) {
            // Set before the reading, so a read that fails or yields nothing is not repeated at
            // the next pick.
            FCountriesRead = true;
            FCountries = FMain.Services().LoadCountries();
        }
        return ::ChooseCountry(AOwner, FCountries.get(), ACode, AName);
    }

private:
    TFormMain& FMain;
    std::unique_ptr<TCountryList> FCountries;
    // Kept apart from the pointer, since a null list may also be the outcome of a read already
    // done.
    bool FCountriesRead = false;
};
} // namespace

void TFormMain::InstallRegisterHooks() {
    FRegisterHooks = std::make_unique<TMainRegisterHooks>(*this);
    SetRegisterHooks(FRegisterHooks.get());
}

void TFormMain::RemoveRegisterHooks() {
    // Another hook object registered in the meantime is left in place.
    if (&RegisterHooks() == FRegisterHooks.get()) {
        SetRegisterHooks(nullptr);
    }
}

void TFormMain::Eigenaars1Click() {
    DockForm<TFormEigenaars>(QStringLiteral("Inlezen gegevens Eigenaars..."), true);
}

void TFormMain::Leveranciers2Click() {
    DockForm<TFormLeveranciers>(QStringLiteral("Inlezen gegevens Leveranciers"));
}

void TFormMain::Rekeningstelsel1Click() {
    DockForm<TFormMAR>(QStringLiteral("Inlezen gegevens Rekeningstelsel..."), true,
                       [](TFormMAR& AForm) { AForm.SetGridID(QStringLiteral("6")); });
}

void TFormMain::Dagboeken1Click() {
    TFormDagboeken dialog(this);
    KeepInWorkArea(&dialog);
    dialog.exec();
}

void TFormMain::StoreDockedOwnSupplier() {
    auto* form = qobject_cast<TFormLeveranciers*>(CurrentForm());
    if (form && form->Leverancier() && form->Leverancier()->IsVME()) {
        form->SaveExtraData(form->StringGrid->Row());
    }
}

void TFormMain::ReloadDockedOwnSupplier() {
    auto* form = qobject_cast<TFormLeveranciers*>(CurrentForm());
    if (form && form->Leverancier() && form->Leverancier()->IsVME()) {
        form->LoadRow(form->StringGrid->Row());
    }
}

TFormLeveranciers* TFormMain::DockedSyndicusForm() const {
    auto* form = qobject_cast<TFormLeveranciers*>(CurrentForm());
    // Null covers all other cases: nothing docked, another form, no supplier, or a different
    // supplier. Callers need a single test.
    return form && form->Leverancier() && form->Leverancier()->ID() == cSyndicusSupplierID ? form : nullptr;
}
