#pragma once
// What the main window asks of the rest of the program, as one interface tests can fake.
#include "UnitConstants.h"
#include "Unit_DocumentToolkit.h"

#include "Unit_Countries.h"
#include "Unit_DateTime.h"
#include "Unit_Errors.h"
#include "Unit_SingleInstance.h"
#include "Unit_YearLoad.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IExcelApplication;
class TEigenaar;
class TConfig;
class TLeverancier;
class TMVBankDLL;
class TProgramContext;
class TOverdrachtData;
class TReminders;
class TVME;
class TVMEList;

// What the main window asks of the rest of the program: the import library, the
// spreadsheet engine, the settings, the data folder and the workbook store. The
// program's implementation binds the real pieces; tests give a recording fake, so
// start-up, opening, switching and shut-down run without files or a library. Its one
// caller is the main window, so it is one interface, in sections by subject.
class IMainServices {
public:
    virtual ~IMainServices() = default;
    // The context whose registers the readers fill (the main window).
    virtual void Attach(TProgramContext& /*AContext*/) {}

    // The import library and the bank accounts the main window works with.

    // False when the library file is missing (its message has been shown); raises
    // when an export is missing.
    virtual bool LoadBankDLL() = 0;
    virtual QStringList GetBanks() = 0;

    // The version text of the import library ("" when not loaded).
    virtual QString DLLVersion() const = 0;

    // The bank accounts: the import library (nullptr when not loaded), the spreadsheet
    // engine as the library calls it (nullptr when not started), and the active year's
    // account table written into its workbook (ASaveNow: saved at once).
    virtual TMVBankDLL* BankDLL() { return nullptr; }
    virtual IExcelApplication* ExcelAutomation() { return nullptr; }
    virtual bool SaveRekening(TTypeRekening /*AType*/, bool /*ASaveNow*/) { return false; }
    // The active year's account workbook read again from its file when other commands wrote
    // into it straight, their tables left to the central save; before the import writes the
    // workbook at once with only its own lines.
    virtual void ReadAccountsAgainForAnOwnWrite() {}
    // The settlement rows of AEigenaars alone written over the workbook as it is on disk and
    // saved at once (after a mailing); raises when they did not reach the disk.
    virtual void SaveAfrekeningRowsNow(const std::vector<const TEigenaar*>& /*AEigenaars*/) {
        throw EMervaloError(QStringLiteral("Er is geen werkmap om de afrekeningen in te bewaren."));
    }

    // The spreadsheet engine and the workbook store: starting, opening, the modified-workbook
    // list, the central save and shut-down.

    // Raises when the spreadsheet engine cannot be started.
    virtual void CreateExcelApplication() = 0;

    // Closes the fiscal years' workbooks (main data, payments and accounts of each of the
    // three year slots); the suppliers' workbook stays open.
    virtual void InitializeWorkBooks() = 0;
    virtual bool OpenLeveranciersWorkBook() = 0;
    // Starts deriving the keys of what opening AVME reads next (nothing by default).
    virtual void DecryptAssociationAhead(const TVME& /*AVME*/) {}

    // Why the last workbook open failed (name, folder and cause), empty when unknown.
    virtual QString WorkbookOpenError() const { return {}; }
    virtual bool HasModifiedWorkbooks() = 0;
    virtual void ClearWorkBookList() = 0;
    // The year workbooks of slot ASlot with unsaved changes are no longer modified; the save
    // options that write their tables again from the registers (none by default).
    virtual TSaveOptions TakeUnsavedBoekjaarSlot(int /*ASlot*/) { return {}; }
    // The pending changes were declined: the suppliers, which stay loaded when the
    // association goes, are read again as the suppliers workbook is on disk (its open copy
    // dropped when changed) when they or their workbook had changes (nothing by default).
    virtual void DropLeveranciersChanges(TConfig& /*AConfig*/, bool /*AFlagged*/) {}

    // The central save.
    virtual void SaveAll(bool AFullDB, const QString& AHeader, bool ACloseDialog) = 0;

    // The version text of the spreadsheet engine ("" when not started).
    virtual QString ExcelVersion() const = 0;

    // "Export to Excel...": the grid's texts, row by row, copied into a new workbook
    // saved as a temporary file; that file's name ("" when none was written).
    virtual QString ExportGridToExcel(const std::vector<QStringList>& AGrid) = 0;
    virtual QStringList OpenWorkbookNames() = 0;

    // Closes open workbook AIndex (0-based, in opening order) without saving.
    virtual void CloseWorkbook(int AIndex) = 0;
    virtual void QuitExcel() = 0;
    virtual bool ExcelStarted() const = 0;

    // The settings, the data folder, the country list and the desktop.

    // Raises when the settings cannot be read.
    virtual std::unique_ptr<TConfig> CreateConfig() = 0;
    virtual bool CheckDataBase(TConfig& AConfig) = 0;

    // Takes the data folder for this copy of the program: false when another copy, from
    // any login, works on it.
    virtual bool LockDataFolder(const TConfig& /*AConfig*/) { return true; }
    // Who holds the data folder when LockDataFolder failed; empty when unknown.
    virtual std::optional<TLockHolder> DataLockHolder() const { return std::nullopt; }
    // Takes the data folder's lock from a holder the user declared gone.
    virtual bool TakeOverDataLock() { return false; }
    // Removes what a save cut off by a crash left behind, once the data folder is this
    // copy's.
    virtual void RemoveSaveLeftovers(const TConfig& /*AConfig*/) {}

    // The settings take over the managing agent's identity from supplier "0".
    virtual void SetSyndicus(TConfig& /*AConfig*/, TLeverancier& /*ASyndicus*/) {}

    // The country list; nullptr when it cannot be read (its error box shown).
    virtual std::unique_ptr<TCountryList> LoadCountries() = 0;

    // Opens a file with the desktop's default application for its kind (no shell).
    virtual void OpenWithDefaultApplication(const QString& AFileName) = 0;

    // The certificate authorities a mail server's certificate is checked against
    // instead of the system's trust store; empty for the system's (tests give their own).
    virtual QString MailTrustStore() const { return {}; }

    // The association list, the suppliers and an association's own files.

    virtual void LoadVMEList(TVMEList& AList) = 0;

    // Loads the suppliers and the removed suppliers, and gives the settings supplier "0".
    virtual void LoadLeveranciers(TConfig& AConfig) = 0;

    // Reads the fiscal-years table into AVME's year list (emptied first): 0 read,
    // -2 wrong sheet, -3 no table (their error boxes shown).
    virtual int ReadBoekjarenTable(TVME& AVME, const QString& APath) = 0;

    // Copies the association's address and accounts into its own supplier "-" + ID,
    // when the suppliers hold it; true when anything changed.
    virtual bool UpdateOwnSupplier(const TVME& AVME) = 0;

    // Whether the association list may be written over its workbook: false when another
    // program changed the file since the list was read and the user kept the file (the
    // list then holds its associations again) or cancelled. A change of the list asks
    // this before it is made, so that these answers leave the list as the file has it.
    virtual bool MayWriteVMEList(TVMEList& /*AList*/) { return true; }

    // Writes the association list into its workbook and saves it at once; false when
    // nothing was written (MayWriteVMEList's answers).
    virtual bool SaveVMEList(TVMEList& AList) = 0;

    // Writes the association list into its workbook, kept for the central save.
    virtual void WriteVMEList(TVMEList& /*AList*/) {}

    // Removes the association's own supplier record ("-" + ID) when there is one and
    // saves the suppliers workbook at once.
    virtual void RemoveOwnSupplier(int AVMEID) = 0;

    // A new association's files: its folder with the fiscal-years workbook, and the
    // folder and three workbooks of its first fiscal year. False after the error box.
    virtual bool CreateVMEFolders(const QString& ANaam, TDate AOVR, TDate AAFS) = 0;

    // Gives a new association its own supplier record ("-" + ID) when it has none, and
    // writes the suppliers workbook at once.
    virtual void CreateOwnSupplier(const TVME& AVME) = 0;

    // The registers of the active fiscal year: loading them, the reminders, the carry-over
    // into the next year and the writes the documents make at once.

    virtual void CloseBoekjaarSlot(int ASlot) = 0;
    virtual void OpenBoekjaarWorkBooks(int ASlot) = 0;
    // The invoice links of the saved main-data workbook APath (in no slot) moved by ARelocate,
    // saved in one step after ABeforeWrite; nothing written when no link moves.
    virtual void RelocateInvoiceLinks(const QString& APath,
                                      const std::function<QString(const QString&)>& ARelocate,
                                      const std::function<void()>& ABeforeWrite) = 0;
    virtual void LoadTable(TYearTable ATable) = 0;
    virtual void LoadReminders(const TVME& AVME) = 0;

    // The reminders of the active association (the list the reminders form works on);
    // nullptr when these services keep none.
    virtual TReminders* Reminders() { return nullptr; }

    // The last year's balances as the registers in memory hold them.
    virtual void FillOverdrachtData(TOverdrachtData& AData) = 0;

    // The next year's owner opening rows against the active year's closing balances; true
    // when the next year does not follow the active one. Raises when its file is missing.
    virtual bool CheckBalansenOverdrachtOk(QString& AErrEigenaarID) {
        AErrEigenaarID.clear();
        return true;
    }
    // The figures the next year carries that differ from what the active year ends with, one
    // Dutch line each; and every one of them carried again, saved at once.
    virtual QStringList OverdrachtVerschillen() { return {}; }
    virtual void OpnieuwOverdragen() {}

    // The settlements carried into the next year while the active year is provisionally
    // closed: the owners without a sheet there (none when it does not follow), one owner's
    // settlement, the settlements of the owners named.
    virtual std::optional<QStringList> EigenaarsNextBoekjaar() { return std::nullopt; }
    virtual void TransferAfrekeningToLastBoekjaar(const TEigenaar& /*AEigenaar*/) {}
    virtual void TransferAfrekeningenToLastBoekjaar(const QStringList& /*AEigenaarIDs*/) {}
    virtual void PendingReminders(int& AOverdue, int& AActive) = 0;

    // What the document writers read and write outside the registers; nullptr where the
    // services cannot produce documents.
    virtual std::unique_ptr<TDocumentSources> CreateDocumentSources() { return nullptr; }

    // One owner's call-for-funds row written into the active year's workbook at once:
    // 1 when written, -1 when not (the central save then has to write it).
    virtual int UpdateOpvraging(const TEigenaar& /*AEigenaar*/) { return -1; }

    // The active year's sale-detail table written and saved at once: 1 when written, -1
    // when not (the central save then has to write it).
    virtual int SaveVerkoopDetails() { return -1; }
};
