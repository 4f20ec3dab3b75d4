#pragma once
// The runs that make the settlement documents of one owner or of all, with their progress.
#include "Unit_DateTime.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TEigenaar;
class TModelContext;
class TAfrekeningRunEvents;
class TStagedDocuments;

// How the progress dialog of a run is set up.
struct TRunProgress {
    QString Header;
    QString Info3;
    int Max = 2;
    int Position = 1;
    bool WithGauge2 = false; // gauge 2, the Abort button and the remaining-time estimate
};

// What a settlement run needs of the window, the document writers and the year cycle.
// The window implements it with the progress dialog and the real routines; tests
// record the calls.
class TAfrekeningRunHost {
public:
    virtual ~TAfrekeningRunHost() = default;
    virtual void OpenProgress(const TRunProgress& ASetup) = 0;
    // The status bar's panel 0 and the label over the dialog's first gauge.
    virtual void DialogInfo(const QString& AText) = 0;
    virtual void ProgressPosition(int APosition, const QString& AInfo3) = 0;
    virtual void TimeInfo(TDateTime AStart, int AValue, int AMax) = 0;
    virtual void CloseProgress() = 0;
    // The user pressed Abort in the progress dialog.
    virtual bool Aborted() const = 0;

    virtual void GenerateIndividueleAfrekening(const QString& AEigenaarID) = 0;
    // The settlements of the owners named, in one run that tells AEvents owner by owner
    // (GenerateIndividueleAfrekeningen).
    virtual void GenerateIndividueleAfrekeningen(const QStringList& AEigenaarIDs,
                                                 TAfrekeningRunEvents& AEvents) = 0;
    virtual void GenerateEindAfrekening(const QString& AVerkoperID, int AVerkoopLot) = 0;

    // The year's owners without a sheet in the next year's payment overview; none when
    // the list cannot be made.
    virtual std::optional<QStringList> EigenaarsNextBoekjaar() = 0;
    virtual void TransferAfrekeningToLastBoekjaar(TEigenaar& AEigenaar) = 0;
    // Carries the settlements of the owners named into the next year (those without a
    // sheet there are left out by the carry-over itself).
    virtual void TransferAfrekeningenToLastBoekjaar(const QStringList& AEigenaarIDs) = 0;

    // A settlement is written at once, documents and records together, so that what it
    // saves carries no other change: before a run changes anything, changes that wait for
    // a save are saved (the user is asked). False: they still wait, and the run does not
    // start. The defaults (no save, documents placed as they come) serve a run without
    // files of its own to save.
    virtual bool SavedFirst() { return true; }
    // Where the run's documents wait until SaveRun has saved their records.
    virtual TStagedDocuments* Staged() { return nullptr; }
    // The run's own changes saved at once through the central save; raises when it fails.
    virtual void SaveRun() {}
};

// The settlement runs of the main window. Questions and closing boxes go through the
// program's message service.
class TAfrekeningRuns {
public:
    TAfrekeningRuns(TModelContext& AContext, TAfrekeningRunHost& AHost) : FContext(AContext), FHost(AHost) {}

    // The settlement of one owner: a current owner's individual settlement, an
    // ex-owner's final settlement of his sale. True when a document was made.
    bool AfrekeningVanEenEigenaarAanmaken(TEigenaar* AEigenaar);
    // 1 when made, -1 otherwise.
    int IndividueleAfrekeningDialog(TEigenaar& AEigenaar);
    int IndividueleEindafrekeningDialog(TEigenaar& AVerkoper, int AVerkoopLot);
    // True when the run went through the owners. An owner whose settlement fails is
    // reported at the end; the others are still made and carried over.
    bool AfrekeningenVanAlleEigenaarsAanmaken();

    // The settlements of the current owners named, in one run without a question first:
    // none when the run did not start, else whether every one of them was made.
    std::optional<bool> AfrekeningenAanmaken(const QStringList& AEigenaarIDs);
    // The owners whose settlement failed in the last all-owners run, as "ID - Titel: message".
    const QStringList& Failures() const { return FFailures; }

private:
    bool YearProvisionallyOpen() const;
    // Closes the progress dialog also when the run raises.
    struct TProgressGuard;
    // What a run changes in the books, taken before it.
    struct TBooksBefore;
    // AWork as one unit of work: after the save first (false when refused), its changes
    // saved at once, or, should it raise, put back.
    bool AtOnce(const std::function<void(TBooksBefore&)>& AWork);
    // The run's changes saved at once, then its documents placed. A failed save drops the
    // documents and puts ABefore back; an owner whose documents cannot be placed gets his
    // record back, saved again. Raises with what the user is told.
    void SaveAtOnce(TBooksBefore& ABefore);

    TModelContext& FContext;
    TAfrekeningRunHost& FHost;
    QStringList FFailures;
};
