#include "Unit_ProgramServices.h"

#include "Unit_Config.h"
#include "Unit_Errors.h"
#include "Unit_MVBankDLL_Interface.h"
#include "Unit_VME.h"

#include <QCoreApplication>
#include <QFileInfo>

#if __has_include("Unit_Excel.h")
#include "Unit_Excel.h"
#define MERVALO_HAS_EXCEL 1
#endif

struct TProgramServices::TExcelHolder {
#ifdef MERVALO_HAS_EXCEL
    ExcelApplication Excel;
#endif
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
#ifdef MERVALO_HAS_EXCEL
    FExcel = std::make_unique<TExcelHolder>();
    ExcelApplication& excel = FExcel->Excel;
    excel.Visible = false;
    excel.DisplayAlerts = false;
    excel.AskToUpdateLinks = false;
    excel.ScreenUpdating = false;
    excel.AutomationSecurity = 3;
    excel.FeatureInstall = 0;
    excel.EnableEvents = false;
    excel.AutoRecoverEnabled = false;
#else
    throw EMervaloError(QStringLiteral("No spreadsheet engine in this build"));
#endif
}

std::unique_ptr<TConfig> TProgramServices::CreateConfig() {
    auto config = std::make_unique<TConfig>();
    FConfig = config.get();
    return config;
}

bool TProgramServices::CheckDataBase(TConfig& AConfig) {
    return QFileInfo(AConfig.DBFolder() + QStringLiteral("/DB_VME.xlsx")).isFile();
}

void TProgramServices::InitializeWorkBooks() {}

bool TProgramServices::OpenLeveranciersWorkBook() { return true; }

void TProgramServices::LoadVMEList(TVMEList& AList) { AList.Clear(); }

void TProgramServices::LoadLeveranciers(TConfig& AConfig) { (void)AConfig; }

int TProgramServices::ReadBoekjarenTable(TVME& AVME, const QString& APath) {
    (void)APath;
    AVME.SetActiveBoekjaar(nullptr);
    AVME.BoekjaarList().clear();
    return 0;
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

TAccountSummary TProgramServices::Account(bool ASpaar) {
    (void)ASpaar;
    return {};
}

int TProgramServices::CountOnbekendeVerrichtingen() { return 0; }

void TProgramServices::PendingReminders(int& AOverdue, int& AActive) {
    AOverdue = 0;
    AActive = 0;
}

QStringList TProgramServices::OpenWorkbookNames() {
    QStringList names;
#ifdef MERVALO_HAS_EXCEL
    if (FExcel) {
        ::Workbooks& workbooks = FExcel->Excel.Workbooks();
        for (int i = 1; i <= workbooks.Count(); ++i) {
            names << workbooks.Item(i).Name();
        }
    }
#endif
    return names;
}

void TProgramServices::CloseWorkbook(int AIndex) {
#ifdef MERVALO_HAS_EXCEL
    if (FExcel) {
        FExcel->Excel.Workbooks().Item(AIndex + 1).Close();
    }
#else
    (void)AIndex;
#endif
}

void TProgramServices::QuitExcel() {
#ifdef MERVALO_HAS_EXCEL
    if (FExcel) {
        FExcel->Excel.Quit();
    }
#endif
    FExcel.reset();
}

bool TProgramServices::ExcelStarted() const { return FExcel != nullptr; }
