#pragma once
// The main window's services in the running program: the store, the bank library, the settings.
#include "Unit_MainServices.h"

#include <QString>
#include <memory>

class QWidget;
class TBoekjaar;
class TDataFolderLock;
class TMVBankDLL;
class TWorkBookSlots;
struct TWorkBook;
class ExcelApplication;
class IConfigHost;

// The main window's services in the running program: the import library from the
// program's own folder, the spreadsheet engine, the settings of this installation and
// the workbook store.
class TProgramServices : public IMainServices {
public:
    // ALibraryFolder: where the import library lies (the program's own folder when empty).
    explicit TProgramServices(const QString& ALibraryFolder = QString());
    ~TProgramServices() override;

    void Attach(TProgramContext& AContext) override { FContext = &AContext; }
    bool LoadBankDLL() override;
    QStringList GetBanks() override;
    void CreateExcelApplication() override;
    std::unique_ptr<TConfig> CreateConfig() override;
    bool CheckDataBase(TConfig& AConfig) override;
    void InitializeWorkBooks() override;
    bool OpenLeveranciersWorkBook() override;
    void DecryptAssociationAhead(const TVME& AVME) override;
    QString WorkbookOpenError() const override;
    bool LockDataFolder(const TConfig& AConfig) override;
    std::optional<TLockHolder> DataLockHolder() const override;
    void RemoveSaveLeftovers(const TConfig& AConfig) override;
    bool TakeOverDataLock() override;
    void LoadVMEList(TVMEList& AList) override;
    void LoadLeveranciers(TConfig& AConfig) override;

    int ReadBoekjarenTable(TVME& AVME, const QString& APath) override;
    bool UpdateOwnSupplier(const TVME& AVME) override;
    bool MayWriteVMEList(TVMEList& AList) override;
    bool SaveVMEList(TVMEList& AList) override;
    void WriteVMEList(TVMEList& AList) override;
    void SetSyndicus(TConfig& AConfig, TLeverancier& ASyndicus) override;
    void RemoveOwnSupplier(int AVMEID) override;
    void CloseBoekjaarSlot(int ASlot) override;
    void OpenBoekjaarWorkBooks(int ASlot) override;
    void RelocateInvoiceLinks(const QString& APath, const std::function<QString(const QString&)>& ARelocate,
                              const std::function<void()>& ABeforeWrite) override;
    void LoadTable(TYearTable ATable) override;
    void LoadReminders(const TVME& AVME) override;
    TReminders* Reminders() override { return FReminders.get(); }

    bool HasModifiedWorkbooks() override;
    void ClearWorkBookList() override;
    TSaveOptions TakeUnsavedBoekjaarSlot(int ASlot) override;
    void DropLeveranciersChanges(TConfig& AConfig, bool AFlagged) override;
    void SaveAll(bool AFullDB, const QString& AHeader, bool ACloseDialog) override;
    void FillOverdrachtData(TOverdrachtData& AData) override;
    bool CheckBalansenOverdrachtOk(QString& AErrEigenaarID) override;
    QStringList OverdrachtVerschillen() override;
    void OpnieuwOverdragen() override;
    std::optional<QStringList> EigenaarsNextBoekjaar() override;
    void TransferAfrekeningToLastBoekjaar(const TEigenaar& AEigenaar) override;
    void TransferAfrekeningenToLastBoekjaar(const QStringList& AEigenaarIDs) override;

    void PendingReminders(int& AOverdue, int& AActive) override;

    bool CreateVMEFolders(const QString& ANaam, TDate AOVR, TDate AAFS) override;
    void CreateOwnSupplier(const TVME& AVME) override;
    std::unique_ptr<TCountryList> LoadCountries() override;
    QString DLLVersion() const override;
    QString ExcelVersion() const override;
    QString ExportGridToExcel(const std::vector<QStringList>& AGrid) override;
    void OpenWithDefaultApplication(const QString& AFileName) override;
    std::unique_ptr<TDocumentSources> CreateDocumentSources() override;
    int UpdateOpvraging(const TEigenaar& AEigenaar) override;
    int SaveVerkoopDetails() override;

    TMVBankDLL* BankDLL() override;
    IExcelApplication* ExcelAutomation() override;
    bool SaveRekening(TTypeRekening AType, bool ASaveNow) override;
    void ReadAccountsAgainForAnOwnWrite() override;
    void SaveAfrekeningRowsNow(const std::vector<const TEigenaar*>& AEigenaars) override;

    QStringList OpenWorkbookNames() override;
    void CloseWorkbook(int AIndex) override;
    void QuitExcel() override;
    bool ExcelStarted() const override;

private:
    // The next year's account workbook saved at once when a carry changed it.
    void SaveNextYearAccountsNow();
    // A workbook of the next year (slot 0) saved at once when a carry changed it.
    void SaveNextYearNow(TWorkBook& ASlot);
    void ReleaseWorkBooks();
    // The suppliers from the suppliers workbook, the removed ones of AYear kept among them,
    // and supplier "0" given to the settings.
    void ReadLeveranciers(TConfig& AConfig, const TBoekjaar* AYear);
    // After a save that kept a changed workbook as it is on disk: the window reads its
    // registers again (not while the program shuts down).
    void ReadAgainIfKeptFromDisk();
    QString FLibraryFolder;
    std::unique_ptr<TMVBankDLL> FBank;
    struct TExcelHolder;
    std::unique_ptr<TExcelHolder> FExcel;
    std::unique_ptr<IConfigHost> FConfigHost;
    TConfig* FConfig = nullptr;
    TProgramContext* FContext = nullptr;
    std::unique_ptr<TWorkBookSlots> FSlots;
    std::unique_ptr<TReminders> FReminders;
    std::unique_ptr<TDataFolderLock> FDataLock;
};

// Before a save: a docked grid form writes its grid back into its register (raising its
// save flags when it has changes) and its change mark is cleared; false, with nothing
// written, when the form refuses the row being edited (it said why).
bool ApplyDockedGridForm(QWidget* AForm);
