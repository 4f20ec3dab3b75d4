/*
 * Checks how bank transactions of the current account end up on the payment overview of an owner
 * or a supplier, from the bare decision up to a whole run. DecideAssignment and ClosingViewText
 * are fed tables of inputs, while the fixture's tests fill the account, script the view's answers
 * and let TAssignmentRun walk the transactions. The run puts each question to the view with a tag,
 * and the scripted answer returns to the run through the event loop, so a test must keep that loop
 * turning meanwhile. The last tests call the proposal functions and TAssignedLines directly,
 * without a run.
 */
#include "bank_fixture.h"

#include "Unit_Facturen.h"
#include "Unit_UpdateBetalingsoverzicht.h"

#include <QTimer>
#include <deque>

namespace {
// Answers each question with the next scripted answer, queued as a user's click would
// come, and records what the run showed.
struct ScriptedView : TAssignmentView {
    // Owner, ID and Filter count for kind 1 alone; the rows for skip and abort fill them with
    // dummies.
    struct Answer {
        int Kind = 1; // 1 assign, 2 skip, 3 abort
        bool Owner = true;
        QString ID;
        QString Filter;
    };
    // Must be set before the first scripted answer fires, since the queued call goes through this
    // pointer without a check.
    TAssignmentRun* Run = nullptr;
    // Used up from the front, one per question. Once it is empty a question stays open, and a run
    // that is not aborted then waits until the test answers it or the deadline passes.
    std::deque<Answer> Answers;
    std::vector<int> Tags;
    QStringList Warnings;
    int Closed = 0;
    bool AssignTwice = false;
    // Three states: -1 means the second call was never made, 0 that it was refused, 1 that it was
    // accepted. A bool could not tell the first two apart.
    int SecondAssignResult = -1;

    // The tag is recorded before the script is looked at, so a question that gets no answer still
    // shows up in Tags.
    void ShowTransactionToAssign(const TVerrichting&, int, int ATag) override {
        Tags.push_back(ATag);
        if (Answers.empty()) {
            return;
        }
        // A copy, because pop_front destroys the element and the lambda runs after this method has
        // returned.
        const Answer a = Answers.front();
        Answers.pop_front();
        // A zero timer fires from the event loop, after this call has returned, so the run never
        // gets its answer while it is still showing the question. The lambda holds a bare this:
        // the view must outlive the queued answer.
        QTimer::singleShot(0, [this, a] {
            if (a.Kind == 1) {
                // The padding around the text is deliberate: the booked line is expected to hold
                // it trimmed. The true asks to link the account number to the chosen party; a test
                // below passes false and checks that no link is made.
                Run->AnswerAssign(a.Owner, a.ID, QStringLiteral(" per telefoon "), true, a.Filter);
                if (AssignTwice) {
                    // Sent in the same event as the first answer, so no other event can come
                    // between the two, as with a double click.
                    SecondAssignResult = Run->AnswerAssign(a.Owner, a.ID, QString(), true, a.Filter);
                }
            } else if (a.Kind == 2) {
                Run->AnswerSkip();
            } else {
                Run->Abort();
            }
        });
    }
    void ShowWarning(const QString& AText) override { Warnings << AText; }
    void UpdateProgress(int, int) override {}
    void SetClosingView() override { ++Closed; }
};

class UpdateBetalingsoverzicht : public BankFixture {
protected:
    void SetUp() override {
        BankFixture::SetUp();
        // The view and the run refer to each other: the run takes the view at construction, so the
        // way back can only be filled in afterwards.
        View.Run = &Run;
    }
    // The transactions share date and name, so what the run decides depends on the amount, the
    // account number and the message a test passes in.
    TVerrichting* Add(const char* ARef, double AEuro, const QString& ARekNr,
                      const QString& AMededeling = QString()) {
        TVerrichting* v = AddTransaction(tZichtRekening, QString::fromLatin1(ARef), AEuro, tBankImport,
                                         EncodeDate(2025, 3, 1), ARekNr);
        v->SetMededeling(AMededeling);
        v->SetNaam(QStringLiteral("Peeters Jan"));
        return v;
    }
    // Runs the worker to its end; fails instead of hanging when it does not stop.
    void RunToEnd() {
        // The scripted answers are timers of this thread, so the loop must process events instead
        // of blocking in Finish. It does so in slices of at most 10 ms to look at Finished in
        // between, and gives up after 10 seconds.
        Run.StartAssignmentRun();
        QDeadlineTimer deadline(10000);
        while (!Run.Finished() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        // A failed ASSERT leaves this helper and not the calling test, whose own checks still run.
        ASSERT_TRUE(Run.Finish(10000)) << "the worker did not stop";
    }
    int LinesOf(const TEigenaar* AOwner) const { return AOwner->BetalingsOverzicht().Count(); }
    int LinesOf(const TLeverancier* ASupplier) const { return ASupplier->BetalingsOverzicht()->Count(); }

    // Declared before Run, which is built with it: members are constructed in this order and
    // destroyed in reverse, so the view exists for as long as the run does.
    ScriptedView View;
    TAssignmentRun Run{Context, View};
};

// The run is expected to recognise the first number as E1's and the second as the fixture
// supplier's; a number that nobody holds leads to question 9.
const QString cOwnerAcc = QStringLiteral("BE12345678901234");
const QString cSupplierAcc = QStringLiteral("BE98765432109876");
} // namespace

TEST(DecideAssignment, ByOwnersSuppliersAmountAndFilterWords) {
    using A = TAssignAction;
    // Owners and Filters run parallel: filter i belongs to owner i. Tag 0 goes with a booking,
    // another tag names the question. In the row with "voorschot APP 7", the filter "app 3"
    // matches on "app" alone, whatever the case, and "garage" does not, so E1 is booked. With "app
    // en garage" both owners match, which gives question 5. A lone owner is booked for a positive
    // amount only; zero or less gives question 2.
    const struct {
        QStringList Owners, Filters, Suppliers;
        int Cents;
        const char* Mededeling;
        A Action;
        int Tag;
        const char* ID;
    } cases[] = {
        {{"E1"}, {""}, {"7"}, 100, "", A::Ask, 1, ""},
        {{}, {}, {}, 100, "", A::Ask, 9, ""},
        {{}, {}, {"7"}, -100, "", A::BookSupplier, 0, "7"},
        {{}, {}, {"7", "8"}, -100, "", A::WarnThenAsk, 8, ""},
        {{"E1"}, {""}, {}, 100, "", A::BookOwner, 0, "E1"},
        {{"E1"}, {""}, {}, 0, "", A::Ask, 2, ""},
        {{"E1"}, {""}, {}, -100, "", A::Ask, 2, ""},
        // Any single filter word decides, not all of them.
        {{"E1", "E2"}, {"app 3", "garage"}, {}, 100, "voorschot APP 7", A::BookOwner, 0, "E1"},
        {{"E1", "E2"}, {"app 3", "garage"}, {}, 0, "garage", A::BookOwner, 0, "E2"},
        {{"E1", "E2"}, {"app 3", "garage"}, {}, -100, "garage", A::Ask, 4, ""},
        {{"E1", "E2"}, {"app", "garage"}, {}, 100, "app en garage", A::Ask, 5, ""},
        {{"E1", "E2"}, {"", ""}, {}, 100, "app", A::Ask, 3, ""},
        // The one owner without filter words is left when the others do not match.
        {{"E1", "E2", "E3"}, {"app", "", "garage"}, {}, -100, "kelder", A::BookOwner, 0, "E2"},
        {{"E1", "E2"}, {"app", "garage"}, {}, 100, "kelder", A::Ask, 3, ""},
    };
    for (const auto& c : cases) {
        const TAssignDecision d =
            DecideAssignment(c.Owners, c.Filters, c.Suppliers, Currency::FromCents(c.Cents),
                             QString::fromLatin1(c.Mededeling));
        // The rows have no names, so a failure is labelled with the row's whole input.
        const QString where = c.Owners.join(',') + "|" + c.Filters.join(',') + "|" + c.Suppliers.join(',') +
                              QStringLiteral("|%1|").arg(c.Cents) + c.Mededeling;
        EXPECT_EQ(d.Action, c.Action) << where.toStdString();
        EXPECT_EQ(d.Tag, c.Tag) << where.toStdString();
        EXPECT_EQ(d.ID.toStdString(), c.ID) << where.toStdString();
    }
}

TEST(DecideAssignment, ClosingViewTexts) {
    // An abort outranks the counts: 3 assigned and 0 skipped still reads "Afgebroken". After that
    // a skipped transaction decides, with its own wording for one and for several, and only then
    // the assigned count. The leading space in the plural text is part of what is expected.
    const struct {
        bool Aborted;
        int Assigned, Skipped;
        const char *Title, *Text;
    } cases[] = {
        {true, 3, 0, "Afgebroken", "Niet alle verrichtingen werden toegewezen"},
        {false, 0, 0, "Successfully Finished", "Geen updates gevonden"},
        {false, 2, 1, "Finished", "Er dient nog 1 verrichting te worden toegewezen"},
        {false, 0, 3, "Finished", " Er dienen nog 3 verrichtingen te worden toegewezen"},
        {false, 4, 0, "Successfully Finished", "Alle verrichtingen zijn toegewezen"},
    };
    for (const auto& c : cases) {
        const TClosingView v = ClosingViewText(c.Aborted, c.Assigned, c.Skipped);
        EXPECT_EQ(v.Title.toStdString(), c.Title);
        EXPECT_EQ(v.Text.toStdString(), c.Text);
    }
}

TEST_F(UpdateBetalingsoverzicht, BooksWhatTheAccountSettlesAndAsksTheRest) {
    Add("R1", 100, cOwnerAcc);                         // booked on E1
    Add("R2", -50, cOwnerAcc);                         // question 2: assigned to E1
    Add("R3", 20, QStringLiteral("BE00111122223333")); // question 9: skipped
    Add("R4", -75.5, cSupplierAcc);                    // booked on the supplier
    // One answer per question, in the order of the account: the first goes to R2, the second to
    // R3. R1 and R4 are booked without taking one.
    View.Answers = {{1, true, "E1", "app 3"}, {2, true, "", ""}};
    RunToEnd();

    EXPECT_EQ(View.Tags, (std::vector<int>{2, 9}));
    EXPECT_EQ(View.Closed, 1);
    // R1 and R4 booked by the run itself plus R2 by the answer; R3 is the one skipped.
    EXPECT_EQ(Run.AssignedCount(), 3);
    EXPECT_EQ(Run.SkippedCount(), 1);
    EXPECT_EQ(Run.NewTransactionsCount(), 3);
    EXPECT_EQ(LinesOf(Owner), 2);
    EXPECT_EQ(LinesOf(Supplier), 1);
    EXPECT_EQ(Context.CountOnbekendeVerrichtingen(), 1);
    EXPECT_EQ(Owner->BetalingsInfo(1)->Info().toStdString(), "per telefoon");
    // The filter of the answer is kept as the owner's message, which is why the owners have to be
    // saved as well.
    EXPECT_EQ(Owner->Mededeling().toStdString(), "app 3");
    EXPECT_TRUE(Context.Saved.Contains(soBetalingsOverzicht));
    EXPECT_TRUE(Context.Saved.Contains(soEigenaars)); // the filter words changed

    // A second run finds the booked ones and asks only the skipped one again.
    ScriptedView again;
    TAssignmentRun second(Context, again);
    again.Run = &second;
    again.Answers = {{2, true, "", ""}};
    second.StartAssignmentRun();
    // A second start must change nothing: the question below is still asked exactly once.
    second.StartAssignmentRun();
    QDeadlineTimer deadline(10000);
    // RunToEnd works on the fixture's own Run, so this second run needs its own loop.
    while (!second.Finished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(second.Finish(10000));
    EXPECT_EQ(again.Tags, (std::vector<int>{9}));
    // Transactions found on an overview are not counted as assigned; only new bookings are.
    EXPECT_EQ(second.AssignedCount(), 0);
}

// What the walk settles without asking is carried out in batches; a later transaction
// still sees what an earlier one changed: an account number that became an owner's main
// account settles the next payment from it, and a line booked under a number is found
// by the next transaction of that number. Questions come in the account's order.
TEST_F(UpdateBetalingsoverzicht, LaterTransactionsSeeWhatTheEarlierOnesChanged) {
    const QString fresh = QStringLiteral("BE00555566667777");
    TVerrichting* known = Add("R1", 40, fresh);
    // Booked before the run starts, so the walk finds R1 instead of booking it. Finding it is what
    // makes this number E1's, and R2 depends on that.
    Owner->AddVerrichtingToBetalingsOverzicht(QStringLiteral("ZICHT"), *known, QString(), false);
    Add("R2", 60, fresh); // E1 owns the number once R1 made it his main account
    // A long stretch that raises no question, so many bookings are carried out together before the
    // walk reaches Q. The amounts are positive: a single supplier holding the number is booked
    // whatever the sign.
    for (int i = 0; i < 3000; ++i)
        Add("S", 1, cSupplierAcc);
    TVerrichting* twin = Add("S", 1, cSupplierAcc); // the number and reference of the one before
    // Relies on the account numbering its lines consecutively: one less is the number of the last
    // "S" before it.
    twin->SetDocNr(twin->DocNr() - 1);
    Add("Q", 20, QStringLiteral("BE00111122223333")); // question 9
    Add("R3", 70, cOwnerAcc);
    View.Answers = {{2, true, "", ""}};
    RunToEnd();

    EXPECT_EQ(View.Tags, (std::vector<int>{9}));
    EXPECT_TRUE(Owner->OwnsRekNr(fresh));
    EXPECT_EQ(LinesOf(Owner), 3);       // R1 as it was, R2 and R3 booked
    EXPECT_EQ(LinesOf(Supplier), 3000); // the twin found the line of its number and reference
    // 3000 lines on the supplier plus R2 and R3. R1 and the twin were found, not booked, and Q was
    // skipped.
    EXPECT_EQ(Run.AssignedCount(), 3002);
    EXPECT_EQ(Context.CountOnbekendeVerrichtingen(), 1);
}

TEST_F(UpdateBetalingsoverzicht, AssignPressedTwiceBooksOnce) {
    // A negative amount from an owner's account raises question 2; a positive one would be booked
    // without any answer to press twice.
    Add("R1", -10, cOwnerAcc);
    View.Answers = {{1, true, "E1", ""}};
    View.AssignTwice = true;
    RunToEnd();
    // 0 and not -1: the second call was made and was refused.
    EXPECT_EQ(View.SecondAssignResult, 0);
    EXPECT_EQ(LinesOf(Owner), 1);
    EXPECT_EQ(Run.AssignedCount(), 1);
}

TEST_F(UpdateBetalingsoverzicht, AnUnknownIDLeavesTheQuestionOpen) {
    Add("R1", -10, cOwnerAcc);
    // No answers are scripted, so the view only records the question and the test answers it by
    // hand. RunToEnd would wait for its deadline here.
    Run.StartAssignmentRun();
    QDeadlineTimer deadline(10000);
    while (!Run.QuestionPending() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(Run.QuestionPending());
    // A blank ID, an unknown owner and an unknown supplier are each refused, and the same question
    // can then still be answered.
    EXPECT_FALSE(Run.AnswerAssign(true, QStringLiteral("  "), QString(), true, QString()));
    EXPECT_FALSE(Run.AnswerAssign(true, QStringLiteral("E9"), QString(), true, QString()));
    EXPECT_FALSE(Run.AnswerAssign(false, QStringLiteral("NIEMAND"), QString(), true, QString()));
    EXPECT_TRUE(Run.QuestionPending());
    // The answer names the supplier by its code, whereas the decision and the proposal return its
    // ID, "7".
    EXPECT_TRUE(Run.AnswerAssign(false, QStringLiteral("SCHILD"), QString(), false, QString()));
    ASSERT_TRUE(Run.Finish(10000));
    EXPECT_EQ(LinesOf(Supplier), 1);
    EXPECT_FALSE(Supplier->OwnsRekNr(cOwnerAcc)); // not linked
}

TEST_F(UpdateBetalingsoverzicht, AbortDuringAQuestionEndsTheWalk) {
    Add("R1", 20, QString()); // no account: always asked
    // Would be booked on E1 without a question, so an empty overview shows that the walk did not
    // go on after the abort.
    Add("R2", 100, cOwnerAcc);
    View.Answers = {{3, true, "", ""}};
    RunToEnd();
    EXPECT_TRUE(Run.Aborted());
    EXPECT_EQ(LinesOf(Owner), 0);
    EXPECT_EQ(Run.NewTransactionsCount(), 0);
    // Nothing was booked, so there is nothing to save.
    EXPECT_FALSE(Context.Saved.Contains(soBetalingsOverzicht));
}

TEST_F(UpdateBetalingsoverzicht, AbortWithoutAQuestionStopsAtTheNextOne) {
    Add("R1", 100, cOwnerAcc);    // still booked
    Add("R2", 20, QString());     // its wait returns at once
    Add("R3", -10, cSupplierAcc); // never reached
    // Set before the start, which must not clear it. The abort does not stop bookings that need no
    // question; it takes effect where the walk would wait for an answer.
    Run.Abort();
    RunToEnd();
    // R2 is still shown, so its tag is recorded although no answer follows.
    EXPECT_EQ(View.Tags, (std::vector<int>{9}));
    EXPECT_EQ(LinesOf(Owner), 1);
    EXPECT_EQ(LinesOf(Supplier), 0);
    EXPECT_EQ(Run.NewTransactionsCount(), 1);
}

TEST_F(UpdateBetalingsoverzicht, TwoSuppliersWarnThenAsk) {
    auto other = std::make_unique<TLeverancier>(QStringLiteral("8"), QStringLiteral("VERF"));
    // The same number as the fixture's supplier holds. With two suppliers the number no longer
    // settles the booking, so the run warns and then asks question 8.
    other->SetRekeningNummer(1, cSupplierAcc);
    Context.Leveranciers().AddLeverancier(std::move(other));
    Add("R1", -10, cSupplierAcc);
    View.Answers = {{1, false, "VERF", ""}};
    RunToEnd();
    EXPECT_EQ(View.Warnings,
              QStringList{QStringLiteral(
                  "Info: Rekeningnr BE98765432109876 behoort toe aan meerdere leveranciers!?")});
    EXPECT_EQ(View.Tags, (std::vector<int>{8}));
    // The answer chose VERF, so the fixture's supplier gets nothing although it holds the number
    // too.
    EXPECT_EQ(LinesOf(Supplier), 0);
}

TEST_F(UpdateBetalingsoverzicht, AnAssignedTransactionMakesItsAccountTheMainOne) {
    // Held as the owner's second number, not the main one, so the change made by the run can be
    // seen.
    Owner->SetRekeningNummer(2, QStringLiteral("BE55555555555555"));
    TVerrichting* v = Add("R1", 100, QStringLiteral("BE55555555555555"));
    Owner->AddVerrichtingToBetalingsOverzicht(QStringLiteral("ZICHT"), *v, QString(), false);
    TVerrichting* w = Add("R2", -5, QStringLiteral("BE55555555555555"));
    // From the same account as R1 but already booked on the supplier, so both parties have a claim
    // to the number.
    Supplier->AddVerrichtingToBetalingsOverzicht(QStringLiteral("ZICHT"), *w, QString(), false);
    RunToEnd();
    EXPECT_EQ(Owner->MainRekeningNummer().toStdString(), "BE55555555555555");
    // An owner holds the number, so the supplier's main account stays.
    EXPECT_EQ(Supplier->MainRekeningNummer().toStdString(), cSupplierAcc.toStdString());
    // Both transactions are found on an overview, so neither the negative amount of R2 nor its
    // account number raises a question.
    EXPECT_TRUE(View.Tags.empty());
    EXPECT_EQ(Run.AssignedCount(), 0);
    EXPECT_EQ(ClosingViewText(Run.Aborted(), Run.AssignedCount(), Run.SkippedCount()).Text.toStdString(),
              "Geen updates gevonden");
}

TEST_F(UpdateBetalingsoverzicht, ProposalsByNameAndByOpenInvoice) {
    TEigenaar* e2 = AddOwner(QStringLiteral("E2"));
    e2->SetTitel(QStringLiteral("Mevr. Janssens-Peeters (Marie)"));
    TEigenaar* e3 = AddOwner(QStringLiteral("E3"));
    e3->SetTitel(QStringLiteral("Janssens Marie"));
    // E1 has an account number and is never scored; E2 and E3 tie, the first wins.
    EXPECT_EQ(GuessOwnerByName(Context, QStringLiteral("JANSSENS, MARIE")).toStdString(), "E2");
    // Only the title of E2 holds both words of this name; E3's lacks the first, so there is no tie
    // here.
    EXPECT_EQ(GuessOwnerByName(Context, QStringLiteral("Peeters Jan")).toStdString(), "E2");
    EXPECT_EQ(GuessOwnerByName(Context, QStringLiteral("Dubois")).toStdString(), "");
    // A single letter proposes nobody, although it occurs in both titles.
    EXPECT_EQ(GuessOwnerByName(Context, QStringLiteral("a")).toStdString(), "");

    // Stands on its own and is never added to the account: the proposal needs just the amount and
    // the account number.
    TVerrichting v;
    v.SetBedrag(Currency::FromCents(-12100));
    v.SetRekeningNr(QStringLiteral("BE00000000000000"));
    EXPECT_EQ(ProposeSupplierID(Context, v).toStdString(), "");
    auto invoice = std::make_unique<TFactuur>();
    invoice->SetLeverancierID(QStringLiteral("7"));
    // The invoice is positive and its payment negative: 121.00 agrees with -121.00.
    invoice->SetFactuurBedrag(Currency::FromCents(12100));
    Context.Facturen().AddObject(QStringLiteral("F1"), std::move(invoice));
    EXPECT_EQ(ProposeSupplierID(Context, v).toStdString(), "7");
    v.SetRekeningNr(cSupplierAcc);
    EXPECT_EQ(ProposeSupplierID(Context, v).toStdString(), "7");
}

TEST_F(UpdateBetalingsoverzicht, AssignedLinesAgreeWithThePaymentOverviews) {
    TVerrichting* toOwner = Add("R1", 100, cOwnerAcc);
    TVerrichting* toSupplier = Add("R2", -50, cSupplierAcc);
    Add("R3", 20, cOwnerAcc); // booked nowhere
    Owner->AddVerrichtingToBetalingsOverzicht(QStringLiteral("ZICHT"), *toOwner, QString(), false);
    Supplier->AddVerrichtingToBetalingsOverzicht(QStringLiteral("ZICHT"), *toSupplier, QString(), false);
    // Without a document number the amount must agree too; the reference's case does not count.
    TVerrichting manual(0);
    manual.SetReferentie(QStringLiteral("m1"));
    manual.SetBedrag(Currency::FromInt(7));
    Owner->AddVerrichtingToBetalingsOverzicht(QStringLiteral("ZICHT"), manual, QString(), false);
    // A line of another journal is no bank payment.
    TVerrichting spaar(2);
    // Same number, reference and amount as the supplier's R2, but on the owner and in the savings
    // journal. A lookup that ignored the journal could return the owner for R2.
    spaar.SetReferentie(QStringLiteral("R2"));
    spaar.SetBedrag(Currency::FromInt(-50));
    Owner->AddVerrichtingToBetalingsOverzicht(QStringLiteral("SPAAR"), spaar, QString(), false);

    TAssignedLines lines;
    // Built after all bookings, so that it covers the same lines as the direct lookup it is
    // compared with.
    lines.Build(Context);
    std::vector<std::unique_ptr<TVerrichting>> probes;
    for (int i = 0; i < Context.ZichtRekening().Count(); ++i) {
        // Fresh objects with just number, reference and amount, so a match must come from these
        // values and not from the identity of the transaction.
        probes.push_back(std::make_unique<TVerrichting>(Context.ZichtRekening().Verrichting(i)->DocNr()));
        probes.back()->SetReferentie(Context.ZichtRekening().Verrichting(i)->Referentie());
        probes.back()->SetBedrag(Context.ZichtRekening().Verrichting(i)->Bedrag());
    }
    // Both have document number 0 and the reference in the other case; 7 agrees with the booked
    // amount, 8 does not.
    for (auto [ref, euro] : {std::pair{"M1", 7}, {"M1", 8}}) {
        probes.push_back(std::make_unique<TVerrichting>(0));
        probes.back()->SetReferentie(QString::fromLatin1(ref));
        probes.back()->SetBedrag(Currency::FromInt(euro));
    }
    int found = 0;
    for (const auto& v : probes) {
        // Each lookup gets its own pair of pointers, starting at null, so a party set by one and
        // not by the other shows up in the comparison, also when nothing is found.
        TEigenaar* e1 = nullptr;
        TLeverancier* l1 = nullptr;
        TEigenaar* e2 = nullptr;
        TLeverancier* l2 = nullptr;
        const bool byContext = Context.VerrichtingInBetalingsOverzicht(*v, e1, l1);
        EXPECT_EQ(lines.Find(*v, e2, l2), byContext) << v->Referentie().toStdString();
        EXPECT_EQ(e1, e2);
        EXPECT_EQ(l1, l2);
        found += byContext;
    }
    // Of five probes, R3 and M1 of 8 have no line. The count keeps the test from passing when both
    // lookups agree on finding nothing.
    EXPECT_EQ(found, 3); // R1 on the owner, R2 on the supplier, M1 of 7
}
