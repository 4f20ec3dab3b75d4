#pragma once
// The transactions of one bank account of the association.
#include "UnitConstants.h"
#include "Unit_BaseStringList.h"

#include <QHash>
#include <vector>

// The transactions of one bank account of the association, keyed by Referentie (keys
// repeat), with the balance carried over from the previous year apart.
class TRekeningList : public TBaseStringList<TVerrichting> {
    MV_PROPERTY(TTypeRekening, FTypeRekening, TypeRekening)
    MV_PROPERTY(QString, FNaam, RekeningNaam)
    MV_PROPERTY(QString, FRekeningNummer, RekeningNummer)
    MV_PROPERTY(QString, FDefaultFileExt, DefaultFileExt)
public:
    explicit TRekeningList(TTypeRekening ATypeRekening = tUndefinedRekening);

    TVerrichting* Verrichting(int AIndex) const { return Objects(AIndex); }
    TVerrichting& OverdrachtVorigBoekjaar() const { return *FOverdrachtVorigBoekjaar; }
    TVerrichting* AddVerrichting(std::unique_ptr<TVerrichting> AVerrichting);
    // From the end: the transaction with that reference (exact case) and document number.
    TVerrichting* FindVerrichting(const QString& AReferentie, int ADocNr) const;
    // The same reference (case ignored), message and description (case ignored), amount
    // and calendar day of booking: the entry whose key is the reference, or a later one
    // whose reference is. A run that asks this for many transactions uses a
    // TVerrichtingLookup, which gives the same answers.
    bool VerrichtingExists(const TVerrichting& AVerrichting, int& AIndex) const;
    // Whether AExisting is the transaction AVerrichting, reference aside.
    static bool SameVerrichting(const TVerrichting& AExisting, const TVerrichting& AVerrichting);
    void SortOnDate();
    // The next document number of the account's journal; blank means the account's own.
    int NewDocNr(const QString& ADagBoek) const;
    Currency Balans() const;

    TDate LaatstBijgewerkt() const { return FLaatstBijgewerkt; }
    // As read from the workbook.
    void LoadLaatstBijgewerkt(TDate ADate) { FLaatstBijgewerkt = ADate; }
    // Only a later calendar day is taken, and written into the account workbook at once.
    void SetLaatstBijgewerkt(TDate ADate);

private:
    std::unique_ptr<TVerrichting> FOverdrachtVorigBoekjaar;
    TDate FLaatstBijgewerkt = 0;
};

// TRekeningList::VerrichtingExists for a statement import, which asks it for every line
// read and only appends meanwhile: the list's transactions by reference, amount and day of
// booking, brought up to date with what was appended at each question, so that a question
// compares only the few transactions that can be its own, however often a reference
// repeats. A transaction edited or removed in place is not seen, so a lookup lives no
// longer than one import.
class TVerrichtingLookup {
public:
    explicit TVerrichtingLookup(const TRekeningList& AList) : FList(AList) {}
    bool VerrichtingExists(const TVerrichting& AVerrichting, int& AIndex);

    struct TKey {
        QString Referentie; // every character's case folded, as SameText compares them
        int64_t Bedrag;
        int64_t Dag; // the calendar day, as CompareDatum compares them
        bool operator==(const TKey&) const = default;
    };

private:
    const TRekeningList& FList;
    int FIndexed = 0;
    QHash<TKey, std::vector<int>> FByKey; // positions in ascending order
};
size_t qHash(const TVerrichtingLookup::TKey& AKey, size_t ASeed = 0);
