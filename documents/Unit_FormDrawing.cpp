/*
 * Paints a selected grid cell's background and a cell's text; the gradient covers the whole
 * rectangle, so it has to be drawn before the text.
 */
#include "Unit_FormDrawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPalette>

void DrawCellText(QPainter& APainter, const QRect& ARect, const QString& AText, bool ARight, bool ABold,
                  const QColor& AColor) {
    // Font and pen stay changed on the painter afterwards. The bold setting goes in first because
    // the right margin below is measured in that font.
    QFont Font = APainter.font();
    Font.setBold(ABold);
    APainter.setFont(Font);
    APainter.setPen(AColor);
    const int Margin = ARight ? APainter.fontMetrics().horizontalAdvance(QLatin1Char('_')) : 6;
    APainter.drawText(ARect.adjusted(ARight ? 0 : Margin, 0, ARight ? -Margin : 0, 0),
                      Qt::AlignVCenter | (ARight ? Qt::AlignRight : Qt::AlignLeft), AText);
}

void FillSelectionGradient(QPainter& APainter, const QRect& ARect, const QPalette& APalette) {
    QLinearGradient Gradient(ARect.topLeft(), ARect.bottomLeft());
    const QColor Highlight = APalette.color(QPalette::Highlight);
    Gradient.setColorAt(0, Highlight.darker(145));
    Gradient.setColorAt(1, Highlight.darker(110));
    APainter.fillRect(ARect, Gradient);
}
