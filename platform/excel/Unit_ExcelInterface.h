#pragma once
// The small interface of the spreadsheet engine that the bank library sees.
#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// The small part of the spreadsheet application that a client outside the program
// (the bank-import library) calls, as an automation client would: open a file
// read-only, look at its worksheets, read a worksheet's used range in one call,
// close the workbook. Pure abstract classes and plain values only, so a client
// compiles against this header and links no spreadsheet code; the program
// implements the classes over its own application object and hands the client a
// pointer to its IExcelApplication.
//
// Rules for every method:
// - Calls come from the thread that owns the application, one at a time.
// - A method may throw (any type) when the application fails; the client treats a
//   throw like the method's failure result and still closes what it opened.
// - Pointers returned belong to the application; the client never deletes them.

// One cell value as the used range reports it.
struct TExcelValue {
    enum TKind : uint8_t {
        evEmpty,  // a cell without a value
        evBool,   // Number is 0 (false) or 1 (true)
        evNumber, // Number is the value (currency-formatted cells included)
        evDate,   // Number is the day serial from 30 December 1899, time as the fraction
        evText,   // Text is the cell's text as stored, untrimmed
        evError   // Text is the error as a sheet shows it ("#N/A", "#DIV/0!")
    };
    TKind Kind = evEmpty;
    double Number = 0;
    QString Text;
};

// A value where the range holds it: Text is valid as long as the range values are.
struct TExcelValueRef {
    TExcelValue::TKind Kind = TExcelValue::evEmpty;
    double Number = 0;
    QStringView Text;
};

// Cells that the application hands over where it holds them, rather than as a copy,
// seen through the range values that share it. Row and Column count from 1 at the
// range's top-left cell. The cells do not change while a range values object reads them.
class IExcelRangeCells {
public:
    virtual ~IExcelRangeCells() = default;
    // The value at (ARow, AColumn); false when the range holds none there.
    virtual bool Find(int ARow, int AColumn, TExcelValueRef& AValue) const = 0;
    // The last row with a value (other than an empty text) in columns 1..AColumns; 0 when none.
    virtual int LastRowWithin(int AColumns) const = 0;
};

// The values of a range, Row and Column counted from 1 at the range's top-left cell.
// Either the application's own cells, shared (copies of this object share them too),
// or, when built with Add, only the cells with a value, row by row, and packed:
// sixteen bytes a value, a text's characters once for a run of equal texts down a
// column. So a large range costs what its values hold, and its empty cells nothing.
class TExcelRangeValues {
public:
    int Rows = 0;
    int Columns = 0;

    TExcelRangeValues() = default;
    TExcelRangeValues(int ARows, int AColumns, std::shared_ptr<const IExcelRangeCells> ACells)
        : Rows(ARows), Columns(AColumns), FShared(std::move(ACells)) {}

    // Room for AValues values, when the count is known beforehand, and for their texts
    // (reserved pages cost nothing until they are written).
    void Reserve(size_t AValues) {
        FCells.reserve(AValues);
        FText.reserve(AValues * 8);
        FRowStarts.reserve(static_cast<size_t>(Rows));
    }

    // Adds the value of (ARow, AColumn): rows in rising order, columns rising within a row.
    // Only for values built here, not for shared cells.
    void Add(int ARow, int AColumn, const TExcelValue& AValue) {
        while (FRowStarts.size() < static_cast<size_t>(ARow)) {
            FRowStarts.push_back(static_cast<uint32_t>(FCells.size()));
        }
        TCellValue cell;
        cell.Column = AColumn;
        cell.Kind = AValue.Kind;
        if (AValue.Kind == TExcelValue::evText || AValue.Kind == TExcelValue::evError) {
            if (FTextAbove.size() < static_cast<size_t>(AColumn)) {
                FTextAbove.resize(static_cast<size_t>(AColumn), kNone);
            }
            uint32_t& above = FTextAbove[static_cast<size_t>(AColumn) - 1];
            if (above != kNone && TextOf(FCells[above]) == AValue.Text) {
                cell.Text = FCells[above].Text;
            } else {
                cell.Text.Start = static_cast<uint32_t>(FText.size());
                cell.Text.Length = static_cast<uint32_t>(AValue.Text.size());
                FText.insert(FText.end(), AValue.Text.utf16(), AValue.Text.utf16() + AValue.Text.size());
            }
            above = static_cast<uint32_t>(FCells.size());
        } else {
            cell.Number = AValue.Number;
        }
        FCells.push_back(cell);
    }

    // The value at (ARow, AColumn), 1-based, without copying its text; false where the
    // range holds none.
    bool Find(int ARow, int AColumn, TExcelValueRef& AValue) const {
        if (ARow < 1 || ARow > Rows || AColumn < 1 || AColumn > Columns) {
            return false;
        }
        if (FShared) {
            return FShared->Find(ARow, AColumn, AValue);
        }
        const TCellValue* cell = FindPacked(ARow, AColumn);
        if (!cell) {
            return false;
        }
        AValue.Kind = cell->Kind;
        if (cell->Kind == TExcelValue::evText || cell->Kind == TExcelValue::evError) {
            AValue.Number = 0;
            AValue.Text = TextOf(*cell);
        } else {
            AValue.Number = cell->Number;
            AValue.Text = QStringView();
        }
        return true;
    }

    // The value at (ARow, AColumn), 1-based; an empty value where the range holds none.
    TExcelValue At(int ARow, int AColumn) const {
        TExcelValueRef ref;
        TExcelValue value;
        if (Find(ARow, AColumn, ref)) {
            value.Kind = ref.Kind;
            value.Number = ref.Number;
            value.Text = ref.Text.toString();
        }
        return value;
    }

    // True when (ARow, AColumn) holds no value or an empty text; reads no text.
    bool IsBlank(int ARow, int AColumn) const {
        TExcelValueRef ref;
        return !Find(ARow, AColumn, ref) || ref.Kind == TExcelValue::evEmpty ||
               (ref.Kind == TExcelValue::evText && ref.Text.isEmpty());
    }

    // The last row with a value (other than an empty text) in columns 1..AColumns; 0 when none.
    int LastRowWithin(int AColumns) const {
        if (FShared) {
            return std::min(FShared->LastRowWithin(std::min(AColumns, Columns)), Rows);
        }
        for (size_t row = FRowStarts.size(); row > 0; --row) {
            for (size_t i = FRowStarts[row - 1]; i < RowEnd(row); ++i) {
                const TCellValue& cell = FCells[i];
                if (cell.Column > AColumns) {
                    break;
                }
                const bool text = cell.Kind == TExcelValue::evText;
                if (cell.Kind != TExcelValue::evEmpty && !(text && cell.Text.Length == 0)) {
                    return static_cast<int>(row);
                }
            }
        }
        return 0;
    }

private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    struct TTextPlace {
        uint32_t Start, Length;
    };
    struct TCellValue {
        int32_t Column = 0;
        TExcelValue::TKind Kind = TExcelValue::evEmpty;
        union {
            double Number = 0;
            TTextPlace Text;
        };
    };
    size_t RowEnd(size_t ARow) const { return ARow < FRowStarts.size() ? FRowStarts[ARow] : FCells.size(); }
    QStringView TextOf(const TCellValue& ACell) const {
        return QStringView(FText.data() + ACell.Text.Start, static_cast<qsizetype>(ACell.Text.Length));
    }
    const TCellValue* FindPacked(int ARow, int AColumn) const {
        if (static_cast<size_t>(ARow) > FRowStarts.size()) {
            return nullptr;
        }
        const auto first = FCells.begin() + FRowStarts[ARow - 1];
        const auto last = FCells.begin() + static_cast<std::ptrdiff_t>(RowEnd(static_cast<size_t>(ARow)));
        const auto it = std::lower_bound(first, last, AColumn, [](const TCellValue& ACell, int AColumn) {
            return ACell.Column < AColumn;
        });
        return it != last && it->Column == AColumn ? &*it : nullptr;
    }

    std::shared_ptr<const IExcelRangeCells> FShared;
    std::vector<TCellValue> FCells;
    std::vector<uint32_t> FRowStarts; // row r's values begin at FRowStarts[r - 1]
    std::vector<char16_t> FText;
    std::vector<uint32_t> FTextAbove; // per column, the last value with a text there
};

class IExcelWorksheet {
public:
    // The sheet's tab name.
    virtual QString Name() const = 0;

    // The used range (the smallest rectangle holding every cell with a value,
    // counted from its own top-left cell, which need not be A1) with its row and
    // column counts and every value, in one call. An empty sheet reports one row
    // and one column holding an empty value, as its used range is its first cell.
    virtual TExcelRangeValues UsedRangeValues() const = 0;

protected:
    ~IExcelWorksheet() = default;
};

class IExcelWorkbook {
public:
    // Number of worksheets, 0 or more.
    virtual int WorksheetCount() const = 0;

    // The worksheet at AIndex, counted from 1 in tab order; nullptr outside
    // 1..WorksheetCount(). Valid until the workbook is closed.
    virtual IExcelWorksheet* Worksheet(int AIndex) = 0;

    // The worksheet named AName, letter case ignored; nullptr when there is none.
    // Valid until the workbook is closed.
    virtual IExcelWorksheet* WorksheetByName(const QString& AName) = 0;

    // Closes the workbook without saving and releases it: this pointer and every
    // worksheet pointer it gave become invalid. Called exactly once per opened
    // workbook; the file on disk and the application's other workbooks are left
    // as they are.
    virtual void Close() = 0;

protected:
    ~IExcelWorkbook() = default;
};

class IExcelApplication {
public:
    // Opens the file AFileName (full path) as a new workbook, read-only and without
    // a password: the file is not changed and not locked, and no dialog is shown.
    // A .csv file opens as one worksheet typed as a Belgian spreadsheet would type
    // it (";" or "," as the file shows, quoted fields, numbers with a decimal
    // comma, d/m/y dates as dates, everything else text). Returns nullptr (or
    // throws) when the file is missing, is not a spreadsheet, is damaged or needs a
    // password. The workbook stays open until its Close.
    virtual IExcelWorkbook* OpenReadOnly(const QString& AFileName) = 0;

protected:
    ~IExcelApplication() = default;
};
