#pragma once
// The statement import window of the current and the savings account.
#include "Unit_ImportRekening.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>
#include <memory>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QPlainTextEdit;

// "Import Zichtrekening" / "Import Spaarrekening": the modal dialog that runs one
// statement import (TImportRekening) when it is first shown and shows its progress,
// result and log.
class TFormImportRekening2 : public QDialog, private IImportRekeningView {
    Q_OBJECT
public:
    TFormImportRekening2(TMVBankDLL& ADLL, IExcelApplication* AExcel, TRekeningList& AAccount,
                         TTypeRekening ARekeningType, const QString& ABank, QWidget* AOwner = nullptr);
    ~TFormImportRekening2() override;

    TImportRekening& Run() { return *FRun; }
    TTypeRekening RekeningType() const { return FRun->RekeningType(); }
    int LinesImported() const { return FRun->LinesImported(); }
    int ValidLines() const { return FRun->ValidLines(); }
    TDate LatestDate() const { return FRun->LatestDate(); }
    bool Finished() const { return FFinished; }
    // Runs the import (once; a second call does nothing).
    void ImportFiles();
    // Opens the saved log with the desktop's viewer for text (no shell).
    void ShowLogFile();

    QFrame* pnlHeader = nullptr;
    QLabel* lblHeader = nullptr;
    QLabel* lblVME = nullptr;
    QLabel* lblInfo1 = nullptr;
    QFrame* pnlFile = nullptr;
    QLabel* lblFile = nullptr;
    QProgressBar* GaugeFile = nullptr;
    QLabel* lblLines = nullptr;
    QProgressBar* Gauge1 = nullptr;
    // The log, as plain text: a long statement writes tens of thousands of lines, which a
    // rich-text document would lay out for seconds on end.
    QPlainTextEdit* RichEdit = nullptr;
    QLabel* pnlResult = nullptr;
    QPushButton* btnLog = nullptr;
    QPushButton* btnOk = nullptr;
    QStatusBar* StatusBar = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void ShowHeader(const QString& AText) override;
    void ShowStatus(const QString& AText) override;
    void ShowFileProgress(int AIndex, int ACount) override;
    void ShowLinesRead(int AValue) override;
    void ShowTotalLines(int AValue) override;
    void ShowGauge(int APosition, int AMaximum) override;
    void AppendLog(const TImportLogLine& ALine) override;
    void ShowSummary(const std::vector<TImportLogLine>& ASummary) override;
    // Writes the lines gathered since the last time into the log.
    void FlushLog();
    void ShowResult(const QString& AText) override;
    void ShowLogSaved(bool ASaved) override;
    void KeepResponsive() override;
    void ShowLineCounter();

    std::unique_ptr<TImportRekening> FRun;
    bool FStarted = false;
    bool FFinished = false;
    int FLinesRead = 0;
    int FTotalLines = 0;
    QElapsedTimer FSinceRepaint;
    QStringList FPendingLog;
};
