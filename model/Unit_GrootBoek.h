#pragma once
// The ledger accounts and their payment lines.
#include "UnitConstants.h"
#include "Unit_BaseStringList.h"

#include <memory>
#include <vector>

// The one order of payment lines: opening lines (tOverdracht) first, two of them being
// equal; then by calendar day, by Referentie with the letters a to z compared without
// case, and by amount. A strict weak order, so any sort may use it.
int CompareBetalingsInfo(const TBetalingsInfo* A, const TBetalingsInfo* B);

// The line is booked in journal ADagBoek (exact case); a line without journal never is.
bool InJournal(const TBetalingsInfo& ALine, const QString& ADagBoek);

// The payment lines of one party (owner, supplier or ledger account). The overview owns
// its lines; a line taken out with Extract belongs to the caller, so a line is never
// held by two overviews at once.
class TBetalingsOverzicht {
public:
    int Count() const { return static_cast<int>(FLines.size()); }
    bool IsEmpty() const { return FLines.empty(); }
    // nullptr for an index outside the list.
    TBetalingsInfo* BetalingsInfo(int AIndex) const;
    TBetalingsInfo* Add(std::unique_ptr<TBetalingsInfo> ALine);
    int IndexOf(const TBetalingsInfo* ALine) const;
    // nullptr when the line is not in this overview.
    std::unique_ptr<TBetalingsInfo> Extract(const TBetalingsInfo* ALine);
    void Delete(int AIndex);
    void Clear() { FLines.clear(); }
    void Sort();
    // The sum of all amounts, exact.
    Currency Balans() const;
    // The sum of the lines booked in journal ADagBoek (exact case).
    Currency SumInJournal(const QString& ADagBoek) const;
    // The first line in journal ADagBoek with the transaction's reference (both case
    // ignored) and document number, and its amount when AAlwaysAmount or the line has no
    // document number; nullptr when none.
    TBetalingsInfo* FindVerrichting(const QString& ADagBoek, const TVerrichting& AVerrichting,
                                    bool AAlwaysAmount) const;
    // Whether ALine, in whatever journal, is that transaction by the same rule.
    static bool HoldsVerrichting(const TBetalingsInfo& ALine, const TVerrichting& AVerrichting,
                                 bool AAlwaysAmount);

    auto begin() const { return FLines.begin(); }
    auto end() const { return FLines.end(); }

private:
    std::vector<std::unique_ptr<TBetalingsInfo>> FLines;
};

// One ledger account with the payment lines booked on it.
class TGrootBoekRekening {
public:
    TBetalingsOverzicht& BetalingsOverzicht() { return FBetalingsOverzicht; }
    const TBetalingsOverzicht& BetalingsOverzicht() const { return FBetalingsOverzicht; }
    TBetalingsInfo* BetalingsInfo(int AIndex) const { return FBetalingsOverzicht.BetalingsInfo(AIndex); }
    Currency Balans() const { return FBetalingsOverzicht.Balans(); }
    // The first line of type tOverdracht, nullptr when none.
    TBetalingsInfo* OverdrachtVorigBoekjaar() const;

private:
    TBetalingsOverzicht FBetalingsOverzicht;
};

// Ledger accounts that hold lines, keyed by account number; an entry lives from its
// first line to its last.
class TGrootBoekList : public TBaseStringList<TGrootBoekRekening> {
public:
    TGrootBoekRekening* BetalingsInfo(int AIndex) const { return Objects(AIndex); }
    // Books the line on account ARekening (the account's entry is made at the end when
    // absent) and answers it; the account owns it from then on.
    TBetalingsInfo* AddBoeking(const QString& ARekening, std::unique_ptr<TBetalingsInfo> ALine);
    // Takes the line out of the account at AIndex and hands it back (nullptr when the entry
    // has no record or does not hold the line); an account left empty is removed. An
    // index outside the list raises the list-index error.
    std::unique_ptr<TBetalingsInfo> DeleteBoeking(int AIndex, const TBetalingsInfo* ALine);
    std::unique_ptr<TBetalingsInfo> DeleteBoeking(const QString& ARekening, const TBetalingsInfo* ALine);
};

// The opening line of an owner: journal "DVO" of kind 4 (none when absent), dated on the
// first day of the active fiscal year, amount 0.
std::unique_ptr<TBetalingsInfo> InitOverdrachtVorigBoekjaar();
