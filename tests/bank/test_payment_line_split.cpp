#include "bank_fixture.h"

#include "Unit_Dagboeken.h"
#include "Unit_PaymentLineActions.h"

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
    bool SplitOf(const TBetalingsInfo& ALine) {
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
