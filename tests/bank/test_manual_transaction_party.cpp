#include "bank_fixture.h"

#include "Form_BankVerrichting.h"
#include "Form_RekeningOverzicht.h"
#include "Unit_BankVerrichting.h"
#include "Unit_RekeningOverzicht.h"

#include <QLineEdit>

namespace {
// A manual current-account transaction of 50,00 from account BE12345678901234, booked on
// owner E2, who shares that account with E1 (a couple with a lot each); E1 comes first in
// the list, so the account alone names E1.
class ManualTransactionParty : public BankFixture {
protected:
    void SetUp() override {
        BankFixture::SetUp();
        Owner2 = AddOwner(QStringLiteral("E2"));
        Owner2->SetTitel(QStringLiteral("Mevr. Peeters An"));
        Owner2->SetRekeningNummer(1, QStringLiteral("BE12345678901234"));
        V = AddTransaction(tZichtRekening, QStringLiteral("M-1"), 50, tManueel, EncodeDate(2025, 4, 1),
                           QStringLiteral("BE12345678901234"));
        EXPECT_TRUE(AddVerrichtingToTegenpartij(Context, tpEigenaar, QStringLiteral("E2"), *V, "ZICHT"));
        Context.Saved = {};
    }
    // The lines of V in the owners' and the supplier's lists, as "E1 E2 SCHILD" counts.
    QString Holders() const {
        auto count = [this](const TBetalingsOverzicht& AList) {
            int n = 0;
            for (const auto& line : AList)
                n += line->Referentie() == V->Referentie() ? 1 : 0;
            return QString::number(n);
        };
        return count(Owner->BetalingsOverzicht()) + QLatin1Char(' ') + count(Owner2->BetalingsOverzicht()) +
               QLatin1Char(' ') + count(*Supplier->BetalingsOverzicht());
    }
    TEigenaar* Owner2 = nullptr;
    TVerrichting* V = nullptr;
};
} // namespace

// The edit's party takes the linked line: another owner or a supplier (by its short
// reference) gets it; the same owner, an unknown ID or no party leave it where it is.
TEST_F(ManualTransactionParty, TheLinkedLineGoesToThePartyTheEditNames) {
    struct TCase {
        TCharacter Kind;
        const char* ID;
        const char* Holders;
    } cases[] = {{tpEigenaar, "E2", "0 1 0"},        {tpEigenaar, "E1", "1 0 0"},
                 {tpLeverancier, "SCHILD", "0 0 1"}, {tpLeverancier, "schild", "0 0 1"},
                 {tpEigenaar, "E9", "0 1 0"},        {tpLeverancier, "7", "0 1 0"},
                 {tpOnbekend, "", "0 1 0"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ID);
        const TGekoppeldeVerrichting linked = FindGekoppeldeVerrichting(Context, tZichtRekening, *V);
        ASSERT_TRUE(linked.Found());
        V->SetBedrag(Currency::FromCents(6001));
        VerrichtingChanged(Context, tZichtRekening, *V, linked, c.Kind, QString::fromLatin1(c.ID));
        EXPECT_EQ(Holders(), QString::fromLatin1(c.Holders));
        EXPECT_EQ(linked.BetalingsInfo->Bedrag(), Currency::FromCents(6001));
        EXPECT_TRUE(Context.Saved.Contains(soZichtRekening));
        EXPECT_TRUE(Context.Saved.Contains(soBetalingsOverzicht));
        // Back to E2 for the next case, as the user would correct it again.
        VerrichtingChanged(Context, tZichtRekening, *V,
                           FindGekoppeldeVerrichting(Context, tZichtRekening, *V), tpEigenaar,
                           QStringLiteral("E2"));
        ASSERT_EQ(Holders(), QStringLiteral("0 1 0"));
        V->SetBedrag(Currency::FromCents(5000));
        Context.Saved = {};
    }
}

// "Aanpassen..." shows the owner the transaction is booked on, not the first owner of its
// account, so that a change of the amount alone leaves the payment with him.
TEST_F(ManualTransactionParty, AnAmountCorrectedInTheOverviewStaysWithTheOwnerItIsBookedOn) {
    TFormRekeningOverzicht form(tZichtRekening);
    QString shown;
    form.ExecDialog = [&](TFormBankVerrichting& ADialog) {
        ADialog.show();
        shown = ADialog.edID->text();
        ADialog.edBedrag->setText(QStringLiteral("50,01"));
        ADialog.edBedragExit();
        ADialog.edMededeling->setText(QStringLiteral("gecorrigeerd"));
        ADialog.BitBtnBekrachtigenClick();
        return ADialog.result();
    };
    form.show();
    form.StringGrid->SetRow(2);
    ASSERT_EQ(form.CurrentVerrichting(), V);
    form.Popup_AanpassenClick();
    EXPECT_EQ(shown, QStringLiteral("E2"));
    EXPECT_EQ(V->Bedrag(), Currency::FromCents(5001));
    EXPECT_EQ(V->RekeningNr(), QStringLiteral("BE12345678901234"));
    EXPECT_EQ(Holders(), QStringLiteral("0 1 0"));
    const TGekoppeldeVerrichting linked = FindGekoppeldeVerrichting(Context, tZichtRekening, *V);
    ASSERT_EQ(linked.Eigenaar, Owner2);
    EXPECT_EQ(linked.BetalingsInfo->Bedrag(), Currency::FromCents(5001));
    EXPECT_EQ(linked.BetalingsInfo->Mededeling(), QStringLiteral("gecorrigeerd"));
}
