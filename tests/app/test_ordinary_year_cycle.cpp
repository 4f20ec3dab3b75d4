#include "Form_GarantieFonds.h"
#include "Form_OpeningNieuwBoekjaar.h"
#include "Form_VerkoopKavel.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_StringGrid.h"

#include <QAction>
#include <QDateEdit>
#include <QJsonArray>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {
// The demo association's year cycle, lot sales and funds worked as a user works them in
// the real main window.
class OrdinaryYearCycle : public ProgramOnDemo {
protected:
    // AText typed into cell (ACol, ARow) of the docked form's grid, the way a user types it:
    // edit mode on, the cell chosen, the old text selected and overtyped.
    static void TypeInCell(TFormBaseParent& AForm, int ACol, int ARow, const QString& AText) {
        if (!AForm.StringGridInEditMode()) AForm.spdBtnCanEdit->click();
        ASSERT_TRUE(AForm.StringGridInEditMode());
        TStringGrid* grid = AForm.StringGrid;
        grid->setFocus();
        ASSERT_TRUE(grid->SetCurrentCell(ACol, ARow));
        ASSERT_TRUE(Settled(&AForm));
        ASSERT_TRUE(grid->EditorMode());
        grid->InplaceEditor()->selectAll();
        QTest::keyClicks(grid->InplaceEditor(), AText);
        ASSERT_TRUE(Settled(&AForm));
    }
    // The row of owner AID in a grid whose column 1 holds the owners' IDs.
    static int YearCycleOwnerRow(const TStringGrid& AGrid, const QString& AID) {
        for (int r = 1; r < AGrid.RowCount(); ++r) {
            if (AGrid.Cells(1, r) == AID) return r;
        }
        return -1;
    }
    // A seller with two lots or more, a buyer and a third current owner, none a former one.
    void ThreeOwners(const TFormMain& AForm) {
        const TEigenaars& owners = AForm.Eigenaars();
        for (int i = 0; i < owners.Count(); ++i) {
            const TEigenaar& e = *owners.Eigenaar(i);
            if (e.IsExEigenaar()) continue;
            if (Seller.isEmpty() && e.GetSortedKavels().size() >= 2) {
                Seller = e.ID();
            } else if (Buyer.isEmpty()) {
                Buyer = e.ID();
            } else if (Third.isEmpty()) {
                Third = e.ID();
            }
        }
        ASSERT_FALSE(Seller.isEmpty());
        ASSERT_FALSE(Buyer.isEmpty());
        ASSERT_FALSE(Third.isEmpty());
    }
    // "Verkoop Kavel..." from the menu: the seller's last lot to the buyer on 1 July,
    // confirmed with Yes.
    void SellOneLot(TFormMain& AForm) {
        AForm.RunDialog = [this](QDialog& ADialog) {
            auto* sale = qobject_cast<TFormVerkoopKavel*>(&ADialog);
            if (!sale) {
                ADD_FAILURE() << "no sale dialog";
                return int(QDialog::Rejected);
            }
            sale->SetVerkoperID(Seller);
            sale->SetKoperID(Buyer);
            sale->DTP_Datum->setDate(QDate(2025, 7, 1));
            sale->CheckAll(false);
            sale->SetChecked(sale->GridKavels->rowCount() - 1, true);
            sale->show();
            Messages.Answer(mrYes);
            sale->btnBekrachtigenClick();
            return sale->result();
        };
        Messages.Clear();
        AForm.MenuAction(QStringLiteral("mnu_VerkoopKavelClick"))->trigger();
        EXPECT_TRUE(DockedSettled(AForm));
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_TRUE(Messages.Requests()[0].Text.startsWith(QStringLiteral("Kavel ")));
        Messages.Clear();
    }
    // The opening amount of owner AID in the saved payment overview, as openpyxl reads it.
    QString SavedOpeningRow(const QString& AID) {
        const QString overview = YearFile(QStringLiteral("DB_BetalingsOverzicht"));
        for (const QJsonValue table : PeerTables(overview, DefaultDataWorkbookPassword())) {
            if (table[QStringLiteral("sheet")].toString() == AID) {
                const QJsonArray first = table[QStringLiteral("rows")].toArray().first().toArray();
                return first[0].toString() == QLatin1String("DVO") ? QString::number(first[2].toDouble(), 'f', 2)
                                                                   : QStringLiteral("no opening row");
            }
        }
        return QString();
    }
    // The reserve fund of owner AID in the saved main data, as openpyxl reads it.
    QString SavedFund(const QString& AID) {
        for (const QJsonValue r : SavedTables()["tbl_Opvraging"].toObject()["rows"].toArray()) {
            const QJsonArray cells = r.toArray();
            if (cells[0].toString() == AID) return QString::number(cells[2].toDouble(), 'f', 2);
        }
        return QString();
    }

    // An amount typed for the third owner in the docked form of AHandler (its column 3), a
    // lot of the seller sold from the menu, a save and a restart; AStored reads the amount
    // from the owner, ASaved from the saved workbook.
    void TypedAmountOutlivesASale(const char* AHandler, const QString& ATyped,
                                  const std::function<Currency(const TEigenaar&)>& AStored,
                                  const std::function<QString(const QString&)>& ASaved) {
        MakeDemo();
        const Currency typed = StrToBedrag(ATyped);
        {
            std::unique_ptr<TFormMain> form = Start();
            ThreeOwners(*form);
            if (HasFatalFailure()) return;
            QAction* action = form->MenuAction(QLatin1String(AHandler));
            ASSERT_TRUE(action && action->isEnabled() && action->isVisible()) << AHandler;
            action->trigger();
            auto* docked = qobject_cast<TFormBaseParent*>(form->CurrentForm());
            ASSERT_NE(docked, nullptr);
            ASSERT_TRUE(Settled(docked));
            const int row = YearCycleOwnerRow(*docked->StringGrid, Third);
            ASSERT_GT(row, 0);
            TypedOver = StrToBedrag(docked->StringGrid->Cells(3, row));
            TypeInCell(*docked, 3, row, ATyped);
            if (HasFatalFailure()) return;

            SellOneLot(*form);
            if (HasFatalFailure()) return;
            ASSERT_EQ(form->CurrentForm(), docked);
            const int after = YearCycleOwnerRow(*docked->StringGrid, Third);
            ASSERT_GT(after, 0);
            EXPECT_EQ(StrToBedrag(docked->StringGrid->Cells(3, after)).ToPlainString(), typed.ToPlainString());
            EXPECT_EQ(AStored(*form->Eigenaars().Owner(Third)).ToPlainString(), typed.ToPlainString());
            SaveAndClose(std::move(form));
        }
        std::unique_ptr<TFormMain> form = Start();
        const TEigenaar* third = form->Eigenaars().Owner(Third);
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(AStored(*third).ToPlainString(), typed.ToPlainString());
        EXPECT_EQ(ASaved(Third), QString::number(double(typed.Units()) / 10000, 'f', 2));
        Messages.Answer(mrNo);
        form->close();
    }

    QString Seller, Buyer, Third;
    // The amount the cell showed before it was typed over.
    Currency TypedOver;
};
} // namespace

// The window shows a docked form again from the registers after a lot is sold from the
// menu, so that it shows the sale's changes: what the user typed in it before must reach
// the registers first. An amount typed in the reserve-fund form, or in the opening form of a
// first year, stays in the form, in the register and in the saved workbook after a restart.
TEST_F(OrdinaryYearCycle, AReserveFundTypedInTheDockedFormOutlivesALotSoldFromTheMenu) {
    TypedAmountOutlivesASale(
        "mnuGarantiefondsClick", QStringLiteral("1234,56"),
        [](const TEigenaar& AOwner) { return AOwner.GarantieFonds(); },
        [this](const QString& AID) { return SavedFund(AID); });
}

// The third owner's opening balance in the demo is negative: the new negative amount is
// typed over it as the cell offers it, selected whole, and keeps its sign.
TEST_F(OrdinaryYearCycle, AnOpeningBalanceTypedInTheDockedFormOutlivesALotSoldFromTheMenu) {
    TypedAmountOutlivesASale(
        "mnu_OpeningBoekjaarClick", QStringLiteral("-87,65"),
        [](const TEigenaar& AOwner) {
            return AOwner.OverdrachtVorigBoekjaar() ? AOwner.OverdrachtVorigBoekjaar()->Bedrag() : Currency();
        },
        [this](const QString& AID) { return SavedOpeningRow(AID); });
    EXPECT_LT(TypedOver, Currency());
}
