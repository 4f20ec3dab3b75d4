#pragma once
// The split of an amount into parts rounded to the cent that add up to it exactly.
#include "Unit_Currency.h"

#include <vector>

// The parts of an amount as they are booked: each share rounded to the cent (half away
// from zero), and what that rounding leaves between their sum and ATotal added to the
// largest share (the first of equal ones), so that the parts add up to ATotal exactly
// and, for a total in cents, every part is in cents too. Key shares of four decimals
// (373,2057) would otherwise give lines that each show two decimals but add up to a
// balance a cent away from what the lines show. Zero shares stay zero; shares that are
// all zero are returned as they are.
std::vector<Currency> SharesInCents(Currency ATotal, const std::vector<Currency>& AShares);
