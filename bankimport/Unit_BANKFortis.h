#pragma once
// The statement layout of Fortis (.csv).
#include "Unit_MVDLLResources.h"

void FillFortisCsvID(TBankFileID& ABankFileID);

// Adds "Fortis" with ".csv".
void RegisterFortisLayouts(TBankRegistry& ARegistry);
