// Not a test of its own: with MERVALO_BENCH_DIR set it leaves two installations there
// for measure_startup.sh to time the program on: "demo" (the demo association) and
// "large" (the demo association with a generated year of 200 lots and 5 000 invoices).
#include "DemoData.h"
#include "GTestQt.h"
#include "GeneratedYear.h"
#include "Unit_BoekjarenRows.h"
#include "Unit_Config.h"
#include "Unit_DataFolders.h"
#include "Unit_LeveranciersDB.h"
#include "Unit_ProgramContext.h"
#include "Unit_VME.h"
#include "Unit_VMEListDB.h"
#include "Unit_WorkBooks.h"
#include "Unit_YearTables.h"

#include <QDir>
#include <QFile>

namespace {
// The program, data and settings folders all lie below ARoot, so each installation has its own;
// only Temp is the system's. The subfolders named here must agree with the ones MakeInstallation
// creates.
TKnownFolders Folders(const QString& ARoot) {
    TKnownFolders folders;
    folders.ProgramDir = ARoot + QStringLiteral("/opt/Mervalo");
    folders.ProgramFiles = ARoot + QStringLiteral("/opt");
    folders.CommonAppData = ARoot + QStringLiteral("/var");
    folders.LocalAppData = ARoot + QStringLiteral("/home");
    folders.Temp = QDir::tempPath();
    return folders;
}

// Removes ARoot with all it holds before building, so a second run does not meet the files of the
// first; the caller must therefore hand it a folder of its own. MERVALO_BIN_DIR has to name the
// folder that holds Templates and Repository, which are linked and not copied.
void MakeInstallation(const QString& ARoot) {
    const QString bin = qEnvironmentVariable("MERVALO_BIN_DIR");
    const QString data = ARoot + QStringLiteral("/var/Mervalo");
    QDir(ARoot).removeRecursively();
    // Neither a link nor a new file creates missing parent folders, so these are made first.
    for (const char* dir : {"/opt/Mervalo", "/var/Mervalo", "/home/Mervalo"}) {
        QDir().mkpath(ARoot + QLatin1String(dir));
    }
    QFile::link(bin + QStringLiteral("/Templates"), data + QStringLiteral("/Templates"));
    QFile::link(bin + QStringLiteral("/Repository"), data + QStringLiteral("/Repository"));
    QString report;
    ASSERT_TRUE(BuildDemoData(data + QStringLiteral("/Database"), bin + QStringLiteral("/Templates"),
                              DefaultDataWorkbookPassword(), report));
    QFile ini(ARoot + QStringLiteral("/home/Mervalo/Mervalo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nShowVMEs@Startup=0\nDefaultVME=1\n");
}

TEST(BenchInstallations, DemoAndLarge) {
    const QString dir = qEnvironmentVariable("MERVALO_BENCH_DIR");
    // Without the variable nothing is written, so an ordinary run of the test program passes over
    // this test.
    if (dir.isEmpty()) {
        GTEST_SKIP() << "MERVALO_BENCH_DIR not set";
    }
    MakeInstallation(dir + QStringLiteral("/demo"));
    const QString root = dir + QStringLiteral("/large");
    MakeInstallation(root);

    // The large installation starts as the same demo; from here on only this one is changed.
    TConfig config(Folders(root));
    ExcelApplication excel;
    TProgramContext context;
    TWorkBookSlots workbooks(excel, config, context);
    context.SetWorkbookWrites(&workbooks);
    const TDataFolders folders(config);
    ASSERT_TRUE(LoadVMEListFromDB(context.VMEList(), excel, folders.GetFullDBPath(dbVMEs),
                                  config.DataWorkbookPassword()));
    TVME* vme = context.VMEList().VME(0);
    // The active association is set first, then its years are read, then the last of them is made
    // active: the paths and loads below take these as arguments.
    context.SetActiveVME(vme);
    ASSERT_EQ(ReadBoekjarenWorkbook(excel, folders.GetFullDBPath(dbBoekjaren, vme),
                                    config.DataWorkbookPassword(), *vme),
              0);
    vme->SetActiveBoekjaar(vme->LastBoekjaar());
    ASSERT_TRUE(workbooks.OpenLeveranciersWorkBook());
    LoadLeveranciersFromDB(context.Leveranciers(), context.ObsoleteLeveranciers(),
                           workbooks.FWB_Leveranciers.WB, context.ActiveBoekjaar());
    ASSERT_TRUE(workbooks.OpenBoekjaarWorkBooks(0));
    context.Dagboeken().Clear();
    GenerateYear(context, workbooks.FWB_MainData[0].WB, TYearSize{200, 180, 60, 5000, 6000});
    TSlotTableHooks hooks(workbooks);
    WriteYear(context, workbooks.FWB_MainData[0].WB, workbooks.FWB_BetalingsOverzicht[0].WB, hooks);
    ASSERT_TRUE(SaveLeveranciersToDB(workbooks, workbooks.FWB_Leveranciers.WB, false, hooks));
    // The list shrinks with each removal, so the loop takes the front entry until none is left.
    // The handle is copied first because its entry in the list goes away.
    while (!workbooks.WorkBookList().empty()) {
        Workbook book = workbooks.WorkBookList().front();
        workbooks.SaveWBToCloudFolder(book, book.FullName());
        workbooks.RemoveFromWorkBookList(book);
    }
    // workbooks is declared after context and so is destroyed before it; context has to let go of
    // the pointer here.
    context.SetWorkbookWrites(nullptr);
}
} // namespace
