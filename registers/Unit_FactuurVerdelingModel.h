#pragma once
// The distribution of one invoice as the distribution dialog edits it.
#include "UnitConstants.h"

#include <QStringList>
#include <optional>
#include <vector>

class TFactuur;

// The distribution of one invoice as the distribution dialog edits it: the classes and
// private owners that carry an amount, and what is left to pick from.
class TFactuurVerdelingModel {
public:
    struct TRow {
        QString ID;   // class name, or owner ID
        QString Naam; // owner name; empty for a class
        Currency Bedrag;
    };
    // AKlassen: every class except "Privé", in list order; AEigenaars: ID and name of the
    // current owners.
    TFactuurVerdelingModel(const TFactuur& AFactuur, const QStringList& AKlassen,
                           const std::vector<std::pair<QString, QString>>& AEigenaars);

    std::vector<TRow>& Klassen() { return FKlassen; }
    std::vector<TRow>& Privaat() { return FPrivaat; }
    const std::vector<TRow>& Klassen() const { return FKlassen; }
    const std::vector<TRow>& Privaat() const { return FPrivaat; }
    // What may still be picked: classes (AEigenaars false) or owners not in the grids.
    QStringList PickList(bool AEigenaars) const;

    // Moves the picked IDs into the class or private grid with amount 0, in natural order.
    void Take(const QStringList& AIDs, bool AEigenaars);
    // Sends rows back to the pick list; their amounts are dropped.
    void SendBack(const QStringList& AIDs, bool AEigenaars);
    // The invoice amount over the class rows in equal parts in cents; the odd cents go one
    // each to the first rows in the classes' order (the program's one cents rule).
    void EqualSplit();

    Currency FactuurBedrag() const { return FBedrag; }
    Currency TotaalVerdeling() const;
    Currency Resterend() const { return FBedrag - TotaalVerdeling(); }
    // A totals cell: "NA" while the invoice amount is 0.
    QString TotalText(Currency AValue) const;

    // Writes the rows into the invoice: every class amount anew, the private part from
    // the non-zero rows only.
    void Apply(TFactuur& AFactuur) const;

private:
    Currency FBedrag;
    QStringList FAlleKlassen;
    std::vector<std::pair<QString, QString>> FAlleEigenaars;
    std::vector<TRow> FKlassen;
    std::vector<TRow> FPrivaat;
};

// The marked rows of one grid of the distribution dialog, counted from 0 over the data
// rows, and the row the cursor is on. A plain click or arrow marks one row; Ctrl and
// Shift grow the marking; the grid's own selection only follows.
class TRowMarks {
public:
    // Nothing marked but the current row.
    void Reset(int ACount, int ACurrent = 0);
    int Count() const { return static_cast<int>(FMarks.size()); }
    int Current() const { return FCurrent; }
    bool Marked(int ARow) const { return ARow >= 0 && ARow < Count() && FMarks[static_cast<size_t>(ARow)]; }
    std::vector<int> MarkedRows() const;
    void Clear();

    // Only ARow marked, and the cursor there.
    void Click(int ARow);
    // Marks an unmarked row. A marked row, when others are marked too, is unmarked and the
    // cursor goes to the first other marked row. Returns the cursor's row.
    int CtrlClick(int ARow);
    // Every row from the current row to ARow marked; the cursor stays.
    void ShiftClick(int ARow);
    void MarkAll();
    // Up or Down: only the row reached marked; false at the first or last row.
    bool Step(int ADelta);
    // Ctrl+Up or Ctrl+Down: the row reached is marked; when it already was, the row left is
    // unmarked, so that the marking grows or shrinks. False at the first or last row.
    bool CtrlStep(int ADelta);

    // Dragging with the button held: the marks as they were at the press, plus every row
    // from the pressed row to the row under the mouse. Back over the pressed row the press
    // alone counts. The cursor stays on the pressed row.
    void BeginDrag(int ARow);
    bool Dragging() const { return FDragFrom >= 0; }
    void DragTo(int ARow);
    void EndDrag(int ARow);

    // The wheel (angle delta, 120 a notch; > 0 away from the user, which is up): with
    // exactly one row marked the mark moves with the cursor, a row a notch. False when the
    // wheel is not for the marks, and the grid may scroll instead.
    bool Wheel(int AAngleDelta);

private:
    std::vector<bool> FMarks;
    int FCurrent = 0;
    std::vector<bool> FDragBase;
    int FDragFrom = -1;
    int FWheelRest = 0;
};

// A data row of the class grid or of the private grid.
struct TAmountRow {
    bool Privaat = false;
    int Row = 0;
    bool operator==(const TAmountRow&) const = default;
};
// Up (ADelta -1) or Down (+1) from ARow of one amount grid, the two grids holding
// AKlassen and APrivaat rows: the class grid goes on below in the private grid and the
// private grid above in the class grid. Nothing beyond the outer ends.
std::optional<TAmountRow> StepAmountRow(TAmountRow AFrom, int ADelta, int AKlassen, int APrivaat);
