/*
 * Builds a small fixed-width dialog whose labels are filled in two stages. The constructor sets
 * the product name, versions, years and disclaimer, but leaves the resolution label empty, as the
 * screen is looked up when the dialog is shown. showEvent then writes the resolution and
 * subscribes once to the native window's screen changes; from then on a move to another screen
 * rewrites the label through FormAfterMonitorDpiChanged.
 */
#include "Form_About.h"

#include "Unit_About.h"
#include "Unit_MainTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// The text colour of the box: 7565166 as blue-green-red.
const QColor cAboutGrey(0x6E, 0x6F, 0x73);
const QColor cAboutBlue(0x1F, 0x5F, 0xB0);

// The colour goes into the WindowText role of the label's own palette, the role QLabel draws plain
// text with. Without AName the label gets no object name.
QLabel* NewLabel(const QString& AText, QWidget* AParent, const QColor& AColor, const char* AName = nullptr) {
    auto* label = new QLabel(AText, AParent);
    if (AName) label->setObjectName(QLatin1String(AName));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AColor);
    label->setPalette(palette);
    return label;
}
} // namespace

TFormAbout::TFormAbout(QWidget* AOwner, const QString& ADLLVersion, const QString& AExcelVersion)
    : QDialog(AOwner) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About Mervalo"));
    // This replaces the whole set of flags, so a hint left out here, such as the minimise button,
    // is absent from the title bar.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    // The product name: its first half grey, its second half blue.
    QFont nameFont = font();
    // Scaled from the dialog's own font: 10 points become 26.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 2.6);
    nameFont.setBold(true);
    QLabel* first = NewLabel(QStringLiteral("Mer"), this, cAboutGrey);
    QLabel* second = NewLabel(QStringLiteral("valo"), this, cAboutBlue);
    first->setFont(nameFont);
    second->setFont(nameFont);
    auto* name = new QHBoxLayout;
    name->setSpacing(0);
    name->addStretch(1);
    name->addWidget(first);
    name->addWidget(second);
    name->addStretch(1);

    lblVersion =
        NewLabel(AboutVersionText(VersionText().trimmed(), ADLLVersion), this, cAboutGrey, "lblVersion");
    lblYears = NewLabel(PublicationYears(), this, cAboutGrey, "lblYears");
    lblYears->setAlignment(Qt::AlignRight);
    lblExcelVersion =
        NewLabel(QStringLiteral("Excel  v.") + AExcelVersion, this, cAboutGrey, "lblExcelVersion");
    lblDPI = NewLabel(QString(), this, cAboutGrey, "lblDPI");
    QLabel* disclaimer = NewLabel(
        QStringLiteral("This software is provided without any express or implied warranty.\n"
                       "In no event will the author be held liable for any damage arising from its use."),
        this, cAboutGrey, "lblDisclaimer");
    disclaimer->setAlignment(Qt::AlignCenter);
    disclaimer->setWordWrap(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 14);
    layout->addLayout(name);
    layout->addSpacing(10);
    layout->addWidget(lblVersion);
    layout->addWidget(lblExcelVersion);
    layout->addWidget(lblDPI);
    layout->addWidget(lblYears);
    layout->addSpacing(10);
    layout->addWidget(disclaimer);
    layout->addSpacing(10);
    layout->addLayout(bottom);
    // The side margins of 30 leave 580 - 60 = 520 for the disclaimer to wrap in; the height stays
    // with the layout.
    setFixedWidth(580);
}

void TFormAbout::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    const QScreen* screen = this->screen();
    // Refreshed at each show; with no screen known the label reads 96.
    lblDPI->setText(QStringLiteral("Monitor DPI ") +
                    QString::number(screen ? qRound(screen->logicalDotsPerInch()) : 96));
    // The native window does not exist yet in the constructor, so the connection is made here. The
    // flag keeps a second show from connecting again, which would run the handler twice for one
    // move.
    if (!FScreenHooked && windowHandle()) {
        FScreenHooked = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen* AScreen) {
            if (AScreen) FormAfterMonitorDpiChanged(qRound(AScreen->logicalDotsPerInch()));
        });
    }
}

void TFormAbout::FormAfterMonitorDpiChanged(int ANewDPI) {
    lblDPI->setText(QStringLiteral("DPI ") + QString::number(ANewDPI));
}
