#pragma once
// The opening state of an association's first fiscal year.
#include "Unit_Currency.h"

#include <QString>
#include <QStringList>
#include <vector>

class TEigenaars;
class TModelContext;

// The opening state of an association's first fiscal year, typed by hand: both bank
// accounts' opening balances and every owner's working capital.

// A typed amount: empty or "-" is 0, otherwise the amount in the user's number format.
Currency OpeningBedrag(const QString& AText);
// The sum of the "Beginsaldo" cells.
Currency SomBeginsaldo(const QStringList& ACells);

// One grid row per owner (sorted by ID, ex-owners last), at least one: Nr, ID, Titel and
// the opening line's amount as currency text.
std::vector<QStringList> OpeningRows(TEigenaars& AEigenaars);

struct TOpeningInvoer {
    QString SaldoZicht;
    QString SaldoSpaar;
    // (owner ID, "Beginsaldo") per grid row; a row without an owner is skipped.
    std::vector<std::pair<QString, QString>> Eigenaars;
};

// Rewrites only the entries whose amount changed, into the registers of the active year,
// and raises the save flags of what changed.
void SaveOpeningBoekjaar(TModelContext& AContext, const TOpeningInvoer& AInvoer);
