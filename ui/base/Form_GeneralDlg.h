#pragma once
// The progress window of a long operation.
#include "Unit_DateTime.h"

#include <QDialog>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;

// The always-on-top progress window of a long operation of the main thread: a
// header, title and subtitle, information lines, two gauges (the first mirrored
// on the main window's progress bar), a remaining-time estimate counting down
// each second and an Abort button that raises GlobalAbort. While it is shown no
// other command of the main window can start.
class TFormGeneralDlg : public QDialog {
    Q_OBJECT
public:
    // The plain construction: the gauges keep their layout values (maximum 8).
    explicit TFormGeneralDlg(QWidget* AOwner = nullptr);
    // With AWithVme the title and subtitle name the active association and its
    // active fiscal year; both gauges start at 0, gauge 2 and Abort hidden.
    TFormGeneralDlg(QWidget* AOwner, bool AWithVme);
    ~TFormGeneralDlg() override;

    QString Header() const;
    void SetHeader(const QString& AText);
    void SetGauge1Info(const QString& AText);
    void SetTitle(const QString& AText);
    void SetSubTitle(const QString& AText);
    int MaxValue1() const;
    void SetMaxValue1(int AValue);
    void SetMaxValue2(int AValue);
    int Progress1() const;
    void SetProgress1(int AValue);
    int Progress2() const;
    void SetProgress2(int AValue);

    void UpdateProgressbar(int AIndex, int AValue);
    void UpdateProgressBar1();
    void UpdateProgressBar2();
    void WriteTimeInfo(TDateTime AStartTime, int AValue, int AMax);
    // The estimate, in milliseconds, of WriteTimeInfo with the elapsed time given.
    static int64_t RemainingMs(double AElapsedDays, int AValue, int AMax);
    int64_t RemainingTimeMs() const { return FTimeMs; }
    void Timer1Timer();
    void GlobalAbortButtonaClick();

    QFrame* pnlHeader = nullptr;
    QLabel* lblVME = nullptr;
    QLabel* lblInfo1 = nullptr;
    QLabel* lblInfo3 = nullptr;
    QLabel* lblGauge1Info = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QProgressBar* Gauge2 = nullptr;
    QLabel* lblInfo4 = nullptr;
    QPushButton* GlobalAbortButton = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanels[3];
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;

private:
    void ShowRemaining();
    int64_t FTimeMs = 0;
    bool FBlocking = false;
};

// The progress dialog of the running long operation, nullptr when none.
extern TFormGeneralDlg* GeneralDlg;
// The user asked the running operation to stop.
extern bool GlobalAbort;

// A time span as the locale shows a time of day (hours, minutes, seconds); a
// negative span shows with a leading "-".
QString TimeSpanText(int64_t AMilliseconds);
