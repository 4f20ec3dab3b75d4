/*
 * Checks how a manual financial entry is refused or booked, using the fixture's two accounts, an
 * owner and a supplier. An entry goes through three calls in order: CheckFinancieel returns an
 * empty text when it may be booked, FinancieelDocNr picks the number, and
 * NieuweVerrichtingToewijzen books under that number and returns the list with the main line. The
 * shared Context holds the accounts and records which lists were marked for saving.
 */
#include "bank_fixture.h"

#include "Unit_Financieel.h"
#include "Unit_GrootBoek.h"

namespace {
using Financieel = BankFixture;
} // namespace

TEST_F(Financieel, TheSixCasesOfAccountAndKind) {
    // Amounts are signed from the side of the account they are booked in. In the fourth row 100,00
    // is entered on the current account with savings as counterparty: savings gets -10000, the
    // current account 10000, and the line checked by name is the one in savings.
    const struct {
        TTypeRekening R;
        TFinancieelKind K;
        int SpaarCents;   // booked in the savings account, 0 = none
        int ZichtCents;   // booked in the current account (or its mirror), 0 = none
        const char* Naam; // on the transaction in its list
        // True when the entry must also leave a line in the payment overview of the owner or the
        // supplier.
        bool OnParty;
    } cases[] = {
        {tZichtRekening, fkEigenaar, 0, 10000, "[E1] Dhr. Peeters Jan", true},
        {tZichtRekening, fkLeverancier, 0, 10000, "Schilders BV", true},
        {tZichtRekening, fkZicht, 0, 10000, "", false},
        {tZichtRekening, fkSpaar, -10000, 10000, "Zichtrekening", false},
        {tSpaarRekening, fkZicht, 10000, -10000, "Zichtrekening", false},
        {tSpaarRekening, fkSpaar, 10000, 0, "", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n++);
        // The lists live as long as the fixture, so they are emptied for each case; otherwise the
        // counts below would add up over the rounds.
        Context.ZichtRekening().Clear();
        Context.SpaarRekening().Clear();
        Owner->BetalingsOverzicht().Clear();
        Supplier->BetalingsOverzicht()->Clear();
        AddTransaction(tZichtRekening, QStringLiteral("OLD"), 1, tBankImport); // number 1 is taken
        // Reset after the preparation, so that the marks checked below come from the booking
        // alone.
        Context.Saved = {};
        TFinancieelInput in;
        in.Rekening = c.R;
        in.Kind = c.K;
        in.Bedrag = Currency::FromCents(10000);
        in.ID = c.K == fkLeverancier ? Supplier->ID() : QStringLiteral("E1");
        in.Naam = c.K == fkLeverancier ? Supplier->Naam() : Owner->Titel();
        in.IBANRekening = QString::fromLatin1(c.R == tSpaarRekening ? cSpaar : cZicht);
        in.IBANTegen = QString::fromLatin1(c.K == fkSpaar ? cSpaar : cZicht);
        in.SelectedIBAN = QStringLiteral("BE12345678901234");
        in.BoekDatum = EncodeDate(2025, 5, 1);
        EXPECT_TRUE(CheckFinancieel(Context, in).isEmpty());
        const int docNr = FinancieelDocNr(Context, in);
        TRekeningList* list = NieuweVerrichtingToewijzen(Context, in, docNr);
        ASSERT_NE(list, nullptr);
        // The savings list is the one returned as soon as savings is touched, even when the
        // current account gets a mirror line.
        const bool spaarList = c.SpaarCents != 0;
        EXPECT_EQ(list == &Context.SpaarRekening(), spaarList);
        EXPECT_EQ(Context.SpaarRekening().Count(), spaarList ? 1 : 0);
        // The OLD line counts too, so an untouched current account still holds one line.
        const int zichtLines = c.ZichtCents != 0 ? 2 : 1;
        ASSERT_EQ(Context.ZichtRekening().Count(), zichtLines);
        const TVerrichting* booked = list->Verrichting(list->Count() - 1);
        EXPECT_EQ(booked->Naam().toStdString(), c.Naam);
        EXPECT_EQ(booked->Referentie(), spaarList ? QStringLiteral("SPAAR") : QStringLiteral("ZICHT"));
        EXPECT_EQ(booked->Beschrijving(), QStringLiteral("Manuele Ingave"));
        if (spaarList) {
            EXPECT_EQ(booked->Bedrag(), Currency::FromCents(c.SpaarCents));
        }
        if (c.ZichtCents != 0) {
            const TVerrichting* z = Context.ZichtRekening().Verrichting(1);
            EXPECT_EQ(z->Bedrag(), Currency::FromCents(c.ZichtCents));
            EXPECT_EQ(z->DocNr(), 2); // never a number the current account already holds
        }
        // Every list that changed is saved.
        EXPECT_EQ(Context.Saved.Contains(soSpaarrekening), spaarList);
        EXPECT_EQ(Context.Saved.Contains(soZichtRekening), c.ZichtCents != 0);
        EXPECT_EQ(Context.Saved.Contains(soBetalingsOverzicht), c.OnParty);
        const int partyLines = Owner->BetalingsOverzicht().Count() + Supplier->BetalingsOverzicht()->Count();
        EXPECT_EQ(partyLines, c.OnParty ? 1 : 0);
        // The party's line and the account movement agree to the cent.
        if (c.OnParty) {
            EXPECT_EQ(Owner->BetalingsOverzicht().Balans() + Supplier->Balans(), booked->Bedrag());
        }
    }
}

TEST_F(Financieel, RefusalsAndTheSameAccount) {
    TFinancieelInput in;
    in.BoekDatum = EncodeDate(2026, 1, 1);
    // The amount is negative as well, yet the date is what gets reported. Once the date lies in
    // 2025, the same -1,00 is refused on savings until a counterparty kind is set that allows it.
    in.Bedrag = Currency::FromCents(-100);
    EXPECT_EQ(CheckFinancieel(Context, in), QStringLiteral("Datum ligt niet in het huidige boekjaar!"));
    in.BoekDatum = EncodeDate(2025, 1, 1);
    in.Rekening = tSpaarRekening;
    EXPECT_EQ(CheckFinancieel(Context, in),
              QStringLiteral("Opname Spaarrekening dient steeds via Zichtrekening te verlopen!"));
    in.Kind = fkZicht;
    EXPECT_TRUE(CheckFinancieel(Context, in).isEmpty());
    EXPECT_FALSE(SameAccount(in));
    in.Kind = fkSpaar;
    EXPECT_TRUE(SameAccount(in));
    in.Bedrag = Currency();
    EXPECT_EQ(CheckFinancieel(Context, in), QStringLiteral("Bedrag dient ingevuld te zijn!"));
}
