#pragma once
// The settlements overview's rows and columns, without its window.
#include <QStringList>
#include <vector>

class TModelContext;

// The settlements overview's columns.
enum TAfrekeningCol {
    acNr,
    acID,
    acEigenaar,
    acVolgNr,
    acDatum,
    acBijdrage,
    acKost,
    acSaldo,
    acOpvraging,
    acBalans,
    acInfo,
    acMail,
    acMailDate,
    acPDF,
    acColCount
};

// One row of texts per owner of the year, in the owner list's order: amounts with two
// decimals and the currency symbol, dates as the locale's short date; the settlement's
// columns empty while no settlement was made ("Info" always shown).
std::vector<QStringList> AfrekeningRows(const TModelContext& AContext);
