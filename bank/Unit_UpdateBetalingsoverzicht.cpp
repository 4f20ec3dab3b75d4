/*
 * Walks the current account's transactions and books those not yet in a payment overview on an
 * owner or a supplier, asking the user where account number, amount and message do not settle it.
 * The deciding functions change nothing; they return a decision that the walk either batches or
 * turns into a question. Batches are carried out through Synchronize in the thread TAssignmentRun
 * lives in, while the worker waits. At a question the worker sleeps until AnswerAssign, AnswerSkip
 * or Abort signals 1, 2 or 3. Finish comes last: it handles events until the worker has ended and
 * flags the payment overviews for saving.
 */
#include "Unit_UpdateBetalingsoverzicht.h"

#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"
#include "Unit_RekeningList.h"
#include "Unit_StrCompare.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <unordered_set>

namespace {
const QString cZichtJournal = QStringLiteral("ZICHT");

// The tag travels with the question and picks its text in AssignQuestionText; a question names no
// party, so the ID stays empty.
TAssignDecision Ask(int ATag) {
    return {TAssignAction::Ask, ATag, QString()};
}

// Chooses between several owners of one account number. Owners whose filter words match go before
// owners without words, who remain candidates for any message. With A having words and B none, a
// message matching A gives A; one that does not match leaves B as the single candidate, and B is
// booked.
TAssignDecision ByFilterWords(const QStringList& AOwners, const QStringList& AOwnerFilters, Currency ABedrag,
                              const QString& AMededeling) {
    QStringList candidates;
    QStringList matches;
    for (int i = 0; i < AOwners.size(); ++i) {
        // A filter list shorter than the owner list counts as having no words for the remaining
        // owners.
        const QString words = i < AOwnerFilters.size() ? AOwnerFilters[i].trimmed() : QString();
        if (words.isEmpty()) {
            candidates << AOwners[i];
        } else if (MatchWords(words, AMededeling, false)) {
            candidates << AOwners[i];
            matches << AOwners[i];
        }
    }
    if (matches.size() == 1) {
        // A single match on a negative amount is money going out to an owner, so it becomes
        // question 4 instead of a booking.
        return ABedrag < Currency() ? Ask(4) : TAssignDecision{TAssignAction::BookOwner, 0, matches.first()};
    }
    if (matches.size() > 1) {
        return Ask(5);
    }
    if (candidates.size() == 1) {
        return {TAssignAction::BookOwner, 0, candidates.first()};
    }
    return Ask(3);
}

// Gives one entry per owner ID, empty for an ID that is not found, because ByFilterWords pairs the
// two lists by index.
QStringList OwnerFilters(const TModelContext& AContext, const QStringList& AOwners) {
    QStringList filters;
    for (const QString& id : AOwners) {
        const TEigenaar* e = AContext.Eigenaars().Owner(id);
        filters << (e ? e->Mededeling() : QString());
    }
    return filters;
}

// Text that SplitWords gives no result for counts as having no words, so callers need only test
// for an empty list.
QStringList NameWords(const QString& AText) {
    return SplitWords(AText, 2, true).value_or(QStringList());
}
} // namespace

// Works on the passed lists alone, so the caller must look up the parties first. An account number
// held by both kinds is asked before anything else. For a single owner the sign decides: 250 is
// booked, while -250 and 0 become question 2. Two empty lists, which a blank account number also
// gives, lead to question 9.
TAssignDecision DecideAssignment(const QStringList& AOwners, const QStringList& AOwnerFilters,
                                 const QStringList& ASuppliers, Currency ABedrag,
                                 const QString& AMededeling) {
    const int o = AOwners.size();
    const int s = ASuppliers.size();
    if (o > 0 && s > 0) {
        return Ask(1);
    }
    if (o == 0) {
        if (s == 0) {
            return Ask(9);
        }
        if (s == 1) {
            return {TAssignAction::BookSupplier, 0, ASuppliers.first()};
        }
        return {TAssignAction::WarnThenAsk, 8, QString()};
    }
    if (o == 1) {
        return ABedrag > Currency() ? TAssignDecision{TAssignAction::BookOwner, 0, AOwners.first()} : Ask(2);
    }
    return ByFilterWords(AOwners, AOwnerFilters, ABedrag, AMededeling);
}

// Tags 3 (no filter words decided) and 5 (several owners' words matched) share one text; an
// unlisted tag is shown by its number.
QString AssignQuestionText(int ATag) {
    switch (ATag) {
    case 1:
        return QStringLiteral("Rekening Nr. behoort zowel aan een eigenaar als aan een leverancier");
    case 2:
        return QStringLiteral("Uitgaande overschrijving aan eigenaar");
    case 3:
    case 5:
        return QStringLiteral("Rekening Nr. is toegekend aan meerdere eigenaars");
    case 4:
        return QStringLiteral("Uitgaande overschrijving naar eigenaar");
    case 8:
        return QStringLiteral("Rekening Nr. is toegekend aan meerdere leveranciers");
    case 9:
        return QStringLiteral("Onbekend Rekening Nr. (niet gekoppeld aan een eigenaar of leverancier) ");
    default:
        return QStringLiteral("Verrichting Toewijzen [%1]").arg(ATag);
    }
}

// The order of the tests matters: an abort hides the counts, and skipped transactions go before
// the success text. With 7 assigned and 2 skipped the text speaks of the 2 still to do.
TClosingView ClosingViewText(bool AAborted, int AAssignedCount, int ASkippedCount) {
    if (AAborted) {
        return {QStringLiteral("Afgebroken"), QStringLiteral("Niet alle verrichtingen werden toegewezen")};
    }
    if (AAssignedCount == 0 && ASkippedCount == 0) {
        return {QStringLiteral("Successfully Finished"), QStringLiteral("Geen updates gevonden")};
    }
    if (ASkippedCount == 1) {
        return {QStringLiteral("Finished"),
                QStringLiteral("Er dient nog 1 verrichting te worden toegewezen")};
    }
    if (ASkippedCount > 1) {
        return {QStringLiteral("Finished"),
                QStringLiteral(" Er dienen nog %1 verrichtingen te worden toegewezen").arg(ASkippedCount)};
    }
    return {QStringLiteral("Successfully Finished"), QStringLiteral("Alle verrichtingen zijn toegewezen")};
}

// Scores each owner by the pairs of equal words between the name and the owner's title: two shared
// words give 2. On a tie the first owner in the list stays, and without a shared word the result
// is empty.
QString GuessOwnerByName(const TModelContext& AContext, const QString& AName) {
    const QStringList words = NameWords(AName);
    if (words.isEmpty()) {
        return QString();
    }
    QString best;
    int bestScore = 0;
    const TEigenaars& owners = AContext.Eigenaars();
    for (int i = 0; i < owners.Count(); ++i) {
        const TEigenaar* e = owners.Eigenaar(i);
        int numbers = 0;
        // Owners for whom HasRekeningen reports accounts are passed over; the guess is meant for
        // those the account number cannot find.
        if (e->HasRekeningen(numbers)) {
            continue;
        }
        int score = 0;
        for (const QString& t : NameWords(e->Titel())) {
            for (const QString& w : words) {
                score += SameText(t, w) ? 1 : 0;
            }
        }
        if (score > bestScore) {
            bestScore = score;
            best = e->ID();
        }
    }
    return best;
}

// A single supplier holding the account number wins. With none or several, invoices whose
// Afpunting is 0 are searched for the opposite amount: a transaction of -120 looks for an invoice
// of 120. The result is empty when nothing fits.
QString ProposeSupplierID(const TModelContext& AContext, const TVerrichting& AVerrichting) {
    const QStringList owners =
        AContext.Leveranciers().FindLeveranciersOprekeningNr(AVerrichting.RekeningNr());
    if (owners.size() == 1) {
        return owners.first();
    }
    QString found;
    const TFacturen& invoices = AContext.Facturen();
    for (int i = 0; i < invoices.Count(); ++i) {
        const TFactuur* f = invoices.Factuur(i);
        if (f->Afpunting() != 0 || f->FactuurBedrag() != -AVerrichting.Bedrag()) {
            continue;
        }
        // Several fitting invoices of one supplier still give that supplier; a second supplier
        // makes the amount ambiguous, so nothing is proposed.
        if (!found.isEmpty() && !SameText(found, f->LeverancierID())) {
            return QString();
        }
        found = f->LeverancierID();
    }
    return found;
}

// Tries the strongest evidence first: a unique owner by account number and message, then the ID
// already in the field, and last the guess by name.
QString OwnerPickerPreselect(const TModelContext& AContext, const TVerrichting& AVerrichting,
                             const QString& AIDField) {
    QString id;
    if (AContext.Eigenaars().FindUniqueID(AVerrichting.RekeningNr(), AVerrichting.Mededeling(), id)) {
        return id;
    }
    if (!AIDField.trimmed().isEmpty()) {
        return AIDField.trimmed();
    }
    return GuessOwnerByName(AContext, AVerrichting.Naam());
}

// ---------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------

TKostVerdelingsThread::TKostVerdelingsThread(TAssignmentRun& ARun) : FRun(ARun) {}

// Puts one question to the view and blocks until it is answered, returning 1 for booked, 2 for
// skipped and 3 for aborted. Under RunInThisThread the view has to answer while it shows the
// question, since the wait then holds up that same thread.
int TKostVerdelingsThread::AskUserAndWait(const TVerrichting& AVerrichting, int AIndex, int ATag) {
    FRun.Synchronize([&] {
        // Set before the view is called, because an answer given from within that call is refused
        // unless FPending is true.
        FRun.FVerrichting = &AVerrichting;
        FRun.FPending = true;
        FRun.FView.ShowTransactionToAssign(AVerrichting, AIndex, ATag);
    });
    std::unique_lock lock(FMutex);
    // An answer may arrive before this wait begins. FSignalled keeps it, so the wait then returns
    // at once; clearing the flag under the lock makes the next question wait for its own answer.
    FSignalEvent.wait(lock, [this] { return FSignalled; });
    FSignalled = false;
    return FSignalKind.load();
}

// Kind and flag change under the mutex, so the waiting worker cannot test the flag and fall asleep
// between the change and the notification.
void TKostVerdelingsThread::Signal(int AKind) {
    {
        std::lock_guard lock(FMutex);
        FSignalKind.store(AKind);
        FSignalled = true;
    }
    FSignalEvent.notify_all();
}

namespace {
// What the walk settled without a question, waiting to be carried out on the run's thread.
struct TSettled {
    // Not owned: the transaction must stay in place in the account's list until the batch has been
    // carried out.
    const TVerrichting* Verrichting;
    TAssignDecision Decision; // a booking, unless already assigned
    bool Assigned;            // already in a payment overview: only its main account
    TEigenaar* Eigenaar;
    TLeverancier* Leverancier;
};

// A batch is handed over at this size or age, so that the progress moves several times a
// second and a long account costs a few hundred hand-overs instead of one per booking.
constexpr size_t cBatchSize = 5000;
constexpr qint64 cBatchMsec = 100;
} // namespace

// The worker's walk, also called directly by RunInThisThread. It goes through the account once in
// list order; a skipped transaction is not offered again in the same run.
void TKostVerdelingsThread::Execute() {
    const TModelContext& ctx = FRun.FContext;
    const TRekeningList& list = FRun.AssignList();
    bool abort = false;
    // Built once; BookOwner and BookSupplier add their new lines, so later lookups see this run's
    // bookings too.
    FRun.FAssignedLines.Build(ctx);
    // The batch is carried out while the worker waits, as every change to the registers
    // is. What the worker decides next reads the registers as the batch leaves them: a
    // booking adds a line under its document number, and a main account set on a party
    // that did not own the number yet changes who owns it. Both are handed over first.
    std::vector<TSettled> batch;
    // Holds the document numbers of batched bookings only; transactions already assigned have
    // their line in FAssignedLines.
    std::unordered_set<int32_t> batchDocNrs;
    int handled = 0;
    bool progress = false;
    QElapsedTimer age;
    age.start();
    // The lambda reads batch and counters by reference. That works because Synchronize returns
    // only after the work is done, so the worker touches nothing meanwhile.
    auto handOver = [&] {
        if (batch.empty() && !progress) {
            return;
        }
        FRun.Synchronize([&] {
            for (const TSettled& s : batch) {
                if (s.Assigned) {
                    FRun.HandleAssigned(*s.Verrichting, s.Eigenaar, s.Leverancier);
                } else {
                    FRun.Book(s.Decision, *s.Verrichting);
                }
            }
            if (progress) {
                FRun.FView.UpdateProgress(handled, FRun.FAssignedCount);
            }
        });
        batch.clear();
        batchDocNrs.clear();
        progress = false;
        age.restart();
    };
    for (int i = 0; i < list.Count() && !abort; ++i) {
        const TVerrichting& v = *list.Verrichting(i);
        // A booking in the batch has no line yet. Without this hand-over, a second transaction
        // under the same document number would be looked up too early.
        if (batchDocNrs.count(v.DocNr())) {
            handOver();
        }
        TEigenaar* eigenaar = nullptr;
        TLeverancier* leverancier = nullptr;
        if (FRun.FAssignedLines.Find(v, eigenaar, leverancier)) {
            if (!v.RekeningNr().trimmed().isEmpty()) {
                batch.push_back({&v, {}, true, eigenaar, leverancier});
                // Without an owner the supplier pointer is used unchecked, so a successful Find
                // must have set one of the two.
                const bool owns =
                    eigenaar ? eigenaar->OwnsRekNr(v.RekeningNr()) : leverancier->OwnsRekNr(v.RekeningNr());
                if (!owns) {
                    handOver();
                }
            }
            continue;
        }
        QStringList owners;
        QStringList suppliers;
        // A blank account number is not looked up, so the transaction goes to the user as unknown.
        if (!v.RekeningNr().trimmed().isEmpty()) {
            owners = ctx.Eigenaars().FindEigenaarsOprekeningNr(v.RekeningNr());
            suppliers = ctx.Leveranciers().FindLeveranciersOprekeningNr(v.RekeningNr());
        }
        const TAssignDecision d =
            DecideAssignment(owners, OwnerFilters(ctx, owners), suppliers, v.Bedrag(), v.Mededeling());
        if (d.Action == TAssignAction::Ask || d.Action == TAssignAction::WarnThenAsk) {
            // Questions come one at a time, after everything settled before them.
            handOver();
            if (d.Action == TAssignAction::WarnThenAsk) {
                FRun.Synchronize([&] {
                    FRun.FView.ShowWarning(QStringLiteral("Info: Rekeningnr ") + v.RekeningNr() +
                                           QStringLiteral(" behoort toe aan meerdere leveranciers!?"));
                });
            }
            // Only an abort ends the walk; a booked or skipped transaction lets it go on to the
            // next.
            abort = AskUserAndWait(v, i, d.Tag) == 3;
        } else {
            // A party found by the account owns it already: booking it changes no owner.
            batch.push_back({&v, d, false, nullptr, nullptr});
            batchDocNrs.insert(v.DocNr());
        }
        // Counts the position in the account, not the bookings. If the first ten transactions were
        // already assigned and the eleventh is booked, progress goes straight to 11.
        handled = i + 1;
        progress = true;
        if (batch.size() >= cBatchSize || age.elapsed() >= cBatchMsec) {
            handOver();
        }
    }
    // Carries out what is left in the batch, also after an abort: bookings settled earlier are
    // kept.
    handOver();
    // Clearing FPending makes AnswerAssign, AnswerSkip and AddNewSupplier refuse calls that come
    // after the end.
    FRun.Synchronize([&] {
        FRun.FFinished = true;
        FRun.FPending = false;
        FRun.FView.SetClosingView();
    });
}

// ---------------------------------------------------------------------------------------

TAssignmentRun::TAssignmentRun(TModelContext& AContext, TAssignmentView& AView)
    : FContext(AContext), FView(AView), FThread(std::make_unique<TKostVerdelingsThread>(*this)) {}

// A worker still running may be waiting for an answer or for this thread to carry out its work.
// The abort signal releases the first, and the event handling in Finish the second.
TAssignmentRun::~TAssignmentRun() {
    if (FThread->isRunning()) {
        FThread->Signal(3);
        Finish();
    }
}

TRekeningList& TAssignmentRun::AssignList() const {
    return FContext.ZichtRekening();
}

int TAssignmentRun::TransactionCount() const {
    return AssignList().Count();
}

// A run starts once per object; FStarted is shared with RunInThisThread, so whichever is called
// first rules out the other.
void TAssignmentRun::StartAssignmentRun() {
    if (FStarted) {
        return;
    }
    FStarted = true;
    FThread->start();
}

void TAssignmentRun::RunInThisThread() {
    if (FStarted) {
        return;
    }
    FStarted = true;
    FThread->Execute();
}

// Runs the work in this object's thread and returns when it is done. A blocking queued call to the
// caller's own thread would deadlock, hence the direct call. From the worker, the object's thread
// must be handling events or the call does not return.
void TAssignmentRun::Synchronize(const std::function<void()>& AWork) {
    if (QThread::currentThread() == thread()) {
        AWork();
    } else {
        QMetaObject::invokeMethod(this, AWork, Qt::BlockingQueuedConnection);
    }
}

// An owner gets the number as main account directly. A supplier gets it only when
// RekeningNummerIngebruik does not report it in use; the two pointers merely receive that call's
// output.
void TAssignmentRun::HandleAssigned(const TVerrichting& AVerrichting, TEigenaar* AEigenaar,
                                    TLeverancier* ALeverancier) {
    const QString rekNr = AVerrichting.RekeningNr();
    if (AEigenaar) {
        AEigenaar->SetMainRekeningNummer(rekNr);
        return;
    }
    TEigenaar* owner = nullptr;
    TLeverancier* supplier = nullptr;
    if (ALeverancier && !FContext.RekeningNummerIngebruik(rekNr, owner, supplier, 0)) {
        ALeverancier->SetMainRekeningNummer(rekNr);
    }
}

// Carries out a booking decided without a question, with no info text and with linking on. An
// action other than BookOwner is taken as a supplier booking, so questions must not come here. If
// the ID no longer finds a party, nothing is booked or counted.
void TAssignmentRun::Book(const TAssignDecision& ADecision, const TVerrichting& AVerrichting) {
    if (ADecision.Action == TAssignAction::BookOwner) {
        if (TEigenaar* e = FContext.Eigenaars().Owner(ADecision.ID)) {
            BookOwner(*e, AVerrichting, QString(), true);
        }
    } else if (TLeverancier* l = FContext.Leveranciers().Supplier(ADecision.ID)) {
        BookSupplier(*l, AVerrichting, QString(), true);
    }
}

// Registers the new line in FAssignedLines along with its owner, so that the walk finds the
// transaction as assigned from then on.
void TAssignmentRun::BookOwner(TEigenaar& AEigenaar, const TVerrichting& AVerrichting, const QString& AInfo,
                               bool ALink) {
    FAssignedLines.Add(
        AEigenaar.AddVerrichtingToBetalingsOverzicht(cZichtJournal, AVerrichting, AInfo, ALink), &AEigenaar,
        nullptr);
    ++FAssignedCount;
}

void TAssignmentRun::BookSupplier(TLeverancier& ALeverancier, const TVerrichting& AVerrichting,
                                  const QString& AInfo, bool ALink) {
    FAssignedLines.Add(
        ALeverancier.AddVerrichtingToBetalingsOverzicht(cZichtJournal, AVerrichting, AInfo, ALink), nullptr,
        &ALeverancier);
    ++FAssignedCount;
}

// Books the open question's transaction on the chosen party. A false result, for no open question,
// a blank ID or an unknown party, leaves the question open and the worker waiting, so the user can
// try again.
bool TAssignmentRun::AnswerAssign(bool AOwner, const QString& AID, const QString& AInfo, bool ALink,
                                  const QString& AFilterWords) {
    if (!FPending || AID.trimmed().isEmpty()) {
        return false;
    }
    const TVerrichting& v = *FVerrichting;
    if (AOwner) {
        TEigenaar* e = FContext.Eigenaars().Owner(AID.trimmed());
        if (!e) {
            return false;
        }
        BookOwner(*e, v, AInfo.trimmed(), ALink);
        // The filter words live in the owners workbook: without saving it they would be
        // gone after reopening.
        if (e->Mededeling() != AFilterWords.trimmed()) {
            e->SetMededeling(AFilterWords.trimmed());
            FContext.SetSaveOptions({soEigenaars});
        }
    } else {
        int index = -1;
        // A supplier is looked up by the short name the user gives, whereas Book uses the ID from
        // the decision.
        if (!FContext.Leveranciers().FindShortName(AID.trimmed(), index)) {
            return false;
        }
        BookSupplier(*FContext.Leveranciers().Leverancier(index), v, AInfo.trimmed(), ALink);
    }
    // The signal comes last: once awake, the worker reads the registers again, so booking and
    // filter words must be in place by then.
    FPending = false;
    FThread->Signal(1);
    return true;
}

void TAssignmentRun::AnswerSkip() {
    if (!FPending) {
        return;
    }
    FPending = false;
    ++FSkippedCount;
    FThread->Signal(2);
}

// Takes ownership and works only during a question, while the worker is not reading the supplier
// list. It does not answer the question: AnswerAssign must still follow to book on the new
// supplier.
TLeverancier* TAssignmentRun::AddNewSupplier(std::unique_ptr<TLeverancier> ALeverancier) {
    if (!FPending || !ALeverancier) {
        return nullptr;
    }
    // Copied before the move empties the pointer; after sorting, the supplier is found again by
    // this ID.
    const QString id = ALeverancier->ID();
    TLeveranciers& list = FContext.Leveranciers();
    list.AddLeverancier(std::move(ALeverancier));
    list.SortOnReference();
    // Lines booked on it are saved with the payment overviews; without the supplier
    // itself they would name a supplier that is gone after reopening.
    FContext.SetSaveOptions({soLeveranciers});
    return list.Supplier(id);
}

// Needs no open question: a signal sent between questions is kept, and the next AskUserAndWait
// picks it up.
void TAssignmentRun::Abort() {
    FAbortFlag = true;
    FPending = false;
    FThread->Signal(3);
}

// Waits up to AMsec milliseconds for the worker and returns false if it is still running then.
// Bookings made so far are flagged for saving either way.
bool TAssignmentRun::Finish(int AMsec) {
    QDeadlineTimer deadline(AMsec);
    while (FThread->isRunning() && !deadline.hasExpired()) {
        // A plain wait would block the thread that must carry out the worker's hand-overs, so
        // short rounds of events and waiting alternate.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        FThread->wait(10);
    }
    // What the worker handed over last (the closing view) still waits in the queue.
    QCoreApplication::processEvents();
    FNewTransactionsCount = FAssignedCount;
    if (FNewTransactionsCount > 0) {
        FContext.SetSaveOptions({soBetalingsOverzicht});
    }
    return !FThread->isRunning();
}
