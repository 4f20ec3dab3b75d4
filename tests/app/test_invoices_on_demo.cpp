#include "FormSettled.h"
#include "Form_Facturen.h"
#include "Form_FactuurIngave.h"
#include "Form_FactuurVerdeling.h"
#include "Form_Kavels.h"
#include "Form_MAR.h"
#include "InvoiceList.h"
#include "ModalWindow.h"
#include "Money.h"
#include "ProgramOnDemoFixture.h"
#include "Screenshots.h"
#include "UnitMain.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_FacturenRows.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_MARLogic.h"
#include "Unit_StringGrid.h"
#include "Unit_VerdelingLogic.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <map>

namespace {
// An invoice entered through the invoice list of the real main window on the demo
// association, distributed over two classes and one owner, saved with the program's own
// save and found again after a restart, in the registers and in the saved workbook.
class InvoicesOnDemo : public ProgramOnDemo {
protected:
    static void Shot(QWidget& AWidget, const char* AName) {
        SaveShot(AWidget, QStringLiteral("inv21-%1").arg(QLatin1String(AName)));
    }
    // The program's own save, no message but the closing question, then closed.
    void SaveAndClose(TFormMain& AForm) {
        AForm.MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        (void)QTest::qWaitFor([&AForm] { return AForm.SaveOptions().IsEmpty(); });
        EXPECT_TRUE(AForm.SaveOptions().IsEmpty());
        for (const TMessageRequest& r : Messages.Requests()) {
            ADD_FAILURE() << r.Caption.toStdString() << ": " << r.Text.toStdString();
        }
        Messages.Answer(mrNo);
        EXPECT_TRUE(AForm.close());
        Messages.Clear();
    }
    // The saved "tbl_Facturen" row of invoice AID (empty when none) and the table's header.
    QJsonArray SavedInvoiceRow(const QString& AID, QStringList& AHeader) {
        const QJsonObject table = SavedTables().value("tbl_Facturen").toObject();
        AHeader.clear();
        for (const QJsonValue& v : table.value("header").toArray()) {
            AHeader << v.toString();
        }
        for (const QJsonValue& row : table.value("rows").toArray()) {
            if (row.toArray().contains(QJsonValue(AID))) {
                return row.toArray();
            }
        }
        return {};
    }
};
} // namespace

TEST_F(InvoicesOnDemo, InvoiceEnteredDistributedSavedAndReopened) {
    MakeDemo();
    QString id, supplierID, owner, link;
    QStringList classes;
    {
        std::unique_ptr<TFormMain> form = Start();
        const int before = form->Facturen().Count();
        for (int i = 0; i < form->Leveranciers().Count() && supplierID.isEmpty(); ++i) {
            const QString sid = form->Leveranciers().Strings(i);
            if (!sid.startsWith(QLatin1Char('-')) && sid != QLatin1String("0")) {
                supplierID = sid;
            }
        }
        QString account;
        for (int i = 0; i < form->MARList().Count() && account.isEmpty(); ++i) {
            if (form->MARList().Strings(i).startsWith(QLatin1Char('6')) &&
                form->MARList().Strings(i).size() >= 6) {
                account = form->MARList().Strings(i);
            }
        }
        owner = form->Eigenaars().Strings(0);
        classes = {form->KostKlassen().Strings(0), form->KostKlassen().Strings(1)};
        ASSERT_FALSE(supplierID.isEmpty());
        ASSERT_FALSE(account.isEmpty());
        link = QDir(Temp.path()).filePath(QStringLiteral("Factuur lift.pdf"));
        QFile pdf(link);
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.close();

        QAction* action = form->MenuAction(QStringLiteral("mnu_FacturenClick"));
        ASSERT_TRUE(action && action->isEnabled());
        action->trigger();
        (void)QTest::qWaitFor([&] { return qobject_cast<TFormFacturen*>(form->CurrentForm()) != nullptr; },
                              5000);
        EXPECT_TRUE(DockedSettled(*form));
        auto* list = qobject_cast<TFormFacturen*>(form->CurrentForm());
        ASSERT_NE(list, nullptr);
        Shot(*form, "facturen-before");
        list->RunIngaveDialog = [&](TForm_FactuurIngave& D) {
            D.show();
            D.SetLeverancierID(supplierID);
            D.ed_Omschrijving->setText(QStringLiteral("Herstelling lift"));
            D.cb_Boekingen->setEditText(account);
            D.ed_Factuurbedrag->setFocus();
            QApplication::processEvents();
            D.ed_Factuurbedrag->setText(QStringLiteral("1234,56"));
            D.ed_BTWPercent->setFocus();
            QApplication::processEvents();
            D.ed_BTWPercent->setText(QStringLiteral("21"));
            D.cb_KostKlasse->setFocus();
            QApplication::processEvents();
            D.ChooseDocument = [&](const QString&, const QString&) { return link; };
            D.SpdBtn_Link->click();
            D.spdBtn_Sum->click();
            Shot(D, "ingave");
            D.BitBtnBekrachtigen->click();
            return D.result() == QDialog::Accepted ? mrOk : mrCancel;
        };
        list->btnNieuw->click();
        ASSERT_EQ(form->Facturen().Count(), before + 1);
        TFactuur* f = form->Facturen().Factuur(before);
        id = f->FactuurID();
        EXPECT_EQ(list->StringGrid->Cells(1, list->StringGrid->Row()), id);

        // Distribution: 1000 on the first class, 200 on the second, the rest on one owner.
        list->RunVerdelingDialog = [&](TFormFactuurVerdeling& D) {
            D.show();
            TFactuurVerdelingModel& m = D.Model();
            m.Take({classes[0], classes[1]}, false);
            m.Take({owner}, true);
            D.UpdateGrids();
            for (auto& row : m.Klassen()) {
                row.Bedrag = row.ID == classes[0] ? Euros(1000) : Euros(200);
            }
            m.Privaat()[0].Bedrag = Euros(34, 56);
            D.UpdateGrids();
            Shot(D, "verdeling");
            D.BitBtnBekrachtigenClick();
            return D.result() == QDialog::Accepted ? mrOk : mrCancel;
        };
        list->btnVerdeling->click();
        EXPECT_TRUE(f->SomVerdelingOk());
        Shot(*form, "facturen-after");

        SaveAndClose(*form);
    }

    std::unique_ptr<TFormMain> form = Start();
    const TFactuur* f = form->Facturen().Invoice(id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FactuurBedrag(), Euros(1234, 56));
    // 1234,56 / 1,21 = 1020,2975 and x 0,21 = 214,262475: four decimals are kept.
    EXPECT_EQ(f->BTWBedrag(), Currency::FromUnits(2142625));
    EXPECT_EQ(f->GetBedrag(form->KostKlassen().FindIndex(classes[0])), Euros(1000));
    EXPECT_EQ(f->PrivateKostverdeling().value(owner), Euros(34, 56));
    EXPECT_EQ(FileNameFromPath(f->Hyperlink()), "Factuur lift.pdf");
    const TLeverancier* l = form->Leveranciers().Supplier(supplierID);
    ASSERT_NE(l, nullptr);
    EXPECT_GE(l->BetalingsOverzichtIndexOfReference(id), 0);

    // The classes and the owner carry the whole invoice, to the cent.
    Currency shared = f->TotalKostPrive();
    for (Currency c : f->KostVerdeling()) {
        shared += c;
    }
    EXPECT_EQ(shared, f->FactuurBedrag());

    QStringList header;
    const QJsonArray cells = SavedInvoiceRow(id, header);
    ASSERT_FALSE(cells.isEmpty()) << "no row " << id.toStdString() << " in tbl_Facturen";
    const int first = header.indexOf(classes[0]);
    ASSERT_GE(first, 0);
    EXPECT_NEAR(cells[first].toDouble(), 1000.0, 1e-9);
    EXPECT_NEAR(cells[header.indexOf(classes[1])].toDouble(), 200.0, 1e-9);
}

// A booking's split typed in the invoice list's own grid: "B" on the first class puts the
// whole amount there; the program's save and a restart find it in the registers and in
// the saved workbook.
TEST_F(InvoicesOnDemo, SplitEditedInTheListGridIsSavedAndReopened) {
    MakeDemo();
    QString id, firstClass;
    Currency amount;
    {
        std::unique_ptr<TFormMain> form = Start();
        firstClass = form->KostKlassen().Strings(0);
        form->MenuAction(QStringLiteral("mnu_FacturenClick"))->trigger();
        auto* list = qobject_cast<TFormFacturen*>(form->CurrentForm());
        ASSERT_NE(list, nullptr);
        int row = -1;
        for (int r = 1; r < list->StringGrid->RowCount() && row < 0; ++r) {
            const TFactuur* f = list->InvoiceOfRow(r);
            if (f && !f->OverdrachtFactuur() && f->PrivateKostverdeling().isEmpty() &&
                f->GetBedrag(0) != f->FactuurBedrag()) {
                row = r;
            }
        }
        ASSERT_GE(row, 1) << "the demo has a booking split over several classes";
        id = list->InvoiceOfRow(row)->FactuurID();
        amount = list->InvoiceOfRow(row)->FactuurBedrag();
        list->spdBtnCanEdit->click();
        ASSERT_TRUE(list->StringGridInEditMode());
        ASSERT_TRUE(list->StringGrid->SetCurrentCell(FacturenGrid::cColKlasse1, row));
        list->StringGrid->setFocus();
        (void)QTest::qWaitFor([list] { return list->StringGrid->EditorMode(); });
        QTest::keyClick(list->StringGrid, Qt::Key_B);
        Shot(*form, "facturen-grid-edit");
        QTest::keyClick(list->StringGrid, Qt::Key_Return); // Enter ends edit mode
        EXPECT_FALSE(list->StringGridInEditMode());
        EXPECT_EQ(form->Facturen().Invoice(id)->GetBedrag(0), RoundToCentEven(amount));
        EXPECT_TRUE(form->SaveOptions().Contains(soFacturen));

        SaveAndClose(*form);
    }

    std::unique_ptr<TFormMain> form = Start();
    const TFactuur* f = form->Facturen().Invoice(id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetBedrag(0), RoundToCentEven(amount));
    for (size_t i = 1; i < f->KostVerdeling().size(); ++i) {
        EXPECT_TRUE(f->KostVerdeling()[i].IsZero()) << i;
    }
    QStringList header;
    const QJsonArray cells = SavedInvoiceRow(id, header);
    ASSERT_FALSE(cells.isEmpty()) << "no row " << id.toStdString() << " in tbl_Facturen";
    const int first = header.indexOf(firstClass);
    ASSERT_GE(first, 0);
    EXPECT_NEAR(cells[first].toDouble(), RoundToCentEven(amount).ToDouble(), 1e-9);
}

// A reconciled booking that is the newest of its journal, deleted in the invoice list of
// the real window: refused with its message before any question, and neither it nor the
// booking below it changes, in the window, in the registers or in the saved workbook.
TEST_F(InvoicesOnDemo, ARefusedDeleteLeavesTheBookingAndTheOneBelowAsTheyWereAfterTheSave) {
    MakeDemo();
    QString refused, below;
    QJsonArray refusedBefore, belowBefore;
    QStringList header;
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* list = Open<TFormFacturen>(*form, "mnu_FacturenClick");
        ASSERT_NE(list, nullptr);
        TStringGrid* g = list->StringGrid;
        int row = -1;
        for (int r = 1; r + 1 < g->RowCount() && row < 0; ++r) {
            const TFactuur* f = list->InvoiceOfRow(r);
            if (f && f->Afpunting() != 0 && form->Facturen().IsLastInList(f)) {
                row = r;
            }
        }
        ASSERT_GT(row, 0) << "the demo has a reconciled newest booking with one below it";
        refused = g->Cells(1, row);
        below = g->Cells(1, row + 1);
        refusedBefore = SavedInvoiceRow(refused, header);
        belowBefore = SavedInvoiceRow(below, header);
        const QStringList gridBefore = {g->RowTexts(row).join('|'), g->RowTexts(row + 1).join('|')};
        g->SetRow(row);
        EXPECT_TRUE(Settled(list));
        ASSERT_TRUE(list->spdbtn_Delete->isEnabled());
        list->spdbtn_Delete->click();
        EXPECT_EQ(Texts(), QStringList{"|Transactie is afgepunt - kan niet worden verwijdered"});
        Messages.Clear();
        EXPECT_EQ((QStringList{g->RowTexts(row).join('|'), g->RowTexts(row + 1).join('|')}), gridBefore);
        EXPECT_EQ(list->InvoiceOfRow(row)->FactuurID(), refused);
        EXPECT_EQ(list->InvoiceOfRow(row + 1)->FactuurID(), below);
        // Saved whatever else is pending, so the table is written from the registers.
        form->SetSaveOptions(TSaveOptions{soFacturen});
        SaveAndClose(*form);
    }
    EXPECT_EQ(SavedInvoiceRow(refused, header), refusedBefore);
    EXPECT_EQ(SavedInvoiceRow(below, header), belowBefore);
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_NE(form->Facturen().Invoice(refused), nullptr);
    EXPECT_TRUE(form->Facturen().Invoice(refused)->SomVerdelingOk());
}

namespace {
// What keeps the books whole, tried in the real main window on the demo association the
// way the agent meets it, saved with the program's own save and read back by a restart
// and by an independent reader of the workbook.
class GuardsOnDemo : public ProgramOnDemo {
protected:
    // The rows of table ATable in workbook APath, each row's cells joined with "|".
    QStringList Rows(const QString& APath, const char* ATable) {
        return TableRowsWithPeer(APath, QLatin1String(ATable));
    }
    static int RowOf(const TStringGrid& AGrid, int ACol, const QString& AText) {
        for (int r = AGrid.FixedRows(); r < AGrid.RowCount(); ++r) {
            if (AGrid.Cells(ACol, r) == AText) {
                return r;
            }
        }
        return -1;
    }
    // NewestInvoice of the demo as it starts, the program closed again.
    int NewestInvoiceOfDemo(QString& AID) {
        std::unique_ptr<TFormMain> form = Start();
        const int newest = NewestInvoice(*form, AID);
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
        Messages.Clear();
        return newest;
    }
    // The number "Nieuw" proposes in the entry dialog, which is then cancelled.
    static QString ProposedNumber(TFormFacturen& AList) {
        QString proposed;
        AList.RunIngaveDialog = [&](TForm_FactuurIngave& D) {
            proposed = D.edNr->text();
            return mrCancel;
        };
        QTest::mouseClick(AList.btnNieuw, Qt::LeftButton);
        return proposed;
    }
    // The sequence number of the newest booking of journal FA.
    static int NewestInvoice(const TFormMain& AForm, QString& AID) {
        int newest = 0;
        for (int i = 0; i < AForm.Facturen().Count(); ++i) {
            const TFactuur* f = AForm.Facturen().Factuur(i);
            if (f->DagboekCode() == QLatin1String("FA") && f->FactuurID().right(4).toInt() > newest) {
                newest = f->FactuurID().right(4).toInt();
                AID = f->FactuurID();
            }
        }
        return newest;
    }
};
} // namespace

// Three bookings added in the entry dialog, the fields left as the last "Toevoegen" leaves
// them: "Bekrachtigen" asks once, No is the default and stores nothing; Yes stores the
// three, each once, in the registers, in the saved workbook and after a restart.
TEST_F(GuardsOnDemo, ThreeBookingsAddedAreStoredOnceEachAfterTheSave) {
    MakeDemo();
    QStringList ids;
    int before = 0;
    {
        std::unique_ptr<TFormMain> form = Start();
        before = form->Facturen().Count();
        QString supplier, account;
        for (int i = 0; i < form->Leveranciers().Count() && supplier.isEmpty(); ++i) {
            const QString sid = form->Leveranciers().Strings(i);
            if (!sid.startsWith(QLatin1Char('-')) && sid != QLatin1String("0")) {
                supplier = form->Leveranciers().Leverancier(i)->ShortRef().trimmed();
            }
        }
        for (int i = 0; i < form->MARList().Count() && account.isEmpty(); ++i) {
            if (form->MARList().Strings(i).startsWith(QLatin1Char('6')) &&
                form->MARList().Strings(i).size() == 6) {
                account = form->MARList().Strings(i);
            }
        }
        ASSERT_FALSE(supplier.isEmpty());
        auto* list = Open<TFormFacturen>(*form, "mnu_FacturenClick");
        ASSERT_NE(list, nullptr);
        int shown = 0;
        list->RunIngaveDialog = [&](TForm_FactuurIngave& D) {
            D.show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&D));
            D.cb_Leverancier->setFocus();
            QTest::keyClicks(D.cb_Leverancier, supplier);
            QTest::keyClick(D.cb_Leverancier, Qt::Key_Return);
            QTest::keyClicks(D.ed_Omschrijving, QStringLiteral("Tuinonderhoud"));
            D.cb_Boekingen->setFocus();
            D.cb_Boekingen->lineEdit()->selectAll();
            QTest::keyClicks(D.cb_Boekingen, account);
            D.cb_KostKlasse->setCurrentIndex(0);
            for (const char* amount : {"1.234.567,89", "0,01", "100"}) {
                D.ed_Factuurbedrag->setFocus();
                QApplication::processEvents();
                QTest::keyClicks(D.ed_Factuurbedrag, QString::fromLatin1(amount));
                QTest::mouseClick(D.BitBtnNieuwFactuur, Qt::LeftButton);
                ids << D.Batch().Invoice(D.Batch().Count() - 1)->FactuurID();
            }
            // Nothing queued: the answer is the box's default, what Enter gives.
            QTest::mouseClick(D.BitBtnBekrachtigen, Qt::LeftButton);
            shown = form->Facturen().Count();
            EXPECT_TRUE(D.isVisible());
            Messages.Answer(mrYes);
            QTest::mouseClick(D.BitBtnBekrachtigen, Qt::LeftButton);
            return D.result() == QDialog::Accepted ? mrOk : mrCancel;
        };
        list->btnNieuw->click();
        EXPECT_EQ(shown, before) << "No stored nothing";
        ASSERT_EQ(Messages.Requests().size(), 2);
        for (const TMessageRequest& r : Messages.Requests()) {
            EXPECT_EQ(r.Text, "De 3 aangemaakte transacties bekrachtigen?");
            EXPECT_EQ(r.DefaultButton, mbNo);
        }
        Messages.Clear();
        EXPECT_EQ(form->Facturen().Count(), before + 3);
        SaveAndClose(std::move(form));
    }
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(ids.removeDuplicates(), 0);
    QStringList stored;
    for (const QString& row : Rows(MainData, "tbl_Facturen")) {
        const QString id = row.section(QLatin1Char('|'), 0, 0);
        if (ids.contains(id)) {
            stored << id;
        }
    }
    EXPECT_EQ(stored, ids) << "each booking once in the saved table";
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_EQ(form->Facturen().Count(), before + 3);
    const QStringList amounts{"1234567.89", "0.01", "100.00"};
    for (int i = 0; i < ids.size(); ++i) {
        ASSERT_NE(form->Facturen().Invoice(ids[i]), nullptr) << ids[i].toStdString();
        EXPECT_EQ(form->Facturen().Invoice(ids[i])->FactuurBedrag().ToPlainString(2), amounts[i]);
    }
}

// A journal whose numbering has a gap on disk (an older year, a hand edit): after a start
// its newest booking can be deleted and "Nieuw" proposes the number after it.
TEST_F(GuardsOnDemo, AJournalWithAGapCountsFromItsNewestBooking) {
    MakeDemo();
    QString newestID;
    int newest = 0;
    newest = NewestInvoiceOfDemo(newestID);
    ASSERT_GT(newest, 0);
    const QString gapID =
        newestID.left(newestID.size() - 4) + QStringLiteral("%1").arg(newest + 2, 4, 10, QChar('0'));
    Edit(MainData, [&](Workbook& ABook) {
        const Worksheet sheet = ABook.Worksheets(QStringLiteral("Facturen"));
        for (int row = 4; !sheet.Cells(row, 1).Value().ToString().trimmed().isEmpty(); ++row) {
            if (sheet.Cells(row, 1).Value().ToString().trimmed() == newestID) {
                sheet.Cells(row, 1).SetValue(Variant(gapID));
            }
        }
    });
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join('\n').toStdString();
    EXPECT_EQ(form->Facturen().NumInvoices(), newest + 2);
    auto* list = Open<TFormFacturen>(*form, "mnu_FacturenClick");
    ASSERT_NE(list, nullptr);
    const int row = RowOf(*list->StringGrid, FacturenGrid::cColID, gapID);
    ASSERT_GT(row, 0);
    list->StringGrid->SetRow(row);
    EXPECT_TRUE(Settled(list));
    EXPECT_TRUE(list->spdbtn_Delete->isEnabled()) << "the newest booking can go";
    QString proposed;
    list->RunIngaveDialog = [&](TForm_FactuurIngave& D) {
        proposed = D.edNr->text();
        return mrCancel;
    };
    list->btnNieuw->click();
    EXPECT_EQ(proposed,
              newestID.left(newestID.size() - 4) + QStringLiteral("%1").arg(newest + 3, 4, 10, QChar('0')));
}

// After a gap in a journal's numbers (the newest booking renamed two numbers on), the
// newest is deleted through the list, and then the booking before the gap, without a
// restart: both buttons are on when their row is chosen, both bookings are gone after the
// save, from the registers, the restart and the workbook, and the next number proposed is
// the one after the newest booking left, before and after the restart.
TEST_F(GuardsOnDemo, AfterAGapTheNextNewestBookingIsDeletedWithoutARestart) {
    MakeDemo();
    QString newestID;
    int newest = 0;
    newest = NewestInvoiceOfDemo(newestID);
    ASSERT_GT(newest, 2);
    const QString prefix = newestID.left(newestID.size() - 4);
    const auto number = [&](int ASequence) {
        return prefix + QStringLiteral("%1").arg(ASequence, 4, 10, QChar('0'));
    };
    const QString gapID = number(newest + 2);
    const QString beforeGap = number(newest - 1);
    // Neither is reconciled, so that nothing but their place in the journal decides.
    Edit(MainData, [&](Workbook& ABook) {
        const Worksheet sheet = ABook.Worksheets(QStringLiteral("Facturen"));
        int afpunting = 1;
        while (sheet.Cells(3, afpunting).Value().ToString() != QLatin1String("Afpunting"))
            ++afpunting;
        for (int row = 4; !sheet.Cells(row, 1).Value().ToString().trimmed().isEmpty(); ++row) {
            const QString id = sheet.Cells(row, 1).Value().ToString().trimmed();
            if (id == newestID) sheet.Cells(row, 1).SetValue(Variant(gapID));
            if (id == newestID || id == beforeGap) sheet.Cells(row, afpunting).SetValue(Variant(0));
        }
    });
    QStringList kept;
    {
        std::unique_ptr<TFormMain> form = Start();
        EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join('\n').toStdString();
        ASSERT_NE(form->Facturen().Invoice(beforeGap), nullptr);
        auto* list = Open<TFormFacturen>(*form, "mnu_FacturenClick");
        ASSERT_NE(list, nullptr);
        for (const QString& id : {gapID, beforeGap}) {
            SCOPED_TRACE(id.toStdString());
            const int row = RowOf(*list->StringGrid, FacturenGrid::cColID, id);
            ASSERT_GT(row, 0);
            QTest::mouseClick(list->StringGrid->viewport(), Qt::LeftButton, {},
                              GridCellAt(list->StringGrid, FacturenGrid::cColID + 2, row));
            EXPECT_TRUE(Settled(list));
            ASSERT_EQ(list->StringGrid->Row(), row);
            ASSERT_TRUE(list->spdbtn_Delete->isEnabled()) << "the newest booking left can go";
            Messages.Clear();
            Messages.Answer(mrYes);
            QTest::mouseClick(list->spdbtn_Delete, Qt::LeftButton);
            EXPECT_TRUE(Settled(list));
            EXPECT_EQ(form->Facturen().Invoice(id), nullptr) << Texts().join('\n').toStdString();
            EXPECT_EQ(RowOf(*list->StringGrid, FacturenGrid::cColID, id), -1);
        }
        EXPECT_EQ(form->Facturen().NumInvoices(), newest - 2);
        EXPECT_EQ(ProposedNumber(*list), beforeGap);
        for (int i = 0; i < form->Facturen().Count(); ++i)
            kept << form->Facturen().Factuur(i)->FactuurID();
        Messages.Clear();
        SaveAndClose(std::move(form));
    }
    QStringList saved;
    for (const QString& row : Rows(MainData, "tbl_Facturen")) {
        const QString id = row.section(QLatin1Char('|'), 0, 0);
        if (!id.isEmpty() && !id.startsWith(QLatin1Char('O'))) saved << id;
    }
    EXPECT_FALSE(saved.contains(gapID));
    EXPECT_FALSE(saved.contains(beforeGap));
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_EQ(form->Facturen().Invoice(gapID), nullptr);
    EXPECT_EQ(form->Facturen().Invoice(beforeGap), nullptr);
    QStringList reopened;
    for (int i = 0; i < form->Facturen().Count(); ++i)
        reopened << form->Facturen().Factuur(i)->FactuurID();
    EXPECT_EQ(reopened, kept);
    EXPECT_EQ(form->Facturen().NumInvoices(), newest - 2);
    auto* list = Open<TFormFacturen>(*form, "mnu_FacturenClick");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ProposedNumber(*list), beforeGap);
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// In "Rekeningstelsel": a ledger account that the year's lines use, typed over and
// confirmed, is refused with one message and stands again; an account nothing uses is
// renamed. After the save the workbook holds the used account and the new number, and the
// association opens again without a word.
TEST_F(GuardsOnDemo, AUsedAccountKeepsItsNumberAndAnUnusedOneIsRenamed) {
    MakeDemo();
    QString used, unused;
    const QString renamed = QStringLiteral("699991");
    {
        std::unique_ptr<TFormMain> form = Start();
        for (int i = 0; i < form->GrootBoekList().Count() && used.isEmpty(); ++i) {
            if (form->MARList().MAR(form->GrootBoekList().Strings(i)) &&
                form->GrootBoekList().BetalingsInfo(i)->BetalingsOverzicht().Count() > 0) {
                used = form->GrootBoekList().Strings(i);
            }
        }
        for (int i = 0; i < form->MARList().Count() && unused.isEmpty(); ++i) {
            const QString account = form->MARList().Strings(i);
            if (account.size() == 6 && MARInUseRefusal(*form, account).isEmpty()) {
                unused = account;
            }
        }
        ASSERT_FALSE(used.isEmpty());
        ASSERT_FALSE(unused.isEmpty());
        ASSERT_EQ(form->MARList().MAR(renamed), nullptr);
        auto* chart = Open<TFormMAR>(*form, "Rekeningstelsel1Click");
        ASSERT_NE(chart, nullptr);
        TStringGrid* grid = chart->StringGrid;
        // ANew typed over the number of AOld's row and confirmed, as the agent does.
        auto retype = [&](const QString& AOld, const QString& ANew) {
            const int row = RowOf(*grid, 1, AOld);
            ASSERT_GT(row, 0) << AOld.toStdString();
            ASSERT_TRUE(grid->SetCurrentCell(1, row));
            Settle();
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Return);
            Settle();
            ASSERT_TRUE(grid->EditorMode());
            grid->InplaceEditor()->selectAll();
            QTest::keyClicks(grid->InplaceEditor(), ANew);
            QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
            Settle();
        };
        retype(used, used.left(5) + QLatin1Char(used.endsWith('1') ? '2' : '1'));
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_TRUE(Messages.Requests()[0].Text.startsWith(
            QStringLiteral("Rekening \"") + used + QStringLiteral("\" kan niet gewijzigd of verwijderd")))
            << Messages.Requests()[0].Text.toStdString();
        EXPECT_EQ(grid->Cells(1, RowOf(*grid, 1, used)), used);
        Messages.Clear();
        EXPECT_FALSE(chart->StringGridInEditMode());
        retype(unused, renamed);
        EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join('\n').toStdString();
        SaveAndClose(std::move(form));
    }
    const QStringList accounts = [&] {
        QStringList numbers;
        for (const QString& row : Rows(MainData, "tbl_MAR")) {
            numbers << row.section(QLatin1Char('|'), 0, 0);
        }
        return numbers;
    }();
    EXPECT_TRUE(accounts.contains(used));
    EXPECT_TRUE(accounts.contains(renamed));
    EXPECT_FALSE(accounts.contains(unused));
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join('\n').toStdString();
    EXPECT_NE(form->MARList().MAR(used), nullptr);
    EXPECT_NE(form->MARList().MAR(renamed), nullptr);
}

// A payment-overview workbook whose ledger sheet names an account the chart does not hold
// (as an older version of the program could leave it): the association opens, one
// message names the account and its row, and the lines stand under that number.
TEST_F(GuardsOnDemo, AnUnknownLedgerAccountOpensTheAssociationWithOneMessageNamingTheRow) {
    MakeDemo();
    const QString payments = YearFile(QStringLiteral("DB_BetalingsOverzicht"));
    ASSERT_FALSE(payments.isEmpty());
    const QString unknown = QStringLiteral("600201");
    int row = 0;
    Edit(payments, [&](Workbook& ABook) {
        const Worksheet sheet = ABook.Worksheets(QStringLiteral("GrootBoek"));
        for (int r = 5; r < 200 && row == 0; ++r) {
            if (!sheet.Cells(r, 6).Value().ToString().trimmed().isEmpty()) {
                row = r;
                sheet.Cells(r, 6).SetValue(Variant(unknown));
            }
        }
    });
    ASSERT_GT(row, 0) << "the demo's ledger sheet holds a line";
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    ASSERT_EQ(Messages.Requests().size(), 1) << Texts().join('\n').toStdString();
    const TMessageRequest& r = Messages.Requests()[0];
    EXPECT_EQ(r.Kind, mtWarning);
    EXPECT_TRUE(r.Text.startsWith(QStringLiteral("Grootboek Rekening \"600201\" is niet gedefinieerd! ")))
        << r.Text.toStdString();
    EXPECT_TRUE(r.Text.contains(QStringLiteral("blad \"GrootBoek\", rij %1, kolom F").arg(row)))
        << r.Text.toStdString();
    Messages.Clear();
    const int at = form->GrootBoekList().FindIndex(unknown);
    ASSERT_GE(at, 0);
    EXPECT_GE(form->GrootBoekList().BetalingsInfo(at)->BetalingsOverzicht().Count(), 1);
    QAction* chart = form->MenuAction(QStringLiteral("Rekeningstelsel1Click"));
    EXPECT_TRUE(chart && chart->isEnabled()) << "the chart can be reached to add the account";
}

// A lot sold in the year, deleted in "Kavels": refused with a message naming the sale,
// before any question; after the save the lots, the sale history, the sale details and the
// payment overviews are on disk as they were.
TEST_F(GuardsOnDemo, ASoldLotIsNotDeletedAndItsSaleAndBookingsStayAfterTheSave) {
    MakeDemo();
    const QString payments = YearFile(QStringLiteral("DB_BetalingsOverzicht"));
    const QJsonObject mainBefore = PeerTables(MainData, DefaultDataWorkbookPassword());
    const QJsonObject paymentsBefore = PeerTables(payments, DefaultDataWorkbookPassword());
    QString sold;
    {
        std::unique_ptr<TFormMain> form = Start();
        for (int i = 0; i < form->Kavels().Count() && sold.isEmpty(); ++i) {
            if (!form->Kavels().KavelIndex(i)->VerkoopList().empty()) {
                sold = form->Kavels().KavelIndex(i)->KavelID();
            }
        }
        ASSERT_FALSE(sold.isEmpty()) << "the demo has a lot sold in the year";
        auto* kavels = Open<TFormKavels>(*form, "Kavels1Click");
        ASSERT_NE(kavels, nullptr);
        TStringGrid* grid = kavels->StringGrid;
        const int row = RowOf(*grid, 1, sold);
        ASSERT_GT(row, 0);
        ASSERT_TRUE(grid->SetCurrentCell(1, row));
        EXPECT_TRUE(Settled(kavels));
        ASSERT_TRUE(kavels->spdbtn_Delete->isEnabled());
        Messages.Answer(mrYes);
        QTest::mouseClick(kavels->spdbtn_Delete, Qt::LeftButton);
        EXPECT_TRUE(Settled(kavels));
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_TRUE(
            Messages.Requests()[0].Text.startsWith(QStringLiteral("Kavel \"") + sold +
                                                   QStringLiteral("\" kan niet verwijderd worden: het werd "
                                                                  "verkocht in Verkoop Lot Nr. ")))
            << Messages.Requests()[0].Text.toStdString();
        Messages.Clear();
        EXPECT_NE(form->Kavels().Kavel(sold), nullptr);
        EXPECT_EQ(grid->Cells(1, row), sold);
        // Written whatever else is pending, so the tables come from the registers.
        form->SetSaveOptions(TSaveOptions{soKavels, soVerkoop, soVerkoopDetails});
        SaveAndClose(std::move(form));
    }
    const QJsonObject mainAfter = PeerTables(MainData, DefaultDataWorkbookPassword());
    for (const char* table : {"tbl_Kavels", "tbl_VerkoopHistoriek", "tbl_VerkoopDetails"}) {
        EXPECT_EQ(mainAfter.value(QLatin1String(table)), mainBefore.value(QLatin1String(table))) << table;
    }
    EXPECT_EQ(PeerTables(payments, DefaultDataWorkbookPassword()), paymentsBefore);
}

namespace {
// What the user answers when the corrected amount no longer matches the booking's split, and
// what he does in the split that "Nee" opens.
enum class TSplitAnswer { Yes, NoAndSplitAnew, NoAndCancelTheSplit, Cancel };

struct TCorrectedAmount {
    const char* Name;
    TSplitAnswer Answer;
    bool Stored;      // the corrected amount reaches the books
    bool SplitAddsUp; // the split stored adds up to the amount stored
};

qint64 CentsOf(Currency AValue) {
    return qRound64(AValue.ToDouble() * 100);
}
// Cents of a saved cell, a number or blank.
qint64 SavedCents(const QJsonValue& ACell) {
    return ACell.isDouble() ? qRound64(ACell.toDouble() * 100) : 0;
}
// The cents of the owners' shares in a saved "Privé Verdeling" ("[E001]12,5[E002]30").
qint64 PrivateCents(const QString& AText) {
    qint64 cents = 0;
    for (const QString& part : AText.split(QLatin1Char('['), Qt::SkipEmptyParts)) {
        QString amount = part.section(QLatin1Char(']'), 1);
        amount.replace(QLatin1Char(','), QLatin1Char('.'));
        cents += qRound64(amount.toDouble() * 100);
    }
    return cents;
}
} // namespace

// F20250003 (317,25, split over classes and owners' private parts) changed to 217,25 with
// "Aanpassen" in the invoice list, the amount clicked into, typed over and left with Tab: the
// entry asks what the split dialog asks for an amount its split does not add up to. "Ja"
// stores it as it is; "Nee" opens the split on the corrected booking, where the user types the
// first class 100 lower and confirms (both stored, adding up) or cancels (back in the entry);
// "Annuleren" goes back to the entry; what the entry then cancels stores nothing. Saved,
// reopened and read back: the amount and its split rows add up to the cent on the user's split,
// and a refusal leaves the saved row as it was, cell for cell.
TEST_F(InvoicesOnDemo, ACorrectedAmountIsStoredWithASplitThatDoesNotAddUpOnlyOnTheUsersWord) {
    const QString id = QStringLiteral("F20250003");
    const std::vector<TCorrectedAmount> cases = {
        {"Ja", TSplitAnswer::Yes, true, false},
        {"Nee, split anew", TSplitAnswer::NoAndSplitAnew, true, true},
        {"Nee, split cancelled", TSplitAnswer::NoAndCancelTheSplit, false, true},
        {"Annuleren", TSplitAnswer::Cancel, false, true},
    };
    const QString question = QStringLiteral("Het Factuurbedrag is niet volledig verdeeld.") +
                             QLatin1Char('\r') + QStringLiteral("Toch bewaren?");
    for (const TCorrectedAmount& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir root;
        ASSERT_TRUE(Install.Make(root.path()));
        Database = Install.Database;
        MainData = Database + QStringLiteral("/VME Residentie Zonneweg/20250101-20251231/"
                                             "DB_MainData_2025010120251231.xlsx");
        QStringList header;
        const QJsonArray original = SavedInvoiceRow(id, header);
        ASSERT_FALSE(original.isEmpty());
        Currency before, split;
        QString firstClass;
        {
            std::unique_ptr<TFormMain> form = Start();
            const TFactuur* f = form->Facturen().Invoice(id);
            ASSERT_NE(f, nullptr);
            before = f->FactuurBedrag();
            split = f->TotalKostVerdeelSleutels() + f->TotalKostPrive();
            ASSERT_EQ(split, before);
            ASSERT_GE(f->PrivateKostverdeling().size(), 2) << "the demo splits it over owners too";
            ASSERT_FALSE(f->KostVerdeling()[0].IsZero());
            firstClass = form->KostKlassen().Strings(0);
            TFormFacturen* list = InvoiceListOn(*form, id);
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(list->btnAanpassen->isEnabled());
            int entries = 0;
            int splits = 0;
            // The split as the user makes it: the first class's amount typed 100 lower.
            const auto splitAnew = [&](TFormFactuurVerdeling* S) {
                ++splits;
                EXPECT_TRUE(QTest::qWaitForWindowActive(S));
                // The split shows the corrected booking: 100 short.
                EXPECT_EQ(S->Model().Resterend(), Euros(-100));
                if (c.Answer == TSplitAnswer::NoAndCancelTheSplit) {
                    QTest::mouseClick(S->BitBtnAnnuleren, Qt::LeftButton);
                    return;
                }
                TStringGrid* grid = S->StringGridKlassen;
                const QString lower = BedragToEditStr(S->Model().Klassen()[0].Bedrag - Euros(100));
                const QRect cell = grid->CellRect(grid->ColCount() - 1, 1);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  cell.center() - grid->viewport()->pos());
                // Enter opens the row's amount with its text selected, Enter takes what was typed.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                Settle();
                EXPECT_TRUE(grid->EditorMode());
                EXPECT_EQ(grid->InplaceEditor()->selectedText(), grid->InplaceEditor()->text());
                QTest::keyClicks(QApplication::focusWidget(), lower);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                Settle();
                EXPECT_TRUE(S->Model().Resterend().IsZero());
                QTest::mouseClick(S->BitBtnBekrachtigen, Qt::LeftButton);
            };
            AnswerModal<TForm_FactuurIngave>(
                [&] { QTest::mouseClick(list->btnAanpassen, Qt::LeftButton); },
                [&](TForm_FactuurIngave* D) {
                    ++entries;
                    EXPECT_TRUE(QTest::qWaitForWindowActive(D));
                    // The amount clicked into, typed over and left with Tab, as the user does it.
                    QTest::mouseClick(D->ed_Factuurbedrag, Qt::LeftButton);
                    Settle();
                    ASSERT_TRUE(D->ed_Factuurbedrag->hasFocus());
                    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("217,25"));
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    Settle();
                    EXPECT_EQ(D->Invoer().FactuurBedrag, Euros(217, 25));
                    Messages.Clear();
                    Messages.Answer(c.Answer == TSplitAnswer::Yes      ? mrYes
                                    : c.Answer == TSplitAnswer::Cancel ? mrCancel
                                                                       : mrNo);
                    const auto confirm = [&] { QTest::mouseClick(D->BitBtnBekrachtigen, Qt::LeftButton); };
                    if (c.Answer == TSplitAnswer::NoAndSplitAnew ||
                        c.Answer == TSplitAnswer::NoAndCancelTheSplit) {
                        AnswerModal<TFormFactuurVerdeling>(confirm, splitAnew);
                    } else {
                        confirm();
                    }
                    Settle();
                    EXPECT_EQ(Texts(), QStringList{QStringLiteral("|") + question});
                    EXPECT_EQ(D->isVisible(), !c.Stored);
                    if (D->isVisible()) {
                        // Back in the entry: the user gives up.
                        QTest::mouseClick(D->BitBtnAnnuleren, Qt::LeftButton);
                    }
                    Messages.Clear();
                });
            ASSERT_EQ(entries, 1);
            const bool splitOpened =
                c.Answer == TSplitAnswer::NoAndSplitAnew || c.Answer == TSplitAnswer::NoAndCancelTheSplit;
            EXPECT_EQ(splits, splitOpened ? 1 : 0);
            SaveAndClose(*form);
        }
        std::unique_ptr<TFormMain> form = Start();
        const TFactuur* f = form->Facturen().Invoice(id);
        ASSERT_NE(f, nullptr);
        const Currency amount = c.Stored ? Euros(217, 25) : before;
        EXPECT_EQ(f->FactuurBedrag(), amount);
        EXPECT_EQ(f->SomVerdelingOk(), c.SplitAddsUp);
        EXPECT_EQ(f->TotalKostVerdeelSleutels() + f->TotalKostPrive(),
                  c.Answer == TSplitAnswer::NoAndSplitAnew ? amount : split);
        const QJsonArray cells = SavedInvoiceRow(id, header);
        ASSERT_FALSE(cells.isEmpty());
        const int bedrag = header.indexOf(QStringLiteral("Factuurbedrag"));
        const int prive = header.indexOf(QStringLiteral("Privé Verdeling"));
        ASSERT_GE(bedrag, 0) << header.join('|').toStdString();
        ASSERT_GT(prive, bedrag + 2) << header.join('|').toStdString();
        EXPECT_EQ(SavedCents(cells[bedrag]), CentsOf(amount));
        EXPECT_NEAR(cells[header.indexOf(firstClass)].toDouble(), f->KostVerdeling()[0].ToDouble(), 1e-9);
        // The saved split: the class columns after "DC", the owners' shares in "Privé Verdeling".
        qint64 splitCents = PrivateCents(cells[prive].toString());
        for (int col = bedrag + 2; col < prive - 1; ++col) {
            splitCents += SavedCents(cells[col]);
        }
        EXPECT_EQ(splitCents, c.Answer == TSplitAnswer::NoAndSplitAnew ? CentsOf(amount) : CentsOf(split));
        if (!c.Stored) {
            EXPECT_EQ(cells, original);
        }
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
    }
}

namespace {
// The ways a user leaves a field of the invoice entry he typed in.
enum class TLeaveField { Tab, Return, ClickOnAnotherField, ClickOnBekrachtigen };

const char* LeaveName(TLeaveField ALeave) {
    switch (ALeave) {
    case TLeaveField::Tab:
        return "Tab";
    case TLeaveField::Return:
        return "Return";
    case TLeaveField::ClickOnAnotherField:
        return "a click on another field";
    case TLeaveField::ClickOnBekrachtigen:
        return "a click on Bekrachtigen";
    }
    return "";
}

// One field of the entry typed into: the field, the text typed, and what the booking and its
// saved row then hold.
struct TTypedField {
    const char* Name;
    bool CreditNote; // typed into the credit note rather than the way's invoice
    std::function<QWidget*(TForm_FactuurIngave&)> Field;
    QString Typed;
    std::function<QString(const TFactuur&)> Held;
    QString Expected;
    const char* Column; // of tbl_Facturen
    QString Saved;      // the column as the reader reads it
    bool Multiline = false;
};

QString Money(Currency AValue) {
    return AValue.ToPlainString(2);
}
QString Day(TDate ADate) {
    return ToQDate(ADate).toString(Qt::ISODate);
}
// A saved cell as text: numbers to the cent, texts and dates as they are.
QString EntryFieldName(const QWidget* AWidget) {
    return AWidget ? QString::fromLatin1(AWidget->metaObject()->className()) + QLatin1Char(' ') +
                         AWidget->objectName()
                   : QStringLiteral("none");
}
QString SavedText(const QJsonValue& ACell) {
    return ACell.isDouble() ? QString::number(ACell.toDouble(), 'f', 2) : ACell.toVariant().toString();
}
} // namespace

// Every typed field of the invoice entry ("Aanpassen" in the invoice list) keeps what was
// typed however it is left: Tab, Return, a click on another field, or a click on
// "Bekrachtigen" straight from the field. The field is clicked into and typed over as the user
// does it, amounts of both signs with cents, the dates, the VAT rate and amount, the ledger
// account, the texts;
// after each way Save All and the saved row read back, and after a restart the bookings read
// back as typed. A changed amount of a split booking is answered "Ja" to the question whether
// to store it with its split.
TEST_F(InvoicesOnDemo, EveryTypedFieldOfTheEntryKeepsWhatWasTypedHoweverItIsLeft) {
    MakeDemo();
    const QString credit = QStringLiteral("C20250001");
    const std::vector<std::pair<TLeaveField, QString>> ways = {
        {TLeaveField::Tab, QStringLiteral("F20250001")},
        {TLeaveField::Return, QStringLiteral("F20250002")},
        {TLeaveField::ClickOnAnotherField, QStringLiteral("F20250004")},
        {TLeaveField::ClickOnBekrachtigen, QStringLiteral("F20250005")},
    };
    const auto fields = [](int AWay) {
        const QString cents = QString::number(10 + AWay);
        return std::vector<TTypedField>{
            {"% BTW", false, [](TForm_FactuurIngave& D) { return D.ed_BTWPercent; }, QStringLiteral("12"),
             [](const TFactuur& F) { return QString::number(F.BTW()); }, QStringLiteral("12"), "BTW",
             QStringLiteral("0.12")},
            {"BTW Bedrag", false, [](TForm_FactuurIngave& D) { return D.ed_BTWBedrag; },
             QStringLiteral("12,") + cents, [](const TFactuur& F) { return Money(F.BTWBedrag()); },
             QStringLiteral("12.") + cents, "BTW Bedrag", QStringLiteral("12.") + cents},
            {"Boekdatum", false, [](TForm_FactuurIngave& D) { return D.cp_InvoerDatum; },
             QStringLiteral("14/3/2025"), [](const TFactuur& F) { return Day(F.InvoerDatum()); },
             QStringLiteral("2025-03-14"), "InvoerDatum", QStringLiteral("2025-03-14")},
            {"Factuurdatum Van", false,
             [](TForm_FactuurIngave& D) {
                 if (!D.cbPeriode->isChecked()) {
                     QTest::mouseClick(D.cbPeriode, Qt::LeftButton, {}, QPoint(8, D.cbPeriode->height() / 2));
                 }
                 return D.DateTimePicker1;
             },
             QStringLiteral("1/2/2025"), [](const TFactuur& F) { return Day(F.BeginDatum()); },
             QStringLiteral("2025-02-01"), "BeginDatum", QStringLiteral("2025-02-01")},
            {"Factuurdatum Tot", false, [](TForm_FactuurIngave& D) { return D.DateTimePicker2; },
             QStringLiteral("30/4/2025"), [](const TFactuur& F) { return Day(F.EindDatum()); },
             QStringLiteral("2025-04-30"), "EindDatum", QStringLiteral("2025-04-30")},
            {"Rekening", false, [](TForm_FactuurIngave& D) { return D.cb_Boekingen; },
             QStringLiteral("601100"), [](const TFactuur& F) { return F.MAR(); }, QStringLiteral("601100"),
             "MAR", QStringLiteral("601100")},
            {"Omschrijving", false, [](TForm_FactuurIngave& D) { return D.ed_Omschrijving; },
             QStringLiteral("Herstelling dakgoot ") + cents,
             [](const TFactuur& F) { return F.Omschrijving(); },
             QStringLiteral("Herstelling dakgoot ") + cents, "Omschrijving",
             QStringLiteral("Herstelling dakgoot ") + cents},
            {"Info", false, [](TForm_FactuurIngave& D) { return D.Memo_Commentaar; },
             QStringLiteral("Nagekeken door de raad ") + cents, [](const TFactuur& F) { return F.Info(); },
             QStringLiteral("Nagekeken door de raad ") + cents, "Info",
             QStringLiteral("Nagekeken door de raad ") + cents, true},
            // The amounts last: the split kept then falls short, and every change after asks.
            {"Bedrag", false, [](TForm_FactuurIngave& D) { return D.ed_Factuurbedrag; },
             QStringLiteral("217,") + cents, [](const TFactuur& F) { return Money(F.FactuurBedrag()); },
             QStringLiteral("217.") + cents, "Factuurbedrag", QStringLiteral("217.") + cents},
            {"Bedrag van de creditnota", true, [](TForm_FactuurIngave& D) { return D.ed_Factuurbedrag; },
             QStringLiteral("-278,0") + QString::number(AWay + 1),
             [](const TFactuur& F) { return Money(F.FactuurBedrag()); },
             QStringLiteral("-278.0") + QString::number(AWay + 1), "Factuurbedrag",
             QStringLiteral("-278.0") + QString::number(AWay + 1)},
        };
    };
    const QString question = QStringLiteral("Het Factuurbedrag is niet volledig verdeeld.") +
                             QLatin1Char('\r') + QStringLiteral("Toch bewaren?");
    std::map<std::pair<QString, QString>, QString> expected; // (invoice, field) -> held
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        for (int w = 0; w < static_cast<int>(ways.size()); ++w) {
            const auto& [leave, own] = ways[static_cast<size_t>(w)];
            SCOPED_TRACE(LeaveName(leave));
            const std::vector<TTypedField> typed = fields(w);
            for (const TTypedField& t : typed) {
                if (t.Multiline && leave == TLeaveField::Return) {
                    continue; // Return is a new line in the comment
                }
                SCOPED_TRACE(t.Name);
                const QString id = t.CreditNote ? credit : own;
                ASSERT_NE(form->Facturen().Invoice(id), nullptr);
                ASSERT_NE(t.Held(*form->Facturen().Invoice(id)), t.Expected) << "a new value is typed";
                TFormFacturen* list = InvoiceListOn(*form, id);
                ASSERT_NE(list, nullptr);
                const bool amountChanged = QLatin1String(t.Column) == QLatin1String("Factuurbedrag");
                AnswerModal<TForm_FactuurIngave>(
                    [&] { QTest::mouseClick(list->btnAanpassen, Qt::LeftButton); },
                    [&](TForm_FactuurIngave* D) {
                        EXPECT_TRUE(QTest::qWaitForWindowActive(D));
                        QWidget* field = t.Field(*D);
                        Settle();
                        // Clicked into, what it holds selected, typed over.
                        auto* dateEdit = qobject_cast<QDateEdit*>(field);
                        QWidget* clicked = dateEdit ? dateEdit->findChild<QLineEdit*>() : field;
                        if (auto* box = qobject_cast<QComboBox*>(field)) {
                            clicked = box->lineEdit();
                        }
                        if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
                            clicked = memo->viewport();
                        }
                        QTest::mouseClick(clicked, Qt::LeftButton);
                        Settle();
                        ASSERT_TRUE(field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()))
                            << EntryFieldName(QApplication::focusWidget()).toStdString();
                        if (!qobject_cast<QLineEdit*>(field) || field == D->ed_Omschrijving) {
                            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                        }
                        QTest::keyClicks(QApplication::focusWidget(), t.Typed);
                        Messages.Answer(mrYes); // "Toch bewaren?", for a changed amount
                        switch (leave) {
                        case TLeaveField::Tab:
                            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                            Settle();
                            EXPECT_FALSE(field->hasFocus() ||
                                         field->isAncestorOf(QApplication::focusWidget()));
                            break;
                        case TLeaveField::Return:
                            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                            break;
                        case TLeaveField::ClickOnAnotherField: {
                            QWidget* other = field == D->ed_Omschrijving
                                                 ? static_cast<QWidget*>(D->ed_BTWPercent)
                                                 : D->ed_Omschrijving;
                            QTest::mouseClick(other, Qt::LeftButton);
                            Settle();
                            EXPECT_TRUE(other->hasFocus())
                                << EntryFieldName(QApplication::focusWidget()).toStdString();
                            break;
                        }
                        case TLeaveField::ClickOnBekrachtigen:
                            QTest::mouseClick(D->BitBtnBekrachtigen, Qt::LeftButton);
                            break;
                        }
                        Settle();
                        if (D->isVisible()) {
                            // Enter confirms from the class on; before it, Enter goes on to the
                            // next field, and the user confirms.
                            const bool beforeTheClass =
                                field == D->cp_InvoerDatum || field == D->cb_Leverancier ||
                                field == D->ed_Omschrijving || field == D->cb_Boekingen ||
                                field == D->ed_Factuurbedrag || field == D->ed_BTWPercent ||
                                field == D->ed_BTWBedrag;
                            EXPECT_TRUE(leave != TLeaveField::Return || beforeTheClass) << "Return confirms";
                            QTest::mouseClick(D->BitBtnBekrachtigen, Qt::LeftButton);
                            Settle();
                        }
                        EXPECT_FALSE(D->isVisible());
                    });
                EXPECT_EQ(Texts(),
                          amountChanged ? QStringList{QStringLiteral("|") + question} : QStringList())
                    << Texts().join('\n').toStdString();
                Messages.Clear();
                const TFactuur* f = form->Facturen().Invoice(id);
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(t.Held(*f), t.Expected);
                expected[{id, QString::fromLatin1(t.Column)}] = t.Saved;
            }
            // Saved, and the saved rows read back by the independent reader.
            form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
            (void)QTest::qWaitFor([&form] { return form->SaveOptions().IsEmpty(); });
            EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
            Messages.Clear();
            for (const auto& [key, saved] : expected) {
                QStringList header;
                const QJsonArray cells = SavedInvoiceRow(key.first, header);
                ASSERT_FALSE(cells.isEmpty()) << key.first.toStdString();
                const int col = header.indexOf(key.second);
                ASSERT_GE(col, 0) << key.second.toStdString();
                EXPECT_EQ(SavedText(cells[col]), saved)
                    << key.first.toStdString() << " " << key.second.toStdString();
            }
        }
        EXPECT_TRUE(form->close());
        Messages.Clear();
    }
    // After a restart the bookings hold what the last way typed into each of their fields.
    std::unique_ptr<TFormMain> form = Start();
    for (int w = 0; w < static_cast<int>(ways.size()); ++w) {
        for (const TTypedField& t : fields(w)) {
            const QString id = t.CreditNote ? credit : ways[static_cast<size_t>(w)].second;
            if (t.CreditNote && w + 1 < static_cast<int>(ways.size())) {
                continue; // typed over by the ways after it
            }
            if (t.Multiline && ways[static_cast<size_t>(w)].first == TLeaveField::Return) {
                continue;
            }
            const TFactuur* f = form->Facturen().Invoice(id);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(t.Held(*f), t.Expected) << id.toStdString() << " " << t.Name;
        }
    }
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
