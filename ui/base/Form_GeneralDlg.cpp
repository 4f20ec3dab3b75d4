/*
 * Shows a progress window with two bars, several labels and the time left while long work runs,
 * and passes progress on to the main window. The working code moves the bars and calls
 * WriteTimeInfo, which estimates the remaining time and starts a one-second timer that counts it
 * down between calls. While the window is visible the main window's commands are blocked, because
 * events are still processed during the work; hiding or destroying the window lifts the block. The
 * abort button only raises the global flag GlobalAbort, which the working code has to look at
 * itself.
 */
#include "Form_GeneralDlg.h"

#include "Unit_MainWindowHooks.h"
#include "Unit_ScreenHelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

// The constructors do not set this pointer. The destructor clears it if it points to the window
// being destroyed, so it must be tested before use.
TFormGeneralDlg* GeneralDlg = nullptr;
// Raised by the abort button and not lowered when a new window is made, so work that heeds it has
// to start by clearing it.
bool GlobalAbort = false;

namespace {
QProgressBar* Gauge(QWidget* AParent) {
    auto* g = new QProgressBar(AParent);
    g->setTextVisible(false);
    g->setFixedSize(636, 18);
    g->setRange(0, 8);
    g->setValue(0);
    QPalette pal = g->palette();
    pal.setColor(QPalette::Highlight, QColor(0, 255, 0));
    g->setPalette(pal);
    return g;
}
} // namespace

QString TimeSpanText(int64_t AMilliseconds) {
    const bool negative = AMilliseconds < 0;
    // Whole seconds only: 3725999 ms become 3725 s and "01:02:05". Hours do not wrap at a day, so
    // 100 hours read "100:00:00". The sign is set apart first, so that -5000 gives "-00:00:05" and
    // not a minus in each part.
    int64_t s = std::llabs(AMilliseconds) / 1000;
    const QString text = QStringLiteral("%1:%2:%3")
                             .arg(s / 3600, 2, 10, QLatin1Char('0'))
                             .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
                             .arg(s % 60, 2, 10, QLatin1Char('0'));
    return negative ? QStringLiteral("-") + text : text;
}

TFormGeneralDlg::TFormGeneralDlg(QWidget* AOwner) : QDialog(AOwner) {
    // The window has a title but no close button, and stays on top of the others.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    // The other windows stay enabled, which is why showEvent has to block the commands itself.
    setModal(false);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlHeader = new QFrame(this);
    // As high as the design asks, and never lower than its title needs.
    pnlHeader->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QPalette head = pnlHeader->palette();
    head.setColor(QPalette::Window, QColor(40, 157, 211));
    head.setColor(QPalette::WindowText, Qt::white);
    pnlHeader->setPalette(head);
    pnlHeader->setAutoFillBackground(true);
    auto* headerText = new QLabel(QStringLiteral("Saving Data..."), pnlHeader);
    headerText->setObjectName("HeaderText");
    headerText->setPalette(head);
    auto* headerLayout = new QHBoxLayout(pnlHeader);
    headerLayout->setObjectName("HeaderLayout");
    headerLayout->addWidget(headerText);
    layout->addWidget(pnlHeader);
    auto* line = new QFrame(this);
    line->setFixedHeight(2);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QHBoxLayout(body);
    auto* column = new QVBoxLayout();
    lblVME = new QLabel(body);
    lblInfo1 = new QLabel(body);
    lblInfo3 = new QLabel(body);
    lblGauge1Info = new QLabel(body);
    Gauge1 = Gauge(body);
    Gauge2 = Gauge(body);
    Gauge2->hide();
    lblInfo4 = new QLabel(body);
    lblInfo4->hide();
    GlobalAbortButton = new QPushButton(QStringLiteral("Abort"), body);
    GlobalAbortButton->setFlat(true);
    GlobalAbortButton->hide();
    connect(GlobalAbortButton, &QPushButton::clicked, this, &TFormGeneralDlg::GlobalAbortButtonaClick);
    // Names of associations and files are shown as they are, never read as markup.
    for (QLabel* l : {lblVME, lblInfo1, lblInfo3, lblGauge1Info, lblInfo4}) {
        l->setTextFormat(Qt::PlainText);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{lblVME, lblInfo1, lblInfo3, lblGauge1Info, Gauge1,
                                                      Gauge2, lblInfo4, GlobalAbortButton}) {
        column->addWidget(w);
    }
    column->addStretch(1);
    bodyLayout->addLayout(column, 1);
    auto* picture = new QLabel(body);
    picture->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(96, 96));
    picture->setAlignment(Qt::AlignTop);
    bodyLayout->addWidget(picture);
    layout->addWidget(body, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    const int widths[3] = {960, 100, 100};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        // Widths are meant for 192 ppi and scaled to the screen: 960 becomes 480 at 96 ppi. The
        // first panel also takes the spare width.
        StatusPanels[i]->setMinimumWidth(MulDiv(widths[i], LogicalPPI(this), 192));
        StatusBar->addWidget(StatusPanels[i], i == 0 ? 1 : 0);
    }
    StatusPanels[2]->setAlignment(Qt::AlignCenter);
    StatusPanels[2]->setText(QStringLiteral("00:00:00"));
    layout->addWidget(StatusBar);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFormGeneralDlg::Timer1Timer);

    // Laid out at 192 ppi; shown at the screen's resolution.
    const int ppi = LogicalPPI(this);
    // Replaces the size given in Gauge. At 96 ppi a bar is 318 by 9 pixels; the lower bound of 4
    // keeps it visible at small scales.
    Gauge1->setFixedSize(MulDiv(636, ppi, 192), std::max(4, MulDiv(18, ppi, 192)));
    Gauge2->setFixedSize(Gauge1->size());
    setFont(ProgramFont());
    const int margin = MulDiv(12, ppi, 192);
    headerLayout->setContentsMargins(2 * margin, margin / 2, 2 * margin, margin / 2);
    pnlHeader->setMinimumHeight(MulDiv(44, ppi, 192));
    resize(MulDiv(1260, ppi, 192), MulDiv(640, ppi, 192));
}

// The other constructor has built all widgets before this body runs. The bars go back to 0 but
// keep their maximum.
TFormGeneralDlg::TFormGeneralDlg(QWidget* AOwner, bool AWithVme) : TFormGeneralDlg(AOwner) {
    Gauge1->setRange(0, Gauge1->maximum());
    Gauge1->setValue(0);
    Gauge2->setRange(0, Gauge2->maximum());
    Gauge2->setValue(0);
    Gauge1->show();
    Gauge2->hide();
    GlobalAbortButton->hide();
    if (AWithVme) {
        SetTitle(MainWindowHooks().ActiveVmeName());
        SetSubTitle(MainWindowHooks().ActiveBoekjaarLong());
    }
}

TFormGeneralDlg::~TFormGeneralDlg() {
    // Needed for a window destroyed while visible: once this destructor is done, a hide by the
    // base class no longer reaches hideEvent here, and the commands would stay blocked.
    if (FBlocking) {
        MainWindowHooks().SetCommandsBlocked(false);
    }
    if (GeneralDlg == this) {
        GeneralDlg = nullptr;
    }
}

QString TFormGeneralDlg::Header() const {
    // The label is found by the object name given in the constructor. With another name there, the
    // search would return null and this call would fail.
    return pnlHeader->findChild<QLabel*>("HeaderText")->text();
}
void TFormGeneralDlg::SetHeader(const QString& AText) {
    pnlHeader->findChild<QLabel*>("HeaderText")->setText(AText);
}

void TFormGeneralDlg::SetGauge1Info(const QString& AText) {
    lblGauge1Info->setText(AText);
    // Lets the new text be painted, and a click on the abort button arrive, while the work keeps
    // the event loop from running.
    QApplication::processEvents();
}

void TFormGeneralDlg::SetTitle(const QString& AText) {
    lblVME->setText(AText);
}
void TFormGeneralDlg::SetSubTitle(const QString& AText) {
    lblInfo1->setText(AText);
}
int TFormGeneralDlg::MaxValue1() const {
    return Gauge1->maximum();
}

void TFormGeneralDlg::SetMaxValue1(int AValue) {
    Gauge1->setMaximum(AValue);
    MainWindowHooks().SetProgressMax(AValue);
}

void TFormGeneralDlg::SetMaxValue2(int AValue) {
    Gauge2->setMaximum(AValue);
}
int TFormGeneralDlg::Progress1() const {
    return Gauge1->value();
}

void TFormGeneralDlg::SetProgress1(int AValue) {
    // Capped because QProgressBar ignores a value beyond its maximum and would stand still instead
    // of showing full. The main window gets the value uncapped.
    Gauge1->setValue(std::min(AValue, Gauge1->maximum()));
    MainWindowHooks().SetProgressPosition(AValue);
    // Draws at once, without waiting for the event loop.
    Gauge1->repaint();
}

int TFormGeneralDlg::Progress2() const {
    return Gauge2->value();
}
void TFormGeneralDlg::SetProgress2(int AValue) {
    Gauge2->setValue(std::min(AValue, Gauge2->maximum()));
}

void TFormGeneralDlg::UpdateProgressbar(int AIndex, int AValue) {
    // Goes up in single steps, so each one is drawn and reported to the main window. An index
    // other than 1 or 2, or a count of 0 or less, changes nothing.
    for (int i = 0; i < AValue; ++i) {
        if (AIndex == 1) {
            UpdateProgressBar1();
        } else if (AIndex == 2) {
            UpdateProgressBar2();
        }
    }
}

void TFormGeneralDlg::UpdateProgressBar1() {
    Gauge1->setValue(std::min(Gauge1->value() + 1, Gauge1->maximum()));
    MainWindowHooks().SetProgressPosition(MainWindowHooks().ProgressPosition() + 1);
    Gauge1->repaint();
}

void TFormGeneralDlg::UpdateProgressBar2() {
    Gauge2->setValue(std::min(Gauge2->value() + 1, Gauge2->maximum()));
    // Steps of the second bar move the same main window position as those of the first.
    MainWindowHooks().SetProgressPosition(MainWindowHooks().ProgressPosition() + 1);
    Gauge2->repaint();
}

int64_t TFormGeneralDlg::RemainingMs(double AElapsedDays, int AValue, int AMax) {
    // Only the time of day of the elapsed span counts.
    const double elapsed = AElapsedDays - std::floor(AElapsedDays);
    // Time per finished step times the steps left. After 10 s at value 4 of 20 this is 16 * 10 / 5
    // = 32 s, returned as 32000. The 1 added to AValue counts the first step as done at value 0
    // and avoids a division by zero there.
    const double remaining = (AMax - AValue) * elapsed / (AValue + 1);
    return static_cast<int64_t>(std::llround(remaining * 86400000.0));
}

void TFormGeneralDlg::WriteTimeInfo(TDateTime AStartTime, int AValue, int AMax) {
    FTimeMs = RemainingMs(Now() - AStartTime, AValue, AMax);
    // Starting a running timer would begin its second anew, and calls coming faster than that
    // would keep it from ever firing.
    if (!Timer1->isActive()) {
        Timer1->start();
    }
    ShowRemaining();
}

void TFormGeneralDlg::ShowRemaining() {
    const QString text = TimeSpanText(FTimeMs);
    StatusPanels[2]->setText(text);
    lblInfo4->setText(text);
}

void TFormGeneralDlg::Timer1Timer() {
    // The countdown does not stop at zero; work that outlasts the estimate shows a time with a
    // minus sign until the next WriteTimeInfo.
    FTimeMs -= 1000;
    StatusPanels[2]->setText(TimeSpanText(FTimeMs));
    QApplication::processEvents();
}

void TFormGeneralDlg::GlobalAbortButtonaClick() {
    GlobalAbort = true;
    QPalette pal = GlobalAbortButton->palette();
    pal.setColor(QPalette::ButtonText, Qt::red);
    GlobalAbortButton->setPalette(pal);
    StatusPanels[0]->setText(QStringLiteral("Aborting..."));
}

void TFormGeneralDlg::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    // FBlocking records that this window has set the block, so that repeated show events set it
    // once and hideEvent or the destructor releases it once.
    if (!FBlocking) {
        // Pending messages are processed while the work runs; no second command may start meanwhile.
        FBlocking = true;
        MainWindowHooks().SetCommandsBlocked(true);
    }
    raise();
    activateWindow();
}

void TFormGeneralDlg::hideEvent(QHideEvent* AEvent) {
    QDialog::hideEvent(AEvent);
    if (FBlocking) {
        FBlocking = false;
        MainWindowHooks().SetCommandsBlocked(false);
    }
}

void TFormGeneralDlg::closeEvent(QCloseEvent* AEvent) {
    // Closing empties the main window's progress display; merely hiding the window leaves it as it
    // is.
    MainWindowHooks().SetProgressPosition(0);
    QDialog::closeEvent(AEvent);
}
