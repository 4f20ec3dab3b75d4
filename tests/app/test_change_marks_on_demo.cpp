// What a user leaves unchanged is not marked for saving: docking a form, looking through
// its rows and leaving it again raises no save flag, and the program closes without asking.
// And a form's panes follow the row the user clicks.
#include "DockingCommands.h"
#include "Form_Eigenaars.h"
#include "Form_VerkoopHistoriek.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_MainTexts.h"
#include "Unit_StringGrid.h"
#include "Unit_VerkoopDetails.h"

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
