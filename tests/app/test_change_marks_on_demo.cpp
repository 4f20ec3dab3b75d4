// What a user leaves unchanged is not marked for saving: docking a form, looking through
// its rows and leaving it again raises no save flag, and the program closes without asking.
// And a form's panes follow the row the user clicks.
#include "DockingCommands.h"
#include "Form_Eigenaars.h"
#include "Form_VerkoopHistoriek.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_MAR.h"
#include "Unit_MainTexts.h"
#include "Unit_StringGrid.h"
#include "Unit_VerkoopDetails.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

namespace {
class ChangeMarksOnDemo : public ProgramOnDemo {
protected:
    // The names of the pending save flags, for a readable failure.
    static std::string Flags(const TFormMain& AForm) {
        return SaveOptionsText(AForm.SaveOptions()).toStdString();
    }
    // A click on the cell (ACol, ARow) of AGrid.
    static void ClickCell(TStringGrid* AGrid, int ACol, int ARow) {
        const QRect cell = AGrid->CellRect(ACol, ARow);
        ASSERT_FALSE(cell.isEmpty()) << ACol << ',' << ARow;
        QTest::mouseClick(AGrid->viewport(), Qt::LeftButton, {}, cell.center() - AGrid->viewport()->pos());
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
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                      grid->CellRect(t.Col, row).center() - grid->viewport()->pos());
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
                const QPoint at = grid->CellRect(t.Col, row).center() - grid->viewport()->pos();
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
