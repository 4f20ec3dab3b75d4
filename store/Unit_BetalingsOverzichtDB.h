#pragma once
// The payment-overview workbook of a fiscal year, read and written.
#include "Unit_TableDB.h"

class TModelContext;

// The payment-overview workbook of a fiscal year: one sheet per current owner (named by
// the owner's ID, made from the hidden "Template" sheet), the suppliers' lines on sheet
// "Leveranciers", the ledger bookings on sheet "GrootBoek" and an index sheet.

// Fills the owners' overviews and opening lines, the suppliers' overviews and the ledger
// accounts. Every sheet is read before anything changes, so an unknown supplier (Error
// 518) or ledger account (Error 528) leaves every overview as it was.
void LoadBetalingsOverzichtFromDB(TModelContext& AContext, const Workbook& AWorkBook);

// Brings the owner sheets in line with the current owners and rebuilds tbl_Index; false
// when the index sheet or table is missing, or when an owner ID cannot name a sheet of
// its own (refused before any sheet is deleted).
bool UpdateBetalingsOverzichtIndex(TModelContext& AContext, const Workbook& AWorkBook,
                                   const QString& AFileName, TTableDBHooks& AHooks);

// Rebuilds the index, then writes every owner sheet, tbl_Leveranciers and tbl_GrootBoek;
// the workbook is marked modified only when all of it was written. AFileName is the file
// name the messages show.
bool SaveBetalingsOverzichtToWorkBook(TModelContext& AContext, const Workbook& AWorkBook,
                                      const QString& AFileName, TTableDBHooks& AHooks);
