#pragma once
// The dialog "Herinnering": a new reminder or a change of one.
#include "Form_BaseParentDialogForm.h"
#include "Unit_Reminders.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;

// The repetition choice with its value ("Geen", "Wekelijks", "Maandelijks",
// "Jaarlijks"; 0 without repetition, otherwise 1 up to 52, 12 or 20), shared by the
// entry and completion dialogs.
class TRepetitionControls {
public:
    TRepetitionControls(QWidget* AParent);
    QComboBox* cb_Herhaling = nullptr;
    // The read-only value with its up-down arrows.
    QSpinBox* ed_HerhalingValue = nullptr;
    // Limits and enabling for the chosen repetition; an empty or zero value becomes 1.
    void cb_HerhalingSelect();
    void Set(THerhaling AHerhaling, int AValue);
    THerhaling Herhaling() const;
    int Value() const;
};

// "Herinnering": entering a new reminder or changing one.
class TFormReminder : public TFormBaseParentDialog {
    Q_OBJECT
public:
    explicit TFormReminder(QWidget* AOwner = nullptr);

    // Fills the dialog from AReminder (ID, texts, due date, repetition, notice, completion).
    void LoadReminder(const TReminder& AReminder);
    // The dialog for a new reminder with ID AID, due one year after AToday.
    void PrepareNew(uint32_t AID, TDate AToday);
    // Name, due day, repetition, note, notice and "By mail" into AReminder (texts trimmed).
    void SaveReminder(TReminder& AReminder) const;
    void SetID(uint32_t AID);

    void cb_VoltooidClick();
    void cb_VoltooidEnter();
    void spdbtn_DatumClick();
    // Refuses an empty name ("Geen naam voor herinnering!"); keeps the dialog open.
    void accept() override;

    QLineEdit* ed_Naam = nullptr;
    QPlainTextEdit* Memo_Notitie = nullptr;
    QDateEdit* cp_DeadLine = nullptr;
    QToolButton* spdbtn_Datum = nullptr;
    TRepetitionControls Repetition;
    QComboBox* cb_Melding = nullptr;
    QCheckBox* cb_Mail = nullptr;
    QCheckBox* cb_Voltooid = nullptr;
    QLabel* lbl_Voltooid = nullptr;
    QLineEdit* ed_Aantekening = nullptr;
    QString FMemAantekening;
    // The day "Vandaag" picks; today unless a test sets another.
    TDate FToday = 0;
};
