#pragma once
// The program's message box.
#include "Unit_MessageService.h"
#include "Unit_Property.h"

#include <QString>

// The program's message box. Its texts override the arguments of Show when not
// empty; after every Show (also a failed one) they are emptied again.
class TDlg {
public:
    TDlg() = default;
    // Asks the installed message service and returns the result code of the
    // button pressed (OK 1, Cancel 2, Retry 4, Yes 6, No 7, Close 8). ADefault names the
    // button Enter presses (and that has the focus), when it is one of the buttons shown.
    int Show(const QString& ATitle, const QString& AMsg, TMsgDlgType ADlgType, TMsgDlgButtons AButtons,
             std::optional<TMsgDlgBtn> ADefault = std::nullopt);

    MV_PROPERTY(QString, FHeader, DlgHeader)
    MV_PROPERTY(QString, FTitle, DlgTitle)
    MV_PROPERTY(QString, FText, DlgText)
    MV_PROPERTY(TMsgDlgButtons, FButtons, DlgButtons)
};

// The program-wide message box; an empty AHeader gives the caption of the kind. ADefault
// names the button Enter presses, for a question whose safe answer is not the first.
int ShowDlg(const QString& AHeader, const QString& ATitle, const QString& AMsg, TMsgDlgType ADlgType,
            TMsgDlgButtons AButtons, std::optional<TMsgDlgBtn> ADefault = std::nullopt);

// The platform's standard message dialog: kind, text and buttons, with the
// caption of the kind ("Aanwijzing", "Foutmelding", "Informatie", "Bevestiging").
int MessageDlg(const QString& AMsg, TMsgDlgType ADlgType, TMsgDlgButtons AButtons);

// The caption a message of kind AKind gets when no header is given.
QString CaptionOfKind(TMsgDlgType AKind);
// The buttons a message box can show: Yes, No, OK, Cancel, Retry and Close; the
// others are dropped.
TMsgDlgButtons ShownButtons(TMsgDlgButtons AButtons);

// The on-screen message service: a QMessageBox with the caption as asked, the
// icon of the kind, the shown buttons (OK when none is left), the named default
// button focused, and the button's result code. InstallScreenMessageService makes
// it the program's service.
class QMessageBox;
// The Dutch caption of a message-box button.
QString ButtonCaption(TMsgDlgBtn AButton);
// Caption, title, text, icon, Dutch buttons and default button of ARequest into ABox.
void FillMessageBox(QMessageBox& ABox, const TMessageRequest& ARequest);
class TScreenMessageService : public IMessageService {
public:
    int Ask(const TMessageRequest& ARequest) override;
};
void InstallScreenMessageService();
