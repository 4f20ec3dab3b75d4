#pragma once
// The balances of a fiscal year's turn, as the carry-over reads them.
#include "Unit_Currency.h"

#include <QMap>
#include <QString>
#include <memory>

// A snapshot of balances at the turn of a fiscal year: per owner, supplier and ledger
// account, and of both bank accounts. The map of owner IDs (closed year to next year)
// exists only where the code taking a snapshot creates it.
class TOverdrachtData {
public:
    using TSaldoMap = QMap<QString, Currency>;
    using TIDMap = QMap<QString, QString>;

    TSaldoMap& EigenaarsSaldo() { return FEigenaarsSaldo; }
    const TSaldoMap& EigenaarsSaldo() const { return FEigenaarsSaldo; }
    TSaldoMap& LeveranciersSaldo() { return FLeveranciersSaldo; }
    const TSaldoMap& LeveranciersSaldo() const { return FLeveranciersSaldo; }
    TSaldoMap& GrootBoekSaldo() { return FGrootBoekSaldo; }
    const TSaldoMap& GrootBoekSaldo() const { return FGrootBoekSaldo; }

    // nullptr until CreateEigenaarIDs.
    TIDMap* EigenaarIDs() const { return FEigenaarIDs.get(); }
    TIDMap& CreateEigenaarIDs() {
        FEigenaarIDs = std::make_unique<TIDMap>();
        return *FEigenaarIDs;
    }

    Currency SaldoZichtrekening() const { return FSaldoZichtrekening; }
    void SetSaldoZichtrekening(Currency AValue) { FSaldoZichtrekening = AValue; }
    Currency SaldoSpaarRekening() const { return FSaldoSpaarRekening; }
    void SetSaldoSpaarRekening(Currency AValue) { FSaldoSpaarRekening = AValue; }

private:
    TSaldoMap FEigenaarsSaldo;
    std::unique_ptr<TIDMap> FEigenaarIDs;
    TSaldoMap FLeveranciersSaldo;
    TSaldoMap FGrootBoekSaldo;
    Currency FSaldoZichtrekening;
    Currency FSaldoSpaarRekening;
};
