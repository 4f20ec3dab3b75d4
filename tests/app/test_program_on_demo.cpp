#include "DemoData.h"
#include "UnitMain.h"
#include "Unit_Config.h"
#include "Unit_DataFolders.h"
#include "Unit_Eigenaars.h"
#include "Unit_Excel.h"
#include "Unit_Leveranciers.h"
#include "Unit_LeveranciersDB.h"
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
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The program's own services on a demo installation made from the built templates: the
// whole way from the settings to the summary, and a save at closing.
class ProgramOnDemo : public ::testing::Test {
protected:
    void SetUp() override {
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
// The suppliers' rows of the demo's shared workbook.
int SupplierRows(const QString& APath) {
    ExcelApplication excel;
    const Workbook book = excel.Workbooks().Open(APath, DefaultDataWorkbookPassword(), true);
    const ListObject table = book.Worksheets(cLeveranciersSheet).ListObjects().Item(cLeveranciersTable);
    return table.HasDataBody() ? table.DataBodyRange().Values().RowCount() : 0;
}

// A supplier removed long ago whose reference a current supplier took again must not
// stop the association from opening, and a save keeps its row.
TEST_F(ProgramOnDemo, ARemovedSupplierSharingAReferenceKeepsTheAssociationAndItsRow) {
    MakeDemo();
    const QString path = Database + QStringLiteral("/DB_Leveranciers.xlsx");
    {
        ExcelApplication excel;
        const Workbook book = excel.Workbooks().Open(path, DefaultDataWorkbookPassword(), true);
        const Worksheet sheet = book.Worksheets(cLeveranciersSheet);
        const ListObject table = sheet.ListObjects().Item(cLeveranciersTable);
        const VariantArray rows = table.DataBodyRange().Values();
        VariantArray more(rows.RowCount() + 1, rows.ColumnCount());
        for (int r = 1; r <= rows.RowCount(); ++r) {
            for (int c = 1; c <= rows.ColumnCount(); ++c) more(r, c) = rows(r, c);
        }
        const int last = rows.RowCount() + 1;
        more(last, 1) = Variant(QStringLiteral("900"));
        more(last, 3) = rows(rows.RowCount(), 3);
        more(last, 44) = Variant(true);
        more(last, 45) = DateValue(EncodeDate(2020, 3, 1));
        WriteTableBlock(sheet, table, 2, more);
        book.SaveCopyAs(path);
    }
    const int rowsBefore = SupplierRows(path);

    TFormMain form(std::make_unique<TProgramServices>(Bin));
    form.FormCreate();
    form.FormShow();
    for (const TMessageRequest& r : Messages.Requests()) {
        ADD_FAILURE() << r.Title.toStdString() << " " << r.Text.toStdString();
    }
    ASSERT_NE(form.ActiveBoekjaar(), nullptr) << "the association opened";
    // The window as the agent sees it, saved where MERVALO_SCREENSHOT_DIR names.
    if (const QString dir = qEnvironmentVariable("MERVALO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        form.resize(1366, 768);
        form.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.grab().save(dir + QStringLiteral("/mervalo-demo-association.png")));
    }

    form.SetSaveOptions({soLeveranciers});
    Messages.Answer(mrYes);
    EXPECT_TRUE(form.close());
    EXPECT_EQ(SupplierRows(path), rowsBefore);
}
// The program's settings reach supplier "0" of the suppliers register and the files of the
// open association.
TEST_F(ProgramOnDemo, TheSettingsReachTheManagingAgentSupplierAndTheAssociationFiles) {
    MakeDemo();
    TFormMain form(std::make_unique<TProgramServices>(Bin));
    form.FormCreate();
    form.FormShow();
    ASSERT_NE(form.ActiveVME(), nullptr);
    TConfig& config = *form.Config();
    EXPECT_EQ(config.GetFileLocation(QStringLiteral("DocLinks.txt")),
              Database + u'/' + form.ActiveVME()->Naam() + QStringLiteral("/DocLinks.txt"));

    if (form.Leveranciers().FindLeverancier(cSyndicusSupplierID)) {
        form.Leveranciers().DeleteLeverancier(cSyndicusSupplierID);
    }
    config.WriteConfigToIniFile();
    const TLeverancier* syndicus = form.Leveranciers().FindLeverancier(cSyndicusSupplierID);
    ASSERT_NE(syndicus, nullptr) << "made from the settings";
    EXPECT_EQ(syndicus->ShortRef(), cSyndicusShortRef);
    EXPECT_EQ(syndicus->Naam(), config.SyndicusKantoor());
    EXPECT_TRUE(form.close());
}
} // namespace
