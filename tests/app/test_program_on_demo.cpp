#include "DemoData.h"
#include "Form_GlobaleKostenRekening.h"
#include "UnitMain.h"
#include "Unit_Config.h"
#include "Unit_DataFolders.h"
#include "Unit_Eigenaars.h"
#include "Unit_Excel.h"
#include "Unit_Leveranciers.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramContext.h"
#include "Unit_ProgramServices.h"
#include "Unit_RekeningList.h"
#include "Unit_VME.h"
#include "Unit_VMEListDB.h"
#include "Unit_WorkBooks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The program's own services on a demo installation made from the built templates: the
// whole way from the settings to the summary, and a save at closing.
class ProgramOnDemo : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            static int argc = 1;
            static char name[] = "test_app";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        const QString root = Temp.path();
        const QString data = root + QStringLiteral("/var/Mervalo");
        for (const char* dir : {"/opt/Mervalo", "/var/Mervalo", "/home/Mervalo"}) {
            QDir().mkpath(root + QLatin1String(dir));
        }
        const QString bin = qEnvironmentVariable("MERVALO_BIN_DIR");
        QFile::link(bin + QStringLiteral("/Templates"), data + QStringLiteral("/Templates"));
        QFile::link(bin + QStringLiteral("/Repository"), data + QStringLiteral("/Repository"));
        Database = data + QStringLiteral("/Database");
        Bin = bin;
        QFile ini(root + QStringLiteral("/home/Mervalo/Mervalo.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nShowVMEs@Startup=0\nDefaultVME=1\n");
        ini.close();
        for (const auto& [key, value] :
             {std::pair{"MERVALO_INSTALL_DIR", "/opt/Mervalo"}, std::pair{"MERVALO_PROGRAM_FILES", "/opt"},
              std::pair{"MERVALO_COMMON_APPDATA", "/var"}, std::pair{"XDG_DATA_HOME", "/home"}}) {
            qputenv(key, (root + QLatin1String(value)).toLocal8Bit());
        }
        MainData = data + QStringLiteral("/Database/VME Residentie Zonneweg/20250101-20251231/"
                                         "DB_MainData_2025010120251231.xlsx");
    }
    void TearDown() override {
        for (const char* key :
             {"MERVALO_INSTALL_DIR", "MERVALO_PROGRAM_FILES", "MERVALO_COMMON_APPDATA", "XDG_DATA_HOME"}) {
            qunsetenv(key);
        }
    }
    void MakeDemo() {
        QString report;
        ASSERT_TRUE(BuildDemoData(Database, Bin + QStringLiteral("/Templates"), DefaultDataWorkbookPassword(),
                                  report))
            << report.toStdString();
    }
    QTemporaryDir Temp;
    QString Database;
    QString Bin;
    QString MainData;
    TScriptedMessageService Messages;
};

TEST_F(ProgramOnDemo, AFreshInstallationGetsItsDatabase) {
    TFormMain form(std::make_unique<TProgramServices>(Bin));
    form.FormCreate();
    form.FormShow();
    EXPECT_TRUE(Messages.Requests().isEmpty());
    EXPECT_TRUE(form.DataBaseCheckOk());
    EXPECT_TRUE(QFileInfo::exists(Database + QStringLiteral("/DB_VME.xlsx")));
    EXPECT_TRUE(QFileInfo::exists(Database + QStringLiteral("/DB_Leveranciers.xlsx")));
    EXPECT_EQ(form.ActiveVME(), nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Mervalo"));
    EXPECT_TRUE(form.close());
}

TEST_F(ProgramOnDemo, OpensTheDemoAssociationAndSavesAtClosing) {
    MakeDemo();
    TFormMain form(std::make_unique<TProgramServices>(Bin));
    form.FormCreate();
    form.show();
    form.FormShow();
    for (const TMessageRequest& r : Messages.Requests()) {
        ADD_FAILURE() << r.Caption.toStdString() << ": " << r.Title.toStdString() << " "
                      << r.Text.toStdString();
    }
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Mervalo    -    VME VME RESIDENTIE ZONNEWEG"));
    EXPECT_EQ(form.SummaryLabel(QStringLiteral("stNummerZichtRek"))->text(),
              QStringLiteral("BE68 5390 0754 7034"));
    EXPECT_GT(form.Leveranciers().Count(), 0);
    EXPECT_EQ(form.SummaryLabel(QStringLiteral("stVerrichting3"))->text(),
              QString::number(form.ZichtRekening().Count()));

    // An owner's share against the first class's total, as whole numbers.
    ASSERT_GT(form.Eigenaars().Count(), 0);
    const TEigenaar* owner = form.Eigenaars().Eigenaar(0);
    form.ShowQuotiteitInStatusBar(owner, true);
    EXPECT_EQ(form.StatusText(0), QStringLiteral("Eigenaar: ") + owner->Titel());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Quotiteit: [1-9][0-9]*/[1-9][0-9]*$"))
                    .match(form.StatusText(1))
                    .hasMatch())
        << form.StatusText(1).toStdString();
    form.ShowQuotiteitInStatusBar(nullptr, true);
    EXPECT_TRUE(form.StatusText(1).isEmpty());

    // A pending table is written when the agent says Yes at closing.
    const QDateTime before = QFileInfo(MainData).lastModified();
    form.SetSaveOptions({soRubrieken});
    Messages.Answer(mrYes);
    EXPECT_TRUE(form.close());
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Title, QStringLiteral("Wijzigingen opslaan?"));
    EXPECT_TRUE(form.SaveOptions().IsEmpty());
    EXPECT_GT(QFileInfo(MainData).lastModified(), before);
}
TEST_F(ProgramOnDemo, SwitchingToTheOlderYearLoadsItFromItsOwnSlot) {
    MakeDemo();
    // A second, empty year 2026 after the demo's 2025, made as the year cycle makes one.
    {
        TKnownFolders folders = TKnownFolders::FromSystem();
        TConfig config(folders);
        ExcelApplication excel;
        TProgramContext context;
        TWorkBookSlots workbooks(excel, config, context);
        const TDataFolders data(config);
        TVMEList& list = context.VMEList();
        ASSERT_TRUE(
            LoadVMEListFromDB(list, excel, data.GetFullDBPath(dbVMEs), config.DataWorkbookPassword()));
        TVME& vme = *list.VME(0);
        ASSERT_TRUE(
            data.CreateNewBoekjaarFolder(vme.Naam(), EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31)));
        TBoekjaar year;
        year.SetBoekjaarID(2);
        year.SetPeriod(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
        workbooks.DBBoekjaarAdd(vme, year);
    }
    TFormMain form(std::make_unique<TProgramServices>(Bin));
    form.FormCreate();
    form.FormShow();
    EXPECT_TRUE(Messages.Requests().isEmpty());
    ASSERT_EQ(form.BoekjaarCombo()->count(), 2);
    ASSERT_EQ(form.ActiveBoekjaar(), form.ActiveVME()->Boekjaar(1));
    EXPECT_EQ(form.Eigenaars().Count(), 0);

    form.cbBoekjaarDropDown();
    form.cbBoekjaarCloseUp(0);
    EXPECT_TRUE(Messages.Requests().isEmpty());
    ASSERT_EQ(form.ActiveBoekjaar(), form.ActiveVME()->Boekjaar(0));
    EXPECT_GT(form.Eigenaars().Count(), 0);
    EXPECT_EQ(form.SummaryLabel(QStringLiteral("stBoekjaar"))->text(), QStringLiteral("2025-2025"));
    EXPECT_NE(form.OverdrachtBalans(), nullptr);

    form.cbBoekjaarDropDown();
    form.cbBoekjaarCloseUp(1);
    EXPECT_EQ(form.ActiveBoekjaar(), form.ActiveVME()->Boekjaar(1));
    EXPECT_EQ(form.Eigenaars().Count(), 0);
    EXPECT_EQ(form.OverdrachtBalans(), nullptr);
    EXPECT_TRUE(form.close());
}
} // namespace

// The menu item "Globale Afrekening" docks the statement's screen, whose button makes
// the statement of the demo year with its PDF in the year's folder.
TEST_F(ProgramOnDemo, TheGlobalCostStatementFromTheMenu) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    MakeDemo();
    TFormMain form(std::make_unique<TProgramServices>(Bin));
    form.FormCreate();
    form.show();
    form.FormShow();
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    Messages.Clear();
    form.GlobaleKostenrekening1Click();
    auto* screen = form.findChild<TFormGlobaleKostenrekening*>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->lblStatusInfo->text(), QStringLiteral("Globale afrekening (.pdf) nog niet aangemaakt"));
    Messages.Answer(mrYes);
    Messages.Answer(mrOk);
    screen->spdbtnGlobalReportClick();
    ASSERT_EQ(Messages.Requests().size(), 2) << Messages.Requests().last().Text.toStdString();
    EXPECT_EQ(Messages.Requests()[0].Title, QStringLiteral("Globale Afrekenen Genereren?"));
    EXPECT_EQ(Messages.Requests()[1].Text, QStringLiteral("Globaal Kostoverzicht succesvol gegenereerd."));
    const QString pdf = QFileInfo(MainData).absolutePath() + QStringLiteral("/Afrekeningen/FacturenLijst_2025-2025.pdf");
    EXPECT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
    EXPECT_EQ(screen->GetPDFFileName(), pdf);
    EXPECT_TRUE(screen->spdbtnShowFacturenLijstPDF->isEnabled());
    form.resize(1600, 900);
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    form.grab().save(QStringLiteral("/tmp/shots/docs-main-globale-afrekening.png"));
    EXPECT_TRUE(form.close());
}
