#pragma once
#include "Unit_Eigenaars.h"

#include <QString>
#include <cstdint>

// The arithmetic and names of a lot sale, without widgets.

// The part of the seller's reserve fund that goes with the sold lots: AFund x ASold /
// ATotal general key, to the nearest 1/10000 with ties to even, computed exactly. A
// seller whose lots carry no general key at all passes nothing.
Currency GarantieFondsShare(Currency AFund, uint64_t ASold, uint64_t ATotal);

// The ID a seller who keeps no lot gets: "{X" + n + "}", n counting the former owners
// in and out of the list plus one, raised further while that ID is still in use (after
// an undone sale the count alone can give an ID that exists).
QString NewExEigenaarID(const TEigenaars& AEigenaars);

// "Kavel" for one lot, "Kavels" for more.
QString KavelWord(int ACount);
