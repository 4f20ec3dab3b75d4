#pragma once
// The country picker "Lijst van Landen".
#include "Unit_Countries.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QMenu;
class QPushButton;
class TStringGrid;

// The modal picker "Lijst van Landen". The caller keeps the country list and owns it.
class TFormCountries : public QDialog {
    Q_OBJECT
public:
    explicit TFormCountries(QWidget* AParent = nullptr);

    void SetCountries(const TCountryList* ACountries);
    QString CountryID() const { return FCountryID; }
    QString CountryName() const { return FCountryName; }
    // Selects the country of AValue (the user's own country when empty, "BE" when not
    // found) and centres its row.
    void SetCountryID(const QString& AValue);
    // The code an empty value stands for; the user's own country unless a test sets one.
    void SetUserCountry(const QString& ACode) { FUserCountry = ACode; }

    TCountry* FindCountry(const QString& AID) const;
    // The next country whose name starts with the search text, after the selected row,
    // wrapping to the first.
    void Search(const QString& AText);
    // A double click on a cell: chooses unless in the first column.
    void DoubleClickCell(int ACol, int ARow);
    // Sorts the rows in natural order of column ACol.
    void SortOnColumn(int ACol);

    TStringGrid* Grid() const { return StringGrid; }
    QList<QPushButton*> QuickPickButtons() const { return FQuickPick; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void UpdateQuickPick();
    // Scrolls so that ARow stands in the middle of the rows the grid shows.
    void ShowRowInTheMiddle(int ARow);
    void Choose();

    int FSortCol = 0;
    QString FCountryID;
    QString FCountryName;
    QString FUserCountry;
    const TCountryList* FCountries = nullptr;
    TStringGrid* StringGrid = nullptr;
    QLineEdit* edSearch = nullptr;
    QList<QPushButton*> FQuickPick;
    QMenu* PopupMenu = nullptr;
};

// The first data row from AStartRow (at least row 1) whose cell in ACol starts with
// AText ignoring case; -1 when none.
int FindRowNumber(const TStringGrid* AStringGrid, const QString& AText, int ACol, int AStartRow);

// The calling protocol of the forms with a country field: the picker on ACountries, set
// to ACode, centred; on OK ACode and AName take the choice. Without a list (its
// workbook could not be read) no picker opens and the answer is false.
bool ChooseCountry(QWidget* AOwner, const TCountryList* ACountries, QString& ACode, QString& AName);
