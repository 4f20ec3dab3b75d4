#pragma once
// Small pieces the register editors share.
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QWidget;

// Small pieces the register editors share.

// A label and an edit in row ARow of AGrid (the edit spans ASpan columns from column 1).
QLineEdit* AddEditRow(QGridLayout* AGrid, int ARow, const QString& ACaption, const char* AName,
                      int ASpan = 1);
// Selects the item equal to AText ignoring case (none when absent); an editable combo
// shows AText as it stands. No change signal reaches the form.
void SetComboText(QComboBox* ACombo, const QString& AText);
// Sets an edit's text without a change signal reaching the form.
void SetEditText(QLineEdit* AEdit, const QString& AText);
// Sets a memo's text without a change signal reaching the form.
void SetMemoText(QPlainTextEdit* AMemo, const QString& AText);
class QVBoxLayout;
// The "Extra Info:" row of an editor on APage: a panel named APanelName added to ALayout
// with the caption and the memo, at least AMinimumHeight high.
QPlainTextEdit* AddMemoPanel(QWidget* APage, QVBoxLayout* ALayout, const char* APanelName,
                             int AMinimumHeight);
// Runs AStep; a broken register or grid state (a numbered error) is shown in the
// program's error box instead of leaving the event handler.
void Guarded(const std::function<void()>& AStep);

class QToolButton;
class TFormBaseParent;

// The address rows of an editor: street (AStreetSpan columns), number and box, postcode
// and town, country code and name with the country button, from row AFirstRow on.
struct TAddressEdits {
    QLineEdit* Straat = nullptr;
    QLineEdit* Nr = nullptr;
    QLineEdit* Bus = nullptr;
    QLineEdit* Postcode = nullptr;
    QLineEdit* Woonplaats = nullptr;
    QLineEdit* LandID = nullptr;
    QLineEdit* Land = nullptr;
    QToolButton* SearchCountry = nullptr;
};
TAddressEdits AddAddressRows(QGridLayout* AGrid, int AFirstRow, int AStreetSpan);
// The address edits under the names a form's code and tests know them by.
template <class TForm> void NameAddressEdits(TForm& AForm, const TAddressEdits& A) {
    AForm.edStraat = A.Straat;
    AForm.edNr = A.Nr;
    AForm.edBus = A.Bus;
    AForm.edPostcode = A.Postcode;
    AForm.edWoonplaats = A.Woonplaats;
    AForm.edLandID = A.LandID;
    AForm.edLand = A.Land;
    AForm.SpdBtnSearchCountry = A.SearchCountry;
}
// The country picker on the address's country; true when the code changed.
bool PickCountry(QWidget* AOwner, const TAddressEdits& AAddress);

template <class T> void ShowAddress(const TAddressEdits& A, const T& ARecord) {
    SetEditText(A.Straat, ARecord.Straat());
    SetEditText(A.Nr, ARecord.Nr());
    SetEditText(A.Bus, ARecord.Bus());
    SetEditText(A.Postcode, ARecord.PostCode());
    SetEditText(A.Woonplaats, ARecord.Woonplaats());
    SetEditText(A.LandID, ARecord.LandID());
    SetEditText(A.Land, ARecord.Land());
}
// Street to town trimmed; the country as it stands.
template <class T> void StoreAddress(const TAddressEdits& A, T& ARecord) {
    ARecord.SetStraat(A.Straat->text().trimmed());
    ARecord.SetNr(A.Nr->text().trimmed());
    ARecord.SetBus(A.Bus->text().trimmed());
    ARecord.SetPostCode(A.Postcode->text().trimmed());
    ARecord.SetWoonplaats(A.Woonplaats->text().trimmed());
    ARecord.SetLandID(A.LandID->text());
    ARecord.SetLand(A.Land->text());
}

// The data rows of a base form's grid from column 1 on (ATrim: each cell trimmed).
QList<QStringList> GridDataRows(const TFormBaseParent& AForm, bool ATrim);
// A default sort of a base form: the data rows from column 1 on are put in the order
// ASort gives them, renumbered, and the row of the record that was current (by its ID in
// column 1) is selected again, marked as sorted so the move neither saves nor reloads.
void SortFormRows(TFormBaseParent& AForm, bool ATrim, const std::function<void(QList<QStringList>&)>& ASort);
