#pragma once
// The chart of accounts form's rules, without its widgets.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class TDagboeken;
class TMARList;
class TModelContext;

// The chart's default order: rows compared cell by cell from the account number on, as
// text ignoring case, so 6 comes before 60, 600000 and 61, and 10 before 9.
void SortMARRows(QList<QStringList>& ARows);

// The "Type" cell of an account: a whole number from 0 to 255. Text that is no whole
// number counts as 0; a number outside the range is refused rather than wrapped.
enum class TRekeningTypeParse { Ok, NotANumber, OutOfRange };
TRekeningTypeParse ParseRekeningType(const QString& AText, uint8_t& AType);
QString RekeningTypeRangeText(const QString& AText);

// Rebuilds the chart from grid rows (account, description, type), in grid order, skipping
// rows without account number. A type outside the range leaves the chart as it was and
// answers that row's message; empty when applied.
QString ApplyMARRows(TMARList& AList, const QList<QStringList>& ARows);
// Whether the grid rows (account, description, type) hold other accounts than the chart, as
// ApplyMARRows would take them: an account, a description or a type changed, added or
// removed. Rows in another order (a column the user sorted the grid on) are the same chart.
bool MARRowsChangeChart(const TMARList& AList, const QList<QStringList>& ARows);
// An account of the chart that bookings use keeps its number: changing or deleting it
// would leave invoices, ledger lines and suppliers' standard bookings on a number the
// chart no longer has, and the year could not be read again. The refusal names how many
// use it and where; empty when the account is not in the chart or nothing uses it.
QString MARInUseRefusal(const TModelContext& AContext, const QString& ARekening);
// The refusal of the first used account of the chart that the grid rows (account first)
// no longer hold; empty when every used account is still there.
QString RemovedMARInUseRefusal(const TModelContext& AContext, const QList<QStringList>& ARows);
// The chart as grid rows; AWithType adds the type column.
QList<QStringList> MARRows(const TMARList& AList, bool AWithType);

// The journals of kind AKind (1 sales, 2 purchases, 3 financial, 4 miscellaneous) as the
// overview shows them: code and description, and for the financial journals also the
// ledger account and the bank ID; one blank row when the kind has none.
QList<QStringList> DagboekRows(const TDagboeken& ADagboeken, uint8_t AKind);
int DagboekColumnCount(uint8_t AKind);
