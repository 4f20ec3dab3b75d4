#pragma once
// The invoice table of the main-data workbook.
#include "Unit_TableDB.h"

#include <functional>

class ExcelApplication;
class TFactuur;
class TFacturen;
class TModelContext;

// The invoice table tbl_Facturen of the main-data workbook: one amount column per cost
// class, carried-over invoices first.

// Reads the invoices into the context's list and its carried-over invoices, sets the
// counters and then enters the invoices in the overviews. An ID with another first
// letter than F, C or D (Err 191) or a class column that is not the loaded class shows
// its box and stops the load: nothing is loaded, nothing entered in an overview, and the
// year's load goes on. A bad private column raises Error 514 or 817.
void LoadFacturenFromDB(TModelContext& AContext, const Workbook& AWorkBook);

// Rebuilds the class columns, then writes every invoice with its link, colours and
// formulas. False when the sheet, the table, or its "Algemeen" or "Privé" column is
// missing (reported, nothing written).
bool SaveFacturenToWorkBook(TModelContext& AContext, const Workbook& AWorkBook, TTableDBHooks& AHooks);

// The public copy of the year's invoice list: columns A to I of the header rows and of
// the invoices that are not carried over, as values with their formats (no formulas, no
// links to the agent's own files), saved without password as AFolder + "/" + AYearText +
// "_Facturenlijst".
void SaveFacturenMirror(ExcelApplication& AExcel, TModelContext& AContext, const Workbook& AWorkBook,
                        const QString& AFolder, const QString& AYearText);

// One invoice's cells in row ARow of ABlock, as the invoice table holds them: the class
// amounts from column 11 on (AClassAmounts of them, "Algemeen" first; a zero amount as an
// empty text), then the private columns, the total and the rest. The formula columns
// (6, 10 and the check after the total) are left empty.
void FillFacturenRow(VariantArray& ABlock, int ARow, const TFactuur& AFactuur, int AClassAmounts);

// Every invoice's file link in the invoice sheet of AWorkBook replaced by what ARelocate
// answers for it (a link it answers unchanged stays as it is); how many changed.
int RelocateFacturenLinks(const Workbook& AWorkBook, const std::function<QString(const QString&)>& ARelocate);

// "=SUMIF(tbl_Facturen[Overdracht], FALSE, tbl_Facturen[Lift])".
QString FacturenClassSumFormula(const QString& AClass);
