#pragma once
// Amounts written the way a case is worked out by hand.
#include "GTestQt.h"
#include "Unit_Currency.h"

#include <QString>
#include <cstdint>

inline Currency Cents(int64_t ACents) {
    return Currency::FromCents(ACents);
}
inline Currency Euros(int64_t AEuros, int64_t ACents = 0) {
    return Currency::FromCents(AEuros * 100 + ACents);
}
// In the amount's own unit, 1/10000 of a euro.
inline Currency Units(int64_t AUnits) {
    return Currency::FromUnits(AUnits);
}
// "12.34" or "-0.005": an amount as text with a decimal point; one that does not parse
// fails the test.
inline Currency Eur(const char* AText) {
    Currency result;
    EXPECT_TRUE(TryParseCurrency(QString::fromLatin1(AText), QLatin1Char('.'), result)) << AText;
    return result;
}
