/*
 * Checks the arithmetic of Currency, whose Units() is an exact count of ten-thousandths in 64
 * bits. Tables compare rounding, parsing and multiply-then-divide on such counts, so no expected
 * value passes through a double. The rounding rule differs by function: up to the cent, ties to
 * even, or half up when printing.
 */
#include "Unit_Currency.h"

#include "GTestQt.h"

TEST(Currency, CeilToCentRoundsToThreeDecimalsThenUp) {
    struct Case {
        // A whole cent is 100 units, so each expected result is a multiple of 100.
        int64_t in, out;
    } cases[] = {
        {1234567, 1234600}, // 123.4567 -> 123.46
        {1234501, 1234500}, // 123.4501 -> 123.450 -> 123.45
        {-12349, -12300},   // -1.2349 -> -1.235 -> -1.23
        {100000, 100000},   // 10.00 stays
        {0, 0},
        {1, 0},         // 0.0001 -> 0.000
        {11, 100},      // 0.0011 -> 0.001 -> 0.01
        {11000, 11000}, // 1.10 never becomes 1.11
        {-5, 0},        // -0.0005 -> -0.001 -> up to -0.00
        {-1000, -1000}, // -0.10: an exact negative cent count stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CeilToCent(Currency::FromUnits(c.in)).Units(), c.out) << c.in;
    }
    // Far beyond the 32-bit cent count of older programs.
    EXPECT_EQ(CeilToCent(Currency::FromUnits(300000000001234LL)).Units(), 300000000001300LL);
}

TEST(Currency, ParseIsExactAndRoundsExtraDecimalsToEven) {
    struct Case {
        const char* text;
        bool ok;
        // Decimals past the fourth are judged as a whole: 1,00005 is 10000.5 units, a tie that
        // goes to the even 10000, while 1,000051 lies past the tie and gives 10001.
        int64_t units;
    } cases[] = {
        {"12,5", true, 125000},   {"-0,0001", true, -1},    {"+3", true, 30000},
        {"1,00005", true, 10000}, {"1,00015", true, 10002}, {"1,000051", true, 10001},
        {",5", true, 5000},       {"1e5", false, 0},        {"", false, 0},
        {"-", false, 0},          {"1,2,3", false, 0},      {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        Currency v;
        EXPECT_EQ(TryParseCurrency(QString::fromUtf8(c.text), ',', v), c.ok) << c.text;
        // Refused text has no amount to compare; the 0 in those rows only fills the field.
        if (c.ok) {
            EXPECT_EQ(v.Units(), c.units) << c.text;
        }
    }
}

TEST(Currency, SharesAreRoundedOnceTiesToEven) {
    // 100.00 x 1/3 and a tie at the fourth decimal both ways.
    EXPECT_EQ(MulDivCurrency(Currency::FromInt(100), 1, 3).Units(), 333333);
    EXPECT_EQ(MulDivCurrency(Currency::FromUnits(5), 1, 2).Units(), 2);  // 2.5 -> 2
    EXPECT_EQ(MulDivCurrency(Currency::FromUnits(15), 1, 2).Units(), 8); // 7.5 -> 8
    EXPECT_EQ(MulDivCurrency(Currency::FromUnits(-15), 1, 2).Units(), -8);
    // A product beyond 64 bits stays exact.
    EXPECT_EQ(MulDivCurrency(Currency::FromInt(900000000000LL), 1000000, 1000000).Units(),
              9000000000000000LL);
    // Either side of the 64-bit product, and negative ties, round alike.
    struct Case {
        // In the row just inside 64 bits, (2^61 - 1) x 3 / 6 is 2^60 - 0.5, a tie that goes to the
        // even 2^60. The sign may also sit in the denominator: 1000 x 7 / -2 = -3500.
        int64_t units, numerator, denominator, expected;
    } cases[] = {
        {-25, 1, 10, -2},
        {-35, 1, 10, -4},
        {int64_t(1) << 61, 4, 8, int64_t(1) << 60},       // 2^63: just beyond 64 bits
        {(int64_t(1) << 61) - 1, 3, 6, int64_t(1) << 60}, // just inside, a tie rounded to even
        {-(int64_t(1) << 61), 4, 8, -(int64_t(1) << 60)},
        {1000, 7, -2, -3500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDivCurrency(Currency::FromUnits(c.units), c.numerator, c.denominator).Units(),
                  c.expected)
            << c.units << " x " << c.numerator << " / " << c.denominator;
    }
    // As doubles, 0.1 + 0.2 lies just above 0.3; rounding to four decimals removes that error.
    EXPECT_EQ(RoundToCurrency(0.1 + 0.2).Units(), 3000);
    EXPECT_EQ(RoundToCurrency(1234.56).Units(), 12345600);
    EXPECT_EQ(Currency::FromUnits(-12345).ToPlainString(2), "-1.23");
    EXPECT_EQ(Currency::FromUnits(5).ToPlainString(2), "0.00");
    // 0.0050 is a tie at two decimals and goes up to 0.01, where ties to even would give 0.00.
    EXPECT_EQ(Currency::FromUnits(50).ToPlainString(2), "0.01");
}
