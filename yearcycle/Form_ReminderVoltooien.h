#pragma once
// The dialog "Reminder Voltooien" that completes a reminder.
#include "Form_Reminder.h"

class QGroupBox;

// "Reminder Voltooien": completing a reminder and, for one that repeats, setting up
// its next occurrence.
class TFormReminderVoltooien : public TFormBaseParentDialog {
    Q_OBJECT
public:
    explicit TFormReminderVoltooien(QWidget* AOwner = nullptr);

    // Fills the dialog for completing AReminder; a repeating one proposes its next due day.
    void LoadReminder(const TReminder& AReminder);
    bool NieuweHerinneringTonen() const { return FNieuweHerinneringTonen; }
    void cb_NieuweHerinneringClick();

    QLabel* lbl_Naam = nullptr;
    QLabel* lbl_Datum = nullptr;
    QLineEdit* ed_Aantekening = nullptr;
    QGroupBox* pnl_NieuweHerinnering = nullptr;
    TRepetitionControls Repetition;
    QDateEdit* cp_DeadLine = nullptr;
    QPlainTextEdit* Memo_Notitie = nullptr;
    QCheckBox* cb_NieuweHerinnering = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    bool FNieuweHerinneringTonen = true;
    bool FShortened = false;
};
