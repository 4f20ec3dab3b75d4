// The main window's commands for the association's affairs: the documents of its
// general meetings and its reminders.
#include "Form_Reminders.h"
#include "Form_VerslagenAV.h"
#include "UnitMain.h"

void TFormMain::Verslagen1Click() {
    DockForm<TFormVerslagenAV>(QStringLiteral("..."), false, [this](TFormVerslagenAV& AForm) {
        const QString folder = ActiveVME() ? VMEFolder(*ActiveVME()) : QString();
        AForm.SetVME(ActiveVME(), folder.isEmpty() ? QString() : folder + QStringLiteral("/DocLinks.txt"));
    });
}

void TFormMain::PeriodiekeActies1Click() {
    DockForm<TFormReminders>(QStringLiteral("Periodieke Acties Openen..."), false,
                             [this](TFormReminders& AForm) { AForm.SetReminders(FServices->Reminders()); });
}
