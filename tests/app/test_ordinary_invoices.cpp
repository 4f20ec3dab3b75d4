#include "FormSettled.h"
#include "Form_Eigenaars.h"
#include "Form_Facturen.h"
#include "Form_FactuurIngave.h"
#include "Form_FactuurVerdeling.h"
#include "Form_Kavels.h"
#include "Form_KostKlassen.h"
#include "Form_Leveranciers.h"
#include "Form_Rubrieken.h"
#include "ModalWindow.h"
#include "Money.h"
#include "ProgramOnDemoFixture.h"
#include "UnitMain.h"
#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_FacturenRows.h"
#include "Unit_Kavels.h"
#include "Unit_KavelsRows.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_StrCompare.h"
#include "Unit_StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace {
// A saved workbook cell's amount in 1/10000 of a euro; a blank cell is 0.
int64_t InvoiceUnitsOfCell(const QJsonValue& ACell) {
    return std::llround(ACell.toDouble() * 10000);
}

// Everyday work in the invoice list of the real main window on the demo association,
// saved with the program's own save and read back after a restart and from the workbook.
class OrdinaryInvoices : public ProgramOnDemo {
protected:
    // The saved "tbl_Facturen" rows by invoice ID, each by column title.
    std::map<QString, QJsonObject> SavedInvoices() {
        const QJsonObject table = SavedTables().value("tbl_Facturen").toObject();
        const QJsonArray header = table.value("header").toArray();
        std::map<QString, QJsonObject> out;
        for (const QJsonValue& row : table.value("rows").toArray()) {
            QJsonObject cells;
            for (int c = 0; c < header.size(); ++c) {
                cells.insert(header[c].toString(), row.toArray().at(c));
            }
            out[row.toArray().at(0).toString()] = cells;
        }
        return out;
    }
    // The title cell of column ACol clicked with the mouse, as the user sorts on it.
    static void ClickTitle(TFormBaseParent& AList, int ACol) {
        TStringGrid* grid = AList.StringGrid;
        const QPoint at = grid->CellRect(ACol, 0).center();
        QWidget* header = grid->horizontalHeader()->viewport();
        QTest::mouseClick(header, Qt::LeftButton, {}, header->mapFrom(grid, at));
        ASSERT_TRUE(Settled(&AList));
    }
    // Cell (ACol, ARow) of a list form clicked with the mouse.
    static void ClickCell(TFormBaseParent& AList, int ACol, int ARow) {
        TStringGrid* grid = AList.StringGrid;
        QPoint point;
        ASSERT_TRUE(GridCellPoint(grid, ACol, ARow, point))
            << "cell " << ACol << ',' << ARow << " is not shown or does not stand still";
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, point);
        ASSERT_TRUE(Settled(&AList));
    }
    // "Invoegen" on the current row ARow of a list form: the new row, in edit mode, takes
    // its place and the record there moves one row down, its key in column AKeyCol.
    static void InsertAtCurrentRow(TFormBaseParent& AList, int ARow, int AKeyCol) {
        TStringGrid* grid = AList.StringGrid;
        ASSERT_EQ(grid->Row(), ARow);
        const QString pushed = grid->Cells(AKeyCol, ARow);
        QTest::mouseClick(AList.SpdBtn_Insert, Qt::LeftButton);
        ASSERT_TRUE(Settled(&AList));
        ASSERT_TRUE(AList.StringGridInEditMode());
        ASSERT_EQ(grid->Row(), ARow);
        ASSERT_EQ(grid->Cells(AKeyCol, ARow + 1), pushed);
    }
    // The lot types form docked, on the first row of a type other than "Kavel" that lots
    // carry; ALots the IDs of those lots.
    TFormRubrieken* OpenOnUsedLotType(TFormMain& AForm, QStringList& ALots) {
        auto* types = Open<TFormRubrieken>(AForm, "Rubrieken1Click");
        EXPECT_NE(types, nullptr);
        const TStringGrid* grid = types ? types->StringGrid : nullptr;
        for (int r = grid ? grid->FixedRows() : 0; grid && r < grid->RowCount(); ++r) {
            const QString name = grid->Cells(1, r);
            ALots.clear();
            for (int i = 0; i < AForm.Kavels().Count(); ++i) {
                if (AForm.Kavels().KavelIndex(i)->Rubriek() == name) {
                    ALots << AForm.Kavels().KavelIndex(i)->KavelID();
                }
            }
            if (name != QStringLiteral("Kavel") && !ALots.isEmpty()) {
                ClickCell(*types, 1, r);
                return HasFatalFailure() ? nullptr : types;
            }
        }
        ADD_FAILURE() << "a lot type other than \"Kavel\" that lots carry";
        return nullptr;
    }
    // Every lot of ALots read back with type AType.
    static void ExpectLotsOfType(const TFormMain& AForm, const QStringList& ALots, const QString& AType) {
        for (const QString& id : ALots) {
            ASSERT_NE(AForm.Kavels().Kavel(id), nullptr);
            EXPECT_EQ(AForm.Kavels().Kavel(id)->Rubriek(), AType) << id.toStdString();
        }
    }
    // A supplier's name typed in the editor, then another supplier added by "Invoegen"
    // (AInsert) or "Nieuw"; both saved and read back.
    void AddSupplierAfterAnEdit(bool AInsert);
    // Every booking's class amounts and private part, by ID.
    static std::map<QString, std::pair<std::vector<Currency>, TPrivateKostVerdeling>>
    Distributions(const TFormMain& AForm) {
        std::map<QString, std::pair<std::vector<Currency>, TPrivateKostVerdeling>> out;
        for (int i = 0; i < AForm.Facturen().Count(); ++i) {
            const TFactuur* f = AForm.Facturen().Factuur(i);
            out[f->FactuurID()] = {f->KostVerdeling(), f->PrivateKostverdeling()};
        }
        return out;
    }
};
} // namespace

// The list sorted on a column by a click on its title: every row still stands for the
// booking it shows. The detail beside the grid names it, and a split typed in the row with
// "B" goes into that booking and no other, after the save, a restart and in the workbook.
TEST_F(OrdinaryInvoices, ASortedListKeepsEachRowOnTheBookingItShows) {
    MakeDemo();
    QString id;
    Currency amount;
    std::map<QString, std::pair<std::vector<Currency>, TPrivateKostVerdeling>> before;
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* list = Open<TFormFacturen>(*form, "mnu_FacturenClick");
        ASSERT_NE(list, nullptr);
        before = Distributions(*form);
        TStringGrid* grid = list->StringGrid;
        // On the invoice number: the credit notes and the miscellaneous bookings come first.
        ClickTitle(*list, FacturenGrid::cColID);
        if (HasFatalFailure()) return;
        ASSERT_EQ(list->SortOrder(), soAscending);
        // A booking split over classes, on a row the sort moved.
        int row = -1;
        for (int r = 1; r < grid->RowCount() && row < 0; ++r) {
            const QString shown = grid->Cells(FacturenGrid::cColID, r);
            const TFactuur* f = form->Facturen().Invoice(shown);
            if (f && shown != form->Facturen().Factuur(r - 1)->FactuurID() &&
                f->PrivateKostverdeling().isEmpty() && f->GetBedrag(0) != f->FactuurBedrag()) {
                row = r;
            }
        }
        ASSERT_GT(row, 0) << "a booking split over classes moved with the sort";
        // Each row clicked shows the booking of its ID beside the grid.
        for (int r = 1; r < grid->RowCount(); ++r) {
            grid->setFocus();
            ClickCell(*list, FacturenGrid::cColID + 2, r);
            if (HasFatalFailure()) return;
            ASSERT_EQ(grid->Row(), r);
            EXPECT_EQ(list->edDetailNr->text(), grid->Cells(FacturenGrid::cColID, r)) << r;
        }
        // "B" on "Algemeen" puts the whole amount there.
        id = grid->Cells(FacturenGrid::cColID, row);
        amount = form->Facturen().Invoice(id)->FactuurBedrag();
        list->spdBtnCanEdit->click();
        ASSERT_TRUE(list->StringGridInEditMode());
        grid->setFocus();
        ASSERT_TRUE(grid->SetCurrentCell(FacturenGrid::cColKlasse1, row));
        ASSERT_TRUE(Settled(list));
        QTest::keyClick(grid->EditorMode() ? static_cast<QWidget*>(grid->InplaceEditor()) : grid, Qt::Key_B);
        ASSERT_TRUE(Settled(list));
        EXPECT_EQ(StrToBedrag(grid->Cells(FacturenGrid::cColKlasse1, row)), RoundCurrencyHalfAway(amount, 2));
        // The row left with the mouse, for another one.
        const int other = row == 1 ? 2 : 1;
        ClickCell(*list, FacturenGrid::cColID + 2, other);
        if (HasFatalFailure()) return;
        SaveAndClose(std::move(form));
    }

    std::unique_ptr<TFormMain> form = Start();
    const auto after = Distributions(*form);
    const auto saved = SavedInvoices();
    const QString algemeen = form->KostKlassen().Strings(0);
    for (const auto& [key, split] : before) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_EQ(after.count(key), 1u);
        if (key == id) {
            std::vector<Currency> whole(split.first.size());
            whole[0] = amount;
            EXPECT_EQ(after.at(key).first, whole);
            EXPECT_TRUE(after.at(key).second.isEmpty());
            EXPECT_EQ(InvoiceUnitsOfCell(saved.at(key).value(algemeen)), amount.Units());
        } else {
            EXPECT_EQ(after.at(key), split);
        }
    }
}

// The "Privé" cell of every booking opened with a double click and left with Return, nothing
// typed: no booking changes, none is marked, and after Save All and a restart every
// booking's split and private part are what they were.
TEST_F(OrdinaryInvoices, ReturnInAPriveCellLeftAsItWasChangesNoBooking) {
    MakeDemo();
    std::map<QString, std::pair<std::vector<Currency>, TPrivateKostVerdeling>> before;
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* list = Open<TFormFacturen>(*form, "mnu_FacturenClick");
        ASSERT_NE(list, nullptr);
        TStringGrid* grid = list->StringGrid;
        list->spdBtnCanEdit->click();
        ASSERT_TRUE(list->StringGridInEditMode());
        int opened = 0;
        for (int r = 1; r < grid->RowCount(); ++r) {
            const TFactuur* f = list->InvoiceOfRow(r);
            ASSERT_NE(f, nullptr);
            before[f->FactuurID()] = {f->KostVerdeling(), f->PrivateKostverdeling()};
            if (!list->GridCellEditable(list->FPrivateColNr, r)) continue;
            SCOPED_TRACE(f->FactuurID().toStdString());
            const QStringList shown = grid->RowTexts(r);
            ClickCell(*list, list->FPrivateColNr, r);
            if (HasFatalFailure()) return;
            QPoint at;
            ASSERT_TRUE(GridCellPoint(grid, list->FPrivateColNr, r, at));
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            ASSERT_TRUE(Settled(list));
            ASSERT_TRUE(grid->EditorMode() && grid->Col() == list->FPrivateColNr && grid->Row() == r)
                << "the double click opened cell " << grid->Col() << ',' << grid->Row();
            ++opened;
            QTest::keyClick(GridKeyTarget(grid), Qt::Key_Return);
            ASSERT_TRUE(Settled(list));
            EXPECT_EQ(f->KostVerdeling(), before[f->FactuurID()].first);
            EXPECT_EQ(f->PrivateKostverdeling(), before[f->FactuurID()].second);
            EXPECT_EQ(grid->RowTexts(r), shown);
            EXPECT_FALSE(list->DataChanged());
        }
        EXPECT_GT(opened, 2) << "the bookings whose \"Privé\" cell opens";
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    for (const auto& [id, split] : before) {
        SCOPED_TRACE(id.toStdString());
        const TFactuur* f = form->Facturen().Invoice(id);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->KostVerdeling(), split.first);
        EXPECT_EQ(f->PrivateKostverdeling(), split.second);
    }
}

// A letter key typed on a class cell fills several cells of the row at once ("B" the whole
// amount on one class, "A" an equal share on every filled one); Escape on that cell takes
// the letter back whole. The booking keeps the split it had, after the save, a restart and
// in the workbook.
TEST_F(OrdinaryInvoices, EscapeAfterALetterKeyGivesTheRowItsSplitBack) {
    MakeDemo();
    struct TCase {
        Qt::Key Letter;
        QString ID;
        std::vector<Currency> Split;
    };
    std::vector<TCase> cases = {{Qt::Key_B, {}, {}}, {Qt::Key_A, {}, {}}};
    QStringList classes;
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* list = Open<TFormFacturen>(*form, "mnu_FacturenClick");
        ASSERT_NE(list, nullptr);
        TStringGrid* grid = list->StringGrid;
        for (int i = 0; i + 1 < form->KostKlassen().Count(); ++i) {
            classes << form->KostKlassen().Strings(i);
        }
        // Bookings split over two classes or more, none of it private.
        std::vector<int> rows;
        for (int r = 1; r < grid->RowCount(); ++r) {
            const TFactuur* f = list->InvoiceOfRow(r);
            const std::vector<Currency>& kost = f->KostVerdeling();
            if (f->PrivateKostverdeling().isEmpty() && f->SomVerdelingOk() &&
                std::count_if(kost.begin(), kost.end(), [](Currency c) { return !c.IsZero(); }) >= 2) {
                rows.push_back(r);
            }
        }
        ASSERT_GE(rows.size(), cases.size()) << "the demo has bookings split over classes";
        list->spdBtnCanEdit->click();
        ASSERT_TRUE(list->StringGridInEditMode());
        for (size_t k = 0; k < cases.size(); ++k) {
            TCase& c = cases[k];
            SCOPED_TRACE(QKeySequence(c.Letter).toString().toStdString());
            const int row = rows[k];
            const TFactuur* f = list->InvoiceOfRow(row);
            c.ID = f->FactuurID();
            c.Split = f->KostVerdeling();
            const size_t filled =
                size_t(std::find_if(c.Split.begin(), c.Split.end(), [](Currency v) { return !v.IsZero(); }) -
                       c.Split.begin());
            const QStringList before = grid->RowTexts(row);
            grid->setFocus();
            ASSERT_TRUE(grid->SetCurrentCell(FacturenGrid::cColKlasse1 + int(filled), row));
            ASSERT_TRUE(Settled(list));
            const auto typeKey = [&](Qt::Key AKey) {
                QTest::keyClick(grid->EditorMode() ? static_cast<QWidget*>(grid->InplaceEditor()) : grid,
                                AKey);
                ASSERT_TRUE(Settled(list));
            };
            typeKey(c.Letter);
            if (HasFatalFailure()) return;
            ASSERT_NE(grid->RowTexts(row), before) << "the letter changed the row";
            typeKey(Qt::Key_Escape);
            if (HasFatalFailure()) return;
            // The row as it was, but for the cell being edited, which shows its amount plainly.
            for (int col = FacturenGrid::cColKlasse1; col <= list->FPrivateColNr + 2; ++col) {
                EXPECT_EQ(StrToBedrag(grid->Cells(col, row)), StrToBedrag(before[col])) << col;
            }
            // The row left with the mouse.
            ClickCell(*list, FacturenGrid::cColID + 2, row == 1 ? 2 : 1);
            if (HasFatalFailure()) return;
            EXPECT_EQ(form->Facturen().Invoice(c.ID)->KostVerdeling(), c.Split);
        }
        SaveAndClose(std::move(form));
    }

    std::unique_ptr<TFormMain> form = Start();
    const auto saved = SavedInvoices();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ID.toStdString());
        ASSERT_NE(form->Facturen().Invoice(c.ID), nullptr);
        EXPECT_EQ(form->Facturen().Invoice(c.ID)->KostVerdeling(), c.Split);
        for (int i = 0; i < classes.size(); ++i) {
            EXPECT_EQ(InvoiceUnitsOfCell(saved.at(c.ID).value(classes[i])), c.Split[size_t(i)].Units())
                << classes[i].toStdString();
        }
    }
}

namespace {
// An amount as the user types it: digits, a decimal comma and two decimals.
QString InvoiceTyped(Currency AAmount) {
    const int64_t cents = AAmount.Units() / 100;
    return QStringLiteral("%1%2,%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(std::llabs(cents) / 100)
        .arg(std::llabs(cents) % 100, 2, 10, QLatin1Char('0'));
}
} // namespace

// A euro moved between two classes of a booking by typing, the last amount still in the
// cell's editor when the user goes on: Ctrl+S, another form docked from the menu, or the
// main window closed with its question answered Yes. What was typed is what the workbook
// holds, and what the program reads at its next start.
TEST_F(OrdinaryInvoices, ASplitStillBeingTypedIsSavedWhateverTheUserDoesNext) {
    struct TCase {
        const char* Name;
        std::function<void(std::unique_ptr<TFormMain>&)> Next;
    };
    const std::vector<TCase> cases = {
        {"Ctrl+S",
         [this](std::unique_ptr<TFormMain>& AForm) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
             Settle();
             EXPECT_TRUE(AForm->SaveOptions().IsEmpty());
             // Nothing is left for the close to save.
             EXPECT_TRUE(AForm->close());
             AForm.reset();
         }},
        {"Leveranciers docked",
         [this](std::unique_ptr<TFormMain>& AForm) {
             AForm->MenuAction(QStringLiteral("Leveranciers2Click"))->trigger();
             Settle();
             EXPECT_EQ(qobject_cast<TFormFacturen*>(AForm->CurrentForm()), nullptr);
             SaveAndClose(std::move(AForm));
         }},
        {"window closed",
         [this](std::unique_ptr<TFormMain>& AForm) {
             Messages.Answer(mrYes);
             EXPECT_TRUE(AForm->close());
             EXPECT_TRUE(Texts().contains(QStringLiteral("Wijzigingen opslaan?|Gegevens werden gewijzigd")))
                 << Texts().join('\n').toStdString();
             Messages.Clear();
             AForm.reset();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeDemo();
        QString id;
        std::vector<Currency> split;
        QStringList classes;
        {
            std::unique_ptr<TFormMain> form = Start();
            auto* list = Open<TFormFacturen>(*form, "mnu_FacturenClick");
            ASSERT_NE(list, nullptr);
            TStringGrid* grid = list->StringGrid;
            for (int i = 0; i + 1 < form->KostKlassen().Count(); ++i) {
                classes << form->KostKlassen().Strings(i);
            }
            int row = -1;
            std::vector<size_t> held;
            for (int r = 1; r < grid->RowCount() && row < 0; ++r) {
                const TFactuur* f = list->InvoiceOfRow(r);
                held.clear();
                for (size_t i = 0; i < f->KostVerdeling().size(); ++i) {
                    if (f->KostVerdeling()[i] > Euros(1)) held.push_back(i);
                }
                if (f->PrivateKostverdeling().isEmpty() && held.size() >= 2) row = r;
            }
            ASSERT_GT(row, 0) << "the demo has a booking split over two classes";
            id = list->InvoiceOfRow(row)->FactuurID();
            split = list->InvoiceOfRow(row)->KostVerdeling();
            split[held[0]] -= Euros(1);
            split[held[1]] += Euros(1);
            list->spdBtnCanEdit->click();
            ASSERT_TRUE(list->StringGridInEditMode());
            grid->setFocus();
            for (size_t i : {held[0], held[1]}) {
                ASSERT_TRUE(grid->SetCurrentCell(FacturenGrid::cColKlasse1 + int(i), row));
                ASSERT_TRUE(Settled(list));
                ASSERT_TRUE(grid->EditorMode());
                grid->InplaceEditor()->selectAll();
                QTest::keyClicks(grid->InplaceEditor(), InvoiceTyped(split[i]));
            }
            ASSERT_TRUE(grid->InplaceEditor()->hasFocus());
            c.Next(form);
            if (HasFatalFailure()) return;
            EXPECT_EQ(form, nullptr);
        }
        const auto saved = SavedInvoices();
        ASSERT_EQ(saved.count(id), 1u);
        for (int i = 0; i < classes.size(); ++i) {
            EXPECT_EQ(InvoiceUnitsOfCell(saved.at(id).value(classes[i])), split[size_t(i)].Units())
                << classes[i].toStdString();
        }
        std::unique_ptr<TFormMain> form = Start();
        ASSERT_NE(form->Facturen().Invoice(id), nullptr);
        EXPECT_EQ(form->Facturen().Invoice(id)->KostVerdeling(), split);
        form.reset();
        TearDown();
        SetUp();
    }
}

// In edit mode the Delete key empties the cell the cursor is on. On a cell the user cannot
// type in (the supplier's ID, which the Left key reaches from the start of the reference)
// it leaves the cell as it is: the row is left as any other, without a message, and the new
// reference typed in it before is what the suppliers' workbook holds after the save and
// what the program reads at its next start.
TEST_F(OrdinaryInvoices, DeleteOnACellThatCannotBeTypedInLeavesIt) {
    MakeDemo();
    QString id;
    const QString ref = QStringLiteral("HERSTEL");
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* suppliers = Open<TFormLeveranciers>(*form, "Leveranciers2Click");
        ASSERT_NE(suppliers, nullptr);
        TStringGrid* grid = suppliers->StringGrid;
        ASSERT_GE(grid->RowCount(), 3);
        const int row = 2;
        id = grid->Cells(1, row);
        ASSERT_NE(form->Leveranciers().Supplier(id), nullptr);
        ASSERT_NE(form->Leveranciers().Supplier(id)->ShortRef(), ref);
        suppliers->spdBtnCanEdit->click();
        ASSERT_TRUE(suppliers->StringGridInEditMode());
        grid->setFocus();
        ASSERT_TRUE(grid->SetCurrentCell(2, row));
        ASSERT_TRUE(Settled(suppliers));
        ASSERT_TRUE(grid->EditorMode());
        grid->InplaceEditor()->selectAll();
        QTest::keyClicks(grid->InplaceEditor(), ref);
        ASSERT_TRUE(Settled(suppliers));
        // The caret to the start of the reference and one key further Left, onto the ID
        // beside it, and Delete there.
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_Home);
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_Left);
        ASSERT_TRUE(Settled(suppliers));
        ASSERT_EQ(grid->Col(), 1);
        ASSERT_FALSE(grid->EditorMode());
        QTest::keyClick(grid, Qt::Key_Delete);
        ASSERT_TRUE(Settled(suppliers));
        EXPECT_EQ(grid->Cells(1, row), id);
        // Another row, with the mouse.
        ClickCell(*suppliers, 2, 1);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        Messages.Clear();
        EXPECT_EQ(form->Leveranciers().Supplier(id)->ShortRef(), ref);
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_NE(form->Leveranciers().Supplier(id), nullptr);
    EXPECT_EQ(form->Leveranciers().Supplier(id)->ShortRef(), ref);
    const QStringList rows = TableRowsWithPeer(Database + QStringLiteral("/DB_Leveranciers.xlsx"),
                                               QStringLiteral("tbl_Leveranciers"));
    EXPECT_EQ(rows.filter(QStringLiteral("|") + ref + QStringLiteral("|")).size(), 1)
        << rows.join('\n').toStdString();
}

// A supplier's name changed in the editor beside the list, and then another supplier
// added: by "Nieuw", entered and confirmed in its own window, or by "Invoegen", typed into
// the row it opens above. The change goes into the supplier it was typed for before the
// list moves on. Both suppliers are what the suppliers' workbook holds after the save, and
// what the program reads at its next start.
void OrdinaryInvoices::AddSupplierAfterAnEdit(bool AInsert) {
    const QString naam = QStringLiteral("Poetsbedrijf Blinkend Schoon");
    const QString ref = QStringLiteral("GLAS");
    const bool insert = AInsert;
    {
        MakeDemo();
        QString id;
        {
            std::unique_ptr<TFormMain> form = Start();
            auto* suppliers = Open<TFormLeveranciers>(*form, "Leveranciers2Click");
            ASSERT_NE(suppliers, nullptr);
            TStringGrid* grid = suppliers->StringGrid;
            const auto click = [&](int ARow) { ClickCell(*suppliers, 2, ARow); };
            click(2);
            if (HasFatalFailure()) return;
            id = grid->Cells(1, 2);
            ASSERT_EQ(suppliers->Leverancier(), form->Leveranciers().Supplier(id));
            ASSERT_NE(form->Leveranciers().Supplier(id)->Naam(), naam);
            suppliers->edBedrijf->setFocus();
            suppliers->edBedrijf->selectAll();
            QTest::keyClicks(suppliers->edBedrijf, naam);
            if (insert) {
                InsertAtCurrentRow(*suppliers, 2, 1);
                if (HasFatalFailure()) return;
                EXPECT_TRUE(suppliers->edBedrijf->text().isEmpty());
                grid->setFocus();
                ASSERT_TRUE(grid->SetCurrentCell(2, 2));
                ASSERT_TRUE(Settled(suppliers));
                ASSERT_TRUE(grid->EditorMode());
                QTest::keyClicks(grid->InplaceEditor(), ref);
                suppliers->edBedrijf->setFocus();
                QTest::keyClicks(suppliers->edBedrijf, QStringLiteral("Glaswerken"));
                click(1);
                if (HasFatalFailure()) return;
            } else {
                AnswerModal<TFormLeveranciers>(
                    [&] { QTest::mouseClick(suppliers->spdbtn_AddLine, Qt::LeftButton); },
                    [&](TFormLeveranciers* AInput) {
                        AInput->show();
                        QTest::keyClicks(AInput->edShortRef, ref);
                        QTest::keyClicks(AInput->edBedrijf, QStringLiteral("Glaswerken"));
                        QTest::mouseClick(AInput->BitBtnInputOk, Qt::LeftButton);
                    });
                ASSERT_TRUE(Settled(suppliers));
                EXPECT_EQ(grid->Cells(2, grid->Row()), ref);
            }
            EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
            EXPECT_EQ(form->Leveranciers().Supplier(id)->Naam(), naam);
            SaveAndClose(std::move(form));
        }
        std::unique_ptr<TFormMain> form = Start();
        ASSERT_NE(form->Leveranciers().Supplier(id), nullptr);
        EXPECT_EQ(form->Leveranciers().Supplier(id)->Naam(), naam);
        const QString added = form->Leveranciers().GetID(ref);
        ASSERT_FALSE(added.isEmpty());
        EXPECT_EQ(form->Leveranciers().Supplier(added)->Naam(), QStringLiteral("Glaswerken"));
        const QStringList rows = TableRowsWithPeer(Database + QStringLiteral("/DB_Leveranciers.xlsx"),
                                                   QStringLiteral("tbl_Leveranciers"));
        EXPECT_EQ(rows.filter(QStringLiteral("|") + naam + QStringLiteral("|")).size(), 1)
            << rows.join('\n').toStdString();
        EXPECT_EQ(rows.filter(QStringLiteral("|Glaswerken|") + ref + QStringLiteral("|")).size(), 1);
    }
}
TEST_F(OrdinaryInvoices, AnEditedSupplierKeepsItsChangeWhenANewOneIsAddedByNieuw) {
    AddSupplierAfterAnEdit(false);
}
TEST_F(OrdinaryInvoices, AnEditedSupplierKeepsItsChangeWhenANewOneIsInserted) {
    AddSupplierAfterAnEdit(true);
}

// "Invoegen" in the lots list on a lot's row, and a new lot typed into the row it opens: the
// lot that was current keeps its ID, its owner and its keys, and the new lot stands beside
// it, after the save, a restart and in the workbook.
TEST_F(OrdinaryInvoices, ALotInsertedAboveAnotherLeavesThatLotAsItWas) {
    MakeDemo();
    QString kept;
    QStringList keptRow;
    QString owner;
    const QString added = QStringLiteral("K99");
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* lots = Open<TFormKavels>(*form, "Kavels1Click");
        ASSERT_NE(lots, nullptr);
        TStringGrid* grid = lots->StringGrid;
        const int row = grid->FixedRows() + 1;
        ASSERT_LT(row, grid->RowCount());
        ClickCell(*lots, KavelsGrid::cColID, row);
        if (HasFatalFailure()) return;
        ASSERT_EQ(grid->Row(), row);
        kept = grid->Cells(KavelsGrid::cColID, row);
        ASSERT_NE(form->Kavels().Kavel(kept), nullptr);
        keptRow = KavelRowTexts(*form->Kavels().Kavel(kept), form->Eigenaars(), grid->ColCount());
        owner = form->Kavels().Kavel(kept)->EigenaarID();
        InsertAtCurrentRow(*lots, row, KavelsGrid::cColID);
        if (HasFatalFailure()) return;
        // The new lot typed cell by cell, Tab between them: the type "Kavel" comes by itself.
        const auto type = [&](int ACol, const QString& AText) {
            ASSERT_EQ(grid->Col(), ACol);
            ASSERT_TRUE(grid->EditorMode()) << ACol;
            grid->InplaceEditor()->selectAll();
            QTest::keyClicks(grid->InplaceEditor(), AText);
            QTest::keyClick(grid->InplaceEditor(), Qt::Key_Tab);
            ASSERT_TRUE(Settled(lots));
        };
        grid->setFocus();
        ASSERT_TRUE(grid->SetCurrentCell(KavelsGrid::cColID, row));
        ASSERT_TRUE(Settled(lots));
        type(KavelsGrid::cColID, added);
        if (HasFatalFailure()) return;
        ASSERT_EQ(grid->Cells(KavelsGrid::cColType, row), QStringLiteral("Kavel"));
        QTest::keyClick(grid->EditorMode() ? static_cast<QWidget*>(grid->InplaceEditor()) : grid,
                        Qt::Key_Tab);
        ASSERT_TRUE(Settled(lots));
        type(KavelsGrid::cColSleutel, QStringLiteral("7"));
        if (HasFatalFailure()) return;
        type(KavelsGrid::cColEigenaarID, owner);
        if (HasFatalFailure()) return;
        // Another row, with the mouse.
        ClickCell(*lots, KavelsGrid::cColID, grid->FixedRows());
        if (HasFatalFailure()) return;
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        Messages.Clear();
        ASSERT_NE(form->Kavels().Kavel(kept), nullptr);
        EXPECT_EQ(KavelRowTexts(*form->Kavels().Kavel(kept), form->Eigenaars(), grid->ColCount()), keptRow);
        ASSERT_NE(form->Kavels().Kavel(added), nullptr);
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_NE(form->Kavels().Kavel(kept), nullptr);
    EXPECT_EQ(KavelRowTexts(*form->Kavels().Kavel(kept), form->Eigenaars(), int(keptRow.size())), keptRow);
    ASSERT_NE(form->Kavels().Kavel(added), nullptr);
    EXPECT_EQ(form->Kavels().Kavel(added)->EigenaarID(), owner);
    EXPECT_EQ(form->Kavels().Kavel(added)->GetVerdeelSleutel(0), 7u);
    const QStringList rows = TableRowsWithPeer(MainData, QStringLiteral("tbl_Kavels"));
    EXPECT_EQ(rows.filter(QRegularExpression(QStringLiteral("^") + kept + QStringLiteral("\\|"))).size(), 1)
        << rows.join('\n').toStdString();
    EXPECT_EQ(rows.filter(QRegularExpression(QStringLiteral("^") + added + QStringLiteral("\\|"))).size(), 1);
}

// A lot type joins the register only when the user types it into a lot's type cell: a type
// deleted from the register that lots still carry stays deleted when the user passes such a
// lot's cell (opened and left untyped), and a new type typed there joins, also after the save
// and a restart.
TEST_F(OrdinaryInvoices, OnlyALotTypeTypedIntoALotJoinsTheRegister) {
    MakeDemo();
    QStringList lotsOfType;
    QString deleted;
    // A new type typed into another lot's cell, left with Tab and with Return.
    const struct {
        const char* Type;
        Qt::Key Key;
    } ways[] = {{"Berging", Qt::Key_Tab}, {"Zolder", Qt::Key_Return}};
    QStringList retyped;
    {
        std::unique_ptr<TFormMain> form = Start();
        TFormRubrieken* types = OpenOnUsedLotType(*form, lotsOfType);
        if (!types) return;
        deleted = types->StringGrid->Cells(1, types->StringGrid->Row());
        Messages.Clear();
        Messages.Answer(mrYes);
        QTest::mouseClick(types->spdbtn_Delete, Qt::LeftButton);
        ASSERT_TRUE(Settled(types));
        Messages.Clear();
        form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
        Settle();
        ASSERT_EQ(form->CurrentForm(), nullptr) << Texts().join('\n').toStdString();
        ASSERT_LT(form->Rubrieken().FindIndex(deleted), 0);
        auto* lots = Open<TFormKavels>(*form, "Kavels1Click");
        ASSERT_NE(lots, nullptr);
        TStringGrid* grid = lots->StringGrid;
        int carrying = -1;
        std::vector<int> others;
        for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
            const QString type = grid->Cells(KavelsGrid::cColType, r);
            if (type == deleted && carrying < 0) carrying = r;
            if (type != deleted && !grid->Cells(1, r).isEmpty()) others.push_back(r);
        }
        ASSERT_GE(carrying, 0);
        ASSERT_GE(others.size(), std::size(ways));
        Messages.Clear();
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
            TypeInGridCell(*lots, KavelsGrid::cColType, carrying, QString());
            QTest::keyClick(GridKeyTarget(grid), key);
            ASSERT_TRUE(Settled(lots));
            EXPECT_LT(form->Rubrieken().FindIndex(deleted), 0) << "passed without typing, key " << key;
        }
        for (size_t i = 0; i < std::size(ways); ++i) {
            retyped << grid->Cells(1, others[i]);
            TypeInGridCell(*lots, KavelsGrid::cColType, others[i], QLatin1String(ways[i].Type));
            QTest::keyClick(GridKeyTarget(grid), ways[i].Key);
            ASSERT_TRUE(Settled(lots));
            EXPECT_GE(form->Rubrieken().FindIndex(QLatin1String(ways[i].Type)), 0) << ways[i].Type;
        }
        EXPECT_LT(form->Rubrieken().FindIndex(deleted), 0);
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_LT(form->Rubrieken().FindIndex(deleted), 0);
    ExpectLotsOfType(*form, lotsOfType, deleted);
    for (size_t i = 0; i < std::size(ways); ++i) {
        EXPECT_GE(form->Rubrieken().FindIndex(QLatin1String(ways[i].Type)), 0) << ways[i].Type;
        ExpectLotsOfType(*form, {retyped[int(i)]}, QLatin1String(ways[i].Type));
    }
}

// The lot types sorted by a click on their title and saved keep that order: in the register,
// in tbl_Rubrieken and after a restart, as the list showed them.
TEST_F(OrdinaryInvoices, LotTypesSortedAndSavedKeepTheirOrder) {
    MakeDemo();
    QStringList shown;
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* types = Open<TFormRubrieken>(*form, "Rubrieken1Click");
        ASSERT_NE(types, nullptr);
        TStringGrid* grid = types->StringGrid;
        QStringList before;
        for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
            before << grid->Cells(1, r);
        // (The first click sorts the way the demo holds them already; the second turns the
        // order round.)
        for (int click = 0; click < 2 && (shown.isEmpty() || shown == before); ++click) {
            ClickCell(*types, 1, grid->FixedRows() - 1);
            if (HasFatalFailure()) return;
            shown.clear();
            for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
                shown << grid->Cells(1, r);
        }
        ASSERT_NE(shown, before) << "the title click sorted nothing";
        EXPECT_TRUE(types->DataChanged()) << "the order sorted is no change";
        // Sorted back, the list is the register again; sorted anew, it holds the change.
        ClickCell(*types, 1, grid->FixedRows() - 1);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(types->DataChanged()) << "sorted back as it was";
        ClickCell(*types, 1, grid->FixedRows() - 1);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(types->DataChanged());
        Messages.Clear();
        form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        Settle();
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        QStringList kept;
        for (int i = 0; i < form->Rubrieken().Count(); ++i)
            kept << form->Rubrieken().Strings(i);
        EXPECT_EQ(kept, shown);
        SaveAndClose(std::move(form));
    }
    QStringList onDisk;
    for (const QString& row : TableRowsWithPeer(MainData, QStringLiteral("tbl_Rubrieken")))
        onDisk << row.section(QLatin1Char('|'), 1, 1);
    EXPECT_EQ(onDisk, shown);
    std::unique_ptr<TFormMain> form = Start();
    QStringList read;
    for (int i = 0; i < form->Rubrieken().Count(); ++i)
        read << form->Rubrieken().Strings(i);
    EXPECT_EQ(read, shown);
}

// "Invoegen" in the lot types on a type that lots carry, and a new type typed into the row it
// opens: the lots keep their type, and both types are in the register, after the save, a
// restart and in the workbook.
TEST_F(OrdinaryInvoices, ALotTypeInsertedAboveAnotherLeavesTheLotsOfThatType) {
    MakeDemo();
    QString used;
    QStringList lotsOfType;
    const QString added = QStringLiteral("Berging");
    {
        std::unique_ptr<TFormMain> form = Start();
        TFormRubrieken* types = OpenOnUsedLotType(*form, lotsOfType);
        if (!types) return;
        TStringGrid* grid = types->StringGrid;
        const int row = grid->Row();
        used = grid->Cells(1, row);
        InsertAtCurrentRow(*types, row, 1);
        if (HasFatalFailure()) return;
        grid->setFocus();
        ASSERT_TRUE(grid->SetCurrentCell(1, row));
        ASSERT_TRUE(Settled(types));
        ASSERT_TRUE(grid->EditorMode());
        QTest::keyClicks(grid->InplaceEditor(), added);
        ClickCell(*types, 1, grid->RowCount() - 1);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    ExpectLotsOfType(*form, lotsOfType, used);
    EXPECT_GE(form->Rubrieken().FindIndex(used), 0);
    EXPECT_GE(form->Rubrieken().FindIndex(added), 0);
    const QStringList rows = TableRowsWithPeer(MainData, QStringLiteral("tbl_Kavels"));
    EXPECT_EQ(rows.filter(QStringLiteral("|") + added + QStringLiteral("|")).size(), 0)
        << rows.join('\n').toStdString();
    EXPECT_EQ(rows.filter(QStringLiteral("|") + used + QStringLiteral("|")).size(), lotsOfType.size());
}

// A lot type renamed in its cell, the name still in the cell's editor, and Ctrl+S: the lots
// of that type carry the new name in the saved workbook, as the type list does, and the
// program reads them so at its next start, whatever the user answers when the window closes.
TEST_F(OrdinaryInvoices, ALotTypeRenamedAndSavedAtOnceReachesItsLotsOnDisk) {
    MakeDemo();
    QString old;
    QStringList lotsOfType;
    const QString renamed = QStringLiteral("Autostaanplaats");
    {
        std::unique_ptr<TFormMain> form = Start();
        TFormRubrieken* types = OpenOnUsedLotType(*form, lotsOfType);
        if (!types) return;
        TStringGrid* grid = types->StringGrid;
        const int row = grid->Row();
        old = grid->Cells(1, row);
        types->spdBtnCanEdit->click();
        ASSERT_TRUE(types->StringGridInEditMode());
        grid->setFocus();
        ASSERT_TRUE(Settled(types));
        ASSERT_TRUE(grid->EditorMode());
        grid->InplaceEditor()->selectAll();
        QTest::keyClicks(grid->InplaceEditor(), renamed);
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_S, Qt::ControlModifier);
        Settle();
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        const QStringList saved = TableRowsWithPeer(MainData, QStringLiteral("tbl_Kavels"));
        EXPECT_EQ(saved.filter(QStringLiteral("|") + old + QStringLiteral("|")).size(), 0)
            << saved.join('\n').toStdString();
        EXPECT_EQ(saved.filter(QStringLiteral("|") + renamed + QStringLiteral("|")).size(),
                  lotsOfType.size());
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
        Messages.Clear();
    }
    std::unique_ptr<TFormMain> form = Start();
    ExpectLotsOfType(*form, lotsOfType, renamed);
    EXPECT_GE(form->Rubrieken().FindIndex(renamed), 0);
    EXPECT_LT(form->Rubrieken().FindIndex(old), 0);
}

// A new owner being typed, his name not yet in its cell, and a click on the title "Naam" to
// sort: the row may not be left, so the list stays as it is, with a message, and the name
// typed next goes into the new owner's row. The new owner and the owner who would have
// come last keep what is theirs, after the save, a restart and in the workbook.
TEST_F(OrdinaryInvoices, ASortRefusedForARowThatMayNotBeLeftLeavesTheRowsWhereTheyAre) {
    MakeDemo();
    const QString id = QStringLiteral("E999");
    const QString naam = QStringLiteral("Zeger Zonneweg");
    std::map<QString, QString> before;
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* owners = Open<TFormEigenaars>(*form, "Eigenaars1Click");
        ASSERT_NE(owners, nullptr);
        for (int i = 0; i < form->Eigenaars().Count(); ++i) {
            before[form->Eigenaars().Strings(i)] = form->Eigenaars().Eigenaar(i)->Titel();
        }
        TStringGrid* grid = owners->StringGrid;
        QTest::mouseClick(owners->spdbtn_AddLine, Qt::LeftButton);
        ASSERT_TRUE(Settled(owners));
        ASSERT_TRUE(owners->StringGridInEditMode());
        const int row = grid->Row();
        ASSERT_EQ(row, grid->RowCount() - 1);
        ASSERT_EQ(grid->Col(), 1);
        grid->setFocus();
        ASSERT_TRUE(Settled(owners));
        ASSERT_TRUE(grid->EditorMode());
        QTest::keyClicks(grid->InplaceEditor(), id);
        const QStringList order = [&] {
            QStringList ids;
            for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
                ids << grid->Cells(1, r);
            return ids;
        }();
        ClickTitle(*owners, 2);
        if (HasFatalFailure()) return;
        EXPECT_EQ(Texts(), QStringList{QStringLiteral("|Error: Naam is niet ingevuld!")});
        Messages.Clear();
        for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
            EXPECT_EQ(grid->Cells(1, r), order[r - grid->FixedRows()]) << r;
        }
        ASSERT_EQ(grid->Row(), row);
        ASSERT_EQ(grid->Cells(1, row), id);
        grid->setFocus();
        ASSERT_TRUE(grid->SetCurrentCell(2, row));
        ASSERT_TRUE(Settled(owners));
        ASSERT_TRUE(grid->EditorMode());
        QTest::keyClicks(grid->InplaceEditor(), naam);
        ClickCell(*owners, 2, grid->FixedRows());
        if (HasFatalFailure()) return;
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_NE(form->Eigenaars().Owner(id), nullptr);
    EXPECT_EQ(form->Eigenaars().Owner(id)->Titel(), naam);
    for (const auto& [key, titel] : before) {
        ASSERT_NE(form->Eigenaars().Owner(key), nullptr);
        EXPECT_EQ(form->Eigenaars().Owner(key)->Titel(), titel) << key.toStdString();
    }
    const QStringList rows = TableRowsWithPeer(MainData, QStringLiteral("tbl_Eigenaars"));
    EXPECT_EQ(rows.filter(QRegularExpression(QStringLiteral("^") + id + QStringLiteral("\\|"))).size(), 1)
        << rows.join('\n').toStdString();
}

// A cost class moved one place down in "VerdeelSleutels" and saved with Ctrl+S: every
// booking keeps its amount under each class name, and every lot its key under each class
// name, after a restart.
TEST_F(OrdinaryInvoices, ACostClassMovedDownKeepsEveryBookingsAmountUnderItsName) {
    MakeDemo();
    // The amounts of every booking, and the keys of every lot, by class name.
    const auto byName = [](const TFormMain& AForm) {
        std::map<QString, Currency> amounts;
        for (int i = 0; i < AForm.Facturen().Count(); ++i) {
            const TFactuur* f = AForm.Facturen().Factuur(i);
            for (int k = 0; k + 1 < AForm.KostKlassen().Count(); ++k) {
                amounts[f->FactuurID() + QLatin1Char('/') + AForm.KostKlassen().Strings(k)] = f->GetBedrag(k);
            }
        }
        std::map<QString, uint32_t> keys;
        for (int i = 0; i < AForm.Kavels().Count(); ++i) {
            const TKavel* kavel = AForm.Kavels().KavelIndex(i);
            for (int k = 0; k + 1 < AForm.KostKlassen().Count(); ++k) {
                keys[kavel->KavelID() + QLatin1Char('/') + AForm.KostKlassen().Strings(k)] =
                    kavel->GetVerdeelSleutel(uint8_t(k));
            }
        }
        return std::make_pair(amounts, keys);
    };
    std::pair<std::map<QString, Currency>, std::map<QString, uint32_t>> before;
    QString moved;
    {
        std::unique_ptr<TFormMain> form = Start();
        before = byName(*form);
        auto* classes = Open<TFormKostKlassen>(*form, "KostKlasse1Click");
        ASSERT_NE(classes, nullptr);
        ASSERT_GE(form->KostKlassen().Count(), 4) << "two variable classes";
        // The first variable class, one place down.
        moved = form->KostKlassen().Strings(1);
        int row = -1;
        for (int r = 1; r < classes->StringGrid->RowCount(); ++r) {
            if (classes->StringGrid->Cells(1, r) == moved) row = r;
        }
        ASSERT_GT(row, 0);
        ClickCell(*classes, 1, row);
        if (HasFatalFailure()) return;
        QTest::mouseClick(classes->SpdBtnDown, Qt::LeftButton);
        ASSERT_TRUE(Settled(classes));
        ASSERT_EQ(classes->StringGrid->Cells(1, row + 1), moved);
        QTest::keyClick(classes->StringGrid, Qt::Key_S, Qt::ControlModifier);
        Settle();
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        EXPECT_NE(form->KostKlassen().Strings(1), moved);
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
        Messages.Clear();
    }
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_EQ(form->KostKlassen().Strings(2), moved);
    const auto after = byName(*form);
    EXPECT_EQ(after.first, before.first);
    EXPECT_EQ(after.second, before.second);
}

namespace {
// What a row of the invoice list stands for in the column a sort is on: the booking's day,
// amount, class amount or the sum of its split, as the registers hold it.
Currency SortValue(const TFormFacturen& AList, int ACol, int ARow) {
    const TFactuur* f = AList.InvoiceOfRow(ARow);
    if (!f) return Currency();
    if (ACol == FacturenGrid::cColDatum) return Currency::FromInt(int64_t(f->InvoerDatum()));
    if (ACol == FacturenGrid::cColTotaal) return RoundCurrencyHalfAway(f->FactuurBedrag(), 2);
    if (ACol == AList.FPrivateColNr + 2) {
        Currency som = f->TotalKostPrive();
        for (Currency c : f->KostVerdeling())
            som += c;
        return RoundCurrencyHalfAway(som, 2);
    }
    return RoundCurrencyHalfAway(f->GetBedrag(ACol - FacturenGrid::cColKlasse1), 2);
}
} // namespace

// A click on the title of a date or amount column sorts the bookings by their day or
// amount, not by the text shown: 1.478,70 after 192,57, 3/2/2025 before 20/1/2025. A second
// click turns the order round. The demo's own bookings show the fault: their texts in
// natural order are not their amounts' order.
TEST_F(OrdinaryInvoices, AmountsSortAsNumbersAndDatesAsDates) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    // The demo's bookings fall in one month and below 1.000: a few spread over the year and
    // made larger, as a year of bookings is.
    for (int i = 0; i < form->Facturen().Count(); ++i) {
        TFactuur* f = form->Facturen().Factuur(i);
        f->SetInvoerDatum(EncodeDate(2025, i % 12 + 1, (i * 7) % 28 + 1));
        if (i % 4 == 1) {
            const int64_t factor = i % 8 == 1 ? 10 : 100;
            f->SetFactuurBedrag(f->FactuurBedrag() * factor);
            for (Currency& c : f->KostVerdeling())
                c = c * factor;
            for (auto it = f->PrivateKostverdeling().begin(); it != f->PrivateKostverdeling().end(); ++it)
                it.value() = it.value() * factor;
        }
    }
    form->resize(1600, 900);
    auto* list = Open<TFormFacturen>(*form, "mnu_FacturenClick");
    ASSERT_NE(list, nullptr);
    TStringGrid* grid = list->StringGrid;
    ASSERT_GT(grid->RowCount(), 3);
    for (int col : {int(FacturenGrid::cColDatum), int(FacturenGrid::cColTotaal),
                    int(FacturenGrid::cColKlasse1), list->FPrivateColNr + 2}) {
        SCOPED_TRACE(grid->Cells(col, 0).toStdString());
        int textsOutOfOrder = 0;
        for (int r = 1; r < grid->RowCount(); ++r) {
            for (int s = 1; s < grid->RowCount(); ++s) {
                const int byText = CompareNatural(grid->Cells(col, r), grid->Cells(col, s));
                if (byText < 0 && SortValue(*list, col, r) > SortValue(*list, col, s)) ++textsOutOfOrder;
            }
        }
        if (col != FacturenGrid::cColKlasse1) {
            EXPECT_GT(textsOutOfOrder, 0) << "the demo shows the fault of a text sort here";
        }
        for (const TSortOrder order : {soAscending, soDescending}) {
            // The column's title in view, as the user scrolls to it.
            grid->horizontalScrollBar()->setValue(0);
            while (grid->CellRect(col, 0).isEmpty() &&
                   grid->horizontalScrollBar()->value() < grid->horizontalScrollBar()->maximum()) {
                grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->value() + 1);
                QApplication::processEvents();
            }
            ASSERT_FALSE(grid->CellRect(col, 0).isEmpty());
            ClickTitle(*list, col);
            if (HasFatalFailure()) return;
            ASSERT_EQ(list->SortOrder(), order);
            QStringList ids;
            for (int r = 1; r < grid->RowCount(); ++r) {
                const TFactuur* f = list->InvoiceOfRow(r);
                ASSERT_NE(f, nullptr);
                // Every row still shows the booking it carries.
                EXPECT_EQ(grid->Cells(FacturenGrid::cColID, r), f->FactuurID());
                ids << f->FactuurID();
                if (r > 1) {
                    const Currency before = SortValue(*list, col, r - 1), here = SortValue(*list, col, r);
                    EXPECT_TRUE(order == soAscending ? before <= here : before >= here)
                        << grid->Cells(col, r - 1).toStdString() << " then "
                        << grid->Cells(col, r).toStdString();
                }
            }
            ids.removeDuplicates();
            EXPECT_EQ(ids.size(), form->Facturen().Count());
        }
    }
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// An invoice amount typed as 1000,005 in the entry dialog is 1.000,01 when the field is
// left, as the books take it; "Gelijk verdelen" over three classes then gives the two odd
// cents to the first two classes of the class list. After the save and a restart the
// registers and the workbook hold exactly those cents.
TEST_F(OrdinaryInvoices, ATypedAmountIsBookedToTheCentAndAnEqualSplitFollowsTheClassOrder) {
    MakeDemo();
    QString id;
    QStringList classes;
    {
        std::unique_ptr<TFormMain> form = Start();
        ASSERT_GE(form->KostKlassen().Count(), 4);
        // The first three classes but "Privé", picked in reverse order.
        classes = {form->KostKlassen().Strings(0), form->KostKlassen().Strings(1),
                   form->KostKlassen().Strings(2)};
        QString supplierID, account;
        for (int i = 0; i < form->Leveranciers().Count() && supplierID.isEmpty(); ++i) {
            const QString sid = form->Leveranciers().Strings(i);
            if (!sid.startsWith(QLatin1Char('-')) && sid != QLatin1String("0")) supplierID = sid;
        }
        for (int i = 0; i < form->MARList().Count() && account.isEmpty(); ++i) {
            if (form->MARList().Strings(i).startsWith(QLatin1Char('6')) &&
                form->MARList().Strings(i).size() >= 6)
                account = form->MARList().Strings(i);
        }
        ASSERT_FALSE(supplierID.isEmpty());
        auto* list = Open<TFormFacturen>(*form, "mnu_FacturenClick");
        ASSERT_NE(list, nullptr);
        const int before = form->Facturen().Count();
        QString shown;
        list->RunIngaveDialog = [&](TForm_FactuurIngave& D) {
            D.show();
            D.SetLeverancierID(supplierID);
            D.ed_Omschrijving->setText(QStringLiteral("Schilderwerken"));
            D.cb_Boekingen->setEditText(account);
            D.ed_Factuurbedrag->setFocus();
            QApplication::processEvents();
            QTest::keyClicks(D.ed_Factuurbedrag, QStringLiteral("1000,005"));
            QTest::keyClick(D.ed_Factuurbedrag, Qt::Key_Tab);
            QApplication::processEvents();
            shown = D.ed_Factuurbedrag->text();
            Messages.Answer(mrYes); // stored without a class: it is split next
            D.BitBtnBekrachtigen->click();
            return D.result() == QDialog::Accepted ? mrOk : mrCancel;
        };
        QTest::mouseClick(list->btnNieuw, Qt::LeftButton);
        EXPECT_EQ(shown, QStringLiteral("1.000,01"));
        ASSERT_EQ(form->Facturen().Count(), before + 1) << Texts().join('\n').toStdString();
        TFactuur* f = form->Facturen().Factuur(before);
        id = f->FactuurID();
        EXPECT_EQ(f->FactuurBedrag(), Euros(1000, 1));

        list->RunVerdelingDialog = [&](TFormFactuurVerdeling& D) {
            D.show();
            D.Model().Take({classes[2], classes[1], classes[0]}, false);
            D.UpdateGrids();
            QTest::mouseClick(D.btnGelijkVerdelen, Qt::LeftButton);
            QTest::mouseClick(D.BitBtnBekrachtigen, Qt::LeftButton);
            return D.result() == QDialog::Accepted ? mrOk : mrCancel;
        };
        QTest::mouseClick(list->btnVerdeling, Qt::LeftButton);
        form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        (void)QTest::qWaitFor([&] { return form->SaveOptions().IsEmpty(); });
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
        Messages.Clear();
    }
    // 1.000,01 in three: 333,33 each and two cents left, for the first two classes.
    const std::vector<Currency> expected = {Euros(333, 34), Euros(333, 34), Euros(333, 33)};
    std::unique_ptr<TFormMain> form = Start();
    const TFactuur* f = form->Facturen().Invoice(id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FactuurBedrag(), Euros(1000, 1));
    const std::map<QString, QJsonObject> saved = SavedInvoices();
    ASSERT_TRUE(saved.count(id)) << id.toStdString();
    EXPECT_EQ(InvoiceUnitsOfCell(saved.at(id).value(QStringLiteral("Factuurbedrag"))), 10000100)
        << QJsonDocument(saved.at(id)).toJson().toStdString();
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(f->GetBedrag(form->KostKlassen().FindIndex(classes[k])), expected[k])
            << classes[k].toStdString();
        EXPECT_EQ(InvoiceUnitsOfCell(saved.at(id).value(classes[k])), expected[k].Units())
            << classes[k].toStdString();
    }
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
