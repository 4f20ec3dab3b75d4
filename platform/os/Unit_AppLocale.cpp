/*
 * Collects the C library's regional conventions, turns them into the program's own settings and
 * keeps the single copy in use. SystemLocale gathers the raw answers, AppLocaleFrom maps them onto
 * a TAppLocale that starts with the defaults, and SetAppLocale stores the result. AppLocale hands
 * out a reference to that one stored object, so a later SetAppLocale also changes what earlier
 * holders of the reference see.
 */
#include "Unit_AppLocale.h"

#include <QStringList>
#include <climits>
#include <clocale>
#include <langinfo.h>

namespace {
TAppLocale& LocaleInstance() {
    // Built on first use, so AppLocale gives the defaults until SetAppLocale has run.
    static TAppLocale instance;
    return instance;
}
} // namespace

TAppLocale::TDateOrder TAppLocale::DateOrder() const {
    // Only the first place of each letter counts: "yyyy-m-d" gives y 0, m 5, d 7 and so YMD. A
    // missing letter is -1, and a format that settles nothing ends as DMY.
    const QString f = ShortDateFormat.toLower();
    int d = f.indexOf('d');
    int m = f.indexOf('m');
    int y = f.indexOf('y');
    if (y >= 0 && (d < 0 || y < d) && (m < 0 || y < m)) {
        return TDateOrder::YMD;
    }
    if (m >= 0 && d >= 0 && m < d) {
        return TDateOrder::MDY;
    }
    return TDateOrder::DMY;
}

const TAppLocale& AppLocale() {
    return LocaleInstance();
}

void SetAppLocale(const TAppLocale& ALocale) {
    LocaleInstance() = ALocale;
}

namespace {
// "%d/%m/%y" into "d/m/yyyy": the order of day, month and year and the separator.
void ReadShortDate(const QString& AFormat, TAppLocale& AResult) {
    QStringList parts;
    QChar separator;
    for (qsizetype i = 0; i < AFormat.size(); ++i) {
        if (AFormat[i] != QLatin1Char('%') || i + 1 >= AFormat.size()) {
            // The first punctuation mark after a date part becomes the separator for both gaps;
            // later marks are ignored, so "%d.%m/%y" becomes "d.m.yyyy".
            if (separator.isNull() && !parts.isEmpty() && !AFormat[i].isLetterOrNumber() &&
                !AFormat[i].isSpace()) {
                separator = AFormat[i];
            }
            continue;
        }
        const char16_t code = AFormat[++i].unicode();
        if (code == u'd' || code == u'e') {
            parts << QStringLiteral("d");
        } else if (code == u'm') {
            parts << QStringLiteral("m");
        } else if (code == u'y' || code == u'Y') {
            parts << QStringLiteral("yyyy");
        } else {
            return; // a format of names or of whole dates: the default stays
        }
    }
    // Day, month and year must each occur once; "%y" with "%Y" counts as a duplicate. Separator
    // and format are set together or not at all, so they cannot disagree.
    if (parts.size() != 3 || parts.removeDuplicates() != 0 || separator.isNull()) {
        return;
    }
    AResult.DateSeparator = separator;
    AResult.ShortDateFormat = parts.join(separator);
}

// The negative currency form numbers ("($1)" 0 .. "(1 $)" 15) by the symbol's place, the
// space and the minus sign's place.
int NegativeFormat(bool ASymbolFirst, bool ASpace, int ASign) {
    // Indexed by space, then by sign position, which the caller must keep within 0 to 4. Symbol
    // first, a space and sign 4 give first[1][4] = 12, "€ -1".
    static const int first[2][5] = {{0, 1, 3, 1, 2}, {14, 9, 11, 9, 12}};
    static const int after[2][5] = {{4, 5, 7, 6, 7}, {15, 8, 10, 13, 10}};
    return (ASymbolFirst ? first : after)[ASpace ? 1 : 0][ASign];
}
} // namespace

TAppLocale AppLocaleFrom(const TSystemLocale& ASystem) {
    TAppLocale result;
    if (ASystem.Name.isEmpty() || ASystem.Name == QLatin1String("C") ||
        ASystem.Name == QLatin1String("POSIX") || ASystem.Name.startsWith(QLatin1String("C."))) {
        return result;
    }
    ReadShortDate(ASystem.DateFormat, result);
    if (ASystem.DecimalPoint.size() == 1) {
        result.DecimalSeparator = ASystem.DecimalPoint[0];
    }
    if (ASystem.ThousandsSep.size() == 1) {
        // A narrow no-break space is replaced by the ordinary no-break space.
        result.ThousandSeparator =
            ASystem.ThousandsSep[0] == QChar(0x202F) ? QChar(0x00A0) : ASystem.ThousandsSep[0];
    }
    if (!ASystem.CurrencySymbol.isEmpty()) {
        result.CurrencyString = ASystem.CurrencySymbol;
    }
    // Both answers are needed to choose a form; with one unstated (-1) the default stays. Symbol
    // first with a space gives 2, "€ 1".
    if (ASystem.PositiveSymbolFirst >= 0 && ASystem.PositiveSpace >= 0) {
        const bool first = ASystem.PositiveSymbolFirst != 0;
        const bool space = ASystem.PositiveSpace != 0;
        result.CurrencyFormat = first ? (space ? 2 : 0) : (space ? 3 : 1);
    }
    if (ASystem.NegativeSymbolFirst >= 0 && ASystem.NegativeSpace >= 0 && ASystem.NegativeSignPosition >= 0 &&
        ASystem.NegativeSignPosition <= 4) {
        result.NegCurrFormat = NegativeFormat(ASystem.NegativeSymbolFirst != 0, ASystem.NegativeSpace != 0,
                                              ASystem.NegativeSignPosition);
    }
    return result;
}

TSystemLocale SystemLocale() {
    TSystemLocale system;
    // The user's settings from the environment, as every program of the desktop takes them.
    std::setlocale(LC_ALL, "");
    // A null second argument only asks for the name. The monetary category's name decides in
    // AppLocaleFrom whether the defaults stay.
    const char* name = std::setlocale(LC_MONETARY, nullptr);
    system.Name = QString::fromLocal8Bit(name ? name : "C");
    system.DateFormat = QString::fromLocal8Bit(nl_langinfo(D_FMT));
    // This points into storage that a later setlocale may overwrite, so everything is copied out
    // before LC_NUMERIC goes back to "C" below.
    const std::lconv* conventions = std::localeconv();
    // CHAR_MAX is the C library's mark for a convention the locale does not state.
    const auto stated = [](char AValue) { return AValue == CHAR_MAX ? -1 : int(AValue); };
    system.DecimalPoint = QString::fromLocal8Bit(conventions->decimal_point);
    system.ThousandsSep = QString::fromLocal8Bit(conventions->thousands_sep);
    system.CurrencySymbol = QString::fromLocal8Bit(conventions->currency_symbol);
    system.PositiveSymbolFirst = stated(conventions->p_cs_precedes);
    system.PositiveSpace = stated(conventions->p_sep_by_space);
    system.NegativeSymbolFirst = stated(conventions->n_cs_precedes);
    system.NegativeSpace = stated(conventions->n_sep_by_space);
    system.NegativeSignPosition = stated(conventions->n_sign_posn);
    // The program reads and writes numbers itself; the C library keeps its plain numbers.
    std::setlocale(LC_NUMERIC, "C");
    return system;
}
