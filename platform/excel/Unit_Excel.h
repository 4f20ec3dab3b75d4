#pragma once
// The spreadsheet engine: workbooks, sheets, ranges and tables over real .xlsx files.
#include "Unit_ExcelErrors.h"
#include "Unit_Variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// Excel's automation objects over real .xlsx files. Handles (Workbook, Worksheet,
// Range, ...) are small values that point into the open workbook; a handle used
// after its workbook closed raises EExcelNotOpen. Rows and columns count from 1.

struct TWorkbookData;
struct TSheetData;
struct TTableData;
class Workbook;
class Worksheet;
class RangeInterior;
class RangeFont;
class RangeHyperlinks;
class ListRows;
class ListColumns;
class Range;
class ListObject;

// Largest sheet, as the file format allows.
constexpr int MaxExcelRows = 1048576;
constexpr int MaxExcelColumns = 16384;

// "A" for 1, "AB" for 28; "A1"-style addresses of cells and blocks.
QString ColumnLetters(int AColumn);
QString CellAddress(int ARow, int AColumn);
// Parses "B3", "$B$3", "A1:C9" into (row, column) pairs; false for anything else.
bool ParseCellAddress(const QString& AText, int& ARow, int& AColumn);
bool ParseRangeAddress(const QString& AText, int& ARow1, int& AColumn1, int& ARow2, int& AColumn2);

// A table column name made safe inside a structured reference ("A[1]" -> "A'[1']").
QString EscapeStructuredName(const QString& AName);

// True when another open of the file holds its lock, or the file cannot be opened
// at all (a missing file counts as locked).
bool FileIsLockedByOther(const QString& APath);

struct TOpenOptions {
    QString FileName;
    QString Password;
    bool ReadOnly = false;
    int CorruptLoad = 0;
    bool IgnoreReadOnlyRecommended = false;
};

// One hyperlink of a sheet: Address is the external target (a file path or URL), or
// "" for a link inside the workbook, whose place is SubAddress ("Index!B7").
struct Hyperlink {
    QString Anchor; // "A5"
    QString Address;
    QString SubAddress;
    QString TextToDisplay;
    QString ScreenTip;
    enum TType { hlRange = 0, hlShape = 1 } Type = hlRange;
};

class Range {
public:
    Range(std::shared_ptr<TWorkbookData> AWorkbook, std::shared_ptr<TSheetData> ASheet, int ARow1,
          int AColumn1, int ARow2, int AColumn2);

    ::Worksheet Worksheet() const;
    int Row() const { return FRow1; }
    int Column() const { return FColumn1; }
    int LastRow() const { return FRow2; }
    int LastColumn() const { return FColumn2; }
    int RowCount() const { return FRow2 - FRow1 + 1; }
    int ColumnCount() const { return FColumn2 - FColumn1 + 1; }
    ::Range Rows(int AIndex) const;    // one row of the range, 1-based
    ::Range Columns(int AIndex) const; // one column of the range, 1-based
    bool IsEntireColumns() const { return FRow1 == 1 && FRow2 == MaxExcelRows; }
    bool IsEntireRows() const { return FColumn1 == 1 && FColumn2 == MaxExcelColumns; }
    QString Address() const;                    // "A1" or "A1:C3"
    ::Range Cells(int ARow, int AColumn) const; // relative to the range's top-left cell
    ::Range Offset(int ARows, int AColumns) const;
    ::Range Resize(int ARows, int AColumns) const;

    // The top-left cell's value (dates come back as dates).
    Variant Value() const;
    // Every cell of the range in one array (RowCount x ColumnCount).
    VariantArray Values() const;
    // The cells of the range that the sheet holds, row by row and left to right, with
    // their sheet row and column: what reading a large, mostly empty range costs.
    void
    ForEachStoredValue(const std::function<void(int ARow, int AColumn, const Variant& AValue)>& AFunc) const;
    // Writes one value into every cell: one leading "'" of a text is dropped, an empty
    // text empties the cell, a date is a number with a date format; texts stay texts.
    void SetValue(const Variant& AValue) const;
    // Writes the array from the top-left cell; cells beyond the array get #N/A.
    void SetValues(const VariantArray& AValues) const;

    // Formula of the top-left cell, "=" included, as written ("" without one).
    QString Formula() const;
    // A text beginning with "=" is a formula, anything else is written as a value.
    void SetFormula(const QString& AFormula) const;
    // One formula per cell in one call (rows x columns of the range).
    void SetFormulas(const VariantArray& AFormulas) const;
    bool HasFormula() const;

    RangeInterior Interior() const;
    RangeFont Font() const;
    RangeHyperlinks Hyperlinks() const;

    // Merges the range into one cell (joining merges it overlaps); only the top-left
    // value stays.
    void Merge() const;
    bool MergeCells() const;
    // The merged block the top-left cell belongs to (the cell itself when none).
    ::Range MergeArea() const;

    // Width of the range's first column in the file's unit (characters plus padding).
    double ColumnWidth() const;
    void SetColumnWidth(double AWidth) const;
    // Columns of the range sized to their longest text (an approximation).
    void AutoFit() const;

    void ClearContents() const;
    void ClearFormats() const;
    void Clear() const;

    // Removes the range's cells; entire rows shift up and entire columns shift left,
    // with merges, links, widths, tables and formulas that point past them.
    void Delete() const;
    // Inserts as many entire rows (or columns) as the range has before it.
    void Insert() const;

    enum TPasteType {
        xlPasteAll = -4104,
        xlPasteFormulas = -4123,
        xlPasteValues = -4163,
        xlPasteFormats = -4122,
        xlPasteAllUsingSourceTheme = 13
    };
    // Copies this range onto ADestination's top-left cell (any sheet of any open
    // workbook): values and formulas, formats, or both.
    void Copy(const ::Range& ADestination, TPasteType AType = xlPasteAll) const;

    bool operator==(const ::Range& AOther) const;

private:
    friend class RangeInterior;
    friend class RangeFont;
    friend class RangeHyperlinks;
    friend class ListObject;
    TSheetData& Sheet() const; // checks that the workbook is open
    std::shared_ptr<TWorkbookData> FWorkbook;
    std::shared_ptr<TSheetData> FSheet;
    int FRow1, FColumn1, FRow2, FColumn2;
};

// Range.Interior and Range.Font: colours as BGR integers (red in the low byte).
class RangeInterior {
public:
    int Color() const; // the fill of the top-left cell; 16777215 (white) without a fill
    void SetColor(int ABgr) const;

private:
    friend class Range;
    explicit RangeInterior(const Range& ARange) : FRange(ARange) {}
    Range FRange;
};
class RangeFont {
public:
    int Color() const; // 0 (black) without an explicit colour
    void SetColor(int ABgr) const;

private:
    friend class Range;
    explicit RangeFont(const Range& ARange) : FRange(ARange) {}
    Range FRange;
};

class RangeHyperlinks {
public:
    // Adds (or replaces) the link of the anchor's top-left cell. A non-empty
    // ATextToDisplay is also written into the cell, as Excel does.
    void Add(const QString& AAddress, const QString& ASubAddress = QString(),
             const QString& ATextToDisplay = QString(), const QString& AScreenTip = QString()) const;
    int Count() const;
    Hyperlink Item(int AIndex) const; // 1-based, in sheet order
    std::vector<Hyperlink> All() const;
    void Delete() const;

private:
    friend class Range;
    explicit RangeHyperlinks(const Range& ARange) : FRange(ARange) {}
    Range FRange;
};

// One table of a sheet (a list object).
class ListObject {
public:
    ListObject(std::shared_ptr<TWorkbookData> AWorkbook, std::shared_ptr<TSheetData> ASheet,
               std::shared_ptr<TTableData> ATable);
    QString Name() const;
    void SetName(const QString& AName) const;
    ::Range Range() const;
    ::Range HeaderRowRange() const;
    // The body; a table without rows has an empty body, and reading it raises.
    ::Range DataBodyRange() const;
    bool HasDataBody() const;
    ::ListRows ListRows() const;
    ::ListColumns ListColumns() const;
    // The table now covers ARange (same header row; columns follow the header cells).
    void Resize(const ::Range& ARange) const;
    void Delete() const;
    ::Worksheet Worksheet() const;
    bool operator==(const ListObject& AOther) const { return FTable == AOther.FTable; }

private:
    friend class ListColumn;
    friend class ListColumns;
    friend class ListRow;
    friend class ListRows;
    friend class ListObjects;
    TTableData& Table() const;
    std::shared_ptr<TWorkbookData> FWorkbook;
    std::shared_ptr<TSheetData> FSheet;
    std::shared_ptr<TTableData> FTable;
};

class ListColumn {
public:
    QString Name() const;
    void SetName(const QString& AName) const;
    int Index() const;
    ::Range Range() const;         // header and body
    ::Range DataBodyRange() const; // body only
    void Delete() const;

private:
    friend class ListObject;
    friend class ListColumns;
    ListColumn(const ListObject& ATable, int AIndex) : FTable(ATable), FIndex(AIndex) {}
    ListObject FTable;
    int FIndex;
};
class ListColumns {
public:
    int Count() const;
    ListColumn Item(int AIndex) const;           // 1-based
    ListColumn Item(const QString& AName) const; // case-insensitive
    // A new column at APosition (1-based; 0 = at the right end), shifting the table's
    // cells to its right; its name is "Column" + n until set.
    ListColumn Add(int APosition = 0) const;

private:
    friend class ListObject;
    explicit ListColumns(const ListObject& ATable) : FTable(ATable) {}
    ListObject FTable;
};
class ListRow {
public:
    int Index() const;
    ::Range Range() const;
    void Delete() const;

private:
    friend class ListRows;
    ListRow(const ListObject& ATable, int AIndex) : FTable(ATable), FIndex(AIndex) {}
    ListObject FTable;
    int FIndex;
};
class ListRows {
public:
    int Count() const;
    ListRow Item(int AIndex) const;
    // A new row at APosition (1-based; 0 = at the end); rows below move down and
    // calculated columns get their formula.
    ListRow Add(int APosition = 0) const;

private:
    friend class ListObject;
    explicit ListRows(const ListObject& ATable) : FTable(ATable) {}
    ListObject FTable;
};

class ListObjects {
public:
    int Count() const;
    ListObject Item(int AIndex) const;           // 1-based
    ListObject Item(const QString& AName) const; // case-insensitive; EExcelNotFound
    bool Exists(const QString& AName) const;
    // A new table over ARange with its first row as header (texts made unique).
    ListObject Add(const Range& ARange, const QString& AName = QString()) const;

private:
    friend class Worksheet;
    ListObjects(std::shared_ptr<TWorkbookData> AWorkbook, std::shared_ptr<TSheetData> ASheet);
    std::shared_ptr<TWorkbookData> FWorkbook;
    std::shared_ptr<TSheetData> FSheet;
};

class Worksheet {
public:
    Worksheet(std::shared_ptr<TWorkbookData> AWorkbook, std::shared_ptr<TSheetData> ASheet);

    QString Name() const;
    void SetName(const QString& AName) const; // raises for an invalid or taken name
    bool Visible() const;
    void SetVisible(bool AVisible) const;
    int Index() const; // 1-based position in the workbook
    ::Workbook Parent() const;

    // From the first to the last used cell (a value or a format); A1 alone when empty.
    ::Range UsedRange() const;
    // From A1 to the last used cell, so rows and columns keep the sheet's numbers.
    ::Range UsedRangeFromA1() const;
    ::Range Range(const QString& AAddress) const; // "A1" or "A1:C9"; EExcelError otherwise
    ::Range Range(int ARow1, int AColumn1, int ARow2, int AColumn2) const;
    ::Range Cells(int ARow, int AColumn) const;
    ::Range Cells() const; // the whole sheet
    ::Range Columns(int AColumn) const;
    ::Range Columns() const; // every column
    ::Range Rows(int ARow) const;
    ::ListObjects ListObjects() const { return ::ListObjects(FWorkbook, FSheet); }

    // A copy of the sheet placed before ABefore (in the same or another workbook), with
    // its tables under new unique names and its hyperlinks.
    ::Worksheet CopyBefore(const ::Worksheet& ABefore) const;
    // A copy at the end of ATarget.
    ::Worksheet CopyTo(const ::Workbook& ATarget) const;
    void Delete() const; // no prompt; the last visible sheet cannot go
    bool operator==(const ::Worksheet& AOther) const { return FSheet == AOther.FSheet; }

private:
    friend class Range;
    TSheetData& Sheet() const;
    std::shared_ptr<TWorkbookData> FWorkbook;
    std::shared_ptr<TSheetData> FSheet;
};

class Sheets {
public:
    int Count() const;
    Worksheet Item(int AIndex) const;           // 1-based
    Worksheet Item(const QString& AName) const; // case-insensitive; EExcelNotFound
    bool Exists(const QString& AName) const;
    // A new empty sheet at ABefore (1-based; 0 = at the end), named "Sheet" + n when
    // AName is empty.
    Worksheet Add(int ABefore = 0, const QString& AName = QString()) const;

private:
    friend class Workbook;
    explicit Sheets(std::shared_ptr<TWorkbookData> AWorkbook) : FWorkbook(std::move(AWorkbook)) {}
    std::shared_ptr<TWorkbookData> FWorkbook;
};

class Workbook {
public:
    Workbook() = default;
    explicit Workbook(std::shared_ptr<TWorkbookData> AData) : FData(std::move(AData)) {}

    bool IsOpen() const;
    bool IsNull() const { return !FData; }
    QString Name() const;     // file name without folder
    QString FullName() const; // the path it was opened from (Name for a new workbook)
    bool ReadOnly() const;
    bool HasPassword() const;
    Sheets Worksheets() const;
    Worksheet Worksheets(int AIndex) const { return Worksheets().Item(AIndex); }
    Worksheet Worksheets(const QString& AName) const { return Worksheets().Item(AName); }
    // Writes the workbook to APath (any extension), keeping its open password; the
    // workbook stays open under its own name. Raises when the file cannot be written.
    void SaveCopyAs(const QString& APath) const;
    // The same without a password (public copies).
    void SaveCopyAsUnprotected(const QString& APath) const;
    // After a copy of the workbook as it stands was put in place of its own file APath by
    // other means, the workbook goes on as if opened from that file again: it holds the
    // new file locked, and a later save compares the file with it. False, with nothing
    // changed, for a workbook not opened for writing from APath or a file it cannot read
    // or lock: it must then be closed and opened again.
    bool TakeSavedFile(const QString& APath) const;
    // The package as it would be saved; AWithPassword encrypts it when the workbook has one.
    QByteArray SaveToBytes(bool AWithPassword = true) const;
    // Recomputes the cached values of every formula.
    void Calculate() const;
    // Closes without saving; later use of any handle raises EExcelNotOpen.
    void Close() const;
    bool operator==(const Workbook& AOther) const { return FData == AOther.FData; }

private:
    friend class Workbooks;
    friend TWorkbookData& WorkbookDataOf(const Workbook& AWorkbook);
    friend std::shared_ptr<TWorkbookData> SharedDataOf(const Workbook& AWorkbook);
    TWorkbookData& Data() const;
    std::shared_ptr<TWorkbookData> FData;
};

// Tells the user, as a warning, that workbook AName could not be closed and why (AReason
// when known). Never raises.
void ReportCloseFailure(const QString& AName, const std::exception* AReason) noexcept;

// Closes a workbook without saving on every way out of the scope that opened it. The close
// may run while an exception leaves that scope, and a second exception there would end
// the program: a close that fails is reported, never raised. TBook: anything with Name()
// and Close(), so that a test can hand it a book whose close fails.
template <class TBook> class TCloseGuard {
public:
    explicit TCloseGuard(const TBook& ABook) : FBook(ABook), FName(ABook.Name()) {}
    ~TCloseGuard() {
        try {
            FBook.Close();
        } catch (const std::exception& error) {
            ReportCloseFailure(FName, &error);
        } catch (...) {
            ReportCloseFailure(FName, nullptr);
        }
    }
    TCloseGuard(const TCloseGuard&) = delete;
    TCloseGuard& operator=(const TCloseGuard&) = delete;

private:
    const TBook& FBook;
    QString FName;
};
using TWorkbookCloseGuard = TCloseGuard<Workbook>;

class ExcelApplication;

class Workbooks {
public:
    // Opens a workbook; an encrypted one with AOptions.Password, a ".csv" file as one
    // read-only sheet. A writable open locks the file until Close. Opening a file that
    // is open already gives that workbook. Errors: EExcelNotFound, EExcelDamagedFile,
    // EExcelWrongPassword, EExcelError (locked by another program).
    Workbook Open(const TOpenOptions& AOptions);
    Workbook Open(const QString& AFileName, const QString& APassword = QString(), bool AReadOnly = false) {
        return Open(TOpenOptions{AFileName, APassword, AReadOnly});
    }
    // A read-only workbook from a package held in memory.
    Workbook OpenFromBytes(const QByteArray& AData, const QString& AName,
                           const QString& APassword = QString());
    // A ".csv" file as a read-only workbook of its own, even when that file is open
    // already: closing it leaves the other one as it is.
    Workbook OpenCsvCopy(const QString& AFileName);
    // A new workbook with one empty sheet and no password.
    Workbook Add();
    int Count() const;
    Workbook Item(int AIndex) const; // 1-based, in opening order
    void CloseAll();
    // Starts decrypting the encrypted files among APaths, each on a thread of its own, and
    // returns at once: the next Open of each with the same password while its bytes are
    // unchanged takes that package, waiting for it when it is not ready yet. The key
    // derivation is most of the time an encrypted workbook takes to open, so it runs while
    // the program reads what comes before. A file that cannot be decrypted so is left for
    // Open to read and report as always.
    void DecryptAhead(const QStringList& APaths, const QString& APassword);
    // Starts reading the workbook APath holds now on a thread of its own and returns at
    // once: the next Open of APath with the same password takes what was read, waiting
    // for it when needed, while the file's bytes are the same; otherwise (or when the read
    // failed) Open reads the file itself as always. Only the newest few are kept.
    void OpenAhead(const QString& APath, const QString& APassword);

private:
    friend class ExcelApplication;
    Workbooks() = default;
    Workbook Register(std::shared_ptr<TWorkbookData> AData);
    std::vector<std::shared_ptr<TWorkbookData>> FOpen;
    int FNewCount = 0;
};

// The application object. The display settings have no effect here (there is no
// window) but are kept so callers can set and read them.
class ExcelApplication {
public:
    ExcelApplication();
    ~ExcelApplication();
    ExcelApplication(const ExcelApplication&) = delete;
    ExcelApplication& operator=(const ExcelApplication&) = delete;

    QString Version() const;
    ::Workbooks& Workbooks() { return FWorkbooks; }
    void Quit() { FWorkbooks.CloseAll(); }

    bool Visible = false;
    bool DisplayAlerts = false;
    bool AskToUpdateLinks = false;
    bool ScreenUpdating = false;
    int AutomationSecurity = 3;
    bool EnableEvents = false;
    int FeatureInstall = 0;
    bool AutoRecoverEnabled = false;

private:
    ::Workbooks FWorkbooks;
};
