// The grid form's cell drawing.
#include "Form_BaseParent.h"

#include "Unit_GridHelpers.h"

#include <QLinearGradient>
#include <QPainter>

// Paints one cell by precedence: fixed cells, the current cell while edSelection has the focus in
// edit mode, selected cells, then the rest. The first two return early; the others settle
// background, font and text colour, and share the text drawing at the end.
void TFormBaseParent::StringGridDrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                         TGridDrawState AState) {
    const QPalette& pal = StringGrid->palette();
    const QString text = StringGrid->Cells(ACol, ARow);
    QFont font = StringGrid->font();
    if (AState & gdFixed) {
        APainter.fillRect(ARect, pal.color(QPalette::Button));
        QColor colour = pal.color(QPalette::ButtonText);
        // In the first fixed column, the form's current row is marked in bold navy; the FixedRows
        // test keeps title rows out of it.
        if (ACol == 0 && ARow == FRow && StringGrid->FixedCols() > 0 && ARow >= StringGrid->FixedRows()) {
            font.setBold(true);
            colour = QColor(0, 0, 128);
        }
        APainter.setFont(font);
        APainter.setPen(colour);
        APainter.drawText(ARect.adjusted(6, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        return;
    }
    TNumType type = c_Integer;
    // IsNumCol reports the kind of number through type: dates and non-integer numbers go right,
    // integers stay left like ordinary text.
    const bool right =
        FSpecialCols->IsDateCol(ACol) || (FSpecialCols->IsNumCol(ACol, type) && type != c_Integer);
    QColor background = pal.color(QPalette::Base);
    FSpecialCols->IsColorCol(ACol, background);
    const bool selected = AState & gdSelected;
    const bool editable = GridCellEditable(ACol, ARow);
    const bool gray = FSpecialCols->SetReadOnlyCellGray(ACol);
    const QColor highlight = pal.color(QPalette::Highlight);
    QColor textColour = pal.color(QPalette::Text);
    auto gradient = [&] {
        QLinearGradient g(ARect.topLeft(), ARect.bottomLeft());
        g.setColorAt(0, highlight.lighter(145));
        g.setColorAt(1, highlight.lighter(110));
        APainter.fillRect(ARect, g);
    };
    if (edSelection->hasFocus() && StringGridInEditMode() && ACol == StringGrid->Col() &&
        ARow == StringGrid->Row()) {
        APainter.fillRect(ARect, QColor(255, 235, 225));
        APainter.setPen(Qt::black);
        APainter.drawText(ARect.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        APainter.drawRect(ARect.adjusted(1, 1, -2, -2));
        return;
    }
    // Outside edit mode a selected cell gets the gradient whether or not it is editable; in edit
    // mode one that can't be edited falls to the next branch and gets only a grey outline.
    if (selected && (editable || !StringGridInEditMode())) {
        gradient();
        font.setBold(true);
        textColour = editable ? pal.color(QPalette::Window) : QColor(Qt::white);
        if (editable) {
            textColour = pal.color(QPalette::HighlightedText);
        }
    } else if (selected) {
        APainter.fillRect(ARect, background);
        APainter.setPen(QColor(128, 128, 128));
        APainter.drawRect(ARect.adjusted(0, 0, -1, -1));
        if (gray) {
            textColour = QColor(128, 128, 128);
        }
    } else {
        APainter.fillRect(ARect, background);
        // The IsReadOnlyCol test matters when the whole form is locked: GridCellEditable is then
        // false everywhere, yet columns that are not read-only keep their normal text colour.
        if (!editable && gray && FSpecialCols->IsReadOnlyCol(ACol)) {
            textColour = QColor(128, 128, 128);
        }
    }
    APainter.setFont(font);
    APainter.setPen(textColour);
    const QRect textRect = right ? ARect.adjusted(0, 0, -12, 0) : ARect.adjusted(6, 0, 0, 0);
    APainter.drawText(textRect, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
}

// Frames the cell at FCol and FRow, the form's own record of the position, while the list box is
// open or FDrawFocusRect is set.
void TFormBaseParent::WMAfterStringGridPaint(QPainter& APainter) {
    if (FStringGridListBox->isVisible() || FDrawFocusRect) {
        DrawCellFrame(StringGrid, APainter, FCol, FRow, StringGrid->palette().color(QPalette::Highlight));
    }
}
