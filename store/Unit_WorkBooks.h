#pragma once
// The workbook slots: which workbooks are open, which changed, and their saving.
#include "Unit_ChangedOnDisk.h"
#include "Unit_DataFolders.h"
#include "Unit_Excel.h"
#include "Unit_ModelContext.h"
#include "Unit_SaveAll.h"
#include "Unit_TableDB.h"
#include "Unit_YearLoad.h"

#include <QString>
#include <array>
#include <functional>
#include <vector>

class TConfig;

// One workbook slot: the open workbook and the file it was opened from. DBPath stays
// when the workbook is closed, so the same file can be opened again.
struct TWorkBook {
    Workbook WB;
    QString DBPath;
};

// Progress of a long step, as the progress dialog shows it; the defaults do nothing.
class TWorkBookProgress {
public:
    virtual ~TWorkBookProgress() = default;
    virtual void ShowText(const QString& /*AText*/) {}
    virtual void StepIt() {}
};

// The steps of a save through a temporary copy, for tests that interrupt one.
enum TSaveStep : uint8_t { ssTempCopy, ssStageCopy, ssRename, ssReopen };

// Why a data workbook could not be opened, and the words the user gets for it: the
// file's name, the cause, its folder and the engine's own detail when there is one.
enum class TWorkbookOpenFailure { Missing, Locked, Damaged, ReadOnly };
QString WorkbookOpenFailureText(const QString& APath, TWorkbookOpenFailure AFailure,
                                const QString& ADetail = QString());

// The workbooks of the open association held open in the program's spreadsheet
// application: the shared suppliers workbook and the three year workbooks of up to three
// fiscal years (slot 0 the newest year, 1 the one before, 2 any older one), and the list
// of workbooks modified since the last save. Table writers mark their workbook; the
// central save and writers that save at once save through a temporary copy.
//
// Workbook IDs: 0 the suppliers workbook; 3k+1, 3k+2, 3k+3 the main-data, account-overview
// and payment-overview workbook of slot k; -1 a workbook in no slot.
class TWorkBookSlots : public TWorkbookWrites {
public:
    // The folders, the data-workbook password and the temporary folder of the settings.
    TWorkBookSlots(ExcelApplication& AExcel, const TConfig& AConfig, TModelContext& AContext);
    TWorkBookSlots(ExcelApplication& AExcel, const TDataFolders& AFolders, const QString& APassword,
                   TModelContext& AContext);
    ~TWorkBookSlots() override;
    TWorkBookSlots(const TWorkBookSlots&) = delete;
    TWorkBookSlots& operator=(const TWorkBookSlots&) = delete;

    ExcelApplication& Excel() const { return FExcel; }
    TModelContext& Context() const { return FContext; }
    const TDataFolders& Folders() const { return FFolders; }
    const QString& Password() const { return FPassword; }

    std::array<TWorkBook, 3> FWB_MainData;
    std::array<TWorkBook, 3> FWB_RekeningOverzicht;
    std::array<TWorkBook, 3> FWB_BetalingsOverzicht;
    TWorkBook FWB_Leveranciers;

    // The slot of a workbook ID, nullptr outside 0 to 9.
    TWorkBook* SlotOfID(int AWorkBookID);

    // Opens the three workbooks of the active year into slot AIndex (those already open
    // stay). False when the active year has a file missing, held by another program, or
    // an open fails; OpenError then names the workbook and the cause. The workbooks
    // opened before stay open.
    bool OpenBoekjaarWorkBooks(int AIndex, TWorkBookProgress* AProgress = nullptr);
    // The three workbooks of year slot AIndex, as the year load reads them.
    TYearWorkbooks YearWorkbooks(int AIndex) const {
        const size_t i = size_t(AIndex);
        return TYearWorkbooks{FWB_MainData[i].WB, FWB_BetalingsOverzicht[i].WB, FWB_RekeningOverzicht[i].WB};
    }
    // Opens the suppliers workbook into its slot (adopting one that is open already);
    // false when the file is missing or locked or cannot be opened, or may not be written
    // (reported; see OpenError).
    bool OpenLeveranciersWorkBook();
    // Starts deriving the keys of what opening AVME reads next, while the program goes on:
    // its fiscal-years table and the three workbooks of its newest year folder, which is
    // the year the load opens unless the table says otherwise (then those few reads were
    // for nothing and each open derives its own key as always).
    void DecryptAssociationAhead(const TVME& AVME);
    // Why the last failed open of OpenBoekjaarWorkBooks or OpenLeveranciersWorkBook
    // failed, in words for the user: the workbook's name and path and the cause.
    const QString& OpenError() const { return FOpenError; }
    // Clears the slot of AWB, closes it without saving and clears AWB; the workbook ID.
    int CloseWorkBook(Workbook& AWB);
    // Opens ADBPath into the slot of the ID again. Nothing happens for an ID outside 0 to 9,
    // a slot whose workbook is still open, or a slot of another file (debug output).
    void ReOpenWorkBook(int AWorkBookID, const QString& ADBPath);
    // Starts reading ADBPath on a thread of its own for the ReOpenWorkBook of the same ID
    // that follows; nothing for an ID outside 0 to 9.
    void OpenAgainAhead(int AWorkBookID, const QString& ADBPath);
    // Closes the year workbooks of every slot without saving and clears the slots; the
    // suppliers slot stays.
    void InitializeWorkBooks();

    bool IsInWorkBookList(const Workbook& AWB) const;
    void AddToWorkBookList(const Workbook& AWB);
    void RemoveFromWorkBookList(const Workbook& AWB);
    const std::vector<Workbook>& WorkBookList() const { return FWorkBookList; }
    void ClearWorkBookList() { FWorkBookList.clear(); }
    // The workbooks of year slot ASlot that hold changes not yet saved leave the list of
    // modified workbooks; answers the save options whose writers write every table of those
    // workbooks again from the registers, which hold the same changes.
    TSaveOptions TakeUnsavedBoekjaarSlot(int ASlot);
    // Before a command's own write into ASlot's workbook is saved at once (the statement
    // import's account, a mailing's marks): what other commands wrote
    // straight into that workbook waits there for the central save with what it belongs
    // with elsewhere (a call with the payment mark it freed), so it must not reach the disk
    // with this save. The workbook leaves the modified list and is read again from its file,
    // and the flags of its writers go up, so that the central save writes those tables again
    // from the registers, which hold the same changes. Nothing when it holds no such write.
    void ReadAgainForAnOwnWrite(TWorkBook& ASlot);

    // Saves AWB into ADestination and closes it; the workbook ID for ReOpenWorkBook.
    // A copy is saved to a temporary file, copied beside ADestination and flushed, and
    // then renamed over ADestination in one step, all while AWB stays open; only then is
    // AWB closed. When any step fails, ADestination is as it was, AWB stays open with its
    // changes (and in the modified list when it was there) and the error is raised.
    //
    // When the file on disk is no longer the one AWB was read from, nothing is written
    // and the user chooses (one box naming the workbook): replace it after all; keep it,
    // in which case AWB is closed without saving and its ID answered, so that the caller
    // opens the file again, and TakeReloadedFromDisk tells that the registers must be read
    // again; or cancel, which raises EReportedError with AWB left as it was.
    int SaveWBToCloudFolder(Workbook& AWB, const QString& ADestination);
    // The same save, after which AWB stays open as read from the file it was saved to
    // (-1 answered): opening that file again would only read back what AWB holds. Where it
    // cannot stay open so, or the user chose to keep the changed file on disk, AWB is
    // closed as by SaveWBToCloudFolder and its ID answered for ReOpenWorkBook.
    int SaveWBKeepingItOpen(Workbook& AWB, const QString& ADestination);
    // True once after a save closed a workbook to read its changed file again.
    bool TakeReloadedFromDisk();
    // The association list workbook as the list in memory was read from it (or last
    // written): the list is read with the workbook closed, and every save of the workbook
    // through these slots, the central one too, takes in what it wrote.
    TFileAsRead& VMEListFile() { return FVMEListFile; }
    // The workbook ID of the slot holding AWB; -1 for none.
    int IDOfWorkBook(const Workbook& AWB) const;

    // "DB_MainData" for a year file of the main data, "DB_VME" for "DB_VME.xlsx".
    static QString GetWorkBookDisplayName(const QString& AFileName);

    // The fiscal-years workbook: appends a year's row, or rewrites part of it (AKind 0 the
    // whole row appended, 1 the period, 2 the provisional, 3 the definitive closing), and
    // saves it at once. The workbook is closed afterwards, also when a step fails.
    void DBBoekjaarAdd(TVME& AVME, TBoekjaar& ABoekjaar) override;
    void UpdateDBBoekjaar(TVME* AVME, TBoekjaar& ABoekjaar, int AKind) override;
    // Moves the year workbooks of slot AFrom into ATo (whose open workbooks are closed
    // first; raises when one of them has unsaved changes) and clears AFrom.
    void MoveBoekjaarSlot(int AFrom, int ATo) override;
    void CloseBoekjaarSlot(int ASlot) override;
    // Writes a supplier's recent ledger accounts into column 4 of its row of the suppliers
    // workbook (opened into its slot when needed) and marks it modified; an ID that no row
    // holds changes nothing.
    void UpdateLeveranciersBoekingenDB(const QString& AID, const QString& ABoekingen) override;
    // Writes cell E2 of the account's sheet in the active year's account workbook and marks
    // it modified; nothing while that workbook is not open.
    void WriteLaatstBijgewerkt(TTypeRekening ARekening, TDate ADate) override;

    // The account-overview workbook of ABoekjaar's slot, opened into the slot when it is
    // not open (raises "Error 391: <path> does not exist!" for a missing file).
    TWorkBook& RekeningOverzichtSlot(const TVME& AVME, const TBoekjaar& ABoekjaar);

    // Tests interrupt a save by raising from this hook, called before each step.
    void SetSaveFaultHook(std::function<void(TSaveStep)> AHook) { FSaveFault = std::move(AHook); }
    // The temporary folder in which the copies get the user's private folder (the
    // system's when empty).
    void SetTempDir(const QString& ADir) { FTempDir = ADir; }

    // The invoice links of the saved main-data workbook APath (no slot's) moved by ARelocate,
    // and the file saved as every workbook is, ABeforeWrite called first; nothing is written
    // when no link moves. Raises when the file cannot be read or written, APath then as it was.
    void RelocateInvoiceLinks(const QString& APath, const std::function<QString(const QString&)>& ARelocate,
                              const std::function<void()>& ABeforeWrite);

    // Opens a data workbook for writing with the data-workbook password. A file this user
    // may not write is reported (its name and why) and raises EMervaloError.
    Workbook OpenData(const QString& APath, bool ASuppliers = false);

private:
    void Fault(TSaveStep AStep) const;
    void CloseSlot(TWorkBook& ASlot);
    // The save options whose writers write every table of ASlot's workbook; none for a
    // slot that is not a year's.
    TSaveOptions WritersOf(const TWorkBook& ASlot) const;
    // The file of the two saves above, AWB still open; false when the user chose to read
    // the changed file on disk again: AWB is then closed and AID its ID.
    bool WriteWBFile(Workbook& AWB, const QString& ADestination, int& AID);

    ExcelApplication& FExcel;
    TDataFolders FFolders;
    QString FPassword;
    TModelContext& FContext;
    std::vector<Workbook> FWorkBookList;
    std::function<void(TSaveStep)> FSaveFault;
    QString FTempDir;
    QString FOpenError;
    bool FReloadedFromDisk = false;
    TFileAsRead FVMEListFile;
};

// Replaces ADestination by a copy of ASource: the copy is written beside ADestination,
// flushed to disk and renamed over it in one step. On failure ADestination is untouched
// and no stray copy stays. AFault (may be empty) is called before the copy and the rename.
void ReplaceFileFromCopy(const QString& ASource, const QString& ADestination,
                         const std::function<void(TSaveStep)>& AFault = {});

// The slots as the central save and the table writers reach them.
class TWorkBookSlotsSaving : public TWorkbookSaving {
public:
    explicit TWorkBookSlotsSaving(TWorkBookSlots& ASlots) : FSlots(ASlots) {}
    int ModifiedCount() const override { return int(FSlots.WorkBookList().size()); }
    Workbook FirstModified() const override { return FSlots.WorkBookList().front(); }
    // A copy of the first: the removal shifts the list under a reference into it.
    void RemoveFirstModified() override {
        const Workbook first = FSlots.WorkBookList().front();
        FSlots.RemoveFromWorkBookList(first);
    }
    QStringList ModifiedPaths() const override;
    bool WorkBookIsOpen(const Workbook& AWorkBook) const override;
    QString GetWorkBookDisplayName(const QString& AName) const override {
        return TWorkBookSlots::GetWorkBookDisplayName(AName);
    }
    int SaveWBToCloudFolder(const Workbook& AWorkBook, const QString& ADestination) override {
        Workbook handle = AWorkBook;
        return FSlots.SaveWBToCloudFolder(handle, ADestination);
    }
    void OpenAgainAhead(int AID, const QString& ADestination) override {
        FSlots.OpenAgainAhead(AID, ADestination);
    }
    void ReOpenWorkBook(int AID, const QString& ADestination) override {
        FSlots.ReOpenWorkBook(AID, ADestination);
    }

private:
    TWorkBookSlots& FSlots;
};

// Table writers mark their workbook in the slots' modified list; the progress steps go to
// AProgress when given.
class TWorkBookSlotsHooks : public TTableDBHooks {
public:
    explicit TWorkBookSlotsHooks(TWorkBookSlots& ASlots, TWorkBookProgress* AProgress = nullptr)
        : FSlots(ASlots), FProgress(AProgress) {}
    void ProgressStep() override {
        if (FProgress) FProgress->StepIt();
    }
    void AddToWorkBookList(const Workbook& AWorkbook) override { FSlots.AddToWorkBookList(AWorkbook); }

private:
    TWorkBookSlots& FSlots;
    TWorkBookProgress* FProgress;
};
