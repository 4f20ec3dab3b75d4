#pragma once
// The chart of accounts.
#include "Unit_BaseStringList.h"
#include "Unit_Property.h"

// One account of the chart of accounts; a non-zero RekeningType makes it a title line
// that heads the accounts after it.
class TMAR {
    MV_PROPERTY(QString, FRekening, Rekening)
    MV_PROPERTY(QString, FOmschrijving, Omschrijving)
    MV_PROPERTY(uint8_t, FRekeningType, RekeningType)
public:
    TMAR() = default;
    TMAR(const QString& AID, const QString& AOmschrijving) : FRekening(AID), FOmschrijving(AOmschrijving) {}
};

// The chart of accounts keyed by account number, in the order of the chart.
class TMARList : public TBaseStringList<TMAR> {
public:
    TMAR* MARIndex(int AIndex) const { return Objects(AIndex); }
    // nullptr when the account is not in the chart.
    TMAR* MAR(const QString& AID) const;
    // Replaces (and releases) the record of an existing account; for a number that is
    // not in the chart nothing changes and AMAR is released.
    void SetMAR(const QString& AID, std::unique_ptr<TMAR> AMAR);
    QString FindOmschrijving(const QString& ARekening) const;
    // The nearest title line before account AName; -1 when AName is not in the chart or
    // no title line precedes it.
    int FindTitelIndex(const QString& AName) const;
    void DeleteMAR(const QString& ARekening);
};
