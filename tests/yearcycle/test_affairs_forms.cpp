/*
 * Drives the reminder list, the document list and their dialogs through real widgets, without a
 * user. Where a dialog would run, the form's ExecDialog is replaced by a lambda that fills in the
 * dialog, presses its button and returns its result; a scripted message service gives the answers
 * and records the texts. Two fixtures write a data file into a temporary folder, load it and dock
 * the form. The tests then compare the grid, the list in memory and, after closing, the file on
 * disk. A last group replaces the main window hooks to pretend that the year is closed.
 */
#include "AffairsTestHelpers.h"
#include "Form_AV.h"
#include "Form_Reminder.h"
#include "Form_ReminderVoltooien.h"
#include "Form_Reminders.h"
#include "Form_UpdateLocatie.h"
#include "Form_VerslagenAV.h"
#include "GTestQt.h"
#include "Screenshots.h"
#include "Unit_MainWindowHooks.h"
#include "Unit_MessageService.h"
#include "Unit_VME.h"
#include "test_main_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Pictures to look at by eye, in the folder the screenshots of this branch go to.
void Shot(QWidget& AWidget, const char* AName) {
    // Pending layout and paint events are handled first, so the picture shows the widget as it has
    // become.
    QCoreApplication::processEvents();
    SaveShot(AWidget, QStringLiteral("affairs-%1").arg(QLatin1String(AName)));
}

// A list form docked in a window of the main window's size, as the program docks it.
struct TDock {
    TDock() {
        new QVBoxLayout(&Container);
        Container.layout()->setContentsMargins(0, 0, 0, 0);
        Container.resize(1500, 760);
    }
    void Show(TFormBaseParent* AForm) {
        Form = AForm;
        // The form is docked before the container is shown; the events are then handled so that
        // geometry and selection are settled when a test starts.
        AForm->ShowDocked(&Container);
        Container.show();
        QCoreApplication::processEvents();
    }
    QWidget Container;
    // Becomes null by itself when the form is deleted, so it never points to a form that has gone.
    QPointer<TFormBaseParent> Form;
};

// Today is 10 March 2025, 10:00. The file holds an overdue one, a monthly one with a
// notice due, one for later without notice and a completed one.
class RemindersForm : public ::testing::Test {
protected:
    void SetUp() override {
        // Fields are separated by bars. The note of reminder 2 contains a line break, so a record
        // may run over two lines and cannot be read line by line. The date 30/12/1899 is day zero
        // of TDateTime and stands where a reminder has not been completed.
        WriteBytes(
            Path(),
            "1|Lift keuren|28/2/2025|0|0|0||1/1/2025 9:00:00|30/12/1899|1|0|0|Firma Op en Neer|\r\n"
            "2|Syndicusverslag|31/3/2025|2|3|0||1/1/2025|30/12/1899|2|1|-1|Trimester\r\nrapport|\r\n"
            "3|Brandverzekering|15/9/2025|3|1|0||1/1/2025|30/12/1899|0|0|0||\r\n"
            "4|Dakgoten|1/2/2025|0|0|-1|Gedaan door Tuinwerken|1/1/2025|3/2/2025 11:00:00|0|0|0||\r\n");
        List.LoadDataFromFile(Path());
        Form = new TFormReminders();
        Form->SetReminders(&List);
        // The clock is fixed before the form is shown, so the remaining days and the time stamps
        // do not depend on the day the test runs.
        Form->Clock = [] { return At(2025, 3, 10, 10, 0); };
        Dock.Show(Form);
    }
    // The form is deleted while the list it points to still exists. In the test that closes the
    // form the pointer may already be null, and deleting null does nothing.
    void TearDown() override { delete Form.data(); }
    QString Path() const { return Dir.filePath(QStringLiteral("Reminders.txt")); }
    int RowOf(uint32_t AID) const {
        // Rows are recognised by the reminder attached to column 0, not by their text, so this
        // works in any order. A row without a reminder is skipped, and a hidden reminder gives -1.
        for (int r = 1; r < Form->StringGrid->RowCount(); ++r) {
            if (const auto* rem = Form->StringGrid->ObjectAs<TReminder>(0, r); rem && rem->ID() == AID) {
                return r;
            }
        }
        return -1;
    }
    // The reminder must be shown in the grid: for a hidden one RowOf gives -1, which is no row.
    void Select(uint32_t AID) { Form->StringGrid->SetRow(RowOf(AID)); }

    // Members are destroyed in reverse order, so the application guard goes last, after the dock
    // and the list.
    TAppGuard App;
    TScriptedMessageService Messages;
    QTemporaryDir Dir;
    TReminders List;
    TDock Dock;
    QPointer<TFormReminders> Form;
};
} // namespace

TEST_F(RemindersForm, ShowsTheListWithItsStateAndTheSelectedReminder) {
    const TStringGrid& g = *Form->StringGrid;
    // One title row and four reminders, the completed one included, since the form starts by
    // showing all.
    ASSERT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.RowTexts(0), (QStringList{"Nr", "Naam", "Due Date", "Herhaling", "Voltooid", "Aantekening"}));
    EXPECT_EQ(g.RowTexts(1), (QStringList{"1", "Lift keuren", "28/2/2025", "/", "Actief", ""}));
    EXPECT_EQ(g.RowTexts(2),
              (QStringList{"2", "Syndicusverslag", "31/3/2025", "3-Maandelijks", "Actief", ""}));
    EXPECT_EQ(g.RowTexts(4), (QStringList{"4", "Dakgoten", "1/2/2025", "/", "Voltooid op 3/2/2025",
                                          "Gedaan door Tuinwerken"}));
    // The completed reminder is in the grid but not in this count.
    EXPECT_EQ(Form->lblAantal->text(), QStringLiteral("3 actieve reminders"));
    EXPECT_EQ(Form->generalLabelTitle->text(), QStringLiteral("Overzicht Herinneringen en Acties"));
    // Row 1 is selected from the start. Its deadline of 28 February lies before the fixed 10
    // March, so its time has run out.
    EXPECT_EQ(Form->lbl_ResterendeTijd->text(), QStringLiteral("Verstreken"));
    EXPECT_EQ(Form->lbl_Notificatie->text(), QStringLiteral("0 dagen ervoor"));

    Select(2);
    // The line break of the file, a carriage return and a line feed, comes back from the memo as a
    // single line feed.
    EXPECT_EQ(Form->Memo->toPlainText(), QStringLiteral("Trimester\nrapport"));
    // From 10 March 10:00 to 31 March 0:00 is 20 days and 14 hours; the started day is not
    // counted.
    EXPECT_EQ(Form->lbl_ResterendeTijd->text(), QStringLiteral("20 dagen"));
    EXPECT_EQ(Form->lbl_Notificatie->text(), QStringLiteral("1 week ervoor"));
    Shot(Dock.Container, "reminders");
    Select(4);
    EXPECT_EQ(Form->Label3->text(), QStringLiteral("Voltooid"));
    EXPECT_TRUE(Form->lbl_ResterendeTijd->text().isEmpty());

    // The click switches the box off, which hides the completed reminder: the title and three rows
    // remain.
    Form->cb_ShowAll->click();
    EXPECT_EQ(Form->StringGrid->RowCount(), 4);
    EXPECT_EQ(RowOf(4), -1);
}

TEST_F(RemindersForm, ANewReminderNeedsANameAndGetsTheNextID) {
    // Set inside the lambda and checked after the command, which also proves that the dialog was
    // really offered.
    bool refused = false;
    Form->ExecDialog = [&](QDialog& ADialog) {
        // The cast to a reference throws when another kind of dialog is opened, so the lambda
        // cannot go on with the wrong one.
        auto& d = dynamic_cast<TFormReminder&>(ADialog);
        // The status bar already shows the ID the reminder will get: 5, after the four in the
        // file.
        EXPECT_EQ(d.StatusBar->findChildren<QLabel*>().value(0)->text(), QStringLiteral("5"));
        // The proposed deadline is one year after the date of the fixed clock.
        EXPECT_EQ(d.cp_DeadLine->date(), QDate(2026, 3, 10));
        EXPECT_EQ(d.cb_Melding->currentIndex(), 1);
        EXPECT_FALSE(d.Repetition.ed_HerhalingValue->isEnabled());
        EXPECT_FALSE(d.cb_Voltooid->isEnabled());
        // Three blanks count as no name. The button must then leave the dialog unaccepted, so that
        // the same dialog can be corrected and confirmed below.
        d.ed_Naam->setText(QStringLiteral("   "));
        d.BitBtnBekrachtigen->click();
        refused = d.result() != QDialog::Accepted && !Messages.Requests().isEmpty() &&
                  Messages.Requests().last().Text == QStringLiteral("Geen naam voor herinnering!");
        d.ed_Naam->setText(QStringLiteral("  Dakgoten reinigen "));
        d.Memo_Notitie->setPlainText(QStringLiteral("Voor de winter"));
        d.cp_DeadLine->setDate(QDate(2025, 11, 15));
        d.Repetition.cb_Herhaling->setCurrentIndex(tJaar);
        // The test calls the select handler itself after setting the index; the value of 1 and the
        // maximum of 20 are checked after it has run.
        d.Repetition.cb_HerhalingSelect();
        EXPECT_EQ(d.Repetition.ed_HerhalingValue->value(), 1);
        EXPECT_EQ(d.Repetition.ed_HerhalingValue->maximum(), 20);
        // Entry 6 stands for one month in advance, as the unit and duration of the stored reminder
        // show further down.
        d.cb_Melding->setCurrentIndex(6);
        d.show();
        Shot(d, "reminder-dialog");
        d.BitBtnBekrachtigen->click();
        return d.result();
    };
    Form->spdbtn_AddLineClick();
    EXPECT_TRUE(refused);
    const TReminder* added = List.FindReminder(5);
    ASSERT_NE(added, nullptr);
    // The blanks around the typed name have been removed.
    EXPECT_EQ(added->Naam(), QStringLiteral("Dakgoten reinigen"));
    EXPECT_EQ(added->Deadline(), EncodeDate(2025, 11, 15));
    EXPECT_EQ(added->Herhaling(), tJaar);
    EXPECT_EQ(added->HerhalingValue(), 1);
    EXPECT_EQ(added->AlertUnit(), taMaand);
    EXPECT_EQ(added->AlertDuration(), 1);
    // The creation time comes from the form's clock, not from the system.
    EXPECT_EQ(added->DatumAanmaak(), At(2025, 3, 10, 10, 0));
    // ID 5 has been given out, so the next one is 6.
    EXPECT_EQ(List.FNewID, 6u);
    EXPECT_EQ(Form->CurrentReminder(), added);
    EXPECT_TRUE(Form->SaveFlag());
}

// 31 January + 3 months is 30 April; the next occurrence has no notice.
TEST_F(RemindersForm, CompletingAMonthlyReminderSetsUpTheNextOne) {
    // The reminder is changed behind the form's back, so the grid has to be filled again before a
    // row is selected.
    List.FindReminder(2)->SetDeadline(EncodeDate(2025, 1, 31));
    Form->FillStringGrid();
    Select(2);
    Form->ExecDialog = [&](QDialog& ADialog) {
        auto& d = dynamic_cast<TFormReminderVoltooien&>(ADialog);
        EXPECT_TRUE(d.NieuweHerinneringTonen());
        EXPECT_EQ(d.lbl_Datum->text(), QStringLiteral("31/1/2025"));
        // April has no 31st, so the proposed date falls back to the last day of that month.
        EXPECT_EQ(d.cp_DeadLine->date(), QDate(2025, 4, 30));
        EXPECT_EQ(d.Memo_Notitie->toPlainText(), QStringLiteral("Trimester\nrapport"));
        d.ed_Aantekening->setText(QStringLiteral(" Verstuurd "));
        d.show();
        Shot(d, "reminder-complete");
        d.BitBtnBekrachtigen->click();
        return d.result();
    };
    Form->Popup_VoltooiClick();
    // Completing keeps the old reminder under its own ID 2, with its remark and completion time;
    // the next occurrence is a separate reminder with ID 5.
    const TReminder* done = List.FindReminder(2);
    EXPECT_TRUE(done->Voltooid());
    EXPECT_EQ(done->Aantekening(), QStringLiteral("Verstuurd"));
    EXPECT_EQ(done->DatumVoltooid(), At(2025, 3, 10, 10, 0));
    const TReminder* next = List.FindReminder(5);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Deadline(), EncodeDate(2025, 4, 30));
    EXPECT_EQ(next->Herhaling(), tMaand);
    EXPECT_EQ(next->HerhalingValue(), 3);
    // The repetition of three months is taken over, but the notice of one week is not.
    EXPECT_EQ(next->AlertUnit(), taGeen);
    EXPECT_FALSE(next->MeldingByMail());
    // The selection moves to the new occurrence, not back to the completed one.
    EXPECT_EQ(Form->CurrentReminder(), next);
}

TEST_F(RemindersForm, AReminderThatDoesNotRepeatOffersNoNextOne) {
    Select(1);
    // The height is noted while the dialog is open and compared afterwards with that of a dialog
    // with its lower panel.
    int shortHeight = 0;
    Form->ExecDialog = [&](QDialog& ADialog) {
        auto& d = dynamic_cast<TFormReminderVoltooien&>(ADialog);
        EXPECT_FALSE(d.NieuweHerinneringTonen());
        d.show();
        EXPECT_FALSE(d.pnl_NieuweHerinnering->isVisible());
        shortHeight = d.height();
        Shot(d, "reminder-complete-once");
        d.BitBtnBekrachtigen->click();
        return d.result();
    };
    Form->Popup_VoltooiClick();
    // A dialog as constructed, to which the form has passed no reminder, serves as the measure for
    // the full height.
    TFormReminderVoltooien full;
    full.show();
    EXPECT_LT(shortHeight, full.height());
    EXPECT_TRUE(List.FindReminder(1)->Voltooid());
    // Still four: completing a reminder that does not repeat adds nothing to the list.
    EXPECT_EQ(List.Count(), 4);
    // A completed reminder is not completed twice.
    Form->ExecDialog = [](QDialog&) -> int {
        ADD_FAILURE();
        return QDialog::Rejected;
    };
    Select(1);
    Form->Popup_VoltooiClick();
}

TEST_F(RemindersForm, EditingChangesTheReminderAndMayCompleteIt) {
    Select(3);
    Form->ExecDialog = [&](QDialog& ADialog) {
        auto& d = dynamic_cast<TFormReminder&>(ADialog);
        EXPECT_EQ(d.ed_Naam->text(), QStringLiteral("Brandverzekering"));
        // The repetition code 3 in the file is the yearly one, and the missing notice selects
        // entry 0.
        EXPECT_EQ(d.Repetition.Herhaling(), tJaar);
        EXPECT_EQ(d.cb_Melding->currentIndex(), 0);
        // Ticking the box enables the remark field, which has to happen before the remark is
        // filled in.
        d.cb_Voltooid->click();
        EXPECT_TRUE(d.ed_Aantekening->isEnabled());
        d.ed_Aantekening->setText(QStringLiteral("Polis verlengd"));
        // Entry 3 is a notice of two days, as the checks on unit and duration below confirm.
        d.cb_Melding->setCurrentIndex(3);
        d.BitBtnBekrachtigen->click();
        return d.result();
    };
    Form->spdbtn_EditClick();
    const TReminder* r = List.FindReminder(3);
    EXPECT_TRUE(r->Voltooid());
    // Completing through the edit dialog stamps the same clock time as the separate completion
    // command.
    EXPECT_EQ(r->DatumVoltooid(), At(2025, 3, 10, 10, 0));
    EXPECT_EQ(r->Aantekening(), QStringLiteral("Polis verlengd"));
    EXPECT_EQ(r->AlertUnit(), taDag);
    EXPECT_EQ(r->AlertDuration(), 2);
    EXPECT_EQ(Form->CurrentReminder(), r);
}

TEST_F(RemindersForm, DeletingTheLastRowSelectsTheRowAbove) {
    Form->StringGrid->SetRow(4);
    // The answer is laid ready before the click, because the question is asked and answered within
    // the click itself.
    Messages.Answer(mrYes);
    Form->spdbtn_DeleteClick();
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Herinnering <Dakgoten> verwijderen ?"));
    EXPECT_EQ(List.Count(), 3);
    // Four rows remain, the title and three reminders. Row 4 no longer exists, so the selection
    // goes to row 3, which holds reminder 3.
    EXPECT_EQ(Form->StringGrid->RowCount(), 4);
    EXPECT_EQ(Form->StringGrid->Row(), 3);
    EXPECT_EQ(Form->CurrentReminder()->ID(), 3u);
    // No: nothing goes.
    Messages.Answer(mrNo);
    Form->spdbtn_DeleteClick();
    EXPECT_EQ(List.Count(), 3);
}

TEST_F(RemindersForm, WithEverythingCompletedAndHiddenTheGridShowsOneEmptyRow) {
    // The reminders are completed directly in the list; the grid learns of it only when it is
    // filled again below.
    for (int i = 0; i < List.Count(); ++i) {
        List.Reminder(i)->SetVoltooid(true);
    }
    Form->cb_ShowAll->setChecked(false);
    Form->FillStringGrid();
    // The grid keeps one data row even without anything to show. That row has no reminder
    // attached, so CurrentReminder is null and the buttons that need one are disabled.
    EXPECT_EQ(Form->StringGrid->RowCount(), 2);
    EXPECT_EQ(Form->CurrentReminder(), nullptr);
    EXPECT_FALSE(Form->spdbtn_Edit->isEnabled());
    EXPECT_FALSE(Form->spdbtn_Delete->isEnabled());
    EXPECT_EQ(Form->lblAantal->text(), QStringLiteral("Geen actieve reminders"));
}

TEST_F(RemindersForm, ClosingWritesTheFileOnlyAfterAChange) {
    const QByteArray before = ReadBytes(Path());
    Form->close();
    // Deferred deletions are normally carried out by the event loop, which does not run here, so
    // they are delivered by hand. Only then can the pointer be checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Form.isNull());
    EXPECT_EQ(ReadBytes(Path()), before);
    // No backup file means that nothing was written at all, not merely that the same bytes were
    // written again.
    EXPECT_FALSE(QFileInfo::exists(Path() + QStringLiteral(".bak")));

    // The first form has been deleted by closing, so a second one is put on the same list and
    // dock.
    Form = new TFormReminders();
    Form->SetReminders(&List);
    Dock.Show(Form);
    Form->StringGrid->SetRow(1);
    Messages.Answer(mrYes);
    Form->spdbtn_DeleteClick();
    Form->close();
    // The file is read into a fresh list, so the check sees what is on disk and not what is still
    // in memory.
    TReminders read;
    read.LoadDataFromFile(Path());
    EXPECT_EQ(read.Count(), 3);
    EXPECT_EQ(read.FindReminder(1), nullptr);
    // The backup holds the file as it was before this write, byte for byte.
    EXPECT_EQ(ReadBytes(Path() + QStringLiteral(".bak")), before);
}

namespace {
// An association with the years 2024 (ID 1) and 2025 (ID 2, active), three documents
// on disk and a DocLinks.txt naming them.
class VerslagenForm : public ::testing::Test {
protected:
    void SetUp() override {
        VME.SetNaam(QStringLiteral("VME Residentie Zonneweg"));
        // IDs 1 and 2 give the years 2024 and 2025, as 2023 + id. Each added year is made active
        // in turn, so 2025 remains the active one.
        for (int id : {1, 2}) {
            auto year = std::make_unique<TBoekjaar>();
            year->SetBoekjaarID(id);
            year->SetPeriod(EncodeDate(2023 + id, 1, 1), EncodeDate(2023 + id, 12, 31));
            VME.SetActiveBoekjaar(VME.AddBoekjaar(std::move(year)));
        }
        Docs = Dir.filePath(QStringLiteral("Verslagen"));
        for (const char* f : {"2024/AV 2024.pdf", "2024/BAV juni.docx", "2025/AV 2025.pdf"}) {
            // All files get the same few bytes, the one named .docx too; only their presence on
            // disk matters here.
            WriteBytes(Docs + u'/' + QLatin1String(f), "%PDF-1.4\n");
        }
        // Each line holds the ID of the year, the name, the date and the full path. The date
        // 0/0/0000 stands for a document without a date.
        WriteBytes(Path(), ("1|Algemene Vergadering|20/4/2024|" + Docs +
                            "/2024/AV 2024.pdf\r\n"
                            "1|Bijzondere AV|3/6/2024|" +
                            Docs +
                            "/2024/BAV juni.docx\r\n"
                            "2|Algemene Vergadering|0/0/0000|" +
                            Docs + "/2025/AV 2025.pdf\r\n")
                               .toUtf8());
        Form = new TFormVerslagenAV();
        Form->SetVME(&VME, Path());
        Dock.Show(Form);
    }
    // Deletes the form while the association and the temporary folder still exist; after closing,
    // the pointer may be null.
    void TearDown() override { delete Form.data(); }
    QString Path() const { return Dir.filePath(QStringLiteral("DocLinks.txt")); }

    TAppGuard App;
    TScriptedMessageService Messages;
    QTemporaryDir Dir;
    QString Docs;
    TVME VME{1};
    TDock Dock;
    QPointer<TFormVerslagenAV> Form;
};
} // namespace

TEST_F(VerslagenForm, ShowsTheYearsAndTheDocumentsOfTheSelectedYear) {
    EXPECT_EQ(Form->generalLabelTitle->text(), QStringLiteral("Algemene Vergadering"));
    ASSERT_EQ(Form->StringGrid->RowCount(), 3);
    EXPECT_EQ(Form->StringGrid->RowTexts(1), (QStringList{"1", "2024", "01/01/2024-31/12/2024"}));
    // The form starts on the active year, in row 2, so the second grid shows only the document of
    // 2025.
    EXPECT_EQ(Form->StringGrid->Row(), 2);
    ASSERT_EQ(Form->StringGrid2->RowCount(), 2);
    // A missing date is shown as an empty text, and the path is reduced to the file name.
    EXPECT_EQ(Form->StringGrid2->RowTexts(1), (QStringList{"Algemene Vergadering", "", "AV 2025.pdf"}));
    // Selecting another year refills the second grid: the title and the two documents of 2024.
    Form->StringGrid->SetRow(1);
    ASSERT_EQ(Form->StringGrid2->RowCount(), 3);
    EXPECT_EQ(Form->StringGrid2->RowTexts(2), (QStringList{"Bijzondere AV", "3/6/2024", "BAV juni.docx"}));
    Shot(Dock.Container, "verslagen");
}

TEST_F(VerslagenForm, TheEntryDialogRefusesWhatIsNotADocument) {
    QStringList refusals;
    Form->ExecDialog = [&](QDialog& ADialog) {
        auto& d = dynamic_cast<TFormAV&>(ADialog);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Ingave Document AV"));
        // It starts with the link of the last document of the whole list.
        EXPECT_EQ(d.edLink->text(), Docs + QStringLiteral("/2025/AV 2025.pdf"));
        // Each attempt breaks one rule: no link, a link to a file that is not there, and a good
        // link without a name. The empty date is never the reason for refusal.
        const struct {
            QString Link, Name, Date;
        } tries[] = {{"  ", "Algemene Vergadering", ""},
                     {Docs + "/2025/geen.pdf", "Algemene Vergadering", ""},
                     {Docs + "/2025/AV 2025.pdf", " ", ""}};
        for (const auto& t : tries) {
            d.edLink->setText(t.Link);
            d.ComboBox1->setCurrentText(t.Name);
            d.edDatum->setText(t.Date);
            d.BitBtnBekrachtigen->click();
            EXPECT_NE(d.result(), QDialog::Accepted);
            // The last message is collected for each attempt, so the order of the texts can be
            // compared with the order of the attempts.
            refusals << Messages.Requests().last().Text;
        }
        // Takes the place of the file dialog, checks what it would have been given and returns an
        // existing file.
        d.PickFile = [&](const QString& ATitle, const QString& AFilter, const QString&) {
            EXPECT_EQ(ATitle, QStringLiteral("Selecteer Document Algemene Vergadering"));
            EXPECT_TRUE(AFilter.startsWith(QStringLiteral("PDF files (*.pdf)")));
            return Docs + QStringLiteral("/2024/BAV juni.docx");
        };
        d.spdbtnLink->click();
        d.ComboBox1->setCurrentText(QStringLiteral("Bijzondere AV"));
        // The blanks are ignored and the day comes first: 12 September 2025.
        d.edDatum->setText(QStringLiteral(" 12/9/2025 "));
        d.show();
        Shot(d, "document-dialog");
        d.BitBtnBekrachtigen->click();
        return d.result();
    };
    Form->btnAddClick();
    EXPECT_EQ(refusals, (QStringList{"Geen document geselecteerd!", "Geen geldig bestand geselecteerd",
                                     "Geen naam voor document!"}));
    ASSERT_EQ(Form->DocList().Count(), 4);
    // The new entry is stored under ID 2, the selected year, although the chosen file lies in the
    // folder of 2024.
    EXPECT_EQ(Form->DocList().Strings(3), QStringLiteral("2"));
    EXPECT_EQ(Form->DocList().Objects(3)->DocDate(), EncodeDate(2025, 9, 12));
    EXPECT_EQ(Form->StringGrid2->RowCount(), 3);
    EXPECT_TRUE(Form->DocListChanged());
}

TEST_F(VerslagenForm, EditingAndDeletingADocument) {
    Form->StringGrid->SetRow(1);
    // The second grid has just been refilled by the year selection, so its row is chosen
    // afterwards: row 2 is the document of June.
    Form->StringGrid2->SetRow(2);
    Form->ExecDialog = [&](QDialog& ADialog) {
        auto& d = dynamic_cast<TFormAV&>(ADialog);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Aanpassen Document AV"));
        EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("Bijzondere AV"));
        EXPECT_EQ(d.edDatum->text(), QStringLiteral("3/6/2024"));
        // An emptied date is accepted and stored as 0, which the grid shows as an empty text.
        d.edDatum->clear();
        d.ComboBox1->setCurrentText(QStringLiteral("Bijzondere AV dak"));
        d.BitBtnBekrachtigen->click();
        return d.result();
    };
    Form->btnEditClick();
    // Index 1 in the whole list, counted from zero, is the same document as row 2 of the second
    // grid, because the documents of 2024 come first.
    const TDocInfo* doc = Form->DocList().Objects(1);
    EXPECT_EQ(doc->Document(), QStringLiteral("Bijzondere AV dak"));
    EXPECT_EQ(doc->DocDate(), 0);
    EXPECT_EQ(Form->StringGrid2->RowTexts(2), (QStringList{"Bijzondere AV dak", "", "BAV juni.docx"}));

    Form->StringGrid2->SetRow(1);
    Messages.Answer(mrYes);
    Form->btnDeleteClick();
    // The question names the document and its date, so the user can tell two documents with the
    // same name apart.
    EXPECT_EQ(Messages.Requests().last().Text,
              QStringLiteral("Document Algemene Vergadering van 20/4/2024 verwijderen?"));
    EXPECT_EQ(Form->DocList().Count(), 2);
    EXPECT_EQ(Form->StringGrid2->RowCount(), 2);
}

TEST_F(VerslagenForm, RelocatingAndClosingWritesTheNewLinks) {
    const QString moved = Dir.filePath(QStringLiteral("Archief"));
    // The folder is moved on disk first, so the old links no longer lead to a file and the new
    // location really exists.
    ASSERT_TRUE(QDir().rename(Docs, moved));
    Form->ExecDialog = [&](QDialog& ADialog) {
        auto& d = dynamic_cast<TFormUpdateLocatie&>(ADialog);
        EXPECT_EQ(d.lblVME->text(), QStringLiteral("VME Residentie Zonneweg"));
        // The dialog proposes the folder that the links have in common, here the parent of both
        // year folders.
        EXPECT_EQ(d.edHuidigeLocatie->text(), Docs);
        // Takes the place of the folder dialog and returns the folder the documents were moved to.
        d.PickFolder = [&](const QString&) { return moved; };
        d.spdbtnFolder->click();
        d.show();
        Shot(d, "relocate-dialog");
        d.BitBtnBekrachtigen->click();
        EXPECT_EQ(d.OldLocation(), Docs);
        EXPECT_EQ(d.NewLocation(), moved);
        return d.result();
    };
    Form->btnRelocateClick();
    EXPECT_TRUE(Form->DocListChanged());
    Form->close();
    // The links are read back from disk into a new list, to prove that closing wrote them.
    TDocList read;
    LoadDocLinks(Path(), read);
    ASSERT_EQ(read.Count(), 3);
    // Only the front part of the path is replaced; the year folder and the file name after it stay
    // the same.
    EXPECT_EQ(read.Objects(2)->DocLink(), moved + QStringLiteral("/2025/AV 2025.pdf"));
    // A document without a date keeps that state through writing and reading.
    EXPECT_EQ(read.Objects(2)->DocDate(), cNoDocDate);
}

TEST_F(VerslagenForm, ClosingWithoutAChangeLeavesTheFileUntouched) {
    const QByteArray before = ReadBytes(Path());
    QStringList opened;
    // Replaces the program that would open the document, and only notes the path. The lambda
    // refers to a local list, so it must be taken away again before the test ends.
    SetDocOpener([&](const QString& APath) {
        opened << APath;
        return true;
    });
    Form->btnOpenClick();
    SetDocOpener(nullptr);
    EXPECT_EQ(opened, QStringList{Docs + QStringLiteral("/2025/AV 2025.pdf")});
    Form->close();
    // Opening a document is no change, so closing leaves the file as it was and makes no backup.
    EXPECT_EQ(ReadBytes(Path()), before);
    EXPECT_FALSE(QFileInfo::exists(Path() + QStringLiteral(".bak")));
}

namespace {
// The active year is definitively closed.
struct TClosedYear : IMainWindowHooks {
    // Installs itself as the main window hooks and remembers the ones it replaces; the destructor
    // puts those back. It therefore has to live as long as the forms that consult it.
    TClosedYear() : Previous(SetMainWindowHooks(this)) {}
    ~TClosedYear() override { SetMainWindowHooks(Previous); }
    bool ActiveYearDefinitivelyClosed() const override { return true; }
    IMainWindowHooks* Previous;
};
} // namespace

TEST(AffairsForms, InADefinitivelyClosedYearNothingCanBeChanged) {
    TAppGuard app;
    // Declared before the docks, so the hooks are in place when the forms are built and are still
    // there when the docks are destroyed.
    TClosedYear closed;
    TReminders list;
    // The list holds an active reminder on purpose: with an empty row Edit and Delete would be
    // disabled anyway, and the closed year would not be what is tested.
    list.AddReminder(std::make_unique<TReminder>(1, At(2025, 1, 1)));
    list.Reminder(0)->SetDeadline(EncodeDate(2025, 6, 1));
    TDock reminders;
    auto* r = new TFormReminders();
    r->SetReminders(&list);
    reminders.Show(r);
    EXPECT_FALSE(r->spdbtn_AddLine->isEnabled());
    EXPECT_FALSE(r->spdbtn_Edit->isEnabled());
    EXPECT_FALSE(r->spdbtn_Delete->isEnabled());

    TVME vme(1);
    TDock verslagen;
    auto* v = new TFormVerslagenAV();
    v->SetVME(&vme, QString());
    verslagen.Show(v);
    for (QPushButton* b : {v->btnAdd, v->btnDelete, v->btnOpen, v->btnEdit, v->btnRelocate}) {
        // The text of the button goes with a failure, since the loop would otherwise not tell
        // which one was still enabled.
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    }
}

// Clicking anywhere in a row selects its name and shows its note; the selection never
// leaves the name column.
TEST_F(RemindersForm, AClickedRowIsSelectedInItsNameColumn) {
    TStringGrid* g = Form->StringGrid;
    const auto click = [&](int ACol, int ARow) {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->viewport()->mapFrom(g, g->CellRect(ACol, ARow).center()));
        QCoreApplication::processEvents();
    };
    const int row = RowOf(2);
    for (const int col : {3, 5, 1, 2}) {
        SCOPED_TRACE(col);
        // Another row is clicked first, so each round really has to move to the row under test. If
        // that row were row 1 the detour would go to row 3.
        click(col, row == 1 ? 3 : 1);
        click(col, row);
        EXPECT_EQ(g->Row(), row);
        // Whatever column was clicked, the cursor ends up in column 1, and the memo shows the note
        // of that row.
        EXPECT_EQ(g->Col(), 1);
        EXPECT_EQ(Form->Memo->toPlainText().toStdString(), "Trimester\nrapport");
    }
}
