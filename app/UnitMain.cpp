#include "UnitMain.h"

#include "Form_BaseParent.h"
#include "Form_GeneralDlg.h"
#include "Form_Test.h"
#include "Form_VMEs.h"
#include "Unit_Application.h"
#include "Unit_BoekjaarFolders.h"
#include "Unit_Config.h"
#include "Unit_DataFolders.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_GridHelpers.h"
#include "Unit_KostKlassen.h"
#include "Unit_MessageService.h"
#include "Unit_OverdrachtData.h"
#include "Unit_RekeningList.h"
#include "Unit_SplashScreen.h"
#include "Unit_VME.h"
#include "Unit_VMEFolders.h"
#include "Unit_VMEListDB.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

TFormMain* FormMain = nullptr;

namespace {
// The application's error box for an error that left an operation.
void ShowErrorBox(const std::exception& AError) {
    ShowApplicationErrorBox(AError);
}

QColor ColorOfBgr(int ABgr) {
    return QColor(ABgr & 0xFF, (ABgr >> 8) & 0xFF, (ABgr >> 16) & 0xFF);
}

void SetLabelColor(QLabel* ALabel, const QColor& AColor) {
    QPalette palette = ALabel->palette();
    palette.setColor(QPalette::WindowText,
                     AColor.isValid() ? AColor : QApplication::palette().color(QPalette::WindowText));
    ALabel->setPalette(palette);
}

const char* const cSummaryNames[] = {
    "stNameVME",        "stKBO",           "StaticText1",      "stBoekjaar",
    "stStatusBoekjaar", "stZichtrekening", "stNummerZichtRek", "stZichtStand",
    "stDatumZichtRek",  "stZichtRek",      "stSpaarRekening",  "stNummerSpaarRek",
    "stSpaarStand",     "stDatumSpaarRek", "stSpaarRek",       "stVerrichting1",
    "stVerrichting2",   "stVerrichting3",  "stReminders1",     "stReminders2"};
const char* const cBoldNames[] = {"stNameVME",  "stZichtrekening", "stZichtRek",  "stSpaarRekening",
                                  "stSpaarRek", "stVerrichting3",  "stReminders1"};

constexpr std::array<int, 9> cPanelWidths = {1000, 240, 240, 240, 240, 240, 80, 50, 300};
} // namespace

// ---------------------------------------------------------------------------------
// The fiscal-year choice

void TBoekjaarComboBox::showPopup() {
    emit DropDown();
    QComboBox::showPopup();
}

void TBoekjaarComboBox::hidePopup() {
    QComboBox::hidePopup();
}

void TBoekjaarComboBox::keyPressEvent(QKeyEvent* AEvent) {
    const int key = AEvent->key();
    const bool alt = AEvent->modifiers() & Qt::AltModifier;
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && alt) {
        QComboBox::keyPressEvent(AEvent);
        return;
    }
    if (key == Qt::Key_F4 || key == Qt::Key_Space) {
        showPopup();
        return;
    }
    // Everything else would change the year without the list: swallowed.
    AEvent->accept();
}

void TBoekjaarComboBox::wheelEvent(QWheelEvent* AEvent) {
    AEvent->accept();
}

// ---------------------------------------------------------------------------------
// Building the window

TFormMain::TFormMain(std::unique_ptr<IMainServices> AServices, QWidget* AParent)
    : QMainWindow(AParent), FServices(std::move(AServices)) {
    if (!FormMain) {
        FormMain = this;
    }
    setObjectName(QStringLiteral("FormMain"));
    BuildWindow();
    SetHooks(this);
    SetMainWindowHooks(this);
    InstallRegisterHooks();
    FServices->Attach(*this);
    UpdateFormCaption();
}

TFormMain::~TFormMain() {
    // The docked form goes before the window's own parts: its destruction hook must find
    // the window whole.
    if (FCurrentForm) {
        disconnect(FCurrentForm, nullptr, this, nullptr);
        delete FCurrentForm.data();
    }
    if (&MainWindowHooks() == static_cast<IMainWindowHooks*>(this)) {
        SetMainWindowHooks(nullptr);
    }
    RemoveRegisterHooks();
    SetHooks(nullptr);
    if (FormMain == this) {
        FormMain = nullptr;
    }
}

QLabel* TFormMain::AddLabel(const QString& AName, bool ABold) {
    auto* label = new QLabel(FClient);
    label->setObjectName(AName);
    if (ABold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

void TFormMain::BuildWindow() {
    // A dialog larger than a small screen would hide its buttons, whoever runs it.
    KeepDialogsInWorkArea(this);
    QFont windowFont(QStringLiteral("Segoe UI"), 10);
    setFont(windowFont);
    resize(1280, 800);

    FClient = new QWidget(this);
    FClient->setObjectName(QStringLiteral("ClientArea"));
    FClient->setAutoFillBackground(true);
    setCentralWidget(FClient);

    // Top panel: the association's name centred, the year choice at the left.
    FTopPanel = new QWidget(FClient);
    FTopPanel->setObjectName(QStringLiteral("TopPanel"));
    FTopPanel->setAutoFillBackground(true);
    QPalette topPalette = FTopPanel->palette();
    topPalette.setColor(QPalette::Window, topPalette.color(QPalette::Window).darker(108));
    FTopPanel->setPalette(topPalette);
    auto* top = new QHBoxLayout(FTopPanel);
    top->setContentsMargins(12, 6, 12, 6);
    lblBoekjaar = new QLabel(QStringLiteral("Boekjaar:"), FTopPanel);
    cbBoekjaar = new TBoekjaarComboBox(FTopPanel);
    cbBoekjaar->setObjectName(QStringLiteral("cbBoekjaar"));
    cbBoekjaar->setMinimumContentsLength(23);
    cbBoekjaar->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblBoekjaarInfo = new QLabel(FTopPanel);
    lblBoekjaarInfo->setObjectName(QStringLiteral("lblBoekjaarInfo"));
    QFont italic = lblBoekjaarInfo->font();
    italic.setItalic(true);
    lblBoekjaarInfo->setFont(italic);
    lblVME = new QLabel(FTopPanel);
    lblVME->setObjectName(QStringLiteral("lblVME"));
    lblVME->setAlignment(Qt::AlignCenter);
    QFont big = lblVME->font();
    big.setPointSize(16);
    big.setBold(true);
    lblVME->setFont(big);
    top->addWidget(lblBoekjaar);
    top->addWidget(cbBoekjaar);
    top->addWidget(lblBoekjaarInfo);
    top->addStretch(1);
    // Centred over the whole panel, behind the year choice.
    lblVME->lower();

    connect(cbBoekjaar, &TBoekjaarComboBox::DropDown, this, &TFormMain::cbBoekjaarDropDown);
    connect(cbBoekjaar, qOverload<int>(&QComboBox::activated), this, &TFormMain::cbBoekjaarCloseUp);

    // The logo, centred in the client area behind the summary.
    VirtualImage = new QLabel(QStringLiteral("Mervalo"), FClient);
    VirtualImage->setObjectName(QStringLiteral("VirtualImage"));
    QFont logoFont(QStringLiteral("Segoe UI"), 48, QFont::Bold);
    VirtualImage->setFont(logoFont);
    SetLabelColor(VirtualImage, QColor(0xC8, 0xD2, 0xDC));
    VirtualImage->adjustSize();
    VirtualImage->lower();

    for (const char* name : cSummaryNames) {
        bool bold = false;
        for (const char* boldName : cBoldNames) {
            bold = bold || qstrcmp(name, boldName) == 0;
        }
        AddLabel(QString::fromLatin1(name), bold);
    }
    SetLabelColor(SummaryLabel(QStringLiteral("stReminders1")), Qt::red);
    btnUpdateBalansen = new QPushButton(QStringLiteral("Update Balansen"), FClient);
    btnUpdateBalansen->setObjectName(QStringLiteral("btnUpdateBalansen"));
    // Nothing brings the balances up to date yet: the button is shown but cannot be used.
    btnUpdateBalansen->setEnabled(false);

    Gauge = new QProgressBar(FClient);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setTextVisible(false);
    Gauge->setFixedHeight(6);
    Gauge->setRange(0, 1);
    Gauge->setValue(0);
    Gauge->hide();

    for (size_t i = 0; i < FPanels.size(); ++i) {
        FPanels[i] = new QLabel(statusBar());
        FPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        FPanels[i]->setFrameShape(QFrame::StyledPanel);
        FPanels[i]->setFrameShadow(QFrame::Sunken);
        statusBar()->addWidget(FPanels[i]);
    }
    FPanels[8]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusBar()->setSizeGripEnabled(false);
    // Each panel draws its own frame; the bar draws none around them.
    statusBar()->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));

    // Over the summary while a form is docked.
    FDockHost = new QWidget(FClient);
    FDockHost->setObjectName(QStringLiteral("DockHost"));
    FDockHost->setAutoFillBackground(true);
    auto* dockLayout = new QVBoxLayout(FDockHost);
    dockLayout->setContentsMargins(0, 0, 0, 0);
    FDockHost->hide();

    BuildMainMenu();
    ShowDataActiveBoekjaarOnMainWindow(nullptr);
}

QLabel* TFormMain::SummaryLabel(const QString& AName) const {
    return FClient->findChild<QLabel*>(AName);
}

void TFormMain::CenterLogo() {
    VirtualImage->adjustSize();
    VirtualImage->move((FClient->width() - VirtualImage->width()) / 2,
                       (FClient->height() - VirtualImage->height()) / 2);
}

void TFormMain::LayoutStatusBar() {
    const double scale = logicalDpiX() / 192.0;
    std::array<int, 9> widths{};
    for (size_t i = 0; i < widths.size(); ++i) {
        widths[i] = static_cast<int>(cPanelWidths[i] * scale + 0.5);
    }
    // The version must stay readable whatever the resolution.
    const QFontMetrics metrics(FPanels[8]->font());
    widths[8] = std::max(widths[8], metrics.horizontalAdvance(FPanels[8]->text()) + 16);
    // (the bar keeps a few pixels between and around its panels)
    const int gaps = 6 * static_cast<int>(widths.size()) + 8;
    const int room = std::max(0, statusBar()->width() - gaps - widths[8]);
    int others = 0;
    for (size_t i = 0; i < 8; ++i) {
        others += widths[i];
    }
    if (others <= room) {
        // Panel 3 takes what the others leave.
        widths[3] += room - others;
    } else {
        // A narrow window: the wide message panel gives up to half of its width first, so
        // that the pending-save panel stays readable; then all share the room in proportion.
        const int fromFirst = std::min(others - room, widths[0] / 2);
        widths[0] -= fromFirst;
        others -= fromFirst;
        if (others > room) {
            for (size_t i = 0; i < 8; ++i) {
                widths[i] = widths[i] * room / others;
            }
        }
    }
    // Every short panel (the quota, the pending saves, ...) is read in full where the free
    // room of the pending-save panel and then the message panel can spare it.
    const auto need = [this](size_t APanel) {
        const QString text = FPanels[APanel]->text();
        return text.isEmpty() ? 0 : QFontMetrics(FPanels[APanel]->font()).horizontalAdvance(text) + 16;
    };
    for (size_t i = 1; i < 8; ++i) {
        int missing = need(i) - widths[i];
        if (missing <= 0) {
            continue;
        }
        if (i != 3) {
            const int spare = std::max(0, std::min(missing, widths[3] - std::max(need(3), widths[3] / 3)));
            widths[3] -= spare;
            widths[i] += spare;
            missing -= spare;
        }
        const int moved = std::max(0, std::min(missing, widths[0] - widths[0] / 3));
        widths[i] += moved;
        widths[0] -= moved;
    }
    // The message panel's text is read whole as well: the panels that show nothing and what
    // the others need less than they have give way to it.
    int missing = need(0) - widths[0];
    for (size_t i = 1; i < 8 && missing > 0; ++i) {
        const int keep = need(i) > 0 ? need(i) : std::min(widths[i], 8);
        const int spare = std::max(0, std::min(missing, widths[i] - keep));
        widths[i] -= spare;
        widths[0] += spare;
        missing -= spare;
    }
    for (size_t i = 0; i < widths.size(); ++i) {
        FPanels[i]->setFixedWidth(widths[i]);
    }
}

void TFormMain::SetStatusText(int APanel, const QString& AText) {
    if (APanel >= 0 && APanel < static_cast<int>(FPanels.size())) {
        FPanels[APanel]->setText(AText);
        // A text wider than its panel gets its room at once, not at the next resize.
        if (QFontMetrics(FPanels[APanel]->font()).horizontalAdvance(AText) + 16 > FPanels[APanel]->width()) {
            LayoutStatusBar();
        }
    }
}

QString TFormMain::StatusText(int APanel) const {
    return APanel >= 0 && APanel < static_cast<int>(FPanels.size()) ? FPanels[APanel]->text() : QString();
}

void TFormMain::SaveOptionsChanged(TSaveOptions AOptions) {
    SetStatusText(3, SaveOptionsText(AOptions));
    LayoutStatusBar();
}

void TFormMain::BoekjaarItemSelected(int AIndex) {
    const QSignalBlocker block(cbBoekjaar);
    cbBoekjaar->setCurrentIndex(AIndex);
}

bool TFormMain::ActiveYearDefinitivelyClosed() const {
    const TBoekjaar* boekjaar = ActiveBoekjaar();
    return boekjaar && boekjaar->DefinitieveAfsluiting();
}

void TFormMain::DockedFormClosed() {
    lblVME->hide();
    SetStatusText(0, QString());
    SetStatusText(1, QString());
    // The name above the docked form goes with it.
    lblVME->hide();
    ShowDataActiveBoekjaarOnMainWindow(ActiveVME());
}

void TFormMain::SetProgressMax(int AValue) {
    Gauge->setRange(0, std::max(1, AValue));
    Gauge->show();
}

void TFormMain::SetProgressPosition(int AValue) {
    Gauge->setValue(std::min(AValue, Gauge->maximum()));
    Gauge->setVisible(AValue > 0);
}

int TFormMain::ProgressPosition() const {
    return Gauge->value();
}

void TFormMain::SetCommandsBlocked(bool ABlocked) {
    cbBoekjaar->setEnabled(!ABlocked && YearComboEnabled(MenuContext()));
    menuBar()->setEnabled(!ABlocked);
}

QString TFormMain::ActiveVmeName() const {
    return ActiveVME() ? ActiveVME()->Naam() : QString();
}

QString TFormMain::ActiveBoekjaarLong() const {
    return ActiveBoekjaar() ? ActiveBoekjaar()->BoekJaarAsString(1) : QString();
}

void TFormMain::ShowQuotiteitInStatusBar(const TEigenaar* AEigenaar, bool AShowEigenaar) {
    if (!AEigenaar) {
        SetStatusText(0, QString());
        SetStatusText(1, QString());
        return;
    }
    if (AShowEigenaar) {
        SetStatusText(0, QStringLiteral("Eigenaar: ") + AEigenaar->Titel());
    }
    const TKostKlasse* first = KostKlassen().Count() > 0 ? KostKlassen().KostKlasse(0) : nullptr;
    SetStatusText(1, QStringLiteral("Quotiteit: ") + QString::number(AEigenaar->VerdeelSleutel(0)) +
                         QLatin1Char('/') + QString::number(first ? first->CalculatedQuotiteit() : 0));
}

void TFormMain::Addprogress() {
    if (GeneralDlg) {
        GeneralDlg->UpdateProgressBar1();
    } else {
        Gauge->setValue(std::min(Gauge->maximum(), Gauge->value() + 1));
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---------------------------------------------------------------------------------
// Start-up

void TFormMain::FormCreate() {
    FApplicationClosing = false;
    FApplicationActivated = false;
    ClearSaveOptions();

    try {
        FDLLsLoaded = FServices->LoadBankDLL();
    } catch (const std::exception& error) {
        FDLLsLoaded = false;
        ShowErrorBox(error);
        return;
    }
    if (!FDLLsLoaded) {
        return;
    }
    // Shown while the rest of the start-up runs, and gone at its end whatever happens.
    FSplash = std::make_unique<TFormSplashScreen>();
    struct TSplashEnd {
        std::unique_ptr<TFormSplashScreen>& Splash;
        ~TSplashEnd() {
            Splash->Finish();
            Splash.reset();
        }
    } splashEnd{FSplash};
    FSplash->show();
    FSplash->repaint();
    SetStatusText(8, VersionText());

    FExcelInstalled = true;
    try {
        FServices->CreateExcelApplication();
    } catch (const std::exception&) {
        FExcelInstalled = false;
        return;
    }
    FSplash->Step();
    try {
        FConfig = FServices->CreateConfig();
    } catch (const std::exception& error) {
        ShowMessage(QStringLiteral("ERROR ") + ReasonOf(error));
        return;
    }
    // A database folder the settings moved elsewhere and that is gone now (a drive not
    // connected, a folder renamed) must not silently become a fresh empty database.
    if (FConfig->DBFolderFromSettings() && !QFileInfo(FConfig->DBFolder()).isDir()) {
        FStartupFailureTitle = QStringLiteral("Databasemap niet gevonden");
        FStartupFailure =
            QStringLiteral("De databasemap ") + QDir::toNativeSeparators(FConfig->DBFolder()) +
            QStringLiteral(" uit de instellingen bestaat niet. Er wordt geen nieuwe, lege database "
                           "aangemaakt. Sluit de schijf met die map aan of zet de map terug, en start "
                           "Mervalo opnieuw. De instellingen staan in ") +
            QDir::toNativeSeparators(FConfig->IniFile().FileName()) + QLatin1Char('.');
        return;
    }
    // One copy per data folder, from whichever login: the second copy stops before it
    // touches a workbook, and says why.
    if (!FServices->LockDataFolder(*FConfig) && !TakeOverForeignDataLock()) {
        FStartupFailureTitle = QStringLiteral("Mervalo is al gestart");
        FStartupFailure = QStringLiteral("Het programma draait al op deze gegevens (") +
                          QDir::toNativeSeparators(FConfig->DBFolder()) +
                          QStringLiteral("), vanuit een andere aanmelding of door een andere gebruiker. "
                                         "Deze kopie wordt beëindigd.");
        return;
    }
    FDataBaseCheckOk = FServices->CheckDataBase(*FConfig);
    if (!FDataBaseCheckOk) {
        return;
    }
    FServices->RemoveSaveLeftovers(*FConfig);
    FServices->InitializeWorkBooks();
    FDataBaseCheckOk = FServices->OpenLeveranciersWorkBook();
    if (!FDataBaseCheckOk) {
        FStartupFailureTitle = QStringLiteral("Database kan niet worden geopend");
        FStartupFailure = FServices->WorkbookOpenError();
        return;
    }
    // Maximised; without a window manager to do it, the window takes the screen's work area.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    FSplash->Step();
    // Each list on its own: a damaged association list still leaves the suppliers loaded.
    try {
        FServices->LoadVMEList(VMEList());
    } catch (const std::exception& error) {
        ShowErrorBox(error);
    }
    // The association opened below: the keys of its workbooks are derived while the
    // suppliers are read.
    const bool opensDefault = !FConfig->ToonVMEAtStartup() && FConfig->DefaultVME() != 0;
    if (const TVME* vme = opensDefault ? VMEList().FindVME(FConfig->DefaultVME()) : nullptr) {
        FServices->DecryptAssociationAhead(*vme);
    }
    FSplash->Step();
    bool suppliersRead = true;
    try {
        FServices->LoadLeveranciers(*FConfig);
        FSplash->Step();
    } catch (const std::exception& error) {
        ShowErrorBox(error);
        suppliersRead = false;
    }
    ClearRegisters();
    SetOverdrachtBalans(nullptr);
    LoadBankList();
    SetActiveVME(nullptr);

    // Without its suppliers an association's payments cannot be read: the box above has
    // named the cause, and the association is not opened to name it a second time as an
    // unknown supplier.
    if (suppliersRead && opensDefault) {
        if (TVME* vme = VMEList().FindVME(FConfig->DefaultVME())) {
            SetStatusText(0, QStringLiteral("Loading data ") + vme->Naam() + QStringLiteral("..."));
            FSplash->SetVMEText(QStringLiteral("Loading data ") + vme->Naam() + QStringLiteral("..."));
            OpenVME(vme->ID(), false);
            SetStatusText(0, QString());
        }
    }
}

// A copy that crashed on another computer leaves its lock behind, and from here it cannot
// be told from one that still runs there: the user, who can go and look, decides.
bool TFormMain::TakeOverForeignDataLock() {
    const std::optional<TLockHolder> holder = FServices->DataLockHolder();
    if (!holder || holder->ThisComputer) {
        return false;
    }
    const QString computer = QLatin1Char('"') + holder->Host + QLatin1Char('"');
    const QString text =
        QStringLiteral("De gegevens in ") + QDir::toNativeSeparators(FConfig->DBFolder()) +
        QStringLiteral(" zijn in gebruik door Mervalo op de computer ") + computer +
        QStringLiteral(" sinds ") + holder->Taken.toString(QStringLiteral("dd/MM/yyyy HH:mm")) +
        QStringLiteral(
            ".\n\nDraait Mervalo daar niet meer (bijvoorbeeld na een crash of een stroomonderbreking), "
            "dan kunt u de vergrendeling overnemen. Kijk dat eerst na op ") +
        computer +
        QStringLiteral(": twee kopieën die tegelijk in dezelfde gegevens schrijven, beschadigen ze.\n\n"
                       "Vergrendeling overnemen?");
    if (ShowDlg(QStringLiteral("Mervalo"), QStringLiteral("Gegevens vergrendeld door een andere computer"),
                text, mtConfirmation, Buttons(mbYes, mbNo)) != mrYes) {
        return false;
    }
    return FServices->TakeOverDataLock();
}

void TFormMain::LoadBankList() {
    FBankList.clear();
    for (const QString& bank : FServices->GetBanks()) {
        FBankList << bank;
    }
}

void TFormMain::FormShow() {
    FFormShowDone = true;
    lblBoekjaarInfo->clear();
    CenterLogo();
    if (FDLLsLoaded && FExcelInstalled && FDataBaseCheckOk) {
        ShowDataActiveBoekjaarOnMainWindow(ActiveVME());
        if (!FApplicationActivated) {
            FApplicationActivated = true;
            QTimer::singleShot(200, this, &TFormMain::OnShowTimer);
        }
        emit SummaryShown();
        return;
    }
    if (!FDLLsLoaded) {
        ShowDlg(QStringLiteral("DLL verification"), QStringLiteral("Not All DLLs could be loaded"),
                QStringLiteral("Please make sure the DLLs van be found in their approriate location"),
                mtError, Buttons(mbOK));
    } else if (!FExcelInstalled) {
        ShowDlg(QStringLiteral("MS-Office Validation"), QStringLiteral("MS-Office Check failed"),
                QStringLiteral("Excel kan niet worden gestart. De applicatie wordt beëindigd."), mtError,
                Buttons(mbOK));
    } else if (!FStartupFailure.isEmpty()) {
        // The program's own account of what stopped it, in Dutch like its heading.
        ShowDlg(QStringLiteral("Mervalo"), FStartupFailureTitle,
                FStartupFailure + QStringLiteral("\nDe applicatie wordt beëindigd."), mtError, Buttons(mbOK));
    } else {
        ShowDlg(QStringLiteral("DataBase Check Failed"), QStringLiteral("Installatie correct verlopen?"),
                QStringLiteral("Database kan niet worden geopend. De applicatie wordt beëindigd."), mtError,
                Buttons(mbOK));
    }
    close();
}

void TFormMain::OnShowTimer() {
    if (FConfig && FConfig->ToonVMEAtStartup() && !FApplicationClosing) {
        OpenFormVMEList();
    }
}

void TFormMain::showEvent(QShowEvent* AEvent) {
    QMainWindow::showEvent(AEvent);
    if (!FShown) {
        FShown = true;
        // After the window is on screen, so that an error box stands in front of it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!FFormShowDone) FormShow();
            },
            Qt::QueuedConnection);
    }
}

void TFormMain::resizeEvent(QResizeEvent* AEvent) {
    QMainWindow::resizeEvent(AEvent);
    if (FApplicationClosing) {
        return;
    }
    CenterLogo();
    PlaceSummary();
    PlaceDockHost();
    LayoutStatusBar();
}

void TFormMain::WMActivateInstance() {
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
}

// ---------------------------------------------------------------------------------
// Shut-down

bool TFormMain::HasPendingChanges() {
    return !SaveOptions().IsEmpty() || FServices->HasModifiedWorkbooks();
}

bool TFormMain::FormCloseQuery() {
    if (FCurrentForm && !FCurrentForm->close()) {
        return false;
    }
    if (!FExcelInstalled || !FDataBaseCheckOk || !HasPendingChanges()) {
        return true;
    }
    const int answer =
        ShowDlg(QStringLiteral("Mervalo"), QStringLiteral("Wijzigingen opslaan?"),
                QStringLiteral("Gegevens werden gewijzigd"), mtConfirmation, Buttons(mbYes, mbNo, mbCancel));
    if (answer == mrYes) {
        // The program is going away: the saved workbooks are not opened again.
        FShuttingDown = true;
        try {
            FServices->SaveAll(false, QStringLiteral("Applicatie Afsluiten"), false);
        } catch (const std::exception& error) {
            FShuttingDown = false;
            // Nothing is closed while the changes are not on disk.
            delete GeneralDlg;
            GeneralDlg = nullptr;
            ShowErrorBox(error);
            return false;
        }
    }
    return answer != mrCancel;
}

void TFormMain::FormClose() {
    CloseCurrentForm(QString());
    FApplicationClosing = true;
    if (FExcelInstalled) {
        const QStringList names = FServices->OpenWorkbookNames();
        // The save's dialog goes on with its second bar; otherwise one of its own, shown
        // only when there is something to close.
        const bool reused = GeneralDlg != nullptr;
        if (!reused && FDataBaseCheckOk && !names.isEmpty()) {
            GeneralDlg = new TFormGeneralDlg(nullptr, false);
            GeneralDlg->SetHeader(QStringLiteral("Applicatie Afsluiten"));
            GeneralDlg->Gauge2->hide();
        }
        QProgressBar* gauge = nullptr;
        if (GeneralDlg) {
            gauge = reused ? GeneralDlg->Gauge2 : GeneralDlg->Gauge1;
            gauge->show();
            GeneralDlg->SetTitle(QString());
            GeneralDlg->SetSubTitle(QStringLiteral("Toepassing wordt afgesloten"));
            GeneralDlg->lblInfo3->hide();
            GeneralDlg->StatusPanels[0]->setText(QStringLiteral("Closing..."));
            gauge->setRange(0, static_cast<int>(names.size()) + 3);
            gauge->setValue(1);
            GeneralDlg->show();
        }
        auto step = [&](const QString& AText) {
            if (gauge) {
                GeneralDlg->SetGauge1Info(AText);
                gauge->setValue(std::min(gauge->value() + 1, gauge->maximum()));
            }
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        FExcelInstalled = false;
        for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i) {
            step(QStringLiteral("Closing ") + names[i]);
            FServices->CloseWorkbook(i);
        }
        step(QString());
        FServices->QuitExcel();
        step(QString());
    }
    delete GeneralDlg;
    GeneralDlg = nullptr;
    SetStatusText(0, QString());
    ClearRegisters();
    SetActiveVME(nullptr);
}

void TFormMain::closeEvent(QCloseEvent* AEvent) {
    if (FClosed) {
        AEvent->accept();
        return;
    }
    if (!FormCloseQuery()) {
        AEvent->ignore();
        return;
    }
    FormClose();
    FClosed = true;
    AEvent->accept();
}

// ---------------------------------------------------------------------------------
// Opening associations and switching fiscal years

QString TFormMain::VMEFolder(const TVME& AVME) const {
    if (!FConfig) {
        return QString();
    }
    try {
        return CheckedSubFolder(FConfig->DBFolder(), AVME.Naam());
    } catch (const EMervaloError&) {
        // A name that is no single folder name has no folder, and no data to open.
        return QString();
    }
}

QString TFormMain::BoekjarenPath(const TVME& AVME) const {
    const QString folder = VMEFolder(AVME);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + cBoekjarenFileName;
}

void TFormMain::UpdateFormCaption() {
    setWindowTitle(MainCaption(ActiveVME()));
}

void TFormMain::SetActiveVME(TVME* AVME) {
    struct TFinally {
        TFormMain* Form;
        ~TFinally() {
            Form->SetOverdrachtBalans(nullptr);
            Form->UpdateFormCaption();
            Form->EnableDisableMenuItems();
        }
    } finally{this};
    if (!AVME) {
        TProgramContext::SetActiveVME(nullptr);
        cbBoekjaar->clear();
        SetBoekjaarItemCount(0);
        return;
    }
    if (AVME != ActiveVME()) {
        TProgramContext::SetActiveVME(AVME);
        LoadBoekjaren(*AVME);
        FServices->UpdateOwnSupplier(*AVME);
    }
}

int TFormMain::LoadBoekjaren(TVME& AVME) {
    const QString path = BoekjarenPath(AVME);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        ShowDlg(QStringLiteral("Eigenschappen VME"),
                QStringLiteral("Error 011: Gegevens ") + AVME.Naam() +
                    QStringLiteral(" kunnen niet worden opgehaald"),
                QStringLiteral("Bestandsgegevens VME kunnen niet worden gevonden."), mtError,
                Buttons(mbClose));
        return -1;
    }
    const int result = FServices->ReadBoekjarenTable(AVME, path);
    if (result != 0) {
        return result;
    }
    AVME.SetActiveBoekjaar(nullptr);
    cbBoekjaar->clear();
    SetBoekjaarItemCount(0);
    if (AVME.BoekjaarList().empty()) {
        return 0;
    }
    // A closing or period change that a crash ended is finished or undone before the
    // folders are matched with the years, and the user is told in one box.
    const QString recovered = RecoverYearStep(VMEFolder(AVME), AVME);
    if (!recovered.isEmpty()) {
        ShowDlg(AVME.Naam(), QString(), recovered, mtWarning, Buttons(mbOK));
    }
    const QStringList labels = MatchBoekjaarFolders(VMEFolder(AVME), AVME);
    {
        const QSignalBlocker block(cbBoekjaar);
        cbBoekjaar->addItems(labels);
    }
    SetBoekjaarItemCount(static_cast<int>(labels.size()));
    if (labels.size() != static_cast<qsizetype>(AVME.BoekjaarList().size())) {
        // The user needs to know which year lost its folder to mend it.
        QStringList missing;
        for (const auto& year : AVME.BoekjaarList()) {
            if (!labels.contains(year->BoekJaarAsString(1))) {
                missing << year->BoekJaarAsString(1) + QStringLiteral(" (map ") + year->FolderName() + u')';
            }
        }
        throw EMervaloError(QStringLiteral("ERROR 574: Folder Boekjaren corrupted!! ") +
                            QStringLiteral("Geen map voor boekjaar ") + missing.join(QStringLiteral(", ")) +
                            QStringLiteral(" in ") + VMEFolder(AVME));
    }
    TBoekjaar* last = AVME.LastBoekjaar();
    // Only the last year is worked in: loaded as open, whatever its table row says.
    last->SetVoorlopigeAfsluiting(false);
    AVME.SetActiveBoekjaar(last);
    return 0;
}

void TFormMain::LoadDataActiveBoekjaar(TBoekjaar* APrevBoekjaar) {
    lblBoekjaarInfo->clear();
    TVME* vme = ActiveVME();
    if (!vme || !vme->ActiveBoekjaar()) {
        return;
    }
    if (!APrevBoekjaar) {
        for (int i = 0; i < 3; ++i) {
            Addprogress();
        }
    } else if (vme->GetBoekjaarDBIndex(APrevBoekjaar) == 2) {
        Addprogress();
        FServices->CloseBoekjaarSlot(2);
        Addprogress();
        Addprogress();
    }
    FServices->OpenBoekjaarWorkBooks(vme->DBIndex());
    ClearRegisters();
    for (TYearTable table : YearTables()) {
        if (GeneralDlg) {
            GeneralDlg->SetGauge1Info(YearTableName(table));
        }
        if (table >= TYearTable::Eigenaars) {
            Addprogress();
        }
        // A reader that stopped on an error box has left its register empty or partial:
        // the year is then loaded only in part, as after a numbered error.
        {
            const TErrorBoxCounter errors;
            FServices->LoadTable(table);
            if (errors.Count() > 0) {
                throw EReportedError(QStringLiteral("Loading ") + YearTableName(table) +
                                     QStringLiteral(" stopped"));
            }
        }
        if (table == TYearTable::Rubrieken || table == TYearTable::Kavels) {
            Addprogress();
        }
    }
    FServices->LoadReminders(*vme);
    ShowDataActiveBoekjaarOnMainWindow(vme);
}

bool TFormMain::AskSaveOpenVME() {
    if (!ActiveVME() || !HasPendingChanges()) {
        return true;
    }
    const int answer =
        MessageDlg(QStringLiteral("Wijzigingen ") + ActiveVME()->Naam() + QStringLiteral(" opslaan?"),
                   mtConfirmation, Buttons(mbYes, mbNo, mbCancel));
    if (answer == mrCancel) {
        return false;
    }
    if (answer == mrYes) {
        try {
            FServices->SaveAll(false, QString(), true);
        } catch (const std::exception& error) {
            ShowErrorBox(error);
            return false;
        }
    } else {
        // The suppliers stay loaded when the association goes: what was declined in them
        // must not reach the disk with a later save.
        try {
            FServices->DropLeveranciersChanges(*FConfig, SaveOptions().Contains(soLeveranciers));
        } catch (const std::exception& error) {
            ShowErrorBox(error);
        }
        FServices->ClearWorkBookList();
    }
    ClearSaveOptions();
    return true;
}

void TFormMain::ClearSummaryNames() {
    ShowDataActiveBoekjaarOnMainWindow(nullptr);
    SummaryLabel(QStringLiteral("stNameVME"))->clear();
    lblVME->clear();
    SummaryLabel(QStringLiteral("stKBO"))->clear();
}

namespace {
// The progress dialog of loading an association or a year; GeneralDlg while it lives.
class TLoadProgress {
public:
    TLoadProgress(const QString& AHeader, int AMaximum)
        : FDialog(std::make_unique<TFormGeneralDlg>(nullptr, true)) {
        GeneralDlg = FDialog.get();
        FDialog->SetHeader(AHeader);
        FDialog->SetMaxValue1(AMaximum);
        MainWindowHooks().SetProgressMax(AMaximum);
        FDialog->SetProgress1(1);
    }
    ~TLoadProgress() {
        FDialog->SetProgress1(FDialog->MaxValue1());
        GeneralDlg = nullptr;
        MainWindowHooks().SetProgressPosition(0);
        FDialog->close();
    }
    TFormGeneralDlg& Dialog() { return *FDialog; }
    void Show() {
        FDialog->show();
        FDialog->repaint();
    }

private:
    std::unique_ptr<TFormGeneralDlg> FDialog;
};

void SetLabelBgr(QWidget* AWidget, QPalette::ColorRole ARole, int ABgr) {
    QPalette palette = AWidget->palette();
    palette.setColor(ARole, ColorOfBgr(ABgr));
    AWidget->setPalette(palette);
    AWidget->setAutoFillBackground(ARole == QPalette::Window);
}
} // namespace

void TFormMain::OpenVME(int AID, bool AFromPicker) {
    TVME* vme = VMEList().FindVME(AID);
    if (!vme || vme == ActiveVME()) {
        UpdateFormCaption();
        return;
    }
    // Chosen in the picker, a missing years workbook keeps the open association; at
    // start-up the loader's own "Error 011" box says it.
    const QString boekjaren = BoekjarenPath(*vme);
    if (AFromPicker && (boekjaren.isEmpty() || !QFileInfo::exists(boekjaren))) {
        ShowDlg(QStringLiteral("VME Selectie"),
                QStringLiteral("Gegevens ") + vme->Naam() + QStringLiteral(" kunnen niet worden opgehaald"),
                QStringLiteral("Bestandsgegevens VME kunnen niet worden gevonden."), mtError,
                Buttons(mbClose));
        UpdateFormCaption();
        return;
    }
    if (!CloseCurrentForm(QString()) || !AskSaveOpenVME()) {
        UpdateFormCaption();
        return;
    }
    // Nothing of the association left behind may be shown under the new name: its
    // workbooks are closed and its registers emptied before the new one is read.
    SetActiveVME(nullptr);
    ClearSummaryNames();
    FServices->InitializeWorkBooks();
    ClearRegisters();
    SummaryLabel(QStringLiteral("stNameVME"))->setText(vme->Naam());
    SummaryLabel(QStringLiteral("stKBO"))->setText(QStringLiteral("Loading..."));
    try {
        SetActiveVME(vme);
        if (ActiveBoekjaar()) {
            TLoadProgress progress(QStringLiteral("Ophalen Gegevens VME"), 15);
            TFormGeneralDlg& dialog = progress.Dialog();
            dialog.lblInfo3->hide();
            SetLabelBgr(dialog.pnlHeader, QPalette::Window, cColorActief);
            SetLabelBgr(dialog.lblVME, QPalette::WindowText, 13868584);
            QFont bold = dialog.lblVME->font();
            bold.setBold(true);
            dialog.lblVME->setFont(bold);
            dialog.SetGauge1Info(QStringLiteral("Loading..."));
            dialog.StatusPanels[0]->setText(QStringLiteral("Inladen ") + vme->Naam());
            progress.Show();
            // No pause to show the full gauge: the window shows the association instead.
            LoadDataActiveBoekjaar(nullptr);
        }
    } catch (const std::exception& error) {
        ShowErrorBox(error);
        CloseVMEAfterFailedLoad();
    }
    // Without a fiscal year there is nothing to work in: as if no association were open.
    if (ActiveVME() && !ActiveBoekjaar()) {
        SetActiveVME(nullptr);
    }
    if (!ActiveVME()) {
        ClearSummaryNames();
    }
    SetStatusText(0, QString());
    UpdateFormCaption();
}

void TFormMain::OpenFormVMEList() {
    TFormVMEList picker(this);
    picker.FillStringGrid(VMEList());
    picker.OnVerwijderen = [this, &picker] { BitBtn_VerwijderenClick(picker); };
    picker.OnNieuw = [this, &picker] { RunCommand([&] { BitBtn_NieuwClick(picker); }); };
    picker.OnEigenschappen = [this, &picker] { RunCommand([&] { BitBtn_EigenschappenClick(picker); }); };
    picker.UpdateButtons();
    if (ActiveVME()) {
        picker.SetID(ActiveVME()->ID());
    }
    if (RunDialog(picker) != QDialog::Accepted) {
        UpdateFormCaption();
        return;
    }
    const int id = picker.ID();
    if (id < 0) {
        UpdateFormCaption();
        return;
    }
    OpenVME(id);
}

void TFormMain::BitBtn_VerwijderenClick(TFormVMEList& APicker) {
    const int id = APicker.ID();
    const int index = FindVMEIndex(VMEList(), id);
    if (id < 0 || index < 0) {
        return;
    }
    const QString naam = VMEList().VME(index)->Naam();
    if (MessageDlg(QStringLiteral("Bent u zeker dat u ") + naam.toUpper() +
                       QStringLiteral(" wil verwijderen?"),
                   mtConfirmation, Buttons(mbOK, mbCancel)) != mrOk) {
        return;
    }
    if (MessageDlg(QStringLiteral("Alle gegevens van ") + naam.toUpper() +
                       QStringLiteral(" zullen worden verwijderd.") + QChar('\n') +
                       QStringLiteral("Bent u absoluut zeker?"),
                   mtConfirmation, Buttons(mbOK, mbCancel)) != mrOk) {
        return;
    }
    if (!FServices->MayWriteVMEList(VMEList())) {
        APicker.FillStringGrid(VMEList());
        return;
    }
    // The open association's workbooks are closed before its folder moves.
    if (ActiveVME() && ActiveVME()->ID() == id) {
        if (!CloseCurrentForm(QString())) {
            return;
        }
        FServices->InitializeWorkBooks();
        SetActiveVME(nullptr);
        ShowDataActiveBoekjaarOnMainWindow(nullptr);
        ClearSummaryNames();
        FServices->ClearWorkBookList();
        ClearSaveOptions();
    }
    // A folder that cannot be moved keeps the association in the list: its data stays
    // where the list says it is.
    const QDateTime when = QDateTime::currentDateTime();
    if (!MoveVMEFolderToRemoved(FConfig->DBFolder(), FConfig->RemovedVMEDir(), naam, when)) {
        return;
    }
    std::unique_ptr<TVME> removed = VMEList().Remove(index);
    try {
        if (!FServices->SaveVMEList(VMEList())) {
            throw EReportedError(QStringLiteral("DB_VME.xlsx was changed on disk; nothing was saved."));
        }
    } catch (const std::exception& error) {
        // The list on disk still names the association: its folder goes back beside it
        // (and the record too, unless the list was read again from that file).
        if (!VMEList().FindVME(id)) VMEList().Add(std::move(removed));
        RestoreVMEFolderFromRemoved(FConfig->DBFolder(), FConfig->RemovedVMEDir(), naam, when);
        APicker.FillStringGrid(VMEList());
        APicker.SetID(id);
        ShowErrorBox(error);
        return;
    }
    APicker.FillStringGrid(VMEList());
    FServices->RemoveOwnSupplier(id);
}

void TFormMain::CloseVME1Click() {
    if (!CloseCurrentForm(QStringLiteral("Closing Form...")) || !AskSaveOpenVME()) {
        return;
    }
    FServices->InitializeWorkBooks();
    ClearSaveOptions();
    SetActiveVME(nullptr);
    ClearSummaryNames();
}

void TFormMain::cbBoekjaarDropDown() {
    FCBIndex = cbBoekjaar->currentIndex();
}

void TFormMain::cbBoekjaarCloseUp(int AIndex) {
    TVME* vme = ActiveVME();
    TBoekjaar* prev = ActiveBoekjaar();
    if (AIndex == FCBIndex || !vme || !prev || !vme->Boekjaar(AIndex)) {
        return;
    }
    if (!CloseCurrentForm(QStringLiteral("Veranderen van Boekjaar..."))) {
        BoekjaarItemSelected(vme->IndexOfBoekjaar(prev));
        return;
    }
    if (!prev->DefinitieveAfsluiting()) {
        try {
            FServices->SaveAll(false, QString(), true);
        } catch (const std::exception& error) {
            // The year stays as it was, and the choice shows it again.
            ShowErrorBox(error);
            BoekjaarItemSelected(vme->IndexOfBoekjaar(prev));
            return;
        }
    }
    TBoekjaar* next = vme->Boekjaar(AIndex);
    vme->SetActiveBoekjaar(next);
    if (vme->AantalBoekjaren() > 1) {
        if (prev == vme->LastBoekjaar()) {
            auto snapshot = std::make_unique<TOverdrachtData>();
            snapshot->CreateEigenaarIDs();
            FServices->FillOverdrachtData(*snapshot);
            SetOverdrachtBalans(std::move(snapshot));
        } else if (next == vme->LastBoekjaar()) {
            SetOverdrachtBalans(nullptr);
        }
    }
    FCBIndex = AIndex;
    BoekjaarChanged();
    SetStatusText(0, QStringLiteral("Ophalen gegevens boekjaar ") + next->BoekJaarAsString(0));
    try {
        TLoadProgress progress(QStringLiteral("Loading Data"), 11);
        progress.Dialog().lblInfo3->setText(QStringLiteral("Ophalen gegevens boekjaar "));
        progress.Dialog().lblInfo3->show();
        progress.Dialog().SetGauge1Info(QStringLiteral("Accessing database..."));
        progress.Dialog().StatusPanels[2]->clear();
        progress.Show();
        LoadDataActiveBoekjaar(prev);
    } catch (const std::exception& error) {
        ShowErrorBox(error);
        CloseVMEAfterFailedLoad();
    }
    SetStatusText(0, QString());
}

void TFormMain::CloseVMEAfterFailedLoad() {
    // A year whose registers were loaded only in part must never be saved: a later save
    // would write the missing registers as empty (and drop the owners' sheets). The
    // association is closed instead, as if it had never been opened.
    ClearRegisters();
    FServices->InitializeWorkBooks();
    FServices->ClearWorkBookList();
    ClearSaveOptions();
    SetActiveVME(nullptr);
    ClearSummaryNames();
    UpdateFormCaption();
}

void TFormMain::ReadRegistersAgain() {
    if (!CloseCurrentForm(QStringLiteral("Opnieuw inladen..."))) {
        // Its changes were taken into the registers before the save.
        delete FCurrentForm.data();
    }
    try {
        FServices->LoadLeveranciers(*FConfig);
        if (ActiveBoekjaar()) {
            TLoadProgress progress(QStringLiteral("Opnieuw inladen"), 11);
            progress.Show();
            LoadDataActiveBoekjaar(nullptr);
        }
    } catch (const std::exception& error) {
        ShowErrorBox(error);
        CloseVMEAfterFailedLoad();
    }
    SetStatusText(0, QString());
}

// ---------------------------------------------------------------------------------
// Summary

void TFormMain::ShowDataActiveBoekjaarOnMainWindow(TVME* AVME) {
    TBoekjaar* boekjaar = AVME ? AVME->ActiveBoekjaar() : nullptr;
    if (!AVME || !boekjaar) {
        for (const char* name : cSummaryNames) {
            SummaryLabel(QString::fromLatin1(name))->clear();
        }
        lblVME->clear();
        lblBoekjaarInfo->clear();
        for (const char* name :
             {"stVerrichting1", "stVerrichting2", "stVerrichting3", "stReminders1", "stReminders2"}) {
            SummaryLabel(QString::fromLatin1(name))->hide();
        }
        btnUpdateBalansen->hide();
        return;
    }
    SummaryLabel(QStringLiteral("StaticText1"))->setText(QStringLiteral("Boekjaar"));
    SummaryLabel(QStringLiteral("stZichtrekening"))->setText(QStringLiteral("ZichtRekening"));
    SummaryLabel(QStringLiteral("stSpaarRekening"))->setText(QStringLiteral("SpaarRekening"));
    SummaryLabel(QStringLiteral("stNameVME"))->setText(AVME->Naam());
    lblVME->setText(AVME->Naam());
    SummaryLabel(QStringLiteral("stKBO"))->setText(KBOText(AVME->KBO()));

    SummaryLabel(QStringLiteral("stBoekjaar"))->setText(boekjaar->BoekJaarAsString(0));
    const TBoekjaarState state = BoekjaarStateText(*boekjaar);
    QLabel* status = SummaryLabel(QStringLiteral("stStatusBoekjaar"));
    status->setText(state.Text);
    SetLabelColor(status, ColorOfBgr(state.Color));

    for (bool spaar : {false, true}) {
        const QString prefix = spaar ? QStringLiteral("Spaar") : QStringLiteral("Zicht");
        TRekeningList& account = spaar ? SpaarRekening() : ZichtRekening();
        FillLaatstBijgewerkt(account);
        SummaryLabel(QStringLiteral("stNummer%1Rek").arg(prefix))
            ->setText(FormatIBAN(account.RekeningNummer()));
        SummaryLabel(QStringLiteral("st%1Stand").arg(prefix))->setText(QStringLiteral("Stand op"));
        QLabel* datum = SummaryLabel(QStringLiteral("stDatum%1Rek").arg(prefix));
        datum->setText(DatumToStr(account.LaatstBijgewerkt()) + QLatin1Char(':'));
        QColor color;
        if (!spaar) {
            switch (ZichtDatumColor(account.LaatstBijgewerkt(), Today(), boekjaar->AFSDate())) {
            case TDateColor::Green:
                color = QColor(0, 128, 0);
                break;
            case TDateColor::Red:
                color = Qt::red;
                break;
            case TDateColor::Normal:
                break;
            }
        }
        SetLabelColor(datum, color);
        SummaryLabel(QStringLiteral("st%1Rek").arg(prefix))->setText(BedragToCurrStr(account.Balans()));
    }

    const int onbekend = CountOnbekendeVerrichtingen();
    SummaryLabel(QStringLiteral("stVerrichting1"))
        ->setText(QStringLiteral("Balansen Eigenaars/Leveranciers niet up-to-date."));
    SummaryLabel(QStringLiteral("stVerrichting2"))
        ->setText(QStringLiteral("Aantal bankverrichtingen nog toe te kennen: "));
    SummaryLabel(QStringLiteral("stVerrichting3"))->setText(QString::number(onbekend));
    for (const char* name : {"stVerrichting1", "stVerrichting2", "stVerrichting3"}) {
        SummaryLabel(QString::fromLatin1(name))->setVisible(onbekend != 0);
    }
    // A docked form covers the summary: its button is then out of sight and out of Tab's way.
    btnUpdateBalansen->setVisible(onbekend != 0 && !FDockHost->isVisible());

    int overdue = 0;
    int active = 0;
    FServices->PendingReminders(overdue, active);
    const TReminderTexts reminders = ReminderTexts(overdue, active);
    SummaryLabel(QStringLiteral("stReminders1"))->setText(reminders.Overdue);
    SummaryLabel(QStringLiteral("stReminders2"))->setText(reminders.Active);
    SummaryLabel(QStringLiteral("stReminders1"))->setVisible(!reminders.Overdue.isEmpty());
    SummaryLabel(QStringLiteral("stReminders2"))->setVisible(!reminders.Active.isEmpty());

    const QString info = BoekjaarInfoText(*boekjaar);
    if (!info.isEmpty()) {
        lblBoekjaarInfo->setText(info);
    }
    PlaceSummary();
}

void TFormMain::FillLaatstBijgewerkt(TRekeningList& AAccount) {
    if (AAccount.LaatstBijgewerkt() != 0) {
        return;
    }
    // Unset: the book date of the last transaction, or of the opening entry without one.
    const TDate date = AAccount.Count() > 0 ? AAccount.Verrichting(AAccount.Count() - 1)->BoekDatum()
                                            : AAccount.OverdrachtVorigBoekjaar().BoekDatum();
    if (date == 0) {
        return;
    }
    try {
        AAccount.SetLaatstBijgewerkt(date);
    } catch (const std::exception& error) {
        ShowErrorBox(error);
    }
}

void TFormMain::PlaceSummary() {
    auto label = [this](const char* AName) { return SummaryLabel(QString::fromLatin1(AName)); };
    for (const char* name : cSummaryNames) {
        label(name)->adjustSize();
    }
    const QFontMetrics metrics(font());
    const int space = metrics.horizontalAdvance(QLatin1Char(' '));
    const int underscore = metrics.horizontalAdvance(QLatin1Char('_'));
    const int line = metrics.height();
    const int left = 40;
    // Centred over the window, but never under the year choice nor past the right edge;
    // a name longer than the room left wraps onto a second line.
    // The year's notice was just set: its label gets the width of its new text first, not
    // the one of the year shown before.
    FTopPanel->resize(FClient->width(), FTopPanel->height());
    FTopPanel->layout()->activate();
    const int nameMin = lblBoekjaarInfo->geometry().right() + 24;
    const int nameRoom = std::max(80, FClient->width() - nameMin - 12);
    lblVME->setWordWrap(true);
    const int nameWidth =
        std::min(QFontMetrics(lblVME->font()).horizontalAdvance(lblVME->text()) + 8, nameRoom);
    const int nameLeft =
        std::clamp((FClient->width() - nameWidth) / 2, nameMin, nameMin + nameRoom - nameWidth);
    const int topHeight = std::max(
        FTopPanel->sizeHint().height(),
        (lblVME->text().isEmpty() ? lblVME->sizeHint().height() : lblVME->heightForWidth(nameWidth)) + 12);
    FTopPanel->setGeometry(0, 0, FClient->width(), topHeight);
    lblVME->setGeometry(nameLeft, 0, nameWidth, topHeight);
    int y = topHeight + 2 * line;

    auto rightOf = [](QLabel* AAnchor, QLabel* ALabel, int AGap) {
        ALabel->move(AAnchor->x() + AAnchor->width() + AGap, AAnchor->y());
    };
    // The association's name keeps clear of the notice at the right, wrapping when it
    // would run into it; what follows moves down with it.
    QLabel* name = label("stNameVME");
    const QLabel* notice = label("stVerrichting1");
    const int noticeLeft = notice->isHidden() ? FClient->width() : FClient->width() - notice->width() - left;
    const int nameRight = std::max(left + 80, noticeLeft - 3 * space);
    name->setWordWrap(true);
    const int nameTextWidth =
        std::min(QFontMetrics(name->font()).horizontalAdvance(name->text()) + 4, nameRight - left);
    name->resize(nameTextWidth, name->text().isEmpty() ? line : name->heightForWidth(nameTextWidth));
    name->move(left, y);
    const int extra = std::max(0, name->height() - line);
    label("stKBO")->move(left, y + extra + line + line / 2);
    y += 4 * line + extra;
    label("StaticText1")->move(left, y);
    rightOf(label("StaticText1"), label("stBoekjaar"), space);
    rightOf(label("stBoekjaar"), label("stStatusBoekjaar"), underscore);

    const int numberLeft = left + 20 * metrics.averageCharWidth();
    const int standLeft = numberLeft + 30 * metrics.averageCharWidth();
    for (bool spaar : {false, true}) {
        y += 2 * line;
        static const char* const zicht[] = {"stZichtrekening", "stNummerZichtRek", "stZichtStand",
                                            "stDatumZichtRek", "stZichtRek"};
        static const char* const spaarNames[] = {"stSpaarRekening", "stNummerSpaarRek", "stSpaarStand",
                                                 "stDatumSpaarRek", "stSpaarRek"};
        const char* const* names = spaar ? spaarNames : zicht;
        label(names[0])->move(left, y);
        label(names[1])->move(numberLeft, y);
        label(names[2])->move(standLeft, y);
        rightOf(label(names[2]), label(names[3]), space);
        rightOf(label(names[3]), label(names[4]), underscore);
    }

    QLabel* v1 = label("stVerrichting1");
    const int vLeft = FClient->width() - v1->width() - left;
    const int vTop = FTopPanel->height() + 2 * line;
    v1->move(vLeft, vTop);
    label("stVerrichting2")->move(vLeft, vTop + line + line / 2);
    rightOf(label("stVerrichting2"), label("stVerrichting3"), 0);
    btnUpdateBalansen->adjustSize();
    btnUpdateBalansen->move(vLeft + (v1->width() - btnUpdateBalansen->width()) / 2,
                            vTop + 3 * line + line / 2);

    const int bottom = FClient->height() - Gauge->height();
    label("stReminders1")->move(left, bottom - 2 * line - line / 2);
    rightOf(label("stReminders1"), label("stReminders2"), 0);
    if (label("stReminders1")->text().isEmpty()) {
        label("stReminders2")->move(left, label("stReminders1")->y());
    }
    Gauge->setGeometry(0, bottom, FClient->width(), Gauge->height());
}
