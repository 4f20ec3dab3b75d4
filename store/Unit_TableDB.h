#pragma once
// The rules every table reader and writer of the workbooks shares.
#include "Unit_Currency.h"
#include "Unit_DateTime.h"
#include "Unit_Excel.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

// The rules every table reader and writer of the year's workbooks shares: one array read
// of a sheet's used area, one array write of a table body, one formula per column, the
// missing-sheet and missing-table boxes, progress steps and the modified mark.

inline const QString cMainDataFileName = QStringLiteral("DB_MainData.xlsx");
inline const QString cBetalingsOverzichtFileName = QStringLiteral("DB_BetalingsOverzicht.xlsx");

// What a writer does beside its workbook. The central save connects these to the
// progress dialog and the modified-workbook list; tests record them.
class TTableDBHooks {
public:
    virtual ~TTableDBHooks() = default;
    // One step of the progress dialog's first bar, when a dialog is open.
    virtual void ProgressStep() {}
    // The workbook has changes to be saved.
    virtual void AddToWorkBookList(const Workbook& /*AWorkbook*/) {}
    // A load is ending with an error: the progress dialog goes before the error is shown.
    virtual void CloseProgress() {}
};

// The error box with one Close button.
void ShowErrorBox(const QString& AText);
void ShowWarningBox(const QString& AText);
// An information box; nothing for an empty text.
void ShowInformationBox(const QString& AText);

// "Tab "<sheet>" bestaat niet in <file>".
QString MissingSheetText(const QString& ASheet, const QString& AFileName = cMainDataFileName);
// "Tabel <tbl> no longer defined in Excel File <file>!?" CR "Data could not be saved."
QString MissingTableText(const QString& ATable, const QString& AFileName = cMainDataFileName);

// The sheet named exactly ASheet (case included); without one the missing-sheet box is
// shown, with APrefix in front of its text, and the answer is empty.
std::optional<Worksheet> CheckedSheet(const Workbook& AWorkbook, const QString& ASheet,
                                      const QString& APrefix = QString(),
                                      const QString& AFileName = cMainDataFileName);
// "Error saving <sheet>!" CR, the prefix of the lot-type, lot and invoice writers.
QString ErrorSavingPrefix(const QString& ASheet);

// The table named ATable of the sheet; without one the box AMissingText is shown.
std::optional<ListObject> CheckedTable(const Worksheet& ASheet, const QString& ATable,
                                       const QString& AMissingText);

// A sheet's used area from A1, read in one call and addressed with sheet row and column
// numbers. Cells outside the area read empty. The conversions are those of the cell
// kinds: a value that cannot be converted raises the conversion error, in Dutch, with
// the workbook, sheet, row and column of the cell in front of it.
class TSheetValues {
public:
    explicit TSheetValues(const Worksheet& ASheet);
    // The used area up to the last row and column of the table ATable: what a user put
    // below or beside a table is not table data. The whole used area without the table.
    TSheetValues(const Worksheet& ASheet, const QString& ATable);
    // The body of ATable, its first data row as row 1; messages name the sheet's rows.
    explicit TSheetValues(const ListObject& ATable);
    explicit TSheetValues(VariantArray AValues) : FValues(std::move(AValues)) {}

    int RowCount() const { return std::min(FValues.RowCount(), FRowLimit); }
    int ColumnCount() const { return std::min(FValues.ColumnCount(), FColumnLimit); }
    const Variant& Cell(int ARow, int AColumn) const;

    QString Text(int ARow, int AColumn) const { return Cell(ARow, AColumn).ToString(); }
    QString Trimmed(int ARow, int AColumn) const { return Text(ARow, AColumn).trimmed(); }
    bool IsBlank(int ARow, int AColumn) const { return Trimmed(ARow, AColumn).isEmpty(); }
    // A blank cell (an empty text included) reads 0.
    int Integer(int ARow, int AColumn) const;
    int64_t Integer64(int ARow, int AColumn) const;
    double Number(int ARow, int AColumn) const;
    Currency Amount(int ARow, int AColumn) const;
    // Cut to the whole day; a day before the first day of the calendar is refused.
    TDate Date(int ARow, int AColumn) const;
    bool Boolean(int ARow, int AColumn) const;

    // Where a cell is, for a message: "DB_MainData.xlsx, blad "Facturen", rij 12,
    // kolom I (Factuurbedrag)"; the column part without AColumn.
    QString Place(int ARow, int AColumn = 0) const;
    // Raises EConvertError with the place of the cell in front of AText.
    [[noreturn]] void Refuse(int ARow, int AColumn, const QString& AText) const;
    // The sheet row number of row ARow.
    int SheetRow(int ARow) const { return ARow + FRowOffset; }

private:
    template <class TConvert> auto Converted(int ARow, int AColumn, TConvert AConvert) const;
    VariantArray FValues;
    Variant FEmpty;
    QString FFile;
    QString FSheet;
    int FRowOffset = 0;
    int FColumnOffset = 0;
    int FRowLimit = MaxExcelRows;
    int FColumnLimit = MaxExcelColumns;
    // The header of each column of the table the values belong to (from its first column).
    QStringList FHeaders;
    int FFirstTableColumn = 0;
};

// The sheet row of each key a reader met, by its case-folded text.
using TKeyRows = QHash<QString, int>;
// Raises when the key in (ARow, AColumn) stood in an earlier row too, naming both rows: a
// second record under one key would push the first out of its list unseen.
void CheckUniqueKey(TKeyRows& ASeen, const TSheetValues& AValues, int ARow, int AColumn,
                    const QString& AKeyName);

// What the user does after mending a table of the year's workbooks.
inline const QString cReopenAssociation = QStringLiteral("open de vereniging opnieuw");

// A table's header names, in order, against the names a reader expects there: a column a
// user deleted, added or moved would shift every later field, and the writers write by
// position, so the load stops before anything is read with a message naming the column,
// the table, the sheet and the workbook, and ARemedy. Names compare trimmed and without
// regard to case.
void CheckTableHeaders(const ListObject& ATable, const QStringList& AExpected,
                       const QString& ARemedy = cReopenAssociation);
// The same for the table ATable of ASheet, when the sheet has it.
void CheckTableHeaders(const Worksheet& ASheet, const QString& ATable, const QStringList& AExpected,
                       const QString& ARemedy = cReopenAssociation);

// Rows of ATable's body (sheet row numbers) that hold a typed value but no key in any of
// AKeyColumns (table column numbers): the reader cannot take them into its keyed list.
// Computed cells do not count as data.
std::vector<int> UnkeyedRows(const ListObject& ATable, const std::vector<int>& AKeyColumns);
// The warning a reader shows for such rows: the workbook, sheet and rows, and that the rows
// stay in the file.
void ReportUnkeyedRows(const ListObject& ATable, const std::vector<int>& ARows, const QString& AKeyName);
// Its text; empty without rows.
QString UnkeyedRowsText(const ListObject& ATable, const std::vector<int>& ARows, const QString& AKeyName);
// The same for the rows of table ATable of ASheet without a key in its first column.
void ReportUnkeyedRows(const Worksheet& ASheet, const QString& ATable, const QString& AKeyName);
// The values of those rows, as wide as the table, for a writer to put back after its own.
VariantArray RowsOf(const ListObject& ATable, const std::vector<int>& ARows);
// The header texts of ATable's columns, in order.
QStringList HeaderNames(const ListObject& ATable);
// ARows, read under the headers AFrom, laid out under the headers ATo: each value goes to
// the column of the same header (letter case aside); a column ATo has and AFrom had not
// stays blank, and the values of a column ATo no longer has are dropped.
VariantArray UnderHeaders(const VariantArray& ARows, const QStringList& AFrom, const QStringList& ATo);
// ABlock with ARows below it (ARows as wide as the table: cut or padded to ABlock's width).
VariantArray WithRowsBelow(const VariantArray& ABlock, const VariantArray& ARows);

// The width of the sheet's table, which says how its columns are laid out: the table's
// own column count, so that a stray cell beside the table cannot change the layout; the
// used width of AValues when the sheet has no such table.
int TableWidth(const Worksheet& ASheet, const QString& ATable, const TSheetValues& AValues);

// The engine, like Excel, takes one leading "'" of a text written as the mark of a text
// and drops it: these give the value, or the block, with such a text marked once more,
// so that it reads back as it was.
Variant TextValue(const QString& AText);
VariantArray KeepLeadingApostrophes(VariantArray ABlock);

// Cell values as the writers put them; the Blank forms give an empty text for 0.
Variant BlankText();
Variant DateValue(TDate ADate);
Variant DateOrBlank(TDate ADate);
Variant AmountOrBlank(Currency AValue);
Variant IntegerOrBlank(int64_t AValue);

// The sheet and table a writer writes.
struct TTableWrite {
    Worksheet Sheet;
    ListObject Table;
    // The rows of the old body without a key (UnkeyedRows), to be written after the list's.
    VariantArray Unkeyed;
};
// The writer's first steps: the sheet (APrefix before its missing-sheet text), the table,
// the rows without a key in AKeyColumns kept aside, its data body deleted and one progress
// step. Empty when the sheet or table is missing (reported, nothing changed).
std::optional<TTableWrite> BeginTableWrite(const Workbook& AWorkBook, const QString& ASheet,
                                           const QString& ATable, TTableDBHooks& AHooks,
                                           const QString& APrefix = QString(),
                                           const std::vector<int>& AKeyColumns = {});

// Empties the table's data body when it has one and leaves the table with its header
// only. Cells below the table stay where they are: a note a user put under a table is
// not table data.
void DeleteDataBody(const ListObject& ATable);
// Writes ABlock under the header row of ATable (at AFirstRow, column 1) in one call, every
// text as it is (KeepLeadingApostrophes), and makes the table span exactly the header and
// the written rows (and at least its own columns). Cells below the table in its columns
// move down only as far as the grown table needs. Nothing is written for an empty block,
// and the table is left with its header only.
void WriteTableBlock(const Worksheet& ASheet, const ListObject& ATable, int AHeaderRow,
                     const VariantArray& ABlock);
// Makes table columns AFirst .. AEnd - 1 (the table starting in sheet column 1) carry
// exactly ANames, in order; answers the column after them. Nothing changes when they
// already do. Otherwise they are deleted and inserted as whole sheet columns, so that
// what stands beside the table moves along with it and nothing there is overwritten.
int RebuildNamedColumns(const Worksheet& ASheet, const ListObject& ATable, int AFirst, int AEnd,
                        const QStringList& ANames);
// Assigns AFormula to the whole data body of table column AColumn (1-based), when the
// table has rows.
void SetColumnFormula(const ListObject& ATable, int AColumn, const QString& AFormula);

// A table column name as it goes into a structured reference: plain when it is only
// letters, digits and "_", otherwise escaped and in its own brackets ("[Lift '[A']]").
QString StructuredColumn(const QString& AName);

// Moves every entry of ASource into the emptied ATarget, in order; used to commit a
// register that was read in full into a fresh list.
template <typename TList> void ReplaceEntries(TList& ATarget, TList& ASource) {
    std::vector<std::pair<QString, decltype(ASource.Extract(0))>> entries;
    entries.reserve(size_t(ASource.Count()));
    for (int i = ASource.Count() - 1; i >= 0; --i) {
        QString key = ASource.Strings(i);
        entries.emplace_back(std::move(key), ASource.Extract(i));
    }
    ATarget.Clear();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        ATarget.AddObject(it->first, std::move(it->second));
    }
}
