#pragma once
// The lots grid's rows and columns, without its window.
#include "Unit_KostKlassenRemap.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class TEigenaars;
class TKavel;
class TKavels;
class TKostKlassen;

// The columns of the lots grid: the row number, the ID, the type, the general key, the
// owner's ID and name, one key per variable class from cColKK1 on, the purchase date last.
namespace KavelsGrid {
constexpr int cColID = 1;
constexpr int cColType = 2;
constexpr int cColSleutel = 3;
constexpr int cColEigenaarID = 4;
constexpr int cColEigenaar = 5;
constexpr int cColKK1 = 6;
} // namespace KavelsGrid

// The texts of a lot's grid row for a grid of AColCount columns (the row number left
// empty): keys of 0 show as empty cells, the purchase date as a short date.
QStringList KavelRowTexts(const TKavel& AKavel, const TEigenaars& AEigenaars, int AColCount);
// A key cell as a whole number; empty, negative or any other text gives 0.
uint32_t SleutelOfCell(const QString& AText);
// Fills a lot from its row: trimmed type and owner ID; the keys from the general key and
// the class columns in order. The date column is not read.
void StoreKavelRow(TKavel& AKavel, const QStringList& ARow, int AColKK2);
// Gives AKavel a new ID, both its key in the register and its own.
void RenameKavel(TKavels& AKavels, TKavel& AKavel, const QString& ANewID);
// Raises "Error 713" for a lot whose key in the register is not its ID (case ignored).
void CheckKavelIDs(const TKavels& AKavels);
// Why lot AKavel may not be deleted, empty when it may: it was sold in the open year (the
// year's sale records are all it holds), and the sale's records, its sale details and its
// booked split would stay without the lot, with nothing left to undo them from. Names the
// last sale, the one that can be undone.
QString KavelDeleteRefusal(const TKavel& AKavel);
// The flag of a key column's sum: it keeps its value while the class has no expected
// total; otherwise it is set when the sum is negative or differs from it.
bool SumFlag(int64_t ASum, uint32_t AQuotiteit, bool APrevious);
// Why the cell may not be left, empty when it may: a general key of exactly "0", or an
// owner ID that is not a current owner.
QString KavelCellError(int ACol, const QString& AText, const TEigenaars& AEigenaars);

// The classes as the category dialog left them: per row its title and former title
// ("-" for a row added). A row keeps the class whose column bore its former title
// (case ignored) with that class's quotity; the others are new. AOldTitles are the
// class columns' titles in column order.
TKostKlassenPlan KavelsPlanFromCategories(const QStringList& AOldTitles,
                                          const std::vector<std::pair<QString, QString>>& ARows,
                                          const TKostKlassen& AKlassen);
// Whether the dialog's rows differ from the classes as they were: another count, or a
// title not equal (case counts) to its former title or to the old title at its place.
bool CategoriesChanged(const QStringList& AOldTitles, const std::vector<std::pair<QString, QString>>& ARows);
