/*
 * Tests the manual entry of a bank transaction, from its free functions up to the dialog. The
 * first tests pass plain values to the description and validation rules; the next ones drive
 * TFormBankVerrichting through its widgets and handlers, and the last books a transaction on a
 * party without a dialog. The fixture's owner E1 and supplier SCHILD are the parties that get
 * looked up, Messages holds the scripted answers, and Context.Saved shows what was marked for
 * saving.
 */
#include "Screenshots.h"
#include "bank_fixture.h"

#include "Form_BankVerrichting.h"
#include "Unit_BankVerrichting.h"
#include "Unit_GrootBoek.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace {
using BankVerrichting = BankFixture;

// A set of values that passes the checks, so a test that spoils one field knows which rule refused
// it. The account number is the one the fixture gives E1.
TBankVerrichtingValues Filled() {
    TBankVerrichtingValues v;
    v.BoekDatum = EncodeDate(2025, 12, 31);
    v.Referentie = QStringLiteral("M-1");
    v.Bedrag = Currency::FromCents(1000);
    v.ID = QStringLiteral("E1");
    v.RekeningNr = QStringLiteral("BE12345678901234");
    return v;
}
} // namespace

// An empty or automatic description is replaced according to the sign, and one cent is enough:
// "Inkomende overschrijving" with -1 becomes "Uitgaande overschrijving". Another text, such as the
// one for manual entry, stays as it is.
TEST_F(BankVerrichting, TheDescriptionFollowsTheSign) {
    const struct {
        const char* Before;
        int Cents;
        const char* After;
    } cases[] = {{"", -100, "Uitgaande overschrijving"},
                 {"", 100, "Inkomende overschrijving"},
                 {"Inkomende overschrijving", -1, "Uitgaande overschrijving"},
                 {"Uitgaande overschrijving", 1, "Inkomende overschrijving"},
                 {"Inkomende overschrijving", 1, "Inkomende overschrijving"},
                 {"Manuele Ingave Bankverrichting", -100, "Manuele Ingave Bankverrichting"}};
    for (const auto& c : cases) {
        EXPECT_EQ(
            BeschrijvingForBedrag(QString::fromLatin1(c.Before), Currency::FromCents(c.Cents)).toStdString(),
            c.After)
            << c.Before << " " << c.Cents;
    }
}

TEST_F(BankVerrichting, TheChecksRunInOrder) {
    using F = TBankVerrichtingField;
    EXPECT_TRUE(CheckBankVerrichting(Filled(), *Year).Ok()); // the year's last day
    struct Case {
        std::function<void(TBankVerrichtingValues&)> Change;
        F Field;
        const char* Message;
    };
    // The date row lies one day past the fiscal year. Referentie and RekeningNr get spaces instead
    // of empty text, because blanks count as not filled in.
    const Case cases[] = {
        {[](auto& v) { v.BoekDatum = EncodeDate(2026, 1, 1); }, F::Datum,
         "Datum ligt niet in het huidige boekjaar!"},
        {[](auto& v) { v.Referentie = QStringLiteral("  "); }, F::Referentie, "Referentie is niet ingevuld!"},
        {[](auto& v) { v.Bedrag = Currency(); }, F::Bedrag, "Bedrag dient ingevuld te zijn!"},
        {[](auto& v) { v.ID.clear(); }, F::ID, "ID Tegenpartij is niet ingevuld!"},
        {[](auto& v) { v.RekeningNr = QStringLiteral(" "); }, F::RekeningNr,
         "Rekening tegenpartij is niet gekend!"},
        {[](auto& v) {
             // Two rules are broken at once. The expected answer is the amount's, which shows that
             // the amount is checked before the ID and that the first failure is the one reported.
             v.Bedrag = Currency();
             v.ID.clear();
         },
         F::Bedrag, "Bedrag dient ingevuld te zijn!"}};
    for (const Case& c : cases) {
        // A fresh copy for each row, so one row's damage does not carry over to the next.
        TBankVerrichtingValues v = Filled();
        c.Change(v);
        const TBankVerrichtingCheck check = CheckBankVerrichting(v, *Year);
        EXPECT_EQ(check.Field, c.Field) << c.Message;
        EXPECT_EQ(check.Message.toStdString(), c.Message);
    }
}

TEST_F(BankVerrichting, AnEmptyMessageIsAskedAndNoKeepsTheDialogOpen) {
    TFormBankVerrichting dialog(nullptr, tZichtRekening);
    dialog.SetBoekDatum(EncodeDate(2025, 5, 1));
    dialog.show();
    dialog.edReferentie->setText(QStringLiteral("M-1"));
    dialog.edBedrag->setText(QStringLiteral("-12,5"));
    // Setting the text moves no focus, so the exit handler is called by hand. It turns "-12,5"
    // into "€ -12,50".
    dialog.edBedragExit();
    EXPECT_EQ(dialog.cbBeschrijving->currentText(), QStringLiteral("Manuele Ingave Bankverrichting"));
    EXPECT_EQ(dialog.edBedrag->text().toStdString(), "€ -12,50");
    dialog.SetID(QStringLiteral("E1"));
    EXPECT_EQ(dialog.edNaam->text(), QStringLiteral("Dhr. Peeters Jan"));
    // The number is stored without spaces and shown in groups of four.
    EXPECT_EQ(dialog.cbRekeningTegenpartij->currentText(), QStringLiteral("BE12 3456 7890 1234"));
    // The account holds no transactions yet, so the new balance equals the amount.
    EXPECT_EQ(dialog.StatusSaldo->text().toStdString(), "Nieuw Saldo: € -12,50");

    // The answer must be ready before the click, since the question is asked during it.
    Messages.Answer(mrNo);
    dialog.BitBtnBekrachtigenClick();
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, cMededelingQuestion);
    // A dialog that was never closed also has the result Rejected, so the visibility check below
    // is what proves it stayed open.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(Context.Saved.Contains(soZichtRekening));

    Messages.Answer(mrYes);
    dialog.BitBtnBekrachtigenClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(Context.Saved.Contains(soZichtRekening));
    // The dialog writes its values into a bare transaction: € -12,50 arrives as -1250 cents, and
    // the value date equals the booking date set at the start.
    TVerrichting v(dialog.DocNr());
    dialog.UpdateVerrichting(v);
    EXPECT_EQ(v.TypeVerrichting(), tManueel);
    EXPECT_EQ(v.Munt(), QStringLiteral("EUR"));
    EXPECT_EQ(v.Bedrag(), Currency::FromCents(-1250));
    EXPECT_EQ(v.ValutaDatum(), EncodeDate(2025, 5, 1));
}

TEST_F(BankVerrichting, TheAccountChoiceShowsEachAccountsNextNumber) {
    AddTransaction(tZichtRekening, "Z-1", 1, tBankImport);
    AddTransaction(tZichtRekening, "Z-2", 1, tBankImport);
    AddTransaction(tSpaarRekening, "S-1", 1, tBankImport);
    VME->SetShortref(QStringLiteral("ZONNEWEG"));
    // Without a given account the dialog offers the choice and starts on the current account,
    // whose two transactions make 3 the next number.
    TFormBankVerrichting dialog(nullptr, tUndefinedRekening);
    dialog.show();
    EXPECT_TRUE(dialog.pnlTop->isVisible());
    EXPECT_EQ(dialog.DocNr(), 3);
    EXPECT_EQ(dialog.edDocNr->text(), QStringLiteral("3"));
    // The savings account has one transaction, so its next number is 2. The counterparty becomes
    // the association itself with its current account, and the party kind is locked.
    dialog.cbRekening->setCurrentIndex(1);
    EXPECT_EQ(dialog.DocNr(), 2);
    EXPECT_EQ(dialog.RekeningType(), tSpaarRekening);
    EXPECT_EQ(dialog.Tegenpartij(), tpLeverancier);
    EXPECT_EQ(dialog.edID->text(), VME->Shortref());
    EXPECT_EQ(dialog.edNaam->text(), VME->Naam());
    EXPECT_EQ(dialog.cbRekeningTegenpartij->currentText(), QString::fromLatin1(cZicht));
    EXPECT_FALSE(dialog.cbTegenpartij->isEnabled());
    EXPECT_TRUE(dialog.ID().isEmpty()); // the association is booked on no party
    SaveShot(dialog, QStringLiteral("bank22-bankverrichting-spaar"));

    TFormBankVerrichting fixed(nullptr, tZichtRekening);
    fixed.show();
    EXPECT_FALSE(fixed.pnlTop->isVisible());
    // The party-kind keys; others are ignored.
    EXPECT_TRUE(fixed.TegenpartijKey(QLatin1Char('l')));
    EXPECT_EQ(fixed.Tegenpartij(), tpLeverancier);
    // A refused key leaves the earlier choice in place.
    EXPECT_FALSE(fixed.TegenpartijKey(QLatin1Char('x')));
    EXPECT_EQ(fixed.Tegenpartij(), tpLeverancier);
    EXPECT_TRUE(fixed.TegenpartijKey(QLatin1Char('E')));
    EXPECT_EQ(fixed.Tegenpartij(), tpEigenaar);
}

// The transaction is given no party ID; its counterparty number is SCHILD's, and that is how the
// supplier is found.
TEST_F(BankVerrichting, EditModeFindsThePartyFromTheCounterpartyAccount) {
    TVerrichting* v = AddTransaction(tZichtRekening, "M-1", -40, tManueel, EncodeDate(2025, 6, 1),
                                     QStringLiteral("BE98765432109876"));
    v->SetNaam(QStringLiteral("Schilders"));
    TFormBankVerrichting dialog(nullptr, tZichtRekening);
    dialog.SetVerrichting(v);
    dialog.show();
    EXPECT_EQ(dialog.lblTitle->text(), QStringLiteral("Aanpassen Bankverrichting"));
    EXPECT_EQ(dialog.StatusMode->text(), QStringLiteral("Verrichting Bewerken"));
    EXPECT_EQ(dialog.Tegenpartij(), tpLeverancier);
    EXPECT_EQ(dialog.ID(), QStringLiteral("SCHILD"));
    // The name comes from the transaction, not from the supplier's record, which says "Schilders
    // BV".
    EXPECT_EQ(dialog.edNaam->text(), QStringLiteral("Schilders"));
    // Editing keeps the transaction's own number; a new entry would get 2.
    EXPECT_EQ(dialog.DocNr(), 1);
    EXPECT_EQ(dialog.BoekDatum(), EncodeDate(2025, 6, 1));
    SaveShot(dialog, QStringLiteral("bank22-bankverrichting-edit"));
}

TEST_F(BankVerrichting, BookingOnAPartyFlagsThePaymentOverviewsInTheAccountsJournal) {
    TVerrichting* v = AddTransaction(tSpaarRekening, "S-1", 25, tManueel);
    // A blank ID and an unknown one both return false, and neither marks the payment overviews for
    // saving.
    EXPECT_FALSE(
        AddVerrichtingToTegenpartij(Context, tpEigenaar, QStringLiteral(" "), *v, DagboekOf(tSpaarRekening)));
    EXPECT_FALSE(AddVerrichtingToTegenpartij(Context, tpLeverancier, QStringLiteral("NOBODY"), *v, "ZICHT"));
    EXPECT_FALSE(Context.Saved.Contains(soBetalingsOverzicht));
    EXPECT_TRUE(AddVerrichtingToTegenpartij(Context, tpLeverancier, QStringLiteral("SCHILD"), *v,
                                            DagboekOf(tSpaarRekening)));
    EXPECT_TRUE(Context.Saved.Contains(soBetalingsOverzicht));
    const TBetalingsOverzicht& lines = *Supplier->BetalingsOverzicht();
    ASSERT_EQ(lines.Count(), 1);
    const TBetalingsInfo* line = lines.BetalingsInfo(0);
    ASSERT_NE(line->Dagboek(), nullptr);
    EXPECT_EQ(line->Dagboek()->Dagboek(), QStringLiteral("SPAAR"));
    EXPECT_EQ(line->Info(), QStringLiteral("Manuele Invoer BankVerichting"));
    // A savings line never counts as a current-account payment.
    TVerrichting zicht(v->DocNr());
    // The copy has the same content, so only the journal asked for differs from the booked line.
    zicht.Clone(*v);
    EXPECT_EQ(lines.FindVerrichting(QStringLiteral("ZICHT"), zicht, true), nullptr);

    ASSERT_TRUE(AddVerrichtingToTegenpartij(Context, tpEigenaar, QStringLiteral("E1"), *v, "ZICHT"));
    // The line just booked is the last one in the owner's list.
    const TBetalingsInfo* own =
        Owner->BetalingsOverzicht().BetalingsInfo(Owner->BetalingsOverzicht().Count() - 1);
    EXPECT_EQ(own->Info(), QStringLiteral("Manuele Invoer BankVerrichting"));
}
