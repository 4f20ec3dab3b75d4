#include "ProgramOnDemoFixture.h"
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
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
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
