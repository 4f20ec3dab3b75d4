#pragma once
// The about box: version, release date and the versions of the pieces the program runs on.
#include <QDialog>

class QLabel;
class QScreen;

// "About Mervalo": the versions of the program, the import library and the spreadsheet
// engine, the years of publication, the screen's resolution and the disclaimer.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    // ADLLVersion: the import library's own version text; AExcelVersion: the engine's.
    TFormAbout(QWidget* AOwner, const QString& ADLLVersion, const QString& AExcelVersion);

    QLabel* lblVersion = nullptr;
    QLabel* lblYears = nullptr;
    QLabel* lblExcelVersion = nullptr;
    QLabel* lblDPI = nullptr;

    // The window moved to a screen of another resolution.
    void FormAfterMonitorDpiChanged(int ANewDPI);

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    bool FScreenHooked = false;
};
