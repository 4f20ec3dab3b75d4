/*
 * Edits the program's settings on three pages. SetData copies a configuration into the controls
 * and GetData copies the controls back, so the configuration itself does not change while the
 * dialog is open. The public folders work differently: one set of controls serves all
 * associations, so each click is written at once to FVMEList, a private copy of the caller's list.
 * done checks the mail port on OK, works out whether the manager's data changed, and only then
 * passes that copy on to the caller's list; on cancel the copy is dropped with the dialog.
 */
#include "Form_Options.h"

#include "Unit_Config.h"
#include "Unit_Dlg.h"
#include "Unit_FormHelpers.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StrCompare.h"
#include "Unit_VME.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The object names matter beyond styling: done() picks out the manager's fields by the prefix
// "ed_Syndicus".
QLineEdit* NewOptionsEdit(QWidget* AParent, const char* AName) {
    return NewNamed<QLineEdit>(AParent, AName);
}

QLineEdit* NewFolderEdit(QWidget* AParent, const char* AName) {
    QLineEdit* edit = NewOptionsEdit(AParent, AName);
    // The path cannot be typed; it comes from SetData or from a folder button.
    edit->setReadOnly(true);
    edit->setMinimumWidth(360);
    return edit;
}

QHBoxLayout* OptionsRow(std::initializer_list<QWidget*> AWidgets) {
    // The row starts without a parent; the layout it is added to takes ownership of it.
    auto* row = new QHBoxLayout;
    for (QWidget* widget : AWidgets) {
        row->addWidget(widget);
    }
    return row;
}

QComboBox* NewTelInfo(QWidget* AParent, const char* AName) {
    auto* combo = NewNamed<QComboBox>(AParent, AName);
    // Being editable, the box also accepts and shows a text that is not among the items, such as
    // one from the configuration.
    combo->setEditable(true);
    combo->addItems({QStringLiteral("Telefoon"), QStringLiteral("Mobiel"), QStringLiteral("Kantoor"),
                     QStringLiteral("Gsm"), QStringLiteral("Vast")});
    return combo;
}

QLabel* Heading(const QString& AText, QWidget* AParent) {
    auto* label = new QLabel(AText, AParent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    label->setFont(font);
    return label;
}

// An eye, crossed out when ACrossed.
QIcon EyeIcon(bool ACrossed) {
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined contents, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 2.5));
    QPainterPath outline;
    // Two curves between the corners (3,16) and (29,16). The control points at y 3 and 29 pull
    // them only halfway, so the lids reach y 9.5 and 22.5 around the pupil.
    outline.moveTo(3, 16);
    outline.quadTo(16, 3, 29, 16);
    outline.quadTo(16, 29, 3, 16);
    painter.drawPath(outline);
    painter.setBrush(QColor(60, 60, 60));
    painter.drawEllipse(QPointF(16, 16), 4.5, 4.5);
    if (ACrossed) {
        painter.setPen(QPen(QColor(200, 30, 30), 3));
        painter.drawLine(5, 27, 27, 5);
    }
    return QIcon(pixmap);
}

// The associations by name (natural order, letter case ignored), each with its ID.
void FillVMECombo(QComboBox* ACombo, const TPublicFolderList& AList) {
    // Pointers are sorted so that the list itself keeps its order. They are used only within this
    // call.
    std::vector<const TPublicFolders*> sorted;
    for (const TPublicFolders& vme : AList) {
        sorted.push_back(&vme);
    }
    // A stable sort keeps associations with equal names in list order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TPublicFolders* A, const TPublicFolders* B) {
        return CompareNaturalText(A->Naam, B->Naam) < 0;
    });
    for (const TPublicFolders* vme : sorted) {
        // The ID travels with the item, because after sorting the row in the box no longer equals
        // the index in the list.
        ACombo->addItem(vme->Naam, vme->ID);
    }
}
} // namespace

QString SelectFolder(QWidget* AOwner, const QString& ATitle, const QString& AStart) {
    QFileDialog dialog(AOwner, ATitle);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Selecteren"));
    // An empty or vanished start folder falls back to the program's own folder.
    dialog.setDirectory(QFileInfo(AStart).isDir() ? AStart : QCoreApplication::applicationDirPath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    const QString chosen = dialog.selectedFiles().constFirst();
    // An empty answer means that nothing was chosen, and a result that is not an existing folder
    // is treated the same way. cleanPath tidies the rest: "C:/a/../b/" becomes "C:/b".
    return QFileInfo(chosen).isDir() ? QDir::cleanPath(chosen) : QString();
}

TFormOptions::TFormOptions(QWidget* AOwner, TVMEList& AVMEList)
    : QDialog(AOwner), FMainList(AVMEList), FVMEList(CopyPublicFolders(AVMEList)) {
    setObjectName(QStringLiteral("FormOptions"));
    setWindowTitle(QStringLiteral("Instellingen"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Folder selection goes through this replaceable function, so PickFolder does not depend on a
    // real dialog.
    ChooseFolder = [this](const QString& ATitle, const QString& AStart) {
        return SelectFolder(this, ATitle, AStart);
    };

    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->addItems(
        {QStringLiteral("Algemeen"), QStringLiteral("Bestanden"), QStringLiteral("Mail Settings")});
    ListBox->setFixedWidth(150);
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The order of the pages must match the rows of ListBox, as ShowPage uses one index for both.
    // done() also counts on it: page 0 holds the manager's data and page 2 the mail settings.
    PageControl->addWidget(BuildAlgemeen());
    PageControl->addWidget(BuildBestanden());
    PageControl->addWidget(BuildMailSettings());

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox, &QListWidget::currentRowChanged, this, &TFormOptions::ShowPage);

    auto* body = new QHBoxLayout;
    body->addWidget(ListBox);
    body->addWidget(PageControl, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(body, 1);
    main->addLayout(buttons);

    // The boxes are created by the Build methods, so they can be filled only after those have run.
    // Both get the same sorted order.
    FillVMECombo(cb_VME, FVMEList);
    FillVMECombo(cb_VME2, FVMEList);
    // Done after the connection to ShowPage, so selecting the row also brings up its page.
    ListBox->setCurrentRow(0);
}

QWidget* TFormOptions::BuildAlgemeen() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("ts_Algemeen"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Heading(QStringLiteral("Algemene Opties "), page));

    auto* ui = new QGroupBox(QStringLiteral("User Interface Opties"), page);
    auto* uiLayout = new QVBoxLayout(ui);
    cb_ShowVME = new QCheckBox(QStringLiteral("Lijst met VMEs tonen bij opstart"), ui);
    cb_ShowVME->setObjectName(QStringLiteral("cb_ShowVME"));
    lblDefaultVME = new QLabel(QStringLiteral("Default VME:"), ui);
    lblDefaultVME->setObjectName(QStringLiteral("lblDefaultVME"));
    cb_VME = new QComboBox(ui);
    cb_VME->setObjectName(QStringLiteral("cb_VME"));
    cb_VME->setMinimumWidth(300);
    uiLayout->addWidget(cb_ShowVME);
    QHBoxLayout* defaultRow = OptionsRow({lblDefaultVME, cb_VME});
    defaultRow->addStretch(1);
    uiLayout->addLayout(defaultRow);
    layout->addWidget(ui);
    connect(cb_ShowVME, &QCheckBox::toggled, this, &TFormOptions::cb_ShowVMEClick);

    auto* syndicus = new QGroupBox(QStringLiteral("Syndicus Data"), page);
    auto* form = new QFormLayout(syndicus);
    ed_Syndicus_Bedrijf = NewOptionsEdit(syndicus, "ed_Syndicus_Bedrijf");
    ed_Syndicus_Naam = NewOptionsEdit(syndicus, "ed_Syndicus_Naam");
    ed_Syndicus_Straat = NewOptionsEdit(syndicus, "ed_Syndicus_Straat");
    ed_Syndicus_Nr = NewOptionsEdit(syndicus, "ed_Syndicus_Nr");
    ed_Syndicus_Postcode = NewOptionsEdit(syndicus, "ed_Syndicus_Postcode");
    ed_Syndicus_Woonplaats = NewOptionsEdit(syndicus, "ed_Syndicus_Woonplaats");
    ed_Syndicus_Tel1 = NewOptionsEdit(syndicus, "ed_Syndicus_Tel1");
    cb_Syndicus_TelInfo1 = NewTelInfo(syndicus, "cb_Syndicus_TelInfo1");
    // Set before the change handler is connected below, so this default does not count as an edit
    // by the user.
    cb_Syndicus_TelInfo1->setCurrentText(QStringLiteral("Mobiel"));
    ed_Syndicus_Tel2 = NewOptionsEdit(syndicus, "ed_Syndicus_Tel2");
    cb_Syndicus_TelInfo2 = NewTelInfo(syndicus, "cb_Syndicus_TelInfo2");
    cb_Syndicus_TelInfo2->setCurrentText(QStringLiteral("Telefoon"));
    ed_Syndicus_email = NewOptionsEdit(syndicus, "ed_Syndicus_email");
    ed_Syndicus_url = NewOptionsEdit(syndicus, "ed_Syndicus_url");
    form->addRow(QStringLiteral("Naam/Kantoor:"), ed_Syndicus_Bedrijf);
    form->addRow(QStringLiteral("Syndicus:"), ed_Syndicus_Naam);
    form->addRow(QStringLiteral("Adres:"), ed_Syndicus_Straat);
    form->addRow(QStringLiteral("Nr:"), ed_Syndicus_Nr);
    form->addRow(QStringLiteral("Postcode:"), ed_Syndicus_Postcode);
    form->addRow(QStringLiteral("Woonplaats:"), ed_Syndicus_Woonplaats);
    form->addRow(QStringLiteral("Tel. 1:"), OptionsRow({ed_Syndicus_Tel1, cb_Syndicus_TelInfo1}));
    form->addRow(QStringLiteral("Tel. 2:"), OptionsRow({ed_Syndicus_Tel2, cb_Syndicus_TelInfo2}));
    form->addRow(QStringLiteral("E-mail:"), ed_Syndicus_email);
    form->addRow(QStringLiteral("Url:"), ed_Syndicus_url);
    layout->addWidget(syndicus);
    layout->addStretch(1);
    for (QComboBox* combo : {cb_Syndicus_TelInfo1, cb_Syndicus_TelInfo2}) {
        // The line edits keep their own modified flag, but for these boxes the change is recorded
        // here. FFilling keeps the values loaded by SetData from counting.
        connect(combo, &QComboBox::currentTextChanged, this, [this] {
            if (!FFilling) FSyndicusModified = true;
        });
    }
    return page;
}

QWidget* TFormOptions::BuildBestanden() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("ts_Save"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Heading(QStringLiteral("Bestand Opties "), page));

    auto* files = new QGroupBox(QStringLiteral("Bestandslocatie Opties"), page);
    auto* form = new QFormLayout(files);
    ed_DBFolder = NewFolderEdit(files, "ed_DBFolder");
    SpeedButton1 = ToolButton(files, "SpeedButton1", {.Text = QStringLiteral("...")});
    ed_OutputFolder = NewFolderEdit(files, "ed_OutputFolder");
    SpeedButton2 = ToolButton(files, "SpeedButton2", {.Text = QStringLiteral("...")});
    form->addRow(QStringLiteral("Database Bestandslocatie:"), OptionsRow({ed_DBFolder, SpeedButton1}));
    form->addRow(QStringLiteral("Output Folder:"), OptionsRow({ed_OutputFolder, SpeedButton2}));
    layout->addWidget(files);

    auto* pub = new QGroupBox(QStringLiteral("Publieke bestanden"), page);
    auto* pubLayout = new QVBoxLayout(pub);
    pubLayout->addWidget(
        new QLabel(QStringLiteral("Bestanden op een publieke plaats, te consulteren door de VME"), pub));
    cb_VME2 = new QComboBox(pub);
    cb_VME2->setObjectName(QStringLiteral("cb_VME2"));
    cb_VME2->setMinimumWidth(300);
    QHBoxLayout* vmeRow = OptionsRow({new QLabel(QStringLiteral("VME:"), pub), cb_VME2});
    vmeRow->addStretch(1);
    pubLayout->addLayout(vmeRow);
    cb_Rekeningen = new QCheckBox(QStringLiteral("Rekeningen publiek (zichtbaar voor VME)"), pub);
    cb_Rekeningen->setObjectName(QStringLiteral("cb_Rekeningen"));
    ed_MirrorRekening_Folder = NewFolderEdit(pub, "ed_MirrorRekening_Folder");
    spdbtn_Rekeningen = ToolButton(pub, "spdbtn_Rekeningen", {.Text = QStringLiteral("...")});
    cb_Facturen = new QCheckBox(QStringLiteral("Facturen publiek (zichtbaar voor VME)"), pub);
    cb_Facturen->setObjectName(QStringLiteral("cb_Facturen"));
    ed_MirrorFacturen_Folder = NewFolderEdit(pub, "ed_MirrorFacturen_Folder");
    spdbtn_Facturen = ToolButton(pub, "spdbtn_Facturen", {.Text = QStringLiteral("...")});
    pubLayout->addWidget(cb_Rekeningen);
    pubLayout->addLayout(OptionsRow({ed_MirrorRekening_Folder, spdbtn_Rekeningen}));
    pubLayout->addWidget(cb_Facturen);
    pubLayout->addLayout(OptionsRow({ed_MirrorFacturen_Folder, spdbtn_Facturen}));
    layout->addWidget(pub);
    layout->addStretch(1);

    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { PickFolder(ed_DBFolder, QStringLiteral("Selecteer Folder")); });
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { PickFolder(ed_OutputFolder, QStringLiteral("Selecteer Output Folder")); });
    connect(spdbtn_Facturen, &QToolButton::clicked, this, [this] {
        PickFolder(ed_MirrorFacturen_Folder, QStringLiteral("Selecteer Publieke Folder voor Facturen"));
        // The folder goes straight into the working copy, since the field is reused as soon as
        // another association is picked. After a cancelled choice the field is unchanged and its
        // text is simply stored again.
        if (TPublicFolders* vme = PublicVME()) vme->MirrorFacturenFolder = ed_MirrorFacturen_Folder->text();
    });
    connect(spdbtn_Rekeningen, &QToolButton::clicked, this, [this] {
        PickFolder(ed_MirrorRekening_Folder, QStringLiteral("Selecteer Publieke Folder voor Rekeningen"));
        if (TPublicFolders* vme = PublicVME()) vme->MirrorRekFolder = ed_MirrorRekening_Folder->text();
    });
    // clicked and not toggled: ShowPublicVME sets these boxes from code, and that must not be
    // taken for a choice and written back.
    connect(cb_Rekeningen, &QCheckBox::clicked, this, [this] { MirrorClick(false); });
    connect(cb_Facturen, &QCheckBox::clicked, this, [this] { MirrorClick(true); });
    // activated reports choices by the user, not changes from code. Picking the same row again is
    // ignored, so the controls are not reloaded for nothing.
    connect(cb_VME2, qOverload<int>(&QComboBox::activated), this, [this](int AIndex) {
        if (AIndex != FPriorComboIndex) {
            FPriorComboIndex = AIndex;
            ShowPublicVME(AIndex);
        }
    });
    return page;
}

QWidget* TFormOptions::BuildMailSettings() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("ts_MailSettings"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Heading(QStringLiteral("EMail Settings"), page));

    auto* account = new QGroupBox(QStringLiteral("Account Settings (Outgoing Mail)"), page);
    auto* form = new QFormLayout(account);
    ed_MailSMTPServer = NewOptionsEdit(account, "ed_MailSMTPServer");
    ed_MailSMTPPort = NewOptionsEdit(account, "ed_MailSMTPPort");
    // The validator limits typing to whole numbers up to 65535 but lets 0 stand; done() turns down
    // 0 and an empty field.
    ed_MailSMTPPort->setValidator(new QIntValidator(0, 65535, ed_MailSMTPPort));
    ed_MailSMTPPort->setText(QString::number(cDefaultMailPort));
    ed_MailSMTPPort->setMaximumWidth(90);
    cbTLS = new QCheckBox(QStringLiteral("Gebruik TLS/SSL"), account);
    cbTLS->setObjectName(QStringLiteral("cbTLS"));
    cbTLS->setChecked(true);
    ed_MailName = NewOptionsEdit(account, "ed_MailName");
    ed_MailName->setText(QStringLiteral("Syndicus"));
    ed_MailSender = NewOptionsEdit(account, "ed_MailSender");
    ed_MailPWD = NewOptionsEdit(account, "ed_MailPWD");
    // Character code 42 is the asterisk, shown in place of each letter while the password is
    // masked.
    ed_MailPWD->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    spdbtnShowPWD = ToolButton(account, "spdbtnShowPWD", {});
    spdbtnShowPWD->setCheckable(true);
    // Pressed means masked. The signal is connected further down, so ShowPassword(true) is called
    // by hand to set the first state.
    spdbtnShowPWD->setChecked(true);
    form->addRow(QStringLiteral("Server Name (SMTP):"), ed_MailSMTPServer);
    QHBoxLayout* portRow = OptionsRow({ed_MailSMTPPort, cbTLS});
    portRow->addStretch(1);
    form->addRow(QStringLiteral("Port:"), portRow);
    form->addRow(QStringLiteral("Naam:"), ed_MailName);
    form->addRow(QStringLiteral("E-mailadres:"), ed_MailSender);
    form->addRow(QStringLiteral("Password:"), OptionsRow({ed_MailPWD, spdbtnShowPWD}));
    layout->addWidget(account);

    auto* composing = new QGroupBox(QStringLiteral("Mail Composing"), page);
    auto* composingLayout = new QFormLayout(composing);
    re_MailSignature = new QTextEdit(composing);
    re_MailSignature->setObjectName(QStringLiteral("re_MailSignature"));
    // Pasted text loses its formatting, in line with GetData, which stores plain text.
    re_MailSignature->setAcceptRichText(false);
    composingLayout->addRow(QStringLiteral("Signature:"), re_MailSignature);
    layout->addWidget(composing, 1);
    connect(spdbtnShowPWD, &QToolButton::toggled, this, &TFormOptions::ShowPassword);
    ShowPassword(true);
    return page;
}

void TFormOptions::ShowPassword(bool AMasked) {
    ed_MailPWD->setEchoMode(AMasked ? QLineEdit::Password : QLineEdit::Normal);
    // The icon shows the current state: a plain eye while masked, a crossed one while the password
    // is readable.
    spdbtnShowPWD->setIcon(EyeIcon(!AMasked));
}

void TFormOptions::ShowPage(int AIndex) {
    // An index outside the pages, such as the -1 of a list without a current row, changes nothing.
    if (AIndex >= 0 && AIndex < PageControl->count()) {
        PageControl->setCurrentIndex(AIndex);
        // Keeps the list in step when the page is switched from code. The list then calls this
        // method again, and the comparison ends the loop there.
        if (ListBox->currentRow() != AIndex) ListBox->setCurrentRow(AIndex);
    }
}

void TFormOptions::cb_ShowVMEClick() {
    const bool list = cb_ShowVME->isChecked();
    // The default association can be set only while the list is not shown at startup. Its value is
    // kept when disabled, and GetData still saves it.
    lblDefaultVME->setEnabled(!list);
    cb_VME->setEnabled(!list);
}

TPublicFolders* TFormOptions::PublicVME() {
    // The pointer reaches into the FVMEList vector, so it stays good as long as that vector does
    // not grow or shrink. Null means that no association is shown.
    return FPublicVME >= 0 ? &FVMEList[static_cast<size_t>(FPublicVME)] : nullptr;
}

void TFormOptions::ShowPublicVME(int AIndex) {
    const bool any = AIndex >= 0;
    for (QWidget* widget : std::initializer_list<QWidget*>{
             cb_Rekeningen, cb_Facturen, ed_MirrorRekening_Folder, ed_MirrorFacturen_Folder}) {
        widget->setEnabled(any);
    }
    // Cleared before the search, so an ID that is not in the list leaves no association selected
    // and later clicks change no entry.
    FPublicVME = -1;
    // Without an association the public folder controls are emptied and their buttons hidden. The
    // box itself stays usable if it has items.
    if (!any) {
        cb_VME2->setEnabled(cb_VME2->count() > 0);
        cb_Rekeningen->setChecked(false);
        cb_Facturen->setChecked(false);
        ed_MirrorRekening_Folder->clear();
        ed_MirrorFacturen_Folder->clear();
        spdbtn_Rekeningen->setVisible(false);
        spdbtn_Facturen->setVisible(false);
        return;
    }
    cb_VME2->setEnabled(true);
    // The box is sorted by name and the list is not, so row 0 of the box may be entry 3 of the
    // list; the ID links the two.
    const int id = cb_VME2->itemData(AIndex).toInt();
    for (size_t i = 0; i < FVMEList.size(); ++i) {
        if (FVMEList[i].ID == id) FPublicVME = static_cast<int>(i);
    }
    const TPublicFolders* vme = PublicVME();
    if (!vme) return;
    cb_Rekeningen->setChecked(vme->MirrorRekeningen);
    // A stored folder is shown only while its mirroring is on. It stays in the working copy when
    // hidden.
    ed_MirrorRekening_Folder->setText(vme->MirrorRekeningen ? vme->MirrorRekFolder : QString());
    spdbtn_Rekeningen->setVisible(vme->MirrorRekeningen);
    cb_Facturen->setChecked(vme->MirrorFacturen);
    ed_MirrorFacturen_Folder->setText(vme->MirrorFacturen ? vme->MirrorFacturenFolder : QString());
    spdbtn_Facturen->setVisible(vme->MirrorFacturen);
}

void TFormOptions::MirrorClick(bool AFacturen) {
    QCheckBox* box = AFacturen ? cb_Facturen : cb_Rekeningen;
    QLineEdit* edit = AFacturen ? ed_MirrorFacturen_Folder : ed_MirrorRekening_Folder;
    QToolButton* button = AFacturen ? spdbtn_Facturen : spdbtn_Rekeningen;
    // Runs after the box has changed, so this is the new state.
    const bool on = box->isChecked();
    edit->setEnabled(on);
    button->setVisible(on);
    TPublicFolders* vme = PublicVME();
    // The controls above already follow the box; without an association there is nothing to store.
    if (!vme) return;
    (AFacturen ? vme->MirrorFacturen : vme->MirrorRekeningen) = on;
    // Unticking empties the field but not the stored folder, so ticking the box again brings the
    // old path back.
    edit->setText(on ? (AFacturen ? vme->MirrorFacturenFolder : vme->MirrorRekFolder) : QString());
}

void TFormOptions::PickFolder(QLineEdit* AEdit, const QString& ATitle) {
    const QString chosen = ChooseFolder ? ChooseFolder(ATitle, AEdit->text()) : QString();
    // Empty means cancelled, or that no chooser is set; the old path then stays in the field.
    if (!chosen.isEmpty()) {
        AEdit->setText(chosen);
    }
}

QString TFormOptions::DBFolder() const {
    return ed_DBFolder->text();
}

void TFormOptions::SetData(const TConfig& AConfig, const TVME* AActive) {
    // While this is set, changes to the phone boxes are not taken for edits by the user.
    FFilling = true;
    cb_ShowVME->setChecked(AConfig.ToonVMEAtStartup());
    // Called directly because setChecked sends no signal when the state stays the same, and the
    // default box would then keep its old state.
    cb_ShowVMEClick();
    // An unknown ID gives index -1, which leaves the box without a selection; GetData then saves
    // -1.
    cb_VME->setCurrentIndex(cb_VME->findData(AConfig.DefaultVME()));
    // setText also clears the field's modified flag, so in done() only later typing counts as a
    // change.
    ed_Syndicus_Bedrijf->setText(AConfig.Syndicus_Bedrijf());
    ed_Syndicus_Naam->setText(AConfig.Syndicus_Naam());
    ed_Syndicus_Straat->setText(AConfig.Syndicus_Straat());
    ed_Syndicus_Nr->setText(AConfig.Syndicus_Nr());
    ed_Syndicus_Postcode->setText(AConfig.Syndicus_Postcode());
    ed_Syndicus_Woonplaats->setText(AConfig.Syndicus_Woonplaats());
    ed_Syndicus_Tel1->setText(AConfig.Syndicus_Tel1());
    cb_Syndicus_TelInfo1->setCurrentText(AConfig.Syndicus_TelInfo1());
    ed_Syndicus_Tel2->setText(AConfig.Syndicus_Tel2());
    cb_Syndicus_TelInfo2->setCurrentText(AConfig.Syndicus_TelInfo2());
    ed_Syndicus_email->setText(AConfig.Syndicus_email());
    ed_Syndicus_url->setText(AConfig.Syndicus_url());
    ed_OutputFolder->setText(AConfig.OutputFolder());
    ed_DBFolder->setText(AConfig.DBFolder());
    // Starts on the active association if it is in the box, otherwise on the first row, and on -1
    // if the box is empty.
    const int active = AActive ? cb_VME2->findData(AActive->ID()) : -1;
    FPriorComboIndex = active >= 0 ? active : (cb_VME2->count() > 0 ? 0 : -1);
    cb_VME2->setCurrentIndex(FPriorComboIndex);
    // Setting the index from code does not send activated, so the controls are loaded by this
    // call.
    ShowPublicVME(FPriorComboIndex);
    ed_MailSMTPServer->setText(AConfig.Mail_SMTPServer());
    ed_MailSMTPPort->setText(QString::number(AConfig.Mail_SMTPPort()));
    cbTLS->setChecked(AConfig.Mail_UseTLS());
    ed_MailName->setText(AConfig.Mail_SenderName());
    ed_MailSender->setText(AConfig.Mail_SenderMailAddress());
    ed_MailPWD->setText(AConfig.Mail_SenderMailPWD());
    re_MailSignature->setPlainText(AConfig.Mail_Signature());
    FFilling = false;
}

// Reads the controls as they stand, with no check of its own; the port is checked in done(). The
// public folders are not part of it, as they go back through the list given to the constructor.
void TFormOptions::GetData(TConfig& AConfig) const {
    AConfig.SetToonVMEAtStartup(cb_ShowVME->isChecked());
    AConfig.SetDefaultVME(cb_VME->currentIndex() >= 0 ? cb_VME->currentData().toInt() : -1);
    AConfig.SetSyndicus_Bedrijf(ed_Syndicus_Bedrijf->text());
    AConfig.SetSyndicus_Naam(ed_Syndicus_Naam->text());
    AConfig.SetSyndicus_Straat(ed_Syndicus_Straat->text());
    AConfig.SetSyndicus_Nr(ed_Syndicus_Nr->text());
    AConfig.SetSyndicus_Postcode(ed_Syndicus_Postcode->text());
    AConfig.SetSyndicus_Woonplaats(ed_Syndicus_Woonplaats->text());
    AConfig.SetSyndicus_Tel1(ed_Syndicus_Tel1->text());
    AConfig.SetSyndicus_TelInfo1(cb_Syndicus_TelInfo1->currentText());
    AConfig.SetSyndicus_Tel2(ed_Syndicus_Tel2->text());
    AConfig.SetSyndicus_TelInfo2(cb_Syndicus_TelInfo2->currentText());
    AConfig.SetSyndicus_email(ed_Syndicus_email->text());
    AConfig.SetSyndicus_url(ed_Syndicus_url->text());
    AConfig.SetOutputFolder(ed_OutputFolder->text());
    AConfig.SetDBFolder(ed_DBFolder->text());
    AConfig.SetMail_SMTPServer(ed_MailSMTPServer->text());
    AConfig.SetMail_SMTPPort(MailPortFromText(ed_MailSMTPPort->text()));
    AConfig.SetMail_UseTLS(cbTLS->isChecked());
    AConfig.SetMail_SenderName(ed_MailName->text());
    AConfig.SetMail_SenderMailAddress(ed_MailSender->text());
    AConfig.SetMail_SenderMailPWD(ed_MailPWD->text());
    AConfig.SetMail_Signature(re_MailSignature->toPlainText());
}

// OK, Cancel and closing the window all end here, which makes it the one place to hold back an OK.
void TFormOptions::done(int AResult) {
    if (AResult == QDialog::Accepted) {
        bool ok = false;
        const int port = ed_MailSMTPPort->text().trimmed().toInt(&ok);
        // Spaces around the number are allowed, so " 587 " passes, while an empty field, letters
        // or 0 are refused.
        if (!ok || port <= 0) {
            MessageDlg(QStringLiteral("Port (SMTP) is niet ingevuld!"), mtWarning, Buttons(mbOK));
            ShowPage(2);
            ed_MailSMTPPort->setFocus();
            // Returning without QDialog::done keeps the dialog open, with the mail page in front
            // and the caller's list untouched.
            return;
        }
        if (!FSyndicusModified) {
            const auto edits = PageControl->widget(0)->findChildren<QLineEdit*>();
            // The search also returns fields of other names, such as the inner edits of the boxes
            // on the page, so the name prefix selects the manager's own fields. One modified field
            // is enough.
            FSyndicusModified = std::any_of(edits.begin(), edits.end(), [](const QLineEdit* AEdit) {
                return AEdit->objectName().startsWith(QLatin1String("ed_Syndicus"), Qt::CaseInsensitive) &&
                       AEdit->isModified();
            });
        }
        // The working copy reaches the caller's list here and nowhere else, after the port has
        // passed; the outcome is kept in FPublicFolderChanged.
        FPublicFolderChanged = ApplyPublicFolders(FVMEList, FMainList);
    }
    QDialog::done(AResult);
}
