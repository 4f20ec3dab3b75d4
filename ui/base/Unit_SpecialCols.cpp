/*
 * Keeps the rules of a grid per column and applies them to cell texts. The Add calls fill one
 * container per kind of rule, and the Is calls report whether a column has the rule and hand back
 * its value. The free functions take the filled rules with a text or a row, and decide whether a
 * row may be left, how a number is shown, edited and compared, and whether a paste fits. They work
 * without a widget: RowIsValid reads its cells through the Cell callback of TGridCells.
 */
#include "Unit_SpecialCols.h"

#include "Unit_Currency.h"
#include "Unit_Errors.h"
#include "Unit_Helpers.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StrCompare.h"

#include <limits>

namespace {
// QMap::insert would silently replace an earlier value, so the column is looked up first and a
// second rule of the same kind raises.
template <typename M, typename V> void AddKeyed(M& AMap, int ACol, const V& AValue) {
    if (AMap.contains(ACol)) {
        throw EMervaloError(QStringLiteral("Kolom %1 heeft deze regel al").arg(ACol));
    }
    AMap.insert(ACol, AValue);
}
// On a miss AValue keeps what the caller put in it, so callers must read it only after a true
// result or give it a start value.
template <typename M, typename V> bool Lookup(const M& AMap, int ACol, V& AValue) {
    auto it = AMap.constFind(ACol);
    if (it == AMap.constEnd()) {
        return false;
    }
    AValue = it.value();
    return true;
}
} // namespace

// Each rule container has to be emptied here: a keyed rule left behind would make AddKeyed raise
// when the same column is set up again.
void TSpecialCols::Clear() {
    FNumericCols.clear();
    FReadOnlyCols.clear();
    FMandatoryCols.clear();
    FUniqueCols.clear();
    FStrSortCols.clear();
    FRestrictedCols.clear();
    FDateCols.clear();
    FComboCols.clear();
    FSelectCols.clear();
    FColorCols.clear();
    FMaxLengthCol.clear();
}

void TSpecialCols::AddNumCol(int ACol, TNumType ACategory) {
    AddKeyed(FNumericCols, ACol, ACategory);
}
bool TSpecialCols::IsNumCol(int ACol, TNumType& ACategory) const {
    return Lookup(FNumericCols, ACol, ACategory);
}
void TSpecialCols::AddReadOnlyCol(int ACol, bool ASetGray) {
    AddKeyed(FReadOnlyCols, ACol, ASetGray);
}
bool TSpecialCols::IsReadOnlyCol(int ACol, bool& ASetGray) const {
    return Lookup(FReadOnlyCols, ACol, ASetGray);
}
void TSpecialCols::AddComboCol(int ACol, bool AReadOnly) {
    AddKeyed(FComboCols, ACol, AReadOnly);
}
bool TSpecialCols::IsComboCol(int ACol, bool& AReadOnly) const {
    return Lookup(FComboCols, ACol, AReadOnly);
}
void TSpecialCols::AddSelectCol(int ACol, TBaseFormClass AForm) {
    AddKeyed(FSelectCols, ACol, AForm);
}
bool TSpecialCols::IsSelectCol(int ACol, TBaseFormClass& AForm) const {
    return Lookup(FSelectCols, ACol, AForm);
}
void TSpecialCols::AddColorCol(int ACol, const QColor& AColor) {
    AddKeyed(FColorCols, ACol, AColor);
}
bool TSpecialCols::IsColorCol(int ACol, QColor& AColor) const {
    return Lookup(FColorCols, ACol, AColor);
}
void TSpecialCols::AddRestrictedCol(int ACol, const TCharset& ASet) {
    AddKeyed(FRestrictedCols, ACol, ASet);
}
bool TSpecialCols::IsRestrictedCol(int ACol, TCharset& ASet) const {
    return Lookup(FRestrictedCols, ACol, ASet);
}
void TSpecialCols::AddMaxLengthCol(int ACol, int AMax) {
    AddKeyed(FMaxLengthCol, ACol, AMax);
}
bool TSpecialCols::IsMaxLengthCol(int ACol, int& AMax) const {
    return Lookup(FMaxLengthCol, ACol, AMax);
}

bool TSpecialCols::SetReadOnlyCellGray(int ACol) const {
    return FReadOnlyCols.value(ACol, true);
}

TRCC RowIsValid(const TGridCells& ACells, const TSpecialCols& ARules, int ARow, int& AErrCol) {
    bool blank = true;
    // The loop ends at the first filled cell. Fixed columns do not count, so a row with nothing
    // but its row title is blank.
    for (int c = ACells.FixedCols; c < ACells.ColCount && blank; ++c) {
        blank = ACells.Cell(c, ARow).trimmed().isEmpty();
    }
    if (blank) {
        // AErrCol is set only for a duplicate or an empty mandatory field; here and for RCC_Ok it
        // keeps the caller's value.
        return RCC_BlancoLineError;
    }
    // Repeats are looked for among the data rows only, never in the title rows.
    for (int col : ARules.UniqueCols()) {
        const QString value = ACells.Cell(col, ARow).trimmed();
        // Two empty cells are no repeat of each other; a column that must be filled as well needs
        // the mandatory rule too.
        if (value.isEmpty()) {
            continue;
        }
        for (int r = ACells.FixedRows; r < ACells.RowCount; ++r) {
            if (r != ARow && SameText(ACells.Cell(col, r).trimmed(), value)) {
                AErrCol = col;
                return RCC_DuplicateFieldError;
            }
        }
    }
    // Runs after the unique columns, so a row with both a repeat and an empty mandatory field
    // reports the repeat.
    for (int col : ARules.MandatoryCols()) {
        if (ACells.Cell(col, ARow).trimmed().isEmpty()) {
            AErrCol = col;
            return RCC_BlancoFieldError;
        }
    }
    return RCC_Ok;
}

QString RCCErrMessage(TRCC AErrID, const QString& AValue, const QString& AColTitle) {
    switch (AErrID) {
    case RCC_InvalidRow:
        return QStringLiteral("Error: Invalid Row Selected");
    case RCC_DuplicateFieldError:
        return QStringLiteral("Error: \"") + AValue + QStringLiteral("\" bestaat reeds in ") + AColTitle +
               QStringLiteral("!");
    case RCC_BlancoFieldError:
        return QStringLiteral("Error: ") + AColTitle + QStringLiteral(" is niet ingevuld!");
    default:
        return {};
    }
}

QString NumericDisplayText(const QString& AText, TNumType AType, bool AZeroEmpty) {
    if (AType != c_Currency) {
        return StripLeadingZeros(AText);
    }
    const Currency value = StrToBedrag(AText);
    // The test is on the parsed amount, not on the text.
    if (AZeroEmpty && value.IsZero()) {
        return {};
    }
    return BedragToStr(value, 2);
}

QString NumericEditText(const QString& AText, TNumType AType) {
    if (AType != c_Currency) {
        return StripLeadingZeros(AText);
    }
    // An empty cell opens empty for typing and is not turned into an amount first.
    if (AText.trimmed().isEmpty()) {
        return {};
    }
    // The plain number: no thousands separators, the decimal comma of the cells.
    return StrToBedrag(AText).ToPlainString(2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString StoredCellText(const TSpecialCols& ARules, int ACol, const QString& AText) {
    TNumType type = c_Integer;
    // The start value of type plays no part for a column without a number rule: the first test
    // already ends it there.
    if (!ARules.IsNumCol(ACol, type) || type != c_Integer) {
        return AText;
    }
    const QString text = AText.trimmed();
    if (text.isEmpty()) {
        return QStringLiteral("0");
    }
    bool ok = false;
    // " 007 " becomes "7", so it equals a stored 7. A text that is no number, or one too large for
    // 64 bits, comes back unchanged, spaces included.
    const qlonglong value = text.toLongLong(&ok);
    return ok ? QString::number(value) : AText;
}

QString WholeNumberRefusal(const TSpecialCols& ARules, int ACol, const QString& ATitle,
                           const QString& AText) {
    // An empty result means that there is nothing to refuse; that includes an empty cell and a
    // column that is not of the kind c_Integer.
    TNumType type = c_Integer;
    const QString text = AText.trimmed();
    if (!ARules.IsNumCol(ACol, type) || type != c_Integer || text.isEmpty()) {
        return {};
    }
    bool ok = false;
    // toUInt takes 0 up to 4294967295, so 4294967295 passes and 4294967296 gets the message.
    text.toUInt(&ok);
    if (ok) {
        return {};
    }
    return ATitle + QStringLiteral(": \"") + text + QStringLiteral("\" is te groot (hoogstens ") +
           QString::number(std::numeric_limits<uint32_t>::max()) + QStringLiteral(").");
}

bool PasteAllowedInNumCol(const QString& AText, TNumType AType) {
    if (AType == c_Integer) {
        bool ok = false;
        // An empty text fails the conversion and is refused. The range is that of 64 bits:
        // 5000000000 passes here and is stopped by WholeNumberRefusal.
        AText.trimmed().toLongLong(&ok);
        return ok;
    }
    return IsValidFloatStr(AText.trimmed());
}

bool TextPassesCellRules(const TSpecialCols& ARules, int ACol, const QString& AText) {
    TCharset refused;
    if (ARules.IsRestrictedCol(ACol, refused)) {
        for (QChar ch : AText) {
            // The set holds the characters to refuse, not the allowed ones. It is asked about
            // codes up to 255 only; a higher one, such as the euro sign (8364), passes.
            if (ch.unicode() <= 255 && refused.test(ch.unicode())) {
                return false;
            }
        }
    }
    int maxLength = 0;
    // The length counts the text as it is, surrounding spaces included: with a maximum of 5, five
    // characters pass and six do not.
    return !ARules.IsMaxLengthCol(ACol, maxLength) || AText.length() <= maxLength;
}

// At most one ending is cut, and the "s" is tried first: "Auteurs" gives "Auteur" and "Klanten"
// gives "Klant". The tests are case-sensitive, so a title in capitals stays whole.
QString SingularTitle(const QString& ATitle) {
    if (ATitle.endsWith(QLatin1Char('s'))) {
        return ATitle.left(ATitle.length() - 1);
    }
    if (ATitle.endsWith(QStringLiteral("en"))) {
        return ATitle.left(ATitle.length() - 2);
    }
    return ATitle;
}
