/*
 * Checks how private cost shares are read and written as text, how invoice numbers are composed,
 * and how amounts add up over an invoice list. The first tests call free functions; the others
 * fill the invoice list of the fixture's Context through Add, which gives the invoice to the list
 * and returns a plain pointer for later checks. Carried-over invoices sit in a separate list that
 * takes part in lookups and class totals but not in the totals per journal.
 */
#include "model_fixture.h"

#include "Unit_Facturen.h"

TEST(PrivateKostStr, ReadsAndWritesPairs) {
    struct Case {
        const char* text;
        // A unit is a ten-thousandth, so 250,5 becomes 2505000 and 0,0001 becomes 1.
        std::vector<std::pair<const char*, int64_t>> pairs; // owner ID, units
    };
    const Case cases[] = {
        {"[A12]250,5[B3]-12,25", {{"A12", 2505000}, {"B3", -122500}}},
        {"[A12]x[B3]5", {{"B3", 50000}}},
        {"", {}},
        {"A12]5", {}},
        {"[ A 1 ]0,0001", {{" A 1 ", 1}}},
    };
    // An amount that can't be read drops its own pair and reading goes on with the next one. Text
    // without an opening bracket gives no pair, and spaces inside the brackets belong to the ID.
    for (const Case& c : cases) {
        TPrivateKostVerdeling map;
        PrivateKostFromStr(QString::fromLatin1(c.text), QLatin1Char(','), map);
        TPrivateKostVerdeling expected;
        for (auto [id, units] : c.pairs) {
            expected.insert(QString::fromLatin1(id), Currency::FromUnits(units));
        }
        EXPECT_EQ(map, expected) << c.text;
        // Writing gives the same pairs back.
        Currency total;
        TPrivateKostVerdeling again;
        PrivateKostFromStr(PrivateKostToStr(map, QLatin1Char(','), total), QLatin1Char(','), again);
        EXPECT_EQ(again, map) << c.text;
    }
    TPrivateKostVerdeling map;
    Currency total;
    map.insert(QStringLiteral("A12"), Currency::FromUnits(2505000));
    map.insert(QStringLiteral("B3"), Currency::FromInt(-12));
    // Trailing zeros are not written, and total receives the sum of the pairs: 250,5 - 12 = 238,5.
    EXPECT_EQ(PrivateKostToStr(map, QLatin1Char(','), total), QStringLiteral("[A12]250,5[B3]-12"));
    EXPECT_EQ(total, Currency::FromUnits(2385000));
    // Reading adds to the map without clearing it first, so an ID that is already present raises.
    EXPECT_THROW(PrivateKostFromStr(QStringLiteral("[A12]1[B3]2"), QLatin1Char(','), map), EListError);
    EXPECT_EQ(map.value(QStringLiteral("B3")), Currency::FromInt(-12)); // the earlier pair stays
}

// FA is shortened to F and KA to C, while DV is kept whole. The sequence is padded to four digits,
// but a longer one is not cut: 12345 stays complete.
TEST(FactuurNummer, PrefixYearAndSequence) {
    EXPECT_EQ(FactuurNummer(QStringLiteral("FA"), 2025, 8), QStringLiteral("F20250008"));
    EXPECT_EQ(FactuurNummer(QStringLiteral("KA"), 2024, 10), QStringLiteral("C20240010"));
    EXPECT_EQ(FactuurNummer(QStringLiteral("DV"), 2025, 3), QStringLiteral("DV20250003"));
    EXPECT_EQ(FactuurNummer(QStringLiteral("FA"), 2025, 12345), QStringLiteral("F202512345"));
}

class Facturen : public ModelFixture {
protected:
    TFactuur* Add(TBaseStringList<TFactuur>& AList, const char* AID, const char* AJournal, int64_t ACents,
                  std::vector<Currency> AShares) {
        auto f = std::make_unique<TFactuur>();
        f->SetFactuurID(QString::fromLatin1(AID));
        f->SetDagboek(Context.Dagboeken().FindDagBoek(QString::fromLatin1(AJournal)));
        f->SetFactuurBedrag(Currency::FromCents(ACents));
        // One amount per class, without the private class; private amounts are kept per owner in
        // PrivateKostverdeling.
        f->KostVerdeling() = std::move(AShares);
        // Taken before the move, because f may already be empty when the other argument of
        // AddObject is evaluated.
        TFactuur* p = f.get();
        AList.AddObject(p->FactuurID(), std::move(f));
        return p;
    }
};

TEST_F(Facturen, AmountsPerClassAndTotals) {
    TFacturen& list = Context.Facturen();
    list.KostKlasse() = QStringList{"Algemeen", "Lift", "Privé"};
    TFactuur* f1 = Add(list, "F20250001", "FA", 15000, {Currency::FromInt(100), Currency::FromInt(20)});
    f1->PrivateKostverdeling().insert(QStringLiteral("A"), Currency::FromInt(30));
    Add(list, "C20250001", "KA", -2000, {Currency::FromInt(-20), Currency()});
    Add(list, "DV20250001", "DV", 500, {Currency::FromInt(4), Currency()});
    TFactuur* carried =
        Add(list.OverdrachtFacturen(), "F20240009", "FA", 7000, {Currency::FromInt(70), Currency()});
    carried->SetOverdrachtFactuur(true);

    // With two shares, index 2 is the private class and gives the sum over the owners; index 3
    // lies past it and raises.
    EXPECT_EQ(f1->GetBedrag(2), Currency::FromInt(30));
    EXPECT_THROW(f1->GetBedrag(3), EListError);
    EXPECT_TRUE(f1->SomVerdelingOk());
    // The carried invoice counts here: 100 - 20 + 4 + 70 = 154.
    EXPECT_EQ(list.KostKlasseTotal(0), Currency::FromInt(154));
    EXPECT_EQ(list.KostKlasseTotal(2), Currency::FromInt(30));
    Currency fa, ka, dv;
    // The carried 70 is left out here: 150 - 20 + 5 = 135, also split over the three journals.
    EXPECT_EQ(list.GetBedrag(fa, ka, dv), Currency::FromInt(135));
    EXPECT_EQ(fa, Currency::FromInt(150));
    EXPECT_EQ(ka, Currency::FromInt(-20));
    EXPECT_EQ(dv, Currency::FromInt(5));

    // The DV invoice is 5.00 but only 4.00 is distributed. ErrFactuur names it until a later check
    // succeeds and empties it.
    EXPECT_FALSE(list.CheckSumOk());
    EXPECT_EQ(list.ErrFactuur(), QStringLiteral("DV20250001"));
    list.Factuur(2)->KostVerdeling()[0] = Currency::FromInt(5);
    EXPECT_TRUE(list.CheckSumOk());
    EXPECT_EQ(list.ErrFactuur(), QString());

    // Lookup ignores case and also searches the carried-over list.
    EXPECT_EQ(list.Invoice(QStringLiteral("f20240009")), carried);
    EXPECT_EQ(list.Invoice(QStringLiteral("F20250001")), f1);
    EXPECT_EQ(list.Invoice(QStringLiteral("F2099")), nullptr);
    list.KostKlasse()[1] = QStringLiteral("Verwarming");
    EXPECT_THROW(list.KostKlasseTotal(1), EMervaloError);

    // The copy has its own shares and private amounts, so emptying them leaves f1 as it was.
    std::unique_ptr<TFactuur> copy = f1->Copy();
    copy->KostVerdeling()[0] = Currency();
    copy->PrivateKostverdeling().clear();
    EXPECT_EQ(f1->GetBedrag(0), Currency::FromInt(100));
    EXPECT_EQ(f1->TotalKostPrive(), Currency::FromInt(30));
    EXPECT_EQ(copy->Dagboek(), f1->Dagboek());
    EXPECT_EQ(copy->FactuurID(), f1->FactuurID());
}

TEST_F(Facturen, RenamedOwnerKeepsHisPrivateAmounts) {
    TEigenaar* owner = AddOwner(QStringLiteral("A"));
    // This ID differs from the first only in case. Private amounts are keyed case-sensitively, so
    // the rename must move the 30 of A and leave the 20 of a alone.
    AddOwner(QStringLiteral("a"));
    TFactuur* f = Add(Context.Facturen(), "F20250001", "FA", 5000, {Currency(), Currency()});
    f->PrivateKostverdeling().insert(QStringLiteral("A"), Currency::FromInt(30));
    f->PrivateKostverdeling().insert(QStringLiteral("a"), Currency::FromInt(20));
    ChangeEigenaarID(*owner, QStringLiteral("{X1}"));
    EXPECT_EQ(f->PrivateKostverdeling().value(QStringLiteral("{X1}")), Currency::FromInt(30));
    EXPECT_EQ(f->PrivateKostverdeling().value(QStringLiteral("a")), Currency::FromInt(20));
    EXPECT_FALSE(f->PrivateKostverdeling().contains(QStringLiteral("A")));
}
