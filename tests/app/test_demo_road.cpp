// The road a new user takes on the demo, through the real main window: the statement file
// that lies beside the data folder imported, every transaction assigned, a settlement
// made and the year closed provisionally.
#include "Form_Afrekening.h"
#include "Form_AfsluitingBoekjaar.h"
#include "Form_ImportRekening2.h"
#include "Form_UpdateBetalingsoverzicht.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_Afrekening.h"
#include "Unit_BankUI.h"
#include "Unit_Eigenaars.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"
#include "Unit_UpdateBetalingsoverzicht.h"
#include "Unit_VME.h"
#include "Unit_WordApplication.h"

#include <QDeadlineTimer>
#include <QPushButton>
#include <QToolButton>

namespace {
void WaitForAssignmentRun(const std::function<bool()>& ADone) {
    QDeadlineTimer deadline(20000);
    while (!ADone() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

TEST_F(ProgramOnDemo, ANewUserImportsAssignsSettlesAndClosesTheDemoYear) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    MakeDemo();
    ASSERT_TRUE(QFileInfo::exists(Install.Statement));
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    Messages.Clear();

    int questions = 0;
    int closings = 0;
    form->BankUI.ChooseFiles = [&](const TStatementFileChoice& AChoice) -> std::optional<QStringList> {
        EXPECT_TRUE(AChoice.NameFilters.join(' ').contains(QStringLiteral("*.csv")));
        return QStringList{Install.Statement};
    };
    form->RunDialog = [&](QDialog& ADialog) {
        ADialog.show();
        if (auto* import = qobject_cast<TFormImportRekening2*>(&ADialog)) {
            import->ImportFiles();
            SaveShot(import, QStringLiteral("demo-road-import"));
            import->btnOk->click();
        } else if (auto* update = qobject_cast<TFormUpdateBetalingsoverzicht*>(&ADialog)) {
            TAssignmentRun& run = update->Run();
            for (;;) {
                WaitForAssignmentRun([&] { return run.QuestionPending() || run.Finished(); });
                if (!run.QuestionPending()) break;
                ++questions;
                update->btnSkip->click();
            }
            SaveShot(update, QStringLiteral("demo-road-assignment"));
            update->btnOk->click();
        } else if (auto* period = qobject_cast<TFormAfsluitingBoekjaar*>(&ADialog)) {
            ++closings;
            period->btnOK->click();
        } else {
            ADD_FAILURE() << "an unexpected dialog: " << ADialog.windowTitle().toStdString();
            ADialog.reject();
        }
        return ADialog.result();
    };

    // The statement of the demo's bank and year imports whole.
    const int stored = form->ZichtRekening().Count();
    form->MenuAction(QStringLiteral("mnu_UpdateZichtRekeningClick"))->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join('\n').toStdString();
    EXPECT_EQ(form->ZichtRekening().Count(), stored + 13);

    // "Update Balansen" finds every transaction's owner or supplier by its account.
    ASSERT_FALSE(form->AlleVerrichtingenToegewezen());
    form->MenuAction(QStringLiteral("mnu_UpdatebetalingsoverzichtClick"))->trigger();
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(form->AlleVerrichtingenToegewezen());
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join('\n').toStdString();

    // One owner's settlement from the settlements overview.
    form->Afrekening1Click();
    auto* screen = form->findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    TStringGrid& grid = *screen->StringGrid;
    int row = -1;
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (grid.Cells(acID, r) == QLatin1String("E001")) row = r;
    }
    ASSERT_GT(row, 0);
    ASSERT_TRUE(grid.SetRow(row));
    Messages.Clear();
    Messages.Answer(mrYes);
    screen->spdbtnIndividueleAfrekening->click();
    const QString pdf =
        QFileInfo(MainData).absolutePath() + QStringLiteral("/Afrekeningen/") + grid.Cells(acPDF, row);
    EXPECT_TRUE(grid.Cells(acPDF, row).endsWith(QStringLiteral(".pdf"))) << Texts().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
    for (const TMessageRequest& r : Messages.Requests()) {
        EXPECT_NE(r.Kind, mtError) << r.Title.toStdString() << ": " << r.Text.toStdString();
    }

    // The provisional closing is allowed: the other owners' settlements may follow later.
    Messages.Clear();
    Messages.Answer(mrYes);
    Messages.Answer(mrYes);
    Messages.Answer(mrYes);
    form->MenuAction(QStringLiteral("mnu_NieuwBoekjaarClick"))->trigger();
    EXPECT_EQ(closings, 1);
    for (const TMessageRequest& r : Messages.Requests()) {
        EXPECT_EQ(r.Kind, mtConfirmation) << r.Title.toStdString() << ": " << r.Text.toStdString();
    }
    const TVME* vme = form->ActiveVME();
    ASSERT_NE(vme, nullptr);
    ASSERT_EQ(vme->AantalBoekjaren(), 2);
    EXPECT_TRUE(vme->Boekjaar(0)->VoorlopigeAfsluiting());
    SaveShot(form.get(), QStringLiteral("demo-road-closed"));
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
} // namespace
