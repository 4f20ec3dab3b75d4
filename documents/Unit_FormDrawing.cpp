#include "Unit_FormDrawing.h"

#include <QPainter>

void DrawCellText(QPainter& APainter, const QRect& ARect, const QString& AText, bool ARight, bool ABold,
                  const QColor& AColor) {
    QFont Font = APainter.font();
    Font.setBold(ABold);
    APainter.setFont(Font);
    APainter.setPen(AColor);
    const int Margin = ARight ? APainter.fontMetrics().horizontalAdvance(QLatin1Char('_')) : 6;
    APainter.drawText(ARect.adjusted(ARight ? 0 : Margin, 0, ARight ? -Margin : 0, 0),
                      Qt::AlignVCenter | (ARight ? Qt::AlignRight : Qt::AlignLeft), AText);
}
