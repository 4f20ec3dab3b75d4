// The main window's commands of the owners' funds: the calls for funds, the reserve
// fund and the lot sales.
#include "Form_GarantieFonds.h"
#include "Form_Opvraging.h"
#include "UnitMain.h"
#include "Unit_MainServices.h"

void TFormMain::Opvraging1Click() {
    DockForm<TFormOpvraging>(QStringLiteral("Ophalen gegevens afrekening..."), false, [this](TFormOpvraging& AForm) {
        AForm.SetFormEditable(!ActiveYearDefinitivelyClosed());
        AForm.WriteOpvraging = [this](const TEigenaar& AEigenaar) { return Services().UpdateOpvraging(AEigenaar); };
    });
}

void TFormMain::mnuGarantiefondsClick() {
    DockForm<TFormGarantieFonds>(QStringLiteral("Ophalen gegevens garantiefonds..."), true);
}
