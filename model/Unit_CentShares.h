#pragma once
// The split of an amount into parts rounded to the cent that add up to it exactly.
#include "Unit_Currency.h"

#include <cstdint>
#include <vector>

// How an amount is split in cents, the one rule every booked split follows (a bank line
// over the owners, a reserve fund, a call for funds, a sale's costs): the total is taken
// to the cent (half away from zero); every part is its exact share cut to the cent towards
// the total's side of zero, and the cents that cutting leaves are handed out one by one to
// the parts with the largest cut-off rest, equal rests in list order. So the parts are in
// cents and add up to the total, each lies within a cent of its exact share, and a part
// whose exact share has the total's sign (or is zero) keeps that sign (or stays zero).
// Rounding each share on its own and putting the difference on one part instead can leave
// that part many cents off, or of the other sign, for a small total over many owners.

// The parts of ATotal in proportion to AWeights (key shares, 1 each for an equal split).
// Weights that are all zero give parts that are all zero.
std::vector<Currency> SplitInCents(Currency ATotal, const std::vector<uint64_t>& AWeights);

// The parts of ATotal whose exact shares are AShares (amounts of up to four decimals that
// add up to ATotal, or nearly: a few units of the fourth decimal). Shares already in
// cents that add up to ATotal come back as they are. Should the shares lie further off
// their total, the cents that differ are spread over the non-zero parts evenly first.
// Shares that are all zero give parts that are all zero.
std::vector<Currency> SharesInCents(Currency ATotal, const std::vector<Currency>& AShares);
