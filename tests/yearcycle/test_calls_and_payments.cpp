#include "GTestQt.h"
#include "GeneratedYear.h"
#include "Money.h"
#include "Unit_Dagboeken.h"
#include "Unit_MainDataEigenaarsDB.h"
#include "Unit_OpvragingLogic.h"
#include "Unit_ProgramContext.h"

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
