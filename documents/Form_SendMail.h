#pragma once
// The dialog "Send Mail": a mail to owners, with attachments.
#include <QDialog>
#include <functional>

#include "Unit_SendMail.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QTextEdit;
class QToolButton;
class TConfig;

// "Send Mail": composes or reviews one mail and sends it with the settings'
// server and sender. Modal results: mrOk after a send that closes the
// dialog, mrYesToAll ("Alles verzenden"), mrIgnore ("Skip"), mrCancel.
class TFormSendMail : public QDialog {
    Q_OBJECT
public:
    TFormSendMail(QWidget* AOwner, const TConfig& AConfig, const QString& AVMEName);

    QString MailFromName() const;
    void SetMailFromName(const QString& A);
    QString MailFrom() const;
    void SetMailFrom(const QString& A);
    QString MailTo() const;
    void SetMailTo(const QString& A);
    QString MailCC() const;
    void SetMailCC(const QString& A);
    QString MailBCC() const;
    void SetMailBCC(const QString& A);
    QString Subject() const;
    void SetSubject(const QString& A);
    QString Body() const;
    void SetBody(const QString& A);
    QChar Delimiter() const { return ';'; }
    bool CloseFormOnSend() const { return FCloseFormOnSend; }
    void SetCloseFormOnSend(bool A) { FCloseFormOnSend = A; }
    // Shows "Alles verzenden" and "Skip" (the settlement mailing's review).
    void ShowSendAllButtons(bool AShow);
    void SetHeaderTitle(const QString& ATitle);

    // Adds the file when it exists: its name shown, its full path kept.
    void AddAttachment(const QString& AFileName);
    QStringList AttachmentPaths() const;
    TSendMailFields Fields() const;

    // The owner picker: returns the chosen owner's first mail address, empty
    // when nothing was chosen. Without one the owner button is disabled.
    void SetOwnerPicker(std::function<QString()> APicker);
    // Sends through this hook instead of the real client (tests).
    void SetSender(std::function<void(const TSendMailFields&)> ASender) { FSender = std::move(ASender); }
    // The server's certificate is checked against these authorities instead of the
    // system's (empty: the system's).
    void SetTrustStore(const QString& ACAFile) { FTrustStore = ACAFile; }

    void spdBtnNewMailClick();
    void SpdBtnSendClick();
    void SpdBtnAttachmentClick();
    void spdbtnSendAllClick();
    void spdbtnSkipClick();
    void spdbtn_EigenaarsClick();

    QToolButton* spdBtnNewMail = nullptr;
    QToolButton* SpdBtnSend = nullptr;
    QToolButton* SpdBtnAttachment = nullptr;
    QToolButton* spdbtnSendAll = nullptr;
    QToolButton* spdbtnSkip = nullptr;
    QToolButton* spdbtn_Eigenaars = nullptr;
    QLineEdit* EditTo = nullptr;
    QLineEdit* EditCC = nullptr;
    QLineEdit* EditBCC = nullptr;
    QLineEdit* EditSubject = nullptr;
    QLineEdit* EditFromName = nullptr;
    QLineEdit* EditFrom = nullptr;
    QTextEdit* RichEditBody = nullptr;
    QListWidget* ListView = nullptr;
    QFrame* GeneralPanelHeader = nullptr;
    QLabel* generalLabelTitle = nullptr;

    // The window's close box and Escape: mrCancel.
    void reject() override;

private:
    void ApplyFields(const TSendMailFields& AFields);
    // False, with the message and the focus on the field, when the mail cannot go.
    bool FieldsComplete(const TSendMailFields& AFields);
    void SendNow(const TSendMailFields& AFields);

    const TConfig& FConfig;
    QString FVMEName;
    bool FCloseFormOnSend = false;
    QAction* FSendAllAction = nullptr;
    QAction* FSkipAction = nullptr;
    std::function<QString()> FOwnerPicker;
    std::function<void(const TSendMailFields&)> FSender;
    QString FTrustStore;
};
