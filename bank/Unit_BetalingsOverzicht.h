#pragma once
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

// The party's lines, sorted in place in its overview by date; for an owner AOpening is
// its opening line (nil otherwise). Raises the numbered error of an unknown party.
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

private:
    std::map<int, Currency> FRows;
};
