// The shell as the syndicus meets it every day: a cell still being typed in when he saves,
// docks another form, closes the association or the window; the question whether to save
// and what each answer leaves on disk; and an association that could not be opened.
#include "DockingCommands.h"
#include "FormSettled.h"
#include "Form_Eigenaars.h"
#include "Form_Leveranciers.h"
#include "Form_VMEs.h"
#include "ProgramOnDemoFixture.h"
#include "UnitMain.h"
#include "Unit_DateTime.h"
#include "Unit_Eigenaars.h"
#include "Unit_Leveranciers.h"
#include "Unit_MainTexts.h"
#include "Unit_OfficeLock.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"
#include "Unit_VMEListDB.h"
#include "Unit_WorkBooks.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

class OrdinaryShell : public ProgramOnDemo {
protected:
    // The owners' titles of the saved main data by owner ID, as openpyxl reads them.
    QMap<QString, QString> ShellTitlesOnDisk() {
        QMap<QString, QString> titles;
        for (const QJsonValue row : SavedTables()["tbl_Eigenaars"].toObject()["rows"].toArray()) {
            titles.insert(row.toArray()[0].toVariant().toString(), row.toArray()[1].toVariant().toString());
        }
        return titles;
    }
    // The owners form docked through the menu, the title of row ARow typed into its cell
    // editor and left open there, as a user who has not yet pressed Enter leaves it.
    TFormEigenaars* ShellTypeTitle(TFormMain& AForm, int ARow, const QString& ATitle) {
        auto* owners = Open<TFormEigenaars>(AForm, "Eigenaars1Click");
        if (!owners) return nullptr;
        TStringGrid* grid = owners->StringGrid;
        grid->setFocus();
        if (!owners->StringGridInEditMode()) owners->spdBtnCanEdit->click();
        EXPECT_TRUE(owners->StringGridInEditMode());
        EXPECT_TRUE(grid->SetCurrentCell(2, ARow));
        EXPECT_TRUE(Settled(owners));
        EXPECT_TRUE(grid->EditorMode());
        if (!grid->EditorMode()) return nullptr;
        grid->InplaceEditor()->selectAll();
        QTest::keyClicks(grid->InplaceEditor(), ATitle);
        EXPECT_TRUE(Settled(owners));
        EXPECT_TRUE(grid->EditorMode());
        return owners;
    }
};

} // namespace

// A title typed into the owners grid and not yet confirmed with Enter when the user goes
// on: each way on keeps the title in the register and on disk, as the answers say; "Nee"
// at closing leaves the file as it was, and "Annuleren" keeps the window and the typing.
TEST_F(OrdinaryShell, ATitleStillBeingTypedIsKeptByEveryWayOn) {
    MakeDemo();
    enum TWay { CtrlS, DockAnother, CloseVMEYes, CloseVMENo, ExitYes, ExitNo, ExitCancel };
    const struct {
        const char* Name;
        TWay Way;
        bool Kept;
    } cases[] = {
        {"Ctrl+S", CtrlS, true},
        {"another form docked, then Save", DockAnother, true},
        {"Close VME, Ja", CloseVMEYes, true},
        {"Close VME, Nee", CloseVMENo, false},
        {"Exit, Ja", ExitYes, true},
        {"Exit, Nee", ExitNo, false},
        {"Exit, Annuleren, then Ctrl+S", ExitCancel, true},
    };
    int row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString title = QStringLiteral("Getypt %1").arg(row);
        QString id, before;
        {
            std::unique_ptr<TFormMain> form = Start();
            Messages.Clear();
            TFormEigenaars* owners = ShellTypeTitle(*form, row, title);
            ASSERT_NE(owners, nullptr);
            id = owners->StringGrid->Cells(1, row);
            before = ShellTitlesOnDisk().value(id);
            ASSERT_FALSE(before.isEmpty());
            QWidget* editor = owners->StringGrid->InplaceEditor();
            switch (c.Way) {
            case CtrlS:
                QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
                break;
            case DockAnother:
                Open<TFormBaseParent>(*form, "Kavels1Click");
                form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
                break;
            case CloseVMEYes:
            case CloseVMENo:
                Messages.Answer(c.Way == CloseVMEYes ? mrYes : mrNo);
                form->MenuAction(QStringLiteral("CloseVME1Click"))->trigger();
                EXPECT_EQ(form->ActiveVME(), nullptr);
                break;
            case ExitYes:
            case ExitNo:
                Messages.Answer(c.Way == ExitYes ? mrYes : mrNo);
                form->MenuAction(QStringLiteral("Exit1Click"))->trigger();
                EXPECT_FALSE(form->isVisible());
                break;
            case ExitCancel:
                Messages.Answer(mrCancel);
                form->MenuAction(QStringLiteral("Exit1Click"))->trigger();
                ASSERT_TRUE(form->isVisible());
                ASSERT_NE(form->ActiveVME(), nullptr);
                EXPECT_EQ(ShellTitlesOnDisk().value(id), before);
                if (auto* still = qobject_cast<TFormEigenaars*>(form->CurrentForm())) {
                    EXPECT_EQ(still->StringGrid->Cells(2, row), title);
                    QTest::keyClick(still->StringGrid->InplaceEditor()->hasFocus()
                                        ? static_cast<QWidget*>(still->StringGrid->InplaceEditor())
                                        : still->StringGrid,
                                    Qt::Key_S, Qt::ControlModifier);
                } else {
                    ADD_FAILURE() << "the owners form is no longer docked";
                    form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
                }
                break;
            }
            QTest::qWait(20);
            if (c.Way == CtrlS || c.Way == DockAnother || c.Way == ExitCancel) {
                EXPECT_TRUE(form->SaveOptions().IsEmpty());
            }
            EXPECT_FALSE(Messages.Requests().size() > 1) << Texts().join(QStringLiteral("\n")).toStdString();
            Messages.Clear();
            Messages.Answer(mrNo);
            form->close();
            Messages.Clear();
        }
        EXPECT_EQ(ShellTitlesOnDisk().value(id), c.Kept ? title : before);
        std::unique_ptr<TFormMain> form = Start();
        ASSERT_NE(form->Eigenaars().Owner(id), nullptr);
        EXPECT_EQ(form->Eigenaars().Owner(id)->Titel(), c.Kept ? title : before);
        Messages.Answer(mrNo);
        form->close();
        Messages.Clear();
        ++row;
    }
}

namespace {
// The street of supplier AID in the suppliers workbook on disk, as openpyxl reads it.
QString ShellStreetOnDisk(const QString& ADatabase, const QString& AID) {
    const QJsonObject table =
        PeerTables(ADatabase + QStringLiteral("/DB_Leveranciers.xlsx"), DefaultDataWorkbookPassword())
            .value(QStringLiteral("tbl_Leveranciers"))
            .toObject();
    const QJsonArray header = table.value("header").toArray();
    int street = -1;
    for (int c = 0; c < header.size(); ++c) {
        if (header[c].toString() == QStringLiteral("Straat")) street = c;
    }
    for (const QJsonValue row : table.value("rows").toArray()) {
        if (row.toArray()[0].toVariant().toString() == AID)
            return row.toArray()[street].toVariant().toString();
    }
    return QStringLiteral("<geen rij>");
}
} // namespace

// A supplier's street changed in the suppliers form, then "Close VME" answered "Nee": the
// change is dropped. Opened again through "&VME...", the form shows the street as it is
// on disk, and a later save of another supplier does not write the dropped one after all.
TEST_F(OrdinaryShell, ASupplierChangeAnsweredNeeAtCloseVMEIsNotSavedLater) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    Messages.Clear();
    const int vmeID = form->ActiveVME()->ID();
    auto* suppliers = Open<TFormLeveranciers>(*form, "Leveranciers2Click");
    ASSERT_NE(suppliers, nullptr);
    ASSERT_GT(suppliers->StringGrid->RowCount(), 3);
    suppliers->StringGrid->setFocus();
    suppliers->StringGrid->SetRow(2);
    ASSERT_TRUE(Settled(suppliers));
    const QString dropped = suppliers->StringGrid->Cells(1, 2);
    const QString droppedStreet = ShellStreetOnDisk(Database, dropped);
    suppliers->edStraat->setFocus();
    suppliers->edStraat->selectAll();
    QTest::keyClicks(suppliers->edStraat, QStringLiteral("Geweigerde Dreef"));
    ASSERT_TRUE(Settled(suppliers));

    Messages.Answer(mrNo);
    form->MenuAction(QStringLiteral("CloseVME1Click"))->trigger();
    ASSERT_EQ(form->ActiveVME(), nullptr);
    ASSERT_EQ(Messages.Requests().size(), 1) << Texts().join(QStringLiteral("\n")).toStdString();
    Messages.Clear();
    EXPECT_EQ(ShellStreetOnDisk(Database, dropped), droppedStreet);

    form->RunDialog = [vmeID](QDialog& ADialog) {
        if (auto* picker = qobject_cast<TFormVMEList*>(&ADialog)) {
            picker->SetID(vmeID);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    form->MenuAction(QStringLiteral("VMEClick"))->trigger();
    ASSERT_NE(form->ActiveVME(), nullptr);
    EXPECT_EQ(form->Leveranciers().FindLeverancier(dropped)->Straat(), droppedStreet);

    // Another supplier's street, saved.
    suppliers = Open<TFormLeveranciers>(*form, "Leveranciers2Click");
    ASSERT_NE(suppliers, nullptr);
    suppliers->StringGrid->setFocus();
    suppliers->StringGrid->SetRow(3);
    ASSERT_TRUE(Settled(suppliers));
    const QString kept = suppliers->StringGrid->Cells(1, 3);
    EXPECT_EQ(suppliers->StringGrid->RowCount() > 2 ? suppliers->edStraat->text() : QString(),
              form->Leveranciers().FindLeverancier(kept)->Straat());
    suppliers->edStraat->setFocus();
    suppliers->edStraat->selectAll();
    QTest::keyClicks(suppliers->edStraat, QStringLiteral("Bewaarde Dreef"));
    ASSERT_TRUE(Settled(suppliers));
    SaveAndClose(std::move(form));
    EXPECT_EQ(ShellStreetOnDisk(Database, kept), QStringLiteral("Bewaarde Dreef"));
    EXPECT_EQ(ShellStreetOnDisk(Database, dropped), droppedStreet);
}

namespace {
QByteArray ShellBytes(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
void ShellWrite(const QString& APath, const QByteArray& ABytes) {
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ABytes);
}
} // namespace

// An association whose main data cannot be opened (damaged, or held by another program)
// is refused at start-up, and the refusal leaves every file as it was and no lock of the
// program behind; once the cause is gone, "&VME..." opens it, and closing without a change
// asks nothing and writes nothing.
TEST_F(OrdinaryShell, ARefusedOpenLeavesNoLockAndOpensOnceTheCauseIsGone) {
    MakeDemo();
    const QStringList files = {MainData, YearFile(QStringLiteral("DB_BetalingsOverzicht")),
                               YearFile(QStringLiteral("DB_RekeningOverzicht"))};
    for (const QString& f : files)
        ASSERT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    const QByteArray good = ShellBytes(MainData);
    const QString lock = OfficeLockFilePath(MainData);
    const struct {
        const char* Name;
        std::function<void()> Cause;
        std::function<void()> Remedy;
    } cases[] = {
        {"damaged", [&] { ShellWrite(MainData, good.left(good.size() / 2)); },
         [&] { ShellWrite(MainData, good); }},
        {"held by another program",
         [&] {
             const TOfficeLockEntry other{QStringLiteral("Jan Peeters"), QStringLiteral("jan"),
                                          QStringLiteral("kantoor-2"), QStringLiteral("16.12.2026 09:30"),
                                          QStringLiteral("file:///home/jan/.config/x")};
             ShellWrite(lock, FormatOfficeLock(other));
         },
         [&] { QFile::remove(lock); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Cause();
        std::vector<QByteArray> before;
        for (const QString& f : files)
            before.push_back(ShellBytes(f));
        const QByteArray lockBefore = ShellBytes(lock);
        auto form = std::make_unique<TFormMain>(std::make_unique<TProgramServices>(Bin));
        form->FormCreate();
        form->resize(1400, 900);
        form->show();
        form->FormShow();
        EXPECT_EQ(form->ActiveVME(), nullptr);
        EXPECT_EQ(Messages.Requests().size(), 1) << Texts().join(QStringLiteral("\n")).toStdString();
        Messages.Clear();
        for (qsizetype i = 0; i < files.size(); ++i) {
            EXPECT_EQ(ShellBytes(files[int(i)]), before[i]) << files[int(i)].toStdString();
            if (i > 0) {
                EXPECT_FALSE(QFileInfo::exists(OfficeLockFilePath(files[int(i)])))
                    << files[int(i)].toStdString();
            }
        }
        EXPECT_EQ(ShellBytes(lock), lockBefore);

        c.Remedy();
        before.clear();
        for (const QString& f : files)
            before.push_back(ShellBytes(f));
        form->RunDialog = [](QDialog& ADialog) {
            if (auto* picker = qobject_cast<TFormVMEList*>(&ADialog)) {
                picker->SetID(picker->Grid()->Cells(0, 1).toInt());
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
        form->MenuAction(QStringLiteral("VMEClick"))->trigger();
        ASSERT_NE(form->ActiveBoekjaar(), nullptr);
        EXPECT_GT(form->Eigenaars().Count(), 0);
        EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
        for (const QString& f : files)
            EXPECT_TRUE(QFileInfo::exists(OfficeLockFilePath(f))) << f.toStdString();
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
        Messages.Clear();
        form.reset();
        for (qsizetype i = 0; i < files.size(); ++i) {
            EXPECT_EQ(ShellBytes(files[int(i)]), before[i]) << files[int(i)].toStdString();
            EXPECT_FALSE(QFileInfo::exists(OfficeLockFilePath(files[int(i)]))) << files[int(i)].toStdString();
        }
    }
}

namespace {
// A double click on the cell (ACol, ARow) of AGrid, as the user starts editing it.
void ShellDoubleClick(TStringGrid* AGrid, int ACol, int ARow) {
    QPoint at;
    ASSERT_TRUE(GridCellPoint(AGrid, ACol, ARow, at))
        << "cell " << ACol << ',' << ARow << " is not shown or does not stand still";
    QTest::mouseClick(AGrid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(AGrid->viewport(), Qt::LeftButton, {}, at);
}
// The screens that show what the registers add up to: nothing in them is typed.
const std::vector<const char*> cShellReportCommands = {"GlobaleKostenrekening1Click",
                                                       "IndividueleKostenrekening1Click", "Afrekening1Click",
                                                       "KostperEigenaar1Click", "Balansrekening1Click"};
bool ShellIsReport(const char* ACommand) {
    return std::any_of(cShellReportCommands.begin(), cShellReportCommands.end(),
                       [ACommand](const char* AReport) { return qstrcmp(AReport, ACommand) == 0; });
}
// A text cell of the docked form's first data row the user may type in: editable, no
// number, date, list, pick or key column; -1 when the form has none.
int ShellPlainTextCol(TFormBaseParent& AForm) {
    TStringGrid* grid = AForm.StringGrid;
    if (!(AForm.FixedGridOptions() & goEditing) || !AForm.FormEditable() ||
        grid->RowCount() <= grid->FixedRows() || !grid->isVisible()) {
        return -1;
    }
    TSpecialCols& cols = AForm.SpecialCols();
    for (int c = grid->FixedCols(); c < grid->ColCount(); ++c) {
        TCharset chars;
        int length = 0;
        if (c == AForm.GridIDCol() || grid->ColWidths(c) <= 0 ||
            !AForm.GridCellEditable(c, grid->FixedRows()) || cols.IsNumCol(c) || cols.IsDateCol(c) ||
            cols.IsComboCol(c) || cols.IsSelectCol(c) || cols.IsUniqueCol(c) ||
            cols.IsRestrictedCol(c, chars) || cols.IsMaxLengthCol(c, length) ||
            grid->Cells(c, grid->FixedRows()).trimmed().isEmpty()) {
            continue;
        }
        return c;
    }
    return -1;
}
} // namespace

// In every form that docks with an editable grid: a word added to a text cell, the editor
// still open, and Ctrl+S pressed there. The save asks nothing, leaves nothing pending,
// and after a restart the form shows the cell as typed.
TEST_F(OrdinaryShell, CtrlSInAnOpenCellEditorSavesWhatWasTypedInEveryForm) {
    MakeDemo();
    struct TTyped {
        const char* Command;
        int Col;
        QString ID;
        QString Text;
    };
    std::vector<TTyped> typed;
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        for (const char* command : DockingCommands()) {
            if (ShellIsReport(command)) continue;
            auto* docked = Open<TFormBaseParent>(*form, command);
            // The window the user works in is the active one (a progress dialog went).
            form->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
            if (!docked) continue;
            const int col = ShellPlainTextCol(*docked);
            if (col < 0) continue;
            SCOPED_TRACE(command);
            TStringGrid* grid = docked->StringGrid;
            const int row = grid->FixedRows();
            grid->setFocus();
            ShellDoubleClick(grid, col, row);
            ASSERT_TRUE(Settled(docked));
            ASSERT_TRUE(docked->StringGridInEditMode());
            ASSERT_TRUE(grid->EditorMode());
            QLineEdit* editor = grid->InplaceEditor();
            // The caret at the end, as a click there puts it.
            editor->end(false);
            QTest::keyClicks(editor, QStringLiteral(" getypt"));
            ASSERT_TRUE(Settled(docked));
            const QString text = grid->Cells(col, row);
            ASSERT_TRUE(text.endsWith(QStringLiteral(" getypt"))) << text.toStdString();
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
            ASSERT_TRUE(Settled(docked));
            EXPECT_TRUE(form->SaveOptions().IsEmpty()) << SaveOptionsText(form->SaveOptions()).toStdString();
            EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
            Messages.Clear();
            typed.push_back({command, col, grid->Cells(docked->GridIDCol(), row), text});
        }
        ASSERT_FALSE(typed.empty());
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
        Messages.Answer(mrNo);
        form->close();
        Messages.Clear();
    }
    std::unique_ptr<TFormMain> form = Start();
    for (const TTyped& t : typed) {
        SCOPED_TRACE(t.Command);
        auto* docked = Open<TFormBaseParent>(*form, t.Command);
        ASSERT_NE(docked, nullptr);
        TStringGrid* grid = docked->StringGrid;
        int row = -1;
        for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
            if (grid->Cells(docked->GridIDCol(), r) == t.ID) row = r;
        }
        ASSERT_GE(row, 0) << t.ID.toStdString();
        EXPECT_EQ(grid->Cells(t.Col, row), t.Text);
    }
    EXPECT_TRUE(form->close());
}

// The report screens show what the registers add up to: a double click on any of their
// cells, or its right-click menu, opens no editor, so no name or amount can be typed over
// there, and leaving them asks nothing.
TEST_F(OrdinaryShell, AReportScreenCannotBeTypedIn) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    for (const char* command : cShellReportCommands) {
        SCOPED_TRACE(command);
        auto* docked = Open<TFormBaseParent>(*form, command);
        ASSERT_NE(docked, nullptr);
        form->activateWindow();
        TStringGrid* grid = docked->StringGrid;
        const int row = grid->FixedRows();
        ASSERT_GT(grid->RowCount(), row);
        for (int col = grid->FixedCols(); col < grid->ColCount(); ++col) {
            if (grid->ColWidths(col) <= 0) continue;
            SCOPED_TRACE(col);
            const QStringList before = grid->RowTexts(row);
            grid->setFocus();
            ShellDoubleClick(grid, col, row);
            ASSERT_TRUE(Settled(docked));
            EXPECT_FALSE(docked->StringGridInEditMode());
            QWidget* target = grid->EditorMode() ? static_cast<QWidget*>(grid->InplaceEditor()) : grid;
            QTest::keyClicks(target, QStringLiteral("9x"));
            ASSERT_TRUE(Settled(docked));
            EXPECT_EQ(grid->RowTexts(row), before);
            QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, GridCellAt(grid, col, row));
            EXPECT_FALSE(docked->Popup_Edit->isVisible());
            docked->popupMenu_Edit->close();
            if (docked->StringGridInEditMode()) docked->SetStringGridInEditMode(false);
        }
        EXPECT_TRUE(form->SaveOptions().IsEmpty()) << SaveOptionsText(form->SaveOptions()).toStdString();
    }
    Messages.Clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
}

// A title still being typed in the owners grid of the older year when the user chooses
// the newest year: the switch saves it without asking, and it is there when the older
// year is opened again after a restart, and in its workbook.
TEST_F(OrdinaryShell, ATitleStillBeingTypedIsSavedByTheYearSwitch) {
    MakeDemo();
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
    const QString title = QStringLiteral("Getypt voor de wissel");
    QString id;
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        ASSERT_EQ(form->BoekjaarCombo()->count(), 2);
        form->cbBoekjaarDropDown();
        form->cbBoekjaarCloseUp(0);
        ASSERT_EQ(form->ActiveBoekjaar(), form->ActiveVME()->Boekjaar(0));
        TFormEigenaars* owners = ShellTypeTitle(*form, 1, title);
        ASSERT_NE(owners, nullptr);
        id = owners->StringGrid->Cells(1, 1);
        form->cbBoekjaarDropDown();
        form->cbBoekjaarCloseUp(1);
        ASSERT_EQ(form->ActiveBoekjaar(), form->ActiveVME()->Boekjaar(1));
        EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
        EXPECT_TRUE(form->SaveOptions().IsEmpty()) << SaveOptionsText(form->SaveOptions()).toStdString();
        Messages.Clear();
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
        Messages.Answer(mrNo);
        form->close();
        Messages.Clear();
    }
    EXPECT_EQ(ShellTitlesOnDisk().value(id), title);
    std::unique_ptr<TFormMain> form = Start();
    form->cbBoekjaarDropDown();
    form->cbBoekjaarCloseUp(0);
    ASSERT_NE(form->Eigenaars().Owner(id), nullptr);
    EXPECT_EQ(form->Eigenaars().Owner(id)->Titel(), title);
    EXPECT_TRUE(form->close());
}

// "Save &All" on an association nobody changed writes every table again: each cell of its
// year workbooks reads back as it was, to the independent reader. The suppliers workbook
// takes the association's own record and the managing agent's at the first save (the demo
// has them otherwise), and is the same after every save that follows.
TEST_F(OrdinaryShell, SaveAllOnAnUnchangedAssociationKeepsEveryCell) {
    MakeDemo();
    const QStringList files = {MainData, YearFile(QStringLiteral("DB_BetalingsOverzicht")),
                               YearFile(QStringLiteral("DB_RekeningOverzicht")),
                               Database + QStringLiteral("/DB_Leveranciers.xlsx")};
    const auto saveAll = [this] {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        form->MenuAction(QStringLiteral("mnu_SaveClick"))->trigger();
        EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
    };
    const auto cells = [&files] {
        std::vector<QJsonObject> all;
        for (const QString& f : files)
            all.push_back(PeerCells(f, DefaultDataWorkbookPassword()));
        return all;
    };
    const auto expectSame = [&files](const std::vector<QJsonObject>& ABefore,
                                     const std::vector<QJsonObject>& AAfter, size_t ACount) {
        for (size_t i = 0; i < ACount; ++i) {
            SCOPED_TRACE(files[int(i)].toStdString());
            QStringList keys = ABefore[i].keys();
            for (const QString& k : AAfter[i].keys()) {
                if (!keys.contains(k)) keys << k;
            }
            QStringList changed;
            for (const QString& k : keys) {
                if (ABefore[i].value(k) != AAfter[i].value(k)) {
                    changed << k + QStringLiteral(": ") +
                                   QString::fromUtf8(
                                       QJsonDocument(QJsonArray{ABefore[i].value(k), AAfter[i].value(k)})
                                           .toJson(QJsonDocument::Compact));
                }
            }
            EXPECT_TRUE(changed.isEmpty()) << changed.mid(0, 30).join(QStringLiteral("\n")).toStdString();
        }
    };
    const std::vector<QJsonObject> original = cells();
    saveAll();
    const std::vector<QJsonObject> first = cells();
    expectSame(original, first, 3);
    saveAll();
    expectSame(first, cells(), 4);
}

// A save at closing that fails at its second workbook keeps the program running; once
// the cause is gone, the next "E&xit" answered "Ja" saves everything, and the program
// opens the association again with the change.
TEST_F(OrdinaryShell, ASaveAtClosingThatFailsHalfWayCanBeDoneAgain) {
    MakeDemo();
    const QString payments = YearFile(QStringLiteral("DB_BetalingsOverzicht"));
    const QByteArray paymentBytes = ShellBytes(payments);
    const QString title = QStringLiteral("Getypt voor het afsluiten");
    QString id;
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        TFormEigenaars* owners = ShellTypeTitle(*form, 1, title);
        ASSERT_NE(owners, nullptr);
        id = owners->StringGrid->Cells(1, 1);
        // A payment on the owner's overview too, so that both workbooks wait to be saved.
        form->SetSaveOptions({soBetalingsOverzicht});
        // The payment overview's file is no file any more: its save fails.
        ASSERT_TRUE(QFile::remove(payments));
        ASSERT_TRUE(QDir().mkpath(payments + QStringLiteral("/x")));
        Messages.Answer(mrYes);
        Messages.Answer(mrNo);
        form->MenuAction(QStringLiteral("Exit1Click"))->trigger();
        ASSERT_TRUE(form->isVisible()) << Texts().join(QStringLiteral("\n")).toStdString();
        ASSERT_EQ(Messages.Requests().size(), 3) << Texts().join(QStringLiteral("\n")).toStdString();
        // Dutch first, the system's own words after it.
        EXPECT_TRUE(Messages.Requests()[2].Text.contains(
            QStringLiteral("\" kan niet worden bewaard.\nTechnische reden: ") +
            QString::fromLocal8Bit(std::strerror(EISDIR))))
            << Messages.Requests()[2].Text.toStdString();
        Messages.Clear();
        ASSERT_TRUE(QDir(payments).removeRecursively());
        ShellWrite(payments, paymentBytes);
        // Saved after all, over the file put back: it holds the bytes the program read, so
        // it is no outside edit and nothing more is asked.
        Messages.Answer(mrYes);
        form->MenuAction(QStringLiteral("Exit1Click"))->trigger();
        EXPECT_FALSE(form->isVisible()) << Texts().join(QStringLiteral("\n")).toStdString();
        EXPECT_EQ(Messages.Requests().size(), 1) << Texts().join(QStringLiteral("\n")).toStdString();
        Messages.Clear();
    }
    EXPECT_EQ(ShellTitlesOnDisk().value(id), title);
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
    ASSERT_NE(form->Eigenaars().Owner(id), nullptr);
    EXPECT_EQ(form->Eigenaars().Owner(id)->Titel(), title);
    EXPECT_TRUE(form->close());
}
