#pragma once
#include <QString>
#include <algorithm>
#include <cstdint>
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

// The values of a range, Row and Column counted from 1 at the range's top-left cell.
// Only cells with a value are held, row by row, so that the empty cells of a large
// range cost nothing: Values and ValueColumns side by side, in row order and within
// a row in column order; row r's values begin at RowStarts[r - 1] (and end where the
// next row's begin), rows past the end of RowStarts hold none.
struct TExcelRangeValues {
    int Rows = 0;
    int Columns = 0;
    std::vector<TExcelValue> Values;
    std::vector<int32_t> ValueColumns;
    std::vector<uint32_t> RowStarts;

    // Adds the value of (ARow, AColumn): rows in rising order, columns rising within a row.
    void Add(int ARow, int AColumn, TExcelValue AValue) {
        while (RowStarts.size() < static_cast<size_t>(ARow)) {
            RowStarts.push_back(static_cast<uint32_t>(Values.size()));
        }
        Values.push_back(std::move(AValue));
        ValueColumns.push_back(AColumn);
    }

    // The value at (ARow, AColumn), 1-based; an empty value where the range holds none.
    const TExcelValue& At(int ARow, int AColumn) const {
        static const TExcelValue empty;
        if (ARow < 1 || ARow > Rows || AColumn < 1 || AColumn > Columns ||
            static_cast<size_t>(ARow) > RowStarts.size()) {
            return empty;
        }
        const auto first = ValueColumns.begin() + RowStarts[ARow - 1];
        const auto last = ValueColumns.begin() + RowEnd(ARow);
        const auto it = std::lower_bound(first, last, AColumn);
        return it != last && *it == AColumn ? Values[static_cast<size_t>(it - ValueColumns.begin())] : empty;
    }

    // The last row with a value (other than an empty text) in columns 1..AColumns; 0 when none.
    int LastRowWithin(int AColumns) const {
        for (size_t row = RowStarts.size(); row > 0; --row) {
            for (size_t i = RowStarts[row - 1]; i < RowEnd(static_cast<int>(row)); ++i) {
                if (ValueColumns[i] > AColumns) {
                    break;
                }
                const TExcelValue& value = Values[i];
                if (value.Kind != TExcelValue::evEmpty && !(value.Kind == TExcelValue::evText && value.Text.isEmpty())) {
                    return static_cast<int>(row);
                }
            }
        }
        return 0;
    }

private:
    size_t RowEnd(int ARow) const {
        return static_cast<size_t>(ARow) < RowStarts.size() ? RowStarts[ARow] : Values.size();
    }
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
