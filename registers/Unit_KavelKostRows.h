#pragma once
// The rows of the lots' cost overview.
#include "Unit_Currency.h"

#include <QString>
#include <vector>

class TKavel;
class TModelContext;

// One lot of the cost overview: its owner shows as "/" (ID and name) when the lot's owner
// is not a current owner; its cost is the sum of its cost lines, and KostInCents that cost
// to the cent as the screen shows it (the lots' total is the sum of those).
struct TKavelKostLot {
    QString KavelID;
    QString Rubriek;
    QString EigenaarID;
    QString Eigenaar;
    Currency Kost;
    Currency KostInCents;
};
std::vector<TKavelKostLot> KavelKostLots(const TModelContext& AContext);

// One cost line of a lot: the invoice, the class, the class's amount on it, the lot's key
// over the class's calculated total ("120/1000") and the lot's part, exact and in cents.
// The parts in cents add up to the lot's cost in cents: each line's part rounded on its
// own would not, and the screen shows them over that cost.
struct TKavelKostLine {
    QString FactuurID;
    QString Datum;
    Currency FactuurBedrag;
    QString Leverancier;
    QString Omschrijving;
    QString Rubriek;
    Currency KostRubriek;
    QString Verdeelsleutel;
    Currency Totaal;
    Currency TotaalInCents;
};
std::vector<TKavelKostLine> KavelKostLines(const TModelContext& AContext, const TKavel& AKavel);

template <typename TRow> Currency TotalOf(const std::vector<TRow>& ARows, Currency TRow::*AField) {
    Currency sum;
    for (const TRow& r : ARows) {
        sum += r.*AField;
    }
    return sum;
}
