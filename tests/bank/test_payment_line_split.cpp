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
// message that names the split and leaves everything as it was. Before, a corrected message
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
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Field);
        Deposit();
        if (HasFatalFailure()) return;
        TBetalingsInfo& line = *Linked.BetalingsInfo;
        ASSERT_NE(line.Afpunting(), 0) << "the deposit is numbered when split";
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
        VerrichtingChanged(Context, tZichtRekening, *Deposited, Linked, c.Party, QString::fromLatin1(c.ID));
        ASSERT_EQ(FindGekoppeldeVerrichting(Context, tZichtRekening, *Deposited).BetalingsInfo, &line);
        EXPECT_EQ(line.Mededeling(), values.Mededeling);
        EXPECT_EQ(line.Datum(), values.BoekDatum);
        EXPECT_TRUE(Context.Saved.Contains(soBetalingsOverzicht));
        ExpectSplitKept(line);
        EXPECT_FALSE(LinePopupState(TOverzichtKind::Leveranciers, true, true, line).Verdelen.Enabled &&
                     !PaymentLineSplit(Context, Supplier->ID(), line))
            << "Verdelen... offered again";
    }
}

// "Aanpassen..." in the payment overview on a miscellaneous booking split over the owners,
// over every field its dialog changes: the same rule as the account overview's edit.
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
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Field);
        TBetalingsInfo* dv = Line("DV", 4, 10000, QString(), QStringLiteral("Herstelling dak"));
        const Currency owners = Owners();
        ASSERT_TRUE(SplitOf(*dv));
        Context.Saved = {};
        TDVValues values{dv->Datum(),      tpLeverancier, Supplier->ID(), dv->Bedrag(),
                         dv->Mededeling(), dv->Info(),    dv->DocNr(),    dv->MAR()};
        c.Change(values);
        const QString refusal = SplitLineChangeRefusal(Context, Supplier->ID(), *dv, values.Bedrag, false);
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
