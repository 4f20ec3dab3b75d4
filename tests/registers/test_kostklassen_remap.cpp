/*
 * Tests the step that rebuilds the cost classes from a plan and moves lot keys and invoice amounts
 * along with them. A plan holds the expected total of the general class and, for the variable
 * classes in their new order, a name, an expected total and the position of the old class it comes
 * from. Apply either carries out the whole plan or throws and leaves the data as it was, which the
 * tests verify by comparing dumps of the Context. Reset puts the fixture's data back between
 * cases, because a plan refers to the classes as they stand when it is applied.
 */
#include "Unit_Errors.h"
#include "Unit_KostKlassenRemap.h"
#include "registers_fixture.h"

namespace {
class KostKlassenRemap : public RegistersFixture {
protected:
    // With no shown keys given, the keys stored in the lots are used. The error set picks the
    // wording and number of a count error.
    void Apply(const TKostKlassenPlan& APlan, const TKavelSleutels& AShown = {}) {
        TKostKlassenRemap(Context).Apply(APlan, KavelsFormRemapErrors(), AShown);
    }
    // The plan that keeps every class as it is.
    static TKostKlassenPlan Same() {
        // The last number counts the variable classes from 0, so 0 is Lift, which is class 1 in
        // the register. A class without a source has -1.
        return {1000, {{"Lift", 100, 0}, {"Verwarming", 0, 1}, {"Tuin", 50, 2}}};
    }
};
} // namespace

// Each case: the plan, then the classes, A1's keys, F1's and O1's amounts afterwards and
// the expected totals of the classes.
TEST_F(KostKlassenRemap, KeysAndAmountsFollowTheirClass) {
    const struct {
        const char* Name;
        TKostKlassenPlan Plan;
        QStringList Classes;
        QString A1, B2, F1, O1;
        QString Quotiteiten;
    } cases[] = {
        {"rename",
         {1000, {{"Ascenseur", 100, 0}, {"Verwarming", 0, 1}, {"Tuin", 50, 2}}},
         {"Algemeen", "Ascenseur", "Verwarming", "Tuin", "Privé"},
         "500,60,10,0",
         "300,40,0,30",
         "100,20,30,40",
         "1,2,3,4",
         "1000,100,0,50,0"},
        {"move",
         {1000, {{"Verwarming", 0, 1}, {"Lift", 100, 0}, {"Tuin", 50, 2}}},
         {"Algemeen", "Verwarming", "Lift", "Tuin", "Privé"},
         "500,10,60,0",
         "300,0,40,30",
         "100,30,20,40",
         "1,3,2,4",
         "1000,0,100,50,0"},
        {"new",
         {1000, {{"Lift", 100, 0}, {"Dak", 0, -1}, {"Verwarming", 0, 1}, {"Tuin", 50, 2}}},
         {"Algemeen", "Lift", "Dak", "Verwarming", "Tuin", "Privé"},
         "500,60,0,10,0",
         "300,40,0,0,30",
         "100,20,0,30,40",
         "1,2,0,3,4",
         "1000,100,0,0,50,0"},
        {"remove",
         {900, {{"Lift", 100, 0}, {"Tuin", 50, 2}}},
         {"Algemeen", "Lift", "Tuin", "Privé"},
         "500,60,0",
         "300,40,30",
         "100,20,40",
         "1,2,4",
         "900,100,50,0"},
        {"all gone", {1000, {}}, {"Algemeen", "Privé"}, "500", "300", "100", "1", "1000,0"},
    };
    for (const auto& c : cases) {
        // Each plan gives its sources as positions in the starting order, so the changes of the
        // previous case must be gone first.
        Reset();
        Apply(c.Plan);
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ClassNames(), c.Classes);
        // The lots list the variable classes alone, so "Algemeen" at the front and "Privé" at the
        // end are cut off; with both as the only names, nothing remains. The invoices keep the
        // full list.
        EXPECT_EQ(Context.Kavels().VarKostKlasse(), c.Classes.mid(1, c.Classes.size() - 2));
        EXPECT_EQ(Context.Facturen().KostKlasse(), c.Classes);
        EXPECT_EQ(LotKeys("A1"), c.A1);
        EXPECT_EQ(LotKeys("B2"), c.B2);
        EXPECT_EQ(InvoiceAmounts("F1"), c.F1);
        EXPECT_EQ(InvoiceAmounts("O1"), c.O1);
        QStringList q;
        for (int i = 0; i < Context.KostKlassen().Count(); ++i) {
            q << QString::number(Context.KostKlassen().KostKlasse(i)->Quotiteit());
        }
        EXPECT_EQ(q.join(','), c.Quotiteiten);
        // The calculated totals follow the moved keys.
        for (int i = 1; i + 1 < Context.KostKlassen().Count(); ++i) {
            uint32_t sum = 0;
            for (int l = 0; l < Context.Kavels().Count(); ++l) {
                sum += Context.Kavels().KavelIndex(l)->KostSleutel(i);
            }
            EXPECT_EQ(Context.KostKlassen().KostKlasse(i)->CalculatedQuotiteit(), sum);
        }
    }
}

TEST_F(KostKlassenRemap, ApplyingTheSameClassesTwiceChangesNothing) {
    const QString before = Dump();
    Apply(Same());
    EXPECT_EQ(Dump(), before);
    Apply({1000, {{"Verwarming", 0, 1}, {"Lift", 100, 0}, {"Tuin", 50, 2}}});
    const QString moved = Dump();
    // The classes now stand in their new order: the same plan again is the identity.
    Apply({1000, {{"Verwarming", 0, 0}, {"Lift", 100, 1}, {"Tuin", 50, 2}}});
    EXPECT_EQ(Dump(), moved);
}

TEST_F(KostKlassenRemap, ShownKeysWinOverStoredOnes) {
    // As a grid shows them after a sort, or with the current row edited but not stored.
    TKavelSleutels shown;
    // Shown keys are given in the old class order with the general key first: 41 for Lift, 1 for
    // Verwarming and 31 for Tuin. The plan puts Tuin before Lift and drops Verwarming, so B2 gets
    // 31,41. A1 is not in the map and keeps its stored keys, moved in the same way.
    shown.insert(Context.Kavels().Kavel("B2"), {999, 41, 1, 31});
    Apply({1000, {{"Tuin", 50, 2}, {"Lift", 100, 0}}}, shown);
    EXPECT_EQ(LotKeys("B2"), "300,31,41"); // the general key stays the stored one
    EXPECT_EQ(LotKeys("A1"), "500,0,60");
}

TEST_F(KostKlassenRemap, CountErrorsLeaveEverythingAsItWas) {
    const QString before = Dump();
    // A lot or an invoice must have one value for the general class and one for each of the three
    // variable ones, four in all. The cases take one away or add one. The form of the lots uses a
    // single error for current and carried-over invoices, the form of the classes one for each.
    const struct {
        const char* Name;
        std::function<void()> Break;
        TRemapErrors Errors;
        QString Message;
    } cases[] = {
        {"current invoice short", [&] { Context.Facturen().Invoice("F2")->KostVerdeling().pop_back(); },
         KavelsFormRemapErrors(), "Error 162: aantal kostverdelingen en variabele kostklassen not identical"},
        {"carried-over invoice short", [&] { Context.Facturen().Invoice("O1")->KostVerdeling().pop_back(); },
         KavelsFormRemapErrors(), "Error 162: aantal kostverdelingen en variabele kostklassen not identical"},
        {"lot short", [&] { Context.Kavels().Kavel("C3")->KostSleutels().pop_back(); },
         KavelsFormRemapErrors(), "Error 163: aantal kostsleutels en variabele kostklassen not identical"},
        {"classes form: lot", [&] { Context.Kavels().Kavel("C3")->KostSleutels().pop_back(); },
         KostKlassenFormRemapErrors(),
         "Error 061: Number of variable Kostklassen and Kavel-Kostsleutels are not identical"},
        {"classes form: carried over",
         [&] { Context.Facturen().Invoice("O1")->KostVerdeling().push_back({}); },
         KostKlassenFormRemapErrors(),
         "Error 062: aantal kostverdelingen en variabele kostklassen not identical"},
        {"classes form: current", [&] { Context.Facturen().Invoice("F1")->KostVerdeling().push_back({}); },
         KostKlassenFormRemapErrors(),
         "Error 063: aantal kostverdelingen en variabele kostklassen not identical"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Break();
        // Taken after the damage, so the later comparison shows what Apply itself did to the data,
        // which must be nothing.
        const QString broken = Dump();
        try {
            TKostKlassenRemap(Context).Apply({1000, {{"Tuin", 50, 2}, {"Nieuw", 0, -1}}}, c.Errors);
            // Reached only when Apply returns normally; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const EMervaloError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_EQ(Dump(), broken);
        Reset();
        // Confirms that the reset undid the damage, so that the next case meets its own error and
        // not a leftover.
        ASSERT_EQ(Dump(), before);
    }
}

TEST_F(KostKlassenRemap, AFailureHalfWayLeavesEverythingAsItWas) {
    const QString before = Dump();
    // Three lots and three invoices: fail after each of them in turn.
    for (int failAt = 1; failAt <= 6; ++failAt) {
        TKostKlassenRemap remap(Context);
        int done = 0;
        // Called after each lot and invoice handled, so throwing at the count of failAt stops the
        // work with that many records done. The plan drops two classes and changes both totals,
        // which gives a partial result something to show up in the dump.
        remap.OnRecordDone = [&] {
            if (++done == failAt) {
                throw EMervaloError("injected");
            }
        };
        EXPECT_THROW(remap.Apply({10, {{"Tuin", 5, 2}}}, KavelsFormRemapErrors()), EMervaloError) << failAt;
        EXPECT_EQ(Dump(), before) << failAt;
    }
    // A plan that cannot stand is refused whole, too.
    for (const TKostKlassenPlan& bad :
         {TKostKlassenPlan{1000, {{"Lift", 0, 0}, {"lift", 0, 1}}}, TKostKlassenPlan{1000, {{"Privé", 0, 0}}},
          TKostKlassenPlan{1000, {{" ", 0, 0}}}, TKostKlassenPlan{1000, {{"Lift", 0, 3}}}}) {
        // Refused are two names that differ in case alone, the name of a fixed class, a blank
        // name, and source 3 where the three variable classes are numbered 0 to 2.
        EXPECT_THROW(Apply(bad), EMervaloError);
        EXPECT_EQ(Dump(), before);
    }
}

TEST_F(KostKlassenRemap, ANewFirstClassWithoutLotsOrInvoices) {
    Context.Kavels().Clear();
    Context.Facturen().Clear();
    // The carried-over invoices are a list of their own and have to be cleared as well.
    Context.Facturen().OverdrachtFacturen().Clear();
    // Brings the variable classes down to none first, so the next plan adds Lift to an empty list,
    // with no lot or invoice to take a count of classes from.
    Apply({1000, {}});
    Apply({1000, {{"Lift", 0, -1}}});
    EXPECT_EQ(Context.Kavels().VarKostKlasse(), QStringList{"Lift"});
    EXPECT_EQ(ClassNames(), (QStringList{"Algemeen", "Lift", "Privé"}));
}

TEST_F(KostKlassenRemap, AClassWithAnyBookingCannotGo) {
    // Lift: 20 and 0, carried over 2. Verwarming: F2 holds 7. Tuin: 40 on F1.
    EXPECT_TRUE(KostKlasseHasBookings(Context.Facturen(), 1));
    // F1 and O1 are the invoices with an amount on Tuin, 40 and 4. The carried-over one has to be
    // cleared too before the class counts as free.
    for (const char* id : {"F1", "O1"}) {
        Context.Facturen().Invoice(id)->KostVerdeling()[3] = {};
    }
    EXPECT_FALSE(KostKlasseHasBookings(Context.Facturen(), 3));
    // +100 on one invoice and -100 on a credit note add up to nothing, yet both are booked.
    Context.Facturen().Invoice("F1")->KostVerdeling()[3] = Currency::FromInt(100);
    Context.Facturen().Invoice("F2")->KostVerdeling()[3] = Currency::FromInt(-100);
    EXPECT_TRUE(Context.Facturen().KostKlasseTotal(3).IsZero());
    EXPECT_TRUE(KostKlasseHasBookings(Context.Facturen(), 3));
    // Changes the name in the invoices' own class list and nowhere else. The check must then throw
    // instead of answering yes or no for a class it cannot be sure of.
    Context.Facturen().KostKlasse()[3] = "Dak";
    EXPECT_THROW(KostKlasseHasBookings(Context.Facturen(), 3), EMervaloError); // Error 241
}
