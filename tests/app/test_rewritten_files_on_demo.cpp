// The files the program reads whole and writes whole again later, changed by another
// program in between: the write asks first, every time, and each answer does what it
// says; "Annuleren" leaves the files as the other program left them.
#include "Form_AV.h"
#include "Form_Reminder.h"
#include "Form_Reminders.h"
#include "Form_VerslagenAV.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_Leveranciers.h"
#include "Unit_Reminders.h"
#include "Unit_VME.h"

#include <QComboBox>
#include <QLineEdit>
#include <cstdio>
#include <map>

class RewrittenFiles : public ProgramOnDemo {
protected:
    static QByteArray BytesOf(const QString& APath) {
        QFile file(APath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every file of APath's folder (not below it) with its bytes, the spreadsheet lock files
    // left out: what a refused write must leave as it was.
    static std::map<QString, QByteArray> FolderOf(const QString& APath) {
        std::map<QString, QByteArray> files;
        const QDir folder = QFileInfo(APath).absoluteDir();
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
            if (!name.startsWith(QStringLiteral(".~lock."))) files[name] = BytesOf(folder.filePath(name));
        }
        return files;
    }

    // A text file replaced as an editor saves it: written beside and renamed over it.
    static void SaveAsAnEditor(const QString& APath, const QByteArray& ABytes) {
        QFile file(APath + QStringLiteral(".outside"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(ABytes), ABytes.size());
        file.close();
        ASSERT_EQ(
            ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(APath).constData()),
            0);
    }

    // A workbook changed as a spreadsheet saves one it opened while the program runs.
    static void SaveAsASpreadsheet(const QString& APath, const std::function<void(Workbook&)>& AChange) {
        ExcelApplication excel;
        Workbook book = excel.Workbooks().Open(APath, DefaultDataWorkbookPassword(), true);
        AChange(book);
        book.SaveCopyAs(APath + QStringLiteral(".outside"));
        book.Close();
        ASSERT_EQ(::rename(QFile::encodeName(APath + QStringLiteral(".outside")).constData(),
                           QFile::encodeName(APath).constData()),
                  0);
    }

    // The cells of the first sheet of a workbook on disk, as text, row by row.
    static QString SheetText(const QString& APath) {
        ExcelApplication excel;
        Workbook book = excel.Workbooks().Open(APath, DefaultDataWorkbookPassword(), true);
        const Worksheet sheet = book.Worksheets(1);
        const Range used = sheet.UsedRange();
        const VariantArray values = sheet.Range(1, 1, used.LastRow(), used.LastColumn()).Values();
        QStringList rows;
        for (int r = 1; r <= values.RowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c <= values.ColumnCount(); ++c)
                cells << values(r, c).ToString();
            rows << cells.join(u'|');
        }
        book.Close();
        return rows.join(u'\n');
    }

    QString Association() const { return Database + QStringLiteral("/VME Residentie Zonneweg"); }

    // Menu > VME... > Eigenschappen on the open association, AStreet typed (none: the
    // dialog as it opens), OK.
    static void Properties(TFormMain& AForm, const QString& AStreet) {
        const std::function<int(QDialog&)> ownRun = AForm.RunDialog;
        AForm.RunDialog = [&](QDialog& ADialog) {
            if (auto* picker = dynamic_cast<TFormVMEList*>(&ADialog)) {
                picker->SetID(AForm.ActiveVME()->ID());
                picker->Button(QStringLiteral("&Eigenschappen"))->click();
                picker->Button(QStringLiteral("&Annuleer"))->click();
                return picker->result();
            }
            auto& dialog = dynamic_cast<TFormVME&>(ADialog);
            if (!AStreet.isEmpty()) dialog.ed_Straat->setText(AStreet);
            dialog.BitBtnOk->click();
            return dialog.result();
        };
        AForm.MenuAction(QStringLiteral("VMEClick"))->trigger();
        AForm.RunDialog = ownRun;
    }
    // A reminder named AName added in the docked reminders form.
    static void AddReminder(TFormMain& AForm, const QString& AName) {
        auto* reminders = qobject_cast<TFormReminders*>(AForm.CurrentForm());
        ASSERT_NE(reminders, nullptr);
        reminders->ExecDialog = [&](QDialog& ADialog) {
            auto& d = dynamic_cast<TFormReminder&>(ADialog);
            d.ed_Naam->setText(AName);
            d.cp_DeadLine->setDate(QDate::currentDate().addDays(3));
            d.BitBtnBekrachtigen->click();
            return d.result();
        };
        reminders->spdbtn_AddLineClick();
    }
    // A document linked to the file APath (made here) added to the year in the docked
    // meeting-documents form.
    static void AddDocument(TFormMain& AForm, const QString& APath) {
        auto* verslagen = qobject_cast<TFormVerslagenAV*>(AForm.CurrentForm());
        ASSERT_NE(verslagen, nullptr);
        QFile pdf(APath);
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n");
        pdf.close();
        verslagen->ExecDialog = [&](QDialog& ADialog) {
            auto& d = dynamic_cast<TFormAV&>(ADialog);
            d.edLink->setText(APath);
            d.edDatum->setText(QStringLiteral("24/4/2025"));
            d.BitBtnBekrachtigen->click();
            return d.result();
        };
        verslagen->btnAddClick();
    }
    static QString DocumentsShown(const TFormMain& AForm) {
        auto* verslagen = qobject_cast<TFormVerslagenAV*>(AForm.CurrentForm());
        if (!verslagen) return QStringLiteral("no meeting-documents form");
        QStringList rows;
        for (int r = 1; r < verslagen->StringGrid2->RowCount(); ++r) {
            rows << verslagen->StringGrid2->RowTexts(r).join(u'|');
        }
        return rows.join(u'\n');
    }
    static QString RemindersHeld(TFormMain& AForm) {
        const TReminders& list = *AForm.Services().Reminders();
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names << list.Reminder(i)->Naam();
        return names.join(u'\n');
    }
    int ActiveYearID = 0;
    int ActiveVMEID = 0;
};

// Each file the program rewrites, read by the program, then changed by another program,
// then written by the program after a change of its own, once for each answer.
TEST_F(RewrittenFiles, AWriteOverAFileChangedOutsideAsksAndEachAnswerDoesWhatItSays) {
    const QString outsideMark = QStringLiteral("Buiten Het Programma");
    const QString ownMark = QStringLiteral("Van Het Programma");
    const QString outsideDocument = QStringLiteral("Buiten vergadering.pdf");
    struct TFile {
        const char* Name;
        QString Path;
        // Opens what reads the file, where the file is read when it opens.
        std::function<void(TFormMain&)> Open;
        // What another program changes in the file.
        std::function<void()> Outside;
        // The program's own change, AMark in it, and the write that follows.
        std::function<void(TFormMain&, const QString&)> Write;
        // The file on disk and what the program holds of it, as text.
        std::function<QString()> OnDisk;
        std::function<QString(TFormMain&)> Held;
        // Whether "Annuleren" keeps the program's change, unwritten (it was asked for
        // before the change was made otherwise).
        bool CancelKeepsTheChange;
    };
    QString supplierID;
    QString nextSupplierID;
    const std::vector<TFile> files = {
        {"the association list", Database + QStringLiteral("/DB_VME.xlsx"), [](TFormMain&) {},
         [&] {
             // Column T of the open association's row: its account mirror folder, which
             // the dialog does not show.
             SaveAsASpreadsheet(Database + QStringLiteral("/DB_VME.xlsx"), [&](Workbook& ABook) {
                 const Worksheet sheet = ABook.Worksheets(1);
                 for (int r = 4; r <= sheet.UsedRange().LastRow(); ++r) {
                     if (sheet.Cells(r, 1).Value().ToString() == QString::number(ActiveVMEID)) {
                         sheet.Cells(r, 20).SetValue(Variant(outsideMark));
                     }
                 }
             });
         },
         [](TFormMain& AForm, const QString& AMark) { Properties(AForm, AMark); },
         [&] { return SheetText(Database + QStringLiteral("/DB_VME.xlsx")); },
         [](TFormMain& AForm) {
             const TVME& vme = *AForm.ActiveVME();
             return vme.Straat() + u'|' + vme.MirrorRekFolder();
         },
         false},
        {"the suppliers", Database + QStringLiteral("/DB_Leveranciers.xlsx"),
         [&](TFormMain& AForm) {
             // Two suppliers of the demo's own: the first for the change on both sides,
             // the second for the program's next change.
             for (int i = 0; i < AForm.Leveranciers().Count() && nextSupplierID.isEmpty(); ++i) {
                 const QString id = AForm.Leveranciers().Leverancier(i)->ID();
                 if (id == QStringLiteral("0") || id.startsWith(u'-')) continue;
                 (supplierID.isEmpty() ? supplierID : nextSupplierID) = id;
             }
             ASSERT_FALSE(nextSupplierID.isEmpty());
         },
         [&] {
             SaveAsASpreadsheet(Database + QStringLiteral("/DB_Leveranciers.xlsx"), [&](Workbook& ABook) {
                 const Worksheet sheet = ABook.Worksheets(1);
                 for (int r = 3; r <= sheet.UsedRange().LastRow(); ++r) {
                     if (sheet.Cells(r, 1).Value().ToString() == supplierID) {
                         sheet.Cells(r, 2).SetValue(Variant(outsideMark));
                     }
                 }
             });
         },
         [&](TFormMain& AForm, const QString& AMark) {
             AForm.Leveranciers()
                 .FindLeverancier(AMark == ownMark ? supplierID : nextSupplierID)
                 ->SetNaam(AMark);
             AForm.SetSaveOptions({soLeveranciers});
             AForm.MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
         },
         [&] { return SheetText(Database + QStringLiteral("/DB_Leveranciers.xlsx")); },
         [&](TFormMain& AForm) { return AForm.Leveranciers().FindLeverancier(supplierID)->Naam(); }, true},
        {"the reminders", Association() + QStringLiteral("/Reminders.txt"),
         [&](TFormMain& AForm) { Open<TFormReminders>(AForm, "PeriodiekeActies1Click"); },
         [&] {
             const QString path = Association() + QStringLiteral("/Reminders.txt");
             QByteArray text = BytesOf(path);
             ASSERT_TRUE(text.contains("|Keuring lift|"));
             text.replace("|Keuring lift|", "|" + outsideMark.toUtf8() + "|");
             SaveAsAnEditor(path, text);
         },
         [](TFormMain& AForm, const QString& AMark) {
             AddReminder(AForm, AMark);
             AForm.MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
         },
         [&] { return QString::fromUtf8(BytesOf(Association() + QStringLiteral("/Reminders.txt"))); },
         [](TFormMain& AForm) { return RemindersHeld(AForm); }, true},
        {"the meeting documents", Association() + QStringLiteral("/DocLinks.txt"),
         [&](TFormMain& AForm) { Open<TFormVerslagenAV>(AForm, "Verslagen1Click"); },
         [&] {
             const QString path = Association() + QStringLiteral("/DocLinks.txt");
             const QString line = QString::number(ActiveYearID) + u'|' + outsideMark +
                                  QStringLiteral("|1/2/2025|") + Temp.path() + u'/' + outsideDocument +
                                  QStringLiteral("\r\n");
             SaveAsAnEditor(path, BytesOf(path) + line.toUtf8());
         },
         [&](TFormMain& AForm, const QString& AMark) {
             AddDocument(AForm, Temp.path() + u'/' + AMark + QStringLiteral(".pdf"));
             AForm.MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
         },
         [&] { return QString::fromUtf8(BytesOf(Association() + QStringLiteral("/DocLinks.txt"))); },
         [](TFormMain& AForm) { return DocumentsShown(AForm); }, true},
    };
    const struct {
        const char* Name;
        TModalResult Answer;
    } answers[] = {
        {"Ja: the file kept and read again", mrYes},
        {"Nee: the file replaced", mrNo},
        {"Annuleren: nothing written", mrCancel},
    };
    for (const TFile& file : files) {
        for (const auto& answer : answers) {
            SCOPED_TRACE(std::string(file.Name) + ", " + answer.Name);
            QDir(Database).removeRecursively();
            Messages.Clear();
            supplierID.clear();
            nextSupplierID.clear();
            MakeDemo();
            auto form = Start();
            ASSERT_NE(form->ActiveBoekjaar(), nullptr);
            ActiveYearID = form->ActiveBoekjaar()->BoekjaarID();
            ActiveVMEID = form->ActiveVME()->ID();
            file.Open(*form);
            if (HasFatalFailure()) return;
            file.Outside();
            const QByteArray outside = BytesOf(file.Path);
            const auto folder = FolderOf(file.Path);

            Messages.Clear();
            Messages.Answer(answer.Answer);
            file.Write(*form, ownMark);
            QTest::qWait(50);
            ASSERT_EQ(Messages.Requests().size(), 1) << Texts().join(u'\n').toStdString();
            const TMessageRequest box = Messages.Requests()[0];
            EXPECT_TRUE(box.Title.contains(QFileInfo(file.Path).fileName() +
                                           QStringLiteral("\" is gewijzigd door een ander programma")))
                << box.Title.toStdString();
            EXPECT_EQ(box.Buttons, Buttons(mbYes, mbNo, mbCancel));
            Messages.Clear();

            const QString held = file.Held(*form);
            if (answer.Answer == mrNo) {
                EXPECT_TRUE(file.OnDisk().contains(ownMark)) << file.OnDisk().toStdString();
                EXPECT_FALSE(file.OnDisk().contains(outsideMark)) << file.OnDisk().toStdString();
                EXPECT_TRUE(held.contains(ownMark)) << held.toStdString();
            } else {
                EXPECT_EQ(BytesOf(file.Path), outside);
                EXPECT_TRUE(FolderOf(file.Path) == folder) << "a file of the folder was written";
            }
            if (answer.Answer == mrYes) {
                EXPECT_TRUE(held.contains(outsideMark)) << held.toStdString();
                EXPECT_FALSE(held.contains(ownMark)) << held.toStdString();
            }
            if (answer.Answer == mrCancel) {
                EXPECT_FALSE(held.contains(outsideMark)) << held.toStdString();
                EXPECT_EQ(held.contains(ownMark), file.CancelKeepsTheChange) << held.toStdString();
                // Still as another program left it: the next write asks again.
                Messages.Answer(mrCancel);
                file.Write(*form, ownMark + QStringLiteral(" 2"));
                QTest::qWait(50);
                EXPECT_EQ(Messages.Requests().size(), 1) << Texts().join(u'\n').toStdString();
                EXPECT_EQ(BytesOf(file.Path), outside);
            } else {
                // The file as the answer left it is the one read: the next write asks
                // nothing, and what the other program saved stays when it was kept.
                file.Write(*form, ownMark + QStringLiteral(" 2"));
                QTest::qWait(50);
                EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(u'\n').toStdString();
                EXPECT_TRUE(file.OnDisk().contains(ownMark + QStringLiteral(" 2")))
                    << file.OnDisk().toStdString();
                EXPECT_EQ(file.OnDisk().contains(outsideMark), answer.Answer == mrYes)
                    << file.OnDisk().toStdString();
            }
            Messages.Clear();
            Messages.Answer(mrNo);
            form->ClearSaveOptions();
            form->Services().ClearWorkBookList();
            EXPECT_TRUE(form->close());
            form.reset();
            Messages.Clear();
        }
    }
}

// The association picker's other changes of the list, refused after another program changed
// the list: asked before anything is done, so that neither answer makes or moves a folder,
// and the list in memory is the file's.
TEST_F(RewrittenFiles, ThePickersNewAndRemoveAskBeforeTheyTouchAFolder) {
    const QString outsideMark = QStringLiteral("/buiten/rekeningen");
    const QString vmeList = Database + QStringLiteral("/DB_VME.xlsx");
    const struct {
        const char* Name;
        const char* Button;
        QList<int> ConfirmationsFirst;
    } changes[] = {
        {"Nieuw", "&Nieuw", {}},
        {"Verwijderen", "&Verwijderen", {mrOk, mrOk}},
    };
    for (const auto& change : changes) {
        for (const TModalResult answer : {mrCancel, mrYes}) {
            SCOPED_TRACE(std::string(change.Name) + (answer == mrYes ? ", Ja" : ", Annuleren"));
            QDir(Database).removeRecursively();
            Messages.Clear();
            MakeDemo();
            auto form = Start();
            ASSERT_NE(form->ActiveBoekjaar(), nullptr);
            const int id = form->ActiveVME()->ID();
            SaveAsASpreadsheet(vmeList, [&](Workbook& ABook) {
                ABook.Worksheets(1).Cells(4, 20).SetValue(Variant(outsideMark));
            });
            const QByteArray outside = BytesOf(vmeList);
            const QStringList folders = QDir(Database).entryList(QDir::Dirs | QDir::NoDotAndDotDot);

            Messages.Clear();
            for (const int confirmation : change.ConfirmationsFirst)
                Messages.Answer(confirmation);
            Messages.Answer(answer);
            const std::function<int(QDialog&)> ownRun = form->RunDialog;
            form->RunDialog = [&](QDialog& ADialog) {
                if (auto* picker = dynamic_cast<TFormVMEList*>(&ADialog)) {
                    picker->SetID(id);
                    picker->Button(QLatin1String(change.Button))->click();
                    picker->Button(QStringLiteral("&Annuleer"))->click();
                    return picker->result();
                }
                return FillNewVME(ADialog);
            };
            form->MenuAction(QStringLiteral("VMEClick"))->trigger();
            form->RunDialog = ownRun;

            ASSERT_EQ(Messages.Requests().size(), change.ConfirmationsFirst.size() + 1)
                << Texts().join(u'\n').toStdString();
            EXPECT_TRUE(Messages.Requests().back().Title.contains(
                QStringLiteral("\"DB_VME.xlsx\" is gewijzigd door een ander programma")));
            EXPECT_EQ(BytesOf(vmeList), outside);
            EXPECT_EQ(QDir(Database).entryList(QDir::Dirs | QDir::NoDotAndDotDot), folders);
            ASSERT_EQ(form->VMEList().Count(), 1);
            ASSERT_NE(form->ActiveVME(), nullptr) << "the open association stays open";
            EXPECT_EQ(form->ActiveVME()->MirrorRekFolder() == outsideMark, answer == mrYes);
            Messages.Clear();
            Messages.Answer(mrNo);
            EXPECT_TRUE(form->close());
            form.reset();
            Messages.Clear();
        }
    }
}
