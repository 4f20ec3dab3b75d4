// The main window's mail command: the free "Send Mail" dialog.
#include "Form_SendMail.h"
#include "UnitMain.h"
#include "Unit_MainServices.h"
#include "Unit_VME.h"

void TFormMain::S1Click() {
    TFormSendMail dialog(this, *Config(), ActiveVME() ? ActiveVME()->Naam() : QString());
    dialog.SetTrustStore(Services().MailTrustStore());
    dialog.exec();
}
