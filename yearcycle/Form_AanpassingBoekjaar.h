#pragma once
// The dialog "Boekjaar" that changes the last fiscal year's period.
#include "Unit_DateTime.h"

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;

// "Boekjaar": the last year's period changed; the start only while the association has
// one year.
class TFormAanpassingBoekjaar : public QDialog {
    Q_OBJECT
public:
    explicit TFormAanpassingBoekjaar(QWidget* AParent = nullptr);

    // The current period, and the bounds the year's data set (0: none).
    void Setup(TDate AOVR, TDate AAFS, bool AStartChangeable, TDate AMaxStart, TDate AMinEnd);
    TDate OVR2() const;
    TDate AFS2() const;

    QPushButton* btnEenJaar = nullptr;
    QDateEdit* DateTimePicker_OVR2 = nullptr;
    QDateEdit* DateTimePicker_AFS2 = nullptr;

private:
    void UpdateEenJaar();

    QLineEdit* edOVR1 = nullptr;
    QLineEdit* edAFS1 = nullptr;
    QLineEdit* edOVR2 = nullptr;
};
