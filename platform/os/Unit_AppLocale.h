#pragma once
// The regional settings the whole program formats and reads with.
#include <QChar>
#include <QString>

// The regional settings the whole program formats and reads with. Read once at
// start-up (defaults: Dutch as written in Belgium); tests inject their own. No
// code reads the machine's locale directly.
struct TAppLocale {
    // Order of day, month and year in a short date, with "/" between the parts.
    QString ShortDateFormat = QStringLiteral("d/m/yyyy");
    QChar DateSeparator = QLatin1Char('/');
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    QString CurrencyString = QStringLiteral("€");
    // Positive currency format: 0 "€1", 1 "1€", 2 "€ 1", 3 "1 €".
    int CurrencyFormat = 2;
    // Negative currency format number (0, 4, 14 and 15 use parentheses); 12 is "€ -1".
    int NegCurrFormat = 12;

    enum class TDateOrder { DMY, MDY, YMD };
    TDateOrder DateOrder() const;
};

// The regional settings as the system states them (its date format and monetary
// conventions), apart from how they are read, so that every system answer can be tried.
struct TSystemLocale {
    QString Name;       // the locale's name; "C" or "POSIX" when the system has none
    QString DateFormat; // the short date with its conversions: "%d/%m/%y"
    QString DecimalPoint;
    QString ThousandsSep;
    QString CurrencySymbol;
    // Whether the symbol precedes a positive / negative amount and a space separates
    // them (0 no, 1 or 2 yes); where the minus sign stands (0 parentheses, 1 before
    // amount and symbol, 2 after both, 3 just before the symbol, 4 just after it).
    // -1: not stated.
    int PositiveSymbolFirst = -1;
    int PositiveSpace = -1;
    int NegativeSymbolFirst = -1;
    int NegativeSpace = -1;
    int NegativeSignPosition = -1;
};
// The program's settings from the system's: each one the system states replaces the
// default; a "C"/POSIX system keeps the Belgian defaults. A short date keeps its order
// and separator and always shows the year in four digits.
TAppLocale AppLocaleFrom(const TSystemLocale& ASystem);
// The user's regional settings as the C library has them for this process.
TSystemLocale SystemLocale();

// The program-wide locale. SetAppLocale is called at start-up and by tests only.
const TAppLocale& AppLocale();
void SetAppLocale(const TAppLocale& ALocale);
