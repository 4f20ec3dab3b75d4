#include "Form_Facturen.h"
#include "Form_FactuurIngave.h"
#include "Form_FactuurVerdeling.h"
#include "ModalWindow.h"
#include "Money.h"
#include "ProgramOnDemoFixture.h"
#include "UnitMain.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_FacturenRows.h"
#include "Unit_GrootBoek.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {
// A workbook cell's amount in 1/10000 of a euro; a blank cell is 0.
int64_t UnitsOf(const QJsonValue& ACell) {
    return std::llround(ACell.toDouble() * 10000);
}

// Everyday work in the registers of the real main window on the demo association, saved
// with the program's own save and read back after a restart and from the saved workbook.
class OrdinaryRegisters : public ProgramOnDemo {
protected:
    // The saved "tbl_Facturen" row of invoice AID by column title; empty when none.
    QJsonObject SavedInvoice(const QString& AID) {
        const QJsonObject table = SavedTables().value("tbl_Facturen").toObject();
        const QJsonArray header = table.value("header").toArray();
        for (const QJsonValue& row : table.value("rows").toArray()) {
            if (row.toArray().at(0).toString() != AID) {
                continue;
            }
            QJsonObject cells;
            for (int c = 0; c < header.size(); ++c) {
                cells.insert(header[c].toString(), row.toArray().at(c));
            }
            return cells;
        }
        return {};
    }
    // Data rows of this year's bookings split over classes, with no private part.
    static std::vector<int> SplitRows(TFormFacturen& AList) {
        std::vector<int> rows;
        for (int r = 1; r < AList.StringGrid->RowCount(); ++r) {
            const TFactuur* f = AList.InvoiceOfRow(r);
            if (f && !f->OverdrachtFactuur() && f->PrivateKostverdeling().isEmpty() && f->SomVerdelingOk() &&
                f->GetBedrag(0) != f->FactuurBedrag()) {
                rows.push_back(r);
            }
        }
        return rows;
    }
    // The owner AOwner picked for the "Privé" cell of ARow through the picker button in
    // the column's title, in edit mode.
    void PickPrivateOwner(TFormFacturen& AList, int ARow, const QString& AOwner) {
        TStringGrid* grid = AList.StringGrid;
        ASSERT_TRUE(grid->SetCurrentCell(AList.FPrivateColNr, ARow));
        ASSERT_TRUE(Settled(&AList));
        ASSERT_TRUE(AList.SpdBtnEigenaar->isEnabled());
        bool picked = false;
        AnswerModal<TFormBaseParent>([&] { QTest::mouseClick(AList.SpdBtnEigenaar, Qt::LeftButton); },
                                     [&](TFormBaseParent* APicker) {
                                         TStringGrid* owners = APicker->StringGrid;
                                         for (int r = 1; r < owners->RowCount(); ++r) {
                                             if (owners->Cells(1, r) == AOwner) owners->SetRow(r);
                                         }
                                         picked = APicker->GetGridID() == AOwner;
                                         QTest::keyClick(owners, Qt::Key_Return);
                                     });
        ASSERT_TRUE(Settled(&AList));
        ASSERT_TRUE(picked);
        EXPECT_EQ(grid->Cells(AList.FPrivateColNr, ARow), AOwner);
    }
};
} // namespace

// An owner picked for a booking's "Privé" cell and escaped leaves the booking as it was;
// a pick that is kept gives that owner the whole amount. Both after the save, a restart
// and in the saved workbook.
TEST_F(OrdinaryRegisters, AnEscapedOwnerPickLeavesTheBookingAndAKeptOneTakesTheWholeAmount) {
    MakeDemo();
    QString escapedID, keptID, owner;
    std::vector<Currency> escapedSplit;
    Currency keptAmount;
    QStringList classes;
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* list = Open<TFormFacturen>(*form, "mnu_FacturenClick");
        ASSERT_NE(list, nullptr);
        const std::vector<int> rows = SplitRows(*list);
        ASSERT_GE(rows.size(), 2u) << "the demo has bookings split over several classes";
        const TFactuur* escaped = list->InvoiceOfRow(rows[0]);
        const TFactuur* kept = list->InvoiceOfRow(rows[1]);
        escapedID = escaped->FactuurID();
        escapedSplit = escaped->KostVerdeling();
        keptID = kept->FactuurID();
        keptAmount = kept->FactuurBedrag();
        for (size_t i = 0; i < escapedSplit.size(); ++i) {
            classes << form->KostKlassen().Strings(static_cast<int>(i));
        }
        owner = form->Eigenaars().Strings(0);
        TStringGrid* grid = list->StringGrid;
        const QStringList rowBefore = grid->RowTexts(rows[0]);

        list->spdBtnCanEdit->click();
        ASSERT_TRUE(list->StringGridInEditMode());
        grid->setFocus();
        PickPrivateOwner(*list, rows[0], owner);
        if (HasFatalFailure()) return;
        QWidget* target = GridKeyTarget(grid);
        QTest::keyClick(target, Qt::Key_Escape);
        ASSERT_TRUE(Settled(list));
        EXPECT_EQ(grid->RowTexts(rows[0]), rowBefore);

        // Leaving the escaped row takes it into its booking; the next one is picked and kept.
        PickPrivateOwner(*list, rows[1], owner);
        if (HasFatalFailure()) return;
        EXPECT_EQ(form->Facturen().Invoice(escapedID)->KostVerdeling(), escapedSplit);
        EXPECT_TRUE(form->Facturen().Invoice(escapedID)->PrivateKostverdeling().isEmpty());
        SaveAndClose(std::move(form));
    }

    std::unique_ptr<TFormMain> form = Start();
    const TFactuur* escaped = form->Facturen().Invoice(escapedID);
    const TFactuur* kept = form->Facturen().Invoice(keptID);
    ASSERT_TRUE(escaped && kept);
    EXPECT_EQ(escaped->KostVerdeling(), escapedSplit);
    EXPECT_TRUE(escaped->PrivateKostverdeling().isEmpty());
    EXPECT_EQ(kept->PrivateKostverdeling().value(owner), keptAmount);
    EXPECT_EQ(kept->TotalKostVerdeelSleutels(), Currency());
    EXPECT_TRUE(kept->SomVerdelingOk());

    const QJsonObject escapedRow = SavedInvoice(escapedID);
    const QJsonObject keptRow = SavedInvoice(keptID);
    ASSERT_FALSE(escapedRow.isEmpty() || keptRow.isEmpty());
    for (int i = 0; i < classes.size(); ++i) {
        EXPECT_EQ(UnitsOf(escapedRow.value(classes[i])), escapedSplit[size_t(i)].Units())
            << classes[i].toStdString();
        EXPECT_EQ(UnitsOf(keptRow.value(classes[i])), 0) << classes[i].toStdString();
    }
    EXPECT_EQ(escapedRow.value(QStringLiteral("Privé")).toString(), QString());
    EXPECT_EQ(keptRow.value(QStringLiteral("Privé")).toString(), QStringLiteral("[1]"));
    const QString pair = keptRow.value(QStringLiteral("Privé Verdeling")).toString();
    const QString head = QStringLiteral("[%1]").arg(owner);
    ASSERT_TRUE(pair.startsWith(head)) << pair.toStdString();
    EXPECT_EQ(
        std::llround(pair.mid(head.size()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() * 10000),
        keptAmount.Units())
        << pair.toStdString();
}

namespace {
// An amount as the user types it: digits, a decimal comma and two decimals.
QString Typed(Currency AAmount) {
    const int64_t cents = AAmount.Units() / 100;
    const int64_t whole = std::llabs(cents) / 100;
    return QStringLiteral("%1%2,%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole)
        .arg(std::llabs(cents) % 100, 2, 10, QLatin1Char('0'));
}
} // namespace

// A split typed in the invoice grid and still in its row when the user opens the
// booking's entry dialog or its distribution: the dialog starts from what was typed, and
// it is what the save keeps, whether the dialog is confirmed or cancelled.
TEST_F(OrdinaryRegisters, ASplitTypedInTheGridIsKeptWhenADialogOfTheBookingIsOpened) {
    MakeDemo();
    struct TCase {
        const char* Button;
        bool Confirm;
        QString ID;
        std::vector<Currency> Split;
    };
    std::vector<TCase> cases = {{"Aanpassen", true, {}, {}},
                                {"Aanpassen", false, {}, {}},
                                {"Verdeling", true, {}, {}},
                                {"Verdeling", false, {}, {}}};
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* list = Open<TFormFacturen>(*form, "mnu_FacturenClick");
        ASSERT_NE(list, nullptr);
        std::vector<int> rows;
        for (int r : SplitRows(*list)) {
            // Two classes that hold more than a euro each: one euro moves between them.
            const std::vector<Currency>& kost = list->InvoiceOfRow(r)->KostVerdeling();
            if (std::count_if(kost.begin(), kost.end(), [](Currency c) { return c > Euros(1); }) >= 2) {
                rows.push_back(r);
            }
        }
        ASSERT_GE(rows.size(), cases.size()) << "the demo has bookings split over two classes";
        TStringGrid* grid = list->StringGrid;
        for (size_t k = 0; k < cases.size(); ++k) {
            TCase& c = cases[k];
            SCOPED_TRACE(std::string(c.Button) + (c.Confirm ? " confirmed" : " cancelled"));
            const int row = rows[k];
            TFactuur* f = list->InvoiceOfRow(row);
            c.ID = f->FactuurID();
            c.Split = f->KostVerdeling();
            std::vector<size_t> held;
            for (size_t i = 0; i < c.Split.size(); ++i) {
                if (c.Split[i] > Euros(1)) held.push_back(i);
            }
            c.Split[held[0]] -= Euros(1);
            c.Split[held[1]] += Euros(1);
            if (!list->StringGridInEditMode()) list->spdBtnCanEdit->click();
            ASSERT_TRUE(list->StringGridInEditMode());
            grid->setFocus();
            for (size_t i : {held[0], held[1]}) {
                ASSERT_TRUE(grid->SetCurrentCell(FacturenGrid::cColKlasse1 + int(i), row));
                ASSERT_TRUE(Settled(list));
                ASSERT_TRUE(grid->EditorMode());
                grid->InplaceEditor()->selectAll();
                QTest::keyClicks(grid->InplaceEditor(), Typed(c.Split[i]));
                ASSERT_TRUE(Settled(list));
            }
            // Each dialog shown as the user finds it, then confirmed or cancelled.
            const auto end = [&c](QDialog& D, QPushButton* AConfirm, QPushButton* ACancel) {
                D.show();
                QApplication::processEvents();
                QTest::mouseClick(c.Confirm ? AConfirm : ACancel, Qt::LeftButton);
                return D.result() == QDialog::Accepted ? mrOk : mrCancel;
            };
            list->RunIngaveDialog = [&](TForm_FactuurIngave& D) {
                return end(D, D.BitBtnBekrachtigen, D.BitBtnAnnuleren);
            };
            list->RunVerdelingDialog = [&](TFormFactuurVerdeling& D) {
                return end(D, D.BitBtnBekrachtigen, D.BitBtnAnnuleren);
            };
            QTest::mouseClick(QLatin1String(c.Button) == QLatin1String("Aanpassen") ? list->btnAanpassen
                                                                                    : list->btnVerdeling,
                              Qt::LeftButton);
            ASSERT_TRUE(Settled(list));
            EXPECT_EQ(form->Facturen().Invoice(c.ID)->KostVerdeling(), c.Split);
        }
        SaveAndClose(std::move(form));
    }

    std::unique_ptr<TFormMain> form = Start();
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Button) + (c.Confirm ? " confirmed" : " cancelled"));
        const TFactuur* f = form->Facturen().Invoice(c.ID);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->KostVerdeling(), c.Split);
        const QJsonObject saved = SavedInvoice(c.ID);
        for (size_t i = 0; i < c.Split.size(); ++i) {
            EXPECT_EQ(UnitsOf(saved.value(form->KostKlassen().Strings(int(i)))), c.Split[i].Units()) << i;
        }
    }
}

// An invoice entered, deleted as the newest of its journal, and another one entered: the
// second takes the freed number, and that number stands once in the register, in its
// supplier's overview and in the saved workbook; every purchase booking keeps a document
// number of its own.
TEST_F(OrdinaryRegisters, TheNewestInvoiceDeletedFreesItsNumberForOneBookingOnly) {
    MakeDemo();
    QString id, supplier, account;
    const Currency amount = Euros(99, 95);
    // The lines of supplier AID's overview with reference ARef.
    const auto linesOf = [](const TFormMain& AForm, const QString& AID, const QString& ARef) {
        int lines = 0;
        const TBetalingsOverzicht* overview = AForm.Leveranciers().Supplier(AID)->BetalingsOverzicht();
        for (int i = 0; i < overview->Count(); ++i) {
            lines += overview->BetalingsInfo(i)->Referentie() == ARef ? 1 : 0;
        }
        return lines;
    };
    // Every purchase booking (journals "FA" and "KA") has a document number no other has.
    const auto docNrsUnique = [](const TFormMain& AForm) {
        QSet<int> seen;
        for (int i = 0; i < AForm.Facturen().Count(); ++i) {
            const TFactuur* f = AForm.Facturen().Factuur(i);
            if (f->DagboekCode() != QLatin1String("DV") && !f->OverdrachtFactuur()) {
                if (seen.contains(f->DocNr())) return false;
                seen.insert(f->DocNr());
            }
        }
        return true;
    };
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* list = Open<TFormFacturen>(*form, "mnu_FacturenClick");
        ASSERT_NE(list, nullptr);
        const TFactuur* any = list->InvoiceOfRow(1);
        ASSERT_NE(any, nullptr);
        supplier = any->LeverancierID();
        account = any->MAR();
        // An invoice entered as the user types it; the number the dialog proposed.
        const auto enter = [&](Currency AAmount) {
            QString proposed;
            list->RunIngaveDialog = [&](TForm_FactuurIngave& D) {
                D.show();
                proposed = D.edNr->text();
                D.SetLeverancierID(supplier);
                D.ed_Omschrijving->setText(QStringLiteral("Herstelling poort"));
                D.cb_Boekingen->setEditText(account);
                D.ed_Factuurbedrag->setFocus();
                QApplication::processEvents();
                QTest::keyClicks(D.ed_Factuurbedrag, Typed(AAmount));
                D.ed_BTWPercent->setFocus();
                QApplication::processEvents();
                QTest::keyClicks(D.ed_BTWPercent, QStringLiteral("21"));
                D.cb_KostKlasse->setFocus();
                D.cb_KostKlasse->setCurrentIndex(0);
                QApplication::processEvents();
                QTest::mouseClick(D.BitBtnBekrachtigen, Qt::LeftButton);
                return D.result() == QDialog::Accepted ? mrOk : mrCancel;
            };
            QTest::mouseClick(list->btnNieuw, Qt::LeftButton);
            EXPECT_TRUE(Settled(list));
            EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
            return proposed;
        };
        id = enter(Euros(11, 11));
        ASSERT_NE(form->Facturen().Invoice(id), nullptr);
        ASSERT_EQ(linesOf(*form, supplier, id), 1);
        const int row = list->StringGrid->Row();
        ASSERT_EQ(list->InvoiceOfRow(row), form->Facturen().Invoice(id));
        ASSERT_TRUE(list->spdbtn_Delete->isEnabled());
        Messages.Answer(mrYes);
        QTest::mouseClick(list->spdbtn_Delete, Qt::LeftButton);
        ASSERT_TRUE(Settled(list));
        Messages.Clear();
        ASSERT_EQ(form->Facturen().Invoice(id), nullptr);
        EXPECT_EQ(linesOf(*form, supplier, id), 0);

        EXPECT_EQ(enter(amount), id);
        ASSERT_NE(form->Facturen().Invoice(id), nullptr);
        EXPECT_EQ(form->Facturen().Invoice(id)->FactuurBedrag(), amount);
        EXPECT_EQ(linesOf(*form, supplier, id), 1);
        EXPECT_TRUE(docNrsUnique(*form));
        SaveAndClose(std::move(form));
    }

    std::unique_ptr<TFormMain> form = Start();
    ASSERT_NE(form->Facturen().Invoice(id), nullptr);
    EXPECT_EQ(form->Facturen().Invoice(id)->FactuurBedrag(), amount);
    EXPECT_EQ(linesOf(*form, supplier, id), 1);
    EXPECT_TRUE(docNrsUnique(*form));
    int rows = 0;
    for (const QJsonValue& row : SavedTables().value("tbl_Facturen").toObject().value("rows").toArray()) {
        rows += row.toArray().at(0).toString() == id ? 1 : 0;
    }
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(UnitsOf(SavedInvoice(id).value(QStringLiteral("Factuurbedrag"))), amount.Units());
}
