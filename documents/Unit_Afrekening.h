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

// The overview's column widths: AWanted, except that column AShrink gives up width, down
// to ALeast, while the columns up to ALastShown (each with a grid line of ALine) would
// not fit in AClientWidth: the amounts an agent reads stay in sight on a small screen.
std::vector<int> FitAfrekeningColumns(std::vector<int> AWanted, int AShrink, int ALeast, int ALastShown,
                                      int AClientWidth, int ALine);
