#pragma once
#include <QString>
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
    QString Name;                              // the file name without its extension
    std::vector<std::vector<TCsvCell>> Rows;   // row-major; rows may differ in length
};

// Raises EExcelNotFound for a missing file and EExcelDamagedFile when it cannot be read.
TCsvSheet ReadCsvFile(const QString& APath);
