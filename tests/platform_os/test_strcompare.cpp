#include "GTestQt.h"
#include "Unit_StrCompare.h"

#include <QStringList>
#include <algorithm>

TEST(StrCompare, NaturalOrder) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"A9", "A10", -1},
        {"A10", "A100", -1},
        {"Kavel 2", "Kavel 10", -1},
        {"kavel 2", "Kavel 2", -1},
        {"a", "B", -1},
        {"B1", "a2", 1},
        {"007", "7", 1},
        {"x2y", "x2z", -1},
        {"", "a", -1},
        {"abc", "abc", 0},
        {"12345678901234567890", "12345678901234567891", -1},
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
    // Plain letters first, then one that is not: the whole text still decides.
    EXPECT_TRUE(SameText(QStringLiteral("FA-café"), QStringLiteral("fa-CAFÉ")));
    EXPECT_FALSE(SameText(QStringLiteral("FA-cafe"), QStringLiteral("fa-CAFÉ")));
    // Only letters fold: "@" and "`" sit next to "A" and "a" but are no case of them.
    EXPECT_FALSE(SameText(QStringLiteral("@"), QStringLiteral("`")));
    EXPECT_FALSE(SameText(QStringLiteral("[x"), QStringLiteral("{X")));
    EXPECT_TRUE(SameText(QStringLiteral("Kv-12_b"), QStringLiteral("KV-12_B")));
    EXPECT_FALSE(SameText(QStringLiteral("KV"), QStringLiteral("KVA")));
    EXPECT_TRUE(SameText(QString(), QStringLiteral("")));
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_NE(CompareStr("a", "A"), 0);
    EXPECT_TRUE(ContainsText("HUUR garage", "huur"));
}

// Names sort as a reader expects: letters without their accents first, then the accents.
TEST(StrCompare, AccentsCountAfterTheLetters) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"Émile", "Zeno", -1}, {"Emile", "Émile", -1}, {"Éva", "Eve", -1},    {"élise", "Emma", -1},
        {"Åse", "Bakker", -1}, {"Noël", "Noel", 1},    {"Çelik", "Dams", -1}, {"Café", "CAFÉ", 0},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(CompareText(a, b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareText(b, a), -c.expected) << c.b << " vs " << c.a;
        if (c.expected != 0) {
            EXPECT_EQ(CompareNaturalText(a, b), c.expected) << c.a << " vs " << c.b;
        } else {
            // Equal but for case: the natural order still tells them apart, one way round.
            EXPECT_EQ(CompareNaturalText(a, b), -CompareNaturalText(b, a)) << c.a << " vs " << c.b;
        }
    }
    EXPECT_LT(CompareStr(QStringLiteral("Émile"), QStringLiteral("Zeno")), 0);
    EXPECT_LT(CompareStr(QStringLiteral("Emile"), QStringLiteral("Émile")), 0);
}

// One order for every list of the program: symbols, digits, letters; the letters without
// accent or case first, then the accent, then - only where case counts - lower before upper.
TEST(StrCompare, EveryListSortsOneWay) {
    struct Case {
        QStringList input;
        QStringList text; // case ignored
        QStringList str;  // case counts
    };
    const Case cases[] = {
        {{"Zeno", "Émile", "Eva", "emile", "Anna"},
         {"Anna", "emile", "Émile", "Eva", "Zeno"},
         {"Anna", "emile", "Émile", "Eva", "Zeno"}},
        {{"Émile", "émile", "Emile", "emile"}, {}, {"emile", "Emile", "émile", "Émile"}},
        {{"b", "A", "a", "B"}, {}, {"a", "A", "b", "B"}},
        {{"Kavel", "9", "{E000}", "Ålesund", "Ahmed"},
         {"{E000}", "9", "Ahmed", "Ålesund", "Kavel"},
         {"{E000}", "9", "Ahmed", "Ålesund", "Kavel"}},
    };
    for (const Case& c : cases) {
        for (bool caseCounts : {false, true}) {
            const QStringList& expected = caseCounts ? c.str : c.text;
            if (expected.isEmpty()) {
                continue;
            }
            QStringList sorted = c.input;
            std::sort(sorted.begin(), sorted.end(), [&](const QString& a, const QString& b) {
                return (caseCounts ? CompareStr(a, b) : CompareText(a, b)) < 0;
            });
            EXPECT_EQ(sorted, expected) << sorted.join(' ').toStdString();
        }
        // The natural order is the same one wherever no digits differ.
        QStringList natural = c.input;
        std::sort(natural.begin(), natural.end(),
                  [](const QString& a, const QString& b) { return CompareNaturalText(a, b) < 0; });
        EXPECT_EQ(natural, c.str) << natural.join(' ').toStdString();
    }
}
