/*
 * Drives reminders, meeting documents, the reserve fund and calls for payment through the real
 * main window, on a demo association made afresh for each test. A test opens a docked form with a
 * menu action, answers its dialogs through the form's ExecDialog and then saves, closes and
 * reopens the association, so that what it checks has been through the files. Several tests also
 * read the text file on disk. The closing test takes another way: it closes the main window
 * without the save command and looks at the file afterwards.
 */
#include "DemoData.h"
#include "DemoInstallation.h"
#include "Form_AV.h"
#include "Form_GarantieFonds.h"
#include "Form_Opvraging.h"
#include "Form_Reminder.h"
#include "Form_Reminders.h"
#include "Form_VerslagenAV.h"
#include "GTestQt.h"
#include "Screenshots.h"
#include "UnitMain.h"
#include "Unit_Config.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramServices.h"
#include "Unit_VME.h"
#include "Unit_VerslagenAV.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
// The program's own main window and services on a fresh installation with the demo
// association, in a temporary folder.
class AffairsOnDemo : public ::testing::Test {
protected:
    // The installation must exist before the main window is made, since the window opens the demo
    // association from it. A fatal failure here skips the test body but not TearDown, which
    // therefore has to cope with an empty Form.
    void SetUp() override {
        ASSERT_TRUE(Install.Make(Temp.path()));
        Bin = Install.Bin;
        Association = Install.Database + QStringLiteral("/VME Residentie Zonneweg");
        Form = std::make_unique<TFormMain>(std::make_unique<TProgramServices>(Bin));
        ShowMainWindow(*Form);
        ASSERT_NE(Form->ActiveBoekjaar(), nullptr);
    }
    // Form is empty when SetUp failed early or when the test closed the program itself. A question
    // that comes up while closing is answered with no, and the window is gone before the
    // installation is undone.
    void TearDown() override {
        if (Form) {
            Messages.Answer(mrNo);
            Form->close();
            Form.reset();
        }
        TDemoInstallation::Undo();
    }
    QString Text(const char* AName) const { return Form->SummaryLabel(QLatin1String(AName))->text(); }
    // A disabled action ignores trigger() without a word, so its state is checked first; otherwise
    // a test would go on as if the command had run.
    void Trigger(const char* AName) {
        QAction* action = Form->MenuAction(QLatin1String(AName));
        ASSERT_NE(action, nullptr) << AName;
        ASSERT_TRUE(action->isEnabled()) << AName;
        action->trigger();
        QCoreApplication::processEvents();
    }
    // Makes the file APath and adds it as a document of the year, dated 24/4/2025, through
    // the meeting-documents form (named AName when one is given); then the association is
    // closed and opened again, and the form is opened anew. Nullptr when it did not open.
    TFormVerslagenAV* AddDocumentAndReopen(const QString& APath, const QString& AName = QString()) {
        // Opening a file for writing does not create its folder.
        QDir().mkpath(QFileInfo(APath).absolutePath());
        QFile pdf(APath);
        EXPECT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n");
        pdf.close();
        Trigger("Verslagen1Click");
        auto* verslagen = qobject_cast<TFormVerslagenAV*>(Form->CurrentForm());
        if (!verslagen) {
            ADD_FAILURE() << "no meeting-documents form";
            return nullptr;
        }
        EXPECT_EQ(verslagen->StringGrid->Cells(2, 1), QStringLiteral("01/01/2025-31/12/2025"));
        // The lambda holds references to this call's arguments; that holds because btnAddClick
        // runs the dialog before the call ends.
        verslagen->ExecDialog = [&](QDialog& ADialog) {
            auto& d = dynamic_cast<TFormAV&>(ADialog);
            d.edLink->setText(APath);
            // Without a name the form's own choice stays, which shows as "Algemene Vergadering" in
            // the list of documents.
            if (!AName.isEmpty()) {
                d.ComboBox1->setCurrentText(AName);
            }
            d.edDatum->setText(QStringLiteral("24/4/2025"));
            d.BitBtnBekrachtigen->click();
            return d.result();
        };
        verslagen->btnAddClick();
        EXPECT_EQ(verslagen->StringGrid2->Cells(2, 1), QFileInfo(APath).fileName());
        CloseAndReopen();
        Trigger("Verslagen1Click");
        return qobject_cast<TFormVerslagenAV*>(Form->CurrentForm());
    }
    // Closes the association with the program's own commands and opens it again.
    void CloseAndReopen() {
        // Saving comes before closing, and the check that no association is active in between
        // shows that what is read later was loaded again. Pointers to forms, owners or reminders
        // taken earlier must not be used after this call; keep an ID and look it up anew.
        Trigger("SaveAll1Click");
        Trigger("CloseVME1Click");
        ASSERT_EQ(Form->ActiveVME(), nullptr);
        Form->OpenVME(1);
        ASSERT_NE(Form->ActiveBoekjaar(), nullptr);
    }
    void Shot(const char* AName) {
        QCoreApplication::processEvents();
        SaveShot(Form, QStringLiteral("affairs-main-%1").arg(QLatin1String(AName)));
    }

    // The order of these members matters: they are destroyed from last to first, so the main
    // window goes before the message service, and the temporary folder goes last.
    QTemporaryDir Temp;
    TDemoInstallation Install;
    QString Bin;
    QString Association;
    TScriptedMessageService Messages;
    std::unique_ptr<TFormMain> Form;
};
} // namespace

TEST_F(AffairsOnDemo, ANewReminderReachesTheFileAndTheSummary) {
    EXPECT_EQ(Text("stReminders1"), QStringLiteral("1 verstreken reminder"));
    EXPECT_EQ(Text("stReminders2"), QStringLiteral(", 1 active reminder"));
    Shot("summary");

    Trigger("PeriodiekeActies1Click");
    auto* reminders = qobject_cast<TFormReminders*>(Form->CurrentForm());
    ASSERT_NE(reminders, nullptr);
    // One header row and the demo's four reminders; the new one makes it six rows below.
    EXPECT_EQ(reminders->StringGrid->RowCount(), 5);
    EXPECT_EQ(reminders->StringGrid->Cells(1, 1), QStringLiteral("Keuring lift"));
    reminders->ExecDialog = [](QDialog& ADialog) {
        auto& d = dynamic_cast<TFormReminder&>(ADialog);
        d.ed_Naam->setText(QStringLiteral("Gevel laten reinigen"));
        // A deadline three days ahead falls within the alert of one week that index 4 selects, so
        // the reminder counts as active at once and the summary goes from 1 to 2.
        d.cp_DeadLine->setDate(QDate::currentDate().addDays(3));
        d.cb_Melding->setCurrentIndex(4);
        d.BitBtnBekrachtigen->click();
        return d.result();
    };
    reminders->spdbtn_AddLineClick();
    EXPECT_EQ(reminders->StringGrid->RowCount(), 6);
    Shot("reminders");

    CloseAndReopen();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    const TReminders& list = *Form->Services().Reminders();
    ASSERT_EQ(list.Count(), 5);
    // The new reminder got number 5, the next after the demo's four; the same number begins its
    // line in the file.
    EXPECT_EQ(list.FindReminder(5)->Naam(), QStringLiteral("Gevel laten reinigen"));
    EXPECT_EQ(list.FindReminder(5)->AlertUnit(), taWeek);
    EXPECT_EQ(Text("stReminders2"), QStringLiteral(", 2 active reminders"));
    QFile file(Association + QStringLiteral("/Reminders.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("5|Gevel laten reinigen|"));
}

TEST_F(AffairsOnDemo, ADocumentAddedToAYearIsThereAfterReopening) {
    TFormVerslagenAV* verslagen =
        AddDocumentAndReopen(Temp.path() + QStringLiteral("/Verslagen/AV 2025.pdf"));
    ASSERT_NE(verslagen, nullptr);
    // The grid shows the file name without its folder, although the full path was entered.
    EXPECT_EQ(verslagen->StringGrid2->RowTexts(1),
              (QStringList{"Algemene Vergadering", "24/4/2025", "AV 2025.pdf"}));
    Shot("verslagen");
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
}

// The separator of DocLinks.txt in a document's name and in its folder and file name.
TEST_F(AffairsOnDemo, ADocumentWithTheSeparatorInItsNameAndPathIsThereAfterReopening) {
    // The separator stands in the folder, in the file name and in the document's own name, so each
    // field has to survive being written and split again.
    const QString document = Temp.path() + QStringLiteral("/Verslagen | 2024/AV | deel 1.pdf");
    TFormVerslagenAV* verslagen = AddDocumentAndReopen(document, QStringLiteral("AV 2024 | deel 1"));
    ASSERT_NE(verslagen, nullptr);
    EXPECT_EQ(verslagen->StringGrid2->RowTexts(1),
              (QStringList{"AV 2024 | deel 1", "24/4/2025", "AV | deel 1.pdf"}));
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    // Reads the file once more into a list of its own: the grid shows neither damaged lines nor
    // the full path.
    TDocList read;
    LoadDocLinks(Association + QStringLiteral("/DocLinks.txt"), read);
    EXPECT_TRUE(read.DamagedLines.isEmpty()) << read.DamagedLines.join(u'\n').toStdString();
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.Objects(0)->DocLink(), document);
}

TEST_F(AffairsOnDemo, ClosingTheProgramWritesTheRemindersOfTheDockedForm) {
    Trigger("PeriodiekeActies1Click");
    auto* reminders = qobject_cast<TFormReminders*>(Form->CurrentForm());
    ASSERT_NE(reminders, nullptr);
    // Row 0 is the header, so the last reminder stands at RowCount() - 1. The name is checked
    // before the deletion, so that a change in the demo data does not remove another one.
    reminders->StringGrid->SetRow(reminders->StringGrid->RowCount() - 1);
    ASSERT_EQ(reminders->CurrentReminder()->Naam(), QStringLiteral("Dakgoten reinigen"));
    // Set beforehand, because a question is answered while the delete command is still running.
    Messages.Answer(mrYes);
    reminders->spdbtn_DeleteClick();
    EXPECT_TRUE(Form->close());
    // The window is destroyed before the file is read, and TearDown then finds nothing left to
    // close.
    Form.reset();
    QFile file(Association + QStringLiteral("/Reminders.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("Dakgoten"));
    // Four reminders less the deleted one leave three lines, each ended by a carriage return and
    // line feed.
    EXPECT_EQ(text.count("\r\n"), 3);
}

// A reserve-fund amount typed in the docked form is in the owner's record after the
// program's own save and a reopening of the association.
TEST_F(AffairsOnDemo, AReserveFundAmountSurvivesSaveAndReopen) {
    ASSERT_TRUE(Form->Eigenaars().GarantieFondsDefinedInDB());
    Trigger("mnuGarantiefondsClick");
    auto* fonds = qobject_cast<TFormGarantieFonds*>(Form->CurrentForm());
    ASSERT_NE(fonds, nullptr);
    ASSERT_TRUE(fonds->FormEditable());
    // Kept as text, since the form and its grid do not outlast the reopening below.
    const QString id = fonds->StringGrid->Cells(1, 1);
    ASSERT_FALSE(id.isEmpty());
    // The amount is in Dutch notation, with a point for thousands and a comma for decimals:
    // "1.234,56" must come back as 123456 cents. The test then sets the changed flag and
    // recalculates the total itself.
    fonds->StringGrid->SetCells(3, 1, QStringLiteral("1.234,56"));
    fonds->SetDataChanged(true);
    fonds->RecalculateTotal();
    Shot("garantiefonds");

    CloseAndReopen();
    ASSERT_NE(Form->Eigenaars().Owner(id), nullptr);
    EXPECT_EQ(Form->Eigenaars().Owner(id)->GarantieFonds(), Currency::FromCents(123456));

    Trigger("Opvraging1Click");
    auto* calls = qobject_cast<TFormOpvraging*>(Form->CurrentForm());
    ASSERT_NE(calls, nullptr);
    // One row for each owner and one for the header.
    EXPECT_EQ(calls->StringGrid->RowCount(), Form->Eigenaars().Count() + 1);
    Shot("opvraging");
    // The second owner's open call is marked paid by hand and stays so after saving.
    ASSERT_TRUE(calls->StringGrid->SetRow(2));
    const QString owner = calls->StringGrid->Cells(1, 2);
    ASSERT_EQ(calls->StringGrid->Cells(4, 2), QStringLiteral("FALSE"));
    calls->popupVoldaanClick();
    EXPECT_EQ(calls->StringGrid->Cells(4, 2), QStringLiteral("Ok"));
    CloseAndReopen();
    // The owner is looked up again by ID, because the association was loaded anew.
    EXPECT_TRUE(Form->Eigenaars().Owner(owner)->Opvraging().Voldaan());
}
