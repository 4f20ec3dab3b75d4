#include "Form_Facturen.h"
#include "Form_FactuurIngave.h"
#include "Form_FactuurVerdeling.h"
#include "Money.h"
#include "ProgramOnDemoFixture.h"
#include "Screenshots.h"
#include "UnitMain.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_FacturenRows.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_StringGrid.h"
#include "Unit_VerdelingLogic.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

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
