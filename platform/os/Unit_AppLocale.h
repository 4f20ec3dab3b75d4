#pragma once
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

// The program-wide locale. SetAppLocale is called at start-up and by tests only.
const TAppLocale& AppLocale();
void SetAppLocale(const TAppLocale& ALocale);
