#include "model_fixture.h"

#include "Unit_Helpers.h"
#include "Unit_RekeningList.h"

#include <algorithm>
#include <random>

// The account's sort on date sorts only what follows its ordered head and merges it in;
// it must leave every account in the order a stable sort of the whole gives, and its key
// search must find afterwards what a plain walk over the keys finds.
namespace {
class AccountSort : public ModelFixture {
protected:
    // A transaction of few days, references and amounts, so that ties are common; the
    // reference's case varies, which the order ignores.
    std::unique_ptr<TVerrichting> RandomVerrichting(std::mt19937& ARandom, int ADocNr) {
        static const char* const refs[] = {"SEPA", "sepa", "A1", "B2", "b2", "ST-10", "ST-9", ""};
        auto v = std::make_unique<TVerrichting>(ADocNr);
        v->SetReferentie(QString::fromLatin1(refs[ARandom() % 8]));
        v->SetBedrag(Currency::FromCents(int64_t(ARandom() % 5) * 100 - 200));
        // A time of day on some: the order compares calendar days.
        v->SetBoekDatum(EncodeDate(2025, 1, 1) + ARandom() % 4 + (ARandom() % 3 == 0 ? 0.5 : 0.0));
        return v;
    }
    static std::vector<const TVerrichting*> Order(const TRekeningList& AList) {
        std::vector<const TVerrichting*> order;
        for (int i = 0; i < AList.Count(); ++i)
            order.push_back(AList.Verrichting(i));
        return order;
    }
    // The first entry whose key is ARef, case ignored, by walking the keys.
    static int PlainFind(const TRekeningList& AList, const QString& ARef) {
        for (int i = 0; i < AList.Count(); ++i)
            if (SameText(AList.Strings(i), ARef)) return i;
        return -1;
    }
};
} // namespace

// Accounts in order, in order with a tail appended (one line, many lines), wholly out of
// order, and empty: each sorted as a whole stable sort sorts it, and searched by key
// before and after.
TEST_F(AccountSort, TheSortGivesTheOrderOfAStableSortOfTheWhole) {
    std::mt19937 random(52);
    struct TCase {
        int Head; // transactions put in order first
        int Tail; // transactions appended after
    };
    const TCase cases[] = {{0, 0},  {0, 1},   {1, 0},  {0, 40}, {40, 0},  {40, 1},
                           {1, 40}, {25, 25}, {60, 7}, {3, 90}, {200, 1}, {200, 200}};
    int docNr = 0;
    for (const TCase& c : cases) {
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE(testing::Message()
                         << "head " << c.Head << ", tail " << c.Tail << ", round " << round);
            TRekeningList& zicht = Context.ZichtRekening();
            zicht.Clear();
            for (int i = 0; i < c.Head; ++i)
                zicht.AddVerrichting(RandomVerrichting(random, ++docNr));
            zicht.SortOnDate();
            for (int i = 0; i < c.Tail; ++i)
                zicht.AddVerrichting(RandomVerrichting(random, ++docNr));
            // The key search is asked before the sort, so that a stale index would show.
            for (const char* ref : {"SEPA", "b2", "ST-9", "none"})
                ASSERT_EQ(zicht.FindIndex(QString::fromLatin1(ref)),
                          PlainFind(zicht, QString::fromLatin1(ref)));

            std::vector<const TVerrichting*> expected = Order(zicht);
            std::stable_sort(expected.begin(), expected.end(),
                             [](const TVerrichting* A, const TVerrichting* B) {
                                 return CompareVerrichtingen(*A, *B) < 0;
                             });
            zicht.SortOnDate();
            ASSERT_EQ(Order(zicht), expected);
            for (const char* ref : {"SEPA", "sepa", "A1", "b2", "ST-10", "ST-9", "", "none"})
                ASSERT_EQ(zicht.FindIndex(QString::fromLatin1(ref)),
                          PlainFind(zicht, QString::fromLatin1(ref)))
                    << ref;
            // Sorting again moves nothing.
            zicht.SortOnDate();
            ASSERT_EQ(Order(zicht), expected);
        }
    }
}
