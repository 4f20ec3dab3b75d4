#pragma once
// Widths of grid columns and fields that fit their texts.
#include <QFont>
#include <QString>

class QWidget;

// Widths of grid columns and fields: a design width (in units of 192 pixels per inch)
// scaled to the screen, widened to what the column must show so that nothing is cut.
class TColumnFit {
public:
    // The widths follow AWidget's font and logical pixels per inch.
    explicit TColumnFit(const QWidget* AWidget);
    int Scaled(int ADesign) const;
    // Wide enough for AText in the body font and in the bold title font, with the margins
    // a cell keeps.
    int Text(int ADesign, const QString& AText) const;
    // An amount column or field: also a seven-digit amount with its sign, and with the
    // currency symbol when AWithSymbol.
    int Money(int ADesign, const QString& ATitle = QString(), bool AWithSymbol = false) const;

private:
    QFont FFont;
    int FPPI = 96;
};
