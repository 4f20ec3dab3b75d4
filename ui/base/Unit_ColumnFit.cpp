/*
 * Computes pixel widths from design widths and font metrics. Money builds on Text and Text on
 * Scaled, so neither result drops below the scaled design width.
 */
#include "Unit_ColumnFit.h"

#include "Unit_Helpers.h"
#include "Unit_ScreenHelpers.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

namespace {
// A cell draws its text 6 pixels in and keeps 12 free on the right of an amount.
constexpr int cCellMargins = 24;
} // namespace

TColumnFit::TColumnFit(const QWidget* AWidget) : FFont(AWidget->font()), FPPI(LogicalPPI(AWidget)) {}

int TColumnFit::Scaled(int ADesign) const {
    // At 96 pixels per inch a design width of 100 becomes 50.
    return MulDiv(ADesign, FPPI, 192);
}

int TColumnFit::Text(int ADesign, const QString& AText) const {
    QFont bold = FFont;
    bold.setBold(true);
    const int text =
        std::max(QFontMetrics(FFont).horizontalAdvance(AText), QFontMetrics(bold).horizontalAdvance(AText));
    return std::max(Scaled(ADesign), text + cCellMargins);
}

int TColumnFit::Money(int ADesign, const QString& ATitle, bool AWithSymbol) const {
    // This is -9999999.99 in whole units, negative so that the sign is measured too.
    const Currency widest = -Currency::FromCents(999999999);
    const QString amount = AWithSymbol ? BedragToCurrStr(widest) : BedragToStr(widest);
    return std::max(Text(ADesign, amount), Text(ADesign, ATitle));
}
