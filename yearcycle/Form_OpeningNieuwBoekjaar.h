#pragma once
// The form "Aanmaken Eerste Boekjaar": an association's first fiscal year.
#include "Form_BaseParent.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "Aanmaken Eerste Boekjaar": the opening balances of both bank accounts and every
// owner's working capital of an association's first year, docked in the main window.
// Leaving it in any way but "Annuleren" stores what was typed (in memory; the central
// save writes it).
class TFormOpeningBoekjaar : public TFormBaseParent {
    Q_OBJECT
public:
    explicit TFormOpeningBoekjaar(QWidget* AOwner = nullptr);

    void FillStringGrid() override;
    void SaveDataToMemory() override;
    void SetColumnWidths() override;

    void spdBtn_SumClick();
    void BitBtnBekrachtigenClick();
    void BitBtnAnnulerenClick();

    QLabel* lblRekNrZicht = nullptr;
    QLabel* lblNaamZicht = nullptr;
    QLineEdit* edSaldoZicht = nullptr;
    QPushButton* spdBtn_Sum = nullptr;
    QLabel* lblRekNrSpaar = nullptr;
    QLabel* lblNaamSpaar = nullptr;
    QLineEdit* edSaldoSpaar = nullptr;
    QPushButton* BitBtnBekrachtigen = nullptr;
    QPushButton* BitBtnAnnuleren = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // An account edit while it has the focus shows a plain number (empty for 0); after it
    // the amount as currency text.
    void EditEnter(QLineEdit* AEdit);
    void EditExit(QLineEdit* AEdit);
    bool FSaveData = true;
};
