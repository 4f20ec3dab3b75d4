/*
 * Checks the data behind the payments overview without its form: the running count, sum and mean
 * of marked rows, the list of parties with their balances, and the lines of one party. The lines
 * come from each party's own overview, so a test first creates transactions and then adds them to
 * the supplier. PartyRows gives the key with which OverzichtLines finds the party again, and an
 * unknown key is an error with its own text for each kind of party.
 */
#include "bank_fixture.h"

#include "Unit_BetalingsOverzicht.h"
#include "Unit_Errors.h"
#include "Unit_GrootBoek.h"

namespace {
using BetalingsOverzicht = BankFixture;
}

TEST_F(BetalingsOverzicht, MarkingTenTwentyAndThirtyOne) {
    TMarking m;
    m.Toggle(3, Currency::FromInt(10));
    m.Toggle(5, Currency::FromInt(20));
    m.Toggle(6, Currency::FromInt(31));
    EXPECT_EQ(m.Count(), 3);
    EXPECT_EQ(m.Sum(), Currency::FromInt(61));
    // 61 / 3 = 20.3333, which is 203333 units of a ten-thousandth. The mean keeps four decimals
    // and only the text is cut back to two.
    EXPECT_EQ(m.Mean(), Currency::FromUnits(203333));
    EXPECT_EQ(BedragToStr(m.Mean()).toStdString(), "20,33");
    m.Toggle(5, Currency::FromInt(20)); // a second ctrl-click takes the mark away
    EXPECT_EQ(m.Count(), 2);
    EXPECT_EQ(m.Sum(), Currency::FromInt(41));
    m.Clear();
    // With nothing marked the mean is zero, so callers need no check for an empty marking.
    EXPECT_EQ(m.Mean(), Currency());
    m.Mark(1, Currency::FromUnits(-5));
    m.Mark(2, Currency::FromUnits(-10));
    EXPECT_EQ(m.Mean(), Currency::FromUnits(-8)); // -7,5 units: half away from zero
}

TEST_F(BetalingsOverzicht, PartiesAndTheirLines) {
    // An owner without lines shows only its opening line.
    TBetalingsInfo* opening = nullptr;
    // The opening line is handed back through the last argument and is not part of the returned
    // lines, which is why the list is empty while opening is set.
    EXPECT_TRUE(OverzichtLines(Context, TOverzichtKind::Eigenaars, QStringLiteral("E1"), opening).empty());
    EXPECT_EQ(opening, Owner->OverdrachtVorigBoekjaar());

    // Only suppliers with lines, unless all are asked for.
    auto other = std::make_unique<TLeverancier>(QStringLiteral("8"), QStringLiteral("VERF"));
    Context.Leveranciers().AddLeverancier(std::move(other));
    EXPECT_TRUE(PartyRows(Context, TOverzichtKind::Leveranciers, false).empty());
    EXPECT_EQ(PartyRows(Context, TOverzichtKind::Leveranciers, true).size(), 2u);
    // The later transaction is made and added first, so the order by date checked below cannot
    // come from the order of adding.
    TVerrichting* late = AddTransaction(tZichtRekening, QStringLiteral("R2"), -20, tBankImport,
                                        EncodeDate(2025, 6, 1), QStringLiteral("BE98765432109876"));
    TVerrichting* early = AddTransaction(tZichtRekening, QStringLiteral("R1"), -10, tBankImport,
                                         EncodeDate(2025, 2, 1), QStringLiteral("BE98765432109876"));
    Supplier->AddVerrichtingToBetalingsOverzicht(QStringLiteral("ZICHT"), *late, QString(), false);
    Supplier->AddVerrichtingToBetalingsOverzicht(QStringLiteral("ZICHT"), *early, QString(), false);
    const std::vector<TPartyRow> rows = PartyRows(Context, TOverzichtKind::Leveranciers, false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ID.toStdString(), "SCHILD");
    // The balance is the sum of the supplier's lines: -20 - 10 = -30.
    EXPECT_EQ(rows[0].Saldo, Currency::FromInt(-30));
    const auto lines =
        OverzichtLines(Context, TOverzichtKind::Leveranciers, QStringLiteral("SCHILD"), opening);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->Referentie().toStdString(), "R1"); // sorted by date

    const struct {
        TOverzichtKind Kind;
        const char* Message;
    } unknown[] = {{TOverzichtKind::Eigenaars, "Error 711: Eigenaar ID X does not exist"},
                   {TOverzichtKind::Leveranciers, "Error: Leverancier Ref. X does not exist"},
                   {TOverzichtKind::GrootBoekRekening, "Error 721: RekeningNummer X does not exist"}};
    for (const auto& c : unknown) {
        try {
            OverzichtLines(Context, c.Kind, QStringLiteral("X"), opening);
            // ADD_FAILURE records the failure and lets the loop go on, so the remaining kinds are
            // still checked.
            ADD_FAILURE() << c.Message;
        } catch (const EMervaloError& e) {
            EXPECT_EQ(e.Message().toStdString(), c.Message);
        }
    }
}
