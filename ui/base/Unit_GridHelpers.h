#pragma once
// Helpers on string grids.
#include "UnitConstants.h"

#include <QColor>
#include <QRect>
#include <QVector>

class QPainter;
class TSpecialCols;
class TStringGrid;

// Helpers on string grids. Rows and columns are grid indexes counted from 0 with
// the fixed rows and columns included.

// Appends a row and makes it current; ANumbered writes its number into column 0.
void GridAddRow(TStringGrid* AGrid, bool ANumbered);
// Inserts a blank row at AIndex and makes it current; ANumbered renumbers column 0.
void GridInsertRow(TStringGrid* AGrid, int AIndex, bool ANumbered);
// Removes row ARow (texts and objects of the rows below move up). A grid keeps at
// least two rows and at least one data row: the last one is emptied instead.
void GridDeleteRow(TStringGrid* AGrid, int ARow);
// The first row whose cell in ACol equals AText (case ignored), made current when
// it is a data row; -1 for a blank text or none found. Asks no select-cell gate.
int GridFindText(TStringGrid* AGrid, const QString& AText, int ACol);
bool GridRowIsBlank(const TStringGrid* AGrid, int ARow);
// Scrolls ARow into view a little above the middle and makes it current.
void GridScrollToRow(TStringGrid* AGrid, int ARow);
// The top row GridScrollToRow chooses: ARow - AVisible / 2 + 2, at most
// ARowCount - AVisible, at least AFixedRows (the lower bound wins).
int ScrollTopRowFor(int ARow, int AVisible, int ARowCount, int AFixedRows);
// Sum of the whole numbers in column ACol below the fixed rows; raises
// EConvertError for a cell that is not a whole number.
int64_t GridColumnSum(const TStringGrid* AGrid, int ACol);
// Shortens or lengthens the grid to show a whole number of rows.
void GridFitHeightToRows(TStringGrid* AGrid);

// A one-pixel frame around the cell, one pixel outside it, not filled.
void DrawCellFrame(TStringGrid* AGrid, QPainter& APainter, int ACol, int ARow, const QColor& AColor);

// Sorts the data rows in natural order of their key columns (then the whole row);
// descending for soDescending and soNotSorted. Column 0 is renumbered when the
// grid has a fixed column; its object moves with the row.
void SortGridRows(TStringGrid* AGrid, const QVector<int>& AKeyCols, TSortOrder AOrder);
// As SortGridRows, comparing by the first key column's kind in ARules: text
// columns as text ignoring case, date columns by date (blank first; a text that
// is not a date raises EConvertError and leaves the rows as they were), number
// columns by the number shown (blank as 0, a text that is no number after the
// numbers), others in natural order.
void SortGridOnColumns(TStringGrid* AGrid, const QVector<int>& AKeyCols, const TSpecialCols* ARules,
                       TSortOrder AOrder);

int SetColWidthsByWeight(TStringGrid* AGrid, const QVector<int>& AWeights);
// Widths given at ADesignPPI, scaled to the grid's resolution; 0 and nothing set
// when the count does not match the columns.
int SetColWidthsFrom192DPI(TStringGrid* AGrid, const QVector<int>& AWidths, int ADesignPPI = 192);
// The width scaling of SetColWidthsFrom192DPI: the non-fixed columns but the last
// shrink proportionally when the client is too narrow, but none below its entry in
// AMinWidths (when given); when even those do not fit, the columns keep them and the
// grid scrolls.
QVector<int> ScaledColWidths(const QVector<int>& AWidths, int AFixedCols, int APPI, int ADesignPPI,
                             int AClientWidth, const QVector<int>& AMinWidths = {});
// The width the widest text of column ACol needs, its title and the bold of a selected
// row included.
int ColTextWidth(const TStringGrid* AGrid, int ACol);
// Per column the width below which it may not go: its text width for a whole-text column
// (TStringGrid::SetWholeTextCol), 0 for the others.
QVector<int> WholeTextWidths(const TStringGrid* AGrid);
// The columns of AGrid at the pixel widths AWidths where the grid has room; where it has
// not, the columns but the last give up width in proportion, none below its title and no
// whole-text column below its text (the grid scrolls when even that is too wide). The last
// column keeps its width or takes what is left, whichever is more.
void FitColWidths(TStringGrid* AGrid, const QVector<int>& AWidths);
// The width left for the last column, at least 20, and never narrower than its text when
// it is a whole-text column; ASet gives it that width.
int LastColumnWidth(TStringGrid* AGrid, int AExtra, bool ASet);
