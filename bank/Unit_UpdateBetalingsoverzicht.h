#pragma once
// The walk that assigns the account's transactions to the payment overviews.
#include "Unit_AssignedLines.h"
#include "Unit_Currency.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class TEigenaar;
class TLeverancier;
class TModelContext;
class TRekeningList;
class TVerrichting;

// What the walk does with one transaction that no payment overview holds yet.
enum class TAssignAction { BookOwner, BookSupplier, Ask, WarnThenAsk };

struct TAssignDecision {
    TAssignAction Action = TAssignAction::Ask;
    // The question kind when the user is asked (1, 2, 3, 4, 5, 8, 9).
    int Tag = 0;
    // The party booked on (owner ID or supplier ID).
    QString ID;
};

// Decides on a transaction from the owners (AOwners, with their filter words in
// AOwnerFilters at the same positions) and suppliers that own its counterparty account.
// The automatic filter lets any one filter word match; the proposal in the dialog wants
// them all, so that a doubtful payment is rather asked than booked wrong.
TAssignDecision DecideAssignment(const QStringList& AOwners, const QStringList& AOwnerFilters,
                                 const QStringList& ASuppliers, Currency ABedrag, const QString& AMededeling);

// The reason shown above the inputs for question kind ATag.
QString AssignQuestionText(int ATag);

// The title and text of the closing view.
struct TClosingView {
    QString Title;
    QString Text;
};
TClosingView ClosingViewText(bool AAborted, int AAssignedCount, int ASkippedCount);

// The owner the dialog proposes by the counterparty's name: the words (two characters or
// more) of AName paired with those of each title; only owners without any account number
// are scored, and the first with the highest score above zero wins.
QString GuessOwnerByName(const TModelContext& AContext, const QString& AName);

// The supplier proposed for a payment: the single supplier owning the account, else the
// single distinct supplier of unmatched invoices of exactly minus the amount.
QString ProposeSupplierID(const TModelContext& AContext, const TVerrichting& AVerrichting);

// The owner the owner picker opens on: the one the account and communication settle,
// else the ID typed in the ID field, else the owner guessed by the counterparty's name.
QString OwnerPickerPreselect(const TModelContext& AContext, const TVerrichting& AVerrichting,
                             const QString& AIDField);

// What the run shows; the dialog implements it, tests record it. Every call arrives on
// the thread that owns the run.
class TAssignmentView {
public:
    virtual ~TAssignmentView() = default;
    // A question about AVerrichting at position AIndex (from 0); answer it through the run.
    virtual void ShowTransactionToAssign(const TVerrichting& AVerrichting, int AIndex, int ATag) = 0;
    virtual void ShowWarning(const QString& AText) = 0;
    virtual void UpdateProgress(int AHandled, int AAssigned) = 0;
    virtual void SetClosingView() = 0;
};

class TAssignmentRun;

// The worker that walks the current account. It only reads the registers; what it settles
// without a question is handed to the run's thread in batches and waited for, each
// question on its own, in the order of the account.
class TKostVerdelingsThread : public QThread {
public:
    explicit TKostVerdelingsThread(TAssignmentRun& ARun);

    // Hands the question to the run's thread, waits for the answer without a time limit,
    // resets the event and returns the answer: 1 assigned, 2 skipped, 3 abort.
    int AskUserAndWait(const TVerrichting& AVerrichting, int AIndex, int ATag);
    // Stores the answer and sets the event, whether a question waits or not.
    void Signal(int AKind);

    // The walk itself; callable on the run's own thread when nothing is ever asked.
    void Execute();

protected:
    void run() override { Execute(); }

private:
    TAssignmentRun& FRun;
    std::mutex FMutex;
    std::condition_variable FSignalEvent;
    bool FSignalled = false;
    std::atomic<int> FSignalKind{0};
};

// One assignment run over the current account: the state the dialog shows and the
// answers it gives. Lives on the main thread.
class TAssignmentRun : public QObject {
public:
    TAssignmentRun(TModelContext& AContext, TAssignmentView& AView);
    ~TAssignmentRun() override;

    TModelContext& Context() const { return FContext; }
    TRekeningList& AssignList() const;
    TAssignmentView& View() const { return FView; }

    // Starts the worker; a second call does nothing.
    void StartAssignmentRun();
    // The walk without a worker (nothing may be asked).
    void RunInThisThread();

    bool QuestionPending() const { return FPending; }
    const TVerrichting* PendingVerrichting() const { return FPending ? FVerrichting : nullptr; }
    // "Toewijzen": books the pending transaction on the owner AID (AOwner) or on the supplier
    // with short reference AID, with AInfo and, for an owner, AFilterWords as its new filter
    // words. False, and the question stays, without a pending question or matching party.
    bool AnswerAssign(bool AOwner, const QString& AID, const QString& AInfo, bool ALink,
                      const QString& AFilterWords);
    void AnswerSkip();
    // "Nieuwe Leverancier": ALeverancier joins the supplier list under the ID it was made
    // with. Only while a question is pending, as the worker then reads no register.
    TLeverancier* AddNewSupplier(std::unique_ptr<TLeverancier> ALeverancier);
    // "Afbreken": the worker stops at its next question, or at once when waiting.
    void Abort();
    // Waits up to AMsec for the worker while still carrying out what it hands over;
    // true when it stopped. Stores the booked count for the opener.
    bool Finish(int AMsec = 30000);

    bool Aborted() const { return FAbortFlag; }
    bool Finished() const { return FFinished; }
    int AssignedCount() const { return FAssignedCount; }
    int SkippedCount() const { return FSkippedCount; }
    int NewTransactionsCount() const { return FNewTransactionsCount; }
    int TransactionCount() const;

private:
    friend class TKostVerdelingsThread;
    // Carries AWork out on the run's thread and waits for it.
    void Synchronize(const std::function<void()>& AWork);
    // Called on the run's thread.
    void HandleAssigned(const TVerrichting& AVerrichting, TEigenaar* AEigenaar, TLeverancier* ALeverancier);
    void Book(const TAssignDecision& ADecision, const TVerrichting& AVerrichting);
    void BookOwner(TEigenaar& AEigenaar, const TVerrichting& AVerrichting, const QString& AInfo, bool ALink);
    void BookSupplier(TLeverancier& ALeverancier, const TVerrichting& AVerrichting, const QString& AInfo,
                      bool ALink);

    TModelContext& FContext;
    TAssignmentView& FView;
    std::unique_ptr<TKostVerdelingsThread> FThread;
    const TVerrichting* FVerrichting = nullptr;
    bool FPending = false;
    bool FStarted = false;
    bool FFinished = false;
    bool FAbortFlag = false;
    int FAssignedCount = 0;
    int FSkippedCount = 0;
    int FNewTransactionsCount = 0;
    // Built by the worker before its walk; the run's bookings add to it.
    TAssignedLines FAssignedLines;
};
