// The main window's commands of the building: lots, lot types, cost classes and the
// cost per lot.
#include "Form_Eigenaars.h"
#include "Form_KavelKost.h"
#include "Form_Kavels.h"
#include "Form_KostKlassen.h"
#include "Form_Rubrieken.h"
#include "UnitMain.h"
#include "Unit_Kavels.h"

void TFormMain::Kavels1Click() {
    // The owner column picks from the real owners form, opened in its select mode.
    DockForm<TFormKavels>(QStringLiteral("Inlezen Kavel gegevens..."), true, [](TFormKavels& AForm) {
        AForm.SetEigenaarsFormClass(
            [](QWidget* AOwner) -> TFormBaseParent* { return new TFormEigenaars(AOwner); });
    });
}

void TFormMain::Rubrieken1Click() {
    DockForm<TFormRubrieken>(QStringLiteral("Inlezen Rubrieken..."), true);
}

void TFormMain::KostKlasse1Click() {
    DockForm<TFormKostKlassen>(QStringLiteral("Inlezen Kostklassen..."), true);
}

void TFormMain::KostperKavel1Click() {
    // The overview shows the lots' cost lines: they are rebuilt from the invoices once the
    // docked form (which may change lots or invoices) has closed.
    const QString status = QStringLiteral("Berekenen Kost per Kavel...");
    if (!CloseCurrentForm(status)) {
        return;
    }
    Kavels().CalculateKavelKosten();
    DockForm<TFormKavelKost>(status, false);
}
