/*
 * Connects the main window to the workbook store, the spreadsheet engine, the settings, the bank
 * library and the reminders. Start-up has an order: Attach supplies the context,
 * CreateExcelApplication the engine and CreateConfig the settings, after which CheckDataBase can
 * build the workbook slots on them. Many methods return a neutral value or do nothing while FSlots
 * is null; the others count on that order having been followed. Writes go to the slots through
 * short-lived hooks objects, year-cycle transfers carry results into the next year, and a save
 * that kept a workbook from disk ends in a fresh read of the registers.
 */
#include "Unit_ProgramServices.h"

#include "Form_BaseParent.h"
#include "Form_GeneralDlg.h"
#include "UnitMain.h"
#include "Unit_BetalingsOverzichtDB.h"
#include "Unit_BoekjarenRows.h"
#include "Unit_Config.h"
#include "Unit_ConfigHost.h"
#include "Unit_DataFolders.h"
#include "Unit_Dlg.h"
#include "Unit_DocumentSources.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_ExcelAutomation.h"
#include "Unit_ExcelConnection.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_LeveranciersDB.h"
#include "Unit_MVBankDLL_Interface.h"
#include "Unit_MainDataDB.h"
#include "Unit_MainDataEigenaarsDB.h"
#include "Unit_MainDataFacturenDB.h"
#include "Unit_MainDataMARDB.h"
#include "Unit_MainDataVerkoopDetailsDB.h"
#include "Unit_MainTexts.h"
#include "Unit_MainWindowHooks.h"
#include "Unit_Overdracht.h"
#include "Unit_OverdrachtData.h"
#include "Unit_ProgramContext.h"
#include "Unit_RekeningList.h"
#include "Unit_RekeningOverzichtDB.h"
#include "Unit_Reminders.h"
#include "Unit_SaveAll.h"
#include "Unit_SaveLeftovers.h"
#include "Unit_SingleInstance.h"
#include "Unit_StagedDocumentsRecord.h"
#include "Unit_StepBoundary.h"
#include "Unit_VME.h"
#include "Unit_VMEFolders.h"
#include "Unit_VMEListDB.h"
#include "Unit_VoorlopigeAfsluiting.h"
#include "Unit_WorkBooks.h"
#include "Unit_YearLoad.h"
#include "Unit_YearTables.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QLabel>
#include <QProgressBar>
#include <QUrl>

// Members are destroyed in reverse order, so the automation object, which is built on a reference
// to the engine, goes before the engine does. Resetting FExcel drops both together.
struct TProgramServices::TExcelHolder {
    std::unique_ptr<ExcelApplication> Excel;
    std::unique_ptr<TExcelAutomation> Automation;
};

// With an empty folder the application object must already exist, because applicationDirPath
// depends on it.
TProgramServices::TProgramServices(const QString& ALibraryFolder)
    : FLibraryFolder(ALibraryFolder.isEmpty() ? QCoreApplication::applicationDirPath() : ALibraryFolder),
      FReminders(std::make_unique<TReminders>()) {}

TProgramServices::~TProgramServices() {
    ReleaseWorkBooks();
}

// The context holds a raw pointer to the slots, given to it in CheckDataBase. It is set to null
// before the slots are destroyed, since otherwise the context would keep a dangling pointer. The
// destructor comes through here too, so a context whose slots are still in place has to outlive
// this object.
void TProgramServices::ReleaseWorkBooks() {
    if (FContext && FSlots) {
        FContext->SetWorkbookWrites(nullptr);
    }
    FSlots.reset();
}

// The library object is made once and kept, so a call after a failed load tries again on the same
// object.
bool TProgramServices::LoadBankDLL() {
    if (!FBank) {
        FBank = std::make_unique<TMVBankDLL>(FLibraryFolder);
    }
    return FBank->LoadBankDLL();
}

QStringList TProgramServices::GetBanks() {
    return FBank && FBank->Loaded() ? FBank->GetBanks() : QStringList();
}

// CheckDataBase, LoadVMEList and ReadBoekjarenTable dereference this engine without a test, so it
// must be created before them. Replace it only when no slots exist, because they are built on a
// reference to it.
void TProgramServices::CreateExcelApplication() {
    FExcel = std::make_unique<TExcelHolder>();
    FExcel->Excel = ::CreateExcelApplication();
}

std::unique_ptr<TConfig> TProgramServices::CreateConfig() {
    // The settings reach supplier "0" and the active association through the context.
    FConfigHost = std::make_unique<TContextConfigHost>(*FContext);
    // The settings receive a raw pointer to FConfigHost, which stays owned here. A second call
    // replaces that host, so settings from an earlier call must no longer be in use by then.
    auto config = std::make_unique<TConfig>(TKnownFolders::FromSystem(), FConfigHost.get());
    // Ownership goes to the caller and only a raw pointer stays behind. The caller has to keep the
    // settings alive for as long as this object may use FConfig.
    FConfig = config.get();
    return config;
}

// When the check fails on a first call no slots are made, and the methods that test FSlots keep
// giving their neutral answers.
bool TProgramServices::CheckDataBase(TConfig& AConfig) {
    if (!TDataFolders(AConfig).CheckDataBase()) {
        return false;
    }
    FSlots = std::make_unique<TWorkBookSlots>(*FExcel->Excel, AConfig, *FContext);
    FContext->SetWorkbookWrites(FSlots.get());
    return true;
}

void TProgramServices::InitializeWorkBooks() {
    if (FSlots) {
        FSlots->InitializeWorkBooks();
    }
}

bool TProgramServices::OpenLeveranciersWorkBook() {
    return FSlots && FSlots->OpenLeveranciersWorkBook();
}

void TProgramServices::DecryptAssociationAhead(const TVME& AVME) {
    if (FSlots) FSlots->DecryptAssociationAhead(AVME);
}

QString TProgramServices::WorkbookOpenError() const {
    return FSlots ? FSlots->OpenError() : QString();
}

// The lock object is kept even when TryLock fails: DataLockHolder then asks it who holds the
// folder, and TakeOverDataLock works on the same object.
bool TProgramServices::LockDataFolder(const TConfig& AConfig) {
    FDataLock = std::make_unique<TDataFolderLock>(AConfig.DBFolder());
    return FDataLock->TryLock();
}

// The sweep and the recovery of staged documents run on each call, but a line is logged only for
// what they found, so a start after a normal exit adds nothing to the log.
void TProgramServices::RemoveSaveLeftovers(const TConfig& AConfig) {
    const TSaveLeftovers found = ::RemoveSaveLeftovers(AConfig.DBFolder(), AConfig.KnownFolders().Temp,
                                                       AConfig.DataWorkbookPassword());
    // The error output is the program's log: one line for what was cleaned, one for each
    // copy kept so that someone can look at it.
    if (!found.Removed.isEmpty()) {
        qWarning().noquote() << QStringLiteral(
                                    "Mervalo: %1 achtergebleven kopie(ën) van een onderbroken bewaring "
                                    "verwijderd.")
                                    .arg(found.Removed.size());
    }
    if (!found.Locks.isEmpty()) {
        qWarning().noquote() << QStringLiteral(
                                    "Mervalo: %1 achtergebleven vergrendeling(en) van een onderbroken "
                                    "bewaring verwijderd.")
                                    .arg(found.Locks.size());
    }
    for (const QString& kept : found.Kept) {
        qWarning().noquote() << QStringLiteral("Mervalo: achtergebleven kopie bewaard: ") + kept;
    }
    // A settlement run a crash cut off: its documents go into place when its records were
    // saved, its staged files go when they were not. After the sweep, which leaves the
    // main-data workbook as its last whole save.
    const TStagedRecovery documents =
        RecoverStagedDocuments(AConfig.DBFolder(), AConfig.DataWorkbookPassword());
    if (!documents.Placed.isEmpty() || !documents.Removed.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Mervalo: onderbroken afrekening afgewerkt: %1 document(en) "
                                               "geplaatst, %2 tijdelijk(e) bestand(en) verwijderd.")
                                    .arg(documents.Placed.size())
                                    .arg(documents.Removed.size());
    }
}

std::optional<TLockHolder> TProgramServices::DataLockHolder() const {
    return FDataLock ? FDataLock->Holder() : std::nullopt;
}

bool TProgramServices::TakeOverDataLock() {
    return FDataLock && FDataLock->TakeOver();
}

// When slots exist, their record of the list file goes along with the load.
// ReadAgainIfKeptFromDisk later asks that same record whether the list is still as it was read.
void TProgramServices::LoadVMEList(TVMEList& AList) {
    LoadVMEListFromDB(AList, *FExcel->Excel, TDataFolders(*FConfig).GetFullDBPath(dbVMEs),
                      FConfig->DataWorkbookPassword(), FSlots ? &FSlots->VMEListFile() : nullptr);
}

void TProgramServices::LoadLeveranciers(TConfig& AConfig) {
    ReadLeveranciers(AConfig, FContext->ActiveBoekjaar());
}

// Refills the context's current and obsolete suppliers from the open suppliers workbook, so that
// workbook has to be open. The settings are brought into line in the same step, because they take
// their managing agent from this list and would otherwise keep the one from before the read.
void TProgramServices::ReadLeveranciers(TConfig& AConfig, const TBoekjaar* AYear) {
    LoadLeveranciersFromDB(FContext->Leveranciers(), FContext->ObsoleteLeveranciers(),
                           FSlots->FWB_Leveranciers.WB, AYear);
    // The managing agent's identity is supplier "0".
    if (TLeverancier* syndicus = FContext->Leveranciers().FindLeverancier(cSyndicusSupplierID)) {
        // The record is a temporary that is destroyed at the end of this statement, so the pointer
        // is valid only during the call.
        AConfig.SetSyndicus(SyndicusRecordOf(*syndicus).get());
    } else {
        // The managing agent always has his record, also on a fresh installation.
        AConfig.SetSyndicus(nullptr);
        AConfig.StoreSyndicusInSupplier();
    }
}

int TProgramServices::ReadBoekjarenTable(TVME& AVME, const QString& APath) {
    return ReadBoekjarenWorkbook(*FExcel->Excel, APath, FConfig->DataWorkbookPassword(), AVME);
}

// Changes the supplier in memory and saves nothing itself. False means either that the association
// has no supplier under its own ID or that UpdateLeverancierInfo returned false.
bool TProgramServices::UpdateOwnSupplier(const TVME& AVME) {
    TLeverancier* own = FContext->Leveranciers().FindLeverancier(VMESupplierID(AVME.ID()));
    return own && UpdateLeverancierInfo(*own, AVME);
}

// Without slots there is nothing to check against and the answer is true; SaveVMEList answers
// false in that same state, because nothing could be saved.
bool TProgramServices::MayWriteVMEList(TVMEList& AList) {
    return !FSlots || VMEListMayBeWritten(AList, *FSlots, TDataFolders(*FConfig).GetFullDBPath(dbVMEs));
}

bool TProgramServices::SaveVMEList(TVMEList& AList) {
    return FSlots && SaveVMEListToDB(AList, *FSlots, TDataFolders(*FConfig).GetFullDBPath(dbVMEs), true);
}

// Goes the same way as SaveVMEList but passes false as the last argument and drops the result, so
// a caller that must know the outcome needs SaveVMEList.
void TProgramServices::WriteVMEList(TVMEList& AList) {
    if (FSlots) {
        SaveVMEListToDB(AList, *FSlots, TDataFolders(*FConfig).GetFullDBPath(dbVMEs), false);
    }
}

void TProgramServices::SetSyndicus(TConfig& AConfig, TLeverancier& ASyndicus) {
    const std::unique_ptr<ISyndicusRecord> record = SyndicusRecordOf(ASyndicus);
    AConfig.SetSyndicus(record.get());
}

void TProgramServices::RemoveOwnSupplier(int AVMEID) {
    // The slots are tested first: without them the supplier also stays in the memory list, so the
    // list does not run ahead of a workbook that cannot be written. An association without its own
    // supplier causes no save.
    if (!FSlots || !FContext->Leveranciers().DeleteLeverancier(VMESupplierID(AVMEID))) {
        return;
    }
    TWorkBookSlotsHooks hooks(*FSlots);
    SaveLeveranciersToDB(*FSlots, FSlots->FWB_Leveranciers.WB, true, hooks);
    ReadAgainIfKeptFromDisk();
}

void TProgramServices::CloseBoekjaarSlot(int ASlot) {
    FSlots->CloseBoekjaarSlot(ASlot);
}

void TProgramServices::OpenBoekjaarWorkBooks(int ASlot) {
    // No reader may run on a year whose workbooks are not all open: the load stops here
    // with the workbook's name and the cause.
    if (!FSlots->OpenBoekjaarWorkBooks(ASlot)) {
        throw EMervaloError(FSlots->OpenError());
    }
}

void TProgramServices::RelocateInvoiceLinks(const QString& APath,
                                            const std::function<QString(const QString&)>& ARelocate,
                                            const std::function<void()>& ABeforeWrite) {
    FSlots->RelocateInvoiceLinks(APath, ARelocate, ABeforeWrite);
}

// Needs an active association, since its DBIndex selects the year workbooks that the table is read
// from.
void TProgramServices::LoadTable(TYearTable ATable) {
    LoadYearTable(*FContext, ATable, FSlots->YearWorkbooks(FContext->ActiveVME()->DBIndex()));
}

void TProgramServices::LoadReminders(const TVME& AVME) {
    // The association's reminders are no reason to stop opening its year: a file that
    // cannot be read (or a name that is no folder) is reported and left as it is.
    try {
        const QString folder = FConfig ? CheckedSubFolder(FConfig->DBFolder(), AVME.Naam()) : QString();
        // An empty folder gives an empty file name. Adding the suffix regardless would give
        // "/Reminders.txt", a path at the root of the file system.
        FReminders->LoadDataFromFile(folder.isEmpty() ? QString()
                                                      : folder + QStringLiteral("/Reminders.txt"));
    } catch (const EMervaloError& error) {
        ShowDlg(QString(), QString(), error.Message(), mtWarning, Btn(mbOK));
        // Leaves here so that a failed load gives one message and is not followed by a count of
        // damaged records.
        return;
    }
    if (const qsizetype damaged = FReminders->DamagedRecords().size(); damaged > 0) {
        ShowDlg(
            QString(), QStringLiteral("Herinneringen"),
            QString::number(damaged) +
                QStringLiteral(" herinnering(en) in %1 konden niet worden gelezen; ze blijven ongewijzigd in "
                               "het bestand staan.")
                    .arg(FReminders->FileName()),
            mtWarning, Btn(mbOK));
    }
}

bool TProgramServices::HasModifiedWorkbooks() {
    return FSlots && !FSlots->WorkBookList().empty();
}

TSaveOptions TProgramServices::TakeUnsavedBoekjaarSlot(int ASlot) {
    return FSlots ? FSlots->TakeUnsavedBoekjaarSlot(ASlot) : TSaveOptions();
}

void TProgramServices::ClearWorkBookList() {
    if (FSlots) {
        FSlots->ClearWorkBookList();
    }
}

// Undoes supplier changes in two degrees. Changes already written into the open workbook need the
// file closed and opened again before the read; with only AFlagged set, the workbook still matches
// the disk and reading it again is enough. With neither, the registers are left untouched.
void TProgramServices::DropLeveranciersChanges(TConfig& AConfig, bool AFlagged) {
    if (!FSlots) {
        return;
    }
    TWorkBook& slot = FSlots->FWB_Leveranciers;
    // A workbook counts as written only when it is open and also stands in the list of changed
    // workbooks.
    const bool written = WorkBookIsOpen(FSlots->Excel(), slot.WB) && FSlots->IsInWorkBookList(slot.WB);
    if (!written && !AFlagged) {
        return;
    }
    if (written) {
        // Its cells hold what was declined: the file is read as it is on disk.
        FSlots->RemoveFromWorkBookList(slot.WB);
        // The close comes after the removal from the list, while slot.WB still identifies the
        // entry. Left in the list, the workbook would still count as modified in
        // HasModifiedWorkbooks.
        FSlots->CloseWorkBook(slot.WB);
        // ReadLeveranciers reads from this slot, so a failed reopen ends here with the cause
        // instead of reading from a closed workbook.
        if (!FSlots->OpenLeveranciersWorkBook()) {
            throw EMervaloError(FSlots->OpenError());
        }
    }
    // As at start-up: the association that goes decides nothing about the next one.
    ReadLeveranciers(AConfig, nullptr);
}

namespace {
// What the central save shows: its progress dialog (the program's GeneralDlg while it is
// open), the window's status panels, and the window kept alive between the steps (no
// user input meanwhile).
class TWindowSaveUI : public TSaveAllUI {
public:
    // The shutdown state is a copy taken when the save begins, so the save gets the same answer
    // throughout. The context and the docked form are only pointed at and must outlive this
    // object.
    TWindowSaveUI(TProgramContext& AContext, QWidget* ADockedForm, bool AShuttingDown)
        : FContext(AContext), FDockedForm(ADockedForm), FShuttingDown(AShuttingDown) {}
    bool ApplyDockedForm() override { return ApplyDockedGridForm(FDockedForm); }
    bool ShuttingDown() const override { return FShuttingDown; }
    // Paint and timer events still run, so the progress stays visible. Letting input through could
    // change registers halfway through being written.
    void ProcessMessages() override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
    void ShowStatus(int APanel, const QString& AText) override { FContext.Hooks().ShowStatus(APanel, AText); }
    void CreateProgress(const QString& AHeader, const QString& AVMEName, const QString& AYear) override {
        // GeneralDlg is a global pointer, so a dialog still open from elsewhere is replaced here;
        // deleting null does nothing.
        delete GeneralDlg;
        GeneralDlg = new TFormGeneralDlg(nullptr, false);
        GeneralDlg->SetHeader(AHeader);
        GeneralDlg->SetTitle(AVMEName);
        GeneralDlg->SetSubTitle(AYear);
        // The methods below drive only the first gauge, so the second would stand still.
        GeneralDlg->Gauge2->hide();
    }
    void ShowProgress() override {
        // The dialog exists only between CreateProgress and CloseProgress. This test, repeated in
        // the other progress methods, makes a call outside that span do nothing.
        if (GeneralDlg) {
            GeneralDlg->show();
            // Paints at once, because the save may keep the thread busy before the event loop gets
            // its next turn.
            GeneralDlg->repaint();
        }
    }
    void SetProgressMax(int AMax) override {
        if (GeneralDlg) {
            GeneralDlg->SetMaxValue1(AMax);
        }
    }
    void SetProgressPosition(int APosition) override {
        if (GeneralDlg) {
            GeneralDlg->SetProgress1(APosition);
        }
    }
    // Moves the gauge to its end whatever was counted: with a maximum of 12 and a position of 9 it
    // jumps to 12.
    void FillProgress() override {
        if (GeneralDlg) {
            GeneralDlg->SetProgress1(GeneralDlg->MaxValue1());
        }
    }
    void ProgressStep() override {
        if (GeneralDlg) {
            GeneralDlg->UpdateProgressBar1();
        }
    }
    void SetProgressInfo3(const QString& AText) override {
        if (GeneralDlg) {
            GeneralDlg->lblInfo3->setText(AText);
            GeneralDlg->lblInfo3->show();
        }
    }
    void SetProgressStatus(const QString& AText) override {
        if (GeneralDlg) {
            GeneralDlg->StatusPanels[0]->setText(AText);
        }
    }
    void SetProgressText(const QString& AText) override {
        if (GeneralDlg) {
            GeneralDlg->SetGauge1Info(AText);
        }
    }
    void CloseProgress() override {
        delete GeneralDlg;
        // Must be null after the delete, since the tests in the other methods rely on it.
        GeneralDlg = nullptr;
        MainWindowHooks().SetProgressPosition(0);
    }

private:
    TProgramContext& FContext;
    QWidget* FDockedForm;
    bool FShuttingDown;
};
} // namespace

// A null pointer or a widget of another type fails the cast and gives true: there is no grid to
// write back, so the save may go on.
bool ApplyDockedGridForm(QWidget* AForm) {
    auto* form = qobject_cast<TFormBaseParent*>(AForm);
    if (!form) {
        return true;
    }
    // A blank row opened and left untyped is no record and no change.
    form->DropBlankNewRow();
    // A row the form would refuse at leaving it is not written either.
    if (!form->CurrentRowKeepable()) {
        return false;
    }
    form->SaveDataToMemory();
    // The mark is cleared only once the grid is in the register. Cleared earlier, edits that exist
    // only in the grid would already count as stored.
    form->SetDataChanged(false);
    return true;
}

// Builds the parts of a central save on the stack and runs it. The callbacks capture hooks and
// transfers by reference, so they are valid only until this method returns and must not be stored
// elsewhere.
void TProgramServices::SaveAll(bool AFullDB, const QString& AHeader, bool ACloseDialog) {
    // Without an active year no table is written, but the workbooks changed at once (the
    // suppliers, the association list) are still saved and the flags cleared.
    if (!FSlots) {
        return;
    }
    // The context need not be the main window. When it is not, the save runs with no docked form
    // and as if no shutdown were going on.
    auto* window = dynamic_cast<TFormMain*>(FContext);
    TWindowSaveUI ui(*FContext, window ? window->CurrentForm() : nullptr, window && window->ShuttingDown());
    TSlotTableHooks hooks(*FSlots, &ui);
    TSlotTableWriters writers(*FContext, *FSlots, hooks);
    writers.OnSaveLeveranciers = [this, &hooks] {
        SaveLeveranciersToDB(*FSlots, FSlots->FWB_Leveranciers.WB, false, hooks);
    };
    TYearCycleTransfers transfers(*FContext, *FSlots, hooks);
    writers.OnSaveRekening = [this, &hooks, &transfers](TTypeRekening ARekening) {
        // The balance is carried only after the account itself was written; carrying it after a
        // failed write would give the next year an opening that the closed year does not have.
        if (SaveRekeningToDB(*FSlots, *FContext->ActiveBoekjaar(), ARekening, false, hooks)) {
            transfers.CarryRekening(ARekening);
        }
    };
    writers.OnAfterFacturen = [&transfers](TBoekjaar&) {
        transfers.TransferOverdrachtFacturenToLastBoekjaar();
    };
    TSlotSaving saving(*FSlots);
    TSaveAll save(*FContext, TSaveAllParts{ui, writers, saving, &transfers});
    try {
        save.SaveAll(AFullDB, AHeader.isEmpty() ? QStringLiteral("Data Bewaren") : AHeader, ACloseDialog);
    } catch (...) {
        ReadAgainIfKeptFromDisk();
        throw;
    }
    ReadAgainIfKeptFromDisk();
}

void TProgramServices::ReadAgainIfKeptFromDisk() {
    // A workbook the user chose to keep as another program saved it is open again as it
    // is on disk: the registers are read from the files again, also when the save then
    // stopped at a later workbook.
    auto* window = dynamic_cast<TFormMain*>(FContext);
    // With no main window as context, or during shutdown, nothing is read again, as no window
    // remains that would go on using the registers.
    if (FSlots->TakeReloadedFromDisk() && window && !window->ShuttingDown()) {
        // The association list too, when it was its workbook that was kept.
        if (!FSlots->VMEListFile().StillAsRead()) {
            ReadVMEListAgain(window->VMEList(), *FSlots);
        }
        window->ReadRegistersAgain();
    }
}

TMVBankDLL* TProgramServices::BankDLL() {
    return FBank && FBank->Loaded() ? FBank.get() : nullptr;
}

// The automation object is made at the first request and reused afterwards. It stays owned by the
// holder, so the returned pointer is no longer valid after QuitExcel.
IExcelApplication* TProgramServices::ExcelAutomation() {
    if (!FExcel) {
        return nullptr;
    }
    if (!FExcel->Automation) {
        FExcel->Automation = std::make_unique<TExcelAutomation>(*FExcel->Excel);
    }
    return FExcel->Automation.get();
}

// Writes one account type of the active year, carries it into the next year and, with ASaveNow,
// saves that year's workbook as well. Without ASaveNow both changes wait for the central save.
bool TProgramServices::SaveRekening(TTypeRekening AType, bool ASaveNow) {
    if (!FSlots || !FContext || !FContext->ActiveBoekjaar()) {
        return false;
    }
    TSlotTableHooks hooks(*FSlots);
    TYearCycleTransfers transfers(*FContext, *FSlots, hooks);
    // Written at once, the closed year's account takes the next year's opening with it in the
    // same step: left for the central save, an exit without saving or a crash would leave
    // the next year opening with a balance the closed year no longer ends with.
    std::optional<TYearsSave> years;
    // Two files are only at stake when the write is immediate and the transfer applies. The record
    // names both before the first is touched, so the pair is known from the start.
    if (ASaveNow && transfers.GuardHolds()) {
        const TVME& vme = *FContext->ActiveVME();
        years.emplace(QStringList{
            FSlots->Folders().GetFullDBPath(dbRekeningOverzicht, &vme, FContext->ActiveBoekjaar()),
            FSlots->Folders().GetFullDBPath(dbRekeningOverzicht, &vme, vme.LastBoekjaar())});
    }
    if (!SaveRekeningToDB(*FSlots, *FContext->ActiveBoekjaar(), AType, ASaveNow, hooks)) {
        return false;
    }
    transfers.CarryRekening(AType);
    // At this point the closed year has been saved while the next year's workbook still waits,
    // which is the state that the record in years covers.
    if (years) StepBoundary(TStepBoundary::YearsHalfSaved);
    if (ASaveNow) SaveNextYearAccountsNow();
    // Reached only when both saves came through; a failed first save returns earlier and an
    // exception skips it, so Done never stands for half a pair.
    if (years) years->Done();
    return true;
}

void TProgramServices::SaveNextYearAccountsNow() {
    SaveNextYearNow(FSlots->FWB_RekeningOverzicht[0]);
}

// A workbook that is not in the changed list is skipped, so calling this after a transfer that
// altered nothing costs no save. The path and the workbook are copied first, so that the save and
// the reopen do not depend on slot fields that they may replace.
void TProgramServices::SaveNextYearNow(TWorkBook& ASlot) {
    if (FSlots->IsInWorkBookList(ASlot.WB)) {
        const QString path = ASlot.DBPath;
        Workbook wb = ASlot.WB;
        FSlots->ReOpenWorkBook(FSlots->SaveWBToCloudFolder(wb, path), path);
    }
}

QStringList TProgramServices::OverdrachtVerschillen() {
    if (!FSlots) return {};
    TSlotTableHooks hooks(*FSlots);
    return TYearCycleTransfers(*FContext, *FSlots, hooks).OverdrachtVerschillen(false);
}

void TProgramServices::OpnieuwOverdragen() {
    if (!FSlots) return;
    TSlotTableHooks hooks(*FSlots);
    // Passes true where OverdrachtVerschillen passes false. The three saves that follow cover the
    // next year's accounts, payments and main data, each skipped when its workbook was not
    // changed.
    TYearCycleTransfers(*FContext, *FSlots, hooks).OverdrachtVerschillen(true);
    SaveNextYearNow(FSlots->FWB_RekeningOverzicht[0]);
    SaveNextYearNow(FSlots->FWB_BetalingsOverzicht[0]);
    SaveNextYearNow(FSlots->FWB_MainData[0]);
}

void TProgramServices::ReadAccountsAgainForAnOwnWrite() {
    if (FSlots && FContext && FContext->ActiveVME() && FContext->ActiveBoekjaar()) {
        FSlots->ReadAgainForAnOwnWrite(
            FSlots->RekeningOverzichtSlot(*FContext->ActiveVME(), *FContext->ActiveBoekjaar()));
    }
}

void TProgramServices::SaveAfrekeningRowsNow(const std::vector<const TEigenaar*>& AEigenaars) {
    if (!FSlots || !FContext || !FContext->ActiveBoekjaar()) {
        // No workbook to write into: the base raises.
        IMainServices::SaveAfrekeningRowsNow(AEigenaars);
        return;
    }
    TSlotTableHooks hooks(*FSlots);
    SaveAfrekeningRowsAtOnce(*FContext, *FSlots, AEigenaars, hooks);
}

// No value means that the check could not be made for lack of slots. An empty list is a real
// result and must not be treated the same way.
std::optional<QStringList> TProgramServices::EigenaarsNextBoekjaar() {
    if (!FSlots) {
        return std::nullopt;
    }
    TSlotTableHooks hooks(*FSlots);
    return TYearCycleTransfers(*FContext, *FSlots, hooks).CheckEigenaarsNextBoekjaar();
}

void TProgramServices::TransferAfrekeningToLastBoekjaar(const TEigenaar& AEigenaar) {
    if (FSlots) {
        TSlotTableHooks hooks(*FSlots);
        TYearCycleTransfers(*FContext, *FSlots, hooks).TransferAfrekeningToLastBoekjaar(AEigenaar);
    }
}

void TProgramServices::TransferAfrekeningenToLastBoekjaar(const QStringList& AEigenaarIDs) {
    if (FSlots) {
        TSlotTableHooks hooks(*FSlots);
        TYearCycleTransfers(*FContext, *FSlots, hooks).TransferAfrekeningenToLastBoekjaar(&AEigenaarIDs);
    }
}

void TProgramServices::FillOverdrachtData(TOverdrachtData& AData) {
    ::FillOverdrachtData(*FContext, AData);
}

bool TProgramServices::CheckBalansenOverdrachtOk(QString& AErrEigenaarID) {
    // Cleared first, so the early return of true never leaves an owner from a previous call
    // behind.
    AErrEigenaarID.clear();
    const TVME* vme = FContext->ActiveVME();
    // Only the year just before the last is judged. With four years, index 2 gives 3 against 3 and
    // goes on; index 1 gives 2 and index 3 gives 4, and both return true because there is no carry
    // to compare.
    if (!FSlots || !vme || vme->IndexOfBoekjaar(vme->ActiveBoekjaar()) + 1 != vme->AantalBoekjaren() - 1) {
        return true;
    }
    TSlotTableHooks hooks(*FSlots);
    TYearCycleTransfers transfers(*FContext, *FSlots, hooks);
    // The closing saves what is pending before the year turns read-only, and that save
    // carries the balances: the next year is judged as it will then stand, not as the
    // last save left it.
    const bool saveCarries = !FContext->SaveOptions().IsEmpty() || HasModifiedWorkbooks();
    return ::CheckBalansenOverdrachtOk(*FContext, transfers.NextYearWorkBook(dbBetalingsOverzicht, 331),
                                       AErrEigenaarID, saveCarries, FContext->OverdrachtBalans());
}

void TProgramServices::PendingReminders(int& AOverdue, int& AActive) {
    AOverdue = 0;
    AActive = 0;
    FReminders->getPendingReminders(AOverdue, AActive);
}

QStringList TProgramServices::OpenWorkbookNames() {
    QStringList names;
    if (FExcel) {
        ::Workbooks& workbooks = FExcel->Excel->Workbooks();
        // The workbook collection counts from 1 and the returned list from 0, so CloseWorkbook
        // adds one: position 0 in the list is Item(1).
        for (int i = 1; i <= workbooks.Count(); ++i) {
            names << TWorkBookSlots::GetWorkBookDisplayName(workbooks.Item(i).Name());
        }
    }
    return names;
}

void TProgramServices::CloseWorkbook(int AIndex) {
    if (FExcel) {
        FExcel->Excel->Workbooks().Item(AIndex + 1).Close();
    }
}

// The slots work on the engine, so they are released while it still runs. The holder goes last,
// after which ExcelStarted gives false.
void TProgramServices::QuitExcel() {
    ReleaseWorkBooks();
    if (FExcel) {
        FExcel->Excel->Quit();
    }
    FExcel.reset();
}

bool TProgramServices::ExcelStarted() const {
    return FExcel != nullptr;
}

QString TProgramServices::ExportGridToExcel(const std::vector<QStringList>& AGrid) {
    QString fileName;
    if (FExcel) {
        ::ExportGridToExcel(*FExcel->Excel, AGrid, fileName);
    }
    return fileName;
}

void TProgramServices::OpenWithDefaultApplication(const QString& AFileName) {
    // fromLocalFile keeps a character such as # as part of the path; parsed as a plain URL, the
    // name would be cut off there.
    QDesktopServices::openUrl(QUrl::fromLocalFile(AFileName));
}

bool TProgramServices::CreateVMEFolders(const QString& ANaam, TDate AOVR, TDate AAFS) {
    const TDataFolders folders(*FConfig);
    // The year folder is tried only after the association's folder succeeded, so false can also
    // mean that the first exists and the second does not.
    return CreateVMEFolder(FConfig->DBFolder(), ANaam,
                           FConfig->GetFileLocation(QStringLiteral("DB_Boekjaren_TEMPLATE.xlsx"))) &&
           folders.CreateNewBoekjaarFolder(ANaam, AOVR, AAFS);
}

void TProgramServices::CreateOwnSupplier(const TVME& AVME) {
    TLeveranciers& suppliers = FContext->Leveranciers();
    const QString id = VMESupplierID(AVME.ID());
    // A supplier that already has this ID is left as it is, so a repeated call makes no duplicate.
    if (!FSlots || suppliers.FindLeverancier(id)) {
        return;
    }
    auto own = std::make_unique<TLeverancier>(id, AVME.Shortref());
    // Written at once below, so nothing is left pending for the central save.
    UpdateLeverancierInfo(*own, AVME);
    // Set after UpdateLeverancierInfo, so the name and the two account numbers given here are the
    // ones that remain.
    own->SetNaam(AVME.Naam());
    own->SetRekeningNummer(1, RemoveSpaces(AVME.IBANZicht()));
    own->SetRekeningNummer(2, RemoveSpaces(AVME.IBANSpaar()));
    // The list takes ownership and own is null from here on, so every field must be set before
    // this.
    suppliers.AddLeverancier(std::move(own));
    TWorkBookSlotsHooks hooks(*FSlots);
    SaveLeveranciersToDB(*FSlots, FSlots->FWB_Leveranciers.WB, true, hooks);
    ReadAgainIfKeptFromDisk();
}

std::unique_ptr<TCountryList> TProgramServices::LoadCountries() {
    if (!FExcel || !FConfig) {
        return nullptr;
    }
    return ::LoadCountries(*FExcel->Excel, FConfig->GetFileLocation(cCountriesFileName),
                           FConfig->DataWorkbookPassword());
}

QString TProgramServices::DLLVersion() const {
    return FBank && FBank->Loaded() ? FBank->GetDLLVersion() : QString();
}

QString TProgramServices::ExcelVersion() const {
    return FExcel ? FExcel->Excel->Version() : QString();
}

// Gives -1 when there are no slots or no context to work on; otherwise the result of the update is
// passed on unchanged.
int TProgramServices::UpdateOpvraging(const TEigenaar& AEigenaar) {
    if (!FSlots || !FContext) return -1;
    TSlotTableHooks hooks(*FSlots);
    return ::UpdateOpvraging(*FContext, *FSlots, AEigenaar, hooks);
}

int TProgramServices::SaveVerkoopDetails() {
    if (!FSlots || !FContext) return -1;
    TSlotTableHooks hooks(*FSlots);
    return ::SaveVerkoopDetails(*FContext, *FSlots, hooks);
}

std::unique_ptr<TDocumentSources> TProgramServices::CreateDocumentSources() {
    // Null tells the caller that the settings, the slots or the context are not in place, so the
    // result has to be tested before use.
    if (!FConfig || !FSlots || !FContext) return nullptr;
    return std::make_unique<TStoreDocumentSources>(*FConfig, *FSlots, *FContext);
}
