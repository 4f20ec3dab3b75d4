#include "bank_fixture.h"

#include "Unit_BankVerrichting.h"
#include "Unit_BetalingsLijnPopup.h"
#include "Unit_Bookings.h"
#include "Unit_Dagboeken.h"
#include "Unit_PaymentLineActions.h"
#include "Unit_RekeningOverzicht.h"

#include <functional>

namespace {
// Lines of the supplier "SCHILD" split over the owners E1 and E2: a bank payment of 250,00
// and two miscellaneous bookings of 100,00 on one day that differ only in their message.
class PaymentLineSplitting : public BankFixture {
protected:
    void SetUp() override {
        BankFixture::SetUp();
        Owner2 = AddOwner(QStringLiteral("E2"));
        Context.Dagboeken().AddObject(QStringLiteral("FV"), MakeDagboek(1, QStringLiteral("FV")));
        Bank = Line("ZICHT", 3, 25000, QStringLiteral("2025-0042"), QStringLiteral("Terugbetaling"));
        DV1 = Line("DV", 4, 10000, QString(), QStringLiteral("Herstelling dak"));
        DV2 = Line("DV", 4, 10000, QString(), QStringLiteral("Herstelling lift"));
    }
    TBetalingsInfo* Line(const char* AJournal, int AKind, int ACents, const QString& ARef,
                         const QString& AMededeling) {
        auto line = std::make_unique<TBetalingsInfo>();
        line->SetDagboek(Context.Dagboeken().FindDagBoek(AKind, QString::fromLatin1(AJournal)));
        line->SetDatum(EncodeDate(2025, 6, 2));
        line->SetBedrag(Currency::FromCents(ACents));
        line->SetReferentie(ARef);
        line->SetMededeling(AMededeling);
        line->SetDocNr(Supplier->BetalingsOverzicht()->Count() + 1);
        line->SetTypeVerrichting(AKind == 3 ? tBankImport : tManueel);
        return Supplier->BetalingsOverzicht()->Add(std::move(line));
    }
    // The line split as 60 % to E1 and the rest to E2.
    bool SplitOf(TBetalingsInfo& ALine) {
        const Currency first = Currency::FromCents(ALine.Bedrag().Units() / 100 * 60 / 100);
        return SplitPaymentLine(
            Context, Supplier->ID(), ALine,
            {{QStringLiteral("E1"), first}, {QStringLiteral("E2"), ALine.Bedrag() - first}}, QString());
    }
    Currency Owners() const {
        return Owner->BetalingsOverzicht().Balans() + Owner2->BetalingsOverzicht().Balans();
    }
    TEigenaar* Owner2 = nullptr;
    TBetalingsInfo* Bank = nullptr;
    TBetalingsInfo* DV1 = nullptr;
    TBetalingsInfo* DV2 = nullptr;
};
} // namespace

// A line split once is not split again until its split is deleted; a line of the same
// amount and day beside it is a line of its own.
TEST_F(PaymentLineSplitting, ALineIsSplitOnceUntilItsSplitIsDeleted) {
    const QString id = Supplier->ID();
    for (const TBetalingsInfo* line : {Bank, DV1, DV2}) {
        EXPECT_FALSE(PaymentLineSplit(Context, id, *line));
    }
    ASSERT_TRUE(SplitOf(*Bank));
    ASSERT_TRUE(SplitOf(*DV1));
    EXPECT_TRUE(PaymentLineSplit(Context, id, *Bank));
    EXPECT_TRUE(PaymentLineSplit(Context, id, *DV1));
    EXPECT_FALSE(PaymentLineSplit(Context, id, *DV2));
    EXPECT_EQ(Owners(), Currency::FromCents(35000));
    EXPECT_EQ(Supplier->Balans(), Currency::FromCents(10000));

    // A second split is refused and books nothing.
    const int lines = Supplier->BetalingsOverzicht()->Count() + Owner->BetalingsOverzicht().Count() +
                      Owner2->BetalingsOverzicht().Count();
    EXPECT_FALSE(SplitOf(*Bank));
    EXPECT_FALSE(SplitOf(*DV1));
    EXPECT_EQ(Supplier->BetalingsOverzicht()->Count() + Owner->BetalingsOverzicht().Count() +
                  Owner2->BetalingsOverzicht().Count(),
              lines);
    EXPECT_EQ(Owners(), Currency::FromCents(35000));

    // The line beside it, and the split lines themselves, are no split lines of it.
    ASSERT_TRUE(SplitOf(*DV2));
    EXPECT_EQ(Owners(), Currency::FromCents(45000));
    EXPECT_EQ(Supplier->Balans(), Currency());
    for (const auto& line : *Supplier->BetalingsOverzicht()) {
        if (line->TypeVerrichting() == tVerdeling) {
            EXPECT_FALSE(PaymentLineSplit(Context, id, *line));
        }
    }

    // Deleting the bank payment's split from an owner's side frees the line for a new one.
    const TBetalingsInfo* part = nullptr;
    for (const auto& line : Owner->BetalingsOverzicht()) {
        if (line->Referentie() == Bank->Referentie()) part = line.get();
    }
    ASSERT_NE(part, nullptr);
    ASSERT_TRUE(DeletePaymentLine(Context, {tpEigenaar, QStringLiteral("E1")}, part));
    EXPECT_FALSE(PaymentLineSplit(Context, id, *Bank));
    EXPECT_TRUE(PaymentLineSplit(Context, id, *DV1));
    EXPECT_EQ(Owners(), Currency::FromCents(20000));
    ASSERT_TRUE(SplitOf(*Bank));
    EXPECT_EQ(Owners(), Currency::FromCents(45000));
    EXPECT_EQ(Supplier->Balans(), Currency());
}

namespace {
// A deposit of 500,00 entered by hand on the current account and booked on SCHILD, split 60/40
// over E1 and E2; VERF another supplier.
class SplitDepositEdits : public PaymentLineSplitting {
protected:
    void SetUp() override {
        PaymentLineSplitting::SetUp();
        auto other = std::make_unique<TLeverancier>(QStringLiteral("8"), QStringLiteral("VERF"));
        other->SetNaam(QStringLiteral("Verf NV"));
        Context.Leveranciers().AddLeverancier(std::move(other));
    }
    // The deposit, its line on SCHILD (alone there), and its split; nothing flagged afterwards.
    void Deposit() {
        for (TBetalingsOverzicht* list :
             {Supplier->BetalingsOverzicht(), &Owner->BetalingsOverzicht(), &Owner2->BetalingsOverzicht()}) {
            list->Clear();
        }
        Deposited = AddTransaction(tZichtRekening, QStringLiteral("2025-0500"), 500.00, tManueel,
                                   EncodeDate(2025, 6, 2), QStringLiteral("BE98765432109876"));
        Deposited->SetBeschrijving(QStringLiteral("Inkomende overschrijving"));
        Deposited->SetNaam(QStringLiteral("Schilders BV"));
        Deposited->SetMededeling(QStringLiteral("Terugstorting"));
        ASSERT_TRUE(AddVerrichtingToTegenpartij(Context, tpLeverancier, QStringLiteral("SCHILD"), *Deposited,
                                                QStringLiteral("ZICHT")));
        Linked = FindGekoppeldeVerrichting(Context, tZichtRekening, *Deposited);
        ASSERT_EQ(Linked.Leverancier, Supplier);
        ASSERT_TRUE(SplitOf(*Linked.BetalingsInfo));
        Context.Saved = {};
    }
    TBankVerrichtingValues ValuesOf(const TVerrichting& V) const {
        return {V.BoekDatum(),  V.Referentie(), V.Beschrijving(), V.Bedrag(), QStringLiteral("SCHILD"),
                V.RekeningNr(), V.Naam(),       V.Mededeling()};
    }
    // Everything the split and its deposit are, to see that a refused edit changed nothing.
    QStringList State() const {
        QStringList s;
        for (const TBetalingsOverzicht* list :
             {Supplier->BetalingsOverzicht(), &Owner->BetalingsOverzicht(), &Owner2->BetalingsOverzicht()}) {
            for (const auto& l : *list) {
                s << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                         .arg(l->Datum())
                         .arg(l->Bedrag().Units())
                         .arg(l->Referentie(), l->Mededeling(), l->Omschrijving())
                         .arg(l->Afpunting())
                         .arg(l->DocNr());
            }
        }
        const TVerrichting& v = *Deposited;
        s << QStringLiteral("%1|%2|%3|%4|%5|%6")
                 .arg(v.BoekDatum())
                 .arg(v.Bedrag().Units())
                 .arg(v.Referentie(), v.Beschrijving(), v.Naam(), v.Mededeling());
        return s;
    }
    // Every line's reconciliation number taken away, as books of a version that did not number
    // splits hold them.
    void ClearMarks() {
        for (TBetalingsOverzicht* list :
             {Supplier->BetalingsOverzicht(), &Owner->BetalingsOverzicht(), &Owner2->BetalingsOverzicht()}) {
            for (const auto& l : *list)
                l->SetAfpunting(0);
        }
    }
    // The split still stands whole on the line, and "Verdelen..." is not offered for it.
    void ExpectSplitKept(TBetalingsInfo& ALine) {
        EXPECT_TRUE(PaymentLineSplit(Context, Supplier->ID(), ALine));
        EXPECT_FALSE(SplitOf(ALine)) << "split a second time";
        EXPECT_EQ(Owners(), Currency::FromCents(50000)) << "the owners carry the deposit once";
        EXPECT_EQ(Supplier->Balans(), Currency());
    }
    TVerrichting* Deposited = nullptr;
    TGekoppeldeVerrichting Linked;
};
} // namespace

// "Aanpassen..." in the account overview, over every field its dialog changes, on a deposit
// split over the owners: its date and texts change and the split stays tied to it by the
// number it got when it was split; another amount, or another party, is refused with a
// message that names the split and leaves everything as it was. The same holds for a split
// booked before splits were numbered (every mark cleared), known only by its data until the
// edit numbers it; its delete afterwards still takes the split. Before, a corrected message
// made the deposit look unsplit and "Verdelen..." gave the owners its amount a second time.
TEST_F(SplitDepositEdits, AnAccountOverviewEditKeepsTheSplitOrIsRefused) {
    struct TCase {
        const char* Field;
        std::function<void(TBankVerrichtingValues&)> Change;
        TCharacter Party = tpLeverancier;
        const char* ID = "SCHILD";
        bool Refused = false;
    };
    const TCase cases[] = {
        {"date", [](TBankVerrichtingValues& V) { V.BoekDatum += 3; }},
        {"reference", [](TBankVerrichtingValues& V) { V.Referentie = QStringLiteral("2025-0501"); }},
        {"description", [](TBankVerrichtingValues& V) { V.Beschrijving = QStringLiteral("Storting VME"); }},
        {"counter account",
         [](TBankVerrichtingValues& V) { V.RekeningNr = QStringLiteral("BE71096123456769"); }},
        {"name", [](TBankVerrichtingValues& V) { V.Naam = QStringLiteral("Schilders"); }},
        {"message", [](TBankVerrichtingValues& V) { V.Mededeling = QStringLiteral("Terugstorting juni"); }},
        {"every text and the date at once",
         [](TBankVerrichtingValues& V) {
             V.BoekDatum -= 1;
             V.Referentie = QStringLiteral("X");
             V.Beschrijving = QStringLiteral("Y");
             V.Naam = QStringLiteral("Z");
             V.Mededeling = QString();
         }},
        {"amount up", [](TBankVerrichtingValues& V) { V.Bedrag = Currency::FromCents(100000); },
         tpLeverancier, "SCHILD", true},
        {"amount by a cent", [](TBankVerrichtingValues& V) { V.Bedrag = Currency::FromCents(49999); },
         tpLeverancier, "SCHILD", true},
        {"amount and message",
         [](TBankVerrichtingValues& V) {
             V.Bedrag = Currency::FromCents(5);
             V.Mededeling = QStringLiteral("Correctie");
         },
         tpLeverancier, "SCHILD", true},
        {"another supplier", [](TBankVerrichtingValues&) {}, tpLeverancier, "VERF", true},
        {"an owner", [](TBankVerrichtingValues&) {}, tpEigenaar, "E1", true},
    };
    for (const bool old : {false, true})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(old ? "old split, " : "") + c.Field);
            Deposit();
            if (HasFatalFailure()) return;
            TBetalingsInfo& line = *Linked.BetalingsInfo;
            ASSERT_NE(line.Afpunting(), 0) << "the deposit is numbered when split";
            if (old) {
                ClearMarks();
            }
            const TBetalingsInfo* counter = SplitCounterLine(Context, Supplier->ID(), line);
            ASSERT_NE(counter, nullptr);
            TBankVerrichtingValues values = ValuesOf(*Deposited);
            c.Change(values);
            const QStringList before = State();
            const QString refusal = VerrichtingEditRefusal(Context, tZichtRekening, Linked, values.Bedrag,
                                                           c.Party, QString::fromLatin1(c.ID));
            if (c.Refused) {
                EXPECT_TRUE(refusal.contains(counter->Referentie())) << refusal.toStdString();
                EXPECT_TRUE(refusal.contains(QStringLiteral("Doc Nr ") + QString::number(counter->DocNr())))
                    << refusal.toStdString();
                EXPECT_EQ(State(), before);
                EXPECT_TRUE(Context.Saved.IsEmpty());
                ExpectSplitKept(line);
                continue;
            }
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            UpdateVerrichting(values, *Deposited, false);
            VerrichtingChanged(Context, tZichtRekening, *Deposited, Linked, c.Party,
                               QString::fromLatin1(c.ID));
            ASSERT_EQ(FindGekoppeldeVerrichting(Context, tZichtRekening, *Deposited).BetalingsInfo, &line);
            EXPECT_EQ(line.Mededeling(), values.Mededeling);
            EXPECT_EQ(line.Datum(), values.BoekDatum);
            EXPECT_TRUE(Context.Saved.Contains(soBetalingsOverzicht));
            ExpectSplitKept(line);
            EXPECT_FALSE(LinePopupState(TOverzichtKind::Leveranciers, true, true, line).Verdelen.Enabled &&
                         !PaymentLineSplit(Context, Supplier->ID(), line))
                << "Verdelen... offered again";
            DeleteVerrichting(Context, tZichtRekening, *Deposited);
            EXPECT_EQ(Owners(), Currency()) << "the deleted deposit left its split";
            EXPECT_EQ(Supplier->BetalingsOverzicht()->Count(), 0);
        }
}

// "Aanpassen..." in the payment overview on a miscellaneous booking split over the owners,
// over every field its dialog changes, numbered or split before splits were numbered: the
// same rule as the account overview's edit.
TEST_F(SplitDepositEdits, APaymentOverviewEditKeepsTheSplitOrIsRefused) {
    struct TCase {
        const char* Field;
        std::function<void(TDVValues&)> Change;
        bool Refused = false;
    };
    const TCase cases[] = {
        {"date", [](TDVValues& V) { V.Datum += 10; }},
        {"ledger account", [](TDVValues& V) { V.AlgemeneRekening = QStringLiteral("740000"); }},
        {"message", [](TDVValues& V) { V.Mededeling = QStringLiteral("Herstelling dak (deel 1)"); }},
        {"info", [](TDVValues& V) { V.Info = QStringLiteral("nagekeken"); }},
        {"amount", [](TDVValues& V) { V.Bedrag = Currency::FromCents(10001); }, true},
        {"amount to nothing", [](TDVValues& V) { V.Bedrag = Currency(); }, true},
    };
    for (const bool old : {false, true})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(old ? "old split, " : "") + c.Field);
            if (old) {
                // Alone with its split, so that its data names no other: an old split is
                // known by nothing else.
                for (TBetalingsOverzicht* list :
                     {Supplier->BetalingsOverzicht(), &Owner->BetalingsOverzicht(),
                      &Owner2->BetalingsOverzicht()})
                    list->Clear();
            }
            TBetalingsInfo* dv = Line("DV", 4, 10000, QString(), QStringLiteral("Herstelling dak"));
            const Currency owners = Owners();
            ASSERT_TRUE(SplitOf(*dv));
            if (old) {
                ClearMarks();
            }
            Context.Saved = {};
            TDVValues values{dv->Datum(),      tpLeverancier, Supplier->ID(), dv->Bedrag(),
                             dv->Mededeling(), dv->Info(),    dv->DocNr(),    dv->MAR()};
            c.Change(values);
            const QString refusal =
                SplitLineChangeRefusal(Context, Supplier->ID(), *dv, values.Bedrag, false);
            EXPECT_EQ(refusal.isEmpty(), !c.Refused) << refusal.toStdString();
            if (refusal.isEmpty()) {
                UpdateDV(Context, *dv, values);
            }
            EXPECT_TRUE(PaymentLineSplit(Context, Supplier->ID(), *dv));
            EXPECT_FALSE(SplitOf(*dv));
            EXPECT_EQ(Owners() - owners, Currency::FromCents(10000));
            EXPECT_EQ(dv->Bedrag(), Currency::FromCents(10000));
        }
}

// Deleting a split gives its line's number back, so that the line may be split anew and
// shows no tie; a split booked before lines were numbered is still known by its data.
TEST_F(SplitDepositEdits, ADeletedSplitFreesItsLineAndAnOldSplitIsKnownByItsData) {
    Deposit();
    TBetalingsInfo& line = *Linked.BetalingsInfo;
    const TBetalingsInfo* part = nullptr;
    for (const auto& l : Owner->BetalingsOverzicht()) {
        if (l->TypeVerrichting() == tVerdeling) part = l.get();
    }
    ASSERT_NE(part, nullptr);
    ASSERT_TRUE(DeletePaymentLine(Context, {tpEigenaar, QStringLiteral("E1")}, part));
    EXPECT_EQ(line.Afpunting(), 0);
    EXPECT_FALSE(PaymentLineSplit(Context, Supplier->ID(), line));
    EXPECT_EQ(Owners(), Currency());

    ASSERT_TRUE(SplitOf(line));
    for (TBetalingsOverzicht* list :
         {Supplier->BetalingsOverzicht(), &Owner->BetalingsOverzicht(), &Owner2->BetalingsOverzicht()}) {
        for (const auto& l : *list)
            l->SetAfpunting(0);
    }
    EXPECT_TRUE(PaymentLineSplit(Context, Supplier->ID(), line));
    EXPECT_FALSE(SplitOf(line));
    // Moving a split line away would leave its split behind.
    const TMoveResult moved = MovePaymentLine(Context, {tpLeverancier, Supplier->ID()}, &line,
                                              {tpLeverancier, QStringLiteral("8")});
    EXPECT_EQ(moved.Kind, TMoveResult::Refused);
    EXPECT_TRUE(moved.Message.contains(QStringLiteral("verdeeld"))) << moved.Message.toStdString();
    EXPECT_EQ(Supplier->BetalingsOverzicht()->IndexOf(&line) >= 0, true);
}

// Deleting a split deposit, by every road that deletes one (the account overview's
// "Verwijderen" on its transaction, the payment overview's "Delete" on its line, of a manual
// deposit, a bank payment or a miscellaneous booking), takes its split with it: the question
// names the split, and afterwards no line of it stands on an owner or the supplier. A split
// of the same amount, day and message beside it keeps its own; an unsplit line deleted beside
// it names no split. A split booked before lines were numbered is known by its data and goes
// too. Before, the split stayed and the owners were credited for money the books no longer
// held.
TEST_F(SplitDepositEdits, ADeletedSplitDepositTakesItsSplitByEveryRoad) {
    enum TDeposit { Manual, BankPayment, Miscellaneous };
    enum TRoad { AccountOverview, PaymentOverview };
    struct TCase {
        const char* Name;
        TDeposit Deposit;
        TRoad Road;
        bool Split = true;
        bool Unnumbered = false;
    };
    const TCase cases[] = {
        {"account overview, manual deposit", Manual, AccountOverview},
        {"account overview, manual deposit split before numbering", Manual, AccountOverview, true, true},
        {"payment overview, manual deposit", Manual, PaymentOverview},
        {"payment overview, bank payment", BankPayment, PaymentOverview},
        {"payment overview, bank payment split before numbering", BankPayment, PaymentOverview, true, true},
        {"payment overview, miscellaneous booking", Miscellaneous, PaymentOverview},
        {"payment overview, miscellaneous booking not split", Miscellaneous, PaymentOverview, false},
    };
    const TLineParty party{tpLeverancier, Supplier->ID()};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Deposit();
        if (HasFatalFailure()) return;
        // Beside it, a split line of the same amount, day and message.
        TBetalingsInfo* beside = Line("DV", 4, 50000, QString(), QStringLiteral("Terugstorting"));
        ASSERT_TRUE(SplitOf(*beside));
        std::vector<TBetalingsInfo*> kept{beside};
        TBetalingsInfo* deposit = Linked.BetalingsInfo;
        if (c.Deposit != Manual) {
            kept.push_back(deposit);
            deposit =
                c.Deposit == BankPayment
                    ? Line("ZICHT", 3, 50000, QStringLiteral("2025-0600"), QStringLiteral("Terugstorting"))
                    : Line("DV", 4, 50000, QString(), QStringLiteral("Terugstorting"));
            if (c.Split) {
                ASSERT_TRUE(SplitOf(*deposit));
            }
        }
        const TBetalingsInfo* counter = SplitCounterLine(Context, Supplier->ID(), *deposit);
        ASSERT_EQ(counter != nullptr, c.Split);
        if (c.Unnumbered) {
            const int number = deposit->Afpunting();
            for (TBetalingsOverzicht* list : {Supplier->BetalingsOverzicht(), &Owner->BetalingsOverzicht(),
                                              &Owner2->BetalingsOverzicht()}) {
                for (const auto& l : *list)
                    if (l->Afpunting() == number) l->SetAfpunting(0);
            }
            ASSERT_EQ(SplitCounterLine(Context, Supplier->ID(), *deposit), counter);
        }
        const QString naming = counter ? SplitNaming(*counter) : QString();
        const int splitDocNr = counter ? counter->DocNr() : -1;
        const QString splitRef = counter ? counter->Referentie() : QString();
        const Currency owners = Owners();
        Context.Saved = {};

        const QString question = c.Road == AccountOverview
                                     ? DeleteVerrichtingQuestion(Context, tZichtRekening, *Deposited)
                                     : DeleteQuestion(Context, party, *deposit);
        if (c.Split) {
            EXPECT_TRUE(question.endsWith(QStringLiteral("De verdeling over de eigenaars (") + naming +
                                          QStringLiteral(") wordt mee verwijderd.")))
                << question.toStdString();
            EXPECT_TRUE(naming.contains(QStringLiteral("Doc Nr ") + QString::number(splitDocNr)));
        } else {
            EXPECT_FALSE(question.contains(QStringLiteral("verdeling"), Qt::CaseInsensitive))
                << question.toStdString();
        }
        if (c.Road == AccountOverview) {
            const int transactions = Context.ZichtRekening().Count();
            DeleteVerrichting(Context, tZichtRekening, *Deposited);
            EXPECT_EQ(Context.ZichtRekening().Count(), transactions - 1);
        } else {
            ASSERT_TRUE(DeletePaymentLine(Context, party, deposit));
        }

        EXPECT_EQ(Supplier->BetalingsOverzicht()->IndexOf(deposit), -1);
        int left = 0;
        for (const TBetalingsOverzicht* list :
             {Supplier->BetalingsOverzicht(), &Owner->BetalingsOverzicht(), &Owner2->BetalingsOverzicht()}) {
            for (const auto& l : *list)
                left += l->TypeVerrichting() == tVerdeling && l->DocNr() == splitDocNr &&
                        l->Referentie() == splitRef;
        }
        EXPECT_EQ(left, 0) << "lines of the deleted deposit's split still stand";
        EXPECT_EQ(Owners(), owners - (c.Split ? Currency::FromCents(50000) : Currency()));
        EXPECT_EQ(Supplier->Balans(), Currency()) << "every split left stands against its deposit";
        for (TBetalingsInfo* line : kept) {
            EXPECT_TRUE(PaymentLineSplit(Context, Supplier->ID(), *line)) << "a split beside it went";
        }
        EXPECT_TRUE(Context.Saved.Contains(soBetalingsOverzicht));
    }
}
