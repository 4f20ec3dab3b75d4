// The main window's commands of the purchase side: entering bookings, the invoice list
// and the relocation of the invoices' documents.
#include "Form_Eigenaars.h"
#include "Form_Facturen.h"
#include "Form_FactuurIngave.h"
#include "Form_Leveranciers.h"
#include "Form_UpdateFactuurLocatie.h"
#include "UnitMain.h"

void TFormMain::mnu_AankopenClick() {
    // With the invoice list docked the new booking is entered there, so its grid follows.
    if (auto* list = qobject_cast<TFormFacturen*>(CurrentForm())) {
        list->NieuwClick();
        return;
    }
    TForm_FactuurIngave dialog(this);
    KeepInWorkArea(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.InvoiceList().empty()) {
        return;
    }
    // The docked suppliers form shows a supplier the dialog created.
    if (auto* suppliers = qobject_cast<TFormLeveranciers*>(CurrentForm())) {
        suppliers->FillStringGrid();
    }
}

void TFormMain::mnu_FacturenClick() {
    // The "Privé" column picks from the real owners form, opened in its select mode.
    DockForm<TFormFacturen>(QStringLiteral("Inlezen factuur-gegevens..."), true, [](TFormFacturen& AForm) {
        AForm.SetEigenaarsFormClass(
            [](QWidget* AOwner) -> TFormBaseParent* { return new TFormEigenaars(AOwner); });
    });
}

void TFormMain::ChangeFileLink1Click() {
    TFormUpdateFactuurLocatie dialog(this);
    KeepInWorkArea(&dialog);
    dialog.exec();
}
