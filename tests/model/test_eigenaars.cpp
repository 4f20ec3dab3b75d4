/*
 * Checks owners and the records around them: account slots, payment lines, identification by
 * account and message, sorting, renaming, and the lots and sales that refer to an owner by ID. The
 * tests build their data through the fixture's helpers and observe results in the shared Context,
 * whose Saved set shows which parts were flagged as changed. IDs are compared with regard to case
 * in the owner list, the lots and the sales, whereas account handling partly ignores case and
 * spaces.
 */
#include "model_fixture.h"

#include "Unit_Helpers.h"

class Eigenaars : public ModelFixture {
protected:
    // Writes all five slots, blanking those the list does not reach, so nothing from a previous
    // case remains. Slots count from 1, the list from 0.
    static void SetSlots(TEigenaar* AOwner, const QStringList& ASlots) {
        for (int i = 0; i < 5; ++i) {
            AOwner->SetRekeningNummer(i + 1, i < ASlots.size() ? ASlots[i] : QString());
        }
    }
    static QStringList Slots(const TEigenaar* AOwner) {
        QStringList s;
        for (int i = 1; i <= 5; ++i) {
            s << AOwner->RekeningNummer(i);
        }
        return s;
    }
};

TEST_F(Eigenaars, AccountSlots) {
    struct Case {
        const char* what;
        QStringList before;
        bool add; // AddRekeningNr instead of setting the main account
        QString value;
        QStringList after;
        bool flagged;
    };
    const QStringList full{"BE01", "BE02", "BE03", "BE04", "BE05"};
    // Setting the main account never duplicates a number. With BE01 to BE05 filled, BE03 trades
    // places with BE01, while the unknown BE99 goes in front, pushes the rest down and drops BE05.
    // Matching ignores case and spaces, and a moved number takes the new spelling without spaces,
    // so "be 04" is stored as "be04". If slot 1 is blank there is nothing to trade, so a number
    // taken from slot 3 leaves that slot empty.
    const Case cases[] = {
        {"held in slot 3 swaps with 1", full, false, "BE03", {"BE03", "BE02", "BE01", "BE04", "BE05"}, true},
        {"held, other case and spaces", full, false, "be 04", {"be04", "BE02", "BE03", "BE01", "BE05"}, true},
        {"new with all slots full loses 5",
         full,
         false,
         "BE99",
         {"BE99", "BE01", "BE02", "BE03", "BE04"},
         true},
        {"current main written otherwise", full, false, "b e01", full, false},
        {"blank changes nothing", full, false, "", full, false},
        {"blank slot 1 is filled in place",
         {"", "BE02", "BE03", "BE04", "BE05"},
         false,
         "BE09",
         {"BE09", "BE02", "BE03", "BE04", "BE05"},
         true},
        {"blank slot 1 takes a number held below, which leaves its slot",
         {"", "BE02", "BE03"},
         false,
         "BE 03",
         {"BE03", "BE02", "", "", ""},
         true},
        {"add a new one shifts down",
         {"BE01", "BE02"},
         true,
         "BE 07",
         {"BE07", "BE01", "BE02", "", ""},
         true},
        {"add one held in slot 4", full, true, "BE04", full, false},
        {"add one held in other case", full, true, "be04", full, false},
        {"add blank with all slots full", full, true, " ", full, false},
        {"add into an empty owner", {}, true, "BE01", {"BE01", "", "", "", ""}, true},
    };
    TEigenaar* owner = AddOwner(QStringLiteral("E1"));
    for (const Case& c : cases) {
        SetSlots(owner, c.before);
        // Cleared after the slots are filled, so that only the call under test can account for a
        // flag.
        Context.Saved = TSaveOptions();
        if (c.add) {
            // Adding leaves a number that is already held where it is, even outside slot 1;
            // setting the main account would move it to the front.
            owner->AddRekeningNr(c.value);
        } else {
            owner->SetMainRekeningNummer(c.value);
        }
        QStringList expected = c.after;
        while (expected.size() < 5) {
            expected << QString();
        }
        EXPECT_EQ(Slots(owner), expected) << c.what;
        // The flag must be raised exactly when the slots change, so a respelled current main
        // account such as "b e01" leaves both slots and flag alone.
        EXPECT_EQ(Context.Saved.Contains(soEigenaars), c.flagged) << c.what;
    }
}

TEST_F(Eigenaars, OwnsRekNrIsExactAndHasRekeningenCounts) {
    TEigenaar* owner = AddOwner(QStringLiteral("E1"));
    owner->SetRekeningNummer(1, QStringLiteral("BE68 5390 0754 7034"));
    EXPECT_EQ(owner->MainRekeningNummer(), QStringLiteral("BE68539007547034"));
    // Spaces are ignored on storing and on asking, but case counts here, unlike in
    // SetMainRekeningNummer.
    EXPECT_TRUE(owner->OwnsRekNr(QStringLiteral("BE68 5390 0754 7034")));
    EXPECT_FALSE(owner->OwnsRekNr(QStringLiteral("be68539007547034")));
    // Starts at -1 so that a count left unwritten would show.
    int n = -1;
    EXPECT_TRUE(owner->HasRekeningen(n));
    EXPECT_EQ(n, 1);
}

TEST_F(Eigenaars, BlankCounterpartyAccountKeepsTheMainAccount) {
    TEigenaar* owner = AddOwner(QStringLiteral("E1"));
    owner->SetRekeningNummer(1, QStringLiteral("BE01"));
    TVerrichting v(3);
    v.SetBedrag(Currency::FromCents(2500));
    // v carries no counterparty account, so the call must neither blank slot 1 nor push BE01 down
    // to slot 2.
    TBetalingsInfo* line =
        owner->AddVerrichtingToBetalingsOverzicht(QStringLiteral("ZICHT"), v, QStringLiteral("i"), true);
    EXPECT_EQ(owner->MainRekeningNummer(), QStringLiteral("BE01"));
    EXPECT_EQ(owner->RekeningNummer(2), QString());
    ASSERT_NE(line->Dagboek(), nullptr);
    EXPECT_EQ(line->Dagboek()->ID(), 3);
    // Not a financial journal: the line has none, and look-ups by journal pass it by.
    TBetalingsInfo* orphan =
        owner->AddVerrichtingToBetalingsOverzicht(QStringLiteral("FA"), v, QString(), false);
    EXPECT_EQ(orphan->Dagboek(), nullptr);
    EXPECT_EQ(owner->FindBetalingsInfo(QStringLiteral("FA"), 3), nullptr);
    EXPECT_EQ(owner->FindBetalingsInfo(QStringLiteral("ZICHT"), 3), line);
    // The journal name is matched with regard to case.
    EXPECT_EQ(owner->FindBetalingsInfo(QStringLiteral("zicht"), 3), nullptr);
    // The second argument can also be a type; a TVerrichting built from just a number has type
    // tBankImport, so the same line is found.
    EXPECT_EQ(owner->FindBetalingsInfo(QStringLiteral("ZICHT"), tBankImport), line);
    EXPECT_EQ(Context.Eigenaars().Stortingen(), Currency::FromCents(2500));
    // Both lines of 25.00 count towards the balance, making 50.00, while Stortingen stays at
    // 25.00.
    EXPECT_EQ(owner->ActualSaldo(), Currency::FromCents(5000));
}

TEST_F(Eigenaars, FindUniqueID) {
    struct Case {
        const char* what;
        const char* words1;
        const char* words2;
        const char* account;
        const char* expected;
    };
    // Both owners hold BE01, so their words must decide. Words match regardless of case, and an
    // owner whose words all occur wins if he is the only one. With "garage" for A and nothing for
    // B, A is ruled out and B remains. When both match, or neither has words, no choice is made.
    const Case cases[] = {
        {"the one whose words all occur", "appartement 3", "", "BE01", "A"},
        {"neither has words", "", "", "BE01", ""},
        {"both match", "kelder", "KELDER", "BE01", ""},
        {"words do not occur: the one without", "garage", "", "BE01", "B"},
        {"blank account", "", "", " ", ""},
        {"unknown account", "", "", "BE99", ""},
    };
    TEigenaar* a = AddOwner(QStringLiteral("A"));
    TEigenaar* b = AddOwner(QStringLiteral("B"));
    a->SetRekeningNummer(1, QStringLiteral("BE01"));
    // B holds the number in slot 2, so the search has to look beyond the main account.
    b->SetRekeningNummer(2, QStringLiteral("BE01"));
    for (const Case& c : cases) {
        a->SetMededeling(QString::fromLatin1(c.words1));
        b->SetMededeling(QString::fromLatin1(c.words2));
        // Preset so that a failed search is seen to clear the result rather than leave the old
        // value.
        QString id = QStringLiteral("stale");
        const bool found = Context.Eigenaars().FindUniqueID(
            QString::fromLatin1(c.account), QStringLiteral("Voorschot Appartement 3 kelder"), id);
        EXPECT_EQ(id, QString::fromLatin1(c.expected)) << c.what;
        EXPECT_EQ(found, !id.isEmpty()) << c.what;
    }
}

TEST_F(Eigenaars, SortPutsFormerOwnersLast) {
    for (const char* id : {"{X2}", "B", "{X1}", "a1", "A"}) {
        AddOwner(QString::fromLatin1(id));
    }
    Context.Eigenaars().SortEigenaars();
    QStringList ids;
    for (int i = 0; i < Context.Eigenaars().Count(); ++i) {
        ids << Context.Eigenaars().Strings(i);
        // Key and object must move together when sorting; otherwise a name would lead to another
        // owner.
        EXPECT_EQ(Context.Eigenaars().Eigenaar(i)->ID(), ids.last());
    }
    // Case is ignored in the order, which puts a1 between A and B. IDs in braces come last and are
    // the ones counted as former owners.
    EXPECT_EQ(ids, (QStringList{"A", "a1", "B", "{X1}", "{X2}"}));
    EXPECT_EQ(Context.Eigenaars().NumExEigenaars(), 2);
}

TEST_F(Eigenaars, KeysCountCaseAndDeleteReportsUnknownIDs) {
    AddOwner(QStringLiteral("Jan"))->SetTitel(QStringLiteral("Jan Peeters"));
    EXPECT_TRUE(Context.Eigenaars().IsEigenaar(QStringLiteral("Jan")));
    EXPECT_FALSE(Context.Eigenaars().IsEigenaar(QStringLiteral("JAN")));
    EXPECT_EQ(Context.Eigenaars().FindEigenaar(QStringLiteral("Jan")), QStringLiteral("Jan Peeters"));
    // An empty ID just returns false, whereas an unknown one raises an error.
    EXPECT_FALSE(Context.Eigenaars().DeleteEigenaar(QString()));
    try {
        Context.Eigenaars().DeleteEigenaar(QStringLiteral("JAN"));
        FAIL();
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error 1: Eigenaar JAN bestaat niet."));
    }
    EXPECT_TRUE(Context.Eigenaars().DeleteEigenaar(QStringLiteral("Jan")));
    EXPECT_EQ(Context.Eigenaars().Count(), 0);

    TBaseStringList<TEigenaar>& obsolete = Context.Eigenaars().ObsoleteEigenaars();
    obsolete.AddObject(QStringLiteral("Piet"), std::make_unique<TEigenaar>(QStringLiteral("Piet")));
    // The obsolete list refuses a key that differs only in case, while the main owner list can
    // hold both "jan" and "JAN".
    EXPECT_THROW(
        obsolete.AddObject(QStringLiteral("PIET"), std::make_unique<TEigenaar>(QStringLiteral("PIET"))),
        EListError);
}

TEST_F(Eigenaars, ChangeIDReachesLotsAndSalesButNotACaseVariant) {
    TEigenaar* jan = AddOwner(QStringLiteral("jan"));
    // This near-twin, with its own lot and sale, shows whether a rename compares IDs exactly.
    AddOwner(QStringLiteral("JAN"));
    AddOwner(QStringLiteral("piet"));
    TKavel* lot1 = AddLot(QStringLiteral("1"), QStringLiteral("jan"), 100);
    TKavel* lot2 = AddLot(QStringLiteral("2"), QStringLiteral("JAN"), 100);
    TVerkoopData* sale1 = AddSale(lot1, 1, QStringLiteral("jan"), QStringLiteral("jan"));
    TVerkoopData* sale2 = AddSale(lot2, 2, QStringLiteral("JAN"), QStringLiteral("JAN"));
    TVerkoopData* sale3 = AddSale(lot2, 3, QStringLiteral("piet"), QStringLiteral("piet"));

    // Lots and sales refer to an owner by ID text, so a rename has to update each of them along
    // with the list key. The object itself stays, which keeps the pointer jan valid.
    ChangeEigenaarID(*jan, QStringLiteral("{X1}"));
    EXPECT_EQ(jan->ID(), QStringLiteral("{X1}"));
    EXPECT_EQ(Context.Eigenaars().Strings(0), QStringLiteral("{X1}"));
    EXPECT_EQ(Context.Eigenaars().Owner(QStringLiteral("{X1}")), jan);
    EXPECT_EQ(lot1->EigenaarID(), QStringLiteral("{X1}"));
    EXPECT_EQ(sale1->VerkoperID(), QStringLiteral("{X1}"));
    EXPECT_EQ(sale1->ExID(), QStringLiteral("jan")); // a former owner keeps his old ID as ExID
    EXPECT_EQ(lot2->EigenaarID(), QStringLiteral("JAN"));
    EXPECT_EQ(sale2->VerkoperID(), QStringLiteral("JAN"));
    EXPECT_EQ(sale3->VerkoperID(), QStringLiteral("piet"));
    // A rename touches data in all these parts, so each must be flagged for saving.
    for (TSaveOption o :
         {soEigenaars, soAfrekening, soOpvraging, soBetalingsOverzicht, soKavels, soFacturen}) {
        EXPECT_TRUE(Context.Saved.Contains(o)) << SaveOptionName(o).toStdString();
    }

    TEigenaar* piet = Context.Eigenaars().Owner(QStringLiteral("piet"));
    ChangeEigenaarID(*piet, QStringLiteral("Pieter"));
    EXPECT_EQ(sale3->VerkoperID(), QStringLiteral("Pieter"));
    // For an ID that is not in braces, ExID follows the rename: it becomes "Pieter" and does not
    // keep "piet".
    EXPECT_EQ(sale3->ExID(), QStringLiteral("Pieter"));

    QString exID;
    EXPECT_TRUE(Context.EigenaarInVerkoopHistoriek(QStringLiteral("{X1}"), exID));
    EXPECT_EQ(exID, QStringLiteral("jan"));
    // The lower-case x makes this a miss, and a miss also empties exID, which still held "jan".
    EXPECT_FALSE(Context.EigenaarInVerkoopHistoriek(QStringLiteral("{x1}"), exID));
    EXPECT_EQ(exID, QString());
    EXPECT_TRUE(Context.IDIsExEigenaarID(QStringLiteral("jan")));
    EXPECT_FALSE(Context.IDIsExEigenaarID(QStringLiteral("Jan")));
    // jan now carries the ID {X1}, which the rename also wrote into sale 1, so the sale is still
    // found.
    EXPECT_EQ(Context.FindVerkoopLotNr(*jan), 1);
    EXPECT_EQ(Context.FindVerkoopLotNr(*Context.Eigenaars().Owner(QStringLiteral("JAN"))), 2);
    EXPECT_TRUE(Context.VerkoopLotNrExists(3));
    EXPECT_FALSE(Context.VerkoopLotNrExists(4));
}

TEST_F(Eigenaars, EigenaarIDChangedOnlyInASingleOpenYear) {
    TEigenaar* owner = AddOwner(QStringLiteral("A"));
    owner->SetOldID(QStringLiteral("A"));
    EXPECT_FALSE(Context.EigenaarIDChanged());
    // A difference in case alone counts as a changed ID. This true result is needed first, so that
    // the false ones below can only come from the state of the years.
    owner->SetOldID(QStringLiteral("a"));
    EXPECT_TRUE(Context.EigenaarIDChanged());
    Year->SetVoorlopigeAfsluiting(true); // recorded write, no store needed
    EXPECT_FALSE(Context.EigenaarIDChanged());
    // Undone before the second year is added, so that the last check has the extra year as its
    // only cause.
    Year->SetVoorlopigeAfsluiting(false);
    VME->AddNieuwBoekjaar(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    EXPECT_FALSE(Context.EigenaarIDChanged());
}

TEST_F(Eigenaars, LotsOfAnOwner) {
    TEigenaar* owner = AddOwner(QStringLiteral("A"));
    AddOwner(QStringLiteral("a"));
    // The last two numbers are the lot's shares under keys 0 and 1. The key 1 shares are distinct
    // powers of two, so a wrong total reveals which lot was missed or added.
    AddLot(QStringLiteral("3"), QStringLiteral("A"), 10, 1);
    AddLot(QStringLiteral("G1"), QStringLiteral("A"), 5, 0, QStringLiteral("Garage"));
    AddLot(QStringLiteral("1"), QStringLiteral("A"), 20, 2);
    AddLot(QStringLiteral("10"), QStringLiteral("A"), 10, 4);
    // Belongs to the owner "a", so its 99 and 8 must not show up in any total for "A".
    AddLot(QStringLiteral("2"), QStringLiteral("a"), 99, 8);

    QString ids;
    EXPECT_TRUE(owner->OwnsKavels(ids));
    // This text keeps the order in which the lots were added; the sorted forms below do not.
    EXPECT_EQ(ids, QStringLiteral("3, G1, 1, 10"));
    EXPECT_EQ(owner->VerdeelSleutel(0), 45u);
    // 1 + 0 + 2 + 4; counting the lot of "a" as well would give 15.
    EXPECT_EQ(owner->VerdeelSleutel(1), 7u);

    std::vector<TKavel*> sorted = owner->GetSortedKavels();
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0]->KavelID(), QStringLiteral("1"));
    // Lot IDs sort as text, so "10" comes before "3".
    EXPECT_EQ(sorted[1]->KavelID(), QStringLiteral("10"));
    EXPECT_EQ(sorted[2]->KavelID(), QStringLiteral("3"));

    std::unique_ptr<TKavelListPerRubriek> perType = owner->KavelList();
    ASSERT_EQ(perType->Count(), 2);
    EXPECT_EQ(perType->Strings(0), QStringLiteral("Kavel"));
    EXPECT_EQ(perType->Objects(0)->KavelList(), QStringLiteral("1, 10, 3"));
    // Shares per type are taken from key 0: 10 + 20 + 10 for the plain lots, with the garage's 5
    // kept apart.
    EXPECT_EQ(perType->Objects(0)->VerdeelSleutel(), 40u);
    EXPECT_EQ(perType->Objects(1)->KavelList(), QStringLiteral("G1"));
    EXPECT_EQ(perType->Objects(1)->VerdeelSleutel(), 5u);
}

TEST_F(Eigenaars, SmallRecords) {
    TEigenaarKost kost;
    kost.SetKostIndex(static_cast<uint8_t>(Context.KostKlassen().PriveIndex()));
    // A cost in the private class is not spread over lots, so it shows a slash and has no share.
    EXPECT_EQ(kost.KavelStr(), QStringLiteral("/"));
    EXPECT_EQ(kost.VerdeelSleutel(), 0u);
    AddLot(QStringLiteral("1"), QStringLiteral("A"), 20, 2);
    AddLot(QStringLiteral("2"), QStringLiteral("A"), 30, 3);
    kost.SetKostIndex(1);
    kost.SetKavelList({QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_EQ(kost.KavelStr(), QStringLiteral("1, 2"));
    // The record holds just lot IDs; the shares are looked up in the lots under key 1, giving 2 +
    // 3.
    EXPECT_EQ(kost.VerdeelSleutel(), 5u);

    TOpvraging opvraging;
    opvraging.SetVoldaan(false);
    opvraging.SetOpvraging(Currency::FromInt(-100));
    opvraging.SetBetaalDatum(EncodeDate(2025, 2, 3));
    opvraging.Initialize();
    // Initialize sets the record to paid with a zero amount, yet keeps the payment date.
    EXPECT_TRUE(opvraging.Voldaan());
    EXPECT_EQ(opvraging.Opvraging(), Currency());
    EXPECT_EQ(opvraging.BetaalDatum(), EncodeDate(2025, 2, 3));

    TAfrekening afrekening;
    afrekening.SetBijdrage(Currency::FromCents(100000));
    afrekening.SetKost(Currency::FromCents(60050));
    afrekening.SetOpvraging(Currency::FromCents(-20000));
    EXPECT_EQ(afrekening.Saldo(), Currency::FromCents(39950));
    // Saldo is Bijdrage minus Kost, 1000.00 - 600.50 = 399.50. Balans then subtracts Opvraging,
    // and as that is -200.00 the result rises to 599.50.
    EXPECT_EQ(afrekening.Balans(), Currency::FromCents(59950));
    afrekening.SetDatum(EncodeDate(2025, 6, 30));
    afrekening.Initialize();
    EXPECT_EQ(afrekening.Bijdrage(), Currency());
    EXPECT_EQ(afrekening.Datum(), EncodeDate(2025, 6, 30));

    TEigenaar* owner = AddOwner(QStringLiteral("A"));
    // Numbering starts at 1, so 0 is below the range, and 6 lies above it for mail addresses; both
    // raise an error instead of being ignored.
    EXPECT_THROW(owner->TelNummer(0), EListError);
    EXPECT_THROW(owner->SetMailAddress(6, QString()), EListError);
    Currency cost = Currency::FromInt(1);
    EXPECT_FALSE(owner->KostIsOvergedragenNaarBetalingsOverzicht(cost));
    // The amount is reset to zero even when the answer is false, so a caller must not count on its
    // earlier value.
    EXPECT_EQ(cost, Currency());
}
