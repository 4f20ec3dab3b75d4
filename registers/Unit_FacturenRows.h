#pragma once
#include "UnitConstants.h"

#include <QStringList>
#include <functional>
#include <vector>

class TFactuur;
class TModelContext;

// The invoice list's columns: row no., ID, Boekdatum, Leverancier, Omschrijving, TOTAAL,
// one per class but "Privé", then "Privé", Eigenaar, Som and DocNr.
namespace FacturenGrid {
constexpr int cColID = 1;
constexpr int cColTotaal = 5;
constexpr int cColKlasse1 = 6;
} // namespace FacturenGrid

QStringList FacturenTitles(const QStringList& AKlassen);
// The cells of one invoice; AKlassen excludes "Privé".
QStringList FactuurRowTexts(const TModelContext& AContext, const TFactuur& AFactuur, int ARowNr,
                            int AKlassen);
// "Aantal Facturen: N          Totaal Bedrag: X"
QString FacturenSummary(int ACount, Currency ATotaal);

// Writes the class cells of an edited row back into the invoice. A cell whose text is
// still what the invoice's amount shows keeps the invoice's own amount (with its four
// decimals); only a cell the user changed takes its typed value. APrive is the "Privé"
// cell: an owner ID puts the rest on that owner alone, "<+++>" keeps the private split,
// empty clears it.
void StoreInvoiceRow(TFactuur& AFactuur, const QStringList& AClassCells, const QString& APrive);

// The letter keys in a class cell, on the amounts of one row: "B" everything on ACell,
// "V" what the other cells leave on ACell, "A" the total split equally in cents with the
// odd cents on a cell ARandom(n) picks.
void ApplyLetterKey(QChar AKey, int ACell, Currency ATotal, std::vector<Currency>& ACells,
                    const std::function<int(int)>& ARandom);

// The document links of the year moved to AFolder: the lines reported per invoice and the
// number of links changed. Stored links may use "\" or "/"; paths compare with case.
struct TRelocationResult {
    QStringList Changed;
    QStringList Problems;
    int Count = 0;
};
TRelocationResult RelocateInvoiceLinks(std::vector<TFactuur*> AFacturen, const QString& AFolder);
