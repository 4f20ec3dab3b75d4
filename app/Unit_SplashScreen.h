#pragma once
#include <QWidget>

class QLabel;
class QProgressBar;

// The start-up window: the logo, the version and release date, a gauge of the start-up's
// steps and what is being done. Always on top, centred, without window buttons.
class TFormSplashScreen : public QWidget {
    Q_OBJECT
public:
    TFormSplashScreen();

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
    void Redraw();
};
