/*
 * Runs bookings through the fixture's Context: numbering of reconciliations and documents, adding
 * and deleting invoices, booking them on suppliers, matching account transactions to payment
 * lines, and the date range of the data. SetUp stores supplier "12", the ID NewInvoice puts on its
 * invoices. The helpers hand their objects to the lists in Context and the tests go on changing
 * them through raw pointers. New numbers follow from what the lists hold at that moment, so within
 * a test an expectation depends on the statements above it and their order cannot be changed
 * freely.
 */
#include "model_fixture.h"

#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Leveranciers.h"
#include "Unit_MessageService.h"
#include "Unit_RekeningList.h"

namespace {
// The amount is in cents. The fixed text "Voorschot" is what the probe in
// AccountListsAndAssignment repeats in capitals.
std::unique_ptr<TVerrichting> Transaction(const char* ARef, int ADocNr, int64_t ACents, TDate ADate = 0) {
    auto v = std::make_unique<TVerrichting>(ADocNr);
    v->SetReferentie(QString::fromLatin1(ARef));
    v->SetBedrag(Currency::FromCents(ACents));
    v->SetBoekDatum(ADate);
    v->SetMededeling(QStringLiteral("Voorschot"));
    return v;
}
} // namespace

class Boekingen : public ModelFixture {
protected:
    // Not owned: the supplier list in Context holds the object, and SetUp fetches the pointer
    // again for each test.
    TLeverancier* Supplier = nullptr;

    void SetUp() override {
        ModelFixture::SetUp();
        auto l = std::make_unique<TLeverancier>(QStringLiteral("12"), QStringLiteral("ACME"));
        // AddLeverancier's result is what the list needs to hand the stored object back; l itself
        // is empty after the move.
        Supplier = Context.Leveranciers().Leverancier(Context.Leveranciers().AddLeverancier(std::move(l)));
    }

    // The default type is tVerdeling; tests that imitate a line from the bank pass tBankImport.
    TBetalingsInfo* Line(TBetalingsOverzicht& AOverzicht, const char* AJournal, int ADocNr, int64_t ACents,
                         TTypeVerrichting AType = tVerdeling) {
        auto l = std::make_unique<TBetalingsInfo>();
        l->SetDagboek(Context.Dagboeken().FindDagBoek(QString::fromLatin1(AJournal)));
        l->SetDocNr(ADocNr);
        l->SetBedrag(Currency::FromCents(ACents));
        l->SetTypeVerrichting(AType);
        return AOverzicht.Add(std::move(l));
    }

    // The journal is set before AddFactuur because that call checks it. No document number is
    // given here; the invoice is expected to have one afterwards, drawn from the series of its
    // journal.
    TFactuur* NewInvoice(const char* AID, const char* AJournal) {
        auto f = std::make_unique<TFactuur>();
        f->SetFactuurID(QString::fromLatin1(AID));
        f->SetDagboek(Context.Dagboeken().FindDagBoek(QString::fromLatin1(AJournal)));
        f->SetLeverancierID(QStringLiteral("12"));
        return Context.Facturen().AddFactuur(QString::fromLatin1(AID), std::move(f));
    }
};

// A new reconciliation number lies above every one the year holds, wherever the highest
// stands: an owner's, a supplier's or a ledger account's payment line, or an invoice; the
// first of a year without any is 1.
TEST_F(Boekingen, AReconciliationNumberIsNewToEveryLineAndInvoice) {
    EXPECT_EQ(Context.CreateNewAfpunting(), 1);
    TEigenaar* owner = AddOwner(QStringLiteral("E1"));
    struct TCase {
        const char* Where;
        int Afpunting;
        int Next; // what follows once this one is held too
    };
    // Next is one above the highest number so far, not one above the row's own: "owner lower"
    // holds 5 while the supplier's 9 stands, so 10 follows. Rows build on the ones before them, so
    // their order matters.
    const TCase cases[] = {{"owner", 3, 4},    {"supplier", 9, 10}, {"owner lower", 5, 10},
                           {"ledger", 12, 13}, {"invoice", 20, 21}, {"supplier lower", 1, 21}};
    int invoices = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Where);
        const QString where = QString::fromLatin1(c.Where);
        // Matching on the start of the name sends "owner lower" down the same branch as "owner";
        // the supplier rows work likewise.
        if (where.startsWith(QLatin1String("owner"))) {
            Line(owner->BetalingsOverzicht(), "ZICHT", 1, 100, tBankImport)->SetAfpunting(c.Afpunting);
        } else if (where.startsWith(QLatin1String("supplier"))) {
            Line(*Supplier->BetalingsOverzicht(), "ZICHT", 1, 100, tBankImport)->SetAfpunting(c.Afpunting);
        } else if (where == QLatin1String("ledger")) {
            auto line = std::make_unique<TBetalingsInfo>();
            line->SetAfpunting(c.Afpunting);
            Context.GrootBoekList().AddBoeking(QStringLiteral("610000"), std::move(line));
        } else {
            // The counter is padded to four digits, giving F20250001. The temporary array behind
            // constData() lives until the end of the whole expression, so the pointer is valid
            // throughout the call.
            NewInvoice(
                QStringLiteral("F2025%1").arg(++invoices, 4, 10, QLatin1Char('0')).toLatin1().constData(),
                "FA")
                ->SetAfpunting(c.Afpunting);
        }
        EXPECT_EQ(Context.CreateNewAfpunting(), c.Next);
    }
}

TEST_F(Boekingen, DocumentNumbersPerJournalKind) {
    // With nothing booked, each of these requests starts at 1. Kind 3 is asked with an account
    // name as well.
    EXPECT_EQ(Context.CreateNewDocNr(1, QString()), 1);
    EXPECT_EQ(Context.CreateNewDocNr(2, QString()), 1);
    EXPECT_EQ(Context.CreateNewDocNr(4, QString()), 1);
    EXPECT_EQ(Context.CreateNewDocNr(3, QStringLiteral("ZICHT")), 1);
    EXPECT_EQ(Context.CreateNewDocNr(9, QString()), 1);

    auto ledgerLine = std::make_unique<TBetalingsInfo>();
    ledgerLine->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("DV")));
    ledgerLine->SetDocNr(7);
    Context.GrootBoekList().AddBoeking(QStringLiteral("610000"), std::move(ledgerLine));
    EXPECT_EQ(Context.CreateNewDocNr(4, QString()), 8);
    EXPECT_EQ(Context.CreateNewDocNr(1, QString()), 1); // kind 1 looks at owners' kind-1 lines only
    Line(*Supplier->BetalingsOverzicht(), "DV", 9, 0);
    // The supplier's 9 now tops the ledger's 7, so 10 follows: kind 4 takes one maximum over both
    // lists.
    EXPECT_EQ(Context.CreateNewDocNr(4, QString()), 10);
    EXPECT_EQ(Context.CreateNewDocNr(1, QString()), 1);

    // Invoices and credit notes draw from kind 2, miscellaneous entries from kind 4.
    TFactuur* fa = NewInvoice("F20250001", "FA");
    TFactuur* ka = NewInvoice("C20250001", "KA");
    TFactuur* dv = NewInvoice("DV20250001", "DV");
    // FA and KA share one series and get 1 and 2, while DV continues above the supplier's 9. The
    // counters below do keep the three journals apart.
    EXPECT_EQ(fa->DocNr(), 1);
    EXPECT_EQ(ka->DocNr(), 2);
    EXPECT_EQ(dv->DocNr(), 10);
    EXPECT_EQ(Context.Facturen().NumInvoices(), 1);
    EXPECT_EQ(Context.Facturen().NumCreditNotes(), 1);
    EXPECT_EQ(Context.Facturen().NumDVs(), 1);
    EXPECT_EQ(Context.CreateNewDocNr(2, QString()), 3);

    Context.SpaarRekening().AddVerrichting(Transaction("R1", 1, 100));
    Context.SpaarRekening().AddVerrichting(Transaction("R2", 2, 100));
    EXPECT_EQ(Context.SpaarRekening().NewDocNr(QString()), 3);
    // The name decides whose numbers are used: asked of the other account, " SPAAR " still gives
    // the savings account's 3, blanks ignored. An empty name means the account itself, which has
    // no transactions yet.
    EXPECT_EQ(Context.ZichtRekening().NewDocNr(QStringLiteral(" SPAAR ")), 3);
    EXPECT_EQ(Context.ZichtRekening().NewDocNr(QString()), 1);
    try {
        // The name in small letters is not taken for ZICHT. The call throws instead of falling
        // back to the account's own numbering, which would give 1.
        Context.ZichtRekening().NewDocNr(QStringLiteral("zicht"));
        FAIL();
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error 154: Dagboek Data Invalid"));
    }
}

TEST_F(Boekingen, OnlyTheNewestInvoiceOfAJournalCanBeDeleted) {
    // Created before the invoices so that the message about the refused journal further down ends
    // up in Requests().
    TScriptedMessageService messages;
    for (const char* id : {"F20250001", "F20250002", "F20250003"}) {
        NewInvoice(id, "FA");
    }
    EXPECT_TRUE(Context.Facturen().IsLastInList(Context.Facturen().Invoice(QStringLiteral("F20250003"))));
    EXPECT_FALSE(Context.Facturen().IsLastInList(Context.Facturen().Invoice(QStringLiteral("F20250002"))));
    EXPECT_FALSE(Context.Facturen().IsLastInList(nullptr));
    // -1 means nothing was deleted. F20250003 follows this invoice, and taking it out would leave
    // a gap in the numbers.
    EXPECT_EQ(Context.Facturen().DeleteFactuur(QStringLiteral("F20250002")), -1);
    EXPECT_EQ(Context.Facturen().Count(), 3);
    EXPECT_EQ(Context.Facturen().DeleteFactuur(QStringLiteral("F20250003")), 2);
    EXPECT_EQ(Context.Facturen().NumInvoices(), 2);
    // The next number is built from the count, 2 + 1, so the number of the deleted last invoice is
    // given out again. That only works because no invoice before the last can go.
    EXPECT_EQ(FactuurNummer(QStringLiteral("FA"), 2025, Context.Facturen().NumInvoices() + 1),
              QStringLiteral("F20250003"));
    EXPECT_EQ(Context.Facturen().DeleteFactuur(QStringLiteral("F2099")), -1);

    NewInvoice("X1", "DVO");
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].Text, QStringLiteral("AddFactuur: invalid dagboek !"));
    // Two invoices were left after the deletion, so 3 means that X1 is kept in the list although
    // its journal raised the message.
    EXPECT_EQ(Context.Facturen().Count(), 3);
    auto bad = std::make_unique<TFactuur>();
    bad->SetFactuurID(QStringLiteral("F2025000A"));
    bad->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("FA")));
    // "000A" cannot be read as a number, and the conversion error reaches the caller rather than
    // counting as "not the last".
    EXPECT_THROW(Context.Facturen().IsLastInList(bad.get()), EConvertError);
}

TEST_F(Boekingen, InvoicesAreBookedOnTheirSuppliers) {
    NewInvoice("F20250001", "FA")->SetFactuurBedrag(Currency::FromInt(50));
    Context.AddFacturenToBetalingsOverzicht(Context.Facturen());
    EXPECT_EQ(Supplier->Balans(), Currency::FromInt(50));
    // The ID changes after the invoice is already in the list: it is the booking run that looks
    // the supplier up and throws when there is none.
    NewInvoice("F20250002", "FA")->SetLeverancierID(QStringLiteral("77"));
    try {
        Context.AddFacturenToBetalingsOverzicht(Context.Facturen());
        FAIL();
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Error 262: Supplier \"77\" assigned in invoices does not exist"));
    }
}

TEST_F(Boekingen, AccountListsAndAssignment) {
    TRekeningList& zicht = Context.ZichtRekening();
    // With no transactions and no owners these questions are answered by empty lists: all is
    // assigned, nothing is unknown, no call for funds is open.
    EXPECT_TRUE(Context.AlleVerrichtingenToegewezen());
    EXPECT_EQ(Context.CountOnbekendeVerrichtingen(), 0);
    EXPECT_TRUE(Context.Eigenaars().OpvragingenVoldaan());
    EXPECT_EQ(zicht.OverdrachtVorigBoekjaar().Referentie(), QStringLiteral("NA"));
    zicht.OverdrachtVorigBoekjaar().SetBedrag(Currency::FromInt(1000));

    const TDate day = EncodeDate(2025, 3, 3);
    TVerrichting* first = zicht.AddVerrichting(Transaction("REF1", 1, 2500, day));
    TVerrichting* second = zicht.AddVerrichting(Transaction("ref1", 2, 4000, day + 0.5));
    zicht.AddVerrichting(Transaction("REF2", 3, -100, day));
    // The opening amount of 1000, or 100000 cents, counts along with the three transactions:
    // 106400 cents in all.
    EXPECT_EQ(zicht.Balans(), Currency::FromCents(100000 + 2500 + 4000 - 100));
    EXPECT_EQ(zicht.FindVerrichting(QStringLiteral("REF1"), 1), first);
    // This search respects case: "ref1" exists, but under number 2, and REF1 with number 1 is not
    // accepted for it.
    EXPECT_EQ(zicht.FindVerrichting(QStringLiteral("ref1"), 1), nullptr);

    int at = -1;
    // The probe agrees with second on day, amount, reference and text once case and time are left
    // out, for second is booked at noon. Its number 0 differs from second's 2 and plays no part;
    // the amount of 4000 keeps first, with 2500, from matching.
    auto probe = Transaction("Ref1", 0, 4000, day);
    probe->SetMededeling(QStringLiteral("VOORSCHOT"));
    EXPECT_TRUE(zicht.VerrichtingExists(*probe, at));
    EXPECT_EQ(zicht.Verrichting(at), second);
    probe->SetBedrag(Currency::FromCents(4001));
    EXPECT_FALSE(zicht.VerrichtingExists(*probe, at));

    // Without owners nothing is found, and the line asked for is cleared.
    {
        ASSERT_EQ(Context.Eigenaars().Count(), 0);
        TEigenaar* none = nullptr;
        TBetalingsInfo leftover;
        // Starts at a real object, since a null pointer would not show whether the call cleared
        // it.
        TBetalingsInfo* stale = &leftover;
        EXPECT_FALSE(Context.Eigenaars().FindVerrichting(QStringLiteral("ZICHT"), *first, none, stale));
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(stale, nullptr);
    }

    // An owner's line with a document number matches whatever its amount; one without
    // must carry the amount too; a supplier's line always must.
    TEigenaar* owner = AddOwner(QStringLiteral("A"));
    TBetalingsInfo* ownerLine = Line(owner->BetalingsOverzicht(), "ZICHT", 1, 9999, tBankImport);
    ownerLine->SetReferentie(QStringLiteral("ref1"));
    TBetalingsInfo* supplierLine = Line(*Supplier->BetalingsOverzicht(), "ZICHT", 2, 4001, tBankImport);
    supplierLine->SetReferentie(QStringLiteral("REF1"));
    TEigenaar* e = nullptr;
    TLeverancier* l = nullptr;
    // Number 1 and the reference agree without regard to case, so 9999 cents against 2500 does not
    // matter.
    EXPECT_TRUE(Context.VerrichtingInBetalingsOverzicht(*first, e, l));
    EXPECT_EQ(e, owner);
    EXPECT_EQ(l, nullptr);
    // The owner's line has the same reference but number 1 instead of 2, and the supplier's line
    // is one cent off.
    EXPECT_FALSE(Context.VerrichtingInBetalingsOverzicht(*second, e, l));
    supplierLine->SetBedrag(Currency::FromCents(4000));
    EXPECT_TRUE(Context.VerrichtingInBetalingsOverzicht(*second, e, l));
    EXPECT_EQ(l, Supplier);
    // REF1 and ref1 now have their lines; REF2 is the one left over.
    EXPECT_EQ(Context.CountOnbekendeVerrichtingen(), 1);
    EXPECT_FALSE(Context.AlleVerrichtingenToegewezen());
    // Number 0 counts as none, so the amounts are compared after all, and 9999 is not 2500.
    ownerLine->SetDocNr(0);
    EXPECT_FALSE(Context.VerrichtingInBetalingsOverzicht(*first, e, l));

    owner->SetRekeningNummer(1, QStringLiteral("BE01"));
    Supplier->SetRekeningNummer(2, QStringLiteral("BE01"));
    // The space in "BE 01" does not count. The outcome turns on the last argument: 3 gives both
    // owner and supplier, 1 finds the number but leaves the owner null, and 2 finds nothing. The
    // pointers go into each call with what the previous one left in them.
    EXPECT_TRUE(Context.RekeningNummerIngebruik(QStringLiteral("BE 01"), e, l, 3));
    EXPECT_EQ(e, owner);
    EXPECT_EQ(l, Supplier);
    EXPECT_TRUE(Context.RekeningNummerIngebruik(QStringLiteral("BE01"), e, l, 1));
    EXPECT_EQ(e, nullptr);
    EXPECT_FALSE(Context.RekeningNummerIngebruik(QStringLiteral("BE01"), e, l, 2));

    owner->Opvraging().SetVoldaan(false);
    EXPECT_FALSE(Context.Eigenaars().OpvragingenVoldaan());

    // All three fall on the same day and the time is not looked at: ref1, booked at noon, still
    // comes before REF2 at midnight.
    zicht.SortOnDate();
    EXPECT_EQ(zicht.Verrichting(0)->Referentie(), QStringLiteral("REF1"));
    EXPECT_EQ(zicht.Verrichting(1), second);
    EXPECT_EQ(zicht.Verrichting(2)->Referentie(), QStringLiteral("REF2"));
}

TEST_F(Boekingen, LaatstBijgewerktOnlyMovesForward) {
    TRekeningList& spaar = Context.SpaarRekening();
    spaar.LoadLaatstBijgewerkt(EncodeDate(2025, 5, 1));
    EXPECT_TRUE(Context.Writes.empty());
    // Later on the same day is no step forward and 1 April is a step back, so both calls leave the
    // stored date as it is and write nothing.
    spaar.SetLaatstBijgewerkt(EncodeDate(2025, 5, 1) + 0.7);
    spaar.SetLaatstBijgewerkt(EncodeDate(2025, 4, 1));
    EXPECT_TRUE(Context.Writes.empty());
    EXPECT_EQ(spaar.LaatstBijgewerkt(), EncodeDate(2025, 5, 1));
    spaar.SetLaatstBijgewerkt(EncodeDate(2025, 5, 2));
    EXPECT_EQ(Context.Writes,
              (std::vector<QString>{QStringLiteral("laatst 1 %1").arg(EncodeDate(2025, 5, 2))}));
}

TEST_F(Boekingen, DataDateBounds) {
    // 0 asks for the earliest date and 1 for the latest; without data both give 0.
    EXPECT_EQ(Context.GetDataDate(0), 0);
    EXPECT_EQ(Context.GetDataDate(1), 0);
    NewInvoice("F20250001", "FA")->SetInvoerDatum(EncodeDate(2025, 3, 1));
    Context.ZichtRekening().AddVerrichting(Transaction("R", 1, 1, EncodeDate(2025, 2, 1)));
    Line(*Supplier->BetalingsOverzicht(), "FA", 1, 1)->SetDatum(EncodeDate(2025, 11, 30));
    TKavel* lot = AddLot(QStringLiteral("1"), QStringLiteral("A"), 1);
    AddSale(lot, 1, QStringLiteral("X"), QStringLiteral("X"))->SetVerkoopDatum(EncodeDate(2025, 12, 15));
    // A lot without a sale has no sale date to offer and must not pull the earliest date down to
    // 0.
    AddLot(QStringLiteral("2"), QStringLiteral("A"), 1);
    // The transaction supplies the earliest date and the sale the latest; the invoice and the
    // supplier's line lie in between.
    EXPECT_EQ(Context.GetDataDate(0), EncodeDate(2025, 2, 1));
    EXPECT_EQ(Context.GetDataDate(1), EncodeDate(2025, 12, 15));
}
