#include "Unit_ProgramServices.h"

#include "Unit_BoekjarenRows.h"
#include "Unit_Config.h"
#include "Unit_DataFolders.h"
#include "Unit_Errors.h"
#include "Unit_ExcelConnection.h"
#include "Unit_MVBankDLL_Interface.h"
#include "Unit_VME.h"
#include "Unit_VMEListDB.h"

#include <QCoreApplication>
#include <QFileInfo>

struct TProgramServices::TExcelHolder {
    std::unique_ptr<ExcelApplication> Excel;
};

TProgramServices::TProgramServices() = default;

TProgramServices::~TProgramServices() = default;

bool TProgramServices::LoadBankDLL() {
    if (!FBank) {
        FBank = std::make_unique<TMVBankDLL>(QCoreApplication::applicationDirPath());
    }
    return FBank->LoadBankDLL();
}

QStringList TProgramServices::GetBanks() { return FBank && FBank->Loaded() ? FBank->GetBanks() : QStringList(); }

void TProgramServices::CreateExcelApplication() {
    FExcel = std::make_unique<TExcelHolder>();
    FExcel->Excel = ::CreateExcelApplication();
}

std::unique_ptr<TConfig> TProgramServices::CreateConfig() {
    auto config = std::make_unique<TConfig>();
    FConfig = config.get();
    return config;
}

bool TProgramServices::CheckDataBase(TConfig& AConfig) { return TDataFolders(AConfig).CheckDataBase(); }

void TProgramServices::InitializeWorkBooks() {}

bool TProgramServices::OpenLeveranciersWorkBook() { return true; }

void TProgramServices::LoadVMEList(TVMEList& AList) {
    AList.Clear();
    LoadVMEListFromDB(AList, *FExcel->Excel, TDataFolders(*FConfig).GetFullDBPath(dbVMEs),
                      FConfig->DataWorkbookPassword());
}

void TProgramServices::LoadLeveranciers(TConfig& AConfig) { (void)AConfig; }

int TProgramServices::ReadBoekjarenTable(TVME& AVME, const QString& APath) {
    return ReadBoekjarenWorkbook(*FExcel->Excel, APath, FConfig->DataWorkbookPassword(), AVME);
}

bool TProgramServices::UpdateOwnSupplier(const TVME& AVME) {
    (void)AVME;
    return false;
}

void TProgramServices::CloseBoekjaarSlot(int ASlot) { (void)ASlot; }

void TProgramServices::OpenBoekjaarWorkBooks(int ASlot) { (void)ASlot; }

void TProgramServices::LoadTable(TYearTable ATable) { (void)ATable; }

void TProgramServices::LoadReminders(const TVME& AVME) { (void)AVME; }

bool TProgramServices::HasModifiedWorkbooks() { return false; }

void TProgramServices::ClearWorkBookList() {}

void TProgramServices::SaveAll(bool AFullDB, const QString& AHeader, bool ACloseDialog) {
    (void)AFullDB;
    (void)AHeader;
    (void)ACloseDialog;
}

void TProgramServices::FillOverdrachtData(TOverdrachtData& AData) { (void)AData; }

void TProgramServices::PendingReminders(int& AOverdue, int& AActive) {
    AOverdue = 0;
    AActive = 0;
}

QStringList TProgramServices::OpenWorkbookNames() {
    QStringList names;
    if (FExcel) {
        ::Workbooks& workbooks = FExcel->Excel->Workbooks();
        for (int i = 1; i <= workbooks.Count(); ++i) {
            names << workbooks.Item(i).Name();
        }
    }
    return names;
}

void TProgramServices::CloseWorkbook(int AIndex) {
    if (FExcel) {
        FExcel->Excel->Workbooks().Item(AIndex + 1).Close();
    }
}

void TProgramServices::QuitExcel() {
    if (FExcel) {
        FExcel->Excel->Quit();
    }
    FExcel.reset();
}

bool TProgramServices::ExcelStarted() const { return FExcel != nullptr; }
