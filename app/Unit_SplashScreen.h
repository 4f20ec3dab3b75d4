#pragma once
// The start-up window, which also shows the steps of a closing.
#include "Unit_MessageService.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// The start-up window: the logo, the version and release date, a gauge of the start-up's
// steps and what is being done. Always on top, centred, without window buttons.
// While it lives, a message box first hides it: the box must not stand behind a window
// that stays on top.
class TFormSplashScreen : public QWidget, private IMessageService {
    Q_OBJECT
public:
    TFormSplashScreen();
    ~TFormSplashScreen() override;

    QLabel* lbl_Version = nullptr;
    QLabel* lbl_ReleaseDate = nullptr;
    QProgressBar* Gauge = nullptr;
    QLabel* lbl_VME = nullptr;

    // One step further, drawn at once.
    void Step();
    // The text under the gauge, drawn at once.
    void SetVMEText(const QString& AText);
    // The gauge full, drawn, and the window closed.
    void Finish();

private:
    int Ask(const TMessageRequest& ARequest) override;
    void Redraw();
    IMessageService* FForwardTo = nullptr;
    IMessageService* FInstalledBefore = nullptr;
};
