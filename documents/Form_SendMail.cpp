/*
 * Lets the user compose one mail, or go over a prepared one, and then send it or close with a
 * result code that tells the caller what to do. The mail's content lives only in the widgets:
 * ApplyFields writes a whole TSendMailFields into them and Fields reads one back. Sending takes
 * such a snapshot, has FieldsComplete check it and passes it to SendNow, which uses either the
 * hook or the real client. A failed send surfaces as an exception and leaves the dialog open.
 * Hooks, trust store and close behaviour must be set before the user presses the button concerned.
 */
#include "Form_SendMail.h"

#include "Unit_SentSound.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "Unit_Config.h"
#include "Unit_Dlg.h"
#include "Unit_IndySecureMailClient.h"
#include "Unit_MailError.h"
#include "Unit_ScreenHelpers.h"

namespace {

// Passes out the action the tool bar makes for the button only when AAction is given; only buttons
// that are later hidden need it.
QToolButton* BarButton(QToolBar* ABar, const char* AName, const QString& AText, QStyle::StandardPixmap AIcon,
                       QAction** AAction = nullptr) {
    QToolButton* button = ToolButton(ABar, AName, {.Text = AText, .Icon = AIcon, .TextBesideIcon = true});
    QAction* action = ABar->addWidget(button);
    if (AAction) *AAction = action;
    return button;
}

} // namespace

// FConfig is kept as a reference and read again for new messages, the attachment folder and
// sending, so AConfig must outlive the dialog. The VME name is copied.
TFormSendMail::TFormSendMail(QWidget* AOwner, const TConfig& AConfig, const QString& AVMEName)
    : QDialog(AOwner), FConfig(AConfig), FVMEName(AVMEName) {
    setWindowTitle(QStringLiteral("Send Mail"));
    resize(900, 640);
    auto* layout = new QVBoxLayout(this);

    GeneralPanelHeader = new QFrame(this);
    GeneralPanelHeader->setFrameShape(QFrame::StyledPanel);
    auto* headerLayout = new QHBoxLayout(GeneralPanelHeader);
    generalLabelTitle = new QLabel(GeneralPanelHeader);
    generalLabelTitle->setTextFormat(Qt::PlainText);
    QFont titleFont = generalLabelTitle->font();
    titleFont.setBold(true);
    // Scales from the default font, so a 10 point default gives a 13 point title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    generalLabelTitle->setFont(titleFont);
    headerLayout->addWidget(generalLabelTitle);
    GeneralPanelHeader->hide();
    layout->addWidget(GeneralPanelHeader);

    auto* bar = new QToolBar(this);
    spdBtnNewMail = BarButton(bar, "spdBtnNewMail", QStringLiteral("New Message"), QStyle::SP_FileIcon);
    SpdBtnSend = BarButton(bar, "SpdBtnSend", QStringLiteral("Verzenden"), QStyle::SP_ArrowForward);
    SpdBtnAttachment =
        BarButton(bar, "SpdBtnAttachment", QStringLiteral("Attachment"), QStyle::SP_DirOpenIcon);
    spdbtnSendAll = BarButton(bar, "spdbtnSendAll", QStringLiteral("Alles verzenden"),
                              QStyle::SP_DialogYesButton, &FSendAllAction);
    spdbtnSkip =
        BarButton(bar, "spdbtnSkip", QStringLiteral("Skip"), QStyle::SP_MediaSkipForward, &FSkipAction);
    layout->addWidget(bar);
    // Must follow the two BarButton calls above, which fill the action pointers this call
    // dereferences.
    ShowSendAllButtons(false);

    auto* form = new QFormLayout;
    auto edit = [this](const QString& AName) {
        auto* e = new QLineEdit(this);
        e->setObjectName(AName);
        return e;
    };
    EditTo = edit("EditTo");
    spdbtn_Eigenaars = ToolButton(this, "spdbtn_Eigenaars",
                                  {.Text = QStringLiteral("..."), .Hint = QStringLiteral("Eigenaar")});
    // Stays disabled until SetOwnerPicker supplies a callable picker.
    spdbtn_Eigenaars->setEnabled(false);
    auto* toRow = new QHBoxLayout;
    toRow->addWidget(EditTo);
    toRow->addWidget(spdbtn_Eigenaars);
    form->addRow(QStringLiteral("To:"), toRow);
    EditCC = edit("EditCC");
    form->addRow(QStringLiteral("CC:"), EditCC);
    EditBCC = edit("EditBCC");
    form->addRow(QStringLiteral("BCC:"), EditBCC);
    EditSubject = edit("EditSubject");
    form->addRow(QStringLiteral("Subject:"), EditSubject);
    EditFromName = edit("EditFromName");
    EditFrom = edit("EditFrom");
    // The mail always leaves with the settings' sender: these only show it.
    EditFromName->setReadOnly(true);
    EditFrom->setReadOnly(true);
    auto* fromRow = new QHBoxLayout;
    fromRow->addWidget(EditFromName, 1);
    fromRow->addWidget(EditFrom, 1);
    form->addRow(QStringLiteral("From:"), fromRow);
    layout->addLayout(form);

    auto* split = new QSplitter(Qt::Vertical, this);
    RichEditBody = new QTextEdit(split);
    // Pasted text loses its formatting at once, so the user sees what Body will return: plain text
    // only.
    RichEditBody->setAcceptRichText(false);
    ListView = new QListWidget(split);
    ListView->setToolTip(QStringLiteral("Attachments"));
    split->addWidget(RichEditBody);
    split->addWidget(ListView);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    connect(spdBtnNewMail, &QToolButton::clicked, this, &TFormSendMail::spdBtnNewMailClick);
    connect(SpdBtnSend, &QToolButton::clicked, this, &TFormSendMail::SpdBtnSendClick);
    connect(SpdBtnAttachment, &QToolButton::clicked, this, &TFormSendMail::SpdBtnAttachmentClick);
    connect(spdbtnSendAll, &QToolButton::clicked, this, &TFormSendMail::spdbtnSendAllClick);
    connect(spdbtnSkip, &QToolButton::clicked, this, &TFormSendMail::spdbtnSkipClick);
    connect(spdbtn_Eigenaars, &QToolButton::clicked, this, &TFormSendMail::spdbtn_EigenaarsClick);

    // Comes last because it writes to the edits, the body and the attachment list, which must all
    // exist by now.
    ApplyFields(NewMessageFields(FConfig, FVMEName));
}

QString TFormSendMail::MailFromName() const {
    return EditFromName->text().trimmed();
}
void TFormSendMail::SetMailFromName(const QString& A) {
    EditFromName->setText(A);
}
QString TFormSendMail::MailFrom() const {
    return EditFrom->text().trimmed();
}
void TFormSendMail::SetMailFrom(const QString& A) {
    EditFrom->setText(A);
}
QString TFormSendMail::MailTo() const {
    return EditTo->text().trimmed();
}
void TFormSendMail::SetMailTo(const QString& A) {
    EditTo->setText(A);
}
QString TFormSendMail::MailCC() const {
    return EditCC->text().trimmed();
}
void TFormSendMail::SetMailCC(const QString& A) {
    EditCC->setText(A);
}
QString TFormSendMail::MailBCC() const {
    return EditBCC->text().trimmed();
}
void TFormSendMail::SetMailBCC(const QString& A) {
    EditBCC->setText(A);
}
QString TFormSendMail::Subject() const {
    return EditSubject->text().trimmed();
}
void TFormSendMail::SetSubject(const QString& A) {
    EditSubject->setText(A);
}
// Unlike the one-line fields, the body is returned untrimmed, so its leading and trailing blank
// lines survive.
QString TFormSendMail::Body() const {
    return RichEditBody->toPlainText();
}
void TFormSendMail::SetBody(const QString& A) {
    RichEditBody->setPlainText(A);
}

void TFormSendMail::ShowSendAllButtons(bool AShow) {
    // A widget on a tool bar is shown and hidden through its action.
    FSendAllAction->setVisible(AShow);
    FSkipAction->setVisible(AShow);
}

void TFormSendMail::reject() {
    // QDialog's own reject would end with QDialog::Rejected; this keeps the result within the mr
    // codes the other exits use.
    done(mrCancel);
}

void TFormSendMail::SetHeaderTitle(const QString& ATitle) {
    generalLabelTitle->setText(ATitle);
    // An empty title hides the whole panel, so a caller can also remove a header it set earlier.
    GeneralPanelHeader->setVisible(!ATitle.isEmpty());
}

void TFormSendMail::AddAttachment(const QString& AFileName) {
    const QFileInfo info(AFileName);
    // A missing file or a folder is dropped without a message, so the list can end up shorter than
    // what was passed in.
    if (!info.isFile()) return;
    auto* item = new QListWidgetItem(info.fileName(), ListView);
    // The path is made absolute now, so a later change of the working directory cannot redirect
    // it. It also keeps two files with the same name in different folders apart.
    item->setData(Qt::UserRole, info.absoluteFilePath());
}

QStringList TFormSendMail::AttachmentPaths() const {
    QStringList paths;
    for (int i = 0; i < ListView->count(); ++i)
        paths << ListView->item(i)->data(Qt::UserRole).toString();
    return paths;
}

TSendMailFields TFormSendMail::Fields() const {
    TSendMailFields fields;
    fields.To = MailTo();
    fields.CC = MailCC();
    fields.BCC = MailBCC();
    fields.Subject = Subject();
    fields.FromName = MailFromName();
    fields.From = MailFrom();
    fields.Body = Body();
    fields.Attachments = AttachmentPaths();
    return fields;
}

void TFormSendMail::SetOwnerPicker(std::function<QString()> APicker) {
    FOwnerPicker = std::move(APicker);
    // Passing an empty function takes the picker away again and disables the button.
    spdbtn_Eigenaars->setEnabled(bool(FOwnerPicker));
}

void TFormSendMail::ApplyFields(const TSendMailFields& AFields) {
    SetMailTo(AFields.To);
    SetMailCC(AFields.CC);
    SetMailBCC(AFields.BCC);
    SetSubject(AFields.Subject);
    SetMailFromName(AFields.FromName);
    SetMailFrom(AFields.From);
    SetBody(AFields.Body);
    // Without this, the attachments of the previous mail would stay and go along with the new one.
    ListView->clear();
    for (const QString& path : AFields.Attachments)
        AddAttachment(path);
}

void TFormSendMail::spdBtnNewMailClick() {
    // Replaces everything typed so far, attachments included, without asking.
    ApplyFields(NewMessageFields(FConfig, FVMEName));
    EditTo->setFocus();
}

void TFormSendMail::SendNow(const TSendMailFields& AFields) {
    // With a hook set, neither the settings nor the trust store is used. There is no return value:
    // a hook reports failure the way the client does, by throwing EMervaloError.
    if (FSender) {
        FSender(AFields);
        return;
    }
    TSSLEmail client;
    FillSendMailClient(client, FConfig, AFields);
    client.SetCAFile(FTrustStore);
    client.SendEmail();
}

bool TFormSendMail::FieldsComplete(const TSendMailFields& AFields) {
    // Only read once a problem has been reported; an empty text from ValidateSendMail means the
    // mail can go.
    TSendMailField field;
    const QString problem = ValidateSendMail(AFields, field);
    if (problem.isEmpty()) return true;
    ShowDlg(QStringLiteral("Mail Versturen"), problem, QString(), mtError, Btn(mbClose));
    // The casts give the branches one common type, as QLineEdit and QTextEdit pointers do not
    // convert to each other. Any problem outside To and Subject puts the focus in the body.
    QWidget* target = field == TSendMailField::To        ? static_cast<QWidget*>(EditTo)
                      : field == TSendMailField::Subject ? static_cast<QWidget*>(EditSubject)
                                                         : static_cast<QWidget*>(RichEditBody);
    target->setFocus();
    return false;
}

void TFormSendMail::SpdBtnSendClick() {
    // One snapshot is both checked and sent, so what goes out is exactly what passed the check.
    const TSendMailFields fields = Fields();
    if (!FieldsComplete(fields)) return;
    PlaySentSound(QDir::currentPath());
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        SendNow(fields);
        QApplication::restoreOverrideCursor();
    } catch (const EMervaloError& e) {
        // Override cursors stack, so each set needs its own restore. It happens before the
        // message, which would otherwise appear under the wait cursor.
        QApplication::restoreOverrideCursor();
        ShowDlg(QStringLiteral("Mail Versturen"), QStringLiteral("De mail werd niet verzonden."), e.Message(),
                mtError, Btn(mbClose));
        // The dialog stays open with its fields intact, so the user can correct something and try
        // again.
        return;
    }
    // Otherwise the dialog stays open after a successful send, still showing the mail just sent.
    if (FCloseFormOnSend) done(mrOk);
}

void TFormSendMail::SpdBtnAttachmentClick() {
    QFileDialog dialog(this, QStringLiteral("Select Attachment(s)"), FConfig.OutputFolder());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return;
    for (const QString& file : dialog.selectedFiles())
        AddAttachment(file);
}

// Sends nothing itself: it closes with mrYesToAll and leaves the mail in the fields for the caller
// to read. When the dialog is not set to close on send, the click does nothing and no check
// message appears.
void TFormSendMail::spdbtnSendAllClick() {
    // This mail goes out as the dialog holds it, so it must be one that can go.
    if (FCloseFormOnSend && FieldsComplete(Fields())) done(mrYesToAll);
}

// The fields are not checked, so an incomplete mail can be skipped too.
void TFormSendMail::spdbtnSkipClick() {
    done(mrIgnore);
}

void TFormSendMail::spdbtn_EigenaarsClick() {
    if (!FOwnerPicker) return;
    const QString address = FOwnerPicker();
    // A blank answer means nobody was chosen and leaves To untouched. Otherwise the address is
    // combined with the recipients already there, so several owners can be picked one after
    // another.
    if (!address.trimmed().isEmpty()) SetMailTo(AppendOwnerAddress(MailTo(), address));
}
