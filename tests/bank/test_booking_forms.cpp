/*
 * Drives the two booking dialogs, one for a miscellaneous entry and one for an internal transfer,
 * by clicking their buttons. PickParty stands in for the window in which the user picks a party,
 * and Messages records each warning or question and supplies the scripted answers. A click on OK
 * runs the checks; a refusal shows a message and leaves the dialog open, and a pass accepts it.
 * The tests then read the outcome from the dialog, the recorded messages and the context.
 */
#include "bank_fixture.h"

#include "Form_InterneOverboeking.h"
#include "Form_InvoerDV.h"
#include "Unit_Dagboeken.h"
#include "Unit_Dlg.h"
#include "Unit_MAR.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
class BookingForms : public BankFixture {
protected:
    // The base set-up has to run first because it prepares the context. Account 610000 is then the
    // one added to the chart here, so that picking it can succeed, while 999999 serves as an
    // unknown account.
    void SetUp() override {
        BankFixture::SetUp();
        Context.MARList().AddObject(
            QStringLiteral("610000"),
            std::make_unique<TMAR>(QStringLiteral("610000"), QStringLiteral("Onderhoud")));
    }
};
} // namespace

TEST_F(BookingForms, DVRefusesUntilFilledAndAsksForTheMessage) {
    TFormInvoerDV dialog(nullptr);
    dialog.PickParty = [](TCharacter, const QString&) { return QStringLiteral("SCHILD"); };
    dialog.SetInvoerdatum(EncodeDate(2025, 3, 1));
    dialog.show();
    dialog.btnOK->click();
    // ASSERT stops the test when no message came, since the next line reads the first one.
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Leverancier dient ingevuld te zijn!"));
    EXPECT_TRUE(dialog.isVisible()); // a refused OK keeps the dialog open

    // The account must be set before the supplier is picked, because picking copies it into the
    // dialog.
    Supplier->SetBoekingen(QStringLiteral("610000"));
    dialog.btnLeverancier->click();
    // The edit box shows the supplier's reference, while ID() returns the supplier's own ID.
    EXPECT_EQ(dialog.edID->text(), QStringLiteral("SCHILD"));
    EXPECT_EQ(dialog.ID(), Supplier->ID());
    EXPECT_EQ(dialog.AlgemeneRekening(), QStringLiteral("610000"));
    dialog.SetBedrag(Currency::FromCents(-1500)); // a negative amount is fine
    // Drops the earlier warning, so that the count of one below is about the question alone.
    Messages.Clear();
    Messages.Answer(mrNo);
    dialog.btnOK->click();
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Mededeling is niet ingevuld. Toch verdergaan?"));
    // Answering No leaves the dialog unaccepted, so the same dialog can be confirmed again with
    // Yes.
    EXPECT_EQ(dialog.result(), 0);
    Messages.Answer(mrYes);
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_TRUE(Context.Saved.Contains(soBetalingsOverzicht));
}

TEST_F(BookingForms, AnUnknownLedgerAccountOfTheSupplierIsShownNotThrown) {
    TFormInvoerDV dialog(nullptr);
    dialog.PickParty = [](TCharacter, const QString&) { return QStringLiteral("SCHILD"); };
    Supplier->SetBoekingen(QStringLiteral("999999"));
    dialog.show();
    dialog.btnLeverancier->click();
    ASSERT_EQ(Messages.Requests().size(), 1);
    // The lookup error ends up as a message, so it does not escape from the click handler. Only
    // the account stays empty.
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Error 162: MAR nummer 999999 bestaat niet."));
    EXPECT_EQ(dialog.ID(), Supplier->ID()); // the supplier stays chosen
    EXPECT_TRUE(dialog.AlgemeneRekening().isEmpty());
}

TEST_F(BookingForms, DVKindChangeEmptiesThePartyAndUpdateModeLocksIt) {
    TFormInvoerDV dialog(nullptr);
    // The kind must be set before the ID: the ID is looked up among the parties of that kind, and
    // a change of kind empties it.
    dialog.SetTegenpartij(tpEigenaar);
    dialog.SetID(QStringLiteral("E1"));
    dialog.show();
    EXPECT_EQ(dialog.edNaam->text(), QStringLiteral("Dhr. Peeters Jan"));
    EXPECT_TRUE(dialog.cbNietTonen->isVisible()); // an owner in a single-year association
    dialog.SetTegenpartij(tpLeverancier);
    EXPECT_TRUE(dialog.ID().isEmpty());
    EXPECT_TRUE(dialog.edNaam->text().isEmpty());
    EXPECT_FALSE(dialog.cbNietTonen->isVisible());

    TBetalingsInfo line;
    // The line sits in the journal ZICHT, which the dialog reports as invalid when it receives the
    // line. The remaining fields are filled all the same, as the checks on number, amount and
    // account show.
    line.SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));
    line.SetDatum(EncodeDate(2025, 5, 5));
    line.SetBedrag(Currency::FromCents(700));
    line.SetDocNr(12);
    line.SetMAR(QStringLiteral("610000"));
    TFormInvoerDV update(nullptr);
    update.SetUpdateDV(true);
    update.SetTegenpartij(tpEigenaar);
    update.SetID(QStringLiteral("E1"));
    update.SetBetaling(&line);
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("SetbetalingsInfo: invalid dagboek"));
    update.show();
    // In update mode the kind and the owner cannot be changed, so an edit cannot move the line to
    // another party.
    EXPECT_FALSE(update.cbTegenpartij->isEnabled());
    EXPECT_FALSE(update.btnEigenaar->isVisible());
    EXPECT_EQ(update.edNr->text(), QStringLiteral("12"));
    EXPECT_EQ(update.Bedrag(), Currency::FromCents(700));
    EXPECT_EQ(update.AlgemeneRekening(), QStringLiteral("610000"));
}

TEST_F(BookingForms, TransferDefaultsAndChecks) {
    TFormInterneOverboeking dialog(nullptr);
    EXPECT_EQ(dialog.FromParty(), tpLeverancier);
    EXPECT_EQ(dialog.ToParty(), tpGrootBoekRekening);
    EXPECT_EQ(TFormInterneOverboeking::DefaultGrootboek(), QStringLiteral("76"));
    QString asked;
    // Every call overwrites asked, so after both buttons it holds the value passed for the
    // destination. That is the default ledger account 76, offered as the starting choice.
    dialog.PickParty = [&](TCharacter AKind, const QString& ACurrent) {
        asked = ACurrent;
        return AKind == tpGrootBoekRekening ? QStringLiteral("610000") : QStringLiteral("E1");
    };
    dialog.show();
    dialog.btnBekrachtigen->click();
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Bedrag dient ingevuld te zijn!"));
    // The amount was the first thing refused. With it set, both parties, a message and a date are
    // filled in before the second attempt.
    dialog.SetBedrag(Currency::FromCents(5000));
    dialog.SetFromParty(tpEigenaar);
    dialog.btnVan->click();
    dialog.btnNaar->click();
    EXPECT_EQ(asked, QStringLiteral("76"));
    EXPECT_EQ(dialog.edNaamNaar->text(), QStringLiteral("Onderhoud"));
    dialog.SetMededeling(QStringLiteral("overboeking"));
    dialog.SetBoekDatum(EncodeDate(2025, 12, 31));
    Messages.Clear();
    dialog.btnBekrachtigen->click();
    // No message at all means that no check refused and no question was asked.
    EXPECT_TRUE(Messages.Requests().isEmpty());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    const TInterneOverboekingValues v = dialog.Values();
    EXPECT_EQ(v.Van.ID, QStringLiteral("E1"));
    EXPECT_EQ(v.Naar.ID, QStringLiteral("610000"));
}
