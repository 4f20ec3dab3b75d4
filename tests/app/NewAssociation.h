#pragma once
// A new association, "De Linde", made through the program's own dialogs.
#include "Form_VME.h"
#include "Form_VMEs.h"
#include "UnitMain.h"

#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

// The association dialog filled as the agent would for "De Linde", then OK.
inline int FillNewVME(QDialog& ADialog) {
    auto& dialog = dynamic_cast<TFormVME&>(ADialog);
    dialog.ed_Naam->setText(QStringLiteral("De Linde"));
    dialog.ed_ShortRef->setText(QStringLiteral("LINDE"));
    dialog.ed_Straat->setText(QStringLiteral("Lindelaan"));
    dialog.ed_IBANZicht->setText(QStringLiteral("BE71 0961 2345 6769"));
    dialog.ed_IBANSpaar->setText(QStringLiteral("BE62 5100 0754 7061"));
    dialog.dtp_OVR->setDate(QDate(2026, 1, 1));
    dialog.spdBtn_AddYearClick();
    dialog.BitBtnOk->click();
    return dialog.result();
}

// "De Linde" made through the association picker's "Nieuw" and opened, as the user does it
// from the menu; its ID in the list.
inline int MakeNewAssociation(TFormMain& AForm) {
    int newID = 0;
    AForm.RunDialog = [&](QDialog& ADialog) {
        if (auto* picker = dynamic_cast<TFormVMEList*>(&ADialog)) {
            picker->Button(QStringLiteral("&Nieuw"))->click();
            newID = picker->ID();
            picker->Button(QStringLiteral("&Selecteer"))->click();
            return picker->result();
        }
        return FillNewVME(ADialog);
    };
    AForm.VMEClick();
    return newID;
}
