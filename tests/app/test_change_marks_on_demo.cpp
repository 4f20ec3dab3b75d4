// What a user leaves unchanged is not marked for saving: docking a form, looking through
// its rows and leaving it again raises no save flag, and the program closes without asking.
// And a form's panes follow the row the user clicks.
#include "DockingCommands.h"
#include "FormSettled.h"
#include "Form_Eigenaars.h"
#include "Form_Kavels.h"
#include "Form_KostKlassen.h"
#include "Form_Rubrieken.h"
#include "Form_VerkoopHistoriek.h"
#include "ModalWindow.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_KavelsRows.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_MainTexts.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"
#include "Unit_VerkoopDetails.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <map>

namespace {
class ChangeMarksOnDemo : public ProgramOnDemo {
protected:
    // The names of the pending save flags, for a readable failure.
    static std::string Flags(const TFormMain& AForm) {
        return SaveOptionsText(AForm.SaveOptions()).toStdString();
    }
    // A click on the cell (ACol, ARow) of AGrid.
    static void ClickCell(TStringGrid* AGrid, int ACol, int ARow) {
        QPoint point;
        ASSERT_TRUE(GridCellPoint(AGrid, ACol, ARow, point))
            << "cell " << ACol << ',' << ARow << " is not shown or does not stand still";
        QTest::mouseClick(AGrid->viewport(), Qt::LeftButton, {}, point);
    }
    // A look through the docked form's grid as a user takes it: down to the last row with
    // the arrow key, and back to the first with the mouse.
    static void LookThrough(TFormBaseParent& AForm) {
        TStringGrid* grid = AForm.StringGrid;
        if (!grid->isVisible() || grid->RowCount() <= grid->FixedRows()) {
            return;
        }
        grid->setFocus();
        for (int r = grid->Row(); r < grid->RowCount() - 1; ++r) {
            QTest::keyClick(grid, Qt::Key_Down);
        }
        EXPECT_TRUE(Settled(&AForm));
        grid->SetTopRow(grid->FixedRows());
        int col = grid->FixedCols();
        while (col + 1 < grid->ColCount() && grid->ColWidths(col) == 0) {
            ++col;
        }
        ClickCell(grid, col, grid->FixedRows());
        EXPECT_TRUE(Settled(&AForm));
    }
    // Ctrl+S pressed in the window the user works in (the offscreen platform activates no
    // window again when a dialog goes, and the key is a shortcut of the active window).
    static void PressCtrlS(TFormMain& AForm) {
        AForm.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&AForm));
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &AForm;
        QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
        Settle();
    }
    // The docked form closed, then Close VME answered "Nee": whether it asked to save.
    bool CloseVMEAsks(TFormMain& AForm) {
        CloseDockedForm(AForm);
        Messages.Clear();
        Messages.Answer(mrNo);
        AForm.MenuAction(QStringLiteral("CloseVME1Click"))->trigger();
        Settle();
        const bool asked = Texts().join('\n').contains(QStringLiteral("opslaan?"));
        Messages.Clear();
        return asked;
    }
    void CloseDockedForm(TFormMain& AForm) {
        Messages.Clear();
        AForm.MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
        Settle();
        EXPECT_EQ(AForm.CurrentForm(), nullptr) << Texts().join('\n').toStdString();
    }
    // The Verwijder button clicked on the current row, its question answered "Ja".
    void DeleteRow(TFormBaseParent& AForm) {
        Messages.Clear();
        Messages.Answer(mrYes);
        QTest::mouseClick(AForm.spdbtn_Delete, Qt::LeftButton);
        EXPECT_TRUE(Settled(&AForm));
        EXPECT_TRUE(Texts().join('\n').contains(QStringLiteral("verwijderen?")))
            << Texts().join('\n').toStdString();
        Messages.Clear();
    }
};

// Every command that docks a form, on the untouched demo: docked, looked through and
// closed, no form leaves a save flag behind, and Exit asks nothing.
TEST_F(ChangeMarksOnDemo, DockingLookingAndLeavingEveryFormMarksNothing) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    Messages.Clear();
    ASSERT_TRUE(form->SaveOptions().IsEmpty()) << Flags(*form);
    for (const char* command : DockingCommands()) {
        SCOPED_TRACE(command);
        QAction* action = form->MenuAction(QLatin1String(command));
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_TRUE(DockedSettled(*form));
        if (auto* docked = qobject_cast<TFormBaseParent*>(form->CurrentForm())) {
            EXPECT_FALSE(docked->DataChanged());
            LookThrough(*docked);
        }
        EXPECT_TRUE(form->SaveOptions().IsEmpty()) << "docked: " << Flags(*form);
        form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
        Settle();
        EXPECT_EQ(form->CurrentForm(), nullptr);
        EXPECT_TRUE(form->SaveOptions().IsEmpty()) << "closed: " << Flags(*form);
        // Each form is judged on its own.
        form->ClearSaveOptions();
    }
    // (A form may have told something on the way; only Exit's question counts here.)
    Messages.Clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
}

// A new owner row typed with an ID only, refused for its name and then deleted, was never a
// record: on an association of its own, as on the demo, Close VME then asks nothing.
TEST_F(ChangeMarksOnDemo, ANewOwnerRowRefusedAndDeletedLeavesNothingToSave) {
    MakeDemo();
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "a new association" : "the demo");
        std::unique_ptr<TFormMain> form = Start();
        if (empty) OpenNewVME(*form);
        ASSERT_NE(form->ActiveVME(), nullptr);
        const int vme = form->ActiveVME()->ID();
        Messages.Clear();
        auto* list = Open<TFormEigenaars>(*form, "Eigenaars1Click");
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->spdbtn_AddLine, Qt::LeftButton);
        ASSERT_TRUE(Settled(list));
        QTest::keyClicks(GridKeyTarget(list->StringGrid), QStringLiteral("E900"));
        QTest::keyClick(GridKeyTarget(list->StringGrid), Qt::Key_Return);
        ASSERT_TRUE(Settled(list));
        EXPECT_TRUE(Texts().join('\n').contains(QStringLiteral("Naam is niet ingevuld")))
            << Texts().join('\n').toStdString();
        Messages.Clear();
        Messages.Answer(mrYes);
        QTest::mouseClick(list->spdbtn_Delete, Qt::LeftButton);
        ASSERT_TRUE(Settled(list));
        Messages.Clear();
        form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
        Settle();
        EXPECT_EQ(form->CurrentForm(), nullptr) << Texts().join('\n').toStdString();
        EXPECT_EQ(form->Eigenaars().Owner(QStringLiteral("E900")), nullptr);
        EXPECT_TRUE(form->SaveOptions().IsEmpty()) << Flags(*form);
        Messages.Clear();
        Messages.Answer(mrNo);
        form->MenuAction(QStringLiteral("CloseVME1Click"))->trigger();
        Settle();
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        Messages.Clear();
        form->OpenVME(vme);
        Settle();
        Messages.Clear();
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
    }
}

// In "Verkoop Kavels" the line under the balance names the buyer of the sale clicked, not
// of the one selected before.
TEST_F(ChangeMarksOnDemo, TheSalesBalanceNamesTheBuyerOfTheSaleClicked) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    // The demo's provisions outweigh its invoice lines; without them every sale leaves the
    // buyer an amount to bear, and the line names him.
    TVerkoopDetails& details = form->VerkoopDetails();
    for (int i = 0; i < details.Count(); ++i) {
        if (!details.Objects(i)->IsFactuurLine()) {
            details.Objects(i)->SetTeVerdelen(Currency());
        }
    }
    auto* sales = Open<TFormVerkoopHistoriek>(*form, "HistoriekVerkoop1Click");
    ASSERT_NE(sales, nullptr);
    TStringGrid* grid = sales->StringGrid;
    const QLabel* summary = sales->findChild<QLabel*>(QStringLiteral("lblBalans"));
    ASSERT_NE(summary, nullptr);
    // Every sale clicked after each other one: a positive balance names that sale's buyer.
    int named = 0;
    QStringList seen;
    for (const int order : {1, -1}) {
        for (int i = 0; i < grid->RowCount() - 1; ++i) {
            const int row = order > 0 ? 1 + i : grid->RowCount() - 1 - i;
            SCOPED_TRACE(grid->Cells(1, row).toStdString());
            ClickCell(grid, 2, row);
            ASSERT_TRUE(Settled(sales));
            ASSERT_EQ(grid->Row(), row);
            seen << summary->text();
            if (summary->text().startsWith(QLatin1String("(Bedrag ten laste nieuwe eigenaar, "))) {
                EXPECT_EQ(summary->text(), QStringLiteral("(Bedrag ten laste nieuwe eigenaar, ") +
                                               grid->Cells(6, row) + QLatin1Char(')'));
                ++named;
            }
        }
    }
    EXPECT_EQ(named, 2 * (grid->RowCount() - 1)) << seen.join('\n').toStdString();
    EXPECT_GE(grid->RowCount() - 1, 2) << "the demo has too few sales";
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
// A register row typed by keys, as a user adds a record: "Nieuw" (or "Invoegen", where
// "Nieuw" asks the record in a dialog of its own), the texts with Tab between them, Return.
struct TAddedRecord {
    const char* Command;
    bool Insert;
    QStringList Typed;
    // Whether the register holds the record typed.
    std::function<bool(const TFormMain&)> Held;
};

// A record added through a register's grid and deleted again before any save was never a
// record on disk: the mark goes with it, and Close VME asks nothing. The same record added
// again and kept is a change, which Close VME asks to save.
TEST_F(ChangeMarksOnDemo, ARecordAddedAndDeletedBeforeASaveLeavesNothingToSave) {
    MakeDemo();
    const TAddedRecord cases[] = {
        {"Eigenaars1Click",
         false,
         {QStringLiteral("E900"), QStringLiteral("Nieuwe Eigenaar")},
         [](const TFormMain& AForm) { return AForm.Eigenaars().Owner(QStringLiteral("E900")) != nullptr; }},
        {"Leveranciers2Click",
         true,
         {QStringLiteral("NIEUWLEV")},
         [](const TFormMain& AForm) {
             return AForm.Leveranciers().IsLeverancier(QStringLiteral("NIEUWLEV"));
         }},
    };
    std::unique_ptr<TFormMain> form = Start();
    const int vme = form->ActiveVME()->ID();
    for (const TAddedRecord& c : cases) {
        SCOPED_TRACE(c.Command);
        for (const bool keep : {false, true}) {
            SCOPED_TRACE(keep ? "added again and kept" : "added and deleted");
            Messages.Clear();
            auto* list = Open<TFormBaseParent>(*form, c.Command);
            ASSERT_NE(list, nullptr);
            for (int round = 0; round < (keep ? 2 : 1); ++round) {
                QTest::mouseClick(c.Insert ? list->SpdBtn_Insert : list->spdbtn_AddLine, Qt::LeftButton);
                ASSERT_TRUE(Settled(list));
                for (int i = 0; i < c.Typed.size(); ++i) {
                    if (i > 0) QTest::keyClick(GridKeyTarget(list->StringGrid), Qt::Key_Tab);
                    QTest::keyClicks(GridKeyTarget(list->StringGrid), c.Typed[i]);
                }
                QTest::keyClick(GridKeyTarget(list->StringGrid), Qt::Key_Return);
                ASSERT_TRUE(Settled(list));
                ASSERT_TRUE(c.Held(*form)) << Texts().join('\n').toStdString();
                EXPECT_TRUE(list->DataChanged());
                if (round == 0) DeleteRow(*list);
                EXPECT_EQ(c.Held(*form), round == 1);
            }
            EXPECT_EQ(list->DataChanged(), keep);
            EXPECT_EQ(CloseVMEAsks(*form), keep) << Flags(*form);
            form->OpenVME(vme);
            Settle();
            EXPECT_FALSE(c.Held(*form));
        }
    }
    Messages.Clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
}

// A lot's type or owner chosen for a new lot (from the type picker, from the type column's
// list, from the owner picker) is a cell of that row like a typed one: the row deleted
// before a save takes it along, and Close VME asks nothing. The same choice on a stored lot
// is a change to save.
TEST_F(ChangeMarksOnDemo, AChoiceForANewLotGoesWithTheLot) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    const int vme = form->ActiveVME()->ID();
    const int lots = form->Kavels().Count();
    enum TWay { TypePicker, TypeList, OwnerPicker };
    // The column reached by Tab from the ID, then another value than the row's chosen.
    const auto choose = [this](TFormKavels& AKavels, TWay AWay) {
        TStringGrid* grid = AKavels.StringGrid;
        const int col = AWay == OwnerPicker ? KavelsGrid::cColEigenaarID : KavelsGrid::cColType;
        while (grid->Col() < col) {
            const int was = grid->Col();
            QTest::keyClick(GridKeyTarget(grid), Qt::Key_Tab);
            ASSERT_TRUE(Settled(&AKavels));
            ASSERT_GT(grid->Col(), was);
        }
        ASSERT_EQ(grid->Col(), col);
        const QString before = grid->Cells(col, grid->Row());
        // A picker's first row whose key is not the cell's, clicked and taken with Return.
        const auto pick = [&before](TFormBaseParent* APicker) {
            TStringGrid* rows = APicker->StringGrid;
            int row = rows->FixedRows();
            if (rows->Cells(1, row) == before) ++row;
            ASSERT_LT(row, rows->RowCount());
            ClickCell(rows, 1, row);
            QTest::keyClick(GridKeyTarget(rows), Qt::Key_Return);
        };
        if (AWay == TypePicker) {
            ASSERT_TRUE(AKavels.SpdBtnRubriek->isVisible());
            AnswerModal<TFormRubrieken>([&] { QTest::mouseClick(AKavels.SpdBtnRubriek, Qt::LeftButton); },
                                        [&](TFormRubrieken* APicker) { pick(APicker); });
        } else if (AWay == OwnerPicker) {
            AnswerModal<TFormBaseParent>(
                [&] { QTest::keyClick(GridKeyTarget(grid), Qt::Key_Down, Qt::ControlModifier); },
                [&](TFormBaseParent* APicker) { pick(APicker); });
        } else {
            QTest::keyClick(GridKeyTarget(grid), Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(Settled(&AKavels));
            QListWidget* listBox = AKavels.GridListBox();
            ASSERT_TRUE(listBox->isVisible());
            int item = 0;
            if (listBox->item(item)->text() == before) ++item;
            listBox->setCurrentRow(item);
            QTest::keyClick(listBox, Qt::Key_Return);
        }
        ASSERT_TRUE(Settled(&AKavels));
        EXPECT_NE(grid->Cells(col, grid->Row()), before);
        EXPECT_FALSE(grid->Cells(col, grid->Row()).isEmpty());
    };
    for (const TWay way : {TypePicker, TypeList, OwnerPicker}) {
        SCOPED_TRACE(way == TypePicker ? "the type picker"
                     : way == TypeList ? "the type list"
                                       : "the owner picker");
        Messages.Clear();
        auto* kavels = Open<TFormKavels>(*form, "Kavels1Click");
        ASSERT_NE(kavels, nullptr);
        QTest::mouseClick(kavels->spdbtn_AddLine, Qt::LeftButton);
        ASSERT_TRUE(Settled(kavels));
        QTest::keyClicks(GridKeyTarget(kavels->StringGrid), QStringLiteral("A099"));
        if (way == OwnerPicker) {
            // The columns before the owner's filled as a user types them.
            QTest::keyClick(GridKeyTarget(kavels->StringGrid), Qt::Key_Tab);
            QTest::keyClicks(GridKeyTarget(kavels->StringGrid), form->Rubrieken().Strings(0));
            QTest::keyClick(GridKeyTarget(kavels->StringGrid), Qt::Key_Tab);
            QTest::keyClicks(GridKeyTarget(kavels->StringGrid), QStringLiteral("100"));
            ASSERT_TRUE(Settled(kavels));
        }
        choose(*kavels, way);
        EXPECT_TRUE(kavels->DataChanged());
        DeleteRow(*kavels);
        EXPECT_FALSE(kavels->DataChanged());
        EXPECT_EQ(form->Kavels().Count(), lots);
        EXPECT_FALSE(CloseVMEAsks(*form)) << Flags(*form);
        form->OpenVME(vme);
        Settle();
        // On a stored lot the same choice is a change.
        Messages.Clear();
        kavels = Open<TFormKavels>(*form, "Kavels1Click");
        ASSERT_NE(kavels, nullptr);
        QTest::mouseClick(kavels->spdBtnCanEdit, Qt::LeftButton);
        ASSERT_TRUE(kavels->StringGridInEditMode());
        ASSERT_TRUE(kavels->StringGrid->SetCurrentCell(KavelsGrid::cColID, kavels->StringGrid->FixedRows()));
        ASSERT_TRUE(Settled(kavels));
        choose(*kavels, way);
        QTest::keyClick(GridKeyTarget(kavels->StringGrid), Qt::Key_Return);
        ASSERT_TRUE(Settled(kavels));
        EXPECT_TRUE(kavels->DataChanged());
        EXPECT_TRUE(CloseVMEAsks(*form)) << Flags(*form);
        form->OpenVME(vme);
        Settle();
    }
    Messages.Clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
}

// A register cell typed over and saved with Ctrl+S while its editor is still open: Escape
// then gives back what was saved, not the text before the typing, and raises no mark of
// the changes saved; Close VME asks nothing, and the association opened again shows the
// typed text. A change typed after the save is still asked for.
struct TSavedCell {
    const char* Command;
    int Col;
    const char* Typed;
    const char* TypedAfter;
};

TEST_F(ChangeMarksOnDemo, EscapeAfterASaveGivesBackWhatWasSaved) {
    MakeDemo();
    const TSavedCell cases[] = {
        {"Eigenaars1Click", 2, "Bewaard Eigenaar", "Later Eigenaar"},
        {"Leveranciers2Click", 2, "BEWAARD", "LATER"},
        {"Kavels1Click", 6, "77", "78"},
        {"Rubrieken1Click", 1, "Bewaarde Soort", "Latere Soort"},
        {"KostKlasse1Click", 2, "1170", "1171"},
        {"Rekeningstelsel1Click", 2, "Bewaarde Rekening", "Latere Rekening"},
    };
    std::unique_ptr<TFormMain> form = Start();
    const int vme = form->ActiveVME()->ID();
    for (const TSavedCell& c : cases) {
        SCOPED_TRACE(c.Command);
        Messages.Clear();
        auto* docked = Open<TFormBaseParent>(*form, c.Command);
        ASSERT_NE(docked, nullptr);
        TStringGrid* grid = docked->StringGrid;
        const int row = grid->FixedRows();
        const QString key = grid->Cells(docked->GridIDCol(), row);
        TypeInGridCell(*docked, c.Col, row, QString::fromLatin1(c.Typed));
        ASSERT_TRUE(grid->EditorMode());
        PressCtrlS(*form);
        ASSERT_TRUE(Settled(docked));
        EXPECT_FALSE(docked->DataChanged());
        EXPECT_TRUE(form->SaveOptions().IsEmpty()) << Flags(*form);
        const QString saved = grid->Cells(c.Col, row);
        QTest::keyClick(GridKeyTarget(grid), Qt::Key_Escape);
        ASSERT_TRUE(Settled(docked));
        EXPECT_EQ(grid->Cells(c.Col, row), saved);
        EXPECT_FALSE(docked->DataChanged());
        EXPECT_FALSE(CloseVMEAsks(*form)) << Flags(*form);
        form->OpenVME(vme);
        Settle();
        Messages.Clear();
        docked = Open<TFormBaseParent>(*form, c.Command);
        ASSERT_NE(docked, nullptr);
        grid = docked->StringGrid;
        int at = grid->FixedRows();
        while (at < grid->RowCount() && grid->Cells(c.Col, at) != saved)
            ++at;
        ASSERT_LT(at, grid->RowCount()) << saved.toStdString();
        if (docked->GridIDCol() != c.Col) {
            EXPECT_EQ(grid->Cells(docked->GridIDCol(), at), key);
        }
        // A change typed now is one.
        TypeInGridCell(*docked, c.Col, at, QString::fromLatin1(c.TypedAfter));
        QTest::keyClick(GridKeyTarget(grid), Qt::Key_Return);
        ASSERT_TRUE(Settled(docked));
        EXPECT_TRUE(CloseVMEAsks(*form)) << Flags(*form);
        form->OpenVME(vme);
        Settle();
    }
    Messages.Clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
}

// A new owner typed and taken (ID, Tab, name, Return), a cell of his row opened, Ctrl+S,
// then Escape on that cell: the mark the new owner raised was saved with him and does not
// come back; Close VME asks nothing, and the owner is on disk.
TEST_F(ChangeMarksOnDemo, EscapeAfterASaveBringsBackNoMarkOfANewRecordSaved) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    const int vme = form->ActiveVME()->ID();
    Messages.Clear();
    auto* list = Open<TFormEigenaars>(*form, "Eigenaars1Click");
    ASSERT_NE(list, nullptr);
    TStringGrid* grid = list->StringGrid;
    QTest::mouseClick(list->spdbtn_AddLine, Qt::LeftButton);
    ASSERT_TRUE(Settled(list));
    QTest::keyClicks(GridKeyTarget(grid), QStringLiteral("E901"));
    QTest::keyClick(GridKeyTarget(grid), Qt::Key_Tab);
    QTest::keyClicks(GridKeyTarget(grid), QStringLiteral("Nog Een Eigenaar"));
    QTest::keyClick(GridKeyTarget(grid), Qt::Key_Return);
    ASSERT_TRUE(Settled(list));
    ASSERT_NE(form->Eigenaars().Owner(QStringLiteral("E901")), nullptr) << Texts().join('\n').toStdString();
    ASSERT_TRUE(list->DataChanged());
    ClickCell(grid, 3, grid->Row());
    ASSERT_TRUE(Settled(list));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, GridCellAt(grid, 3, grid->Row()));
    ASSERT_TRUE(Settled(list));
    PressCtrlS(*form);
    ASSERT_TRUE(Settled(list));
    EXPECT_FALSE(list->DataChanged());
    QTest::keyClick(GridKeyTarget(grid), Qt::Key_Escape);
    ASSERT_TRUE(Settled(list));
    EXPECT_FALSE(list->DataChanged());
    EXPECT_FALSE(CloseVMEAsks(*form)) << Flags(*form);
    form->OpenVME(vme);
    Settle();
    ASSERT_NE(form->Eigenaars().Owner(QStringLiteral("E901")), nullptr);
    EXPECT_EQ(form->Eigenaars().Owner(QStringLiteral("E901"))->Titel(), QStringLiteral("Nog Een Eigenaar"));
    Messages.Clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
}
// A cost class moved down and back up again is no change: nothing is marked and closing the
// association asks nothing. Moved down only, the new order is marked for the lots and the
// invoices, whose columns follow it.
TEST_F(ChangeMarksOnDemo, ACostClassMovedAndMovedBackIsNoChange) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    const int vme = form->ActiveVME()->ID();
    for (const bool back : {true, false}) {
        SCOPED_TRACE(back ? "moved down and up" : "moved down");
        QStringList before;
        for (int i = 0; i < form->KostKlassen().Count(); ++i)
            before << form->KostKlassen().KostKlasse(i)->Naam();
        auto* classes = Open<TFormKostKlassen>(*form, "KostKlasse1Click");
        ASSERT_NE(classes, nullptr);
        TStringGrid* grid = classes->StringGrid;
        // The first class that can move: the first row below the two fixed ones.
        const int row = grid->FixedRows() + 2;
        ASSERT_LT(row + 1, grid->RowCount()) << "no two variable classes in the demo";
        ClickCell(grid, 1, row);
        ASSERT_TRUE(Settled(classes));
        QTest::mouseClick(classes->SpdBtnDown, Qt::LeftButton);
        ASSERT_TRUE(Settled(classes));
        if (back) {
            QTest::mouseClick(classes->spdBtnUp, Qt::LeftButton);
            ASSERT_TRUE(Settled(classes));
        }
        CloseDockedForm(*form);
        QStringList after;
        for (int i = 0; i < form->KostKlassen().Count(); ++i)
            after << form->KostKlassen().KostKlasse(i)->Naam();
        EXPECT_EQ(after == before, back);
        EXPECT_EQ(form->SaveOptions().IsEmpty(), back) << Flags(*form);
        EXPECT_EQ(CloseVMEAsks(*form), !back) << Flags(*form);
        form->OpenVME(vme);
        Settle();
    }
    Messages.Clear();
    EXPECT_TRUE(form->close());
}

// A blank row opened with the arrow down from the last owner and left blank while a dialog
// of the main window comes and goes changes no owner: nothing is marked for saving.
TEST_F(ChangeMarksOnDemo, ABlankOwnerRowLeftOpenForADialogMarksNothing) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    auto* owners = Open<TFormEigenaars>(*form, "Eigenaars1Click");
    ASSERT_NE(owners, nullptr);
    TStringGrid* grid = owners->StringGrid;
    const int rows = grid->RowCount();
    TypeInGridCell(*owners, 2, rows - 1, QString());
    QTest::keyClick(GridKeyTarget(grid), Qt::Key_Escape);
    ASSERT_TRUE(Settled(owners));
    QTest::keyClick(GridKeyTarget(grid), Qt::Key_Down);
    ASSERT_TRUE(Settled(owners));
    ASSERT_EQ(grid->RowCount(), rows + 1) << "Down from the last row opened no row";
    form->RunDialog = [](QDialog&) { return int(QDialog::Rejected); };
    Messages.Clear();
    form->MenuAction(QStringLiteral("mnu_VerkoopKavelClick"))->trigger();
    Settle();
    EXPECT_TRUE(form->SaveOptions().IsEmpty()) << Flags(*form);
    EXPECT_FALSE(CloseVMEAsks(*form)) << Flags(*form);
}

// A whole number a register stores as 0 whether its cell reads "0" or nothing (a lot's key, an
// account's type): the one typed over the other, and Return, is no
// change, and Close VME asks nothing. Another number typed there still is one.
struct TZeroCell {
    const char* Command;
    int Col;
};

// An owner's name cell opened and left with Return is no change: an owner without a full name keeps it empty
// (only a new owner's full name starts as the name typed), nothing is marked and the workbook keeps every
// owner as he was.
TEST_F(ChangeMarksOnDemo, AnOwnersNameOpenedAndLeftChangesNoOwner) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    const int vme = form->ActiveVME()->ID();
    std::map<QString, QString> before;
    for (int i = 0; i < form->Eigenaars().Count(); ++i)
        before[form->Eigenaars().Eigenaar(i)->ID()] = form->Eigenaars().Eigenaar(i)->Lasthebber();
    ASSERT_TRUE(std::any_of(before.begin(), before.end(), [](const auto& AOwner) {
        return AOwner.second.isEmpty();
    })) << "no owner without a full name in the demo";
    Messages.Clear();
    auto* list = Open<TFormEigenaars>(*form, "Eigenaars1Click");
    ASSERT_NE(list, nullptr);
    TStringGrid* grid = list->StringGrid;
    for (int row = grid->FixedRows(); row < grid->RowCount(); ++row) {
        SCOPED_TRACE(grid->Cells(1, row).toStdString());
        TypeInGridCell(*list, 2, row, QString());
        QTest::keyClick(GridKeyTarget(grid), Qt::Key_Return);
        ASSERT_TRUE(Settled(list));
        EXPECT_FALSE(list->DataChanged());
    }
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
    for (const auto& [id, lasthebber] : before) {
        const TEigenaar* owner = form->Eigenaars().Owner(id);
        ASSERT_NE(owner, nullptr) << id.toStdString();
        EXPECT_EQ(owner->Lasthebber(), lasthebber) << id.toStdString();
    }
    EXPECT_FALSE(CloseVMEAsks(*form)) << Flags(*form);
    form->OpenVME(vme);
    Settle();
    for (const auto& [id, lasthebber] : before)
        EXPECT_EQ(form->Eigenaars().Owner(id)->Lasthebber(), lasthebber) << id.toStdString();
    Messages.Clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
}

TEST_F(ChangeMarksOnDemo, AZeroTypedOverAnEmptyWholeNumberIsNoChange) {
    MakeDemo();
    const TZeroCell cases[] = {
        {"Rekeningstelsel1Click", 3},
        {"Kavels1Click", KavelsGrid::cColKK1},
    };
    std::unique_ptr<TFormMain> form = Start();
    const int vme = form->ActiveVME()->ID();
    for (const TZeroCell& c : cases) {
        SCOPED_TRACE(c.Command);
        for (const bool change : {false, true}) {
            SCOPED_TRACE(change ? "another number" : "0 for nothing, or nothing for 0");
            Messages.Clear();
            auto* docked = Open<TFormBaseParent>(*form, c.Command);
            ASSERT_NE(docked, nullptr);
            TStringGrid* grid = docked->StringGrid;
            int row = grid->FixedRows();
            while (row < grid->RowCount() && !grid->Cells(c.Col, row).isEmpty() &&
                   grid->Cells(c.Col, row) != "0")
                ++row;
            ASSERT_LT(row, grid->RowCount()) << "no cell of 0 in the demo";
            const QString before = grid->Cells(c.Col, row);
            // The editor opens with its text selected: Delete empties it, a key replaces it.
            TypeInGridCell(*docked, c.Col, row,
                           change             ? QStringLiteral("1")
                           : before.isEmpty() ? QStringLiteral("0")
                                              : QString());
            if (!change && !before.isEmpty()) {
                QTest::keyClick(grid->InplaceEditor(), Qt::Key_Delete);
                ASSERT_TRUE(grid->InplaceEditor()->text().isEmpty());
            }
            QTest::keyClick(GridKeyTarget(grid), Qt::Key_Return);
            ASSERT_TRUE(Settled(docked));
            EXPECT_EQ(docked->DataChanged(), change);
            EXPECT_EQ(CloseVMEAsks(*form), change) << Flags(*form);
            form->OpenVME(vme);
            Settle();
        }
    }
    Messages.Clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
}
} // namespace

namespace {
// One cell of the chart's row typed the way a user types it: double-clicked open, its text
// selected and typed over (or deleted), then left with Return; or the typing abandoned with
// Escape.
struct TMARTyping {
    int Col;                     // 1 account number, 2 description, 3 type
    const char* Typed;           // nullptr: Escape, until the grid is out of edit mode
    const char* Refusal;         // what the program says of it; nullptr: nothing
    const char* Shown = nullptr; // what the cell shows after the refusal; nullptr: not judged
    bool InBar = false;          // typed over in the cell-text bar above the grid instead
};
} // namespace

// Typing that a refusal or the user took back, or that came back to what the chart held,
// is no change of the chart: after closing the form no save flag is up, the grid and the
// chart are as they were and Close VME asks nothing. A type of more digits than any integer
// holds is refused as any type out of range, never taken as 0. A real change of a description is
// marked, saved by Save All and read back from tbl_MAR and after a restart.
TEST_F(ChangeMarksOnDemo, TypingTheChartBackToWhatItHeldLeavesNothingToSave) {
    struct TCase {
        const char* What;
        const char* Account;
        std::vector<TMARTyping> Typing;
        bool Marked;
        const char* Omschrijving; // stored afterwards
        const char* Type;
    };
    const char* const range = "is geen geldig rekeningtype (0 tot 255)";
    const std::vector<TCase> cases = {
        {"a refused type, then Escape",
         "600100",
         {{3, "300", range}, {3, nullptr, nullptr}},
         false,
         "Rekening 600100",
         "0"},
        {"a type of more digits than any integer holds, then Escape",
         "600900",
         {{3, "99531073139202596099308", range}, {3, nullptr, nullptr}},
         false,
         "Rekening 600900",
         "0"},
        {"a refused type typed back to what it held",
         "600300",
         {{3, "300", range}, {3, "0", nullptr}},
         false,
         "Rekening 600300",
         "0"},
        {"a type changed and typed back",
         "600400",
         {{3, "7", nullptr}, {3, "0", nullptr}},
         false,
         "Rekening 600400",
         "0"},
        {"a description changed and typed back",
         "600500",
         {{2, "Huur", nullptr}, {2, "Rekening 600500", nullptr}},
         false,
         "Rekening 600500",
         "0"},
        {"a description typed over in the cell-text bar and back",
         "600700",
         {{2, "Huur", nullptr, nullptr, true}, {2, "Rekening 600700", nullptr, nullptr, true}},
         false,
         "Rekening 600700",
         "0"},
        // (Account 600200 is booked on: its number stays, and the cell shows it again.)
        {"a used account's number deleted, then typed over",
         "600200",
         {{1, "", "kan niet gewijzigd of verwijderd worden", "600200"},
          {1, "21/2/2025", "kan niet gewijzigd of verwijderd worden", "600200"}},
         false,
         "Rekening 600200",
         "0"},
        {"a description changed", "600600", {{2, "Huur kantoor", nullptr}}, true, "Huur kantoor", "0"},
    };
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    Messages.Clear();
    const int accounts = form->MARList().Count();
    const auto rowOf = [](const TStringGrid* AGrid, const QString& AAccount) {
        for (int r = AGrid->FixedRows(); r < AGrid->RowCount(); ++r) {
            if (AGrid->Cells(1, r) == AAccount) return r;
        }
        return -1;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        auto* docked = Open<TFormBaseParent>(*form, "Rekeningstelsel1Click");
        ASSERT_NE(docked, nullptr);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        TStringGrid* grid = docked->StringGrid;
        grid->setFocus();
        const int row = rowOf(grid, QLatin1String(c.Account));
        ASSERT_GE(row, grid->FixedRows());
        const QStringList shown = grid->RowTexts(row);
        for (const TMARTyping& t : c.Typing) {
            Messages.Clear();
            if (!t.Typed) {
                for (int i = 0; i < 2 && docked->StringGridInEditMode(); ++i) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                    ASSERT_TRUE(Settled(docked));
                }
                EXPECT_EQ(grid->RowTexts(row), shown) << "Escape";
                continue;
            }
            if (t.InBar) {
                if (grid->Col() != t.Col || grid->Row() != row) {
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, GridCellAt(grid, t.Col, row));
                    ASSERT_TRUE(Settled(docked));
                }
                QTest::mouseClick(docked->edSelection, Qt::LeftButton);
                QTest::keyClick(docked->edSelection, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(docked->edSelection, QLatin1String(t.Typed));
                ASSERT_TRUE(Settled(docked));
                EXPECT_TRUE(Texts().isEmpty()) << t.Typed << ": " << Texts().join('\n').toStdString();
                EXPECT_EQ(grid->Cells(t.Col, row), QLatin1String(t.Typed));
                continue;
            }
            if (grid->EditorMode() && grid->Col() == t.Col && grid->Row() == row) {
                // (The cell a refusal kept open: the user clicks into it.)
                QTest::mouseClick(grid->InplaceEditor(), Qt::LeftButton);
            } else {
                const QPoint at = GridCellAt(grid, t.Col, row);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            }
            ASSERT_TRUE(Settled(docked));
            ASSERT_TRUE(grid->EditorMode() && grid->Col() == t.Col && grid->Row() == row);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            if (*t.Typed) {
                QTest::keyClicks(QApplication::focusWidget(), QLatin1String(t.Typed));
            } else {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            ASSERT_TRUE(Settled(docked));
            if (t.Refusal) {
                EXPECT_TRUE(Texts().join('\n').contains(QLatin1String(t.Refusal)))
                    << Texts().join('\n').toStdString();
                if (t.Shown) {
                    EXPECT_EQ(grid->Cells(t.Col, row), QLatin1String(t.Shown));
                }
            } else {
                EXPECT_TRUE(Texts().isEmpty()) << t.Typed << ": " << Texts().join('\n').toStdString();
                EXPECT_EQ(grid->Cells(t.Col, rowOf(grid, QLatin1String(c.Account))), QLatin1String(t.Typed));
            }
        }
        if (docked->StringGridInEditMode()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            ASSERT_TRUE(Settled(docked));
        }
        Messages.Clear();
        // The form closed as the user closes it; what it asks is answered yes.
        Messages.Answer(mrYes);
        form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
        Settle();
        EXPECT_EQ(form->CurrentForm(), nullptr) << Texts().join('\n').toStdString();
        EXPECT_EQ(form->SaveOptions().Contains(soMAR), c.Marked) << Flags(*form);
        const TMAR* mar = form->MARList().MAR(QLatin1String(c.Account));
        ASSERT_NE(mar, nullptr);
        EXPECT_EQ(mar->Omschrijving(), QLatin1String(c.Omschrijving));
        EXPECT_EQ(QString::number(mar->RekeningType()), QLatin1String(c.Type));
    }
    EXPECT_EQ(form->MARList().Count(), accounts);
    SaveAndClose(std::move(form));
    const QJsonObject tables = SavedTables();
    form = Start();
    Messages.Clear();
    auto* docked = Open<TFormBaseParent>(*form, "Rekeningstelsel1Click");
    ASSERT_NE(docked, nullptr);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        QStringList saved;
        for (const QJsonValue r : tables["tbl_MAR"].toObject()["rows"].toArray()) {
            if (r.toArray().at(0).toVariant().toString() == QLatin1String(c.Account)) {
                saved << r.toArray().at(1).toVariant().toString() + '|' +
                             r.toArray().at(2).toVariant().toString();
            }
        }
        EXPECT_EQ(saved, QStringList{QLatin1String(c.Omschrijving) + '|' + QLatin1String(c.Type)})
            << "tbl_MAR";
        const int row = rowOf(docked->StringGrid, QLatin1String(c.Account));
        ASSERT_GE(row, 1);
        EXPECT_EQ(docked->StringGrid->Cells(2, row), QLatin1String(c.Omschrijving)) << "after the restart";
        EXPECT_EQ(docked->StringGrid->Cells(3, row), QLatin1String(c.Type)) << "after the restart";
    }
    Messages.Clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
}
