#pragma once
// The transactions of one bank account of the association.
#include "UnitConstants.h"
#include "Unit_BaseStringList.h"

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
    // and calendar day of booking.
    bool VerrichtingExists(const TVerrichting& AVerrichting, int& AIndex) const;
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
