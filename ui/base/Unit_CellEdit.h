#pragma once
// One cell edit of a grid form, kept apart from the widgets so that its rules are tested alone.
#include <QString>
#include <QStringList>

class TSpecialCols;
struct TGridCells;

// The one cell the user is editing in a grid form: the text its editor opened with, the
// cell and the row's record it belongs to, whether anything was typed, and the form's
// change mark as it stood. Every road that opens an editor, moves the cursor, takes a
// key, picks a value or gives a cell back goes through this one piece, so that Escape
// gives back exactly what that cell held, never another cell's text.
class TCellEdit {
public:
    // The editor opens on (ACol, ARow) of the record ARowKey, showing AText; AMarked is the
    // form's change mark at that moment. An editor closed and opened again on the same cell
    // of the same record carries the edit on: what it opened with first is what Escape gives back.
    void Open(int ACol, int ARow, quint64 ARowKey, const QString& AText, bool AMarked);
    // The edit is over: taken (the cursor moved on, the edit mode ended) or given back.
    void Close() { *this = TCellEdit(); }
    bool IsOn(int ACol, int ARow, quint64 ARowKey) const {
        return FRow >= 0 && FCol == ACol && FRow == ARow && FRowKey == ARowKey;
    }
    // A key that may change the text; true for the first one of the edit.
    bool NoteTyped();
    bool Typed() const { return FTyped; }
    // Before a change fills more of the row than this cell (a pick, a key that recalculates):
    // the row's texts as they stand, kept at the first such change only.
    void KeepRow(const QStringList& ARowTexts);
    const QString& OpenedWith() const { return FOpenedWith; }
    bool MarkedBefore() const { return FMarkedBefore; }
    // The form's change mark once the user's typing left this cell reading ACellText: up,
    // unless the cell reads again as it opened and nothing else of the row was filled in
    // for it - then as it stood when the edit opened, as Escape would leave it.
    bool MarkAfterTyping(const QString& ACellText) const;
    // The row as Escape leaves it: the texts kept before a pick (or ACurrent), with this
    // cell as its editor opened. The edit stays open on the cell, untyped again.
    QStringList GiveBack(const QStringList& ACurrent);

private:
    int FCol = -1;
    int FRow = -1;
    quint64 FRowKey = 0;
    QString FOpenedWith;
    bool FTyped = false;
    bool FMarkedBefore = false;
    QStringList FKeptRow;
};

// Whether row ARow holds nothing the user typed: every cell empty, or, for a row just
// added (ANewRow), every cell the user may type in empty - the key a form fills in for a
// new row by itself is no record yet.
bool RowIsBlank(const TGridCells& ACells, const TSpecialCols& ARules, int ARow, bool ANewRow);
