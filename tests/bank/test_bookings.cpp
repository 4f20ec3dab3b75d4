/*
 * Tests the checks and bookings that lie behind the dialogs, by calling them directly with
 * filled-in values. A check returns the first field that fails with its message, or None with an
 * empty text. A booking adds lines to the overview of the owner, supplier or ledger account
 * concerned: one line for a miscellaneous entry, two opposite ones for a transfer. The tests start
 * from valid values, change a few of them and read the resulting lines back from the parties.
 */
#include "Money.h"
#include "bank_fixture.h"

#include "Unit_Bookings.h"
#include "Unit_Errors.h"
#include "Unit_GrootBoek.h"
#include "Unit_MAR.h"

namespace {
class Bookings : public BankFixture {
protected:
    void SetUp() override {
        BankFixture::SetUp();
        // These accounts make up the chart the tests rely on; a number outside it, such as 123 or
        // 999999, counts as unknown. The name x plays no part.
        for (const char* account : {"550000", "764000", "610000"}) {
            Context.MARList().AddObject(
                QString::fromLatin1(account),
                std::make_unique<TMAR>(QString::fromLatin1(account), QStringLiteral("x")));
        }
    }

    // Gives an entry that passes every check, so a test that changes one value knows which value
    // caused the refusal. The spaces around the message are there to show that booking trims them.
    TDVValues DV() const {
        TDVValues v;
        v.Datum = EncodeDate(2025, 6, 1) + 0.75; // a moment in the day: the line keeps the day
        v.Tegenpartij = tpEigenaar;
        v.ID = QStringLiteral("E1");
        v.Bedrag = Euros(-25);
        v.Mededeling = QStringLiteral(" kosten ");
        v.DocNr = 8;
        return v;
    }
    // Every line of every owner, supplier and ledger account together.
    Currency AllLines() const {
        Currency sum;
        for (int i = 0; i < Context.Eigenaars().Count(); ++i)
            sum += Context.Eigenaars().Eigenaar(i)->BetalingsOverzicht().Balans();
        for (int i = 0; i < Context.Leveranciers().Count(); ++i)
            sum += Context.Leveranciers().Leverancier(i)->BetalingsOverzicht()->Balans();
        for (int i = 0; i < Context.GrootBoekList().Count(); ++i)
            sum += Context.GrootBoekList().BetalingsInfo(i)->BetalingsOverzicht().Balans();
        return sum;
    }
};
} // namespace

TEST_F(Bookings, DVChecksComeInOrderAndTheYearBoundsHold) {
    // Each case changes the valid entry and names the field and text expected. The bounds are
    // tested from both sides: the first day and a late hour on the last day pass, the days just
    // outside do not.
    const struct {
        const char* Name;
        std::function<void(TDVValues&)> Change;
        TBookingField Field;
        const char* Message;
    } cases[] = {
        {"ok", [](TDVValues&) {}, TBookingField::None, ""},
        {"first day", [](TDVValues& v) { v.Datum = EncodeDate(2025, 1, 1); }, TBookingField::None, ""},
        {"last day late", [](TDVValues& v) { v.Datum = EncodeDate(2025, 12, 31) + 0.99; },
         TBookingField::None, ""},
        {"day before", [](TDVValues& v) { v.Datum = EncodeDate(2024, 12, 31); }, TBookingField::Datum,
         "Datum ligt niet in het huidige boekjaar!"},
        {"day after", [](TDVValues& v) { v.Datum = EncodeDate(2026, 1, 1); }, TBookingField::Datum,
         "Datum ligt niet in het huidige boekjaar!"},
        {"no owner", [](TDVValues& v) { v.ID.clear(); }, TBookingField::Tegenpartij,
         "Eigenaar dient ingevuld te zijn!"},
        {"owner ID as supplier", [](TDVValues& v) { v.Tegenpartij = tpLeverancier; },
         TBookingField::Tegenpartij, "Leverancier dient ingevuld te zijn!"},
        {"no kind", [](TDVValues& v) { v.Tegenpartij = tpOnbekend; }, TBookingField::Tegenpartij,
         "tegenpartij dient ingevuld te zijn!"},
        {"zero", [](TDVValues& v) { v.Bedrag = Currency(); }, TBookingField::Bedrag,
         "Bedrag dient ingevuld te zijn!"},
        {"date before amount",
         [](TDVValues& v) {
             // Both values are wrong here, and the date is the one reported. The order differs
             // from that of a transfer, where the amount comes before the date.
             v.Bedrag = Currency();
             v.Datum = 0;
         },
         TBookingField::Datum, "Datum ligt niet in het huidige boekjaar!"},
    };
    for (const auto& c : cases) {
        // Every case gets a fresh entry, so the change made by one case does not reach the next.
        TDVValues v = DV();
        c.Change(v);
        const TBookingCheck check = CheckInvoerDV(Context, v);
        EXPECT_EQ(check.Field, c.Field) << c.Name;
        EXPECT_EQ(check.Message.toStdString(), c.Message) << c.Name;
    }
}

TEST_F(Bookings, DVBooksOneLineOnTheParty) {
    TBetalingsInfo* line = BookDV(Context, DV());
    // BookDV returns null for a party it cannot find, so the pointer has to be checked before the
    // line is read.
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(Owner->BetalingsOverzicht().Count(), 1);
    EXPECT_EQ(line->Dagboek()->Dagboek().toStdString(), "DV");
    EXPECT_EQ(line->Datum(), EncodeDate(2025, 6, 1));
    EXPECT_EQ(line->Bedrag(), Euros(-25));
    EXPECT_EQ(line->Omschrijving().toStdString(), "Manuele invoer Diverse Verrichting");
    EXPECT_EQ(line->Naam().toStdString(), "Dhr. Peeters Jan");
    EXPECT_EQ(line->Mededeling().toStdString(), "kosten");
    EXPECT_EQ(line->DocNr(), 8);
    EXPECT_EQ(line->TypeVerrichting(), tManueel);
    EXPECT_TRUE(Context.Saved.Contains(soBetalingsOverzicht));

    TDVValues s = DV();
    s.Tegenpartij = tpLeverancier;
    // The supplier is booked by its own ID, while the name on the line is its reference, SCHILD.
    s.ID = Supplier->ID();
    s.AlgemeneRekening = QStringLiteral("610000");
    s.NotShowInAfrekening = true; // means nothing for a supplier
    TBetalingsInfo* sl = BookDV(Context, s);
    ASSERT_NE(sl, nullptr);
    EXPECT_EQ(sl->Naam().toStdString(), "SCHILD");
    EXPECT_EQ(sl->MAR().toStdString(), "610000");
    EXPECT_EQ(sl->TypeVerrichting(), tManueel);

    // An unknown party gives null and no exception, so a caller has to test the result.
    s.ID = QStringLiteral("nobody");
    EXPECT_EQ(BookDV(Context, s), nullptr);
}

TEST_F(Bookings, HiddenFromTheSettlementOnlyForAnOwnerInASingleYear) {
    TDVValues v = DV();
    v.NotShowInAfrekening = true;
    EXPECT_TRUE(NotShowAllowed(Context, tpEigenaar));
    EXPECT_FALSE(NotShowAllowed(Context, tpLeverancier));
    // The result is used without a null check, which holds because owner E1 exists in the fixture.
    EXPECT_EQ(BookDV(Context, v)->TypeVerrichting(), tManueel_Blind);

    // A second financial year is all that changes. The same values, with the flag still set, now
    // give an ordinary line: the booking applies the rule itself and does not rely on the caller
    // to clear the flag.
    auto second = std::make_unique<TBoekjaar>();
    second->SetBoekjaarID(2);
    second->SetPeriod(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    VME->AddBoekjaar(std::move(second));
    EXPECT_FALSE(NotShowAllowed(Context, tpEigenaar));
    EXPECT_EQ(BookDV(Context, v)->TypeVerrichting(), tManueel);
}

TEST_F(Bookings, ASuppliersFirstRecentAccountMustBeInTheChart) {
    // A supplier without accounts gives an empty text, not an error.
    EXPECT_TRUE(DVAlgemeneRekening(Context, Supplier->ID()).isEmpty());
    // The accounts form one text separated by semicolons. When all are in the chart, the first is
    // returned: 610000 out of 610000;550000.
    Supplier->SetBoekingen(QStringLiteral("610000;550000"));
    EXPECT_EQ(DVAlgemeneRekening(Context, Supplier->ID()).toStdString(), "610000");
    // The account named in the error is the second one, although the first is in the chart. A
    // known first account therefore does not keep an unknown one further on from being refused.
    Supplier->SetBoekingen(QStringLiteral("610000;999999"));
    try {
        DVAlgemeneRekening(Context, Supplier->ID());
        FAIL() << "an unknown account must be refused";
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message().toStdString(), "Error 162: MAR nummer 999999 bestaat niet.");
    }
}

TEST_F(Bookings, UpdatingADVKeepsNumberTypeAndParty) {
    TBetalingsInfo* line = BookDV(Context, DV());
    TDVValues changed = DV();
    // The half day is dropped, as it is on a first booking: the line keeps 2 July only.
    changed.Datum = EncodeDate(2025, 7, 2) + 0.5;
    changed.Bedrag = Euros(30);
    changed.Mededeling = QStringLiteral("nieuw");
    changed.Info = QStringLiteral("info");
    changed.AlgemeneRekening = QStringLiteral("610000");
    // The number and the kind of party are changed on purpose to show that an update ignores them.
    // The line keeps number 8 and the owner's name, while date, amount, account and info are taken
    // over.
    changed.DocNr = 99;
    changed.Tegenpartij = tpLeverancier;
    UpdateDV(Context, *line, changed);
    EXPECT_EQ(line->Datum(), EncodeDate(2025, 7, 2));
    EXPECT_EQ(line->Bedrag(), Euros(30));
    EXPECT_EQ(line->MAR().toStdString(), "610000");
    EXPECT_EQ(line->Info().toStdString(), "info");
    EXPECT_EQ(line->DocNr(), 8);
    EXPECT_EQ(line->Naam().toStdString(), "Dhr. Peeters Jan");
    // The update works on the existing line and adds none.
    EXPECT_EQ(Owner->BetalingsOverzicht().Count(), 1);
}

TEST_F(Bookings, TransferChecks) {
    // A new set of values already has the kinds supplier and ledger account, without a party. That
    // is why the first two refusals name Leverancier and Grootboekrekening.
    TInterneOverboekingValues v;
    v.BoekDatum = EncodeDate(2025, 12, 31);
    v.Bedrag = Euros(50);
    EXPECT_EQ(CheckInterneOverboeking(Context, v).Message.toStdString(),
              "Leverancier dient ingevuld te zijn!");
    // With the source filled in, the check moves on to the destination; the source is tested
    // first.
    v.Van = {tpEigenaar, QStringLiteral("E1")};
    EXPECT_EQ(CheckInterneOverboeking(Context, v).Message.toStdString(),
              "Grootboekrekening dient ingevuld te zijn!");
    v.Naar = {tpGrootBoekRekening, QStringLiteral("123")}; // not in the chart
    // A ledger account has to be in the chart, even though the list of ledger accounts with
    // bookings may still be empty.
    EXPECT_EQ(CheckInterneOverboeking(Context, v).Field, TBookingField::Naar);
    v.Naar = {tpEigenaar, QStringLiteral("E1")}; // the same owner twice is allowed
    EXPECT_TRUE(CheckInterneOverboeking(Context, v).Ok());
    // The day after the year is refused and its first day passes, the same bounds as for a
    // miscellaneous entry.
    v.BoekDatum = EncodeDate(2026, 1, 1);
    EXPECT_EQ(CheckInterneOverboeking(Context, v).Field, TBookingField::Datum);
    v.BoekDatum = EncodeDate(2025, 1, 1);
    EXPECT_TRUE(CheckInterneOverboeking(Context, v).Ok());
    v.Bedrag = Currency();
    v.BoekDatum = 0; // the amount is checked first
    EXPECT_EQ(CheckInterneOverboeking(Context, v).Message.toStdString(), "Bedrag dient ingevuld te zijn!");
}

TEST_F(Bookings, TransferFromAnOwnerToALedgerAccount) {
    TInterneOverboekingValues v;
    v.BoekDatum = EncodeDate(2025, 4, 1) + 0.3;
    v.Van = {tpEigenaar, QStringLiteral("E1")};
    v.Naar = {tpGrootBoekRekening, QStringLiteral("550000")};
    v.Bedrag = Euros(50);
    v.DocNr = 3;
    v.Mededeling = QStringLiteral("m");
    // No ledger account has lines yet. The count of one after the booking shows that the transfer
    // itself creates the entry for 550000.
    ASSERT_EQ(Context.GrootBoekList().Count(), 0);
    BookInterneOverboeking(Context, v);
    ASSERT_EQ(Owner->BetalingsOverzicht().Count(), 1);
    const TBetalingsInfo* src = Owner->BetalingsInfo(0);
    // The amount is given as seen from the destination, so the source gets it with the sign
    // reversed.
    EXPECT_EQ(src->Bedrag(), Euros(-50));
    // The ledger account is kept in RekeningNr on the source line and in MAR on the destination
    // line. The descriptions cross over too: each line names the other party.
    EXPECT_EQ(src->RekeningNr().toStdString(), "550000");
    EXPECT_EQ(src->Omschrijving().toStdString(), "Interne Overboeking naar Rekening 550000");
    EXPECT_EQ(src->Naam().toStdString(), "Dhr. Peeters Jan");
    EXPECT_EQ(src->TypeVerrichting(), TInterneOverboeking);
    EXPECT_EQ(src->Datum(), EncodeDate(2025, 4, 1));
    ASSERT_EQ(Context.GrootBoekList().Count(), 1);
    // The first BetalingsInfo(0) selects the ledger account, the second the line within its
    // overview.
    const TBetalingsInfo* dst =
        Context.GrootBoekList().BetalingsInfo(0)->BetalingsOverzicht().BetalingsInfo(0);
    EXPECT_EQ(dst->Bedrag(), Euros(50));
    EXPECT_EQ(dst->MAR().toStdString(), "550000");
    EXPECT_TRUE(dst->RekeningNr().isEmpty());
    EXPECT_EQ(dst->Omschrijving().toStdString(), "Interne Overboeking van Eigenaar E1");
    EXPECT_EQ(dst->DocNr(), 3);
    EXPECT_EQ(AllLines(), Currency());
    EXPECT_TRUE(Context.Saved.Contains(soBetalingsOverzicht));
}

TEST_F(Bookings, TransferToASupplierNegativeAndToTheSameOwner) {
    TInterneOverboekingValues v;
    v.BoekDatum = EncodeDate(2025, 4, 1);
    v.Van = {tpEigenaar, QStringLiteral("E1")};
    v.Naar = {tpLeverancier, Supplier->ID()};
    // A negative amount turns the transfer round: the source gets +20 and the destination -20.
    v.Bedrag = Euros(-20);
    BookInterneOverboeking(Context, v);
    const TBetalingsInfo* src = Owner->BetalingsInfo(0);
    const TBetalingsInfo* dst = Supplier->BetalingsInfo(0);
    EXPECT_EQ(src->Bedrag(), Euros(20));
    EXPECT_EQ(dst->Bedrag(), Euros(-20));
    EXPECT_EQ(src->Omschrijving().toStdString(), "Interne Overboeking naar Leverancier SCHILD");
    // The source line has an account number only when the destination is a ledger account; a
    // supplier leaves it empty.
    EXPECT_TRUE(src->RekeningNr().isEmpty());
    EXPECT_EQ(dst->Naam().toStdString(), "SCHILD");

    // Source and destination are now the same owner, who gets both lines. With the line of the
    // first transfer that makes three.
    v.Naar = v.Van;
    v.Bedrag = Euros(10);
    BookInterneOverboeking(Context, v);
    EXPECT_EQ(Owner->BetalingsOverzicht().Count(), 3);
    // Only the sum of the two new lines is checked, so it does not matter which of -10 and +10 was
    // added first.
    EXPECT_EQ(Owner->BetalingsInfo(1)->Bedrag() + Owner->BetalingsInfo(2)->Bedrag(), Currency());
    EXPECT_EQ(AllLines(), Currency());
}
