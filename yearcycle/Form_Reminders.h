#pragma once
// The reminders form "Herinnering & Periodieke Acties".
#include "Form_BaseParent.h"
#include "Unit_Reminders.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTimer;

// "Herinnering & Periodieke Acties": the reminders of the active association, docked
// in the main window. It works on the program's list directly and writes the whole
// file when it closes after a change.
class TFormReminders : public TFormBaseParent {
    Q_OBJECT
public:
    explicit TFormReminders(QWidget* AOwner = nullptr);
    // The list the form shows and changes (the program's); set before the form is shown.
    void SetReminders(TReminders* AReminders) { FReminders = AReminders; }
    ~TFormReminders() override;

    void FillStringGrid() override;
    void LoadExtraData(int ARow) override;
    bool GridCellEditable(int ACol, int ARow) const override;
    void SetColumnWidths() override;

    void spdbtn_AddLineClick();
    void spdbtn_EditClick();
    void spdbtn_DeleteClick();
    void Popup_VoltooiClick();
    void ShowResterendeTijd(const TReminder* AReminder);
    static int Notification2Index(const TReminder& AReminder) { return ::Notification2Index(AReminder); }
    static void Index2Notification(int AIndex, TAlertUnit& AAlert, uint32_t& AValue) {
        ::Index2Notification(AIndex, AAlert, AValue);
    }

    // The reminder on the grid's current row; nullptr when the row shows none.
    TReminder* CurrentReminder() const;
    bool SaveFlag() const { return FSaveFlag; }
    // Writes the list when it changed; an error is shown, the flag then stays set.
    void SaveIfChanged();

    // How the dialogs run and what time it is; tests answer the dialogs and fix the clock.
    std::function<int(QDialog& ADialog)> ExecDialog;
    std::function<TDateTime()> Clock;

    QToolButton* spdbtn_Edit = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblAantal = nullptr;
    QCheckBox* cb_ShowAll = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lbl_ResterendeTijd = nullptr;
    QLabel* lbl_Notificatie = nullptr;
    QAction* Popup_Voltooi = nullptr;
    QTimer* Timer = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void SaveDataToMemory() override { SaveIfChanged(); }
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void BuildPanels();
    void FormShow();
    void TimerTimer();
    void SelectReminder(const TReminder* AReminder);
    void StringGridDrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                            TGridDrawState AState);
    TDateTime Moment() const { return Clock ? Clock() : Now(); }

    TReminders* FReminders = nullptr;
    bool FSaveFlag = false;
    QVector<int> FDesignWidths;
};
