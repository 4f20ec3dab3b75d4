/*
 * Turns lists of typed cells or CSV text into range values and serves them through the workbook
 * and worksheet interfaces. OpenReadOnly looks first among the grids given to AddWorkbook, then
 * reads a .csv path through DecodeWindows1252, ParseCsv, TypeCsvField and Grid. The application
 * owns the open workbooks and a workbook owns its sheets, so callers get plain pointers that die
 * when Close runs. The application's throw flags act at opening time, so a test sets them before
 * OpenReadOnly.
 */
#pragma once
// A stand-in for the program's spreadsheet application behind the import
// library's interface: sheets given as typed grids, or read from a small .csv
// file the way a Belgian spreadsheet types one. It records opens and closes so
// tests can prove that the import leaves no workbook open.

#include "Unit_DateTime.h"
#include "Unit_ExcelInterface.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fake {

inline TExcelValue Text(const QString& AText) {
    return {TExcelValue::evText, 0, AText};
}
inline TExcelValue Number(double AValue) {
    return {TExcelValue::evNumber, AValue, {}};
}
inline TExcelValue Date(int AYear, int AMonth, int ADay) {
    return {TExcelValue::evDate, EncodeDate(AYear, AMonth, ADay), {}};
}
inline TExcelValue Empty() {
    return {};
}

// Rows of possibly different lengths to a used range: as many columns as the
// longest row, trailing rows without any value dropped.
inline TExcelRangeValues Grid(const std::vector<std::vector<TExcelValue>>& ARows) {
    // The first pass only measures. Rows ends at the last row holding a value and Columns at the
    // widest filled column, so {a, empty, 3} followed by {empty} measures 1 row by 3 columns.
    TExcelRangeValues range;
    for (size_t r = 0; r < ARows.size(); ++r) {
        for (size_t c = 0; c < ARows[r].size(); ++c) {
            if (ARows[r][c].Kind != TExcelValue::evEmpty) {
                range.Rows = static_cast<int>(r) + 1;
                range.Columns = std::max(range.Columns, static_cast<int>(c) + 1);
            }
        }
    }
    if (range.Rows == 0) { // an empty sheet's used range is its first cell
        range.Rows = range.Columns = 1;
    }
    // The second pass stores only the filled cells and shifts the vector's zero-based indexes to
    // one-based sheet positions: ARows[0][2] goes in as row 1, column 3.
    for (int r = 0; r < range.Rows; ++r) {
        for (size_t c = 0; c < ARows[r].size() && static_cast<int>(c) < range.Columns; ++c) {
            if (ARows[r][c].Kind != TExcelValue::evEmpty) {
                range.Add(r + 1, static_cast<int>(c) + 1, ARows[r][c]);
            }
        }
    }
    return range;
}

// Windows-1252 bytes to text (0x80..0x9F are the code page's own letters).
inline QString DecodeWindows1252(const QByteArray& ABytes) {
    static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    QString out;
    out.reserve(ABytes.size());
    for (char ch : ABytes) {
        // Plain char may be signed, and 0x80 would then read as -128 and miss the range test.
        // Bytes outside 0x80..0x9F equal their Unicode code point and pass unchanged.
        const auto b = static_cast<unsigned char>(ch);
        out += QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : b);
    }
    return out;
}

// One field typed as the statement's spreadsheet would: a decimal-comma number,
// a d/m/y date, otherwise text; an empty field is an empty cell.
inline TExcelValue TypeCsvField(const QString& AField) {
    // Neither a thousands separator nor a decimal point is accepted: -12,50 becomes -12.5, but
    // 1.234,56 stays text. Digits alone do match, so 007 becomes the number 7.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(,[0-9]+)?$"));
    static const QRegularExpression date(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    if (AField.isEmpty()) {
        return Empty();
    }
    if (number.match(AField).hasMatch()) {
        return Number(QString(AField).replace(',', '.').toDouble());
    }
    const QRegularExpressionMatch m = date.match(AField);
    TDate serial = 0;
    // The groups are captured as day, month, year and passed in reverse, so 5/01/2026 is 5
    // January. A field of the right shape that TryEncodeDate refuses falls through to text.
    if (m.hasMatch() &&
        TryEncodeDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt(), serial)) {
        return {TExcelValue::evDate, serial, {}};
    }
    return Text(AField);
}

// ";" or "," as the first line shows, quoted fields with doubled quotes; nullopt
// for a quote left open at the end of the file.
inline std::optional<TExcelRangeValues> ParseCsv(const QString& AText) {
    // Without a newline indexOf gives -1, and left(-1) returns the whole text, so a one-line file
    // works too.
    const QString firstLine = AText.left(AText.indexOf('\n'));
    // A semicolon wins when the first line holds both, which keeps decimal commas from being taken
    // for delimiters. With neither, the semicolon is used.
    const QChar delimiter = firstLine.contains(';') || !firstLine.contains(',') ? QChar(';') : QChar(',');
    std::vector<std::vector<TExcelValue>> rows(1);
    QString field;
    bool quoted = false;
    // Says whether the current line has begun, so that a last line without a newline is still
    // stored, while a final newline adds no extra cell.
    bool lineHasText = false;
    for (int i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (quoted) {
            // Inside quotes two quotes stand for one, and the extra index step skips the second:
            // "a""b" gives a"b. Delimiters and line ends met here are ordinary text.
            if (c == '"' && i + 1 < AText.size() && AText[i + 1] == '"') {
                field += c;
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            lineHasText = true;
        } else if (c == delimiter) {
            rows.back().push_back(TypeCsvField(field));
            field.clear();
            lineHasText = true;
        } else if (c == '\n') {
            // A blank line still yields a row with one empty cell, so the lines after it keep
            // their row numbers.
            rows.back().push_back(TypeCsvField(field));
            field.clear();
            rows.emplace_back();
            lineHasText = false;
        } else if (c != '\r') {
            field += c;
            lineHasText = true;
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    if (lineHasText) {
        rows.back().push_back(TypeCsvField(field));
    }
    return Grid(rows);
}

class TFakeExcelApplication;

class TFakeWorksheet : public IExcelWorksheet {
public:
    TFakeWorksheet(QString AName, TExcelRangeValues AValues)
        : FName(std::move(AName)), FValues(std::move(AValues)) {}
    QString Name() const override { return FName; }
    TExcelRangeValues UsedRangeValues() const override {
        // Counted before the throw, so a failed read shows in the count as well. The counter is
        // mutable because this method is const.
        ++UsedRangeCalls;
        if (ThrowOnUsedRange) {
            throw std::runtime_error("used range unavailable");
        }
        return FValues;
    }
    bool ThrowOnUsedRange = false;
    mutable int UsedRangeCalls = 0;

private:
    QString FName;
    TExcelRangeValues FValues;
};

class TFakeWorkbook : public IExcelWorkbook {
public:
    TFakeWorkbook(TFakeExcelApplication& AOwner, QString AFileName)
        : FileName(std::move(AFileName)), FOwner(AOwner) {}
    int WorksheetCount() const override { return static_cast<int>(Sheets.size()); }
    IExcelWorksheet* Worksheet(int AIndex) override {
        // Indexes are one-based, so 1 gives Sheets[0]; 0 or anything past the count gives null.
        return AIndex >= 1 && AIndex <= WorksheetCount() ? Sheets[AIndex - 1].get() : nullptr;
    }
    IExcelWorksheet* WorksheetByName(const QString& AName) override {
        for (auto& sheet : Sheets) {
            if (sheet->Name().compare(AName, Qt::CaseInsensitive) == 0) {
                return sheet.get();
            }
        }
        return nullptr;
    }
    inline void Close() override;

    const QString FileName;
    std::vector<std::unique_ptr<TFakeWorksheet>> Sheets;

private:
    TFakeExcelApplication& FOwner;
};

class TFakeExcelApplication : public IExcelApplication {
public:
    // The file at AFileName opens with these sheets instead of being read.
    void AddWorkbook(const QString& AFileName, std::vector<std::pair<QString, TExcelRangeValues>> ASheets) {
        // A second call for the same name replaces the earlier sheets.
        FPrepared[AFileName] = std::move(ASheets);
    }

    IExcelWorkbook* OpenReadOnly(const QString& AFileName) override {
        // Failed opens count too, so OpenCalls can exceed CloseCalls while no workbook is open;
        // the Open list shows what really remains.
        ++OpenCalls;
        if (ThrowOnOpen) {
            throw std::runtime_error("open failed");
        }
        std::vector<std::pair<QString, TExcelRangeValues>> sheets;
        auto prepared = FPrepared.find(AFileName);
        if (prepared != FPrepared.end()) {
            // Copied rather than moved, so the same prepared name can be opened again.
            sheets = prepared->second;
        } else if (AFileName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
            QFile file(AFileName);
            if (!file.open(QIODevice::ReadOnly)) {
                return nullptr;
            }
            std::optional<TExcelRangeValues> values = ParseCsv(DecodeWindows1252(file.readAll()));
            if (!values) {
                return nullptr;
            }
            sheets.emplace_back(QStringLiteral("Sheet1"), std::move(*values));
        } else {
            return nullptr; // not a spreadsheet this stand-in can read
        }
        auto workbook = std::make_unique<TFakeWorkbook>(*this, AFileName);
        for (auto& [name, values] : sheets) {
            workbook->Sheets.push_back(std::make_unique<TFakeWorksheet>(name, values));
            // Each sheet takes the flag as it stands now; changing it on the application later
            // does not reach sheets already open.
            workbook->Sheets.back()->ThrowOnUsedRange = ThrowOnUsedRange;
        }
        // The list holds unique pointers, so the returned address stays valid when the list grows
        // and its elements move.
        Open.push_back(std::move(workbook));
        return Open.back().get();
    }

    void Release(TFakeWorkbook* AWorkbook) {
        ++CloseCalls;
        for (auto it = Open.begin(); it != Open.end(); ++it) {
            if (it->get() == AWorkbook) {
                // Erasing the entry destroys the workbook and its sheets, so pointers to them end
                // here.
                Open.erase(it);
                return;
            }
        }
        throw std::logic_error("closed a workbook that is not open");
    }

    std::vector<std::unique_ptr<TFakeWorkbook>> Open;
    int OpenCalls = 0;
    int CloseCalls = 0;
    bool ThrowOnOpen = false;
    bool ThrowOnUsedRange = false;

private:
    std::map<QString, std::vector<std::pair<QString, TExcelRangeValues>>> FPrepared;
};

// Defined down here because it needs the complete application type. Release destroys this very
// object, so no member may be touched after the call.
inline void TFakeWorkbook::Close() {
    FOwner.Release(this);
}

} // namespace fake
