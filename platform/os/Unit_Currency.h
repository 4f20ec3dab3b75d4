#pragma once
// Money amounts, exact to a ten-thousandth of a euro.
#include <QString>
#include <compare>
#include <cstdint>

// A money amount: a signed 64-bit count of 1/10000 units. Sums are exact; every
// rounding is one of the named functions below, never a double in between.
class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency FromUnits(int64_t AUnits) { return Currency(AUnits); }
    static constexpr Currency FromCents(int64_t ACents) { return Currency(ACents * 100); }
    static constexpr Currency FromInt(int64_t AWhole) { return Currency(AWhole * Scale); }

    constexpr int64_t Units() const { return FUnits; }
    double ToDouble() const { return static_cast<double>(FUnits) / Scale; }
    constexpr bool IsZero() const { return FUnits == 0; }

    constexpr Currency operator-() const { return Currency(-FUnits); }
    constexpr Currency operator+(Currency AOther) const { return Currency(FUnits + AOther.FUnits); }
    constexpr Currency operator-(Currency AOther) const { return Currency(FUnits - AOther.FUnits); }
    constexpr Currency operator*(int64_t AFactor) const { return Currency(FUnits * AFactor); }
    Currency& operator+=(Currency AOther) {
        FUnits += AOther.FUnits;
        return *this;
    }
    Currency& operator-=(Currency AOther) {
        FUnits -= AOther.FUnits;
        return *this;
    }
    constexpr auto operator<=>(const Currency&) const = default;

    // The amount with exactly ADecimals decimals (0 to 4), "." as separator, no grouping;
    // rounded half away from zero when fewer than four decimals are asked for.
    QString ToPlainString(int ADecimals = 4) const;

private:
    constexpr explicit Currency(int64_t AUnits) : FUnits(AUnits) {}
    int64_t FUnits = 0;
};

// Nearest 1/10000, ties to even. Doubles only enter from outside (spreadsheet cells).
Currency RoundToCurrency(double AValue);

// A x ANumerator / ADenominator, rounded once to 1/10000 ties to even, in 128-bit
// integers. ADenominator must not be 0 (callers decide what a zero total means).
Currency MulDivCurrency(Currency A, int64_t ANumerator, int64_t ADenominator);

// Rounded to 3 decimals half away from zero, then up to the whole cent.
Currency CeilToCent(Currency AValue);

// Rounds to ADecimals decimals (0 to 4), half away from zero.
Currency RoundCurrencyHalfAway(Currency AValue, int ADecimals);

// Reads a plain decimal text: optional sign, digits, at most one ADecimalSeparator,
// more than four decimals rounded ties to even. No grouping, no exponent, no spaces.
bool TryParseCurrency(const QString& AText, QChar ADecimalSeparator, Currency& AResult);
