#pragma once
// What the register forms share: their row numbers and refused ID characters.
#include "Unit_SpecialCols.h"

#include <QString>

class TFormBaseParent;

// Column 0 of every data row numbered 1, 2, ...
void NumberGridRows(TFormBaseParent* AForm);
// The characters an owner or lot ID cannot hold.
TCharset RefusedIDCharacters();
