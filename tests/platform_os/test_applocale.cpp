/*
 * Checks how AppLocaleFrom turns a TSystemLocale into a TAppLocale. One table holds the system's
 * values as literals next to the settings expected from them, and one loop converts each row and
 * compares the fields one by one.
 */
#include "Unit_AppLocale.h"

#include "GTestQt.h"

namespace {
// The system's regional settings as the program takes them: what the system states
// replaces the Belgian default, a system without a locale keeps the defaults.
TEST(AppLocale, TakesTheSystemsSettings) {
    const struct {
        const char* Name;
        // The name decides for the C locales: the POSIX row states a dollar sign and a decimal
        // point, yet expects € and a comma. In the last row -1, an empty text and the pattern %x
        // count as nothing stated.
        TSystemLocale System;
        // The order of day, month and year follows the system's pattern, but the year always has
        // four digits: %d/%m/%y gives d/m/yyyy.
        const char* Date;
        char16_t DateSeparator, Decimal, Thousands;
        const char* Currency;
        // Both follow from the five numbers that end System: 1, 0, 1, 0, 1 gives 0 and 1, and 0,
        // 1, 0, 1, 1 gives 3 and 8. After 1, 1, 1, 1 a last number of 4 gives 12, and 0 gives 14.
        int Positive, Negative;
    } cases[] = {
        {"C", {"C", "%m/%d/%y", ".", "", "", 1, 0, 1, 0, 1}, "d/m/yyyy", u'/', u',', u'.', "€", 2, 12},
        {"POSIX",
         {"POSIX", "%m/%d/%y", ".", ",", "$", 1, 0, 1, 0, 1},
         "d/m/yyyy",
         u'/',
         u',',
         u'.',
         "€",
         2,
         12},
        {"C.UTF-8",
         {"C.UTF-8", "%m/%d/%y", ".", "", "", 1, 0, 1, 0, 1},
         "d/m/yyyy",
         u'/',
         u',',
         u'.',
         "€",
         2,
         12},
        {"Belgian Dutch",
         {"nl_BE.UTF-8", "%d/%m/%y", ",", ".", "€", 1, 1, 1, 1, 4},
         "d/m/yyyy",
         u'/',
         u',',
         u'.',
         "€",
         2,
         12},
        {"US English",
         {"en_US.UTF-8", "%m/%d/%Y", ".", ",", "$", 1, 0, 1, 0, 1},
         "m/d/yyyy",
         u'/',
         u'.',
         u',',
         "$",
         0,
         1},
        {"German",
         {"de_DE.UTF-8", "%d.%m.%Y", ",", ".", "€", 0, 1, 0, 1, 1},
         "d.m.yyyy",
         u'.',
         u',',
         u'.',
         "€",
         3,
         8},
        {"ISO dates",
         {"sv_SE.UTF-8", "%Y-%m-%d", ",", " ", "kr", 0, 1, 0, 1, 1},
         "yyyy-m-d",
         u'-',
         u',',
         u' ',
         "kr",
         3,
         8},
        {"parentheses",
         {"xx_XX.UTF-8", "%d/%m/%Y", ",", ".", "€", 1, 1, 1, 1, 0},
         "d/m/yyyy",
         u'/',
         u',',
         u'.',
         "€",
         2,
         14},
        {"nothing stated",
         {"xx_XX.UTF-8", "%x", "", "", "", -1, -1, -1, -1, -1},
         "d/m/yyyy",
         u'/',
         u',',
         u'.',
         "€",
         2,
         12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TAppLocale locale = AppLocaleFrom(c.System);
        EXPECT_EQ(locale.ShortDateFormat, QString::fromUtf8(c.Date));
        EXPECT_EQ(locale.DateSeparator, QChar(c.DateSeparator));
        EXPECT_EQ(locale.DecimalSeparator, QChar(c.Decimal));
        EXPECT_EQ(locale.ThousandSeparator, QChar(c.Thousands));
        EXPECT_EQ(locale.CurrencyString, QString::fromUtf8(c.Currency));
        EXPECT_EQ(locale.CurrencyFormat, c.Positive);
        EXPECT_EQ(locale.NegCurrFormat, c.Negative);
    }
}
} // namespace
