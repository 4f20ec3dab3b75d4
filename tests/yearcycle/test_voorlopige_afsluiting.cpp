/*
 * Checks the provisional closing: how the registers of 2025 become the opening of 2026. First come
 * the date rules that set the new period and decide which invoices reach into it. The fixture
 * tests then fill a context, copy the closing balances, let the transform change that same context
 * in place and compare its openings with the copies. The last test covers the comparison that
 * tells whether closing balances have moved away from an earlier snapshot.
 */
#include "yearcycle_fixture.h"

#include "Unit_AfsluitingBoekjaar.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_OverdrachtData.h"
#include "Unit_RekeningList.h"
#include "Unit_VoorlopigeAfsluiting.h"

#include <map>

namespace {

TDate Day(int AYear, int AMonth, int ADay) {
    return EncodeDate(AYear, AMonth, ADay);
}

// The reference is made from the amount, so transactions of different amounts have different
// references; the date lies inside the year being closed.
std::unique_ptr<TVerrichting> Transaction(Currency AAmount) {
    auto t = std::make_unique<TVerrichting>();
    t->SetReferentie(QStringLiteral("R") + AAmount.ToPlainString(0));
    t->SetBedrag(AAmount);
    t->SetBoekDatum(Day(2025, 6, 1));
    return t;
}

// The order is begin and end of the closed year, then begin and end of the new one.
TNieuwePeriode Periode2026() {
    return {Day(2025, 1, 1), Day(2025, 12, 31), Day(2026, 1, 1), Day(2026, 12, 31)};
}

} // namespace

TEST(VoorlopigeAfsluitingDates, PeriodsAndOverlap) {
    // The default end keeps the day of the month, clamped to the month's length.
    EXPECT_EQ(DefaultNieuwAFS(Day(2025, 12, 31)), Day(2026, 12, 31));
    // The day is kept, not the end of the month: 28 February stays the 28th although February 2028
    // has 29 days.
    EXPECT_EQ(DefaultNieuwAFS(Day(2027, 2, 28)), Day(2028, 2, 28));
    EXPECT_EQ(DefaultNieuwAFS(Day(2024, 2, 29)), Day(2025, 2, 28));
    // The last day is included, so the period ends one day before the same date a year later: from
    // 1/7/2026 to 30/6/2027.
    EXPECT_EQ(EenJaarVanaf(Day(2026, 1, 1)), Day(2026, 12, 31));
    EXPECT_EQ(EenJaarVanaf(Day(2026, 7, 1)), Day(2027, 6, 30));

    struct Case {
        TDate Begin, End;
        bool InNextYear;
    } cases[] = {
        {Day(2025, 11, 1), Day(2026, 3, 31), true},  // reaches into the next year
        {Day(2025, 1, 1), Day(2025, 12, 31), false}, // ends with the closed year
        {0, 0, false},                               // no period
        {Day(2024, 1, 1), Day(2027, 12, 31), true},  // several years
        {Day(2026, 12, 31), Day(2027, 1, 5), true},  // last day only
    };
    // One shared day is enough, at either end: the invoice that begins on 31/12/2026 counts, the
    // one that ends on 31/12/2025 does not.
    for (const Case& c : cases) {
        TFactuur f;
        f.SetBeginDatum(c.Begin);
        f.SetEindDatum(c.End);
        EXPECT_EQ(IsFactuurInPeriode(f, Day(2026, 1, 1), Day(2026, 12, 31)), c.InNextYear)
            << DatumToStr(c.Begin).toStdString() << " " << DatumToStr(c.End).toStdString();
    }
}

// Everything expected is copied before the transform, because that empties or replaces the very
// registers the amounts come from.
TEST_F(YearCycleFixture, TransformOpensTheNextYearWithTheClosingBalances) {
    // The generated year with its sales: their seller closes as a former owner.
    GenerateYear(Context, MainData(), TYearSize{});
    Context.ZichtRekening().AddVerrichting(Transaction(Currency::FromCents(123456)));
    Context.ZichtRekening().AddVerrichting(Transaction(Currency::FromCents(-23456)));
    Context.ZichtRekening().OverdrachtVorigBoekjaar().SetBedrag(Currency::FromCents(1000));
    Context.SpaarRekening().AddVerrichting(Transaction(Currency::FromCents(5000)));

    // Both calculations run before the copies are made, so that the costs and settlement balances
    // read below are those of the calculated year.
    Context.Kavels().CalculateKavelKosten();
    Context.Eigenaars().CreateInvoiceList();
    std::map<QString, Currency> ownerClosing, supplierClosing, ledgerClosing;
    std::map<QString, Currency> ownerBalans;
    Currency before;
    for (int i = 0; i < Context.Eigenaars().Count(); ++i) {
        const TEigenaar& e = *Context.Eigenaars().Eigenaar(i);
        ownerClosing[e.ID()] = e.ActualSaldo() - e.ActualCost();
        // Kept beside the closing balance because the call for funds differs: a former owner is
        // asked his closing balance, any other owner the balance of his settlement.
        ownerBalans[e.ID()] = e.Afrekening().Balans();
        before += ownerClosing[e.ID()];
    }
    for (int i = 0; i < Context.Leveranciers().Count(); ++i) {
        const TLeverancier& l = *Context.Leveranciers().Leverancier(i);
        supplierClosing[l.ID()] = l.Balans();
        before += l.Balans();
    }
    for (int i = 0; i < Context.GrootBoekList().Count(); ++i) {
        // Kept by account and not by position, since accounts that close at zero disappear and the
        // others move up.
        ledgerClosing[Context.GrootBoekList().Strings(i)] =
            Context.GrootBoekList().BetalingsInfo(i)->Balans();
        before += Context.GrootBoekList().BetalingsInfo(i)->Balans();
    }
    QStringList carried;
    for (int i = 0; i < Context.Facturen().OverdrachtCount(); ++i) {
        if (IsFactuurInPeriode(*Context.Facturen().OverdrachtFacturen().Objects(i), Day(2026, 1, 1),
                               Day(2026, 12, 31)))
            carried << Context.Facturen().OverdrachtFacturen().Strings(i);
    }
    // Below them the year's own, in the year's order: the order the carry-over of a later
    // change writes them in too.
    for (int i = 0; i < Context.Facturen().Count(); ++i) {
        if (IsFactuurInPeriode(*Context.Facturen().Factuur(i), Day(2026, 1, 1), Day(2026, 12, 31)))
            carried << Context.Facturen().Strings(i);
    }
    // With nothing carried over, the comparison of the two lists at the end would pass without
    // proving anything.
    ASSERT_FALSE(carried.isEmpty());

    // The moment given is half a day into 10 January, yet the opening lines must bear the first
    // day of the new year.
    TransformRegistersToNewYear(Context, Periode2026(), Day(2026, 1, 10) + 0.5);

    Currency after;
    int formers = 0;
    for (int i = 0; i < Context.Eigenaars().Count(); ++i) {
        const TEigenaar& e = *Context.Eigenaars().Eigenaar(i);
        const TBetalingsInfo& line = *e.OverdrachtVorigBoekjaar();
        SCOPED_TRACE(e.ID().toStdString());
        EXPECT_EQ(line.Bedrag(), ownerClosing[e.ID()]);
        EXPECT_EQ(line.Datum(), Day(2026, 1, 1));
        EXPECT_EQ(line.TypeVerrichting(), tOverdracht);
        ASSERT_NE(line.Dagboek(), nullptr);
        EXPECT_EQ(line.Dagboek()->Dagboek(), QStringLiteral("DVO"));
        EXPECT_TRUE(e.BetalingsOverzicht().IsEmpty());
        EXPECT_EQ(e.Afrekening().VolgNr(), 0);
        after += line.Bedrag();
        if (e.IsExEigenaar()) {
            // A former owner is asked his balance as the year closes.
            ++formers;
            EXPECT_EQ(line.Mededeling(), QStringLiteral("Balans eindafrekening na verkoop"));
            EXPECT_EQ(e.Opvraging().Opvraging(), ownerClosing[e.ID()]);
            EXPECT_EQ(e.Opvraging().Voldaan(), ownerClosing[e.ID()].IsZero());
            EXPECT_EQ(e.Opvraging().Info(), ownerClosing[e.ID()].IsZero()
                                                ? QString()
                                                : QStringLiteral("Bedrag nog te vereffenen n.a.v. verkoop"));
            // The checks below hold for present owners only; the former owner's opening amount has
            // already been added to the total.
            continue;
        }
        EXPECT_EQ(line.Mededeling(), QStringLiteral("Stand bijdrage zichtrekening op 31/12/2025"));
        // The call for funds is the settlement's balance; a settled one of 0 when none was made.
        EXPECT_EQ(e.Opvraging().Opvraging(), ownerBalans[e.ID()]);
        EXPECT_EQ(e.Opvraging().Voldaan(), ownerBalans[e.ID()].IsZero());
        // Only a negative balance is called in. Zero gets the text for a refund, but its call
        // counts as settled.
        EXPECT_EQ(e.Opvraging().Info(),
                  ownerBalans[e.ID()] < Currency()
                      ? QStringLiteral("Opvraging werkkapitaal bij opening boekjaar")
                      : QStringLiteral("Terug te storten werkkapitaal bij opening boekjaar"));
    }
    for (int i = 0; i < Context.Leveranciers().Count(); ++i) {
        const TLeverancier& l = *Context.Leveranciers().Leverancier(i);
        const Currency closing = supplierClosing[l.ID()];
        // A supplier that closes at zero starts with no line at all; any other has exactly one,
        // which carries the whole balance.
        ASSERT_EQ(l.BetalingsOverzicht()->Count(), closing.IsZero() ? 0 : 1) << l.ID().toStdString();
        if (!closing.IsZero()) {
            EXPECT_EQ(l.BetalingsInfo(0)->Bedrag(), closing);
            EXPECT_EQ(l.BetalingsInfo(0)->Omschrijving(),
                      QStringLiteral("Openstaand bedrag boekjaar 1/1/2025-31/12/2025"));
        }
        after += l.Balans();
    }
    int nonZeroLedger = 0;
    for (const auto& [account, closing] : ledgerClosing) {
        nonZeroLedger += closing.IsZero() ? 0 : 1;
        const int i = Context.GrootBoekList().FindIndex(account);
        // Tests both ways at once: an account with a balance must still exist and one at zero must
        // be gone.
        ASSERT_EQ(i >= 0, !closing.IsZero()) << account.toStdString();
        if (i >= 0) {
            EXPECT_EQ(Context.GrootBoekList().BetalingsInfo(i)->BetalingsOverzicht().Count(), 1);
            EXPECT_EQ(Context.GrootBoekList().BetalingsInfo(i)->Balans(), closing);
            after += closing;
        }
    }
    // Catches accounts the transform might add, which the loop over the old accounts would not
    // see.
    EXPECT_EQ(Context.GrootBoekList().Count(), nonZeroLedger);
    // Nothing is lost at the turn of the year: the openings add up to the closings.
    EXPECT_EQ(after, before);
    EXPECT_EQ(formers, 1) << "the generated seller";

    EXPECT_EQ(Context.ZichtRekening().Count(), 0);
    // The old opening plus the year's transactions, in cents: 1000 + 123456 - 23456 = 101000.
    EXPECT_EQ(Context.ZichtRekening().OverdrachtVorigBoekjaar().Bedrag(), Currency::FromCents(101000));
    EXPECT_EQ(Context.ZichtRekening().OverdrachtVorigBoekjaar().BoekDatum(), Day(2026, 1, 1));
    EXPECT_EQ(Context.SpaarRekening().OverdrachtVorigBoekjaar().Bedrag(), Currency::FromCents(5000));
    // The recording store notes the write of the last-updated date with the account type as a
    // number, here 0.
    EXPECT_TRUE(Writes.Calls.contains(QStringLiteral("laatst 0")));

    EXPECT_EQ(Context.Facturen().Count(), 0);
    QStringList kept;
    for (int i = 0; i < Context.Facturen().OverdrachtCount(); ++i) {
        kept << Context.Facturen().OverdrachtFacturen().Strings(i);
        EXPECT_TRUE(Context.Facturen().OverdrachtFacturen().Objects(i)->OverdrachtFactuur());
    }
    // Same invoices in the same order: those carried into the closed year first, then its own, now
    // all in the carried list.
    EXPECT_EQ(kept, carried);
    EXPECT_EQ(Context.VerkoopDetails().Count(), 0);
}

// {E9} closes 42,00 short and must be asked that amount; {E8} is given nothing but an ID, so it
// closes at zero and opens as settled, with no text on its call.
TEST_F(YearCycleFixture, ExOwnerOpensWithHisFinalBalance) {
    auto ex = std::make_unique<TEigenaar>(QStringLiteral("{E9}"));
    ex->SetOverdrachtVorigBoekjaar(InitOverdrachtVorigBoekjaar());
    ex->OverdrachtVorigBoekjaar()->SetBedrag(Currency::FromCents(-4200));
    Context.Eigenaars().AddEigenaar(std::move(ex));
    auto paid = std::make_unique<TEigenaar>(QStringLiteral("{E8}"));
    Context.Eigenaars().AddEigenaar(std::move(paid));

    TransformRegistersToNewYear(Context, Periode2026(), Day(2026, 1, 10));

    // Looked up by ID after the transform, so the test does not depend on the place of an owner in
    // the list.
    const TEigenaar& owing =
        *Context.Eigenaars().Eigenaar(Context.Eigenaars().FindIndex(QStringLiteral("{E9}")));
    EXPECT_EQ(owing.OverdrachtVorigBoekjaar()->Omschrijving(), QStringLiteral("Ex-Eigenaar"));
    EXPECT_EQ(owing.OverdrachtVorigBoekjaar()->Info(), QStringLiteral("Afrekening nog te voldoen"));
    EXPECT_EQ(owing.Opvraging().Opvraging(), Currency::FromCents(-4200));
    EXPECT_EQ(owing.Opvraging().Info(), QStringLiteral("Bedrag nog te vereffenen n.a.v. verkoop"));
    EXPECT_FALSE(owing.Opvraging().Voldaan());
    const TEigenaar& settled =
        *Context.Eigenaars().Eigenaar(Context.Eigenaars().FindIndex(QStringLiteral("{E8}")));
    EXPECT_EQ(settled.OverdrachtVorigBoekjaar()->Info(), QStringLiteral("Afrekening voldaan"));
    EXPECT_TRUE(settled.Opvraging().Voldaan());
    EXPECT_TRUE(settled.Opvraging().Info().isEmpty());
}

// The closing balances come first, the snapshot second. An owner missing from the snapshot is no
// change while his balance is zero, but an error once he has one, since the next year has nowhere
// to put it.
TEST(OverdrachtComparisons, ChangedOwnersAndEqualDictionaries) {
    TOverdrachtData snapshot, closing;
    snapshot.EigenaarsSaldo().insert(QStringLiteral("E1"), Currency::FromCents(100));
    closing.EigenaarsSaldo().insert(QStringLiteral("E1"), Currency::FromCents(100));
    closing.EigenaarsSaldo().insert(QStringLiteral("E2"), Currency());
    EXPECT_FALSE(OverdrachtEigenaarsChanged(closing, snapshot));
    closing.EigenaarsSaldo()[QStringLiteral("E1")] = Currency::FromCents(101);
    EXPECT_TRUE(OverdrachtEigenaarsChanged(closing, snapshot));
    // E1 is made equal again, so that the error below can come only from E2.
    closing.EigenaarsSaldo()[QStringLiteral("E1")] = Currency::FromCents(100);
    closing.EigenaarsSaldo()[QStringLiteral("E2")] = Currency::FromCents(-25050);
    // The result is not used: the call has to throw, and FAIL is reached only when it returns.
    try {
        OverdrachtEigenaarsChanged(closing, snapshot);
        FAIL() << "an owner the next year does not know must be reported";
    } catch (const EMervaloError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Error 610: E2 no longer exists! - DVO = ") +
                      BedragToCurrStr(Currency::FromCents(-25050)));
    }

    snapshot.LeveranciersSaldo().insert(QStringLiteral("L1"), Currency::FromCents(5));
    closing.LeveranciersSaldo().insert(QStringLiteral("L1"), Currency::FromCents(5));
    // These comparisons answer the other way round: true means equal, where the owners' check
    // returns true for changed.
    EXPECT_TRUE(CompareOverdrachtLeveranciers(closing, snapshot));
    closing.LeveranciersSaldo().insert(QStringLiteral("L2"), Currency::FromCents(5));
    EXPECT_FALSE(CompareOverdrachtLeveranciers(closing, snapshot));
    closing.GrootBoekSaldo().insert(QStringLiteral("600000"), Currency());
    // Unlike an owner, a ledger account missing from the snapshot makes a difference even at zero.
    EXPECT_FALSE(CompareOverdrachtGrootboek(closing, snapshot));
}
