#pragma once
// What the dialog "Facturen" of a sale shows in its two grids, without widgets.
#include "Unit_VerkoopDetails.h"

#include <QStringList>
#include <vector>

class TLeveranciers;

// A grid row of one invoice line: invoice ID, the supplier's name (empty for a supplier
// not in the register), description, amount, start and end of its period.
QStringList FactuurSelectieRow(const TVerkoopDetail& ADetail, const TLeveranciers& ALeveranciers);

// The candidates whose invoice ID is not among AChosenIDs (exact comparison), in their
// order: what the list of candidates shows.
std::vector<const TVerkoopDetail*> UnchosenCandidates(const std::vector<TVerkoopDetail*>& ACandidates,
                                                      const QStringList& AChosenIDs);

// A blank row (no invoice ID) is passed over when the grids are read and sorted.
bool IsBlankSelectieRow(const QStringList& ARow);

// The rows of a grid after a move: the blank rows left out, the others in natural order
// of their invoice ID, rows with the same ID in the order they came.
std::vector<QStringList> SortedSelectieRows(const std::vector<QStringList>& ARows);
