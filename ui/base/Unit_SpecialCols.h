#pragma once
// The select, date and combo columns of a grid and their pickers.
#include "UnitConstants.h"

#include <QColor>
#include <QMap>
#include <QString>
#include <QVector>
#include <functional>

class QWidget;
class TFormBaseParent;

// Makes the picker form of a select column, owned by AOwner.
using TBaseFormClass = std::function<TFormBaseParent*(QWidget* AOwner)>;

// The per-column rules of an editable grid, keyed by grid column. A keyed rule
// takes each column once (a second add raises EMervaloError); the list rules
// accept repeats.
class TSpecialCols {
public:
    void Clear();

    void AddNumCol(int ACol, TNumType ACategory);
    bool IsNumCol(int ACol) const { return FNumericCols.contains(ACol); }
    bool IsNumCol(int ACol, TNumType& ACategory) const;
    void AddReadOnlyCol(int ACol, bool ASetGray);
    bool IsReadOnlyCol(int ACol) const { return FReadOnlyCols.contains(ACol); }
    bool IsReadOnlyCol(int ACol, bool& ASetGray) const;
    void AddMandatoryCol(int ACol) { FMandatoryCols.append(ACol); }
    void AddUniqueCol(int ACol) { FUniqueCols.append(ACol); }
    bool IsUniqueCol(int ACol) const { return FUniqueCols.contains(ACol); }
    void AddStrSortCol(int ACol) { FStrSortCols.append(ACol); }
    bool IsStrSortCol(int ACol) const { return FStrSortCols.contains(ACol); }
    void AddDateCol(int ACol) { FDateCols.append(ACol); }
    bool IsDateCol(int ACol) const { return FDateCols.contains(ACol); }
    void AddComboCol(int ACol, bool AReadOnly);
    bool IsComboCol(int ACol) const { return FComboCols.contains(ACol); }
    bool IsComboCol(int ACol, bool& AReadOnly) const;
    void AddSelectCol(int ACol, TBaseFormClass AForm);
    bool IsSelectCol(int ACol) const { return FSelectCols.contains(ACol); }
    bool IsSelectCol(int ACol, TBaseFormClass& AForm) const;
    void AddColorCol(int ACol, const QColor& ABackGroundColor);
    bool IsColorCol(int ACol) const { return FColorCols.contains(ACol); }
    bool IsColorCol(int ACol, QColor& ABackGroundColor) const;
    void AddRestrictedCol(int ACol, const TCharset& ACharSet);
    bool IsRestrictedCol(int ACol, TCharset& ACharSet) const;
    void AddMaxLengthCol(int ACol, int AMaxLength);
    bool IsMaxLengthCol(int ACol, int& AMaxLength) const;
    // The grey flag of a read-only column; true for a column that is not read-only.
    bool SetReadOnlyCellGray(int ACol) const;

    const QVector<int>& UniqueCols() const { return FUniqueCols; }
    const QVector<int>& MandatoryCols() const { return FMandatoryCols; }

private:
    QMap<int, TNumType> FNumericCols;
    QMap<int, bool> FReadOnlyCols;
    QVector<int> FMandatoryCols;
    QVector<int> FUniqueCols;
    QVector<int> FStrSortCols;
    QMap<int, TCharset> FRestrictedCols;
    QVector<int> FDateCols;
    QMap<int, bool> FComboCols;
    QMap<int, TBaseFormClass> FSelectCols;
    QMap<int, QColor> FColorCols;
    QMap<int, int> FMaxLengthCol;
};

// The cells a row check reads, without any widget.
struct TGridCells {
    int ColCount = 0;
    int RowCount = 0;
    int FixedRows = 1;
    int FixedCols = 1;
    std::function<QString(int ACol, int ARow)> Cell;
};

// The check of row ARow before it may be left: a blank row, then the unique
// columns (repeats ignore case and surrounding spaces, compared with every other
// data row), then the mandatory columns. AErrCol names the failing column.
TRCC RowIsValid(const TGridCells& ACells, const TSpecialCols& ARules, int ARow, int& AErrCol);
// The message of a row error; empty for RCC_Ok and a blank row.
QString RCCErrMessage(TRCC AErrID, const QString& AValue, const QString& AColTitle);

// A numeric cell as it is shown when not being typed in: amounts with two
// decimals (AZeroEmpty: an amount of 0 shows empty), other kinds without
// leading zeros.
QString NumericDisplayText(const QString& AText, TNumType AType, bool AZeroEmpty);
// A numeric cell prepared for typing: an amount as its plain number, other kinds
// without leading zeros.
QString NumericEditText(const QString& AText, TNumType AType);
// Cell AText of column ACol as the register takes it, for telling a change from none: a
// whole number as its value, an empty one as 0 (the registers store it so, and show a 0 as
// an empty cell); any other text as it is.
QString StoredCellText(const TSpecialCols& ARules, int ACol, const QString& AText);
// A text pasted into a numeric cell is taken only when it is a number of the kind.
bool PasteAllowedInNumCol(const QString& AText, TNumType AType);
// The character and length rules of typing, applied to a whole text (a paste):
// false when any character would be refused or the text is too long.
bool TextPassesCellRules(const TSpecialCols& ARules, int ACol, const QString& AText);
// The confirmation word of a deleted row: the title without its plural ending.
QString SingularTitle(const QString& ATitle);
