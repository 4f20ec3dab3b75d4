#pragma once
// The payment overview's rows and totals per owner or supplier, without its window.
#include "UnitConstants.h"
#include "Unit_Currency.h"

#include <QString>
#include <map>
#include <vector>

class TBetalingsInfo;
class TModelContext;

// The three kinds of party whose payments the overview shows.
enum class TOverzichtKind { Eigenaars, Leveranciers, GrootBoekRekening };

// One row of the party grid.
struct TPartyRow {
    QString ID; // owner ID, supplier short reference or ledger account
    QString Naam;
    Currency Saldo;
};

// The parties of AKind in list order: every owner with its actual balance, the suppliers
// with lines (all of them with AAlleLeveranciers), the ledger accounts that hold lines.
std::vector<TPartyRow> PartyRows(const TModelContext& AContext, TOverzichtKind AKind, bool AAlleLeveranciers);

// The grid row (from 1) to select in ARows: the row of party AID while it is listed, else
// ARow, kept inside the grid (which shows one blank row when ARows is empty).
int PartyRowToSelect(const std::vector<TPartyRow>& ARows, const QString& AID, int ARow);

// The party's lines, sorted in place in its overview by date; for an owner AOpening is
// its opening line (nullptr otherwise). Raises the numbered error of an unknown party.
std::vector<TBetalingsInfo*> OverzichtLines(const TModelContext& AContext, TOverzichtKind AKind,
                                            const QString& AID, TBetalingsInfo*& AOpening);

// The marked rows of the line grid and their statistics.
class TMarking {
public:
    void Toggle(int ARow, Currency AAmount);
    void Mark(int ARow, Currency AAmount) { FRows[ARow] = AAmount; }
    void Unmark(int ARow) { FRows.erase(ARow); }
    void Clear() { FRows.clear(); }
    bool IsMarked(int ARow) const { return FRows.count(ARow) != 0; }
    int Count() const { return static_cast<int>(FRows.size()); }
    Currency Sum() const;
    // The mean to four decimals; 0 without marks.
    Currency Mean() const;
    // A ctrl-click on ARow flips its mark. When that took the mark away while other rows
    // stay marked, the first of them from the top, to which the current row returns;
    // otherwise 0.
    int ToggleClick(int ARow, Currency AAmount);
    // Ctrl+Up or Ctrl+Down from AFrom onto ATo: ATo becomes marked, and when it was marked
    // already AFrom loses its mark, so that the marking grows and shrinks from the keyboard.
    void Step(int AFrom, int ATo, Currency AToAmount);

private:
    std::map<int, Currency> FRows;
};

// How a line row of the overview is drawn.
enum class TLineRowStyle {
    Grid,           // the grid's own drawing
    Gradient,       // the highlight gradient with the highlight text colour
    GradientYellow, // the highlight gradient with yellow text (the owner's opening line)
    Info,           // the information background (the owner's opening line)
    Blind,          // the inactive-border colour with grey text (a line kept out of sight)
};

// The style of row ARow, which holds a line of type AType; AOwnerView for the owners,
// whose row 1 is the opening line.
TLineRowStyle LineRowStyle(bool AOwnerView, int ARow, bool AMarked, bool ACurrent, TTypeVerrichting AType);
