#include "GTestQt.h"
#include "GeneratedYear.h"
#include "Money.h"
#include "Unit_Dagboeken.h"
#include "Unit_MainDataEigenaarsDB.h"
#include "Unit_OpvragingLogic.h"
#include "Unit_ProgramContext.h"

#include <map>
#include <random>
#include <set>

namespace {
// One owner's call for funds of -250,00 and the payment lines of his overview, to see what
// becomes of the call when the payment that settled it is no longer his.
class CallsAndPayments : public ::testing::Test {
protected:
    TProgramContext Context;

    void SetUp() override {
        AddActiveAssociation(Context, QStringLiteral("Residentie Zonneweide"));
        for (const char* code : {"ZICHT", "SPAAR"}) {
            auto d = std::make_unique<TDagboek>();
            d->SetID(3);
            d->SetDagboek(QString::fromLatin1(code));
            Context.Dagboeken().AddObject(QString::fromLatin1(code), std::move(d));
        }
        auto e = std::make_unique<TEigenaar>(QStringLiteral("E1"));
        e->Opvraging().SetOpvraging(Cents(-25000));
        Context.Eigenaars().AddEigenaar(std::move(e));
        auto other = std::make_unique<TEigenaar>(QStringLiteral("E2"));
        Context.Eigenaars().AddEigenaar(std::move(other));
        Context.ClearSaveOptions();
    }
    TEigenaar& Owner() { return *Context.Eigenaars().Owner(QStringLiteral("E1")); }
    TOpvraging& Call() { return Owner().Opvraging(); }
    // A bank-imported payment of 250,00 in journal AJournal with document number ADocNr.
    TBetalingsInfo* AddPayment(const char* AJournal, int ADocNr) {
        auto line = std::make_unique<TBetalingsInfo>();
        line->SetDagboek(Context.Dagboeken().FindDagBoek(QString::fromLatin1(AJournal)));
        line->SetTypeVerrichting(tBankImport);
        line->SetDocNr(ADocNr);
        line->SetDatum(EncodeDate(2025, 3, 4));
        line->SetReferentie(QStringLiteral("2025-%1").arg(ADocNr));
        line->SetBedrag(Cents(25000));
        TBetalingsInfo* added = line.get();
        Owner().BetalingsOverzicht().Add(std::move(line));
        return added;
    }
    void PaidBy(int ADocNr) {
        Call().SetVoldaan(true);
        Call().SetBetaalDatum(EncodeDate(2025, 3, 4));
        Call().SetReferentie(QStringLiteral("2025-%1").arg(ADocNr));
        Call().SetDocNr(ADocNr);
    }
};

// Which settled calls open again: only one paid by a bank payment that the owner's overview
// no longer holds on the current account. A call marked paid by hand, a call that asks
// nothing and an open call are left as they are, and nothing is flagged for saving.
TEST_F(CallsAndPayments, OnlyACallWhosePaymentIsGoneOpensAgain) {
    struct TCase {
        const char* Name;
        int64_t Asked;
        bool Paid;
        int CallDocNr;
        const char* Journal; // the owner's line with document number 12; nullptr for none
        bool Opens;
    };
    const TCase cases[] = {
        {"paid by its payment, still his", -25000, true, 12, "ZICHT", false},
        {"paid by its payment, gone", -25000, true, 12, nullptr, true},
        {"paid by its payment, only a savings line of that number", -25000, true, 12, "SPAAR", true},
        {"a refund paid out, gone", 25000, true, 12, nullptr, true},
        {"paid by hand", -25000, true, 0, nullptr, false},
        {"nothing asked", 0, true, 12, nullptr, false},
        {"still open", -25000, false, 12, nullptr, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Owner().BetalingsOverzicht().Clear();
        Call().Initialize();
        Call().SetOpvraging(Cents(c.Asked));
        Call().SetInfo(QStringLiteral("Werkkapitaal"));
        if (c.CallDocNr) {
            PaidBy(c.CallDocNr);
        }
        Call().SetVoldaan(c.Paid);
        if (c.Journal) {
            AddPayment(c.Journal, 12);
        }
        Context.ClearSaveOptions();
        const TOpvraging before = Call();

        EXPECT_EQ(ReopenOpvragingenWithoutPayment(Context), c.Opens ? 1 : 0);
        EXPECT_EQ(Context.SaveOptions().Contains(soOpvraging), c.Opens);
        EXPECT_EQ(Call().Opvraging(), before.Opvraging());
        EXPECT_EQ(Call().Info(), QStringLiteral("Werkkapitaal"));
        if (c.Opens) {
            EXPECT_FALSE(Call().Voldaan());
            EXPECT_EQ(Call().BetaalDatum(), 0);
            EXPECT_TRUE(Call().Referentie().isEmpty());
            EXPECT_EQ(Call().DocNr(), 0);
            EXPECT_EQ(VoldaanText(Call()), QStringLiteral("FALSE"));
        } else {
            EXPECT_EQ(Call().Voldaan(), before.Voldaan());
            EXPECT_EQ(Call().BetaalDatum(), before.BetaalDatum());
            EXPECT_EQ(Call().Referentie(), before.Referentie());
            EXPECT_EQ(Call().DocNr(), before.DocNr());
        }
    }
}

// "Check for updates" on a call whose payment went: it opens again and counts as brought up
// to date; another payment of the call in the owner's overview settles it straight away,
// once.
TEST_F(CallsAndPayments, CheckForUpdatesOpensACallWhosePaymentWentAndSettlesItByAnother) {
    PaidBy(12);
    EXPECT_EQ(UpdateOpvragingen(Context), 1);
    EXPECT_FALSE(Call().Voldaan());
    EXPECT_TRUE(Context.SaveOptions().Contains(soOpvraging));
    EXPECT_EQ(OpvragingUpdatesMessage(1), QStringLiteral("Er werden 1 opvragingen bijgewerkt"));

    PaidBy(12);
    AddPayment("ZICHT", 20);
    Context.ClearSaveOptions();
    EXPECT_EQ(UpdateOpvragingen(Context), 1);
    EXPECT_TRUE(Call().Voldaan());
    EXPECT_EQ(Call().DocNr(), 20);
    EXPECT_EQ(Call().Referentie(), QStringLiteral("2025-20"));
    EXPECT_TRUE(Context.SaveOptions().Contains(soOpvraging));

    Context.ClearSaveOptions();
    EXPECT_EQ(UpdateOpvragingen(Context), 0);
    EXPECT_FALSE(Context.SaveOptions().Contains(soOpvraging));
}

} // namespace

namespace {
// Owner E1 asked 250,00 a quarter, his bank payments coming in before, between and after the
// calls, and the calls brought up to date with them ("Check for updates" and "Update
// Balansen" run the one rule). Each step of a walk is one letter:
//   C  "Clear All" and the next quarter's call of 250,00
//   P  a bank payment of 250,00 on the current account (each its own document number)
//   Q  a bank payment of 249,99
//   U  the calls brought up to date
//   T  "Toggle Voldaan" on his call
//   L  the call's payment unmarked, as a workbook saved before payments were marked has it
//   N  "Nieuwe Opvraging" of 250,00 alone, over the current call, without "Clear All"
//   O  the books as an earlier version wrote them, every payment unmarked, and loaded: every
//      payment in them is taken as used
//   E  a bank payment of 250,00 dated before every other one, as a statement imported late
class QuarterlyCalls : public CallsAndPayments {
protected:
    int FNextDocNr = 30;
    TDate FNextDay = EncodeDate(2025, 1, 8);

    void Pay(int64_t ACents, TDate ADay = 0) {
        auto line = std::make_unique<TBetalingsInfo>();
        line->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));
        line->SetTypeVerrichting(tBankImport);
        line->SetDocNr(FNextDocNr);
        line->SetDatum(ADay ? ADay : FNextDay);
        line->SetReferentie(QStringLiteral("2025-%1").arg(FNextDocNr));
        line->SetBedrag(Cents(ACents));
        Owner().BetalingsOverzicht().Add(std::move(line));
        ++FNextDocNr;
        FNextDay += 40;
    }
    void Step(char AStep) {
        switch (AStep) {
        case 'C':
            ClearAllOpvragingen(Context);
            Step('N');
            break;
        case 'P':
            Pay(25000);
            break;
        case 'Q':
            Pay(24999);
            break;
        case 'U':
            UpdateOpvragingen(Context);
            break;
        case 'T':
            ToggleVoldaan(Context, Owner());
            break;
        case 'N':
            ApplyNewOpvraging(Context, {{QStringLiteral("E1"), Cents(25000)}},
                              QStringLiteral("Werkkapitaal"));
            break;
        case 'E':
            Pay(25000, EncodeDate(2024, 12, 1));
            break;
        case 'O':
            for (const auto& line : Owner().BetalingsOverzicht())
                line->SetAfpunting(0);
            TakeEarlierPaymentsAsUsed(Context);
            break;
        case 'L':
            ASSERT_NE(OpvragingPayment(Owner()), nullptr);
            OpvragingPayment(Owner())->SetAfpunting(0);
            break;
        default:
            FAIL() << AStep;
        }
    }
};
} // namespace

// What becomes of the current call after each walk, worked out by hand: a payment settles
// at most one call, whenever it came in; a call taken back to open lets its payment go; a
// call marked paid by hand takes no payment, which is then there for the next call. Through
// every walk: each marked payment carries a number of its own that no other reconciliation
// holds (E2's split line keeps 7), the current call names a marked payment of its amount
// when it is paid by one, and a payment no call names (in this walk's history) is unmarked.
TEST_F(QuarterlyCalls, APaymentSettlesOneCallWhateverItsDate) {
    struct TCase {
        const char* Walk;
        bool Paid;  // the current call at the end
        int Marked; // payments carrying a reconciliation number at the end
        bool ByBank;
    };
    const TCase cases[] = {
        {"PCU", true, 1, true},        // paid ahead of the call
        {"CUPU", true, 1, true},       // open, then paid
        {"CPUCU", false, 1, false},    // one payment, two calls
        {"CPUCUU", false, 1, false},   // asked again changes nothing
        {"CPUCUPU", true, 2, true},    // the second call by the second payment
        {"PPCUCU", true, 2, true},     // both paid ahead
        {"CPUCUCU", false, 1, false},  // three calls, one payment
        {"PCUCPUCU", false, 2, false}, // a payment between each pair, one short
        {"CQU", false, 0, false},      // another amount is no payment of it
        {"CQPU", true, 1, true},       // the right amount behind another
        {"CPUT", false, 0, false},     // taken back to open: the payment is free
        {"CPUTU", true, 1, true},      // ... and settles it again
        {"CPUTCU", true, 1, true},     // ... or the next call
        {"CPUTT", true, 1, true},      // ... and marked paid again takes it back
        {"CPUTTCU", false, 1, false},  // ... so that it settles no next call
        {"CPUTTCPU", true, 2, true},   // ... which the next payment settles
        {"CPUCEU", true, 2, true},     // a payment booked late settles the call, whatever its date
        {"CTPUCU", true, 1, true},     // paid by hand: the payment waits for the next call
        {"CTPU", true, 0, false},      // paid by hand stays, without a payment
        {"CPULUCU", false, 1, false},  // an old unmarked settlement is marked, not taken twice
        {"CPULCU", false, 1, false},   // ... also when "Clear All" forgets it first
        {"CPUNU", false, 1, false},    // a new call over a paid one keeps its payment from it
        {"CPULNU", false, 1, false},   // ... also one settled before payments were marked
        {"CPUNPU", true, 2, true},     // ... and the next payment settles it
        // Books of an earlier version: three calls paid by three payments, none marked.
        {"CPUCPUCPUOCU", false, 3, false}, // the earlier payments settle no fourth call
        {"CPUCPUCPUONU", false, 3, false}, // ... neither by a new call alone
        {"CPUCPUCPUOCPU", true, 4, true},  // a fourth payment does
        {"CPUCPUCPUOU", true, 3, true},    // the current call keeps its own payment
        {"CPUCPUCOU", false, 2, false},    // behind at the upgrade: his old payments pay no more
        {"CPUCPUCOPU", true, 3, true},     // ... his next one does
        {"PPPCUCUOCU", false, 3, false},   // paid ahead: such books cannot tell, it is settled by hand
    };
    auto split = std::make_unique<TBetalingsInfo>();
    split->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));
    split->SetTypeVerrichting(tVerdeling);
    split->SetAfpunting(7);
    split->SetBedrag(Cents(1000));
    TBetalingsInfo* splitLine =
        Context.Eigenaars().Owner(QStringLiteral("E2"))->BetalingsOverzicht().Add(std::move(split));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Walk);
        Owner().BetalingsOverzicht().Clear();
        Call().Initialize();
        std::set<int> named; // the payments the walk's calls were settled by
        for (const char* s = c.Walk; *s; ++s) {
            Step(*s);
            if (Call().Voldaan() && Call().DocNr() != 0) named.insert(Call().DocNr());
            if (*s == 'O') {
                for (const auto& line : Owner().BetalingsOverzicht())
                    named.insert(line->DocNr()); // each may have settled a call cleared since
            }
        }
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(Call().Voldaan(), c.Paid);
        std::set<int> numbers;
        int marked = 0;
        for (const auto& line : Owner().BetalingsOverzicht()) {
            if (line->Afpunting() == 0) {
                continue;
            }
            ++marked;
            EXPECT_TRUE(named.count(line->DocNr())) << "only a payment that settled a call is marked";
            EXPECT_NE(line->Afpunting(), 7);
            EXPECT_TRUE(numbers.insert(line->Afpunting()).second) << "a number of its own";
        }
        EXPECT_EQ(marked, c.Marked);
        const TBetalingsInfo* payment = OpvragingPayment(Owner());
        EXPECT_EQ(payment != nullptr, c.ByBank);
        if (payment) {
            EXPECT_NE(payment->Afpunting(), 0);
            EXPECT_EQ(payment->Bedrag(), -Call().Opvraging());
        }
        EXPECT_EQ(splitLine->Afpunting(), 7);
    }
}

// A settlement marks the payment line and flags the payment overview for saving, or the mark
// would not outlive a restart; taking the call back to open by hand does the same for the
// line it frees. A check that changes nothing flags nothing.
TEST_F(QuarterlyCalls, AMarkGivenOrTakenIsSaved) {
    Step('C');
    Step('P');
    Context.ClearSaveOptions();
    EXPECT_EQ(UpdateOpvragingen(Context), 1);
    EXPECT_TRUE(Context.SaveOptions().Contains(soBetalingsOverzicht));
    EXPECT_TRUE(Context.SaveOptions().Contains(soOpvraging));
    Context.ClearSaveOptions();
    EXPECT_EQ(UpdateOpvragingen(Context), 0);
    EXPECT_TRUE(Context.SaveOptions().IsEmpty());
    ASSERT_TRUE(ToggleVoldaan(Context, Owner()));
    EXPECT_TRUE(Context.SaveOptions().Contains(soBetalingsOverzicht));
    EXPECT_EQ(Call().DocNr(), 0);
    EXPECT_TRUE(Call().Referentie().isEmpty());
    // Marked paid again: it takes back the payment it let go, marked and saved once more.
    Context.ClearSaveOptions();
    ASSERT_TRUE(ToggleVoldaan(Context, Owner()));
    EXPECT_TRUE(Call().Voldaan());
    EXPECT_EQ(Call().DocNr(), 30);
    EXPECT_TRUE(Context.SaveOptions().Contains(soBetalingsOverzicht));
    EXPECT_NE(Owner().BetalingsInfo(Owner().BetalingsOverzicht().Count() - 1)->Afpunting(), 0);
    // Marked paid by hand after a restart (the call no longer knows what it let go): no
    // payment is named or marked.
    ASSERT_TRUE(ToggleVoldaan(Context, Owner()));
    Call().SetFreedDocNr(0);
    Context.ClearSaveOptions();
    ASSERT_TRUE(ToggleVoldaan(Context, Owner()));
    EXPECT_TRUE(Call().Voldaan());
    EXPECT_EQ(Call().DocNr(), 0);
    EXPECT_FALSE(Context.SaveOptions().Contains(soBetalingsOverzicht));
    EXPECT_EQ(Owner().BetalingsInfo(Owner().BetalingsOverzicht().Count() - 1)->Afpunting(), 0);
}

namespace {
// Many owners, small calls of both signs and payments of the same few amounts, in a seeded
// walk of every road that settles or frees a call; a model of its own keeps which payment
// each owner's calls used, and the books must agree with it after every step.
class CallsWalk : public ::testing::Test {
protected:
    struct TOwnerModel {
        std::map<int, Currency> Payments; // document number -> amount
        std::set<int> Used;               // the payments a call took
        Currency Asked;
        bool Paid = true;
        int By = 0;    // the payment the current call names
        int Freed = 0; // the payment the current call let go, until it changes otherwise
    };
    TProgramContext Context;
    std::vector<TOwnerModel> Model;
    std::mt19937 Random;
    int NextDocNr = 1;
    std::string Steps;

    void SetUp() override {
        AddActiveAssociation(Context, QStringLiteral("Residentie Zonneweide"));
        auto d = std::make_unique<TDagboek>();
        d->SetID(3);
        d->SetDagboek(QStringLiteral("ZICHT"));
        Context.Dagboeken().AddObject(QStringLiteral("ZICHT"), std::move(d));
    }
    QString ID(size_t AIndex) const { return QStringLiteral("E%1").arg(AIndex + 100); }
    TEigenaar& Owner(size_t AIndex) { return *Context.Eigenaars().Owner(ID(AIndex)); }
    Currency SmallAmount() {
        const int cents = int(Random() % 3) + 1; // 0,01 to 0,03: payments of one amount abound
        return Cents(Random() % 2 ? cents : -cents);
    }
    // The model's own reading of the rule: the first free payment of the opposite amount,
    // by date and then number (the dates are drawn, so any order of imports).
    std::map<int, TDate> Dates;
    int FreePayment(const TOwnerModel& AOwner) const {
        int best = 0;
        for (const auto& [doc, amount] : AOwner.Payments) {
            if (amount != -AOwner.Asked || AOwner.Used.count(doc)) continue;
            if (!best || Dates.at(doc) < Dates.at(best) || (Dates.at(doc) == Dates.at(best) && doc < best)) {
                best = doc;
            }
        }
        return best;
    }

    void Step() {
        const size_t o = Random() % Model.size();
        TOwnerModel& m = Model[o];
        TEigenaar& e = Owner(o);
        switch (Random() % 9) {
        case 0: { // "Clear All", then a new call for everyone
            Steps += 'C';
            ClearAllOpvragingen(Context);
            for (TOwnerModel& each : Model) {
                each.Asked = Currency();
                each.Paid = true;
                each.By = each.Freed = 0;
            }
            [[fallthrough]];
        }
        case 1: { // "Nieuwe Opvraging" for everyone
            Steps += 'N';
            std::vector<TOpvragingShare> shares;
            for (size_t i = 0; i < Model.size(); ++i) {
                const Currency asked = Random() % 5 == 0 ? Currency() : SmallAmount();
                shares.push_back({ID(i), asked});
                Model[i].Asked = -asked;
                Model[i].Paid = asked.IsZero();
                Model[i].By = Model[i].Freed = 0;
            }
            ApplyNewOpvraging(Context, shares, QStringLiteral("Werkkapitaal"));
            break;
        }
        case 2:
        case 3: { // a payment of one owner, dated anywhere in the year
            Steps += 'P';
            const Currency amount = Random() % 4 == 0 ? SmallAmount() : -m.Asked;
            if (amount.IsZero()) break;
            auto line = std::make_unique<TBetalingsInfo>();
            line->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));
            line->SetTypeVerrichting(tBankImport);
            line->SetDocNr(NextDocNr);
            Dates[NextDocNr] = EncodeDate(2025, 1, 1) + double(Random() % 365);
            line->SetDatum(Dates[NextDocNr]);
            line->SetBedrag(amount);
            e.BetalingsOverzicht().Add(std::move(line));
            m.Payments[NextDocNr++] = amount;
            break;
        }
        case 4: // "Check for updates" / "Update Balansen"
            Steps += 'U';
            UpdateOpvragingen(Context);
            for (TOwnerModel& each : Model) {
                if (each.By && !each.Payments.count(each.By)) {
                    each.Paid = false; // its payment went
                    each.By = 0;
                }
                if (!each.Paid && !each.Asked.IsZero()) {
                    if (const int doc = FreePayment(each)) {
                        each.Paid = true;
                        each.By = doc;
                        each.Freed = 0;
                        each.Used.insert(doc);
                    }
                }
            }
            break;
        case 5:
        case 6: // "Toggle Voldaan", often twice in a row
            Steps += 'T';
            ToggleVoldaan(Context, e);
            if (m.Asked.IsZero()) break;
            if (m.Paid) {
                if (m.By) m.Used.erase(m.By);
                m.Freed = m.By;
                m.By = 0;
                m.Paid = false;
            } else {
                m.Paid = true;
                if (m.Freed && !m.Used.count(m.Freed) && m.Payments.count(m.Freed) &&
                    m.Payments[m.Freed] == -m.Asked) {
                    m.By = m.Freed;
                    m.Used.insert(m.By);
                }
                m.Freed = 0;
            }
            break;
        case 7: { // a payment deleted
            Steps += 'D';
            if (m.Payments.empty()) break;
            auto it = m.Payments.begin();
            std::advance(it, Random() % m.Payments.size());
            const int doc = it->first;
            for (int i = 0; i < e.BetalingsOverzicht().Count(); ++i) {
                if (e.BetalingsInfo(i)->DocNr() == doc) e.BetalingsOverzicht().Delete(i);
            }
            m.Payments.erase(it);
            m.Used.erase(doc);
            break;
        }
        case 8: // saved and read again, or read as books of an earlier version
            if (Random() % 3) {
                Steps += 'R';
                for (size_t i = 0; i < Model.size(); ++i) {
                    Owner(i).Opvraging().SetFreedDocNr(0); // the call as the table stores it
                    Model[i].Freed = 0;
                }
            } else {
                Steps += 'O';
                for (size_t i = 0; i < Model.size(); ++i) {
                    for (const auto& line : Owner(i).BetalingsOverzicht())
                        line->SetAfpunting(0);
                    Owner(i).Opvraging().SetFreedDocNr(0);
                    Model[i].Freed = 0;
                    for (const auto& [doc, amount] : Model[i].Payments)
                        Model[i].Used.insert(doc);
                }
                TakeEarlierPaymentsAsUsed(Context);
            }
            break;
        }
    }

    void ExpectAgrees() {
        std::set<int> named;
        for (size_t i = 0; i < Model.size(); ++i) {
            const TOwnerModel& m = Model[i];
            const TEigenaar& e = Owner(i);
            SCOPED_TRACE(ID(i).toStdString());
            const TOpvraging& call = e.Opvraging();
            ASSERT_EQ(call.Opvraging(), m.Asked);
            ASSERT_EQ(call.Voldaan(), m.Paid);
            ASSERT_EQ(call.Voldaan() ? call.DocNr() : 0, m.By);
            if (m.By) {
                ASSERT_TRUE(named.insert(m.By).second) << "a payment named by two calls";
            }
            std::set<int> marked;
            for (const auto& line : e.BetalingsOverzicht()) {
                if (line->Afpunting() != 0) marked.insert(line->DocNr());
                if (line->DocNr() == m.By) {
                    ASSERT_EQ(line->Bedrag(), -m.Asked) << "a call is paid by its opposite amount";
                }
            }
            ASSERT_EQ(marked, m.Used) << "the payments taken are those the calls took";
        }
    }
};
} // namespace

TEST_F(CallsWalk, EveryOwnersPaymentsSettleAtMostOneCallEach) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        Random.seed(seed);
        Context.Eigenaars().Clear();
        Model.assign(2 + Random() % 29, TOwnerModel());
        for (size_t i = 0; i < Model.size(); ++i) {
            Context.Eigenaars().AddEigenaar(std::make_unique<TEigenaar>(ID(i)));
        }
        Steps.clear();
        Dates.clear();
        for (int step = 0; step < 80; ++step) {
            Step();
            ExpectAgrees();
            if (HasFatalFailure()) {
                ADD_FAILURE() << "seed " << seed << ", steps " << Steps;
                return;
            }
        }
    }
}
