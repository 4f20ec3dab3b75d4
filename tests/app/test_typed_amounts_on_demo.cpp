// An amount typed into a grid cell is what the program keeps, however the user leaves the
// cell: Return, Tab, or a click on another cell. Every grid of the real main window that
// takes a typed amount, each confirmed as the user confirms it, saved with Save All, read
// back after a restart and from the saved workbook by an independent reader.
#include "Form_Facturen.h"
#include "Form_FactuurVerdeling.h"
#include "Form_GarantieFonds.h"
#include "Form_Kavels.h"
#include "Form_OpeningNieuwBoekjaar.h"
#include "Form_Opvraging.h"
#include "Form_Verdeling.h"
#include "LeaveCell.h"
#include "Money.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_StringGrid.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {
class TypedAmountsOnDemo : public ProgramOnDemo {
protected:
    static QPoint CellPoint(TStringGrid* AGrid, int ACol, int ARow) {
        const QRect cell = AGrid->CellRect(ACol, ARow);
        EXPECT_FALSE(cell.isEmpty()) << ACol << ',' << ARow;
        return cell.center() - AGrid->viewport()->pos();
    }
    // A click where the user clicks: on the cell's editor when it stands there.
    static void ClickCell(TStringGrid* AGrid, int ACol, int ARow) {
        AGrid->scrollTo(AGrid->model()->index(ARow - AGrid->FixedRows(), ACol - AGrid->FixedCols()));
        const QPoint at = CellPoint(AGrid, ACol, ARow);
        QWidget* on = AGrid->viewport()->childAt(at);
        if (on && on->isVisible()) {
            QTest::mouseClick(on, Qt::LeftButton, {}, on->mapFrom(AGrid->viewport(), at));
        } else {
            QTest::mouseClick(AGrid->viewport(), Qt::LeftButton, {}, at);
        }
        Settle();
    }
    // AText typed into cell (ACol, ARow) of AGrid after a click on it, then the cell left as
    // ALeave says; a click elsewhere lands on (AOtherCol, AOtherRow).
    static void TypeAndLeave(TStringGrid* AGrid, int ACol, int ARow, const QString& AText, TLeaveCell ALeave,
                             int AOtherCol, int AOtherRow) {
        ClickCell(AGrid, ACol, ARow);
        ASSERT_EQ(AGrid->Col(), ACol);
        ASSERT_EQ(AGrid->Row(), ARow);
        if (AGrid->EditorMode()) {
            AGrid->InplaceEditor()->selectAll();
        }
        // Each key to the widget that has the focus: the first opens the editor, which takes the rest.
        for (const QChar ch : AText) {
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        }
        Settle();
        switch (ALeave) {
        case TLeaveCell::Return:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            break;
        case TLeaveCell::Tab:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            break;
        case TLeaveCell::Click:
            ClickCell(AGrid, AOtherCol, AOtherRow);
            break;
        }
        Settle();
    }
    static int OwnerRow(const TFormVerdeling& ASplit, const QString& AID) {
        for (int r = 1; r <= ASplit.DataRowCount(); ++r) {
            if (ASplit.getEigenaarID(r) == AID) {
                return r;
            }
        }
        return -1;
    }
    static int RowWith(const TStringGrid* AGrid, int ACol, const QString& AText) {
        for (int r = AGrid->FixedRows(); r < AGrid->RowCount(); ++r) {
            if (AGrid->Cells(ACol, r) == AText) {
                return r;
            }
        }
        return -1;
    }
    // The owner split of a command: AAmount asked and spread by the key; E002's share typed
    // 100 higher and E003's 100 lower, so that the rows still add up, each cell left as ALeave
    // says; confirmed with "Bekrachtigen". AE002: E002's share typed.
    std::function<int(QDialog&)> SplitOnE002(const QString& AAmount, TLeaveCell ALeave, Currency& AE002,
                                             bool& AConfirmed) {
        return [=, &AE002, &AConfirmed](QDialog& ADialog) {
            auto* split = qobject_cast<TFormVerdeling*>(&ADialog);
            if (!split) {
                ADD_FAILURE() << "no owner split";
                return int(QDialog::Rejected);
            }
            split->show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(split));
            Settle();
            QTest::mouseClick(split->edBedrag, Qt::LeftButton);
            split->edBedrag->selectAll();
            QTest::keyClicks(split->edBedrag, AAmount);
            const int e2 = OwnerRow(*split, QStringLiteral("E002"));
            const int e3 = OwnerRow(*split, QStringLiteral("E003"));
            EXPECT_GT(e2, 0);
            EXPECT_GT(e3, 0);
            if (e2 > 0 && e3 > 0) {
                // Leaving the amount field spreads it: the shares are read once it is left.
                ClickCell(split->StringGrid, TFormVerdeling::cColEigenaar, e2);
                AE002 = split->getVerdeling(e2) + Euros(100);
                const Currency e3Share = split->getVerdeling(e3) - Euros(100);
                const int other = OwnerRow(*split, QStringLiteral("E001"));
                TypeAndLeave(split->StringGrid, TFormVerdeling::cColBedrag, e2, BedragToEditStr(AE002),
                             ALeave, TFormVerdeling::cColBedrag, other);
                TypeAndLeave(split->StringGrid, TFormVerdeling::cColBedrag, e3, BedragToEditStr(e3Share),
                             ALeave, TFormVerdeling::cColBedrag, other);
                EXPECT_EQ(split->getVerdeling(e2), AE002);
            }
            AConfirmed = split->BitBtnBekrachtigen->isEnabled();
            QTest::mouseClick(split->BitBtnBekrachtigen, Qt::LeftButton);
            if (split->isVisible()) {
                split->reject();
            }
            return split->result();
        };
    }
    // A cell of the saved main data's table ATable, in the row whose first cell is AKey, as
    // the independent reader reads it; ACol by its title.
    Currency SavedAmount(const QString& ATable, const QString& AKey, const QString& ACol) {
        const QJsonObject table = SavedTables()[ATable].toObject();
        const int col = table["header"].toArray().toVariantList().indexOf(ACol);
        EXPECT_GE(col, 0) << ATable.toStdString() << " has no " << ACol.toStdString();
        for (const QJsonValue r : table["rows"].toArray()) {
            if (col >= 0 && r.toArray().at(0).toVariant().toString() == AKey) {
                return Currency::FromCents(qRound64(r.toArray().at(col).toDouble() * 100));
            }
        }
        return Currency::FromInt(-999999);
    }
};

// One grid that takes a typed amount: how the user gets there, types in it and confirms
// (answering what the registers should hold), what the registers hold, what the saved
// workbook holds.
struct TAmountGrid {
    const char* Name;
    std::function<Currency(TFormMain&, TLeaveCell)> Type;
    std::function<Currency(TFormMain&)> Stored;
    std::function<Currency()> OnDisk;
};
} // namespace

TEST_F(TypedAmountsOnDemo, EveryGridKeepsTheAmountTypedHoweverTheCellIsLeft) {
    const auto ownerSplit = [this](const char* ACommand,
                                   std::function<QToolButton*(TFormBaseParent*)> AButton, bool ANegative) {
        return [=, this](TFormMain& AForm, TLeaveCell ALeave) {
            TFormBaseParent* docked = Open<TFormBaseParent>(AForm, ACommand);
            EXPECT_NE(docked, nullptr);
            if (!docked) return Currency();
            // A new call comes after every call of the year is settled or cleared.
            if (auto* calls = qobject_cast<TFormOpvraging*>(docked)) {
                Messages.Answer(mrYes);
                QTest::mouseClick(calls->spdbtnClearAll, Qt::LeftButton);
                Messages.Clear();
            }
            bool confirmed = false;
            Currency typed;
            AForm.RunDialog = SplitOnE002(QStringLiteral("1500"), ALeave, typed, confirmed);
            QTest::mouseClick(AButton(docked), Qt::LeftButton);
            EXPECT_TRUE(confirmed);
            return ANegative ? -typed : typed;
        };
    };
    const QString e2 = QStringLiteral("E002");
    const std::vector<TAmountGrid> grids = {
        {"Nieuwe Opvraging",
         ownerSplit(
             "Opvraging1Click",
             [](TFormBaseParent* AForm) { return static_cast<TFormOpvraging*>(AForm)->spdbtnNewOpvraging; },
             true),
         [=](TFormMain& AForm) { return AForm.Eigenaars().Owner(e2)->Opvraging().Opvraging(); },
         [=, this] { return SavedAmount(QStringLiteral("tbl_Opvraging"), e2, QStringLiteral("Opvraging")); }},
        {"Garantiefonds instellen",
         ownerSplit(
             "mnuGarantiefondsClick", [](TFormBaseParent* AForm) { return AForm->spdbtn_AddLine; }, false),
         [=](TFormMain& AForm) { return AForm.Eigenaars().Owner(e2)->GarantieFonds(); },
         [=, this] {
             return SavedAmount(QStringLiteral("tbl_Opvraging"), e2, QStringLiteral("Garantiefonds"));
         }},
        {"Facturen > Verdeling",
         [this](TFormMain& AForm, TLeaveCell ALeave) {
             auto* list = Open<TFormFacturen>(AForm, "mnu_FacturenClick");
             EXPECT_NE(list, nullptr);
             if (!list) return Currency();
             int row = -1;
             for (int r = 1; r < list->StringGrid->RowCount() && row < 0; ++r) {
                 if (list->InvoiceOfRow(r) &&
                     list->InvoiceOfRow(r)->FactuurID() == QLatin1String("F20250003")) {
                     row = r;
                 }
             }
             EXPECT_GT(row, 0);
             ClickCell(list->StringGrid, 2, row);
             Currency typed;
             list->RunVerdelingDialog = [&](TFormFactuurVerdeling& ASplit) {
                 ASplit.show();
                 EXPECT_TRUE(QTest::qWaitForWindowActive(&ASplit));
                 TStringGrid* grid = ASplit.StringGridKlassen;
                 typed = ASplit.Model().Klassen()[0].Bedrag + Euros(100);
                 TypeAndLeave(grid, grid->ColCount() - 1, 1, BedragToEditStr(typed), ALeave,
                              grid->ColCount() - 1, 2);
                 // A hundred more than the invoice: stored on the user's word.
                 Messages.Answer(mrYes);
                 QTest::mouseClick(ASplit.BitBtnBekrachtigen, Qt::LeftButton);
                 Messages.Clear();
                 return ASplit.result() == QDialog::Accepted ? mrOk : mrCancel;
             };
             QTest::mouseClick(list->btnVerdeling, Qt::LeftButton);
             return typed;
         },
         [](TFormMain& AForm) {
             return AForm.Facturen().Invoice(QStringLiteral("F20250003"))->KostVerdeling()[0];
         },
         [this] {
             return SavedAmount(QStringLiteral("tbl_Facturen"), QStringLiteral("F20250003"),
                                QStringLiteral("Algemeen"));
         }},
        {"Fiches > Kavels",
         [this](TFormMain& AForm, TLeaveCell ALeave) {
             auto* lots = Open<TFormBaseParent>(AForm, "Kavels1Click");
             EXPECT_NE(lots, nullptr);
             if (!lots) return Currency();
             TStringGrid* grid = lots->StringGrid;
             const int row = RowWith(grid, 1, QStringLiteral("A001"));
             EXPECT_GT(row, 0);
             QTest::mouseClick(lots->spdBtnCanEdit, Qt::LeftButton);
             EXPECT_TRUE(Settled(lots));
             TypeAndLeave(grid, 3, row, QStringLiteral("123"), ALeave, 3, row + 1);
             EXPECT_TRUE(Settled(lots));
             return Currency::FromInt(123);
         },
         [](TFormMain& AForm) {
             return Currency::FromInt(
                 static_cast<int>(AForm.Kavels().Kavel(QStringLiteral("A001"))->KostSleutel(0)));
         },
         [this] {
             return SavedAmount(QStringLiteral("tbl_Kavels"), QStringLiteral("A001"),
                                QStringLiteral("Algemeen"));
         }},
    };
    for (const TAmountGrid& grid : grids) {
        for (const TLeaveCell leave : {TLeaveCell::Return, TLeaveCell::Tab, TLeaveCell::Click}) {
            SCOPED_TRACE(std::string(grid.Name) + ", " + LeaveName(leave));
            QTemporaryDir root;
            ASSERT_TRUE(Install.Make(root.path()));
            Database = Install.Database;
            MainData = Database + QStringLiteral("/VME Residentie Zonneweg/20250101-20251231/"
                                                 "DB_MainData_2025010120251231.xlsx");
            Currency expected;
            {
                std::unique_ptr<TFormMain> form = Start();
                Messages.Clear();
                expected = grid.Type(*form, leave);
                form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
                Settle();
                EXPECT_TRUE(form->SaveOptions().IsEmpty());
                Messages.Clear();
                Messages.Answer(mrNo);
                EXPECT_TRUE(form->close());
            }
            EXPECT_EQ(grid.OnDisk(), expected);
            std::unique_ptr<TFormMain> form = Start();
            EXPECT_EQ(grid.Stored(*form), expected) << "after the restart";
            Messages.Answer(mrNo);
            EXPECT_TRUE(form->close());
        }
    }
}
