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

// The fact that the payment lines of AWorkBook were written by a version that marks every
// payment when it settles a call for funds (its reconciliation number), in cell D1 of the
// index sheet. Books written before hold no such cell: there a payment without a number may
// have settled a call that was cleared since, so that no payment in them can be taken as
// free (TakeEarlierPaymentsAsUsed).
extern const QString cCallMarksFact;
bool HoldsCallMarks(const Workbook& AWorkBook);
