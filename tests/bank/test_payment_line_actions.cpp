/*
 * Tests the deletion, mismatch texts and moves of payment lines over the lists of two owners, a
 * supplier and a ledger account, and the cutting of shares to whole cents. The line tests put
 * lines straight into those lists or book a transfer, call one action with the party that is
 * selected, and then read back the lists and Context.Saved. Lines are handled by raw pointer while
 * their list owns them, so a pointer passed to a successful delete must not be used afterwards.
 * The cent tests need no fixture and compare hand-worked and random shares with their total.
 */
#include "bank_fixture.h"

#include "Unit_Bookings.h"
#include "Unit_CentShares.h"
#include "Unit_Dagboeken.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_MAR.h"
#include "Unit_PaymentLineActions.h"

#include <random>

namespace {
class PaymentLineActions : public BankFixture {
protected:
    // The base set-up has to run first, since the second owner and the ledger account 550000 are
    // added to what it prepares. The title given here returns literally in the mismatch text
    // expected further down.
    void SetUp() override {
        BankFixture::SetUp();
        Owner2 = AddOwner(QStringLiteral("E2"));
        Owner2->SetTitel(QStringLiteral("Mevr. Janssens"));
        Context.MARList().AddObject(QStringLiteral("550000"),
                                    std::make_unique<TMAR>(QStringLiteral("550000"), QStringLiteral("Bank")));
    }
    // Builds a line and hands its ownership to AList; the returned pointer serves for as long as a
    // list still holds that line. The journal is DV unless the test sets another one afterwards.
    // ACents is signed: 1234 stands for 12,34.
    TBetalingsInfo* Line(TBetalingsOverzicht& AList, int ACents, int ADocNr, TTypeVerrichting AType,
                         const QString& ARef = QString()) {
        auto line = std::make_unique<TBetalingsInfo>();
        line->SetDagboek(Context.Dagboeken().FindDagBoek(4, QStringLiteral("DV")));
        line->SetBedrag(Currency::FromCents(ACents));
        line->SetDocNr(ADocNr);
        line->SetTypeVerrichting(AType);
        line->SetReferentie(ARef);
        return AList.Add(std::move(line));
    }
    // A split of 100 over the two owners, as 60 and 40, with its counter line.
    std::array<TBetalingsInfo*, 3> Split(int ADocNr) {
        // Because two splits share this text, the document number is what tells their lines apart.
        const QString ref = QStringLiteral("Verdeling SCHILD: 100,00"); // the same for every split of 100
        // The three amounts add up to zero: -100,00 + 60,00 + 40,00. The order supplier, E1, E2
        // must match the parties array of the split test, which uses one index for both.
        return {Line(*Supplier->BetalingsOverzicht(), -10000, ADocNr, tVerdeling, ref),
                Line(Owner->BetalingsOverzicht(), 6000, ADocNr, tVerdeling, ref),
                Line(Owner2->BetalingsOverzicht(), 4000, ADocNr, tVerdeling, ref)};
    }
    // Lines in ledger accounts are not counted.
    int Lines() const {
        return Owner->BetalingsOverzicht().Count() + Owner2->BetalingsOverzicht().Count() +
               Supplier->BetalingsOverzicht()->Count();
    }
    TEigenaar* Owner2 = nullptr;
};
} // namespace

TEST_F(PaymentLineActions, DeletingAnyLineOfASplitRemovesThatSplitOnly) {
    const TLineParty parties[] = {{tpLeverancier, QStringLiteral("7")},
                                  {tpEigenaar, QStringLiteral("E1")},
                                  {tpEigenaar, QStringLiteral("E2")}};
    // Each round deletes through a different line of the split. The lists are cleared first
    // because the previous round leaves the three lines of document 6 behind.
    for (int which = 0; which < 3; ++which) {
        Owner->BetalingsOverzicht().Clear();
        Owner2->BetalingsOverzicht().Clear();
        Supplier->BetalingsOverzicht()->Clear();
        const auto first = Split(5);
        Split(6);
        ASSERT_TRUE(DeletePaymentLine(Context, parties[which], first[which])) << which;
        // Two splits make six lines; deleting one split leaves three. The loop below then checks
        // that these are one per list, all of document 6, so no half of document 5 remains.
        EXPECT_EQ(Lines(), 3) << which;
        for (const TBetalingsOverzicht* list :
             {&Owner->BetalingsOverzicht(), &Owner2->BetalingsOverzicht(), Supplier->BetalingsOverzicht()}) {
            ASSERT_EQ(list->Count(), 1) << which;
            EXPECT_EQ(list->BetalingsInfo(0)->DocNr(), 6) << which;
        }
    }
}

TEST_F(PaymentLineActions, ATransferGoesWithItsCounterLineAndAnEmptyLedgerAccountGoes) {
    TInterneOverboekingValues v;
    v.BoekDatum = EncodeDate(2025, 3, 1);
    v.Van = {tpEigenaar, QStringLiteral("E1")};
    v.Naar = {tpGrootBoekRekening, QStringLiteral("550000")};
    v.Bedrag = Currency::FromCents(5000);
    v.DocNr = 2;
    BookInterneOverboeking(Context, v);
    v.DocNr = 3;
    v.Naar = {tpEigenaar, QStringLiteral("E2")};
    BookInterneOverboeking(Context, v);
    // Document 3 runs from owner to owner, so document 2 alone has made a ledger account.
    ASSERT_EQ(Context.GrootBoekList().Count(), 1);

    // From the ledger side: its last line takes the account along, and the owner's half goes.
    const TBetalingsInfo* ledgerLine =
        Context.GrootBoekList().BetalingsInfo(0)->BetalingsOverzicht().BetalingsInfo(0);
    ASSERT_TRUE(DeletePaymentLine(Context, {tpGrootBoekRekening, QStringLiteral("550000")}, ledgerLine));
    EXPECT_EQ(Context.GrootBoekList().Count(), 0);
    // E1 held a half of both transfers; the half of document 2 went with the ledger line and
    // document 3 stays.
    ASSERT_EQ(Owner->BetalingsOverzicht().Count(), 1);
    EXPECT_EQ(Owner->BetalingsInfo(0)->DocNr(), 3);

    // From the owner's side: the other owner's half goes.
    ASSERT_TRUE(DeletePaymentLine(Context, {tpEigenaar, QStringLiteral("E1")}, Owner->BetalingsInfo(0)));
    EXPECT_EQ(Owner->BetalingsOverzicht().Count(), 0);
    EXPECT_EQ(Owner2->BetalingsOverzicht().Count(), 0);
    EXPECT_TRUE(Context.Saved.Contains(soBetalingsOverzicht));
}

TEST_F(PaymentLineActions, ALineOfAnotherPartyIsAMismatchAndStays) {
    TBetalingsInfo* line = Line(Owner->BetalingsOverzicht(), 1234, 1, tManueel);
    line->SetNaam(QStringLiteral("Dhr. Peeters Jan"));
    const TLineParty other{tpEigenaar, QStringLiteral("E2")};
    // The line is in E1's list while E2 is passed as its party, so the delete returns false and
    // the pointer stays valid for the checks below.
    EXPECT_FALSE(DeletePaymentLine(Context, other, line));
    EXPECT_EQ(Owner->BetalingsOverzicht().Count(), 1);
    EXPECT_EQ(DeleteMismatchText(Context, other, *line),
              QStringLiteral("Mismatch: Transactie werd toegewezen aan Dhr. Peeters Jan\r maar Mevr. "
                             "Janssens is geselecteerd!"));
    EXPECT_EQ(DeleteQuestion(Context, {tpEigenaar, QStringLiteral("E1")}, *line),
              QStringLiteral("Dhr. Peeters Jan - Dagboek DV, Bedrag 12,34 verwijderen?"));
    EXPECT_TRUE(DeletePaymentLine(Context, {tpEigenaar, QStringLiteral("E1")}, line));
    EXPECT_EQ(Owner->BetalingsOverzicht().Count(), 0);
}

TEST_F(PaymentLineActions, MovingALine) {
    auto other = std::make_unique<TLeverancier>(QStringLiteral("8"), QStringLiteral("DAK"));
    other->SetNaam(QStringLiteral("Dakwerken NV"));
    Context.Leveranciers().AddLeverancier(std::move(other));
    const TLineParty e1{tpEigenaar, QStringLiteral("E1")}, e2{tpEigenaar, QStringLiteral("E2")};
    const TLineParty schild{tpLeverancier, QStringLiteral("7")}, dak{tpLeverancier, QStringLiteral("8")};
    TBetalingsInfo* bank = Line(Owner->BetalingsOverzicht(), 2500, 4, tBankImport);
    bank->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));

    // A move to the party that already has the line changes nothing and marks nothing for saving.
    EXPECT_EQ(MovePaymentLine(Context, e1, bank, e1).Kind, TMoveResult::Nothing);
    EXPECT_EQ(Owner->BetalingsOverzicht().Count(), 1);
    EXPECT_TRUE(Context.Saved.IsEmpty());
    EXPECT_EQ(MovePaymentLine(Context, e1, bank, {tpGrootBoekRekening, QStringLiteral("550000")}).Kind,
              TMoveResult::Refused);
    ASSERT_EQ(MovePaymentLine(Context, e1, bank, e2).Kind, TMoveResult::Moved);
    EXPECT_EQ(Owner->BetalingsOverzicht().Count(), 0);
    ASSERT_EQ(Owner2->BetalingsOverzicht().Count(), 1);
    // The same object changes lists, so pointers to the line survive a move.
    EXPECT_EQ(Owner2->BetalingsInfo(0), bank);
    EXPECT_TRUE(Context.Saved.Contains(soBetalingsOverzicht));

    // A manual line moved is saved too.
    Context.Saved = {};
    TBetalingsInfo* manual = Line(Owner2->BetalingsOverzicht(), 100, 9, tManueel);
    manual->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));
    ASSERT_EQ(MovePaymentLine(Context, e2, manual, e1).Kind, TMoveResult::Moved);
    EXPECT_TRUE(Context.Saved.Contains(soBetalingsOverzicht));

    auto invoice = std::make_unique<TFactuur>();
    invoice->SetFactuurID(QStringLiteral("F1"));
    invoice->SetLeverancierID(QStringLiteral("7"));
    Context.Facturen().AddFactuur(QStringLiteral("F1"), std::move(invoice));
    // The reference F1 equals the key of the invoice added above, which ties this line to it.
    TBetalingsInfo* inv = Line(*Supplier->BetalingsOverzicht(), -30000, 1, tInvoice, QStringLiteral("F1"));
    inv->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("FA")));
    const TMoveResult toOwner = MovePaymentLine(Context, schild, inv, e1);
    EXPECT_EQ(toOwner.Kind, TMoveResult::Refused);
    EXPECT_EQ(toOwner.Message,
              QStringLiteral("Error 781: facturen kunnen enkel tussen leveranciers worden getransfereerd"));
    // Moving an invoice line also rewrites the supplier's name on the line and the supplier ID in
    // the invoice itself, so the invoices must be saved as well.
    ASSERT_EQ(MovePaymentLine(Context, schild, inv, dak).Kind, TMoveResult::Moved);
    EXPECT_EQ(inv->Naam(), QStringLiteral("Dakwerken NV"));
    EXPECT_EQ(Context.Facturen().Factuur(Context.Facturen().FindIndex(QStringLiteral("F1")))->LeverancierID(),
              QStringLiteral("8"));
    EXPECT_TRUE(Context.Saved.Contains(soFacturen));
    EXPECT_EQ(Supplier->BetalingsOverzicht()->Count(), 0);

    // The line type decides the refusal here: E1 to E2 is a move that the bank line was allowed to
    // make.
    TBetalingsInfo* opening = Line(Owner->BetalingsOverzicht(), 0, 0, tOverdracht);
    EXPECT_EQ(MovePaymentLine(Context, e1, opening, e2).Message,
              QStringLiteral("Overdracht van vorig boekjaar kan niet worden getransfereerd"));
}

// Shares cut to the cent with the cents left to the largest rests: worked by hand, then
// any shares of four decimals that add up to a total in cents.
TEST(SharesInCents, EveryPartInCentsAndTheirSumTheTotal) {
    // A cent is 100 units. In the first case the rests below the cent are 57, 21, 21, 66, 35 and
    // 0, together 200, so two cents are left; they go to the rests 66 and 57, giving 2866700 and
    // 3732100.
    const struct {
        int64_t Total;
        std::vector<int64_t> Shares, Parts; // in 1/10000
    } cases[] = {
        // 1.500,00 by a key of six owners: each rounds to its cent, nothing left.
        {15000000,
         {3732057, 2134021, 2134021, 2866666, 2133235, 2000000},
         {3732100, 2134000, 2134000, 2866700, 2133200, 2000000}},
        // Two cents left after the cut: to the first two of the three equal rests, none
        // off the largest share.
        {15000000, {3732057, 3732057, 3732057, 3803829}, {3732100, 3732100, 3732000, 3803800}},
        {500000, {166666, 166666, 166668}, {166700, 166600, 166700}},
        {-1000000, {-333333, -333333, -333334}, {-333300, -333300, -333400}},
        {1000000, {0, 1000000, 0}, {0, 1000000, 0}},
        {0, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<Currency> shares;
        for (int64_t s : c.Shares)
            shares.push_back(Currency::FromUnits(s));
        std::vector<int64_t> parts;
        for (Currency p : SharesInCents(Currency::FromUnits(c.Total), shares))
            parts.push_back(p.Units());
        // Comparing whole vectors also checks the number of parts and their order.
        EXPECT_EQ(parts, c.Parts) << c.Total;
    }
    // The fixed seed gives the same 500 rounds on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        const int n = 1 + int(random() % 9);
        // Totals run from -5.000,00 to 14.999,99. The cast comes before the subtraction so that it
        // is done on signed values.
        const int64_t total = int64_t(random() % 2000000) - 500000; // cents
        std::vector<Currency> shares;
        int64_t left = total * 100;
        for (int i = 0; i + 1 < n; ++i) {
            // An even part of what is left, shifted by at most 1000 units (ten cents) either way,
            // which gives rests of four decimals.
            const int64_t s = left / (n - i) + int64_t(random() % 2001) - 1000;
            shares.push_back(Currency::FromUnits(s));
            left -= s;
        }
        // The last share takes the remainder, so the shares add up exactly to the total; with n =
        // 1 it is the total itself.
        shares.push_back(Currency::FromUnits(left));
        Currency sum;
        for (Currency p : SharesInCents(Currency::FromCents(total), shares)) {
            // Holds for negative parts too, as the remainder of a whole number of cents is zero
            // whatever its sign.
            EXPECT_EQ(p.Units() % 100, 0);
            sum += p;
        }
        EXPECT_EQ(sum, Currency::FromCents(total));
    }
}
