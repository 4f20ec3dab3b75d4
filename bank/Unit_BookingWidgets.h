#pragma once
// The widgets the booking dialogs share.
#include "UnitConstants.h"

#include <QObject>

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The parts the booking dialogs share: the required-field colour, the date row with
// its year buttons and the amount box that shows the plain number while edited.

// The party a kind box of the booking dialogs names by its place: "Eigenaar", "Leverancier"
// and, where the box offers it, "Grootboek"; no place (-1) names none (tpOnbekend).
TCharacter PartyOfKindIndex(int AIndex);

// Empty required fields take the light-blue warning background.
void MarkRequiredBox(QWidget* ABox, bool AEmpty);

// A date picker in "d/M/yyyy" with "OVR", "AFS" (the active year's first and last day)
// and "Vandaag" beside it (named "btnOVR", "btnAFS", "btnVandaag"), which Enter never
// presses.
QHBoxLayout* BuildDateRow(QWidget* AParent, QDateEdit*& ADate);

// The dialog's title line above its fields: bold and somewhat larger.
QLabel* TitleLabel(QWidget* AParent, const QString& AText);

// "Annuleren" and "Bekrachtigen" at the right of a row; Enter in a field of the dialog
// presses "Bekrachtigen".
QHBoxLayout* BuildConfirmRow(QWidget* AParent, QPushButton*& ACancel, QPushButton*& AOk);
// "OK" and "Cancel" at the right of a row; Enter presses "OK".
QHBoxLayout* BuildOkCancelRow(QWidget* AParent, QPushButton*& AOk, QPushButton*& ACancel);

// Keeps the amount of an amount box: plain text while focused, the money format after;
// Enter moves the focus to ANext. A text that does not read as an amount raises the
// conversion error and the amount stays.
class TAmountBox : public QObject {
public:
    TAmountBox(QLineEdit* ABox, QWidget* ANext);
    Currency Value() const { return FValue; }
    void SetValue(Currency AValue);
    // Reads the typed text (as leaving the box does).
    void Commit();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QLineEdit* FBox;
    QWidget* FNext;
    Currency FValue;
};
