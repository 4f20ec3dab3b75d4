#include "bank_fixture.h"

#include "Unit_Dagboeken.h"
#include "Unit_MAR.h"
#include "Unit_MainDataEigenaarsDB.h"
#include "Unit_PaymentLineActions.h"

namespace {
// Owner E1's call for funds of -250,00, paid by his bank payment (document 12) on the
// current account; E2 another owner.
class PaymentLinesAndCalls : public BankFixture {
protected:
    void SetUp() override {
        BankFixture::SetUp();
        AddOwner(QStringLiteral("E2"));
        Context.MARList().AddObject(QStringLiteral("550000"),
                                    std::make_unique<TMAR>(QStringLiteral("550000"), QStringLiteral("Bank")));
        Owner->Opvraging().SetOpvraging(Currency::FromCents(-25000));
    }
    TBetalingsInfo* PaidByPayment(int ADocNr) {
        auto line = std::make_unique<TBetalingsInfo>();
        line->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));
        line->SetTypeVerrichting(tBankImport);
        line->SetDocNr(ADocNr);
        line->SetReferentie(QStringLiteral("2025-%1").arg(ADocNr));
        line->SetBedrag(Currency::FromCents(25000));
        TOpvraging& call = Owner->Opvraging();
        call.SetVoldaan(true);
        call.SetReferentie(line->Referentie());
        call.SetDocNr(ADocNr);
        Context.Saved = {};
        return Owner->BetalingsOverzicht().Add(std::move(line));
    }
};

// The payment overview's move and delete open the call whose payment they take from the
// owner; a move refused leaves the call paid and flags nothing.
TEST_F(PaymentLinesAndCalls, AMovedOrDeletedPaymentOpensItsCallAndARefusedMoveDoesNot) {
    const TLineParty from{tpEigenaar, QStringLiteral("E1")};
    TBetalingsInfo* payment = PaidByPayment(12);
    EXPECT_EQ(MovePaymentLine(Context, from, payment, {tpGrootBoekRekening, QStringLiteral("550000")}).Kind,
              TMoveResult::Refused);
    EXPECT_TRUE(Owner->Opvraging().Voldaan());
    EXPECT_EQ(Owner->Opvraging().DocNr(), 12);
    EXPECT_TRUE(Context.Saved.IsEmpty());

    EXPECT_EQ(MovePaymentLine(Context, from, payment, {tpEigenaar, QStringLiteral("E2")}).Kind,
              TMoveResult::Moved);
    EXPECT_FALSE(Owner->Opvraging().Voldaan());
    EXPECT_EQ(Owner->Opvraging().DocNr(), 0);
    EXPECT_TRUE(Context.Saved.Contains(soOpvraging));

    payment = PaidByPayment(13);
    ASSERT_TRUE(DeletePaymentLine(Context, from, payment));
    EXPECT_FALSE(Owner->Opvraging().Voldaan());
    EXPECT_TRUE(Context.Saved.Contains(soOpvraging));

    // Another line of his going leaves a call paid by a payment he still has.
    PaidByPayment(14);
    TBetalingsInfo* other = PaidByPayment(15);
    Owner->Opvraging().SetDocNr(14);
    Context.Saved = {};
    ASSERT_TRUE(DeletePaymentLine(Context, from, other));
    EXPECT_TRUE(Owner->Opvraging().Voldaan());
    EXPECT_FALSE(Context.Saved.Contains(soOpvraging));
}
// A payment that settled E1's call and is then moved to E2, whose it was, leaves its mark
// behind: E1's call is open again and the payment settles E2's call of the same amount.
TEST_F(PaymentLinesAndCalls, AMovedPaymentIsFreeForTheCallOfWhomItGoesTo) {
    TEigenaar* e2 = Context.Eigenaars().Owner(QStringLiteral("E2"));
    e2->Opvraging().SetOpvraging(Currency::FromCents(-25000));
    e2->Opvraging().SetVoldaan(false);
    TBetalingsInfo* payment = PaidByPayment(12);
    Owner->Opvraging().SetVoldaan(false);
    Owner->Opvraging().SetDocNr(0);
    ASSERT_EQ(UpdateOpvragingen(Context), 1);
    ASSERT_TRUE(Owner->Opvraging().Voldaan());
    ASSERT_NE(payment->Afpunting(), 0);
    ASSERT_FALSE(e2->Opvraging().Voldaan());

    ASSERT_EQ(MovePaymentLine(Context, {tpEigenaar, QStringLiteral("E1")}, payment,
                              {tpEigenaar, QStringLiteral("E2")})
                  .Kind,
              TMoveResult::Moved);
    EXPECT_EQ(payment->Afpunting(), 0);
    EXPECT_FALSE(Owner->Opvraging().Voldaan());
    EXPECT_EQ(UpdateOpvragingen(Context), 1);
    EXPECT_TRUE(e2->Opvraging().Voldaan());
    EXPECT_EQ(e2->Opvraging().DocNr(), 12);
    EXPECT_NE(payment->Afpunting(), 0);
    EXPECT_FALSE(Owner->Opvraging().Voldaan()) << "the payment left him";
}
} // namespace
