#pragma once
// A statement .csv file read the way a spreadsheet program shows it.
#include <QString>
#include <QStringView>
#include <cstddef>
#include <functional>
#include <vector>

// A comma-separated statement file read as a Belgian spreadsheet program would
// show it: typed with AppLocale(), one sheet named after the file.
struct TCsvCell {
    enum TKind { ckEmpty, ckNumber, ckDate, ckText };
    TKind Kind = ckEmpty;
    double Number = 0; // Number, or the day serial of a Date
    QString Text;      // Text
};

struct TCsvSheet {
    QString Name;                            // the file name without its extension
    std::vector<std::vector<TCsvCell>> Rows; // row-major; rows may differ in length
};

// A field as ReadCsvCells hands it over: Text (of a ckText) is valid during the call only.
struct TCsvValue {
    TCsvCell::TKind Kind = TCsvCell::ckEmpty;
    double Number = 0;
    QStringView Text;
};

// The reader holds this much of a file at a time, however large the file is.
inline constexpr size_t CsvBlockBytes = size_t(1) << 22;

// Raises EExcelNotFound for a missing file and EExcelDamagedFile when it cannot be read.
TCsvSheet ReadCsvFile(const QString& APath);
// The same file cell by cell, without holding it: ASize(about as many lines as the
// file has, its size in bytes) first, then AFunc(row, column, cell) for every cell
// that is not empty, in row order and left to right, counted from 1.
void ReadCsvCells(const QString& APath, const std::function<void(size_t ALines, size_t ABytes)>& ASize,
                  const std::function<void(int ARow, int AColumn, const TCsvValue& AValue)>& AFunc);
