#include "Unit_StrCompare.h"

#include <gtest/gtest.h>

TEST(StrCompare, NaturalOrder) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"A9", "A10", -1},       {"A10", "A100", -1},   {"Kavel 2", "Kavel 10", -1},
        {"kavel 2", "Kavel 2", 1}, {"a", "B", -1},      {"B1", "a2", 1},
        {"007", "7", 1},         {"x2y", "x2z", -1},    {"", "a", -1},
        {"abc", "abc", 0},       {"12345678901234567890", "12345678901234567891", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareNaturalText(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected)
            << c.a << " vs " << c.b;
        EXPECT_EQ(CompareNaturalText(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -c.expected);
    }
}

TEST(StrCompare, CaseInsensitiveIsUnicodeAware) {
    EXPECT_TRUE(SameText(QStringLiteral("Privé"), QStringLiteral("PRIVÉ")));
    EXPECT_FALSE(SameText(QStringLiteral("Prive"), QStringLiteral("Privé")));
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_NE(CompareStr("a", "A"), 0);
    EXPECT_TRUE(ContainsText("HUUR garage", "huur"));
}
