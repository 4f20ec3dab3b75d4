/*
 * Works out how many of the five contact rows to show, from a minimum and from which slots hold
 * more than blanks.
 */
#include "Unit_ContactRows.h"

#include <algorithm>

int ContactRowCount(const TContactValues& AValues, int AMinimum, bool AUpToLastFilled) {
    int rows = std::clamp(AMinimum, 1, 5);
    if (AUpToLastFilled) {
        for (int slot = rows + 1; slot <= 5; ++slot) {
            if (!AValues[slot - 1].trimmed().isEmpty()) {
                rows = slot;
            }
        }
        return rows;
    }
    // AValues[rows] is the slot just after the last row shown. With minimum 1 and slots 1, 2 and 4
    // filled, this stops at 2, where the branch above gives 4.
    while (rows < 5 && !AValues[rows].trimmed().isEmpty()) {
        ++rows;
    }
    return rows;
}
