#pragma once
#include "Unit_Currency.h"

#include <vector>

// Shares of a split as a register that keeps whole cents stores them: every share
// rounded to the cent (half to even), and what the rounding leaves against ATotal (also
// taken to the cent) added to the largest share, so the stored shares add up to the
// total exactly. Shares that are all 0 stay 0.
void SharesToCents(std::vector<Currency>& AShares, Currency ATotal);
