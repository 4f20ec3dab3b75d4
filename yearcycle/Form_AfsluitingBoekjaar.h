#pragma once
// The dialog "Nieuw Boekjaar" of the provisional closing.
#include "Unit_DateTime.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// "Nieuw Boekjaar": the current period and the end of the next one, whose start is fixed
// on the day after the current end.
class TFormAfsluitingBoekjaar : public QDialog {
    Q_OBJECT
public:
    explicit TFormAfsluitingBoekjaar(QWidget* AParent = nullptr);

    void SetVMENaam(const QString& AValue);
    void SetOVR1(TDate AValue);
    void SetAFS1(TDate AValue);
    // Also the earliest end the picker takes.
    void SetOVR2(TDate AValue);
    // A date before the new start is not taken.
    void SetAFS2(TDate AValue);
    TDate AFS2() const;

    QPushButton* btnEenJaar = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void EenJaarClick();

    QLabel* lblHeader = nullptr;
    QLineEdit* edOVR1 = nullptr;
    QLineEdit* edAFS1 = nullptr;
    QLineEdit* edOVR2 = nullptr;
    QDateEdit* DateTimePicker_AFS2 = nullptr;
    TDate FOVR2 = 0;
};
