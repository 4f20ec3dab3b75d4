// The main window's mail command: the free "Send Mail" dialog.
#include "Form_Eigenaars.h"
#include "Form_SendMail.h"
#include "UnitMain.h"
#include "Unit_Eigenaars.h"
#include "Unit_MainServices.h"
#include "Unit_MessageService.h"
#include "Unit_VME.h"

// Runs the free mail dialog modally, with an owner picker that opens the owners form in select
// mode on top of it and hands back one address.
void TFormMain::S1Click() {
    TFormSendMail dialog(this, *Config(), ActiveVME() ? ActiveVME()->Naam() : QString());
    dialog.SetTrustStore(Services().MailTrustStore());
    dialog.SetOwnerPicker([this, &dialog] { return PickOwnerMailAddress(&dialog); });
    KeepInWorkArea(&dialog);
    dialog.exec();
}

QString TFormMain::PickOwnerMailAddress(QWidget* AOwner) {
    TFormEigenaars picker(AOwner);
    picker.SetGridIDCol(1);
    picker.SetShowExEigenaars(false);
    if (picker.ShowModal(tSelectForm) != mrOk) return QString();
    // A cancelled pick and an ID without an owner both end as an empty string.
    const TEigenaar* owner = Eigenaars().Owner(picker.GetGridID().trimmed());
    return owner ? owner->MailAddress(1).trimmed() : QString();
}
