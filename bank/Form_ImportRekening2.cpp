/*
 * Runs one statement import inside a dialog and paints its progress while the same thread does the
 * work. showEvent starts ImportFiles through a zero timer; FRun then does the import and reports
 * back through the Show methods, AppendLog and KeepResponsive, which this dialog implements as the
 * view. Log lines gather in FPendingLog and reach the text box in batches, when KeepResponsive
 * lets a repaint through or the summary is shown. Ok stays disabled until the import returns.
 */
#include "Form_ImportRekening2.h"

#include "Unit_Helpers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// FRun gets this dialog as its view before the widgets exist, and the view methods use those
// widgets unchecked, so they may be called only once the constructor is done. The cast has to
// stand here because the view is a private base, to which make_unique could not convert by itself.
TFormImportRekening2::TFormImportRekening2(TMVBankDLL& ADLL, IExcelApplication* AExcel,
                                           TRekeningList& AAccount, TTypeRekening ARekeningType,
                                           const QString& ABank, QWidget* AOwner)
    : QDialog(AOwner), FRun(std::make_unique<TImportRekening>(ADLL, AExcel, AAccount, ARekeningType, ABank,
                                                              static_cast<IImportRekeningView*>(this))) {
    setObjectName(QStringLiteral("FormImportRekening2"));
    setWindowTitle(QStringLiteral("Import Rekening"));
    // Besides staying on top, the window asks only for a title, so it offers no close button while
    // the import is busy.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    resize(760, 620);

    auto* layout = new QVBoxLayout(this);
    pnlHeader = new QFrame(this);
    pnlHeader->setAutoFillBackground(true);
    QPalette pal = pnlHeader->palette();
    pal.setColor(QPalette::Window, QColor(0x1F, 0x4E, 0x79));
    pal.setColor(QPalette::WindowText, Qt::white);
    pnlHeader->setPalette(pal);
    auto* header = new QVBoxLayout(pnlHeader);
    lblHeader = new QLabel(pnlHeader);
    QFont big = lblHeader->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    lblHeader->setFont(big);
    lblVME = new QLabel(pnlHeader);
    lblInfo1 = new QLabel(pnlHeader);
    header->addWidget(lblHeader);
    header->addWidget(lblVME);
    header->addWidget(lblInfo1);
    layout->addWidget(pnlHeader);

    pnlFile = new QFrame(this);
    auto* fileRow = new QHBoxLayout(pnlFile);
    fileRow->setContentsMargins(0, 0, 0, 0);
    lblFile = new QLabel(pnlFile);
    lblFile->setMinimumWidth(120);
    GaugeFile = new QProgressBar(pnlFile);
    fileRow->addWidget(lblFile);
    fileRow->addWidget(GaugeFile, 1);
    pnlFile->hide();
    layout->addWidget(pnlFile);

    auto* lineRow = new QHBoxLayout;
    lblLines = new QLabel(QStringLiteral("0 / 0"), this);
    lblLines->setMinimumWidth(120);
    Gauge1 = new QProgressBar(this);
    lineRow->addWidget(lblLines);
    lineRow->addWidget(Gauge1, 1);
    layout->addLayout(lineRow);

    RichEdit = new QPlainTextEdit(this);
    RichEdit->setReadOnly(true);
    RichEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(RichEdit, 1);

    pnlResult = new QLabel(this);
    QFont bold = pnlResult->font();
    bold.setBold(true);
    pnlResult->setFont(bold);
    pnlResult->setAlignment(Qt::AlignCenter);
    pnlResult->setMinimumHeight(56);
    layout->addWidget(pnlResult);

    auto* buttons = new QHBoxLayout;
    btnLog = new QPushButton(QStringLiteral("Log..."), this);
    btnLog->setToolTip(QStringLiteral("Logbestand bekijken"));
    btnLog->hide();
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setEnabled(false);
    buttons->addWidget(btnLog);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnLog, &QPushButton::clicked, this, &TFormImportRekening2::ShowLogFile);
}

TFormImportRekening2::~TFormImportRekening2() = default;

void TFormImportRekening2::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    lblVME->setText(FRun->VMENaam);
    lblInfo1->setText(FRun->BoekjaarText);
    if (!FStarted) {
        // After the first painting, so the user sees the dialog while the files are read.
        QTimer::singleShot(0, this, &TFormImportRekening2::ImportFiles);
    }
}

void TFormImportRekening2::ImportFiles() {
    if (FStarted) {
        return;
    }
    // Set before the run, because KeepResponsive handles events in the middle of it and a second
    // timer from showEvent could otherwise start the import anew.
    FStarted = true;
    pnlFile->setVisible(FRun->Files.size() > 1);
    // An invalid timer lets the first KeepResponsive through without waiting.
    FSinceRepaint.invalidate();
    FRun->ImportFiles();
    btnOk->setEnabled(true);
    btnOk->setVisible(true);
    btnOk->setFocus();
    FFinished = true;
}

void TFormImportRekening2::ShowLogFile() {
    const QString path = FRun->LogFolder() + QLatin1Char('/') + FRun->LogFileName();
    // Without a file name the path would be the folder itself, which can exist and would then be
    // opened instead of a log.
    if (!FRun->LogFileName().isEmpty() && QFileInfo::exists(path)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
}

void TFormImportRekening2::ShowHeader(const QString& AText) {
    lblHeader->setText(AText);
    RichEdit->clear();
    // Lines still waiting go too, or the next flush would write them under the new header.
    FPendingLog.clear();
}

void TFormImportRekening2::ShowStatus(const QString& AText) {
    StatusBar->showMessage(AText);
}

void TFormImportRekening2::ShowFileProgress(int AIndex, int ACount) {
    // A maximum of 0 would turn the bar into a busy indicator, hence at least 1. AIndex counts
    // from 0: index 0 of 3 shows "File: 1 / 3", and an index of 3 stays at 3 / 3.
    GaugeFile->setMaximum(std::max(ACount, 1));
    GaugeFile->setValue(std::min(AIndex + 1, ACount));
    lblFile->setText(QStringLiteral("File: %1 / %2").arg(std::min(AIndex + 1, ACount)).arg(ACount));
}

void TFormImportRekening2::ShowLineCounter() {
    // Both numbers are kept in fields, so lines read and total may be reported in either order.
    lblLines->setText(QStringLiteral("%1 / %2").arg(FLinesRead).arg(FTotalLines));
}

void TFormImportRekening2::ShowLinesRead(int AValue) {
    FLinesRead = AValue;
    ShowLineCounter();
}

void TFormImportRekening2::ShowTotalLines(int AValue) {
    FTotalLines = AValue;
    ShowLineCounter();
}

void TFormImportRekening2::ShowGauge(int APosition, int AMaximum) {
    Gauge1->setMaximum(std::max(AMaximum, 1));
    // With nothing to count the bar is shown full, 1 of 1. Otherwise the position is held within
    // the range, since setValue ignores a value outside it: 120 of 100 gives 100.
    Gauge1->setValue(AMaximum <= 0 ? 1 : std::clamp(APosition, 0, AMaximum));
}

void TFormImportRekening2::AppendLog(const TImportLogLine& ALine) {
    // A head of a file stands out as in a bulleted list; the lines under it are indented.
    FPendingLog << (ALine.Bullet ? QStringLiteral("\u2022 ") + ALine.Text : ALine.Indented());
}

void TFormImportRekening2::FlushLog() {
    if (FPendingLog.isEmpty()) {
        return;
    }
    // One append per batch: the view lays out only the new lines.
    RichEdit->appendPlainText(FPendingLog.join(QLatin1Char('\n')));
    FPendingLog.clear();
}

void TFormImportRekening2::ShowSummary(const std::vector<TImportLogLine>& ASummary) {
    // Writes out the lines still waiting, so that the log is complete up to here when the summary
    // goes above it.
    FlushLog();
    QStringList lines;
    for (const TImportLogLine& line : ASummary) {
        lines << line.Indented();
    }
    QTextCursor cursor(RichEdit->document());
    cursor.movePosition(QTextCursor::Start);
    // The closing line break keeps the first log line from joining the last line of the summary.
    cursor.insertText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    RichEdit->moveCursor(QTextCursor::Start);
    RichEdit->verticalScrollBar()->setValue(0);
}

void TFormImportRekening2::ShowResult(const QString& AText) {
    pnlResult->setText(AText);
}

void TFormImportRekening2::ShowLogSaved(bool ASaved) {
    btnLog->setVisible(ASaved);
}

void TFormImportRekening2::KeepResponsive() {
    // A few times a second, the first time at once: every call would cost more than the
    // import itself on a long statement.
    if (FSinceRepaint.isValid() && FSinceRepaint.elapsed() < 40) {
        return;
    }
    FlushLog();
    // Painting and timers go on, but clicks and keys wait, so the user cannot act on the dialog
    // halfway through the import.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    FSinceRepaint.start();
}
