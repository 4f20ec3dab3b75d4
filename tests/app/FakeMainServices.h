/*
 * Stands in for the main window's services, so start-up, opening, saving and closing can be tested
 * without a spreadsheet engine or a bank library. A test sets the public fields first; the
 * overrides then write their call to Log and answer, or throw, according to those fields. VMEs
 * supplies the associations and their years, and FExcel remembers whether the engine counts as
 * started. Plain queries, such as HasModifiedWorkbooks and PendingReminders, leave no trace in
 * Log.
 */
#pragma once
// Recording main-window services over a data folder laid out as an installed copy.
#include "Unit_Config.h"
#include "Unit_Errors.h"
#include "Unit_MainServices.h"
#include "Unit_ModelContext.h"
#include "Unit_RekeningList.h"
#include "Unit_VME.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <ostream>

// A data folder in a temporary directory laid out as an installed copy, and main
// window services that record every call and answer as the test sets them.
class TFakeMainServices : public IMainServices {
public:
    // Only keeps the path: the directory is neither made nor removed here, so it must outlive the
    // folders a test puts in it.
    explicit TFakeMainServices(const QString& ARoot) : FRoot(ARoot) {}

    // Calls in the order they came, some with an argument behind the name, as in
    // "CloseBoekjaarSlot 2". Tests compare these texts, so changing one changes what they must
    // expect.
    QStringList Log;
    // Called with each start-up step as it is recorded.
    std::function<void(const QString&)> OnStep;
    // The step is logged before the callback runs, and the overrides look at their flags after
    // this returns. A callback can therefore still set ExcelFails during "CreateExcelApplication"
    // and make that same step fail. Overrides that append to Log directly do not reach OnStep.
    void Record(const QString& AStep) {
        Log << AStep;
        if (OnStep) OnStep(AStep);
    }
    bool DLLFound = true;
    // When not empty, LoadBankDLL throws with this name, whatever DLLFound says.
    QString MissingExport;
    bool ExcelFails = false;
    bool ConfigFails = false;
    bool DataBaseOk = true;
    bool LeveranciersOk = true;
    // Independent of LeveranciersOk: a test that wants a failed opening with a reason sets both.
    QString LeveranciersError;
    bool DataFolderFree = true;
    bool VMEListFails = false;
    bool VMEListDamaged = false;
    bool ShowListAtStartup = false;
    int DefaultVME = 0;
    // Cleared by ClearWorkBookList and by a SaveAll that succeeds; a SaveAll that throws leaves it
    // set.
    bool Modified = false;
    bool SaveFails = false;
    // What the account readers put into the current account: its number, its date, and
    // this many transactions of 100 that nobody's overview holds.
    int Onbekend = 0;
    QString ZichtNummer = QStringLiteral("BE68539007547034");
    TDate ZichtDatum = 46000;
    int Overdue = 0;
    int ActiveReminders = 0;
    // Filled into the account lists by the account readers.
    std::function<void(TYearTable)> OnLoadTable;
    QStringList WorkbookNames;
    // Associations the list loader gives: ID, name, and the years of its table.
    struct TYearRow {
        // Begin becomes the year's OVRDate and End its AFSDate; together they also give the name
        // of the year's folder.
        TDate Begin;
        TDate End;
        bool Voorlopig = false;
        bool Definitief = false;
    };
    struct TFakeVME {
        int ID;
        QString Naam;
        QList<TYearRow> Years;
    };
    // Read by LoadVMEList for ID and name and by ReadBoekjarenTable for the years, so it must be
    // filled before either runs.
    QList<TFakeVME> VMEs;

    // Every path lies under the root, which keeps a test away from a real installation. DBFolder
    // must agree with CommonAppData here, as both spell out "/var".
    TKnownFolders Folders() const {
        TKnownFolders folders;
        folders.ProgramDir = FRoot + QStringLiteral("/opt/Mervalo");
        folders.ProgramFiles = FRoot + QStringLiteral("/opt");
        folders.CommonAppData = FRoot + QStringLiteral("/var");
        folders.LocalAppData = FRoot + QStringLiteral("/home");
        folders.Temp = FRoot + QStringLiteral("/tmp");
        return folders;
    }
    QString DBFolder() const { return FRoot + QStringLiteral("/var/Mervalo/Database"); }
    // The association's folder with its fiscal-years workbook and one folder per year.
    void MakeFolders(const TFakeVME& AVME) const {
        const QString folder = DBFolder() + QLatin1Char('/') + AVME.Naam;
        // The folder has to exist first, because QFile creates a file but not its directories.
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/DB_Boekjaren.xlsx"));
        // Leaves a file of zero bytes, emptying one that was there. That is enough for these
        // services, as ReadBoekjarenTable takes the years from VMEs and does not open it.
        file.open(QIODevice::WriteOnly);
        for (const TYearRow& row : AVME.Years) {
            QDir().mkpath(folder + QLatin1Char('/') + BoekjaarFolderName(row.Begin, row.End));
        }
    }

    bool LoadBankDLL() override {
        Log << QStringLiteral("LoadBankDLL");
        // The call is already logged at this point, so a failed load shows in Log too.
        if (!MissingExport.isEmpty()) {
            throw EMervaloError(MissingExport + QStringLiteral(" not found in DLL"));
        }
        return DLLFound;
    }
    QStringList GetBanks() override { return {QStringLiteral("Argenta"), QStringLiteral("Fortis")}; }
    void CreateExcelApplication() override {
        Record(QStringLiteral("CreateExcelApplication"));
        if (ExcelFails) {
            throw EMervaloError(QStringLiteral("no engine"));
        }
        // Set after the failure check, so ExcelStarted stays false when the start throws.
        FExcel = true;
    }
    std::unique_ptr<TConfig> CreateConfig() override {
        Record(QStringLiteral("CreateConfig"));
        if (ConfigFails) {
            throw EMervaloError(QStringLiteral("Error 180: Invalid Directory Name x!"));
        }
        // Made afresh on each call from the current fields, so later changes to DefaultVME or
        // ShowListAtStartup do not reach a configuration already handed out.
        auto config = std::make_unique<TConfig>(Folders());
        config->SetToonVMEAtStartup(ShowListAtStartup);
        config->SetDefaultVME(DefaultVME);
        config->SetDBFolder(DBFolder());
        return config;
    }
    bool CheckDataBase(TConfig&) override {
        Record(QStringLiteral("CheckDataBase"));
        return DataBaseOk;
    }
    void InitializeWorkBooks() override { Log << QStringLiteral("InitializeWorkBooks"); }
    bool OpenLeveranciersWorkBook() override {
        Log << QStringLiteral("OpenLeveranciersWorkBook");
        return LeveranciersOk;
    }
    QString WorkbookOpenError() const override { return LeveranciersError; }
    bool LockDataFolder(const TConfig&) override {
        Log << QStringLiteral("LockDataFolder");
        return DataFolderFree;
    }
    void LoadVMEList(TVMEList& AList) override {
        Record(QStringLiteral("LoadVMEList"));
        // Emptied before the damage check, so a damaged list leaves no associations from an
        // earlier load behind.
        AList.Clear();
        if (VMEListDamaged) {
            throw EMervaloError(QStringLiteral("DB_VME.xlsx is damaged"));
        }
        for (const TFakeVME& fake : VMEs) {
            // The new association gets its ID, name and a fixed KBO number but no years; those
            // come with ReadBoekjarenTable.
            auto vme = std::make_unique<TVME>(fake.ID);
            vme->SetNaam(fake.Naam);
            vme->SetKBO(QStringLiteral("0123.456.789"));
            AList.Add(std::move(vme));
        }
    }
    void LoadLeveranciers(TConfig&) override { Record(QStringLiteral("LoadLeveranciers")); }
    int ReadBoekjarenTable(TVME& AVME, const QString&) override {
        Log << QStringLiteral("ReadBoekjarenTable ") + AVME.Naam();
        // The active year is a pointer into the list cleared next, so it is reset first; otherwise
        // it would point to a destroyed year.
        AVME.SetActiveBoekjaar(nullptr);
        AVME.BoekjaarList().clear();
        for (const TFakeVME& fake : VMEs) {
            if (fake.ID != AVME.ID()) {
                continue;
            }
            // Years are numbered from 1 in the order of the rows, so two rows get 1 and 2. An
            // association whose ID is not in VMEs ends up without years.
            int id = 1;
            for (const TYearRow& row : fake.Years) {
                auto year = std::make_unique<TBoekjaar>();
                year->SetBoekjaarID(id++);
                year->SetOVRDate(row.Begin);
                year->SetAFSDate(row.End);
                year->SetVoorlopigeAfsluiting(row.Voorlopig);
                year->SetDefinitieveAfsluiting(row.Definitief);
                AVME.AddBoekjaar(std::move(year));
            }
        }
        return 0;
    }
    bool UpdateOwnSupplier(const TVME& AVME) override {
        Log << QStringLiteral("UpdateOwnSupplier ") + AVME.Naam();
        return false;
    }
    bool SaveVMEList(TVMEList& AList) override {
        Log << QStringLiteral("SaveVMEList %1").arg(AList.Count());
        // Thrown after logging, so Log shows the attempt and the number of associations even when
        // the save fails.
        if (VMEListFails) {
            throw EMervaloError(QStringLiteral("DB_VME.xlsx: Permission denied"));
        }
        return true;
    }
    void RemoveOwnSupplier(int AVMEID) override { Log << QStringLiteral("RemoveOwnSupplier %1").arg(AVMEID); }
    void CloseBoekjaarSlot(int ASlot) override { Log << QStringLiteral("CloseBoekjaarSlot %1").arg(ASlot); }
    // Logs the path only; neither callback is called.
    void RelocateInvoiceLinks(const QString& APath, const std::function<QString(const QString&)>&,
                              const std::function<void()>&) override {
        Log << QStringLiteral("RelocateInvoiceLinks ") + APath;
    }
    void OpenBoekjaarWorkBooks(int ASlot) override {
        Log << QStringLiteral("OpenBoekjaarWorkBooks %1").arg(ASlot);
    }
    void LoadTable(TYearTable ATable) override {
        Log << QStringLiteral("LoadTable ") + YearTableName(ATable);
        // Only the current account gets content of its own. With Onbekend at 3 it receives
        // transactions 1 to 3, with references REF0 to REF2, 100 each and 300 together, all booked
        // on ZichtDatum.
        if (ATable == TYearTable::Zichtrekening) {
            TRekeningList& zicht = ModelContext().ZichtRekening();
            zicht.SetRekeningNummer(ZichtNummer);
            zicht.LoadLaatstBijgewerkt(ZichtDatum);
            for (int i = 0; i < Onbekend; ++i) {
                auto verrichting = std::make_unique<TVerrichting>(i + 1);
                verrichting->SetReferentie(QStringLiteral("REF%1").arg(i));
                verrichting->SetBedrag(Currency::FromInt(100));
                verrichting->SetBoekDatum(ZichtDatum);
                zicht.AddVerrichting(std::move(verrichting));
            }
        }
        // Called for every table, after the current account is filled, so a test can add to that
        // account or replace what was put there.
        if (OnLoadTable) {
            OnLoadTable(ATable);
        }
    }
    void LoadReminders(const TVME&) override { Log << QStringLiteral("LoadReminders"); }
    bool HasModifiedWorkbooks() override { return Modified; }
    void ClearWorkBookList() override {
        Log << QStringLiteral("ClearWorkBookList");
        Modified = false;
    }
    void SaveAll(bool, const QString& AHeader, bool) override {
        Log << QStringLiteral("SaveAll ") + AHeader;
        // Throws before Modified is cleared, so the workbooks still count as changed after a
        // failed save.
        if (SaveFails) {
            throw EMervaloError(QStringLiteral("Disk full"));
        }
        Modified = false;
    }
    void FillOverdrachtData(TOverdrachtData&) override { Log << QStringLiteral("FillOverdrachtData"); }
    void PendingReminders(int& AOverdue, int& AActive) override {
        AOverdue = Overdue;
        AActive = ActiveReminders;
    }
    // Makes the association's folder alone and ignores both dates. mkpath also returns true for a
    // folder that already exists.
    bool CreateVMEFolders(const QString& ANaam, TDate, TDate) override {
        Log << QStringLiteral("CreateVMEFolders ") + ANaam;
        return QDir().mkpath(DBFolder() + QLatin1Char('/') + ANaam);
    }
    void CreateOwnSupplier(const TVME& AVME) override {
        Log << QStringLiteral("CreateOwnSupplier ") + AVME.Shortref();
    }
    std::unique_ptr<TCountryList> LoadCountries() override { return nullptr; }
    QString DLLVersionText = QStringLiteral("Version 1.0 (27/01/2026)");
    QString DLLVersion() const override { return DLLVersionText; }
    QString ExcelVersion() const override { return QStringLiteral("16.0"); }
    // The grid the export received, and the file name it answers.
    std::vector<QStringList> ExportedGrid;
    // Lies in the system's temporary folder, not under the root, and is only a name: the export
    // writes no file.
    QString ExportFileName = QDir::tempPath() + QStringLiteral("/GridData_Temp1.xlsx");
    QString ExportGridToExcel(const std::vector<QStringList>& AGrid) override {
        Log << QStringLiteral("ExportGridToExcel");
        // Keeps the grid of the latest export only.
        ExportedGrid = AGrid;
        return ExportFileName;
    }
    void OpenWithDefaultApplication(const QString& AFileName) override {
        Log << QStringLiteral("Open ") + AFileName;
    }
    // The names show only while the engine counts as started, so before CreateExcelApplication and
    // after QuitExcel the list is empty.
    QStringList OpenWorkbookNames() override { return FExcel ? WorkbookNames : QStringList(); }
    void CloseWorkbook(int AIndex) override {
        // The name is logged but stays in WorkbookNames, so the other indexes do not shift. AIndex
        // must be a valid position in that list.
        Log << QStringLiteral("CloseWorkbook ") + WorkbookNames[AIndex];
    }
    void QuitExcel() override {
        Log << QStringLiteral("QuitExcel");
        FExcel = false;
    }
    bool ExcelStarted() const override { return FExcel; }

private:
    QString FRoot;
    bool FExcel = false;
};
