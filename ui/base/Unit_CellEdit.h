#pragma once
// One cell edit of a grid form, kept apart from the widgets so that its rules are tested alone.
#include <QSet>
#include <QString>
#include <QStringList>

class TSpecialCols;
struct TGridCells;

// The changes of a grid form that its grid does not show (a pane beside it, a dialog, a pick,
// a record the register took with more than its row holds): the change mark stays up while one
// is pending, until the save. A change that belongs to a record added since the save goes with
// that record when its row is deleted before the save: that record was never saved, so nothing
// of it is left to store.
class TChangesApart {
public:
    bool Pending() const { return FOfForm || !FOfNewRecords.isEmpty(); }
    // A change of the form's registers as a whole, or of a record saved before.
    void Raise() { FOfForm = true; }
    // A change of the record of the row ARowKey, added since the save (or about to be).
    void RaiseForNew(quint64 ARowKey) { FOfNewRecords.insert(ARowKey); }
    bool OfNew(quint64 ARowKey) const { return FOfNewRecords.contains(ARowKey); }
    // The row ARowKey gone with its record, never saved: its changes go with it.
    void Drop(quint64 ARowKey) { FOfNewRecords.remove(ARowKey); }

private:
    bool FOfForm = false;
    QSet<quint64> FOfNewRecords;
};

// The one cell the user is editing in a grid form: the text its editor opened with, the
// cell and the row's record it belongs to, whether anything was typed, and the form's
// mark for changes the grid does not show as it stood. Every road that opens an editor, moves the cursor,
// takes a key, picks a value or gives a cell back goes through this one piece, so that Escape gives back
// exactly what that cell held, never another cell's text.
class TCellEdit {
public:
    // The editor opens on (ACol, ARow) of the record ARowKey, showing AText; AApart are the
    // form's changes the grid does not show at that moment. An editor closed and opened again on the
    // same cell of the same record carries the edit on: what it opened with first is what Escape gives back.
    void Open(int ACol, int ARow, quint64 ARowKey, const QString& AText, const TChangesApart& AApart);
    // The registers were saved with the row as ARowTexts shows it: that is what Escape gives
    // back from now on, with nothing pending apart.
    void Saved(const QStringList& ARowTexts);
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
    const TChangesApart& ApartBefore() const { return FApartBefore; }
    // The row as Escape leaves it: the texts kept before a pick (or ACurrent), with this
    // cell as its editor opened. The edit stays open on the cell, untyped again.
    QStringList GiveBack(const QStringList& ACurrent);

private:
    int FCol = -1;
    int FRow = -1;
    quint64 FRowKey = 0;
    QString FOpenedWith;
    bool FTyped = false;
    TChangesApart FApartBefore;
    QStringList FKeptRow;
};

// The records of a grid form as it was last saved, told by the texts of its rows: the form's
// change mark follows the grid, up exactly while the rows differ from these. A blank row
// holds no record and the order of the rows is no change (sorting moves them), so neither
// counts. Kept at the first change after the mark went down, when the grid still shows the
// registers as saved; forgotten when the mark goes down again.
class TGridAsSaved {
public:
    bool Kept() const { return FKept; }
    void Keep(const QList<QStringList>& ARows);
    void Forget() { *this = TGridAsSaved(); }
    bool Differs(const QList<QStringList>& ARows) const;

private:
    static QStringList Sorted(const QList<QStringList>& ARows);
    bool FKept = false;
    QStringList FRows;
};

// Whether row ARow holds nothing the user typed: every cell empty, or, for a row just
// added (ANewRow), every cell the user may type in empty - the key a form fills in for a
// new row by itself is no record yet.
bool RowIsBlank(const TGridCells& ACells, const TSpecialCols& ARules, int ARow, bool ANewRow);
