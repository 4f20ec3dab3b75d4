#pragma once
// The invoice list's rows and columns, without its window.
#include "UnitConstants.h"

#include <QStringList>
#include <functional>
#include <vector>

class TEigenaars;
class TFactuur;
class TFacturen;
class TModelContext;

// The invoice list's columns: row no., ID, Boekdatum, Leverancier, Omschrijving, TOTAAL,
// one per class but "Privé", then "Privé", Eigenaar, Som and DocNr.
namespace FacturenGrid {
constexpr int cColID = 1;
constexpr int cColDatum = 2;
constexpr int cColTotaal = 5;
constexpr int cColKlasse1 = 6;
} // namespace FacturenGrid

QStringList FacturenTitles(const QStringList& AKlassen);
// The cells of one invoice; AKlassen excludes "Privé".
QStringList FactuurRowTexts(const TModelContext& AContext, const TFactuur& AFactuur, int ARowNr,
                            int AKlassen);
// "Aantal Facturen: N          Totaal Bedrag: X": the invoices of the year (not those
// carried over), X the sum of their amounts as the list shows them, to the cent.
QString FacturenSummary(const TFacturen& AFacturen);

// What the invoice's "Privé" cell shows: its one private owner's ID, "<+++>" for several,
// nothing without a private part. A cell left at this text is no change to the booking.
QString PriveCellText(const TFactuur& AFactuur);
// What the "Privé" cell of a row names.
enum class TPriveCell { Empty, Several, Owner, Unknown };
TPriveCell ClassifyPriveCell(const QString& AText, const TEigenaars& AEigenaars);
// "Eigenaar "X" bestaat niet."
QString UnknownOwnerMessage(const QString& AID);
// The "Privé" column is editable; a class column only while the row's "Privé" cell is empty.
bool InvoiceCellEditable(int ACol, int APrivateCol, const QString& APriveCell);
// "Som" while a row is edited: one owner takes the whole amount; otherwise the filled class
// cells plus, for several owners, the booking's private total.
Currency EditedRowSom(TPriveCell APrive, Currency APrivateTotal, const QStringList& AClassCells,
                      Currency ATotaal);
// Every class amount 0 and the whole amount on that one owner.
void SetSinglePrivateOwner(TFactuur& AFactuur, const QString& AID);
// Every class amount 0 and no private part.
void ClearDistribution(TFactuur& AFactuur);

// Writes an edited row back into the invoice. "Privé" naming one owner: a booking without
// private part goes wholly to that owner, one with a single owner moves that amount to the
// new owner, one with several owners stays; an unknown ID changes nothing. "Privé" empty or
// "<+++>": the class cells become the class amounts, but a cell whose text is still what
// the invoice's amount shows keeps the invoice's own amount (with its four decimals); an
// empty "Privé" clears the private part as well.
void StoreInvoiceRow(TFactuur& AFactuur, const QStringList& AClassCells, const QString& APrive,
                     const TEigenaars& AEigenaars);

// The letter keys in a class cell, on the amounts of one row (0 for an empty cell): "B"
// everything on ACell, "V" what the other cells leave on ACell, "A" the total split equally
// over ACell and the other filled cells, each share at two decimals, with the cent left over
// on the cell ARandom(n) picks among them.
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
