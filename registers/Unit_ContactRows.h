#pragma once
// The slots of one contact group as the editor shows and stores them.
#include <QString>
#include <array>

// The five slots of one contact group (phones by number, mail addresses by address,
// accounts by number) as the editor shows them.
using TContactValues = std::array<QString, 5>;

// How many rows of a contact group the editor shows for AValues (slot 1 first):
// AMinimum rows, plus every consecutive filled slot after them until the first empty
// one; with AUpToLastFilled every slot up to the last filled one shows, so a filled slot
// after a gap is never hidden. Never more than five.
int ContactRowCount(const TContactValues& AValues, int AMinimum, bool AUpToLastFilled);

// The up-down position that shows ARows rows (position 5 one row, 1 all five), and back.
inline int UpDownPositionForRows(int ARows) {
    return 6 - ARows;
}
inline int RowsForUpDownPosition(int APosition) {
    return 6 - APosition;
}
