#include "FormSettled.h"
#include "Form_BankVerrichting.h"
#include "Form_BetalingsOverzicht.h"
#include "Form_GarantieFonds.h"
#include "Form_Verdeling.h"
#include "ProgramOnDemoFixture.h"
#include "UnitMain.h"
#include "Unit_BetalingsOverzicht.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_StringGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {
// The reserve fund and the payment overview worked as the agent works them in the real
// main window on the demo association, saved, closed and opened again.
class OrdinaryFundsAndPayments : public ProgramOnDemo {
protected:
    static int FundsRowOf(const TStringGrid& AGrid, const QString& AID) {
        for (int r = 1; r < AGrid.RowCount(); ++r) {
            if (AGrid.Cells(1, r) == AID) return r;
        }
        return -1;
    }
    // The reserve fund of owner AID in cents in the saved main data, as openpyxl reads it.
    qint64 FundsSavedCents(const QString& AID) {
        for (const QJsonValue r : SavedTables()["tbl_Opvraging"].toObject()["rows"].toArray()) {
            const QJsonArray cells = r.toArray();
            if (cells[0].toString() == AID) return qRound64(cells[2].toDouble() * 100);
        }
        return -1;
    }
    static Currency FundsOfCurrentOwners(const TFormMain& AForm) {
        Currency sum;
        for (int i = 0; i < AForm.Eigenaars().Count(); ++i) {
            if (!AForm.Eigenaars().Eigenaar(i)->IsExEigenaar())
                sum += AForm.Eigenaars().Eigenaar(i)->GarantieFonds();
        }
        return sum;
    }
};
} // namespace

// An amount typed in "Garantiefonds..." for a former owner, then "Garantiefonds Instellen"
// spreads 500,00 over the current owners: the former owner keeps what was typed for him, in
// the grid, in the registers and in the saved workbook after a restart. A cancelled spread
// changes nothing and leaves the typed amount in the grid. Before, the grid was refilled
// from the owners after the spread and the typed amount was gone.
TEST_F(OrdinaryFundsAndPayments, AFormerOwnersTypedFundOutlivesASpreadOverTheCurrentOwners) {
    MakeDemo();
    QString former;
    const Currency typed = Currency::FromCents(12345), spread = Currency::FromCents(50000);
    {
        std::unique_ptr<TFormMain> form = Start();
        for (int i = 0; i < form->Eigenaars().Count(); ++i) {
            if (form->Eigenaars().Eigenaar(i)->IsExEigenaar()) former = form->Eigenaars().Eigenaar(i)->ID();
        }
        ASSERT_FALSE(former.isEmpty()) << "the demo has a former owner";
        const Currency formerBefore = form->Eigenaars().Owner(former)->GarantieFonds();
        ASSERT_NE(formerBefore, typed);

        auto* reserve = Open<TFormGarantieFonds>(*form, "mnuGarantiefondsClick");
        ASSERT_NE(reserve, nullptr);
        const int row = FundsRowOf(*reserve->StringGrid, former);
        ASSERT_GT(row, 0);
        TypeInGridCell(*reserve, 3, row, QStringLiteral("123,45"));
        if (HasFatalFailure()) return;

        // Enter ends edit mode; "Garantiefonds Instellen" is offered only then.
        QTest::keyClick(reserve->StringGrid->InplaceEditor(), Qt::Key_Return);
        ASSERT_TRUE(Settled(reserve));
        ASSERT_FALSE(reserve->StringGridInEditMode());
        ASSERT_TRUE(reserve->spdbtn_AddLine->isEnabled());
        EXPECT_EQ(StrToBedrag(reserve->StringGrid->Cells(3, row)), typed);
        // "Annuleren" in the split dialog: nothing stored, the typed amount still shown.
        form->RunDialog = [](QDialog& ADialog) {
            ADialog.show();
            ADialog.reject();
            return ADialog.result();
        };
        QTest::mouseClick(reserve->spdbtn_AddLine, Qt::LeftButton);
        ASSERT_TRUE(Settled(reserve));
        EXPECT_EQ(form->Eigenaars().Owner(former)->GarantieFonds(), formerBefore);
        EXPECT_EQ(StrToBedrag(reserve->StringGrid->Cells(3, FundsRowOf(*reserve->StringGrid, former))),
                  typed);

        // 500,00 typed in the split dialog by the general key, confirmed.
        bool formerInSplit = true;
        form->RunDialog = [&](QDialog& ADialog) {
            auto* split = qobject_cast<TFormVerdeling*>(&ADialog);
            if (!split) {
                ADD_FAILURE() << "no owner split";
                return int(QDialog::Rejected);
            }
            TypeSplitAmount(*split, QStringLiteral("500,00"));
            QTest::keyClick(split->cbVerdeelSleutel, Qt::Key_Home);
            Settle();
            formerInSplit = false;
            for (int r = 1; r <= split->DataRowCount(); ++r) {
                formerInSplit = formerInSplit || split->getEigenaarID(r) == former;
            }
            split->BitBtnBekrachtigen->click();
            return split->result();
        };
        QTest::mouseClick(reserve->spdbtn_AddLine, Qt::LeftButton);
        ASSERT_TRUE(Settled(reserve));
        EXPECT_FALSE(formerInSplit) << "the spread is over the current owners";
        EXPECT_EQ(FundsOfCurrentOwners(*form), spread);
        EXPECT_EQ(StrToBedrag(reserve->StringGrid->Cells(3, FundsRowOf(*reserve->StringGrid, former))),
                  typed);
        EXPECT_EQ(form->Eigenaars().Owner(former)->GarantieFonds(), typed);
        EXPECT_EQ(reserve->edTotaal->text(), BedragToCurrStr(spread + typed));
        SaveAndClose(std::move(form));
    }
    EXPECT_EQ(FundsSavedCents(former), 12345);
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_NE(form->Eigenaars().Owner(former), nullptr);
    EXPECT_EQ(form->Eigenaars().Owner(former)->GarantieFonds(), typed);
    EXPECT_EQ(FundsOfCurrentOwners(*form), spread);
    Messages.Answer(mrNo);
    form->close();
}

// The row the payment overview selects after its party list was filled anew: the party
// chosen while it is listed, wherever it moved, else the row it had, inside the grid.
TEST(PaymentsPartyRowToSelect, FollowsThePartyAndFallsBackToItsRow) {
    const std::vector<TPartyRow> three = {{"A", {}, {}}, {"C", {}, {}}, {"D", {}, {}}};
    const std::vector<TPartyRow> none;
    struct Case {
        const std::vector<TPartyRow>* Rows;
        const char* ID;
        int Row;
        int Expected;
    };
    const Case cases[] = {
        {&three, "D", 2, 3}, // a party joined above it: it moved down
        {&three, "A", 3, 1}, // parties above it left: it moved up
        {&three, "B", 2, 2}, // it left the list: the row it had
        {&three, "B", 7, 3}, // ... inside the grid
        {&three, "", 2, 2},  // nothing chosen yet
        {&none, "D", 3, 1},  // an empty list shows one blank row
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PartyRowToSelect(*c.Rows, QString::fromLatin1(c.ID), c.Row), c.Expected)
            << c.ID << " " << c.Row;
    }
}

namespace {
// The supplier IDs of the saved supplier lines (tbl_Leveranciers, column 9) holding AMarker.
QStringList PaymentsSavedSuppliersWith(const QJsonObject& ATables, const QString& AMarker) {
    QStringList ids;
    for (const QJsonValue row : ATables["tbl_Leveranciers"].toObject()["rows"].toArray()) {
        if (row.toArray().contains(AMarker)) ids << row.toArray().at(8).toString();
    }
    return ids;
}
} // namespace

// The suppliers' payment overview, a supplier chosen in it who got his first payment, then
// "Bank Verrichting..." books a first payment on another supplier who sorts above him and so
// joins the list above him: the overview keeps the supplier chosen, and the next "Bank
// Verrichting..." proposes him and books on him, also after a restart and in the saved
// overview. Before, the overview kept the row number, so it showed the supplier who joined,
// and the next booking went to him.
TEST_F(OrdinaryFundsAndPayments, ASupplierJoiningTheOverviewAboveTheChosenOneLeavesTheChoiceAlone) {
    MakeDemo();
    QString chosen, joining, chosenID, joiningID;
    const QString opening = QStringLiteral("CHOSEN-FIRST"), first = QStringLiteral("JOINS-ABOVE"),
                  second = QStringLiteral("FOR-CHOSEN");
    {
        std::unique_ptr<TFormMain> form = Start();
        // The last two suppliers without payment lines: the first joins above the second.
        const TLeveranciers& suppliers = form->Leveranciers();
        for (int i = 0; i < suppliers.Count(); ++i) {
            const TLeverancier& l = *suppliers.Leverancier(i);
            if (l.BetalingsOverzicht() && l.BetalingsOverzicht()->Count() == 0) {
                joining = chosen;
                joiningID = chosenID;
                chosen = l.ShortRef();
                chosenID = l.ID();
            }
        }
        ASSERT_FALSE(joining.isEmpty()) << "two suppliers without payment lines";

        auto* overview = Open<TFormBetalingsOverzicht>(*form, "mnu_LeveranciersClick");
        ASSERT_NE(overview, nullptr);
        ASSERT_FALSE(overview->cbAlleLeveranciers->isChecked());
        TStringGrid* parties = overview->gridPartijen;
        auto rowOf = [parties](const QString& ARef) {
            for (int r = 1; r < parties->RowCount(); ++r) {
                if (parties->Cells(0, r) == ARef) return r;
            }
            return -1;
        };
        ASSERT_EQ(rowOf(chosen), -1);
        ASSERT_EQ(rowOf(joining), -1);

        // Each booking on the party picked (none: the one proposed), with its marker.
        QStringList proposed;
        QString pick;
        const QString* marker = nullptr;
        form->BankUI.PickParty = [&](TCharacter, const QString&) { return pick; };
        form->RunDialog = [&](QDialog& ADialog) {
            auto* entry = qobject_cast<TFormBankVerrichting*>(&ADialog);
            if (!entry) {
                ADD_FAILURE() << "an unexpected dialog: " << ADialog.windowTitle().toStdString();
                ADialog.reject();
                return ADialog.result();
            }
            ADialog.show();
            EXPECT_TRUE(QTest::qWaitFor([&ADialog] { return ADialog.isActiveWindow(); }));
            proposed << entry->edID->text();
            if (!pick.isEmpty()) QTest::mouseClick(entry->btnLeverancier, Qt::LeftButton);
            entry->dtpDatum->setDate(QDate(2025, 10, 14));
            entry->edReferentie->setFocus();
            QTest::keyClicks(entry->edReferentie, *marker);
            entry->edBedrag->setFocus();
            QTest::keyClicks(entry->edBedrag, QStringLiteral("42,17"));
            if (entry->cbRekeningTegenpartij->currentText().isEmpty()) {
                // A supplier without an account number on file: the account typed.
                entry->cbRekeningTegenpartij->setFocus();
                QTest::keyClicks(entry->cbRekeningTegenpartij, QStringLiteral("BE68 5390 0754 7034"));
            }
            entry->edMededeling->setFocus();
            QTest::keyClicks(entry->edMededeling, *marker);
            QTest::mouseClick(entry->btnBekrachtigen, Qt::LeftButton);
            return ADialog.result();
        };
        auto book = [&](const QString& APick, const QString& AMarker) {
            pick = APick;
            marker = &AMarker;
            form->MenuAction(QStringLiteral("mnu_BankVerrichtingClick"))->trigger();
        };
        book(chosen, opening);
        const int row = rowOf(chosen);
        ASSERT_GT(row, 0) << "the supplier joined the list with his first payment";
        QWidget* viewport = parties->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, GridCellAt(parties, 1, row));
        ASSERT_EQ(overview->SelectedID(), chosen);

        book(joining, first);
        ASSERT_GT(rowOf(joining), 0);
        EXPECT_LT(rowOf(joining), rowOf(chosen));
        EXPECT_EQ(overview->SelectedID(), chosen) << "the overview still shows the supplier chosen";
        book(QString(), second);
        EXPECT_EQ(proposed.mid(1), (QStringList{chosen, chosen}));
        EXPECT_EQ(overview->SelectedID(), chosen);
        SaveAndClose(std::move(form));
    }
    const QJsonObject saved =
        PeerTables(YearFile(QStringLiteral("DB_BetalingsOverzicht")), DefaultDataWorkbookPassword());
    EXPECT_EQ(PaymentsSavedSuppliersWith(saved, first), QStringList{joiningID});
    EXPECT_EQ(PaymentsSavedSuppliersWith(saved, second), QStringList{chosenID});
    std::unique_ptr<TFormMain> form = Start();
    auto lines = [&](const QString& AID, const QString& AMarker) {
        int n = 0;
        for (const auto& line : *form->Leveranciers().Supplier(AID)->BetalingsOverzicht()) {
            n += line->Mededeling() == AMarker ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(lines(joiningID, first), 1);
    EXPECT_EQ(lines(joiningID, second), 0);
    EXPECT_EQ(lines(chosenID, second), 1);
    EXPECT_TRUE(form->close());
}
