#include "Unit_Currency.h"

#include <cmath>
#include <limits>

namespace {
using int128 = __int128;

// Rounds N / D (D > 0) to the nearest integer, ties to even. Twice the remainder must
// fit in I.
template <typename I> I DivRoundHalfEven(I N, I D) {
    I q = N / D;
    I r = N % D;
    if (r < 0) {
        r = -r;
    }
    I twice = r * 2;
    bool negative = (N < 0);
    if (twice > D || (twice == D && (q % 2 != 0))) {
        q += negative ? -1 : 1;
    }
    return q;
}

int128 DivRoundHalfAway(int128 N, int128 D) {
    int128 q = N / D;
    int128 r = N % D;
    if (r < 0) {
        r = -r;
    }
    if (r * 2 >= D) {
        q += (N < 0) ? -1 : 1;
    }
    return q;
}

int128 DivCeil(int128 N, int128 D) {
    int128 q = N / D;
    if (N % D != 0 && N > 0) {
        ++q;
    }
    return q;
}

constexpr int64_t Pow10(int AExp) {
    int64_t p = 1;
    for (int i = 0; i < AExp; ++i) {
        p *= 10;
    }
    return p;
}
} // namespace

QString Currency::ToPlainString(int ADecimals) const {
    if (ADecimals < 0) {
        ADecimals = 0;
    }
    if (ADecimals > 4) {
        ADecimals = 4;
    }
    int64_t step = Pow10(4 - ADecimals);
    int128 rounded = DivRoundHalfAway(FUnits, step);
    bool negative = rounded < 0;
    unsigned __int128 mag = negative ? static_cast<unsigned __int128>(-rounded) : rounded;
    uint64_t scale = static_cast<uint64_t>(Pow10(ADecimals));
    uint64_t whole = static_cast<uint64_t>(mag / scale);
    uint64_t frac = static_cast<uint64_t>(mag % scale);
    QString s = QString::number(whole);
    if (ADecimals > 0) {
        s += '.' + QString::number(frac).rightJustified(ADecimals, '0');
    }
    return negative ? '-' + s : s;
}

Currency RoundToCurrency(double AValue) {
    if (!std::isfinite(AValue)) {
        return Currency();
    }
    double scaled = AValue * Currency::Scale;
    constexpr double limit = 9.2e18;
    if (scaled > limit || scaled < -limit) {
        return Currency::FromUnits(scaled > 0 ? std::numeric_limits<int64_t>::max()
                                              : std::numeric_limits<int64_t>::min());
    }
    // Go through the double's decimal text at 8 decimals: noise far below one unit
    // (0.1 + 0.2 style, from the file) is rounded away there and never decides a tie.
    Currency c;
    QString text = QString::number(AValue, 'f', 8);
    if (TryParseCurrency(text, '.', c)) {
        return c;
    }
    return Currency::FromUnits(static_cast<int64_t>(std::nearbyint(scaled)));
}

Currency MulDivCurrency(Currency A, int64_t ANumerator, int64_t ADenominator) {
    // A share of an amount mostly fits in 64 bits, where the division costs a fraction of
    // the wide one; the rounding is the same.
    int64_t product = 0;
    if (ADenominator > 0 && ADenominator < (int64_t(1) << 62) &&
        !__builtin_mul_overflow(A.Units(), ANumerator, &product)) {
        return Currency::FromUnits(DivRoundHalfEven<int64_t>(product, ADenominator));
    }
    int128 n = static_cast<int128>(A.Units()) * ANumerator;
    int128 d = ADenominator;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return Currency::FromUnits(static_cast<int64_t>(DivRoundHalfEven<int128>(n, d)));
}

Currency CeilToCent(Currency AValue) {
    // Three decimals are units of 10, a cent is 100 units.
    int128 thousandths = DivRoundHalfAway(AValue.Units(), 10);
    int128 cents = DivCeil(thousandths, 10);
    return Currency::FromUnits(static_cast<int64_t>(cents * 100));
}

Currency RoundCurrencyHalfAway(Currency AValue, int ADecimals) {
    if (ADecimals >= 4) {
        return AValue;
    }
    if (ADecimals < 0) {
        ADecimals = 0;
    }
    int64_t step = Pow10(4 - ADecimals);
    return Currency::FromUnits(static_cast<int64_t>(DivRoundHalfAway(AValue.Units(), step) * step));
}

bool TryParseCurrency(const QString& AText, QChar ADecimalSeparator, Currency& AResult) {
    int i = 0;
    const int n = AText.size();
    bool negative = false;
    if (i < n && (AText[i] == '-' || AText[i] == '+')) {
        negative = AText[i] == '-';
        ++i;
    }
    int128 whole = 0;
    int wholeDigits = 0;
    int128 frac = 0; // first 5 decimals, for one rounding step
    int fracDigits = 0;
    bool sticky = false; // any non-zero decimal beyond the fifth
    bool seenSep = false;
    constexpr int128 maxWhole =
        static_cast<int128>(std::numeric_limits<int64_t>::max() / Currency::Scale) + 1;
    for (; i < n; ++i) {
        QChar ch = AText[i];
        if (ch == ADecimalSeparator && !seenSep) {
            seenSep = true;
            continue;
        }
        if (ch < '0' || ch > '9') {
            return false;
        }
        int digit = ch.unicode() - '0';
        if (!seenSep) {
            whole = whole * 10 + digit;
            ++wholeDigits;
            if (whole > maxWhole) {
                return false;
            }
        } else if (fracDigits < 5) {
            frac = frac * 10 + digit;
            ++fracDigits;
        } else if (digit != 0) {
            sticky = true;
        }
    }
    if (wholeDigits == 0 && fracDigits == 0) {
        return false;
    }
    while (fracDigits < 5) {
        frac *= 10;
        ++fracDigits;
    }
    // frac is in 1/100000: round to 1/10000, ties to even (sticky breaks a tie upwards).
    int128 units5 = whole * Currency::Scale * 10 + frac;
    int128 q = units5 / 10;
    int128 r = units5 % 10;
    if (r > 5 || (r == 5 && (sticky || q % 2 != 0))) {
        ++q;
    }
    if (q > std::numeric_limits<int64_t>::max()) {
        return false;
    }
    AResult = Currency::FromUnits(static_cast<int64_t>(negative ? -q : q));
    return true;
}
