/*
 * Holds what Escape must restore in one grid cell, and tells whether a grid still matches its
 * saved rows. Open starts an edit, NoteTyped and KeepRow record what happens to it, and GiveBack
 * builds the row for the caller to put back. A row of -1 means no edit is open.
 */
#include "Unit_CellEdit.h"

#include "Unit_SpecialCols.h"

void TCellEdit::Open(int ACol, int ARow, quint64 ARowKey, const QString& AText, const TChangesApart& AApart) {
    if (IsOn(ACol, ARow, ARowKey)) {
        return;
    }
    // Resets the typed mark and the kept row too, so nothing of the previous cell reaches this
    // edit.
    Close();
    FCol = ACol;
    FRow = ARow;
    FRowKey = ARowKey;
    FOpenedWith = AText;
    FApartBefore = AApart;
}

void TCellEdit::Saved(const QStringList& ARowTexts) {
    if (FRow < 0) {
        return;
    }
    FOpenedWith = ARowTexts.value(FCol);
    FApartBefore = TChangesApart();
    FKeptRow.clear();
}

bool TCellEdit::NoteTyped() {
    if (FRow < 0 || FTyped) {
        return false;
    }
    FTyped = true;
    return true;
}

void TCellEdit::KeepRow(const QStringList& ARowTexts) {
    if (FRow >= 0 && FKeptRow.isEmpty()) {
        FKeptRow = ARowTexts;
    }
}

QStringList TCellEdit::GiveBack(const QStringList& ACurrent) {
    QStringList row = FKeptRow.isEmpty() ? ACurrent : FKeptRow;
    if (FCol >= 0 && FCol < row.size()) {
        row[FCol] = FOpenedWith;
    }
    FTyped = false;
    return row;
}

QStringList TGridAsSaved::Sorted(const QList<QStringList>& ARows) {
    QStringList rows;
    rows.reserve(ARows.size());
    for (const QStringList& row : ARows) {
        // The separator keeps "ab", "c" apart from "a", "bc", which would otherwise join to the
        // same text.
        rows << row.join(QChar(0x1F));
    }
    rows.sort();
    return rows;
}

void TGridAsSaved::Keep(const QList<QStringList>& ARows) {
    FRows = Sorted(ARows);
    FKept = true;
}

bool TGridAsSaved::Differs(const QList<QStringList>& ARows) const {
    return FKept && Sorted(ARows) != FRows;
}

bool RowIsBlank(const TGridCells& ACells, const TSpecialCols& ARules, int ARow, bool ANewRow) {
    for (int c = ACells.FixedCols; c < ACells.ColCount; ++c) {
        if (ANewRow && ARules.IsReadOnlyCol(c)) {
            continue;
        }
        // Spaces alone count as empty.
        if (!ACells.Cell(c, ARow).trimmed().isEmpty()) {
            return false;
        }
    }
    return true;
}
