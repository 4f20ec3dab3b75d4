#include "model_fixture.h"

#include "Unit_AssignedLines.h"
#include "Unit_GrootBoek.h"
#include "Unit_Leveranciers.h"
#include "Unit_RekeningList.h"

#include <random>

// The summary's count of transactions to assign and the import's duplicate test answer
// through indexes; each must give what the plain search over the registers gives, on
// accounts where references, document numbers and amounts repeat.
namespace {
std::unique_ptr<TVerrichting> Verrichting(int ADocNr, const QString& ARef, int64_t ACents, TDate ADay,
                                          const QString& AMededeling = QStringLiteral("Voorschot"),
                                          const QString& ABeschrijving = QStringLiteral("Storting")) {
    auto v = std::make_unique<TVerrichting>(ADocNr);
    v->SetReferentie(ARef);
    v->SetBedrag(Currency::FromCents(ACents));
    v->SetBoekDatum(ADay);
    v->SetMededeling(AMededeling);
    v->SetBeschrijving(ABeschrijving);
    return v;
}

class AccountIndexes : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        for (int i = 0; i < 3; ++i) {
            Owners.push_back(AddOwner(QString::number(i + 1)));
            auto l = std::make_unique<TLeverancier>(QString::number(20 + i), QStringLiteral("LEV%1").arg(i));
            Suppliers.push_back(
                Context.Leveranciers().Leverancier(Context.Leveranciers().AddLeverancier(std::move(l))));
        }
    }
    void AddLine(TBetalingsOverzicht& AOverzicht, const char* AJournal, int ADocNr, const QString& ARef,
                 int64_t ACents) {
        auto l = std::make_unique<TBetalingsInfo>();
        l->SetDagboek(Context.Dagboeken().FindDagBoek(QString::fromLatin1(AJournal)));
        l->SetDocNr(ADocNr);
        l->SetReferentie(ARef);
        l->SetBedrag(Currency::FromCents(ACents));
        l->SetTypeVerrichting(tBankImport);
        AOverzicht.Add(std::move(l));
    }
    TBetalingsOverzicht& OverviewOf(int AParty) {
        return AParty < 3 ? Owners[AParty]->BetalingsOverzicht()
                          : *Suppliers[AParty - 3]->BetalingsOverzicht();
    }
    // The count as the summary made it before: every payment overview searched for each
    // transaction.
    int ScannedCount() const {
        int n = 0;
        const TRekeningList& zicht = Context.ZichtRekening();
        for (int i = 0; i < zicht.Count(); ++i) {
            TEigenaar* e = nullptr;
            TLeverancier* l = nullptr;
            n += Context.VerrichtingInBetalingsOverzicht(*zicht.Verrichting(i), e, l) ? 0 : 1;
        }
        return n;
    }

    std::vector<TEigenaar*> Owners;
    std::vector<TLeverancier*> Suppliers;
};
} // namespace

// A table of the awkward cases, each against the plain search and against what the
// rule says.
TEST_F(AccountIndexes, TheSummaryCountsWhatThePlainSearchFinds) {
    struct TCase {
        const char* Name;
        int Party;           // 0..2 owners, 3..5 suppliers, -1 no line
        const char* Journal; // of the payment line
        int LineDocNr;
        const char* LineRef;
        int64_t LineCents;
        bool Assigned; // the transaction (doc 7, "REF", 100 cents) counts as assigned
    };
    const TCase cases[] = {
        {"no line at all", -1, "ZICHT", 7, "REF", 100, false},
        {"owner, same number and reference", 0, "ZICHT", 7, "REF", 100, true},
        {"owner, another amount still matches", 1, "ZICHT", 7, "REF", 999, true},
        {"owner, reference in other case", 2, "ZICHT", 7, "ref", 5, true},
        {"owner, another reference", 0, "ZICHT", 7, "REF2", 100, false},
        {"owner, another number", 0, "ZICHT", 8, "REF", 100, false},
        {"owner, the savings journal", 0, "SPAAR", 7, "REF", 100, false},
        {"owner, journal DV", 1, "DV", 7, "REF", 100, false},
        {"supplier, same amount", 3, "ZICHT", 7, "REF", 100, true},
        {"supplier, another amount", 4, "ZICHT", 7, "REF", 101, false},
        {"supplier, reference in other case", 5, "ZICHT", 7, "Ref", 100, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (int p = 0; p < 6; ++p) {
            OverviewOf(p).Clear();
        }
        Context.ZichtRekening().Clear();
        Context.ZichtRekening().AddVerrichting(Verrichting(7, QStringLiteral("REF"), 100, 45000));
        if (c.Party >= 0) {
            AddLine(OverviewOf(c.Party), c.Journal, c.LineDocNr, QString::fromLatin1(c.LineRef), c.LineCents);
        }
        EXPECT_EQ(Context.CountOnbekendeVerrichtingen(), c.Assigned ? 0 : 1);
        EXPECT_EQ(Context.CountOnbekendeVerrichtingen(), ScannedCount());
        EXPECT_EQ(Context.AlleVerrichtingenToegewezen(), c.Assigned);
    }
    // An owner's line without a document number needs the amount, as a supplier's does.
    for (int p = 0; p < 6; ++p) {
        OverviewOf(p).Clear();
    }
    Context.ZichtRekening().Clear();
    Context.ZichtRekening().AddVerrichting(Verrichting(0, QStringLiteral("R0"), 100, 45000));
    AddLine(OverviewOf(0), "ZICHT", 0, QStringLiteral("R0"), 101);
    EXPECT_EQ(Context.CountOnbekendeVerrichtingen(), 1);
    AddLine(OverviewOf(1), "ZICHT", 0, QStringLiteral("R0"), 100);
    EXPECT_EQ(Context.CountOnbekendeVerrichtingen(), 0);
}

// Many transactions and lines drawn from few numbers, references and amounts, so that
// they collide, repeat and appear twice: the count stays the plain search's.
TEST_F(AccountIndexes, TheCountOfARepetitiveAccountIsThePlainSearchs) {
    std::mt19937 random(52);
    auto pick = [&](int AN) { return static_cast<int>(random() % static_cast<unsigned>(AN)); };
    const QString refs[] = {QStringLiteral("SEPA"), QStringLiteral("sepa"), QStringLiteral("A1"),
                            QStringLiteral("B2"), QString()};
    const char* journals[] = {"ZICHT", "ZICHT", "ZICHT", "SPAAR", "DV"};
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        for (int p = 0; p < 6; ++p) {
            OverviewOf(p).Clear();
        }
        Context.ZichtRekening().Clear();
        for (int i = 0; i < 120; ++i) {
            Context.ZichtRekening().AddVerrichting(
                Verrichting(pick(12), refs[pick(5)], (pick(4) - 1) * 100, 45000 + pick(3)));
        }
        for (int i = 0; i < 90; ++i) {
            AddLine(OverviewOf(pick(6)), journals[pick(5)], pick(12), refs[pick(5)], (pick(4) - 1) * 100);
        }
        const int count = Context.CountOnbekendeVerrichtingen();
        EXPECT_EQ(count, ScannedCount());
        EXPECT_GT(count, 0);
        EXPECT_LT(count, Context.ZichtRekening().Count());
        EXPECT_EQ(Context.AlleVerrichtingenToegewezen(), count == 0);
    }
}

// The assignment run builds the index once and adds every line it books: an index that
// grew far past the room of its build, over numbers that repeat, step by powers of two and
// fall on both sides of zero, still finds each transaction the plain search finds, in a
// party whose overview holds it, an owner whenever an owner holds it.
TEST_F(AccountIndexes, TheIndexGrownByBookingsFindsWhatThePlainSearchFinds) {
    std::mt19937 random(62);
    auto pick = [&](int AN) { return static_cast<int>(random() % static_cast<unsigned>(AN)); };
    const QString refs[] = {QStringLiteral("SEPA"), QStringLiteral("sepa"), QStringLiteral("A1"), QString()};
    const char* journals[] = {"ZICHT", "ZICHT", "ZICHT", "SPAAR"};
    auto docNr = [&] {
        switch (pick(4)) {
        case 0:
            return pick(40);
        case 1:
            return 1 << pick(31);
        case 2:
            return -pick(40);
        default:
            return 1000 + pick(3000);
        }
    };
    AddLine(OverviewOf(0), "ZICHT", 5, QStringLiteral("SEPA"), 100);
    TAssignedLines index(Context);
    auto check = [&](const TVerrichting& AVerrichting) {
        TEigenaar* scannedOwner = nullptr;
        TLeverancier* scannedSupplier = nullptr;
        const bool scanned =
            Context.VerrichtingInBetalingsOverzicht(AVerrichting, scannedOwner, scannedSupplier);
        TEigenaar* owner = nullptr;
        TLeverancier* supplier = nullptr;
        ASSERT_EQ(index.Find(AVerrichting, owner, supplier), scanned);
        if (scanned) {
            EXPECT_EQ(owner != nullptr, scannedOwner != nullptr);
            const TBetalingsOverzicht* holder =
                owner ? &owner->BetalingsOverzicht() : supplier->BetalingsOverzicht();
            EXPECT_NE(holder->FindVerrichting(QStringLiteral("ZICHT"), AVerrichting,
                                              owner == nullptr && TLeveranciers::cVerrichtingAlwaysAmount),
                      nullptr);
        }
    };
    std::vector<std::unique_ptr<TVerrichting>> booked;
    for (int i = 0; i < 2000; ++i) {
        const int cents = (pick(4) - 1) * 100;
        booked.push_back(Verrichting(docNr(), refs[pick(4)], cents, 45000));
        const int party = pick(6);
        TBetalingsOverzicht& overview = OverviewOf(party);
        // Now and then the line of a supplier carries another amount than its transaction.
        AddLine(overview, journals[pick(4)], booked.back()->DocNr(), booked.back()->Referentie(),
                pick(5) == 0 ? cents + 1 : cents);
        index.Add(overview.BetalingsInfo(overview.Count() - 1), party < 3 ? Owners[size_t(party)] : nullptr,
                  party < 3 ? nullptr : Suppliers[size_t(party - 3)]);
        if (i % 97 == 0) {
            SCOPED_TRACE(i);
            for (const auto& v : booked) {
                check(*v);
            }
            check(*Verrichting(docNr(), refs[pick(4)], (pick(4) - 1) * 100, 45000));
        }
    }
    for (const auto& v : booked) {
        check(*v);
    }
}

// The import's duplicate test through its lookup against the list's own search, on
// every probe of a table and after appends between the questions.
TEST_F(AccountIndexes, TheImportsLookupAnswersAsTheListsSearch) {
    TRekeningList& zicht = Context.ZichtRekening();
    const TDate day = EncodeDate(2025, 3, 3);
    // Repeated references, a duplicate, case variants and a time of day.
    zicht.AddVerrichting(Verrichting(1, QStringLiteral("SEPA"), 100, day));
    zicht.AddVerrichting(Verrichting(2, QStringLiteral("OTHER"), 100, day));
    zicht.AddVerrichting(Verrichting(3, QStringLiteral("sepa"), 200, day, QStringLiteral("Huur")));
    zicht.AddVerrichting(Verrichting(4, QStringLiteral("SEPA"), 200, day, QStringLiteral("Huur")));
    zicht.AddVerrichting(Verrichting(5, QStringLiteral("Sepa"), 300, day + 0.75));
    zicht.AddVerrichting(Verrichting(6, QStringLiteral("X9"), -50, day, QStringLiteral("Éénmalig")));
    // The first entry under a key keeps counting by its key after its reference changed.
    TVerrichting* renamed = zicht.AddVerrichting(Verrichting(7, QStringLiteral("OLD"), 700, day));
    renamed->SetReferentie(QStringLiteral("NEW"));

    struct TProbe {
        const char* Ref;
        int64_t Cents;
        TDate Day;
        const char* Mededeling;
        const char* Beschrijving;
    };
    const TProbe probes[] = {
        {"SEPA", 100, day, "Voorschot", "Storting"},   {"sepa", 100, day, "VOORSCHOT", "storting"},
        {"SEPA", 200, day, "huur", "Storting"},        {"SEPA", 300, day, "Voorschot", "Storting"},
        {"SEPA", 300, day + 0.2, "Voorschot", "x"},    {"SEPA", 100, day + 1, "Voorschot", "Storting"},
        {"SEPA", 100, day, "Voorschot", "Betaling"},   {"OTHER", 100, day, "Voorschot", "Storting"},
        {"X9", -50, day, "ÉÉNMALIG", "Storting"},      {"x9", -50, day, "eenmalig", "Storting"},
        {"OLD", 700, day, "Voorschot", "Storting"},    {"NEW", 700, day, "Voorschot", "Storting"},
        {"MISSING", 100, day, "Voorschot", "Storting"}};
    TVerrichtingLookup lookup(zicht);
    auto check = [&] {
        for (const TProbe& p : probes) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                             .arg(QString::fromUtf8(p.Ref))
                             .arg(p.Cents)
                             .arg(p.Day)
                             .toStdString());
            const auto v = Verrichting(0, QString::fromUtf8(p.Ref), p.Cents, p.Day,
                                       QString::fromUtf8(p.Mededeling), QString::fromUtf8(p.Beschrijving));
            int scanned = -1;
            int looked = -1;
            const bool inList = zicht.VerrichtingExists(*v, scanned);
            EXPECT_EQ(lookup.VerrichtingExists(*v, looked), inList);
            EXPECT_EQ(looked, scanned);
        }
    };
    check();
    // What the rule says of a few of them.
    int at = -1;
    EXPECT_TRUE(lookup.VerrichtingExists(*Verrichting(0, QStringLiteral("sepa"), 300, day), at));
    EXPECT_EQ(at, 4);
    EXPECT_TRUE(lookup.VerrichtingExists(*Verrichting(0, QStringLiteral("OLD"), 700, day), at));
    EXPECT_EQ(at, 6);
    EXPECT_FALSE(lookup.VerrichtingExists(*Verrichting(0, QStringLiteral("NEW"), 700, day), at));
    EXPECT_FALSE(lookup.VerrichtingExists(*Verrichting(0, QStringLiteral("SEPA"), 100, day + 1), at));

    // Lines appended by the import are found by the next questions.
    zicht.AddVerrichting(Verrichting(8, QStringLiteral("SEPA"), 100, day, QStringLiteral("Voorschot"),
                                     QStringLiteral("Betaling")));
    zicht.AddVerrichting(Verrichting(9, QStringLiteral("MISSING"), 100, day));
    check();
    EXPECT_TRUE(lookup.VerrichtingExists(*Verrichting(0, QStringLiteral("missing"), 100, day), at));
    EXPECT_EQ(at, 8);
}
