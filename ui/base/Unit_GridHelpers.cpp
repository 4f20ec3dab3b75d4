/*
 * Row editing, searching, summing, sorting and column sizing for a TStringGrid. A row is its
 * texts, its object pointers and its row key, and the code that moves or sorts rows carries all
 * three along. Data rows start at FixedRows, and a fixed column 0 holds their numbers, which are
 * written anew after rows shift. The width functions first settle the other columns and then let
 * LastColumnWidth measure what is left, so the last column has to be set last.
 */
#include "Unit_GridHelpers.h"

#include "Unit_Errors.h"
#include "Unit_Helpers.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_SpecialCols.h"
#include "Unit_StrCompare.h"
#include "Unit_StringGrid.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace {
// Takes AExcess pixels from the columns AFrom to ATo (not including) of AWidths, from each
// in proportion to what it has above its entry in ALeast, never below that entry.
void GiveUpWidth(QVector<int>& AWidths, const QVector<int>& ALeast, int AFrom, int ATo, int AExcess) {
    // Spare is what the columns hold above their least widths. With widths 100 and 60, least 40
    // for both and an excess of 40, spare is 60 + 20 = 80 and part is 0.5, so they give up 30 and
    // 10 and end at 70 and 50. An excess above spare brings each column down to its least and no
    // further.
    int spare = 0;
    for (int i = AFrom; i < ATo; ++i) {
        spare += std::max(0, AWidths[i] - ALeast.value(i));
    }
    if (AExcess <= 0 || spare <= 0) {
        return;
    }
    const double part = std::min(1.0, static_cast<double>(AExcess) / spare);
    for (int i = AFrom; i < ATo; ++i) {
        const int above = std::max(0, AWidths[i] - ALeast.value(i));
        // Rounding up means the columns together may give a few pixels too many, but not too few
        // while there is spare.
        AWidths[i] -= std::min(above, static_cast<int>(std::ceil(above * part)));
    }
}

// Copies the row; AFrom keeps its contents and its key, so the caller has to overwrite or empty it
// afterwards.
void MoveRow(TStringGrid* AGrid, int AFrom, int ATo) {
    for (int c = 0; c < AGrid->ColCount(); ++c) {
        AGrid->SetCells(c, ATo, AGrid->Cells(c, AFrom));
        AGrid->SetObjects(c, ATo, AGrid->Objects(c, AFrom));
    }
    AGrid->SetRowKey(ATo, AGrid->RowKey(AFrom));
}
void EmptyRow(TStringGrid* AGrid, int ARow) {
    for (int c = 0; c < AGrid->ColCount(); ++c) {
        AGrid->SetCells(c, ARow, QString());
        AGrid->SetObjects(c, ARow, nullptr);
    }
    // After MoveRow this row still has the same key as its copy, so clearing the texts and objects
    // is not enough.
    AGrid->RenewRowKey(ARow);
}
void Renumber(TStringGrid* AGrid) {
    // Without a fixed column, column 0 holds data and must not be overwritten.
    if (AGrid->FixedCols() == 0) {
        return;
    }
    for (int r = AGrid->FixedRows(); r < AGrid->RowCount(); ++r) {
        AGrid->SetCells(0, r, QString::number(r - AGrid->FixedRows() + 1));
    }
}
int FirstDataCol(const TStringGrid* AGrid) {
    // Held to the last column, for a grid whose columns are all fixed.
    return std::min(AGrid->FixedCols(), AGrid->ColCount() - 1);
}
} // namespace

void GridAddRow(TStringGrid* AGrid, bool ANumbered) {
    AGrid->SetRowCount(AGrid->RowCount() + 1);
    const int row = AGrid->RowCount() - 1;
    if (ANumbered) {
        AGrid->SetCells(0, row, QString::number(AGrid->RowCount() - AGrid->FixedRows()));
    }
    AGrid->SetCurrentCell(std::max(ANumbered ? 1 : 0, FirstDataCol(AGrid)), row);
}

void GridInsertRow(TStringGrid* AGrid, int AIndex, bool ANumbered) {
    // An index equal to RowCount is allowed and appends; one inside the title rows becomes the
    // first data row.
    AIndex = std::clamp(AIndex, AGrid->FixedRows(), AGrid->RowCount());
    AGrid->SetRowCount(AGrid->RowCount() + 1);
    // From the bottom up, so that each row is copied before it is overwritten. Inserting at 2 in a
    // grid of 5 rows copies 4 to 5, 3 to 4 and 2 to 3, and then empties row 2.
    for (int r = AGrid->RowCount() - 1; r > AIndex; --r) {
        MoveRow(AGrid, r - 1, r);
    }
    EmptyRow(AGrid, AIndex);
    // Numbers start at the first data row, so a second title row keeps its text.
    if (ANumbered) {
        Renumber(AGrid);
    }
    AGrid->SetRow(AIndex);
}

void GridDeleteRow(TStringGrid* AGrid, int ARow) {
    if (ARow < 0 || ARow >= AGrid->RowCount()) {
        return;
    }
    for (int r = ARow; r < AGrid->RowCount() - 1; ++r) {
        MoveRow(AGrid, r + 1, r);
        // MoveRow brought along the number of the row below, so it is put right here; title rows
        // keep their text.
        if (AGrid->FixedCols() > 0 && r >= AGrid->FixedRows()) {
            AGrid->SetCells(0, r, QString::number(r - AGrid->FixedRows() + 1));
        }
    }
    const int last = AGrid->RowCount() - 1;
    EmptyRow(AGrid, last);
    // The grid keeps at least two rows and one row below the titles. With one title row and one
    // data row, deleting the data row only blanks it; with five rows, four remain.
    if (AGrid->RowCount() > std::max(2, AGrid->FixedRows() + 1)) {
        AGrid->SetRowCount(AGrid->RowCount() - 1);
    }
}

int GridFindText(TStringGrid* AGrid, const QString& AText, int ACol) {
    if (AText.trimmed().isEmpty()) {
        return -1;
    }
    // Lives until the function returns, so it also covers the row change made by GridScrollToRow.
    TStringGrid::TSuspendSelect suspend(AGrid);
    for (int r = 0; r < AGrid->RowCount(); ++r) {
        if (SameText(AGrid->Cells(ACol, r), AText)) {
            // Title rows are searched too; a match there is returned without moving the selection.
            if (r >= AGrid->FixedRows()) {
                GridScrollToRow(AGrid, r);
            }
            return r;
        }
    }
    return -1;
}

bool GridRowIsBlank(const TStringGrid* AGrid, int ARow) {
    // Fixed columns are skipped, so a row with only its number counts as blank, as does one with
    // only spaces.
    for (int c = AGrid->FixedCols(); c < AGrid->ColCount(); ++c) {
        if (!AGrid->Cells(c, ARow).trimmed().isEmpty()) {
            return false;
        }
    }
    return true;
}

int ScrollTopRowFor(int ARow, int AVisible, int ARowCount, int AFixedRows) {
    // Puts the row a little above the middle. With 20 visible rows of 100 and one title row, row
    // 50 gives 50 - 10 + 2 = 42, row 95 gives 87, cut to 80 so that no empty space follows the
    // last row, and row 3 gives -5, raised to 1. The lower bound comes last because it must win
    // when all rows fit and the upper one is negative.
    int top = ARow - AVisible / 2 + 2;
    top = std::min(top, ARowCount - AVisible);
    return std::max(top, AFixedRows);
}

void GridScrollToRow(TStringGrid* AGrid, int ARow) {
    if (ARow <= 0) {
        return;
    }
    AGrid->SetTopRow(ScrollTopRowFor(ARow, AGrid->VisibleRowCount(), AGrid->RowCount(), AGrid->FixedRows()));
    AGrid->SetRow(ARow);
}

int64_t GridColumnSum(const TStringGrid* AGrid, int ACol) {
    if (ACol < 0 || ACol >= AGrid->ColCount()) {
        return 0;
    }
    int64_t sum = 0;
    for (int r = AGrid->FixedRows(); r < AGrid->RowCount(); ++r) {
        const QString text = AGrid->Cells(ACol, r).trimmed();
        if (text.isEmpty()) {
            continue;
        }
        bool ok = false;
        const int64_t v = text.toLongLong(&ok);
        // Blank cells were skipped above; any other text that is not a whole number, such as
        // "12.50", stops the sum with an error instead of counting as 0.
        if (!ok) {
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        }
        sum += v;
    }
    return sum;
}

void GridFitHeightToRows(TStringGrid* AGrid) {
    if (AGrid->RowCount() == 0) {
        return;
    }
    const int top = AGrid->TopRow();
    // The top row's height stands for all scrolling rows, so the fit is exact only when they are
    // equally high.
    const int pitch = AGrid->RowHeights(top) + AGrid->GridLineWidth();
    int fixedHeight = 0;
    for (int r = 0; r < AGrid->FixedRows(); ++r) {
        fixedHeight += AGrid->RowHeights(r) + AGrid->GridLineWidth();
    }
    const int room = AGrid->HasHorzScrollBar() ? AGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    const int client = AGrid->height() - 2 * AGrid->FrameExtent();
    // Whole rows only, rounded down. A client height of 200 with 21 for the titles, a pitch of 21
    // and no scroll bar has room for 179 / 21 = 8 rows, and the client becomes 21 + 168 = 189
    // high.
    const int rows = std::max(0, (client - fixedHeight - room) / std::max(1, pitch));
    AGrid->resize(AGrid->width(), fixedHeight + rows * pitch + room + 2 * AGrid->FrameExtent());
}

void DrawCellFrame(TStringGrid* AGrid, QPainter& APainter, int ACol, int ARow, const QColor& AColor) {
    const QRect r = AGrid->CellRect(ACol, ARow);
    if (r.isEmpty()) {
        return;
    }
    APainter.save();
    APainter.setPen(AColor);
    APainter.setBrush(Qt::NoBrush);
    // The outline runs one pixel outside the cell on each side: a cell covering pixels 10 to 29
    // gets its lines at 9 and 30.
    APainter.drawRect(r.adjusted(-1, -1, 0, 0));
    APainter.restore();
}

void SortGridOnColumns(TStringGrid* AGrid, const QVector<int>& AKeyCols, const TSpecialCols* ARules,
                       TSortOrder AOrder) {
    // All key columns are checked before anything is read; one outside the grid leaves the order
    // as it was.
    for (int c : AKeyCols) {
        if (c < 0 || c >= AGrid->ColCount()) {
            return;
        }
    }
    struct TSortRow {
        QString Key;
        QStringList Texts;
        QVector<void*> Objects;
        quint64 RowKey = 0;
    };
    const int first = AGrid->FixedRows();
    // Only the first key column chooses how rows are compared; the others just lengthen the key.
    // Without key columns the rows are compared naturally on their whole text.
    const int firstKey = AKeyCols.isEmpty() ? -1 : AKeyCols.first();
    const bool byText = ARules && firstKey >= 0 && ARules->IsStrSortCol(firstKey);
    const bool byDate = ARules && firstKey >= 0 && ARules->IsDateCol(firstKey);
    QVector<TSortRow> rows;
    for (int r = first; r < AGrid->RowCount(); ++r) {
        TSortRow row;
        for (int c : AKeyCols) {
            row.Key += AGrid->Cells(c, r) + QLatin1Char('|');
        }
        row.Texts = AGrid->RowTexts(r);
        // The row's own texts follow the key columns, so rows equal on those are ordered by the
        // rest. Key cells "B" and "7" give "B|7|" and then the whole row.
        row.Key += row.Texts.join(QLatin1Char('\n'));
        for (int c = 0; c < AGrid->ColCount(); ++c) {
            row.Objects << AGrid->Objects(c, r);
        }
        row.RowKey = AGrid->RowKey(r);
        if (byDate) {
            const QString d = AGrid->Cells(firstKey, r).trimmed();
            // Thrown while rows are still being collected, so a wrong date leaves the grid
            // unchanged. Empty dates are accepted.
            if (!d.isEmpty() && !IsValidDatum(d)) {
                throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(d));
            }
        }
        rows << row;
    }
    auto less = [&](const TSortRow& A, const TSortRow& B) {
        if (byText) {
            return CompareText(A.Key, B.Key) < 0;
        }
        if (byDate) {
            // CompareOnDate receives the whole key, which begins with the date cell; rows it finds
            // equal are ordered by the natural comparison.
            const int d = CompareOnDate(A.Key, B.Key);
            return d != 0 ? d < 0 : CompareNatural(A.Key, B.Key) < 0;
        }
        return CompareNatural(A.Key, B.Key) < 0;
    };
    std::stable_sort(rows.begin(), rows.end(), less);
    if (AOrder != soAscending) {
        // Reversing the sorted list also turns round rows that compare equal, so those end up
        // opposite to their earlier order.
        std::reverse(rows.begin(), rows.end());
    }
    for (int i = 0; i < rows.size(); ++i) {
        AGrid->SetRowTexts(first + i, rows[i].Texts);
        for (int c = 0; c < AGrid->ColCount(); ++c) {
            AGrid->SetObjects(c, first + i, rows[i].Objects[c]);
        }
        AGrid->SetRowKey(first + i, rows[i].RowKey);
    }
    Renumber(AGrid);
}

void SortGridRows(TStringGrid* AGrid, const QVector<int>& AKeyCols, TSortOrder AOrder) {
    SortGridOnColumns(AGrid, AKeyCols, nullptr, AOrder);
}

int SetColWidthsByWeight(TStringGrid* AGrid, const QVector<int>& AWeights) {
    int total = 0;
    for (int w : AWeights) {
        total += w;
    }
    // There must be one weight for each column and a positive total; otherwise the widths stay as
    // they are and the result is 0.
    if (AWeights.size() != AGrid->ColCount() || total <= 0) {
        return 0;
    }
    int sum = 0;
    for (int c = 0; c < AGrid->ColCount() - 1; ++c) {
        // With a client width of 600 and weights 1, 2 and 3 the first two columns get 100 and 200.
        // The last takes the remainder less the grid lines, so rounding losses end up there.
        const int w = static_cast<int>(static_cast<double>(AGrid->ClientWidth()) / total * AWeights[c]);
        AGrid->SetColWidths(c, w);
        sum += w;
    }
    return sum + LastColumnWidth(AGrid, 0, true);
}

// Only computes; the caller sets the widths. Fixed columns keep their scaled width when the others
// shrink, and the last column is left out of the shrinking because SetColWidthsFrom192DPI measures
// it afterwards.
QVector<int> ScaledColWidths(const QVector<int>& AWidths, int AFixedCols, int APPI, int ADesignPPI,
                             int AClientWidth, const QVector<int>& AMinWidths) {
    QVector<int> widths;
    int sum = 0;
    int fixed = 0;
    for (int i = 0; i < AWidths.size(); ++i) {
        widths << MulDiv(AWidths[i], APPI, ADesignPPI);
        sum += widths.last();
        if (i < AFixedCols) {
            fixed += widths.last();
        }
    }
    // A column designed hidden (width 0) stays hidden.
    QVector<int> least(widths.size(), 0);
    for (int i = 0; i < widths.size(); ++i) {
        // A missing entry in AMinWidths counts as 0, so the list may be empty.
        least[i] = AWidths[i] > 0 ? AMinWidths.value(i) : 0;
    }
    if (AClientWidth - fixed < sum - fixed && sum - fixed > 0) {
        int held = 0; // what the columns that may not shrink hold above their share
        for (int i = AFixedCols; i < widths.size() - 1; ++i) {
            // Each column's share of the room beside the fixed ones. Widths 300, 100 and 200 in a
            // client of 300 without fixed columns give 150 and 50 for the first two. If the second
            // needs 100, held is 50, and GiveUpWidth takes that from the first: 100 and 100,
            // leaving 100 for the last.
            const int shrunk =
                static_cast<int>(static_cast<double>(widths[i]) / (sum - fixed) * (AClientWidth - fixed));
            widths[i] = std::max(shrunk, least[i]);
            held += widths[i] - shrunk;
        }
        // The columns that can take it give up what the others hold.
        GiveUpWidth(widths, least, AFixedCols, widths.size() - 1, held);
    }
    // A whole-text column is never narrower than its text, also where its design was.
    for (int i = 0; i < widths.size(); ++i) {
        // Reaches the fixed columns and the last one as well, so the total can exceed
        // AClientWidth.
        widths[i] = std::max(widths[i], least[i]);
    }
    return widths;
}

int ColTextWidth(const TStringGrid* AGrid, int ACol) {
    QFont bold = AGrid->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int need = 0;
    for (int r = 0; r < AGrid->RowCount(); ++r) {
        // Every row is measured, titles included, and all in bold, so the work grows with the
        // number of rows.
        need = std::max(need, metrics.horizontalAdvance(AGrid->Cells(ACol, r)));
    }
    // The cell's margins: 6 pixels left of a text, 12 right of an amount, and the grid line.
    return need + 6 + 12 + AGrid->GridLineWidth();
}

QVector<int> WholeTextWidths(const TStringGrid* AGrid) {
    QVector<int> widths;
    for (int c = 0; c < AGrid->ColCount(); ++c) {
        // 0 means that the column has no minimum of its own.
        widths << (AGrid->IsWholeTextCol(c) ? ColTextWidth(AGrid, c) : 0);
    }
    return widths;
}

void FitColWidths(TStringGrid* AGrid, const QVector<int>& AWidths) {
    const int n = AGrid->ColCount();
    if (AWidths.size() != n || n == 0) {
        return;
    }
    QVector<int> least = WholeTextWidths(AGrid);
    if (AGrid->FixedRows() > 0) {
        QFont bold = AGrid->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        for (int c = 0; c < n; ++c) {
            // The lowest fixed row is taken as the title row; titles above it do not count towards
            // the least width.
            const QString title = AGrid->Cells(c, AGrid->FixedRows() - 1);
            least[c] = std::max(least[c], metrics.horizontalAdvance(title) + 6 + 12 + AGrid->GridLineWidth());
        }
    }
    // The room the columns have: the client less the lines between them. What they want
    // above it every column gives up in proportion to what it has above its least.
    QVector<int> widths = AWidths;
    for (int c = 0; c < n; ++c) {
        if (AWidths[c] <= 0) {
            least[c] = 0; // a column designed hidden stays hidden
        }
        // Raised before the excess is worked out, since GiveUpWidth only takes width away and
        // would leave a too narrow column as it is.
        widths[c] = std::max(widths[c], least[c]);
    }
    int wanted = 0;
    for (int w : widths) {
        wanted += w;
    }
    // Three columns of 200, 150 and 100 with 1-pixel lines in a client of 303 have 300 to share,
    // so 150 must go. With least widths 50, 50 and 100 and no fixed columns they become 110, 90
    // and 100. When everything fits the excess is not positive and nothing changes.
    GiveUpWidth(widths, least, AGrid->FixedCols(), n,
                wanted - (AGrid->ClientWidth() - n * AGrid->GridLineWidth()));
    for (int c = 0; c + 1 < n; ++c) {
        AGrid->SetColWidths(c, widths[c]);
    }
    // LastColumnWidth reads the other widths from the grid, so they have to be set before this
    // call.
    AGrid->SetColWidths(n - 1, std::max(widths.last(), LastColumnWidth(AGrid, 0, false)));
}

int SetColWidthsFrom192DPI(TStringGrid* AGrid, const QVector<int>& AWidths, int ADesignPPI) {
    if (AWidths.size() != AGrid->ColCount() || ADesignPPI <= 0) {
        return 0;
    }
    // The design resolution is ADesignPPI, whatever the function's name says: a width of 200
    // designed at 192 becomes 100 at 96.
    const QVector<int> widths = ScaledColWidths(AWidths, AGrid->FixedCols(), LogicalPPI(AGrid), ADesignPPI,
                                                AGrid->ClientWidth(), WholeTextWidths(AGrid));
    int sum = 0;
    for (int c = 0; c < widths.size() - 1; ++c) {
        AGrid->SetColWidths(c, widths[c]);
        sum += widths[c];
    }
    // The last entry of widths is not used; the column gets the room that the others leave.
    const int last = LastColumnWidth(AGrid, 0, false);
    AGrid->SetColWidths(widths.size() - 1, last);
    return sum + last;
}

int LastColumnWidth(TStringGrid* AGrid, int AExtra, bool ASet) {
    const int n = AGrid->ColCount();
    const int gap = n > 1 ? AGrid->GridLineWidth() : 0;
    int others = 0;
    for (int c = 0; c < n - 1; ++c) {
        others += AGrid->ColWidths(c);
    }
    // One grid line is counted for each column when there are several. A client of 600 with three
    // columns, 1-pixel lines and 300 in the others leaves 297; AExtra reserves further room, and
    // the result is at least 20.
    int width = std::max(20, AGrid->ClientWidth() - (gap * n + others + AExtra));
    if (n > 0 && AGrid->IsWholeTextCol(n - 1)) {
        // A whole-text column may become wider than the room left, and the columns then run past
        // the client.
        width = std::max(width, ColTextWidth(AGrid, n - 1));
    }
    if (ASet) {
        AGrid->SetColWidths(n - 1, width);
    }
    return width;
}
