#pragma once
// The cost classes and the invoices that fall in each.
#include "Unit_BaseStringList.h"
#include "Unit_Currency.h"
#include "Unit_Property.h"

#include <vector>

class TFactuur;

// The invoices of one ledger account within one cost class; it refers to them only.
class TGlobalKost {
public:
    std::vector<TFactuur*>& InvoiceList() { return FInvoiceList; }
    const std::vector<TFactuur*>& InvoiceList() const { return FInvoiceList; }

private:
    std::vector<TFactuur*> FInvoiceList;
};

// AAmount x AShare / ATotal rounded once to 1/10000, ties to even. A class without a
// total of shares divides nothing: the answer is then 0 and the result false, so the
// caller can report the amount as not distributed.
bool ShareOfAmount(Currency AAmount, uint32_t AShare, uint32_t ATotal, Currency& AResult);

// One cost class: "Algemeen", a variable class or "Privé".
class TKostKlasse {
    MV_PROPERTY(QString, FNaam, Naam)
    MV_PROPERTY(uint32_t, FQuotiteit, Quotiteit)
    MV_PROPERTY(bool, FFixed, Fixed)
    MV_PROPERTY(uint32_t, FCalculatedQuotiteit, CalculatedQuotiteit)
public:
    TKostKlasse(const QString& AKostKlasse, uint32_t AQuotiteit, bool AFixed);
    // The class's invoices per ledger account, sorted by account.
    TBaseStringList<TGlobalKost>& KostList() { return FKostList; }
    const TBaseStringList<TGlobalKost>& KostList() const { return FKostList; }
    // The name is one of the two fixed classes (case ignored).
    bool IsFixedName() const;
    bool IsPrive() const;

private:
    TBaseStringList<TGlobalKost> FKostList;
};

// A row of the cost-class grid.
class TStrClass {
    MV_PROPERTY(int32_t, FIndex, Index)
    MV_PROPERTY(QString, FNaam, Naam)
public:
    TStrClass(int AIndex, const QString& ANaam) : FIndex(AIndex), FNaam(ANaam) {}
};

// The cost classes in their fixed order: "Algemeen" at 0, the variable classes in the
// order of the lots sheet, "Privé" last. The index numbers a class everywhere.
class TKostKlassen : public TBaseStringList<TKostKlasse> {
public:
    int FixedKlassen() const { return FFixedKlassen; }
    TKostKlasse* KostKlasse(int AIndex) const { return Objects(AIndex); }
    // Keeps the order: "Algemeen" first into an empty list, "Privé" second, variable
    // classes just before "Privé". A refused class is released and the list is unchanged.
    void AddKostKlasse(std::unique_ptr<TKostKlasse> AKostKlasse);
    // A position of the class editor (0 "Algemeen", 1 "Privé", 2 and up the variable
    // classes) as a list index.
    int ArrangeIndex(int i) const;
    // The index of "Privé" (the last), -1 for an empty list.
    int PriveIndex() const { return Count() - 1; }
    // "Privé" is always the last class.
    bool IsPriveIndex(int AIndex) const;
    // Every class's total of the lots' shares.
    void CalculateQuotiteiten();
    // Every class's current-year invoices per ledger account.
    void CalculateGlobalKost();
    // The amounts of current-year invoices in classes without a total of shares: no lot
    // bears them.
    Currency UndistributedCost() const;

private:
    int32_t FFixedKlassen = 2;
};
