#include "Unit_Dlg.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

namespace {
struct TButtonMap {
    TMsgDlgBtn Button;
    QMessageBox::StandardButton Standard;
};
constexpr TButtonMap ShownButtonMap[] = {
    {mbYes, QMessageBox::Yes},       {mbNo, QMessageBox::No},       {mbOK, QMessageBox::Ok},
    {mbCancel, QMessageBox::Cancel}, {mbRetry, QMessageBox::Retry}, {mbClose, QMessageBox::Close},
};
// The standard dialog knows more buttons than the message box shows.
constexpr TButtonMap ScreenButtonMap[] = {
    {mbYes, QMessageBox::Yes},         {mbNo, QMessageBox::No},         {mbOK, QMessageBox::Ok},
    {mbCancel, QMessageBox::Cancel},   {mbRetry, QMessageBox::Retry},   {mbClose, QMessageBox::Close},
    {mbAbort, QMessageBox::Abort},     {mbIgnore, QMessageBox::Ignore}, {mbYesToAll, QMessageBox::YesToAll},
    {mbNoToAll, QMessageBox::NoToAll}, {mbHelp, QMessageBox::Help},
};

// Empties the override texts however Show ends.
struct TClearOverrides {
    TDlg& Dlg;
    ~TClearOverrides() {
        Dlg.SetDlgHeader({});
        Dlg.SetDlgTitle({});
        Dlg.SetDlgText({});
        Dlg.SetDlgButtons(0);
    }
};
} // namespace

QString CaptionOfKind(TMsgDlgType AKind) {
    switch (AKind) {
    case mtWarning:
        return QStringLiteral("Aanwijzing");
    case mtError:
        return QStringLiteral("Foutmelding");
    case mtInformation:
        return QStringLiteral("Informatie");
    case mtConfirmation:
        return QStringLiteral("Bevestiging");
    default:
        return QStringLiteral("Mervalo");
    }
}

TMsgDlgButtons ShownButtons(TMsgDlgButtons AButtons) {
    TMsgDlgButtons shown = 0;
    for (const TButtonMap& m : ShownButtonMap) {
        shown |= AButtons & Btn(m.Button);
    }
    return shown;
}

int TDlg::Show(const QString& ATitle, const QString& AMsg, TMsgDlgType ADlgType, TMsgDlgButtons AButtons,
               std::optional<TMsgDlgBtn> ADefault) {
    TClearOverrides clear{*this};
    TMessageRequest r;
    r.Kind = ADlgType;
    r.Caption = FHeader.isEmpty() ? CaptionOfKind(ADlgType) : FHeader;
    r.Title = FTitle.isEmpty() ? ATitle : FTitle;
    r.Text = FText.isEmpty() ? AMsg : FText;
    r.Buttons = ShownButtons(FButtons != 0 ? FButtons : AButtons);
    if (r.Buttons == 0) {
        r.Buttons = Btn(mbOK);
    }
    if (ADefault && (r.Buttons & Btn(*ADefault))) {
        r.DefaultButton = ADefault;
    }
    return AskMessage(r);
}

int ShowDlg(const QString& AHeader, const QString& ATitle, const QString& AMsg, TMsgDlgType ADlgType,
            TMsgDlgButtons AButtons, std::optional<TMsgDlgBtn> ADefault) {
    TDlg dlg;
    dlg.SetDlgHeader(AHeader);
    return dlg.Show(ATitle, AMsg, ADlgType, AButtons, ADefault);
}

int MessageDlg(const QString& AMsg, TMsgDlgType ADlgType, TMsgDlgButtons AButtons) {
    TMessageRequest r;
    r.Kind = ADlgType;
    r.Caption = CaptionOfKind(ADlgType);
    r.Text = AMsg;
    r.Buttons = AButtons != 0 ? AButtons : Btn(mbOK);
    return AskMessage(r);
}

QString ButtonCaption(TMsgDlgBtn AButton) {
    switch (AButton) {
    case mbYes:
        return QStringLiteral("Ja");
    case mbNo:
        return QStringLiteral("Nee");
    case mbOK:
        return QStringLiteral("OK");
    case mbCancel:
        return QStringLiteral("Annuleren");
    case mbAbort:
        return QStringLiteral("Afbreken");
    case mbRetry:
        return QStringLiteral("Opnieuw");
    case mbIgnore:
        return QStringLiteral("Negeren");
    case mbAll:
        return QStringLiteral("Alles");
    case mbNoToAll:
        return QStringLiteral("Nee voor alles");
    case mbYesToAll:
        return QStringLiteral("Ja voor alles");
    case mbHelp:
        return QStringLiteral("Help");
    case mbClose:
        return QStringLiteral("Sluiten");
    }
    return QString();
}

void FillMessageBox(QMessageBox& box, const TMessageRequest& ARequest) {
    box.setWindowTitle(ARequest.Caption);
    // Texts carry names from the registers: shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    // The title is the box's main line; the text stands below it on its own.
    if (ARequest.Title.isEmpty()) {
        box.setText(ARequest.Text);
    } else {
        box.setText(ARequest.Title);
        box.setInformativeText(ARequest.Text);
        // The box reads its second text as markup when it looks like some; these texts
        // are shown as they are. The title stands out in bold.
        if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            informative->setTextFormat(Qt::PlainText);
        }
        if (auto* title = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
        }
    }
    switch (ARequest.Kind) {
    case mtWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case mtError:
        box.setIcon(QMessageBox::Critical);
        break;
    case mtInformation:
        box.setIcon(QMessageBox::Information);
        break;
    case mtConfirmation:
        // Qt has no shield icon of its own; the style's security picture stands in.
        box.setIconPixmap(box.style()->standardIcon(QStyle::SP_VistaShield).pixmap(48, 48));
        if (box.iconPixmap().isNull()) {
            box.setIcon(QMessageBox::Question);
        }
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const TButtonMap& m : ScreenButtonMap) {
        if (ARequest.Buttons & Btn(m.Button)) {
            buttons |= m.Standard;
        }
    }
    if (!buttons) {
        buttons = QMessageBox::Ok;
    }
    box.setStandardButtons(buttons);
    // The program speaks Dutch whatever language Qt's own buttons would take.
    for (const TButtonMap& m : ScreenButtonMap) {
        if (QAbstractButton* button = box.button(m.Standard)) {
            button->setText(ButtonCaption(m.Button));
            // The named default takes Enter and the focus, so a key pressed at once
            // gives the answer the caller chose as the safe one.
            if (ARequest.DefaultButton == m.Button) {
                if (auto* push = qobject_cast<QPushButton*>(button)) {
                    box.setDefaultButton(push);
                }
            }
        }
    }
}

int TScreenMessageService::Ask(const TMessageRequest& ARequest) {
    QMessageBox box(QApplication::activeWindow());
    FillMessageBox(box, ARequest);
    box.exec();
    const QMessageBox::StandardButtons buttons = box.standardButtons();
    const auto pressed = box.standardButton(box.clickedButton());
    for (const TButtonMap& m : ScreenButtonMap) {
        if (pressed == m.Standard) {
            return ResultOfButton(m.Button);
        }
    }
    // Closed without a button: the escape button's answer, else Cancel.
    return ARequest.Buttons & Btn(mbCancel) ? mrCancel : (buttons == QMessageBox::Ok ? mrOk : mrCancel);
}

void InstallScreenMessageService() {
    static TScreenMessageService service;
    SetMessageService(&service);
}
