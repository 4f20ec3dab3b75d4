#pragma once
// The main-data workbook of a fiscal year: its tables read and written.
#include "Unit_TableDB.h"

class TKavels;
class TModelContext;
class TRubrieken;

// The main-data workbook of a fiscal year: lot types, lots with the cost-class columns
// and the rows above them, and the sale history.
//
// Readers fill their register only when the whole table was read: a sheet that is
// missing leaves the register as it was, and so does an error on any row, so a failed
// load never leaves a half-read register behind.

// Sheet "Rubrieken"; the list always ends up holding "Kavel".
void LoadRubriekenFromDB(TRubrieken& ARubrieken, const Workbook& AWorkBook);
// Writes tbl_Rubrieken; false when its sheet or table is missing (reported, nothing written).
bool SaveRubriekenToWorkBook(const TRubrieken& ARubrieken, const Workbook& AWorkBook, TTableDBHooks& AHooks);

// Sheets "Kavels" and "Verkoop": the lots with their shares and sale records, the variable
// class names, and the cost classes of the context rebuilt from the sheet.
void LoadKavelsFromDB(TModelContext& AContext, const Workbook& AWorkBook);
// Rebuilds the class columns of tbl_Kavels, writes the rows above the table and the lots,
// then the sale history.
bool SaveKavelsToWorkBook(TModelContext& AContext, const Workbook& AWorkBook, TTableDBHooks& AHooks);
// Writes tbl_VerkoopHistoriek from the sale records of all lots, one row per sale.
int SaveKavelVerkoopData(const TKavels& AKavels, const Workbook& AWorkBook, TTableDBHooks& AHooks);

// The formula of a cost-class total over a table column: "=SUM(tbl_Kavels[Lift])".
QString KavelsClassSumFormula(const QString& AClass);
