#pragma once
// The chart of accounts and the journals in the main-data workbook.
#include "Unit_TableDB.h"

class TDagboeken;
class TMARList;

// The chart of accounts (read and written) and the journals (read only) of the
// main-data workbook. The readers fill their list only when the whole table was read.

// Sheet "MAR", sorted by account text without regard to case.
void LoadMARFromDB(TMARList& AMARList, const Workbook& AWorkBook);
// Writes tbl_MAR of one workbook; false when its sheet or table is missing.
bool SaveMARToWorkBook(const TMARList& AMARList, const Workbook& AWorkBook, TTableDBHooks& AHooks);
// Table tbl_Dagboeken of sheet "Dagboeken".
void LoadDagboekenFromDB(TDagboeken& ADagboeken, const Workbook& AWorkBook);
