#pragma once
// The reserve fund as its form shows and stores it, without widgets.
#include "Unit_Eigenaars.h"
#include "Unit_OpvragingLogic.h"

#include <QString>
#include <QStringList>
#include <vector>

// The reserve fund as the list form shows and stores it, without widgets.

// The form's five columns for the owner at AIndex ("Nr", "ID", "Eigenaar", "Bedrag", "").
QStringList GarantieFondsRow(const TEigenaars& AEigenaars, int AIndex);

// The sum of the amount texts, each read as a typed amount.
Currency GarantieFondsTotaal(const QStringList& AAmounts);

// One grid row as the form gives it back: the owner's ID and the typed amount.
struct TGarantieFondsCell {
    QString ID;
    QString Bedrag;
};
// Stores every row's amount into its owner (an amount left as the form showed it keeps the
// owner's fund as it is, to the 1/10000); a row without ID (the empty row of an
// association without owners) is passed over. A row whose owner is gone raises
// "Error 861: Eigenaar niet gevonden." before anything is changed.
void StoreGarantieFonds(TEigenaars& AEigenaars, const std::vector<TGarantieFondsCell>& ARows);

// A spread of ATotal: every share's owner gets his share as his fund, in whole cents as
// the fund is stored, the cents the rounding leaves on the largest share so that the
// funds add up to ATotal; owners without a share (the former owners) keep theirs.
void ApplyGarantieFondsSpread(TEigenaars& AEigenaars, const std::vector<TOpvragingShare>& AShares,
                              Currency ATotal);

// Every owner's fund in the register's order: what a spread or a store is judged against,
// so that one that leaves every fund as it was marks nothing for saving.
std::vector<Currency> GarantieFondsAmounts(const TEigenaars& AEigenaars);
