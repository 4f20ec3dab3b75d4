/*
 * Drives the payment assignment run end to end: a fixture lays out the demo in a temporary
 * directory, and the one test opens the main window on it and erases two accounts so that the run
 * has to ask. The test steers the dialog from a replaced RunDialog hook, which waits on the run's
 * state between button presses. It then compares what was booked in memory, after a save and
 * reopen, in the workbook as an outside reader sees it, and in the overview form. Each stage
 * relies on the one before, so the steps cannot be reordered.
 */
#include "DemoInstallation.h"
#include "Form_BetalingsOverzicht.h"
#include "Form_UpdateBetalingsoverzicht.h"
#include "GTestQt.h"
#include "PeerTables.h"
#include "Screenshots.h"
#include "UnitMain.h"
#include "Unit_Config.h"
#include "Unit_Eigenaars.h"
#include "Unit_GrootBoek.h"
#include "Unit_Leveranciers.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramServices.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
// "Update Balansen" on the demo association through the real main window: its four
// transactions are two owners' payments, whose accounts the test takes from the owners,
// and two supplier payments the accounts settle.
class PaymentsOnDemo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Demo.Make(Temp.path())); }
    // GoogleTest calls TearDown even when the assertion in SetUp failed and the test body was
    // skipped, so Undo also runs after a Make that did not succeed.
    void TearDown() override { TDemoInstallation::Undo(); }

    // Every table of the year's payment-overview workbook as openpyxl reads it after
    // msoffcrypto decrypted it.
    QByteArray OverviewTables(const QString& APassword) {
        return PeerTablesJson(FindWorkbook(Demo.Database, QStringLiteral("DB_BetalingsOverzicht*.xlsx")),
                              APassword);
    }
    // Waits, bounded, until the worker asks or ends.
    static void WaitFor(const std::function<bool()>& ADone) {
        // Ten seconds for each wait, not for the whole run. Events are processed in between, so
        // the window and the dialog keep working while the test waits.
        QDeadlineTimer deadline(10000);
        while (!ADone() && !deadline.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        // The condition is tested once more, so one that came true in the last pass still counts.
        // A failure here leaves only this helper; the caller goes on with its next statement.
        ASSERT_TRUE(ADone()) << "the assignment run did not get there";
    }

    QTemporaryDir Temp;
    TDemoInstallation Demo;
    TScriptedMessageService Messages;
};

} // namespace

TEST_F(PaymentsOnDemo, AssignFromTheMenuSurvivesSaveAndReopen) {
    TFormMain form(std::make_unique<TProgramServices>(Demo.Bin));
    ShowMainWindow(form);
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    Messages.Clear();
    ASSERT_EQ(form.CountOnbekendeVerrichtingen(), 4);
    EXPECT_TRUE(form.UpdateBalansenButton()->isVisible());
    EXPECT_TRUE(form.UpdateBalansenButton()->isEnabled());

    // The two owners' payments come from their own accounts; taken from the registers,
    // nobody holds them any more and both are asked.
    const auto plain = [](const QString& AIBAN) { return QString(AIBAN).remove(QLatin1Char(' ')); };
    // Copied before the registers are changed, and without spaces, so "12 34" and "1234" compare
    // as the same account.
    const QStringList unknown = {plain(form.ZichtRekening().Verrichting(0)->RekeningNr()),
                                 plain(form.ZichtRekening().Verrichting(1)->RekeningNr())};
    // Clears the matching slots, numbered 1 to 5, and leaves other accounts alone. The suppliers'
    // accounts that settle the other two payments therefore stay, and those payments raise no
    // question.
    auto forget = [&](TContactSlots& AHolder) {
        for (int slot = 1; slot <= 5; ++slot) {
            if (unknown.contains(plain(AHolder.RekeningNummer(slot)))) {
                AHolder.SetRekeningNummer(slot, QString());
            }
        }
    };
    for (int i = 0; i < form.Eigenaars().Count(); ++i) {
        forget(*form.Eigenaars().Eigenaar(i));
    }
    for (int i = 0; i < form.Leveranciers().Count(); ++i) {
        forget(*form.Leveranciers().Leverancier(i));
    }
    TEigenaar* owner = form.Eigenaars().Eigenaar(0);
    const QString ownerID = owner->ID();
    const int ownerLines = owner->BetalingsOverzicht().Count();
    int shown = 0;
    // Runs in place of the dialog's own modal loop, inside the button click further down, and
    // returns the result the dialog would have given.
    form.RunDialog = [&](QDialog& ADialog) {
        auto* dialog = qobject_cast<TFormUpdateBetalingsoverzicht*>(&ADialog);
        // ASSERT_NE cannot be used here because it returns void and this lambda returns an int;
        // hence the separate check and the rejected result.
        EXPECT_NE(dialog, nullptr);
        if (!dialog) {
            return int(QDialog::Rejected);
        }
        ++shown;
        dialog->show();
        TAssignmentRun& run = dialog->Run();
        // The first payment: its account is unknown; the user picks the owner, links the
        // account and gives filter words.
        WaitFor([&] { return run.QuestionPending(); });
        EXPECT_EQ(dialog->lblReden->text(),
                  QStringLiteral("Onbekend Rekening Nr. (niet gekoppeld aan een eigenaar of leverancier) "));
        SaveShot(dialog, QStringLiteral("pay23-toewijzen-demo"));
        dialog->edID->setText(ownerID);
        dialog->ShowOwnerChoice(ownerID);
        dialog->cbKoppelen->setChecked(true);
        // The two texts end up in different places: this one is read back after reopening as the
        // owner's Mededeling, the next as the Info of the booked line.
        dialog->edMededeling->setText(QStringLiteral("trimester"));
        dialog->edInfo->setText(QStringLiteral("Eerste voorschot"));
        dialog->btnToewijzen->click();
        dialog->btnToewijzen->click(); // a second press books nothing more
        // The second: skipped.
        WaitFor([&] { return run.QuestionPending(); });
        // The skipped payment stays unassigned, which gives the 1 in the closing text, in the
        // counters before and after reopening, and the reference absent from the workbook.
        dialog->btnSkip->click();
        WaitFor([&] { return run.Finished(); });
        // Lets events still queued when the run ended be handled before the label is read.
        QApplication::processEvents();
        EXPECT_EQ(dialog->lblInfo->text(),
                  QStringLiteral("Finished\n\nEr dient nog 1 verrichting te worden toegewezen"));
        SaveShot(dialog, QStringLiteral("pay23-toewijzen-einde"));
        dialog->btnOk->click();
        return ADialog.result();
    };

    // The summary's button triggers the menu command.
    form.UpdateBalansenButton()->click();
    // The click returns only after the dialog is done, so the count is final here: the hook ran,
    // and ran once.
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(form.CountOnbekendeVerrichtingen(), 1);
    EXPECT_EQ(form.SummaryLabel(QStringLiteral("stVerrichting3"))->text(), QStringLiteral("1"));
    EXPECT_TRUE(form.SaveOptions().Contains(soBetalingsOverzicht));
    EXPECT_TRUE(form.SaveOptions().Contains(soEigenaars));
    ASSERT_EQ(owner->BetalingsOverzicht().Count(), ownerLines + 1);
    EXPECT_EQ(plain(owner->MainRekeningNummer()), unknown[0]);

    // Every booked transaction sits in exactly one party's overview, and what was booked
    // adds up to what the account moved on them.
    Currency booked;
    // All references are gathered first; they later keep overview lines that belong to no
    // transaction of this account out of the sum.
    QStringList refs;
    for (int i = 0; i < form.ZichtRekening().Count(); ++i) {
        refs << form.ZichtRekening().Verrichting(i)->Referentie();
    }
    for (int i = 0; i < form.ZichtRekening().Count(); ++i) {
        const TVerrichting& v = *form.ZichtRekening().Verrichting(i);
        TEigenaar* e = nullptr;
        TBetalingsInfo* line = nullptr;
        TLeverancier* l = nullptr;
        const bool inOwner = form.Eigenaars().FindVerrichting(QStringLiteral("ZICHT"), v, e, line);
        const bool inSupplier = form.Leveranciers().FindVerrichting(QStringLiteral("ZICHT"), v, l, line);
        // Zero is allowed as well as one, since the skipped payment is in neither register.
        EXPECT_LE(int(inOwner) + int(inSupplier), 1) << v.Referentie().toStdString();
        if (inOwner || inSupplier) {
            booked += v.Bedrag();
        }
    }
    Currency inOverviews;
    for (int i = 0; i < form.Eigenaars().Count(); ++i) {
        for (const auto& line : form.Eigenaars().Eigenaar(i)->BetalingsOverzicht()) {
            // A line may have no Dagboek, so that is tested before its name is read.
            if (line->Dagboek() && line->Dagboek()->Dagboek() == QLatin1String("ZICHT") &&
                refs.contains(line->Referentie())) {
                inOverviews += line->Bedrag();
            }
        }
    }
    for (int i = 0; i < form.Leveranciers().Count(); ++i) {
        for (const auto& line : *form.Leveranciers().Leverancier(i)->BetalingsOverzicht()) {
            if (line->Dagboek() && line->Dagboek()->Dagboek() == QLatin1String("ZICHT") &&
                refs.contains(line->Referentie())) {
                inOverviews += line->Bedrag();
            }
        }
    }
    // Both sums are 1500.00 - 484.00 - 1210.00 = -194.00. Were the first payment booked twice, the
    // overviews would give 1306.00 while booked, which adds each transaction once, stayed at
    // -194.00.
    EXPECT_EQ(inOverviews, booked);
    EXPECT_EQ(booked, Currency::FromCents(150000 - 48400 - 121000));

    // The program's own save, then the association closed and opened again.
    SaveCloseReopen(form);
    // A fatal failure inside the helper ends only the helper, so the test has to stop itself
    // before using a form that may not have reopened.
    if (HasFatalFailure()) return;
    EXPECT_EQ(form.CountOnbekendeVerrichtingen(), 1);
    // Looked up again by the ID kept as a copy; the pointer from before the reopen is not used any
    // more.
    TEigenaar* again = form.Eigenaars().Owner(ownerID);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->BetalingsOverzicht().Count(), ownerLines + 1);
    EXPECT_EQ(again->Mededeling(), QStringLiteral("trimester"));
    EXPECT_EQ(plain(again->MainRekeningNummer()), unknown[0]);
    // Lines count from zero, so Count() - 1 is the last one, where the new payment is expected.
    const TBetalingsInfo* line = again->BetalingsInfo(again->BetalingsOverzicht().Count() - 1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Info(), QStringLiteral("Eerste voorschot"));
    EXPECT_EQ(line->Bedrag(), Currency::FromCents(150000));

    const QByteArray tables = OverviewTables(form.Config()->DataWorkbookPassword());
    for (const char* ref : {"2025-0001", "2025-0003", "2025-0004"})
        EXPECT_TRUE(tables.contains(ref)) << ref;
    EXPECT_FALSE(tables.contains("2025-0002"));

    // The overviews from their menu items: the owner's lines, then the suppliers.
    form.MenuAction(QStringLiteral("mnu_BetalingsOverzichtClick"))->trigger();
    auto* overview = qobject_cast<TFormBetalingsOverzicht*>(form.CurrentForm());
    ASSERT_NE(overview, nullptr);
    // Row 0 of the grid is not a party, so the owner at index 0 is on row 1.
    const int ownerRow = form.Eigenaars().FindIndex(ownerID) + 1;
    overview->gridPartijen->SetRow(ownerRow);
    EXPECT_EQ(overview->SelectedID(), ownerID);
    EXPECT_EQ(overview->gridLijnen->RowCount(), 1 + 1 + again->BetalingsOverzicht().Count());
    QApplication::processEvents();
    SaveShot(form, QStringLiteral("pay23-betalingen-eigenaars"));
    // The same form stays in use and switches its kind, which is why the overview pointer remains
    // good for the checks below.
    form.MenuAction(QStringLiteral("mnu_LeveranciersClick"))->trigger();
    EXPECT_EQ(overview->Kind(), TOverzichtKind::Leveranciers);
    EXPECT_GE(overview->gridPartijen->RowCount(), 3);
    QApplication::processEvents();
    SaveShot(form, QStringLiteral("pay23-betalingen-leveranciers"));
    form.MenuAction(QStringLiteral("mnu_BetalingsOverzichtClick"))->trigger();
    EXPECT_EQ(overview->SelectedID(), ownerID); // the row is remembered per kind
    EXPECT_TRUE(form.close());
}
