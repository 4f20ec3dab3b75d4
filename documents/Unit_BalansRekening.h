#pragma once
// The balance sheet's accounts and its document.
#include "Unit_BaseStringList.h"
#include "Unit_Currency.h"
#include "Unit_DocumentToolkit.h"

#include <QString>
#include <array>
#include <map>
#include <vector>

class TMARList;
class TModelContext;

inline const QString cBalansrekeningTemplate = QStringLiteral("Balansrekening_Template.docx");

// One account of the balance sheet: its debit and credit totals.
class TBalans {
public:
    QString Rekening;
    Currency Debet, Credit;
    Currency DebetSaldo() const { return Debet > Credit ? Debet - Credit : Currency(); }
    Currency CreditSaldo() const { return Credit > Debet ? Credit - Debet : Currency(); }
};

// The balance accumulator, keyed by account number in text order (case ignored).
class TBalansList : public TBaseStringList<TBalans> {
public:
    TBalansList() { SetSorted(true); }
    TBalans* Balans(int AIndex) const { return Objects(AIndex); }
    // Adds |AValue| to the debit side for "D", to the credit side otherwise; zero adds nothing.
    void AddValue(Currency AValue, const QString& ARek, const QString& ACol);
    // AValue on side ACol when not negative, its absolute value on the other side when
    // negative: a total that changed sign keeps its meaning.
    void AddSigned(Currency AValue, const QString& ARek, const QString& ACol);
    void GetTotals(Currency& D, Currency& C, Currency& DS, Currency& CS) const;
};

// Builds the year's balance sheet from the registers; the two consistency warnings go
// through the program's message service.
void BuildBalans(const TModelContext& AContext, TBalansList& AList);

// One row of the shown sheet: a group title, or an account with its totals.
struct TBalansRow {
    bool Header = false;
    QString Rekening, Omschrijving;
    const TBalans* Balans = nullptr; // nullptr for a title
};
// The rows of the accounts that carry an amount, with their group titles when AWithTitles.
std::vector<TBalansRow> BalansRows(const TBalansList& AList, const TMARList& AMAR, bool AWithTitles);

// The sheet's four columns (debit, credit, debit balance, credit balance) as printed, in
// whole cents: each column's total rounded, its entries apportioned to it, so that every
// total is the sum of the figures above it.
struct TPrintedBalans {
    std::map<const TBalans*, std::array<Currency, 4>> Entry;
    std::array<Currency, 4> Total;
};
TPrintedBalans PrintedBalans(const TBalansList& AList);

// <AOutputFolder>/BalansRekening_<yyyymmdd-yyyymmdd> (the year's period), without extension.
QString GetBalansFileName(const QString& AOutputFolder, const TModelContext& AContext);

// Fills ATemplate from AList and writes ADestination + ".docx" and ".pdf"; answers the
// PDF's name. A failure leaves whatever stood at those names as it was.
QString WriteBalansRekening(TDocumentRun& ARun, const TBalansList& AList, const QString& ATemplate,
                            const QString& ADestination, const QString& AVersie);
