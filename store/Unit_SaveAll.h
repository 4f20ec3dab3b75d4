#pragma once
// The central save: every changed register written into its workbook, and the workbooks saved.
#include "UnitConstants.h"
#include "Unit_TableDB.h"

#include <memory>
#include <utility>
#include <vector>

class ExcelApplication;
class TBoekjaar;
class TModelContext;
class TProgramContext;
class TOverdrachtData;

// The central save: every flagged table written into the active year's workbooks, the
// balances carried into the next year while the year is provisionally closed, and every
// modified workbook saved to its file.

// What the window shows while saving; the window implements it, tests record it.
class TSaveAllUI {
public:
    virtual ~TSaveAllUI() = default;
    // The docked child form, when it is a base grid form, writes its grid back into its
    // register (raising its save flags when it has changes) and clears its change mark;
    // false when it refuses the row being edited (it said why): then nothing is saved.
    virtual bool ApplyDockedForm() { return true; }
    virtual bool ShuttingDown() const { return false; }
    virtual void ProcessMessages() {}
    // Status panel APanel of the main window.
    virtual void ShowStatus(int /*APanel*/, const QString& /*AText*/) {}

    // The progress dialog, made the global progress dialog, with its second bar hidden.
    virtual void CreateProgress(const QString& /*AHeader*/, const QString& /*AVMEName*/,
                                const QString& /*AYear*/) {}
    virtual void ShowProgress() {}
    virtual void SetProgressMax(int /*AMax*/) {}
    virtual void SetProgressPosition(int /*APosition*/) {}
    // Moves the first bar to its maximum.
    virtual void FillProgress() {}
    virtual void ProgressStep() {}
    virtual void SetProgressInfo3(const QString& /*AText*/) {}
    virtual void SetProgressStatus(const QString& /*AText*/) {}
    // The text shown on the first bar.
    virtual void SetProgressText(const QString& /*AText*/) {}
    virtual void CloseProgress() {}
};

// The table writers, one per save option; soVerkoop stands for the sale history written
// alone. The store connects them to the year's workbooks; tests record the calls.
class TSaveAllWriters {
public:
    virtual ~TSaveAllWriters() = default;
    virtual void RunWriter(TSaveOption AWriter, TBoekjaar& ABoekjaar) = 0;
};

// The modified-workbook list and the save through a temporary copy.
class TWorkbookSaving {
public:
    virtual ~TWorkbookSaving() = default;
    virtual int ModifiedCount() const = 0;
    virtual Workbook FirstModified() const = 0;
    virtual void RemoveFirstModified() = 0;
    // The files of the modified workbooks, in the list's order (none by default).
    virtual QStringList ModifiedPaths() const { return {}; }
    // False for a workbook that was closed in the meantime.
    virtual bool WorkBookIsOpen(const Workbook& AWorkBook) const = 0;
    virtual QString GetWorkBookDisplayName(const QString& AName) const = 0;
    // Saves over ADestination (closing the workbook and taking it out of the list) and
    // answers the workbook's ID; raises when it fails, leaving the workbook open.
    virtual int SaveWBToCloudFolder(const Workbook& AWorkBook, const QString& ADestination) = 0;
    // Starts reading the file just saved for the ReOpenWorkBook that follows (nothing by
    // default), so that it is read while the next workbook is saved.
    virtual void OpenAgainAhead(int /*AID*/, const QString& /*ADestination*/) {}
    virtual void ReOpenWorkBook(int AID, const QString& ADestination) = 0;
};

// Carrying the active year's closing balances into the next year's workbooks; the year
// cycle implements it.
class TOverdrachtTransfers {
public:
    virtual ~TOverdrachtTransfers() = default;
    virtual std::unique_ptr<TOverdrachtData> BuildOverdrachtData() = 0;
    virtual bool OverdrachtEigenaarsChanged(const TOverdrachtData& ANew, const TOverdrachtData* AOld) = 0;
    virtual bool CompareOverdrachtLeveranciers(const TOverdrachtData& ANew, const TOverdrachtData* AOld) = 0;
    virtual bool CompareOverdrachtGrootboek(const TOverdrachtData& ANew, const TOverdrachtData* AOld) = 0;
    virtual void TransferEigenaarsBalansenToLastBoekjaar(const TOverdrachtData& AData) = 0;
    virtual void TransferLeveranciersBalansenToLastBoekjaar(const TOverdrachtData& AData) = 0;
    virtual void TransferGrootBoekBalansenToLastBoekjaar(const TOverdrachtData& AData) = 0;
    virtual void TransferRekeningToLastBoekjaar(TTypeRekening ARekening, const TOverdrachtData& AData) = 0;
};

struct TSaveAllParts {
    TSaveAllUI& UI;
    TSaveAllWriters& Writers;
    TWorkbookSaving& Saving;
    // nullptr while no year cycle is attached: the carry-over is then not possible.
    TOverdrachtTransfers* Transfers = nullptr;
};

// The bar's maximum: 26 + 2 x owners for a full save, else 2 x flags, plus 2 x owners + 4
// when the payment overview is flagged; plus one step per modified workbook.
int SaveAllProgressMax(bool AFullDB, TSaveOptions AOptions, int AOwners, int AModifiedWorkbooks);

// The number of flags set among the thirteen save options.
int CountSaveOptions(TSaveOptions AOptions);

// One central save at a time, for the program's context.
class TSaveAll {
public:
    TSaveAll(TProgramContext& AContext, TSaveAllParts AParts) : FContext(AContext), FParts(AParts) {}

    // False when a save is already running (nothing is done). When a step raises, the
    // progress dialog is closed (when ACloseDialog), the first status panel cleared and the
    // error passed on; the pending flags stay, and so does every workbook not yet saved.
    bool SaveAll(bool AFullDB, const QString& AHeader = QStringLiteral("Data Bewaren"),
                 bool ACloseDialog = true);
    bool Running() const { return FRunning; }

private:
    void RunWriters(bool AFullDB, TSaveOptions AOptions, TBoekjaar& ABoekjaar);
    void CarryOver(bool AFullDB);
    void SaveModifiedWorkbooks();
    // Saves every modified workbook; each saved one goes into ASaved, in saving order (opened
    // again after the save, or after a failure also when the program is closing).
    // AYears: the save spans two year folders and passes "bewaren:tussen-de-jaren" after each
    // workbook but the last.
    void SaveEachModified(std::vector<std::pair<int, QString>>& ASaved, bool AYears);

    TProgramContext& FContext;
    TSaveAllParts FParts;
    bool FRunning = false;
};

// The writers of the year's tables over the workbooks of its slots.
class TYearTableWriters : public TSaveAllWriters {
public:
    TYearTableWriters(TModelContext& AContext, TTableDBHooks& AHooks) : FContext(AContext), FHooks(AHooks) {}
    void RunWriter(TSaveOption AWriter, TBoekjaar& ABoekjaar) override;

    // The workbooks of a year's slot.
    virtual Workbook MainDataWorkBook(TBoekjaar& ABoekjaar) = 0;
    virtual Workbook BetalingsOverzichtWorkBook(TBoekjaar& ABoekjaar) = 0;
    // The file name the payment-overview messages show (of the path recorded in the slot).
    virtual QString BetalingsOverzichtFileName(TBoekjaar& ABoekjaar) = 0;
    // The newest year's main-data workbook (slot 0), opened into its slot when needed;
    // raises "Error 330: <path> does not exist!" when its file is missing.
    virtual Workbook NextYearMainDataWorkBook() = 0;
    // The writers that live with the suppliers' and accounts' workbooks.
    virtual void SaveLeveranciers() = 0;
    virtual void SaveRekening(TTypeRekening ARekening) = 0;
    // The public copy of the invoice list and the carry-over of invoices into the next
    // year, after the invoice table was written.
    virtual void AfterFacturen(TBoekjaar& /*ABoekjaar*/) {}

protected:
    // The active year is provisionally, not definitively closed, and the association's last
    // year follows it directly.
    bool WritesNextYear(const TBoekjaar& ABoekjaar) const;

    TModelContext& FContext;
    TTableDBHooks& FHooks;
};
