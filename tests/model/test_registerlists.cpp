/*
 * Checks the collation rules and the keyed list that owns its objects, then the journal, account,
 * ledger and sale-detail registers that are used in the same way. Objects go in as unique pointers
 * and are reached by position or by key, where the first matching key wins and letter case counts
 * only when asked for. Small lists pin down the basic rules; lists of 40 keys and more are changed
 * step by step so that a key index left behind by an insertion, deletion, move or sort would give
 * a wrong answer.
 */
#include "Unit_BaseStringList.h"
#include "Unit_Dagboeken.h"
#include "Unit_GrootBoek.h"
#include "Unit_MAR.h"
#include "Unit_VerkoopDetails.h"

#include "GTestQt.h"

namespace {
// The number tells apart objects stored under equal keys, so a test can see which of them a
// look-up found.
struct TItem {
    int Value = 0;
};

std::unique_ptr<TItem> Item(int AValue) {
    auto i = std::make_unique<TItem>();
    i->Value = AValue;
    return i;
}

QStringList Keys(const TBaseStringList<TItem>& AList) {
    QStringList keys;
    for (int i = 0; i < AList.Count(); ++i) {
        keys << AList.Strings(i);
    }
    return keys;
}
} // namespace

TEST(Collation, OrdersSymbolsDigitsLettersAndCase) {
    // The first number is the result without regard to case, the second the result with case as
    // the tie-break. For a and A they are 0 and -1.
    struct Case {
        const char* a;
        const char* b;
        int text;
        int str;
    };
    const Case cases[] = {
        {"{X1}", "A", -1, -1}, // symbols before letters
        {"{X1}", "1", -1, -1}, // symbols before digits
        {"9", "a", -1, -1},    // digits before letters
        {"a1", "B2", -1, -1},  // letters without case first
        {"a", "A", 0, -1},     // then lower before upper
        {"Privé", "PRIVÉ", 0, -1}, {"ab", "abc", -1, -1},
        {"Abc", "abd", -1, -1}, // the case tie-break never overrides a letter difference
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(CompareCollatedText(a, b), c.text) << c.a << " " << c.b;
        // Swapping the two texts must exactly reverse the sign, otherwise a sort could depend on
        // the order in which it meets them.
        EXPECT_EQ(CompareCollatedText(b, a), -c.text) << c.a << " " << c.b;
        EXPECT_EQ(CompareCollatedStr(a, b), c.str) << c.a << " " << c.b;
        EXPECT_EQ(CompareCollatedStr(b, a), -c.str) << c.a << " " << c.b;
    }
}

TEST(BaseStringList, FindIndexFollowsTheCaseRule) {
    TBaseStringList<TItem> list;
    list.AddObject(QStringLiteral("ZA"), Item(1));
    list.AddObject(QStringLiteral("PRIVÉ"), Item(2));
    EXPECT_EQ(list.FindIndex(QStringLiteral("za")), 0);
    // Folding case also covers accented letters, so é finds É.
    EXPECT_EQ(list.FindIndex(QStringLiteral("Privé")), 1);
    EXPECT_EQ(list.FindIndex(QStringLiteral("ZB")), -1);
    // The switch applies to keys already in the list, not just to those added later.
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.FindIndex(QStringLiteral("za")), -1);
    EXPECT_EQ(list.FindIndex(QStringLiteral("ZA")), 0);
}

TEST(BaseStringList, UnsortedAcceptsRepeatedKeysAndTheFirstWins) {
    TBaseStringList<TItem> list;
    list.AddObject(QStringLiteral("FA"), Item(1));
    list.AddObject(QStringLiteral("fa"), Item(2));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Objects(list.FindIndex(QStringLiteral("FA")))->Value, 1);
}

// A large list keeps an index of its keys; one emptied from its end (as the closing empties
// the invoices) must still find every key that is left, and only those.
TEST(BaseStringList, AListEmptiedFromItsEndFindsExactlyTheKeysLeft) {
    TBaseStringList<TItem> list;
    QStringList keys;
    for (int i = 0; i < 40; ++i) {
        keys << QStringLiteral("F%1").arg(i);
    }
    // These add later twins of F5 and F39, at positions 40 and 41. Deleting from the end removes
    // the twins first, and the earlier entries must then still be found.
    keys << QStringLiteral("f5") << QStringLiteral("F39") << QStringLiteral("x");
    for (int i = 0; i < keys.size(); ++i) {
        list.AddObject(keys[i], Item(i));
    }
    const QStringList asked = {QStringLiteral("f5"), QStringLiteral("F5"), QStringLiteral("F39"),
                               QStringLiteral("x"),  QStringLiteral("F0"), QStringLiteral("f20")};
    while (list.Count() > 0) {
        for (const QString& key : asked) {
            // A plain scan from the front gives the expected answer. For F39 that is 39 until the
            // list has shrunk to 39 entries, and -1 from then on.
            int first = -1;
            for (int i = 0; i < list.Count() && first < 0; ++i) {
                first = SameText(list.Strings(i), key) ? i : -1;
            }
            EXPECT_EQ(list.FindIndex(key), first) << key.toStdString() << " in " << list.Count();
        }
        list.Delete(list.Count() - 1);
    }
    // Once the list is empty no trace of the old keys may remain: the new F5 is at 0, not at its
    // former place 5.
    list.AddObject(QStringLiteral("F5"), Item(99));
    EXPECT_EQ(list.FindIndex(QStringLiteral("f5")), 0);
}

TEST(BaseStringList, SortedKeepsOrderRefusesDuplicatesAndSearches) {
    TBaseStringList<TItem> list;
    list.SetSorted(true);
    // Added out of order, the keys end up with the symbol first and the letters in order without
    // regard to case.
    for (const char* k : {"b", "{X1}", "A", "c2", "C1"}) {
        list.AddObject(QString::fromLatin1(k), Item(0));
    }
    EXPECT_EQ(Keys(list), (QStringList{"{X1}", "A", "b", "C1", "c2"}));
    // B equals the b already present, so the sorted list refuses it and keeps its five entries.
    try {
        list.AddObject(QStringLiteral("B"), Item(0));
        FAIL() << "duplicate accepted";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), cListDuplicatesErrorText);
    }
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.FindIndex(QStringLiteral("c1")), 3);
    EXPECT_EQ(list.FindIndex(QStringLiteral("d")), -1);
    // A sorted list does not let a key be overwritten by position, since that could break its
    // order.
    EXPECT_THROW(list.SetStrings(0, QStringLiteral("z")), EListError);
}

TEST(BaseStringList, IndexErrorsAndOwnership) {
    TBaseStringList<TItem> list;
    list.AddObject(QStringLiteral("a"), Item(7));
    try {
        list.Objects(-1);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (-1)"));
    }
    EXPECT_THROW(list.Delete(1), EListError);
    // Extracting removes the entry and passes its object to the caller, who owns it from then on.
    std::unique_ptr<TItem> taken = list.Extract(0);
    EXPECT_EQ(taken->Value, 7);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(Dagboeken, KindMustMatchWhenAsked) {
    TDagboeken list;
    auto fa = std::make_unique<TDagboek>();
    fa->SetID(2);
    fa->SetDagboek(QStringLiteral("FA"));
    // Kept before the move so that the look-ups can be compared with the very same object.
    TDagboek* p = fa.get();
    list.AddObject(QStringLiteral("FA"), std::move(fa));
    EXPECT_EQ(list.FindDagBoek(QStringLiteral("fa")), p);
    EXPECT_EQ(list.FindDagBoek(2, QStringLiteral("FA")), p);
    // With a number given, number and kind must both match; FA exists, but under 2.
    EXPECT_EQ(list.FindDagBoek(3, QStringLiteral("FA")), nullptr);
    EXPECT_EQ(list.FindDagBoek(QStringLiteral("KA")), nullptr);
}

TEST(MARList, TitlesDescriptionsAndReplacement) {
    TMARList list;
    auto add = [&](const char* id, const char* text, uint8_t type) {
        auto m = std::make_unique<TMAR>(QString::fromLatin1(id), QString::fromLatin1(text));
        m->SetRekeningType(type);
        // The key is read before the call because the order in which arguments are evaluated is
        // not fixed, and a pointer already moved from would be null.
        const QString key = m->Rekening();
        list.AddObject(key, std::move(m));
    };
    add("600000", "Aankopen", 0);
    // The one entry with type 1, at position 1. It is the title found for 610000 and 611000 after
    // it, while 600000 before it has none.
    add("61", "Diensten", 1);
    add("610000", "Onderhoud", 0);
    add("611000", "Herstelling", 0);
    EXPECT_EQ(list.FindTitelIndex(QStringLiteral("600000")), -1);
    EXPECT_EQ(list.FindTitelIndex(QStringLiteral("610000")), 1);
    EXPECT_EQ(list.FindTitelIndex(QStringLiteral("611000")), 1);
    EXPECT_EQ(list.FindTitelIndex(QStringLiteral("999")), -1);
    EXPECT_EQ(list.FindOmschrijving(QStringLiteral("610000")), QStringLiteral("Onderhoud"));
    EXPECT_EQ(list.FindOmschrijving(QStringLiteral("999")), QString());

    // Replacing works only for an account that is present. The unknown 999 is not added, so the
    // count stays 4.
    list.SetMAR(QStringLiteral("610000"),
                std::make_unique<TMAR>(QStringLiteral("610000"), QStringLiteral("Nieuw")));
    list.SetMAR(QStringLiteral("999"), std::make_unique<TMAR>(QStringLiteral("999"), QStringLiteral("x")));
    EXPECT_EQ(list.FindOmschrijving(QStringLiteral("610000")), QStringLiteral("Nieuw"));
    EXPECT_EQ(list.Count(), 4);
    // Deleting an unknown account is quietly ignored. With title 61 gone, 610000 no longer has
    // one.
    list.DeleteMAR(QStringLiteral("61"));
    list.DeleteMAR(QStringLiteral("999"));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.FindTitelIndex(QStringLiteral("610000")), -1);
}

TEST(GrootBoekList, AccountLivesFromFirstLineToLast) {
    TGrootBoekList list;
    // The first line for an account creates its entry and the second joins it. Three lines thus
    // give two accounts, kept in order of arrival and not by number.
    TBetalingsInfo* l1 = list.AddBoeking(QStringLiteral("610000"), std::make_unique<TBetalingsInfo>());
    TBetalingsInfo* l2 = list.AddBoeking(QStringLiteral("610000"), std::make_unique<TBetalingsInfo>());
    list.AddBoeking(QStringLiteral("400000"), std::make_unique<TBetalingsInfo>());
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(1), QStringLiteral("400000"));
    EXPECT_EQ(list.BetalingsInfo(0)->BetalingsOverzicht().Count(), 2);

    // Lines are matched by identity and not by content: this one is as blank as those posted, yet
    // nothing is removed for it.
    TBetalingsInfo stranger;
    EXPECT_EQ(list.DeleteBoeking(QStringLiteral("610000"), &stranger), nullptr);
    std::unique_ptr<TBetalingsInfo> back = list.DeleteBoeking(QStringLiteral("610000"), l1);
    EXPECT_EQ(back.get(), l1);
    EXPECT_EQ(list.Count(), 2);
    // Taking the last line also removes the account, here reached by position.
    back = list.DeleteBoeking(0, l2);
    EXPECT_EQ(back.get(), l2);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.FindIndex(QStringLiteral("610000")), -1);
    // An account that is gone raises an error, unlike a line that is merely not in an existing
    // account.
    EXPECT_THROW(list.DeleteBoeking(QStringLiteral("610000"), l2), EListError);
}

TEST(VerkoopDetails, KeyedBySaleNumberWithRepeats) {
    TVerkoopDetails list;
    for (int i = 0; i < 2; ++i) {
        // The list makes the key from the sale number itself, so both details are stored under 12
        // and the look-up gives the first, of type F.
        auto d = std::make_unique<TVerkoopDetail>();
        d->SetLotNr(12);
        d->SetProvType(i == 0 ? QStringLiteral("F") : QStringLiteral("P"));
        list.AddDetail(std::move(d));
    }
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(1), QStringLiteral("12"));
    EXPECT_TRUE(list.Objects(list.FindIndex(QStringLiteral("12")))->IsFactuurLine());
}

// Large lists find keys through an index; every change must keep it true.
TEST(BaseStringList, LargeListsFindTheFirstKeyAfterEveryChange) {
    TBaseStringList<TItem> list;
    // Every key occurs twice, 50 places apart, and the value is the original position: K7 has
    // values 7 and 57.
    for (int i = 0; i < 100; ++i) {
        list.AddObject(QStringLiteral("K%1").arg(i % 50), Item(i));
    }
    auto valueOf = [&](const char* key) {
        const int i = list.FindIndex(QString::fromLatin1(key));
        return i < 0 ? -1 : list.Objects(i)->Value;
    };
    EXPECT_EQ(valueOf("k7"), 7);
    list.AddObject(QStringLiteral("NEW"), Item(500));
    EXPECT_EQ(valueOf("new"), 500);
    // A later twin does not take over from the first one.
    list.AddObject(QStringLiteral("k7"), Item(501));
    EXPECT_EQ(valueOf("K7"), 7);
    // With the first K7 gone its twin answers. That twin has also moved up one place, so stored
    // positions must follow.
    list.Delete(7);
    EXPECT_EQ(valueOf("K7"), 57);
    // An entry put in front becomes the first match. Renaming it to Z below gives the answer back
    // to 57.
    list.InsertObject(0, QStringLiteral("K7"), Item(502));
    EXPECT_EQ(valueOf("K7"), 502);
    list.SetStrings(0, QStringLiteral("Z"));
    EXPECT_EQ(valueOf("K7"), 57);
    // Moving the entry from front to end shifts all the others, and the look-up must give its new
    // place.
    list.Move(list.FindIndex(QStringLiteral("Z")), list.Count() - 1);
    EXPECT_EQ(list.FindIndex(QStringLiteral("z")), list.Count() - 1);
    list.SetCaseSensitive(true);
    EXPECT_EQ(valueOf("z"), -1);
    // Now that case counts, the lower-case key leads to the entry appended as k7 and no longer to
    // K7.
    EXPECT_EQ(valueOf("k7"), 501);
    // Sorting rearranges every position, so the key found is read back from the place that was
    // returned.
    list.Sort();
    EXPECT_EQ(list.Strings(list.FindIndex(QStringLiteral("K0"))), QStringLiteral("K0"));
    // The returned object is not kept and is destroyed at once; its key must be gone from the
    // look-up too.
    list.Extract(list.FindIndex(QStringLiteral("NEW")));
    EXPECT_EQ(valueOf("NEW"), -1);
    list.Clear();
    EXPECT_EQ(valueOf("K1"), -1);
}
