/*
 * Builds a fixed-size start-up window and redraws it synchronously, so that it shows progress
 * while start-up work keeps the event loop from running. Step, SetVMEText and Finish change a
 * control and then go through Redraw, which paints at once. From constructor to destructor the
 * window also stands in as the message service: Ask takes it off the screen and passes the
 * question to the service that was in force before.
 */
#include "Unit_SplashScreen.h"

#include "Unit_MainTexts.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace {
const QColor cSplashGrey(0x80, 0x80, 0x80);

QLabel* GreyLabel(QWidget* AParent, const char* AName) {
    auto* label = new QLabel(AParent);
    label->setObjectName(QLatin1String(AName));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, cSplashGrey);
    label->setPalette(palette);
    return label;
}
} // namespace

TFormSplashScreen::TFormSplashScreen()
    : QWidget(nullptr,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FormSplashScreen"));
    setWindowTitle(QStringLiteral("Mervalo"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // Laid out at 192 pixels per inch.
    const double scale = logicalDpiY() / 192.0;
    // Rounds to the nearest pixel: at 96 pixels per inch the scale is 0.5, so s(770) gives 385 and
    // s(505), 252.5, gives 253.
    auto s = [scale](int AValue) { return static_cast<int>(AValue * scale + 0.5); };
    setFixedSize(s(770), s(650));

    auto* picture = new QLabel(QStringLiteral("Mervalo"), this);
    picture->setObjectName(QStringLiteral("Image"));
    picture->setAlignment(Qt::AlignCenter);
    QFont logo = font();
    logo.setPixelSize(s(120));
    logo.setBold(true);
    picture->setFont(logo);
    QPalette logoPalette = picture->palette();
    logoPalette.setColor(QPalette::WindowText, QColor(0x1F, 0x5F, 0xB0));
    picture->setPalette(logoPalette);
    picture->setGeometry(0, 0, width(), s(505));

    const int left = (width() - s(520)) / 2;
    lbl_Version = GreyLabel(this, "lbl_Version");
    lbl_Version->setText(QStringLiteral("Version ") + cProgramVersion);
    lbl_Version->setGeometry(left, s(540), s(260), s(34));
    lbl_ReleaseDate = GreyLabel(this, "lbl_ReleaseDate");
    lbl_ReleaseDate->setText(cProgramReleaseDate);
    lbl_ReleaseDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbl_ReleaseDate->setGeometry(left + s(260), s(540), s(260), s(34));
    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setTextVisible(false);
    Gauge->setRange(0, 20);
    Gauge->setValue(1);
    // At least 4 pixels high, since the border takes two of them.
    Gauge->setGeometry(left, s(578), s(520), std::max(4, s(10)));
    Gauge->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid #c0c0c0; background: white; }"
                                        "QProgressBar::chunk { background: lime; }"));
    lbl_VME = GreyLabel(this, "lbl_VME");
    lbl_VME->setText(QStringLiteral("Initializing..."));
    lbl_VME->setGeometry(left, s(608), s(520), s(34));

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    // Taken before this window is installed; taken afterwards it would be the window itself, and
    // Ask would call itself without end.
    FForwardTo = &MessageService();
    FInstalledBefore = SetMessageService(this);
}

TFormSplashScreen::~TFormSplashScreen() {
    // Puts the earlier service back unless another one has been installed since, which would
    // otherwise be thrown out.
    if (&MessageService() == static_cast<IMessageService*>(this)) {
        SetMessageService(FInstalledBefore);
    }
}

int TFormSplashScreen::Ask(const TMessageRequest& ARequest) {
    hide();
    return FForwardTo->Ask(ARequest);
}

void TFormSplashScreen::Redraw() {
    repaint();
    // Lets pending paint and window events through but leaves clicks and keys queued, so the user
    // can't set off anything in the middle of a step.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormSplashScreen::Step() {
    // Held at the maximum of 20: from the initial 1, nineteen steps fill the gauge and further
    // ones leave it full.
    Gauge->setValue(std::min(Gauge->maximum(), Gauge->value() + 1));
    Redraw();
}

void TFormSplashScreen::SetVMEText(const QString& AText) {
    lbl_VME->setText(AText);
    Redraw();
}

void TFormSplashScreen::Finish() {
    Gauge->setValue(Gauge->maximum());
    Redraw();
    close();
}
