#pragma once
// Workbooks changed into what a version that stored fewer links wrote.
#include "Unit_BetalingsOverzichtDB.h"
#include "Unit_Excel.h"

#include <QString>
#include <QStringList>
#include <algorithm>

// Sets the column titled AColumn to 0 on every sheet of ABook, in every row below the title
// (or, with AByColumn, only in the rows whose cell in the column titled AByColumn is one of
// AOnly), as a workbook of a version that did not write the links of that column holds them.
inline void ClearLinkColumn(Workbook& ABook, const QString& AColumn, const QString& AByColumn = QString(),
                            const QStringList& AOnly = QStringList()) {
    for (int s = 1; s <= ABook.Worksheets().Count(); ++s) {
        const Worksheet sheet = ABook.Worksheets().Item(s);
        const int lastRow = sheet.UsedRangeFromA1().LastRow();
        const int lastCol = sheet.UsedRangeFromA1().LastColumn();
        int title = 0, link = 0, by = 0;
        for (int row = 1; row <= std::min(lastRow, 12) && !title; ++row) {
            for (int col = 1; col <= lastCol; ++col) {
                const QString cell = sheet.Cells(row, col).Value().ToString();
                if (cell == AColumn) link = col;
                if (!AByColumn.isEmpty() && cell == AByColumn) by = col;
            }
            if (link && (AByColumn.isEmpty() || by)) title = row;
        }
        if (!title) continue;
        for (int row = title + 1; row <= lastRow; ++row) {
            const Range cell = sheet.Cells(row, link);
            if (cell.Value().ToString().isEmpty()) continue;
            if (by && !AOnly.contains(sheet.Cells(row, by).Value().ToString())) continue;
            cell.SetValue(Variant(0));
        }
    }
}

// The payment overview without the fact that its payments are marked when they settle a
// call, as a version that did not mark them wrote it.
inline void ForgetCallMarksFact(Workbook& ABook) {
    const Worksheet index = ABook.Worksheets(QStringLiteral("Index"));
    for (int col = 1; col <= index.UsedRangeFromA1().LastColumn(); ++col) {
        if (index.Cells(1, col).Value().ToString() == cCallMarksFact)
            index.Cells(1, col).SetValue(Variant(QString()));
    }
}
