#pragma once
// The statement layouts of Argenta (.xlsx and .csv).
#include "Unit_MVDLLResources.h"

void FillArgentaXlsxID(TBankFileID& ABankFileID);
// No columns: an Argenta .csv always stops at the reference-date check.
void FillArgentaCsvID(TBankFileID& ABankFileID);

// Adds "Argenta" with ".xlsx" then ".csv".
void RegisterArgentaLayouts(TBankRegistry& ARegistry);
