#include "GeneratedYear.h"
#include "Unit_Kavels.h"
#include "Unit_Leveranciers.h"
#include "Unit_LeveranciersDB.h"
#include "Unit_RekeningList.h"
#include "Unit_RekeningOverzichtDB.h"
#include "workbook_fixture.h"

// The demo folder that mvdemo makes loads with the program's own readers.
TEST_F(WorkbookFixture, TheDemoFolderLoadsAsAFiscalYear) {
    const QString tool = qEnvironmentVariable("MERVALO_TOOLS_DIR") + "/mvdemo";
    ASSERT_TRUE(QFileInfo::exists(tool)) << "the build made no " << tool.toStdString();
    Config->SetDBFolder(Root() + "/demo/Database");
    QProcess demo;
    demo.start(tool,
               {DBFolder(), "--templates", BuiltTemplates(), "--password", Config->DataWorkbookPassword()});
    ASSERT_TRUE(demo.waitForFinished(120000));
    ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();

    TVME& vme = ActiveAssociation("VME Residentie Zonneweg");
    vme.SetIBANZicht("BE68539007547034");
    ASSERT_TRUE(Slots.OpenLeveranciersWorkBook());
    LoadLeveranciersFromDB(Context.Leveranciers(), Context.ObsoleteLeveranciers(), Slots.FWB_Leveranciers.WB,
                           vme.ActiveBoekjaar());
    EXPECT_EQ(Context.Leveranciers().Count(), 5);
    ASSERT_TRUE(Slots.OpenBoekjaarWorkBooks(0));
    LoadYear(Context, Slots.YearWorkbooks(0));
    EXPECT_EQ(Context.Kavels().Count(), 8);
    LoadRekeningFromDB(Context.ZichtRekening(), tZichtRekening, Slots.FWB_RekeningOverzicht[0].WB, vme,
                       *vme.ActiveBoekjaar());
    EXPECT_EQ(Context.ZichtRekening().Count(), 4);
    EXPECT_TRUE(Messages.Requests().isEmpty());

    demo.start(tool, {DBFolder()});
    ASSERT_TRUE(demo.waitForFinished(120000));
    EXPECT_EQ(demo.exitCode(), 0) << "a second run leaves the folder as it is";
}
