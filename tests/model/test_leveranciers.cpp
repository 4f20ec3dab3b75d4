/*
 * Exercises the supplier register: each supplier's recent ledger accounts, bank accounts and
 * payment overview, and the look-ups, numbering, sorting and deletion of the lists that hold them.
 * The suppliers are put in the fixture's shared context, whose record of writes and set of parts
 * to be saved show whether a change was stored at once, left for a later save or not made at all.
 * Steps within a test build on each other, so the positions, balances and counts expected further
 * down depend on the calls above them.
 */
#include "model_fixture.h"

#include "Unit_Facturen.h"
#include "Unit_Leveranciers.h"

class Leveranciers : public ModelFixture {
protected:
    // The list takes ownership and the supplier is read back by the index it returned, so the
    // pointer is valid only as long as the list keeps the supplier.
    TLeverancier* AddSupplier(TLeveranciers& AList, const char* AID, const char* AShortRef) {
        auto l = std::make_unique<TLeverancier>(QString::fromLatin1(AID), QString::fromLatin1(AShortRef));
        return AList.Leverancier(AList.AddLeverancier(std::move(l)));
    }
    static QStringList Refs(const TLeveranciers& AList) {
        QStringList refs;
        for (int i = 0; i < AList.Count(); ++i) {
            refs << AList.Leverancier(i)->ShortRef();
        }
        return refs;
    }
};

TEST_F(Leveranciers, RecentLedgerAccounts) {
    struct Case {
        const char* mar;
        const char* after;
        bool written;
    };
    // A known account trades places with the first one, so D and A swap while B and C stay. An
    // unknown one goes in front, pushes the rest along and drops the fifth. One that is already
    // first, whatever its letter case, changes nothing and writes nothing.
    const Case cases[] = {
        {"D", "D;B;C;A;E", true},
        {"F", "F;A;B;C;D", true},
        {"a", "A;B;C;D;E", false},
    };
    TLeverancier* l = AddSupplier(Context.Leveranciers(), "12", "ACME");
    for (const Case& c : cases) {
        l->SetBoekingen(QStringLiteral("A;B;C;D;E"));
        // Cleared after the accounts are reset, so that only what the next call writes is
        // compared.
        Context.Writes.clear();
        l->AddStandaardBoeking(QString::fromLatin1(c.mar));
        EXPECT_EQ(l->Boekingen(), QString::fromLatin1(c.after)) << c.mar;
        const std::vector<QString> expected =
            c.written ? std::vector<QString>{QStringLiteral("boekingen 12 ") + QString::fromLatin1(c.after)}
                      : std::vector<QString>{};
        EXPECT_EQ(Context.Writes, expected) << c.mar;
    }
    // With the suppliers to be saved anyway, nothing is written at once.
    Context.Saved.Include(soLeveranciers);
    Context.Writes.clear();
    l->AddStandaardBoeking(QStringLiteral("Z"));
    EXPECT_TRUE(Context.Writes.empty());

    // Blanks around an account are dropped, and the closing semicolon opens a third, empty entry.
    // Indexes 0 to 2 are therefore valid and 3 is refused.
    l->SetBoekingen(QStringLiteral(" 600000 ; 610000 ;"));
    EXPECT_EQ(l->NumBoekingen(), 3);
    EXPECT_EQ(l->Boeking(1), QStringLiteral("610000"));
    EXPECT_EQ(l->Boeking(2), QString());
    EXPECT_THROW(l->Boeking(3), EListError);
    l->SetBoekingen(QString());
    EXPECT_EQ(l->Boekingen(), QString());
}

TEST_F(Leveranciers, AccountsInvoicesAndBalance) {
    TLeverancier* l = AddSupplier(Context.Leveranciers(), "12", "ACME");
    l->SetNaam(QStringLiteral("Acme bv"));
    // Account numbers count from 1, and all five are filled here.
    for (int i = 1; i <= 5; ++i) {
        l->SetRekeningNummer(i, QStringLiteral("BE0%1").arg(i));
    }
    // The blank is ignored, so this is the BE03 already present and nothing is marked for saving.
    l->AddRekeningNr(QStringLiteral("BE 03"));
    EXPECT_FALSE(Context.Saved.Contains(soLeveranciers));
    // Making BE04 the main account swaps it with the first: BE01 moves to place 4, and BE02 stays
    // where it was.
    l->SetMainRekeningNummer(QStringLiteral("be04"));
    EXPECT_EQ(l->RekeningNummer(4), QStringLiteral("BE01"));
    EXPECT_EQ(l->RekeningNummer(2), QStringLiteral("BE02"));
    EXPECT_TRUE(Context.Saved.Contains(soLeveranciers));
    EXPECT_FALSE(l->OwnsRekNr(QStringLiteral("BE02 ").toLower()));

    EXPECT_EQ(l->Balans(), Currency());
    EXPECT_EQ(l->OverdrachtVorigBoekjaar(), nullptr);
    TFactuur f;
    f.SetFactuurID(QStringLiteral("F20250001"));
    f.SetLeverancierID(QStringLiteral("12"));
    f.SetFactuurBedrag(Currency::FromInt(121));
    f.SetDocNr(4);
    // With false, a second posting of the same invoice leaves one line, now with 100 instead of
    // 121. With true, a further line is added, which makes two lines and a balance of 200.
    l->AddFactuurToBetalingsOverzicht(f, false);
    f.SetFactuurBedrag(Currency::FromInt(100));
    TBetalingsInfo* line = l->AddFactuurToBetalingsOverzicht(f, false);
    EXPECT_EQ(l->BetalingsOverzicht()->Count(), 1);
    EXPECT_EQ(line->Bedrag(), Currency::FromInt(100));
    EXPECT_EQ(line->Naam(), QStringLiteral("Acme bv"));
    EXPECT_EQ(line->TypeVerrichting(), tInvoice);
    l->AddFactuurToBetalingsOverzicht(f, true);
    EXPECT_EQ(l->BetalingsOverzicht()->Count(), 2);
    EXPECT_EQ(l->Balans(), Currency::FromInt(200));
    // An invoice of another supplier is refused before the overview is touched, so the count is
    // still 2 afterwards.
    f.SetLeverancierID(QStringLiteral("13"));
    try {
        l->AddFactuurToBetalingsOverzicht(f, true);
        FAIL();
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error 616: Invalid supplier reference"));
    }
    EXPECT_EQ(l->BetalingsOverzicht()->Count(), 2);

    // Both lines carry this invoice ID. The first one is taken out and handed to the caller, and
    // the second stays.
    std::unique_ptr<TBetalingsInfo> taken = Context.Leveranciers().RemoveFactuurFromBetalingsOverzicht(
        QStringLiteral("12"), QStringLiteral("F20250001"));
    EXPECT_EQ(taken.get(), line);
    EXPECT_EQ(l->BetalingsOverzicht()->Count(), 1);

    EXPECT_TRUE(TLeverancier(QStringLiteral("-3"), QString()).IsVME());
    EXPECT_FALSE(TLeverancier(QStringLiteral("0"), QString()).IsVME());
}

TEST_F(Leveranciers, IDsReferencesAndOrder) {
    for (auto [id, ref] : {std::pair{"0", "SYNDICUS"}, {"12", "ACME"}, {"-3", "VME3"}, {"007", "BETA"}}) {
        AddSupplier(Context.Leveranciers(), id, ref);
    }
    AddSupplier(Context.ObsoleteLeveranciers(), "15", "OLD");
    AddSupplier(Context.ObsoleteLeveranciers(), "$1A", "HEX");
    // The highest decimal number over both lists is 15, so the next is 16. The hexadecimal form
    // $1A does not take part, or the answer would be 27.
    EXPECT_EQ(Context.Leveranciers().GetNewleverancierID(Context.ObsoleteLeveranciers()),
              QStringLiteral("16"));
    EXPECT_EQ(TLeverancier(QStringLiteral("NEW")).ID(), QStringLiteral("16"));
    TLeveranciers none;
    EXPECT_EQ(none.GetNewleverancierID(none), QStringLiteral("1"));

    // The hint is where to look first on the way in and the place found on the way out. A wrong or
    // out-of-range hint still leads to the right supplier, and a failed search leaves it
    // unchanged.
    int hint = 1;
    EXPECT_TRUE(Context.Leveranciers().FindShortName(QStringLiteral("acme"), hint));
    EXPECT_EQ(hint, 1);
    hint = 0;
    EXPECT_TRUE(Context.Leveranciers().FindShortName(QStringLiteral("BETA"), hint));
    EXPECT_EQ(hint, 3);
    hint = 99;
    EXPECT_TRUE(Context.Leveranciers().FindShortName(QStringLiteral("VME3"), hint));
    EXPECT_EQ(hint, 2);
    EXPECT_FALSE(Context.ObsoleteLeveranciers().FindShortName(QStringLiteral("ACME"), hint));
    EXPECT_EQ(hint, 2);
    EXPECT_EQ(Context.Leveranciers().GetID(QStringLiteral("beta")), QStringLiteral("007"));
    EXPECT_EQ(Context.Leveranciers().GetShortName(QStringLiteral("12")), QStringLiteral("ACME"));

    Context.Leveranciers().SortOnReference();
    EXPECT_EQ(Refs(Context.Leveranciers()), (QStringList{"ACME", "BETA", "SYNDICUS", "VME3"}));
    EXPECT_EQ(Context.Leveranciers().Supplier(QStringLiteral("12"))->ShortRef(), QStringLiteral("ACME"));
    // References that differ only in letter case count as equal, and the sort refuses them.
    AddSupplier(Context.Leveranciers(), "20", "acme");
    try {
        Context.Leveranciers().SortOnReference();
        FAIL();
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error 019: Sort Suppliers error"));
    }

    // An empty ID is answered with false, while an ID that is not in the list raises an error.
    EXPECT_FALSE(Context.Leveranciers().DeleteLeverancier(QString()));
    EXPECT_THROW(Context.Leveranciers().DeleteLeverancier(QStringLiteral("99")), EMervaloError);
    EXPECT_TRUE(Context.Leveranciers().DeleteLeverancier(QStringLiteral("20")));

    // The association's short reference is its own supplier's.
    VME->SetID(3);
    // Association 3 belongs with supplier -3. While that supplier exists its reference is the
    // answer, and the stored text shows only once it is deleted.
    VME->SetShortref(QStringLiteral("STORED"));
    EXPECT_EQ(VME->Shortref(), QStringLiteral("VME3"));
    Context.Leveranciers().DeleteLeverancier(QStringLiteral("-3"));
    EXPECT_EQ(VME->Shortref(), QStringLiteral("STORED"));
}
