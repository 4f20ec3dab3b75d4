#pragma once
// Where Tab goes in a grid that steps through its cells.
class TStringGrid;

// The cell Tab (ABack: Shift+Tab) reaches from (ACol, ARow) of AGrid in screen order, row
// after row, passing the cells that cannot be typed in (the grid's OnCanEditCell) and hidden
// columns; false past the first or the last cell that can.
bool GridTabTarget(const TStringGrid& AGrid, bool ABack, int& ACol, int& ARow);
