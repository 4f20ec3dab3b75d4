/*
 * Checks how payment lines are ordered, how an account derives its balance and opening line from
 * the lines it holds, and how the opening line of the active year is built. Line() makes a line
 * the caller owns; the comparator tests keep such lines themselves, while the account test hands
 * them over and goes on with the pointer Add returns. Comparator results are compared as exactly
 * -1, 0 or 1, so a case can be checked in both directions by negating it.
 */
#include "model_fixture.h"

#include "Unit_GrootBoek.h"

#include <algorithm>

namespace {
std::unique_ptr<TBetalingsInfo> Line(TDate ADate, const char* ARef, int64_t ACents,
                                     TTypeVerrichting AType = tBankImport) {
    auto l = std::make_unique<TBetalingsInfo>();
    l->SetDatum(ADate);
    l->SetReferentie(QString::fromLatin1(ARef));
    l->SetBedrag(Currency::FromCents(ACents));
    l->SetTypeVerrichting(AType);
    return l;
}
} // namespace

TEST(CompareBetalingsInfo, OrderRules) {
    const TDate d1 = EncodeDate(2025, 3, 1);
    const TDate d2 = EncodeDate(2025, 3, 2);
    struct Case {
        const char* what;
        std::unique_ptr<TBetalingsInfo> a, b;
        int expected;
    };
    // Several rows set the lower-ranking fields against the expected result, so only the named
    // rule can decide: in the third, day one wins although its reference "z" and amount 900 are
    // the larger.
    Case cases[] = {
        {"opening line before an earlier line", Line(d2, "z", 0, tOverdracht), Line(d1, "a", 0), -1},
        {"two opening lines are equal", Line(d1, "a", 100, tOverdracht), Line(d2, "b", 5, tOverdracht), 0},
        {"earlier day first", Line(d1, "z", 900), Line(d2, "a", 1), -1},
        {"time of day ignored", Line(d1 + 0.9, "abc", 0), Line(d1 + 0.1, "ABD", 0), -1},
        {"reference without case", Line(d1, "abc", 0), Line(d1, "ABD", 0), -1},
        {"equal references: smaller amount", Line(d1, "Ref", 500), Line(d1, "rEF", -500), 1},
        {"all equal", Line(d1, "x", 1), Line(d1 + 0.5, "X", 1), 0},
    };
    for (Case& c : cases) {
        EXPECT_EQ(CompareBetalingsInfo(c.a.get(), c.b.get()), c.expected) << c.what;
        EXPECT_EQ(CompareBetalingsInfo(c.b.get(), c.a.get()), -c.expected) << c.what;
    }
}

// The comparator is handed to sorts: on a mixed set it must be a strict weak order.
TEST(CompareBetalingsInfo, IsAStrictWeakOrder) {
    std::vector<std::unique_ptr<TBetalingsInfo>> lines;
    for (int d = 0; d < 2; ++d) {
        for (const char* r : {"a", "A", "b", "_"}) {
            for (int c : {-100, 0, 100}) {
                // The amount also shifts the time by a quarter day: the -100 lines of 2 January
                // fall on 1 January at 18:00 and mix with that day's lines.
                lines.push_back(Line(EncodeDate(2025, 1, 1 + d) + 0.25 * c / 100, r, c));
            }
        }
        // Opening lines of different days and amounts compare as equal, which puts unlike but
        // equivalent lines in the set.
        lines.push_back(Line(EncodeDate(2025, 1, 1 + d), "NA", d, tOverdracht));
    }
    for (const auto& a : lines) {
        EXPECT_EQ(CompareBetalingsInfo(a.get(), a.get()), 0);
        for (const auto& b : lines) {
            const int ab = CompareBetalingsInfo(a.get(), b.get());
            EXPECT_EQ(ab, -CompareBetalingsInfo(b.get(), a.get()));
            for (const auto& c : lines) {
                const int bc = CompareBetalingsInfo(b.get(), c.get());
                // Using "not after" instead of "before" also covers chains that run through equal
                // lines.
                if (ab <= 0 && bc <= 0) {
                    EXPECT_LE(CompareBetalingsInfo(a.get(), c.get()), 0);
                }
            }
        }
    }
}

TEST(GrootBoekRekening, BalansAndOpeningLine) {
    TGrootBoekRekening rekening;
    EXPECT_EQ(rekening.Balans(), Currency());
    EXPECT_EQ(rekening.OverdrachtVorigBoekjaar(), nullptr);
    rekening.BetalingsOverzicht().Add(Line(EncodeDate(2025, 5, 1), "b", 1234));
    TBetalingsInfo* opening =
        rekening.BetalingsOverzicht().Add(Line(EncodeDate(2025, 1, 1), "NA", -34, tOverdracht));
    // 1234 - 34 = 1200 cents: the opening line counts in the balance like a payment.
    EXPECT_EQ(rekening.Balans(), Currency::FromCents(1200));
    EXPECT_EQ(rekening.OverdrachtVorigBoekjaar(), opening);
    // The two lines stand at 0 and 1; an index past the end gives null.
    EXPECT_EQ(rekening.BetalingsInfo(2), nullptr);
    rekening.BetalingsOverzicht().Sort();
    EXPECT_EQ(rekening.BetalingsInfo(0), opening);
}

class OpeningLine : public ModelFixture {};

TEST_F(OpeningLine, MadeFromTheActiveYearAndJournalDVO) {
    std::unique_ptr<TBetalingsInfo> line = InitOverdrachtVorigBoekjaar();
    ASSERT_NE(line->Dagboek(), nullptr);
    EXPECT_EQ(line->Dagboek()->Dagboek(), QStringLiteral("DVO"));
    EXPECT_EQ(line->Datum(), EncodeDate(2025, 1, 1));
    EXPECT_EQ(line->Bedrag(), Currency());
    EXPECT_EQ(line->Omschrijving(), QStringLiteral("Saldo werkkapitaal bij opening boekjaar"));
    EXPECT_EQ(line->Referentie(), QStringLiteral("NA"));
    EXPECT_EQ(line->Mededeling(), QStringLiteral("Overdracht vorig boekjaar"));
    EXPECT_EQ(line->TypeVerrichting(), tOverdracht);

    Context.Dagboeken().Clear();
    Context.Dagboeken().AddObject(QStringLiteral("DVO"), MakeDagboek(3, QStringLiteral("DVO")));
    // The line is still made when the lookup fails, but without a journal: the name DVO alone does
    // not select one.
    EXPECT_EQ(InitOverdrachtVorigBoekjaar()->Dagboek(), nullptr);
}
