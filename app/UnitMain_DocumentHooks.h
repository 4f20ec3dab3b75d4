#pragma once
// What a document run asks of the main window (progress, status, the run's end).
#include "UnitMain.h"
#include "Unit_DocumentToolkit.h"

#include <QCoreApplication>

// A document run's effects on the main window: the status bar and the main gauge, with
// the window repainted between steps (user input waits until the run ends).
class TMainDocumentHooks : public TDocumentHooks {
public:
    explicit TMainDocumentHooks(TFormMain& AMain) : FMain(AMain) {}
    void ProgressStep() override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
    void MainGaugeStep() override { FMain.Addprogress(); }
    void ShowStatus(int APanel, const QString& AText) override { FMain.SetStatusText(APanel, AText); }

private:
    TFormMain& FMain;
};
