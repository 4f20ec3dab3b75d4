/*
 * Checks the fixed order of the cost classes, the rounding of one share of an amount, and the
 * lookup, sorting and deletion of lots. The class tests build their own list, in which adding
 * order and stored order differ: the general class goes first, the private class second, and later
 * classes are placed between them. The lot tests work on the fixture's Context, because a cost
 * line finds its lot and class there by ID and index.
 */
#include "model_fixture.h"

namespace {
QStringList Names(const TKostKlassen& AList) {
    QStringList n;
    for (int i = 0; i < AList.Count(); ++i) {
        n << AList.KostKlasse(i)->Naam();
        // The key in the list and the name of the object are stored separately and must still
        // agree after classes have been inserted in between.
        EXPECT_EQ(AList.Strings(i), n.last());
    }
    return n;
}

std::unique_ptr<TKostKlasse> Klasse(const QString& ANaam, bool AFixed) {
    return std::make_unique<TKostKlasse>(ANaam, 0, AFixed);
}
} // namespace

TEST(KostKlassen, AlgemeenFirstPriveLast) {
    TKostKlassen list;
    list.AddKostKlasse(Klasse(cKostKlasseAlgemeen, true));
    // The capitals show that the private class is recognised whatever its case, while its name is
    // kept as written.
    list.AddKostKlasse(Klasse(QStringLiteral("PRIVÉ"), true));
    // A class that is not fixed goes just before the private one, so Lift takes index 1 and pushes
    // PRIVÉ to 2. After three such additions PRIVÉ is at 4.
    list.AddKostKlasse(Klasse(QStringLiteral("Lift"), false));
    list.AddKostKlasse(Klasse(QStringLiteral("Verwarming"), false));
    list.AddKostKlasse(Klasse(QStringLiteral("Tuin"), false));
    EXPECT_EQ(Names(list), (QStringList{"Algemeen", "Lift", "Verwarming", "Tuin", "PRIVÉ"}));
    EXPECT_EQ(list.FixedKlassen(), 2);
    EXPECT_TRUE(list.IsPriveIndex(4));
    EXPECT_FALSE(list.IsPriveIndex(0));
    EXPECT_EQ(list.FindIndex(QStringLiteral("privé")), 4);
}

TEST(KostKlassen, RefusedAdditionsLeaveTheListUnchanged) {
    struct Case {
        // 0 is an empty list, 1 has just Algemeen, 2 has both fixed classes.
        int alreadyAdded; // of Algemeen, Privé
        const char* name;
        bool fixed;
        const char* message;
    };
    const Case cases[] = {
        {1, "Lift", false, "DEBUG: niet alle fixed kostklassen zijn toegevoegd"},
        {0, "Privé", true, "DEBUG: Kostklasse Privé dient als tweede te worden toegevoegd"},
        {2, "Privé", true, "DEBUG: Kostklasse Privé dient als tweede te worden toegevoegd"},
        {1, "algemeen", true, "DEBUG: Kostklasse Algemeen dient als eerste te worden toegevoegd"},
        {1, "Privé", false, "ERROR 361: Kostklasse Privé is not fixed"},
    };
    // Both fixed classes must be present before others are accepted, each can be added at its own
    // place once, and the private class must carry the fixed flag.
    for (const Case& c : cases) {
        TKostKlassen list;
        if (c.alreadyAdded > 0) {
            list.AddKostKlasse(Klasse(cKostKlasseAlgemeen, true));
        }
        if (c.alreadyAdded > 1) {
            list.AddKostKlasse(Klasse(cKostKlassePrive, true));
        }
        try {
            list.AddKostKlasse(Klasse(QString::fromUtf8(c.name), c.fixed));
            // Records the failure without ending the test, so the remaining cases still run.
            ADD_FAILURE() << c.message;
        } catch (const EMervaloError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
        // The checks must come before the insertion: a refused class may not stay behind in the
        // list.
        EXPECT_EQ(list.Count(), c.alreadyAdded) << c.message;
    }
}

TEST(KostKlassen, ArrangeIndex) {
    TKostKlassen list;
    list.AddKostKlasse(Klasse(cKostKlasseAlgemeen, true));
    list.AddKostKlasse(Klasse(cKostKlassePrive, true));
    for (const char* n : {"A", "B", "C"}) {
        list.AddKostKlasse(Klasse(QString::fromLatin1(n), false));
    }
    // The list holds Algemeen, A, B, C, Privé, but the arrangement puts Privé second. Position 1
    // therefore leads to index 4, and positions 2 to 4 each lead to the index one lower.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 4}, {2, 1}, {3, 2}, {4, 3}};
    for (auto [position, index] : cases) {
        EXPECT_EQ(list.ArrangeIndex(position), index) << position;
    }
}

TEST(ShareOfAmount, NeverDividesByAZeroTotal) {
    struct Case {
        int64_t units;
        // The amount times share / total is rounded to a whole unit. A total of 0 is a normal
        // input, answered with false and a result of 0.
        uint32_t share, total;
        int64_t expected;
        bool divided;
    };
    const Case cases[] = {
        {1000000, 1, 3, 333333, true}, // 100.00 / 3 = 33.3333 (rounded down)
        {200000, 1, 3, 66667, true},   // 20.00 / 3 = 6.66667 (rounded up)
        {5, 1, 2, 2, true},            // 2.5 units: tie to even
        {15, 1, 2, 8, true},           // 7.5 units: tie to even
        {-15, 1, 2, -8, true},
        {1000000, 25, 0, 0, false}, // no total of shares
        {0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        // Starts at 99 so that a result left untouched would be noticed when no division takes
        // place.
        Currency result = Currency::FromUnits(99);
        EXPECT_EQ(ShareOfAmount(Currency::FromUnits(c.units), c.share, c.total, result), c.divided)
            << c.units;
        EXPECT_EQ(result.Units(), c.expected) << c.units << " " << c.share << "/" << c.total;
    }
}

// Adds nothing to the fixture; it gives these tests their own suite name.
class Kavels : public ModelFixture {};

TEST_F(Kavels, NewLotAndShares) {
    TKavel lot(QStringLiteral("A1"));
    EXPECT_EQ(lot.Rubriek(), QStringLiteral("Kavel"));
    EXPECT_TRUE(lot.KostSleutels().empty());
    EXPECT_EQ(lot.AankoopDatum(), 0);
    // A new lot has no shares yet, so even index 0 is out of range.
    EXPECT_THROW(lot.KostSleutel(0), EArgumentOutOfRange);

    TKavel* sold = AddLot(QStringLiteral("1"), QStringLiteral("B"), 100, 7);
    AddSale(sold, 1, QStringLiteral("A"), QStringLiteral("A"))->SetVerkoopDatum(EncodeDate(2024, 3, 1));
    AddSale(sold, 2, QStringLiteral("X"), QStringLiteral("X"))->SetVerkoopDatum(EncodeDate(2025, 5, 1));
    // The purchase date isn't stored by this test but follows from the sales: the later of the
    // two, when the present owner bought.
    EXPECT_EQ(sold->AankoopDatum(), EncodeDate(2025, 5, 1));
    EXPECT_EQ(sold->GetVerdeelSleutel(1), 7u);
    try {
        // The lot has shares for classes 0 and 1. Index 2 is the private class, which has its own
        // error here, while KostSleutel below reports it as out of range.
        sold->GetVerdeelSleutel(2);
        FAIL();
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ERROR ZQK-012: A Kavel does not have a private kost"));
    }
    EXPECT_THROW(sold->KostSleutel(2), EArgumentOutOfRange);

    TKavelKost kost;
    kost.SetKavelID(QStringLiteral("1"));
    kost.SetKostIndex(1);
    // Set by hand, since the totals of shares are not calculated in this test.
    Context.KostKlassen().KostKlasse(1)->SetCalculatedQuotiteit(70);
    // The cost line holds just a lot ID and a class index. It reads the share 7 from lot 1 and the
    // total 70 from class 1, so both must exist in the Context.
    EXPECT_EQ(kost.KostSleutel(), 7u);
    EXPECT_EQ(kost.Quotiteit(), 70u);
}

TEST_F(Kavels, SortDeleteAndOwnership) {
    AddOwner(QStringLiteral("E1"));
    // Added out of order and in mixed case: sorting ignores case and compares the digits as
    // numbers, so a2 comes before A10.
    for (const char* id : {"A10", "a2", "A1"}) {
        AddLot(QString::fromLatin1(id), QStringLiteral("E1"), 1);
    }
    Context.Kavels().Sort();
    QStringList ids;
    for (int i = 0; i < Context.Kavels().Count(); ++i) {
        ids << Context.Kavels().Strings(i);
    }
    EXPECT_EQ(ids, (QStringList{"A1", "a2", "A10"}));
    // Lookup ignores case too, but the lot keeps its ID as entered.
    EXPECT_EQ(Context.Kavels().Kavel(QStringLiteral("A2"))->KavelID(), QStringLiteral("a2"));

    TKavel* first = nullptr;
    EXPECT_TRUE(Context.Kavels().CheckAllekavelsToegekend(first));
    TKavel* blank = AddLot(QStringLiteral("B1"), QString(), 1);
    AddLot(QStringLiteral("B2"), QStringLiteral("e1"), 1);
    // On failure the parameter receives the first lot without an owner, here B1 with its empty
    // owner ID.
    EXPECT_FALSE(Context.Kavels().CheckAllekavelsToegekend(first));
    EXPECT_EQ(first, blank);
    EXPECT_FALSE(Context.Kavels().AlleKavelsToegekend());

    // An empty ID is turned down quietly with false, while an ID that no lot has raises an error.
    EXPECT_FALSE(Context.Kavels().DeleteKavel(QString()));
    try {
        Context.Kavels().DeleteKavel(QStringLiteral("Z9"));
        FAIL();
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error 17: Kavel Z9 bestaat niet."));
    }
    // The lot leaves the list here, so first and blank, which point to it, are not used after
    // this.
    EXPECT_TRUE(Context.Kavels().DeleteKavel(QStringLiteral("b1")));
    EXPECT_EQ(Context.Kavels().Kavel(QStringLiteral("B1")), nullptr);
}
