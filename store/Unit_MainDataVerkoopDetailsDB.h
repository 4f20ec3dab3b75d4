#pragma once
// The sale-detail table of the main-data workbook.
#include "Unit_TableDB.h"

class TModelContext;
class TVerkoopDetails;

// The lines that split a sold lot's costs between seller and buyer, in table
// tbl_VerkoopDetails of the main-data workbook.

// Keeps a line only when its type is "P" or "F" (trimmed, any case; the text is kept as
// read) and its sale is still in some lot's sale history. A missing sheet raises.
void LoadVerkoopDetailsFromDB(TModelContext& AContext, const Workbook& AWorkBook);
// Writes every line and marks the workbook modified; false when the table is missing (reported, nothing
// written). A missing sheet raises.
bool SaveVerkoopDetailsToWorkBook(const TVerkoopDetails& ADetails, const Workbook& AWorkBook,
                                  TTableDBHooks& AHooks);
