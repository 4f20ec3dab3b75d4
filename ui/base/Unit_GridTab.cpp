#include "Unit_GridTab.h"

#include "Unit_StringGrid.h"

bool GridTabTarget(const TStringGrid& AGrid, bool ABack, int& ACol, int& ARow) {
    const int cols = AGrid.ColCount();
    int c = ACol;
    int r = ARow;
    // At most one pass over the grid: a row with no cell to type in is passed as a whole.
    for (int steps = 0; steps < cols * AGrid.RowCount(); ++steps) {
        c += ABack ? -1 : 1;
        if (c >= cols) {
            c = AGrid.FixedCols();
            ++r;
        } else if (c < AGrid.FixedCols()) {
            c = cols - 1;
            --r;
        }
        if (r < AGrid.FixedRows() || r >= AGrid.RowCount()) {
            return false;
        }
        if (AGrid.ColWidths(c) > 0 && (!AGrid.OnCanEditCell || AGrid.OnCanEditCell(c, r))) {
            ACol = c;
            ARow = r;
            return true;
        }
    }
    return false;
}
