#pragma once
// The drawing of total and heading rows on the document screens.
#include <QColor>
#include <QRect>
#include <QString>

class QPalette;
class QPainter;

// The background of a total or heading row on the document screens.
inline const QColor cLightGrey(234, 234, 234);

// A grid cell's text as the document screens draw it: right-aligned with the width of
// one "_" as margin, left-aligned 6 pixels from the left.
void DrawCellText(QPainter& APainter, const QRect& ARect, const QString& AText, bool ARight, bool ABold,
                  const QColor& AColor);

// A selected cell's background: a vertical gradient from the highlight colour shaded by
// 45 to the highlight colour shaded by 10.
void FillSelectionGradient(QPainter& APainter, const QRect& ARect, const QPalette& APalette);
