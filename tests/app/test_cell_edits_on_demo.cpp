// Escape in a register form's grid gives a cell back the text it held when its editor
// opened - never the text of a cell clicked before -, and a new row the user takes back
// is gone without a word. Every register form of the real main window, by mouse and keys,
// then saved, closed and opened again, and the workbooks read back by an independent reader.
#include "FormSettled.h"
#include "Form_VMEs.h"
#include "LeaveCell.h"
#include "NewAssociation.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_Eigenaars.h"
#include "Unit_GridTab.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_MainTexts.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// A register form as the menu docks it.
struct TRegisterForm {
    const char* Command;
    const char* Name;
};

const std::vector<TRegisterForm>& RegisterForms() {
    static const std::vector<TRegisterForm> forms = {{"Eigenaars1Click", "Eigenaars"},
                                                     {"Leveranciers2Click", "Leveranciers"},
                                                     {"Kavels1Click", "Kavels"},
                                                     {"Rubrieken1Click", "KavelType"},
                                                     {"KostKlasse1Click", "VerdeelSleutels"},
                                                     {"Rekeningstelsel1Click", "Rekeningstelsel"}};
    return forms;
}

class CellEditsOnDemo : public ProgramOnDemo {
protected:
    static TFormBaseParent* Docked(TFormMain& AForm) {
        return qobject_cast<TFormBaseParent*>(AForm.CurrentForm());
    }
    TFormBaseParent* Dock(TFormMain& AForm, const char* ACommand) {
        AForm.MenuAction(QLatin1String(ACommand))->trigger();
        EXPECT_TRUE(DockedSettled(AForm));
        TFormBaseParent* form = Docked(AForm);
        if (form) {
            AForm.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&AForm));
            form->StringGrid->setFocus();
            Settle();
        }
        return form;
    }
    static QList<QStringList> Rows(const TStringGrid* AGrid) {
        QList<QStringList> rows;
        for (int r = 0; r < AGrid->RowCount(); ++r) {
            rows << AGrid->RowTexts(r);
        }
        return rows;
    }
    static std::string Show(const QList<QStringList>& ARows) {
        QStringList lines;
        for (const QStringList& r : ARows) {
            lines << r.join(QLatin1Char('|'));
        }
        return lines.join(QLatin1Char('\n')).toStdString();
    }
    static QPoint At(TStringGrid* AGrid, int ACol, int ARow) { return GridCellAt(AGrid, ACol, ARow); }
    // A click where the user clicks: on the cell's editor when it stands there.
    static void Click(TStringGrid* AGrid, int ACol, int ARow) {
        const QPoint at = At(AGrid, ACol, ARow);
        QWidget* on = AGrid->viewport()->childAt(at);
        if (on && on->isVisible()) {
            QTest::mouseClick(on, Qt::LeftButton, {}, on->mapFrom(AGrid->viewport(), at));
        } else {
            QTest::mouseClick(AGrid->viewport(), Qt::LeftButton, {}, at);
        }
        EXPECT_TRUE(Settled(FormOf(AGrid)));
    }
    static void DoubleClick(TStringGrid* AGrid, int ACol, int ARow) {
        const QPoint at = At(AGrid, ACol, ARow);
        QTest::mousePress(AGrid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(AGrid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(AGrid->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(Settled(FormOf(AGrid)));
    }
    // Keys go where the user's keys go: to the widget that has the focus.
    static void Type(const QString& AText, int AKey = 0) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        if (!AText.isEmpty()) {
            QTest::keyClicks(target, AText);
        }
        if (AKey) {
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(AKey));
        }
        Settle();
    }
    // A click on AButton; false when it opened a dialog instead of a row (a form that asks
    // a new record's data in a dialog of its own), which is then cancelled.
    static bool ClickForRow(QToolButton* AButton) {
        bool modal = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                modal = true;
                if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
            }
        });
        watch.start(50);
        QTest::mouseClick(AButton, Qt::LeftButton);
        watch.stop();
        return !modal;
    }
    static int FirstEditableCol(const TFormBaseParent& AForm, int ARow) {
        for (int c = AForm.StringGrid->FixedCols(); c < AForm.StringGrid->ColCount(); ++c) {
            if (AForm.GridCellEditable(c, ARow) && AForm.StringGrid->ColWidths(c) > 0) {
                return c;
            }
        }
        return -1;
    }
    // A visible cell of ARow other than AOther whose text differs from AOther's.
    static int OtherFilledCol(const TStringGrid* AGrid, int ARow, int AOther) {
        for (int c = AGrid->ColCount() - 1; c >= AGrid->FixedCols(); --c) {
            if (c != AOther && AGrid->ColWidths(c) > 0 && !AGrid->Cells(c, ARow).trimmed().isEmpty() &&
                AGrid->Cells(c, ARow) != AGrid->Cells(AOther, ARow)) {
                return c;
            }
        }
        return -1;
    }
    // Every table of the association's main data and of the supplier register, as the
    // independent reader finds them.
    QJsonObject WorkbooksOnDisk() {
        QJsonObject all;
        all.insert("main", SavedTables());
        all.insert("suppliers", PeerTables(Database + QStringLiteral("/DB_Leveranciers.xlsx"),
                                           DefaultDataWorkbookPassword()));
        return all;
    }
    // The cell ACol (by its title) of the row of table ATable whose cell AKeyCol holds AKey,
    // in the tables ATables as the independent reader read them; "?" when there is no such row.
    static QString SavedCell(const QJsonObject& ATables, const QString& ATable, const QString& AKeyCol,
                             const QString& AKey, const QString& ACol) {
        const QJsonObject table = ATables[ATable].toObject();
        const QVariantList header = table["header"].toArray().toVariantList();
        const qsizetype key = header.indexOf(AKeyCol);
        const qsizetype col = header.indexOf(ACol);
        EXPECT_GE(key, 0) << ATable.toStdString() << " has no " << AKeyCol.toStdString();
        EXPECT_GE(col, 0) << ATable.toStdString() << " has no " << ACol.toStdString();
        for (const QJsonValue r : table["rows"].toArray()) {
            if (key >= 0 && col >= 0 && r.toArray().at(key).toVariant().toString() == AKey) {
                return r.toArray().at(col).toVariant().toString();
            }
        }
        return QStringLiteral("?");
    }
    static int RowOf(const TStringGrid* AGrid, int ACol, const QString& AText) {
        for (int r = AGrid->FixedRows(); r < AGrid->RowCount(); ++r) {
            if (AGrid->Cells(ACol, r) == AText) {
                return r;
            }
        }
        return -1;
    }
    // The cell left as ALeave says: a click goes to the same column of another row.
    static void Leave(TStringGrid* AGrid, TLeaveCell ALeave, int ACol, int ARow) {
        switch (ALeave) {
        case TLeaveCell::Return:
            Type(QString(), Qt::Key_Return);
            break;
        case TLeaveCell::Tab:
            Type(QString(), Qt::Key_Tab);
            break;
        case TLeaveCell::Click:
            Click(AGrid, ACol, ARow + 1 < AGrid->RowCount() ? ARow + 1 : ARow - 1);
            break;
        case TLeaveCell::Confirm:
            break;
        }
    }
    // Cell ACol of row ARow opened, its text selected, as a user starts typing over a cell:
    // by a double click, or by "Bewerken" and a click on the cell where the editor does not
    // stand on it already.
    static bool OpenCell(TFormBaseParent* AForm, int ACol, int ARow, bool AByButton = false) {
        TStringGrid* grid = AForm->StringGrid;
        if (AByButton) {
            QTest::mouseClick(AForm->spdBtnCanEdit, Qt::LeftButton);
            EXPECT_TRUE(Settled(AForm));
            if (!grid->EditorMode() || grid->Col() != ACol || grid->Row() != ARow) {
                Click(grid, ACol, ARow);
            }
        } else {
            DoubleClick(grid, ACol, ARow);
        }
        return AForm->StringGridInEditMode() && AForm->StringGrid->EditorMode() &&
               AForm->StringGrid->Col() == ACol && AForm->StringGrid->Row() == ARow;
    }
    // No form asked the user anything.
    void NothingAsked(const char* AWhen) {
        EXPECT_TRUE(Texts().isEmpty()) << AWhen << ": " << Texts().join('\n').toStdString();
        Messages.Clear();
    }
};
} // namespace

// In browse mode a click on one cell of a row, a double click on the row's first cell
// the user may type in, then Escape - at once, or after typing: every cell reads as it
// did, the form is not marked, and after leaving the row, closing the form, Save All and
// a restart the screens and the workbooks hold what they held.
TEST_F(CellEditsOnDemo, EscapeGivesEveryRegisterCellBackTheTextItsEditorOpenedWith) {
    MakeDemo();
    const QJsonObject before = WorkbooksOnDisk();
    QMap<QString, QList<QStringList>> screens;
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        for (const TRegisterForm& r : RegisterForms()) {
            SCOPED_TRACE(r.Name);
            TFormBaseParent* docked = Dock(*form, r.Command);
            ASSERT_NE(docked, nullptr);
            TStringGrid* grid = docked->StringGrid;
            ASSERT_GE(grid->RowCount(), grid->FixedRows() + 2) << "the demo fills every register";
            const QList<QStringList> shown = Rows(grid);
            screens[r.Name] = shown;
            // The second row, opened by a double click on its first cell the user may type in.
            int row = -1;
            int editCol = -1;
            int clickCol = -1;
            int clickRow = -1;
            auto open = [&] {
                Click(grid, clickCol, clickRow);
                EXPECT_FALSE(docked->StringGridInEditMode());
                DoubleClick(grid, editCol, row);
                if (!docked->StringGridInEditMode()) {
                    // Where a double click opens nothing (a supplier with bookings), the
                    // pop-up menu's "Edit" does.
                    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, At(grid, editCol, row));
                    Settle();
                    if (docked->popupMenu_Edit->isVisible()) {
                        docked->popupMenu_Edit->hide();
                        if (docked->Popup_Edit->isVisible()) {
                            docked->Popup_Edit->trigger();
                        }
                    }
                    EXPECT_TRUE(Settled(docked));
                }
                return docked->StringGridInEditMode();
            };
            for (int r = grid->FixedRows() + 1; r + 1 < grid->RowCount() && row < 0; ++r) {
                editCol = FirstEditableCol(*docked, r);
                if (editCol < 0) {
                    continue; // a fixed class: nothing in it is typed
                }
                // Another cell of the row with other text; in a grid of one column, the next row's.
                const int otherCol = OtherFilledCol(grid, r, editCol);
                clickCol = otherCol >= 0 ? otherCol : editCol;
                clickRow = otherCol >= 0 ? r : r + 1;
                row = r;
                if (!open()) {
                    row = -1;
                }
            }
            ASSERT_GE(row, 0) << "no row opens";
            for (const QString& typed : {QString(), QStringLiteral("Zq7")}) {
                SCOPED_TRACE(typed.toStdString());
                if (!docked->StringGridInEditMode()) {
                    ASSERT_TRUE(open());
                }
                ASSERT_TRUE(grid->EditorMode());
                ASSERT_EQ(grid->Col(), editCol);
                Type(typed, Qt::Key_Escape);
                EXPECT_EQ(Rows(grid), shown) << Show(Rows(grid));
                EXPECT_FALSE(docked->DataChanged());
                // The row left for another: what the grid shows is taken into the record.
                Click(grid, editCol, row + 1);
                if (docked->StringGridInEditMode()) {
                    Type(QString(), Qt::Key_Return);
                }
                EXPECT_FALSE(docked->StringGridInEditMode());
                EXPECT_EQ(Rows(grid), shown) << Show(Rows(grid));
                EXPECT_FALSE(docked->DataChanged());
                NothingAsked("leaving the row");
            }
            form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
            Settle();
            EXPECT_EQ(form->CurrentForm(), nullptr);
            EXPECT_TRUE(form->SaveOptions().IsEmpty()) << SaveOptionsText(form->SaveOptions()).toStdString();
            // Each form is judged on its own.
            form->ClearSaveOptions();
        }
        form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        Settle();
        NothingAsked("Save All");
        EXPECT_TRUE(form->close());
        NothingAsked("Exit");
    }
    EXPECT_EQ(WorkbooksOnDisk(), before);
    std::unique_ptr<TFormMain> form = Start();
    for (const TRegisterForm& r : RegisterForms()) {
        SCOPED_TRACE(r.Name);
        TFormBaseParent* docked = Dock(*form, r.Command);
        ASSERT_NE(docked, nullptr);
        EXPECT_EQ(Rows(docked->StringGrid), screens[r.Name]) << Show(Rows(docked->StringGrid));
    }
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// "Invoegen" and "Nieuw" on every register: the next key goes into the new row's first
// cell the user may type in, and the row whose typing is all taken back with Escape -
// typed at once, or in a cell clicked into - is gone without a word and without a mark.
// A blank new row holds neither the form's Close nor Close VME; after Save All and a
// restart the workbooks hold what they held.
TEST_F(CellEditsOnDemo, ANewRowTakenBackIsGoneAndHoldsNothing) {
    MakeDemo();
    const QJsonObject before = WorkbooksOnDisk();
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        for (const TRegisterForm& r : RegisterForms()) {
            SCOPED_TRACE(r.Name);
            TFormBaseParent* docked = Dock(*form, r.Command);
            ASSERT_NE(docked, nullptr);
            TStringGrid* grid = docked->StringGrid;
            const QList<QStringList> shown = Rows(grid);
            int tried = 0;
            for (QToolButton* button : {docked->SpdBtn_Insert, docked->spdbtn_AddLine}) {
                SCOPED_TRACE(button->objectName().toStdString());
                // A form may keep its first row in place (a fixed class, the general type).
                grid->SetRow(grid->RowCount() - 1);
                Settle();
                if (!button->isEnabled() || !button->isVisible()) {
                    continue;
                }
                ++tried;
                for (const bool clickedInto : {false, true}) {
                    SCOPED_TRACE(clickedInto ? "clicked into" : "typed at once");
                    if (!ClickForRow(button)) {
                        --tried;
                        break;
                    }
                    ASSERT_TRUE(Settled(docked));
                    ASSERT_TRUE(docked->StringGridInEditMode());
                    ASSERT_EQ(grid->RowCount(), shown.size() + 1);
                    const int row = grid->Row();
                    int col = grid->Col();
                    ASSERT_TRUE(docked->GridCellEditable(col, row));
                    ASSERT_EQ(col, FirstEditableCol(*docked, row));
                    if (clickedInto) {
                        // The last cell of the new row the user may type in.
                        for (int c = grid->ColCount() - 1; c > col; --c) {
                            if (docked->GridCellEditable(c, row) && grid->ColWidths(c) > 0 &&
                                !grid->CellRect(c, row).isEmpty()) {
                                col = c;
                                break;
                            }
                        }
                        Click(grid, col, row);
                        ASSERT_EQ(grid->Col(), col);
                    }
                    Type(QStringLiteral("7"));
                    EXPECT_EQ(grid->Cells(col, row), QStringLiteral("7"));
                    Type(QString(), Qt::Key_Escape);
                    if (docked->StringGridInEditMode()) {
                        Type(QString(), Qt::Key_Escape);
                    }
                    EXPECT_FALSE(docked->StringGridInEditMode());
                    EXPECT_EQ(Rows(grid), shown) << Show(Rows(grid));
                    EXPECT_FALSE(docked->DataChanged());
                    NothingAsked("Escape");
                }
            }
            EXPECT_GT(tried, 0) << "neither button takes a new row";
            // A blank new row left open: closing the form drops it.
            if (docked->SpdBtn_Insert->isEnabled() && ClickForRow(docked->SpdBtn_Insert)) {
                ASSERT_TRUE(Settled(docked));
            }
            form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
            Settle();
            EXPECT_EQ(form->CurrentForm(), nullptr);
            NothingAsked("closing the form");
            EXPECT_TRUE(form->SaveOptions().IsEmpty()) << SaveOptionsText(form->SaveOptions()).toStdString();
            form->ClearSaveOptions();
        }
        // The same with Close VME, on the suppliers, whose new row has a key of its own.
        TFormBaseParent* docked = Dock(*form, "Leveranciers2Click");
        ASSERT_NE(docked, nullptr);
        QTest::mouseClick(docked->SpdBtn_Insert, Qt::LeftButton);
        ASSERT_TRUE(Settled(docked));
        Type(QStringLiteral("7"), Qt::Key_Escape);
        form->MenuAction(QStringLiteral("CloseVME1Click"))->trigger();
        Settle();
        EXPECT_EQ(form->ActiveVME(), nullptr);
        NothingAsked("Close VME");
        EXPECT_TRUE(form->close());
        NothingAsked("Exit");
    }
    EXPECT_EQ(WorkbooksOnDisk(), before);
}

// A new association starts with empty registers: "Nieuw" on the owners opens the first
// row with the editor taking the keys, and the owner typed is there after Save All, a
// restart, and in the saved workbook.
TEST_F(CellEditsOnDemo, TheFirstOwnerOfAnAssociationMadeFromNothingIsKept) {
    MakeDemo();
    int newID = 0;
    QString mainData;
    {
        std::unique_ptr<TFormMain> form = Start();
        newID = MakeNewAssociation(*form);
        NothingAsked("making the association");
        ASSERT_NE(form->ActiveVME(), nullptr);
        ASSERT_EQ(form->ActiveVME()->Naam(), QStringLiteral("De Linde"));
        ASSERT_EQ(form->Eigenaars().Count(), 0);
        TFormBaseParent* docked = Dock(*form, "Eigenaars1Click");
        ASSERT_NE(docked, nullptr);
        TStringGrid* grid = docked->StringGrid;
        ASSERT_EQ(grid->RowCount(), grid->FixedRows() + 1);
        ASSERT_TRUE(ClickForRow(docked->spdbtn_AddLine)) << "the new owner is asked in a dialog";
        ASSERT_TRUE(Settled(docked));
        ASSERT_TRUE(grid->EditorMode());
        Type(QStringLiteral("L001"), Qt::Key_Tab);
        EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("L001"));
        Type(QStringLiteral("Lies Claes"), Qt::Key_Return);
        NothingAsked("the first owner");
        EXPECT_FALSE(docked->StringGridInEditMode());
        EXPECT_EQ(grid->RowTexts(1).mid(1, 2), (QStringList{"L001", "Lies Claes"}));
        form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
        Settle();
        ASSERT_NE(form->Eigenaars().Owner(QStringLiteral("L001")), nullptr);
        mainData = FindWorkbook(Database + QStringLiteral("/De Linde"), QStringLiteral("DB_MainData_*.xlsx"));
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    form->OpenVME(newID);
    ASSERT_NE(form->ActiveVME(), nullptr);
    ASSERT_EQ(form->ActiveVME()->Naam(), QStringLiteral("De Linde"));
    const TEigenaar* owner = form->Eigenaars().Owner(QStringLiteral("L001"));
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->Titel(), QStringLiteral("Lies Claes"));
    const QStringList rows = TableRowsWithPeer(mainData, QStringLiteral("tbl_Eigenaars"));
    EXPECT_EQ(rows.filter(QStringLiteral("L001|Lies Claes")).size(), 1) << rows.join('\n').toStdString();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// A cell of whole numbers opens showing the number it holds, a zero too, and shows what was
// typed once left, however it is left: a zero typed is a zero, not an empty cell. Every
// column of whole numbers of the register grids, typed through the main window, Save All,
// a restart and the saved workbook read back. A number the column refuses (a lot's key of
// zero, more digits than a whole number of the books holds) is refused with a message, and
// Escape leaves the cell as it was.
TEST_F(CellEditsOnDemo, AWholeNumberCellShowsAndKeepsTheNumberTyped) {
    struct TCase {
        const char* Form;
        const char* Command;
        int Col;
        int KeyCol;
        const char* Key;
        const char* Typed;
        const char* Shown;  // once left; empty: refused with a message
        const char* Stored; // the number the register then holds
        const char* Table;
        const char* TableKey;
        const char* TableCol;
    };
    // (A zero share or quotity is written as an empty cell, in the grid and the workbook.)
    const std::vector<TCase> cases = {
        {"Rekeningstelsel", "Rekeningstelsel1Click", 3, 1, "600000", "0", "0", "0", "tbl_MAR", "Referentie",
         "Type"},
        {"Rekeningstelsel", "Rekeningstelsel1Click", 3, 1, "600100", "007", "7", "7", "tbl_MAR", "Referentie",
         "Type"},
        {"Kavels", "Kavels1Click", 6, 1, "A001", "00", "0", "", "tbl_Kavels", "Kavel ID", "Lift"},
        {"Kavels", "Kavels1Click", 7, 1, "A001", "0", "0", "", "tbl_Kavels", "Kavel ID", "Verwarming"},
        {"Kavels", "Kavels1Click", 3, 1, "A002", "00", "", "102", "tbl_Kavels", "Kavel ID", "Algemeen"},
        // More digits than a key can hold would be stored as no key at all.
        {"Kavels", "Kavels1Click", 3, 1, "A002", "923421122025", "", "102", "tbl_Kavels", "Kavel ID",
         "Algemeen"},
        // (The classes' quotities stand in a range of the workbook, no table: read back by
        // the program after the restart.)
        {"VerdeelSleutels", "KostKlasse1Click", 2, 1, "Lift", "00", "0", "", nullptr, nullptr, nullptr},
        {"VerdeelSleutels", "KostKlasse1Click", 2, 1, "Lift", "99999999999", "", "", nullptr, nullptr,
         nullptr},
    };
    for (const TLeaveCell leave : {TLeaveCell::Return, TLeaveCell::Tab, TLeaveCell::Click}) {
        SCOPED_TRACE(LeaveName(leave));
        QTemporaryDir root;
        ASSERT_TRUE(Install.Make(root.path()));
        Database = Install.Database;
        MainData = Database + QStringLiteral("/VME Residentie Zonneweg/20250101-20251231/"
                                             "DB_MainData_2025010120251231.xlsx");
        {
            std::unique_ptr<TFormMain> form = Start();
            Messages.Clear();
            TFormBaseParent* docked = nullptr;
            for (const TCase& c : cases) {
                SCOPED_TRACE(std::string(c.Form) + " " + c.Key + " \"" + c.Typed + '"');
                if (docked && docked != Docked(*form)) {
                    docked = nullptr;
                }
                if (docked && docked->property("command").toString() != QLatin1String(c.Command)) {
                    form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
                    Settle();
                    NothingAsked("closing the form");
                    docked = nullptr;
                }
                if (!docked) {
                    docked = Dock(*form, c.Command);
                    ASSERT_NE(docked, nullptr);
                    docked->setProperty("command", QLatin1String(c.Command));
                }
                TStringGrid* grid = docked->StringGrid;
                const int row = RowOf(grid, c.KeyCol, QLatin1String(c.Key));
                ASSERT_GE(row, grid->FixedRows());
                const QString held = grid->Cells(c.Col, row);
                ASSERT_TRUE(OpenCell(docked, c.Col, row));
                // The editor shows what the cell holds, its zero included.
                EXPECT_EQ(grid->InplaceEditor()->text(), held);
                Type(QLatin1String(c.Typed));
                Leave(grid, leave, c.Col, row);
                if (*c.Shown) {
                    EXPECT_EQ(grid->Cells(c.Col, row), QLatin1String(c.Shown));
                    NothingAsked("typing a number the column takes");
                } else {
                    // Refused: the user was told why, and Escape gives the cell back.
                    EXPECT_FALSE(Texts().isEmpty()) << "refused without a word";
                    Messages.Clear();
                    for (int i = 0; i < 2 && docked->StringGridInEditMode(); ++i) {
                        Type(QString(), Qt::Key_Escape);
                    }
                    EXPECT_EQ(grid->Cells(c.Col, row), held);
                    NothingAsked("Escape");
                }
                if (docked->StringGridInEditMode()) {
                    Type(QString(), Qt::Key_Return);
                }
                EXPECT_FALSE(docked->StringGridInEditMode());
                NothingAsked("leaving the row");
            }
            form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
            Settle();
            NothingAsked("closing the form");
            SaveAndClose(std::move(form));
        }
        const QJsonObject tables = SavedTables();
        std::unique_ptr<TFormMain> form = Start();
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Form) + " " + c.Key + " \"" + c.Typed + '"');
            if (c.Table) {
                EXPECT_EQ(SavedCell(tables, QLatin1String(c.Table), QLatin1String(c.TableKey),
                                    QLatin1String(c.Key), QLatin1String(c.TableCol)),
                          QLatin1String(c.Stored));
            }
            TFormBaseParent* docked = Dock(*form, c.Command);
            ASSERT_NE(docked, nullptr);
            const int row = RowOf(docked->StringGrid, c.KeyCol, QLatin1String(c.Key));
            ASSERT_GE(row, docked->StringGrid->FixedRows());
            EXPECT_EQ(docked->StringGrid->Cells(c.Col, row), QLatin1String(c.Stored)) << "after the restart";
            form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
            Settle();
        }
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
        Messages.Clear();
    }
}

// A cell of limited length (a supplier's reference) filled to its length takes no key more
// at its end, and the cell shows what it held; opened again with its text selected, what is
// typed replaces it, as in any field of limited length, however the cell is left. Save All,
// a restart and the supplier workbook read back hold the reference typed last.
TEST_F(CellEditsOnDemo, AFullCellOfLimitedLengthIsTypedOverAsAnyField) {
    const QString full = QStringLiteral("ABCDEFGHIJKL");
    const QString over = QStringLiteral("TUINMAN");
    for (const TLeaveCell leave : {TLeaveCell::Return, TLeaveCell::Tab, TLeaveCell::Click}) {
        SCOPED_TRACE(LeaveName(leave));
        QTemporaryDir root;
        ASSERT_TRUE(Install.Make(root.path()));
        Database = Install.Database;
        QString id;
        {
            std::unique_ptr<TFormMain> form = Start();
            Messages.Clear();
            TFormBaseParent* docked = Dock(*form, "Leveranciers2Click");
            ASSERT_NE(docked, nullptr);
            TStringGrid* grid = docked->StringGrid;
            const int row = RowOf(grid, 2, QStringLiteral("TUIN"));
            ASSERT_GE(row, grid->FixedRows());
            id = grid->Cells(1, row);
            auto typeAndLeave = [&](const QString& AText, bool AAtEnd) {
                // (A double click on a supplier with bookings opens nothing.)
                ASSERT_TRUE(OpenCell(docked, 2, row, true));
                if (AAtEnd) {
                    Type(QString(), Qt::Key_End);
                } else {
                    ASSERT_EQ(grid->InplaceEditor()->selectedText(), grid->Cells(2, row));
                }
                Type(AText);
                Leave(grid, leave, 2, row);
                if (docked->StringGridInEditMode()) {
                    Type(QString(), Qt::Key_Return);
                }
                EXPECT_FALSE(docked->StringGridInEditMode());
                NothingAsked("leaving the cell");
            };
            typeAndLeave(full, false);
            EXPECT_EQ(grid->Cells(2, row), full);
            // Full: a key more at its end is refused, the cell keeps what it held.
            typeAndLeave(QStringLiteral("X"), true);
            EXPECT_EQ(grid->Cells(2, row), full);
            typeAndLeave(over, false);
            EXPECT_EQ(grid->Cells(2, row), over);
            form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
            Settle();
            NothingAsked("closing the form");
            SaveAndClose(std::move(form));
        }
        const QJsonObject suppliers =
            PeerTables(Database + QStringLiteral("/DB_Leveranciers.xlsx"), DefaultDataWorkbookPassword());
        EXPECT_EQ(SavedCell(suppliers, QStringLiteral("tbl_Leveranciers"), QStringLiteral("ID"), id,
                            QStringLiteral("ShortRef")),
                  over);
        std::unique_ptr<TFormMain> form = Start();
        ASSERT_NE(form->Leveranciers().FindLeverancier(id), nullptr);
        EXPECT_EQ(form->Leveranciers().FindLeverancier(id)->ShortRef(), over) << "after the restart";
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
        Messages.Clear();
    }
}

// A new lot whose keys were typed and counted in the sums above the lots, then abandoned
// with Escape as the form refuses it (it has no owner), counts no longer: the sums and the
// classes' quotities (the owners' shares are read from them) are what they were, for the
// general key and every class. Nothing is asked at closing, and after Save All and a
// restart the lot is nowhere and the sums read the same.
TEST_F(CellEditsOnDemo, ALotAbandonedWithEscapeLeavesTheKeySumsAsTheyWere) {
    MakeDemo();
    QStringList sums;
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        TFormBaseParent* docked = Dock(*form, "Kavels1Click");
        ASSERT_NE(docked, nullptr);
        TStringGrid* grid = docked->StringGrid;
        sums = grid->RowTexts(0);
        const auto quotities = [&form] {
            QList<uint32_t> q;
            for (int i = 0; i < form->KostKlassen().Count(); ++i) {
                q << form->KostKlassen().KostKlasse(i)->CalculatedQuotiteit();
            }
            return q;
        };
        const QList<uint32_t> before = quotities();
        ASSERT_EQ(sums.value(3), QString::number(before.value(0)));
        const int rows = grid->RowCount();
        for (int col = 3; col < grid->ColCount(); ++col) {
            if (col == 4 || col == 5 || docked->SpecialCols().IsReadOnlyCol(col)) {
                continue; // the owner and his name, the purchase date: no key
            }
            SCOPED_TRACE(grid->Cells(col, 1).toStdString());
            ASSERT_TRUE(ClickForRow(docked->spdbtn_AddLine));
            ASSERT_TRUE(Settled(docked));
            const int row = grid->Row();
            Type(QStringLiteral("A099"));
            Click(grid, col, row);
            ASSERT_EQ(grid->Col(), col);
            Type(QStringLiteral("500"), Qt::Key_Return);
            EXPECT_FALSE(Texts().isEmpty()) << "a lot without owner is taken";
            Messages.Clear();
            for (int i = 0; i < 3 && grid->RowCount() > rows; ++i) {
                Type(QString(), Qt::Key_Escape);
            }
            NothingAsked("Escape");
            EXPECT_EQ(grid->RowCount(), rows);
            EXPECT_EQ(grid->RowTexts(0), sums);
            EXPECT_EQ(quotities(), before);
            if (docked->StringGridInEditMode()) {
                Type(QString(), Qt::Key_Escape);
            }
        }
        form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
        Settle();
        NothingAsked("closing the form");
        EXPECT_TRUE(form->SaveOptions().IsEmpty()) << SaveOptionsText(form->SaveOptions()).toStdString();
        SaveAndClose(std::move(form));
    }
    EXPECT_EQ(SavedCell(SavedTables(), QStringLiteral("tbl_Kavels"), QStringLiteral("Kavel ID"),
                        QStringLiteral("A099"), QStringLiteral("Kavel ID")),
              QStringLiteral("?"));
    std::unique_ptr<TFormMain> form = Start();
    TFormBaseParent* docked = Dock(*form, "Kavels1Click");
    ASSERT_NE(docked, nullptr);
    EXPECT_EQ(docked->StringGrid->RowTexts(0), sums);
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// A cell left - by Shift+Tab, or for a new row: Down past the last row, "Invoegen" while the new
// row "Nieuw" opened is being typed - while it holds what the form refuses (a lot's unknown
// owner, an account type out of range): the form says why, opens no row, and the cell keeps
// the keys that follow, so that what the user types to mend it is what is stored. After
// Save All and a restart the screen and the workbook hold the mended row and no other.
TEST_F(CellEditsOnDemo, ACellLeftWithWhatTheFormRefusesOpensNoRowAndTakesTheKeysThatMendIt) {
    struct TRefusal {
        const char* Command;
        const char* Table;
        int Col;
        // The texts typed field by field into a new row before the refused one.
        QStringList NewRowFields;
        QString Refused;
        QString Said; // a part of the form's message
        QString Mended;
    };
    const std::vector<TRefusal> cases = {
        {"Kavels1Click", "tbl_Kavels", 4, {"A097", "Appartement", "100"}, "E999", "niet gekend", "E001"},
        {"Rekeningstelsel1Click", "tbl_MAR", 3, {"699997", "Testrekening"}, "300", "rekeningtype", "2"},
    };
    enum class TWay { BackTab, Down, Insert };
    for (const TWay way : {TWay::BackTab, TWay::Down, TWay::Insert}) {
        const bool insert = way == TWay::Insert;
        for (const TRefusal& c : cases) {
            SCOPED_TRACE(std::string(c.Command) + (insert              ? ", Invoegen in the new row"
                                                   : way == TWay::Down ? ", Down on the last row"
                                                                       : ", Shift+Tab"));
            QTemporaryDir root;
            ASSERT_TRUE(Install.Make(root.path()));
            Database = Install.Database;
            QString key;
            QList<QStringList> shown;
            {
                std::unique_ptr<TFormMain> form = Start();
                Messages.Clear();
                TFormBaseParent* docked = Dock(*form, c.Command);
                ASSERT_NE(docked, nullptr);
                TStringGrid* grid = docked->StringGrid;
                const int rows = grid->RowCount();
                int row = grid->RowCount() - 1;
                if (insert) {
                    ASSERT_TRUE(ClickForRow(docked->spdbtn_AddLine));
                    ASSERT_TRUE(Settled(docked));
                    ASSERT_EQ(grid->RowCount(), rows + 1);
                    row = grid->Row();
                    for (const QString& field : c.NewRowFields) {
                        Type(field, Qt::Key_Tab);
                    }
                    ASSERT_EQ(grid->Col(), c.Col);
                } else {
                    QTest::mouseClick(docked->spdBtnCanEdit, Qt::LeftButton);
                    ASSERT_TRUE(Settled(docked));
                    ASSERT_TRUE(docked->StringGridInEditMode());
                    Click(grid, c.Col, row);
                    ASSERT_EQ(grid->Col(), c.Col);
                    ASSERT_EQ(grid->Row(), row);
                }
                key = grid->Cells(grid->FixedCols(), row);
                const int before = grid->RowCount();
                ASSERT_TRUE(grid->EditorMode());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                Type(c.Refused);
                ASSERT_EQ(grid->Cells(c.Col, row), c.Refused);
                Messages.Clear();
                if (insert) {
                    ASSERT_TRUE(docked->SpdBtn_Insert->isEnabled());
                    QTest::mouseClick(docked->SpdBtn_Insert, Qt::LeftButton);
                } else {
                    Type(QString(), way == TWay::Down ? Qt::Key_Down : Qt::Key_Backtab);
                }
                ASSERT_TRUE(Settled(docked));
                EXPECT_TRUE(Texts().join('\n').contains(c.Said)) << Texts().join('\n').toStdString();
                Messages.Clear();
                EXPECT_EQ(grid->RowCount(), before) << Show(Rows(grid));
                EXPECT_EQ(grid->Row(), row);
                EXPECT_EQ(grid->Col(), c.Col);
                // The keys that follow mend the cell.
                for (int i = 0; i < c.Refused.size(); ++i) {
                    Type(QString(), Qt::Key_Backspace);
                }
                Type(c.Mended);
                EXPECT_EQ(grid->Cells(c.Col, row), c.Mended) << Show(Rows(grid));
                Type(QString(), Qt::Key_Return);
                NothingAsked("the mended row confirmed");
                EXPECT_FALSE(docked->StringGridInEditMode());
                EXPECT_EQ(grid->RowCount(), before) << Show(Rows(grid));
                shown = Rows(grid);
                form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
                Settle();
                NothingAsked("Save All");
                EXPECT_TRUE(form->SaveOptions().IsEmpty());
                Messages.Answer(mrNo);
                EXPECT_TRUE(form->close());
                Messages.Clear();
            }
            const QString path =
                FindWorkbook(Database + QStringLiteral("/VME Residentie Zonneweg/20250101-20251231"),
                             QStringLiteral("DB_MainData_*.xlsx"));
            QStringList saved;
            for (const QString& line : TableRowsWithPeer(path, QLatin1String(c.Table))) {
                if (line.split(QLatin1Char('|')).contains(key)) saved << line;
            }
            EXPECT_EQ(saved.size(), 1) << saved.join('\n').toStdString();
            const QStringList cells = saved.value(0).split(QLatin1Char('|'));
            EXPECT_TRUE(cells.contains(c.Mended) || cells.contains(c.Mended + QStringLiteral(".0")))
                << saved.value(0).toStdString();
            std::unique_ptr<TFormMain> form = Start();
            TFormBaseParent* docked = Dock(*form, c.Command);
            ASSERT_NE(docked, nullptr);
            EXPECT_EQ(Rows(docked->StringGrid), shown) << Show(Rows(docked->StringGrid));
            Messages.Answer(mrNo);
            EXPECT_TRUE(form->close());
        }
    }
}

// Tab in the last cell of the last row the user may type in, in every register: the value typed
// is taken and the cell stays where it is, as in a spreadsheet. The Escape that follows throws
// nothing away, and after Save All and a restart the register holds the value.
TEST_F(CellEditsOnDemo, TabInTheLastCellOfTheGridTakesTheValue) {
    MakeDemo();
    std::map<QString, std::pair<int, QString>> typed; // form -> (column, text), on its last row
    std::map<QString, QString> keyOf;                 // form -> the row's first cell
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        for (const TRegisterForm& r : RegisterForms()) {
            SCOPED_TRACE(r.Name);
            TFormBaseParent* docked = Dock(*form, r.Command);
            ASSERT_NE(docked, nullptr);
            TStringGrid* grid = docked->StringGrid;
            // The last cell the user may type in (a form may keep its own last row apart).
            int row = grid->RowCount() - 1;
            int col = -1;
            for (; row >= grid->FixedRows() && col < 0; --row) {
                for (int c = grid->ColCount() - 1; c >= grid->FixedCols() && col < 0; --c)
                    if (grid->ColWidths(c) > 0 && docked->GridCellEditable(c, row) &&
                        OpenCell(docked, c, row))
                        col = c;
                if (col >= 0) break;
            }
            if (col < 0) {
                // A register whose records are typed in a dialog of their own.
                form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
                Settle();
                continue;
            }
            int nextCol = col;
            int nextRow = row;
            ASSERT_FALSE(GridTabTarget(*grid, false, nextCol, nextRow)) << "no cell after it";
            bool number = true;
            grid->Cells(col, row).toInt(&number);
            const QString text = number || grid->Cells(col, row).isEmpty() ? QStringLiteral("7")
                                                                           : grid->Cells(col, row) + u'Z';
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            Type(text, Qt::Key_Tab);
            EXPECT_FALSE(grid->EditorMode()) << "Tab ended the cell";
            EXPECT_EQ(grid->Col(), col);
            EXPECT_EQ(grid->Cells(col, row), text);
            Type(QString(), Qt::Key_Escape);
            EXPECT_EQ(grid->Cells(col, row), text) << "Escape threw the value away";
            NothingAsked("Tab and Escape");
            typed[QLatin1String(r.Name)] = {col, text};
            keyOf[QLatin1String(r.Name)] = grid->Cells(grid->FixedCols(), row);
            form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
            Settle();
            Messages.Clear();
        }
        EXPECT_GE(typed.size(), 4u);
        form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->SaveOptions().IsEmpty(); }));
        Messages.Answer(mrNo);
        form->close();
        Messages.Clear();
    }
    std::unique_ptr<TFormMain> form = Start();
    for (const TRegisterForm& r : RegisterForms()) {
        SCOPED_TRACE(r.Name);
        if (!typed.count(QLatin1String(r.Name))) continue;
        TFormBaseParent* docked = Dock(*form, r.Command);
        ASSERT_NE(docked, nullptr);
        const auto [col, text] = typed[QLatin1String(r.Name)];
        const int row =
            RowOf(docked->StringGrid, docked->StringGrid->FixedCols(), keyOf[QLatin1String(r.Name)]);
        ASSERT_GE(row, 0);
        EXPECT_EQ(docked->StringGrid->Cells(col, row), text);
        form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
        Settle();
    }
    Messages.Clear();
    Messages.Answer(mrNo);
    form->close();
}
