/*
 * Drives the real main window over the demo data to show that browsing, confirming or saving
 * without edits leaves the data unchanged, and that one seller's three settlements bill nothing
 * twice. The first three tests follow one pattern: build the demo, take a snapshot as text, act
 * through the forms, then compare with a second snapshot. Answers to message boxes are queued in
 * the shared Messages object before the action that may ask, because the question comes up inside
 * that call. The last test also reads the produced PDFs back with an outside program and adds up
 * the amounts over the three sales.
 */
#include "FormSettled.h"
#include "Form_Afrekening.h"
#include "Form_OpeningNieuwBoekjaar.h"
#include "Form_VerkoopHistoriek.h"
#include "Processes.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_Afrekening.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"
#include "Unit_VerkoopDetails.h"
#include "Unit_WordApplication.h"

#include <QDirIterator>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <map>

namespace {
// The row of the sales history that shows sale ALotNr.
int RowOfSale(const TFormVerkoopHistoriek& AHistory, int ALotNr) {
    // Rows count from 1, as row 0 is not a sale. Text that is no number converts to 0, so such a
    // row cannot match a positive sale number.
    for (int r = 1; r < AHistory.StringGrid->RowCount(); ++r) {
        if (AHistory.StringGrid->Cells(1, r).toInt() == ALotNr) {
            return r;
        }
    }
    // Callers assert a row above 0, so -1 stops the test before anything is clicked.
    return -1;
}
} // namespace

// Moving through the sales with the mouse must never carry one sale's note or lines
// into another.
TEST_F(ProgramOnDemo, ClickingThroughTheSalesHistoryAndSavingLeavesEverySaleAsItWas) {
    MakeDemo();
    const QStringList salesBefore = TableRowsWithPeer(MainData, QStringLiteral("tbl_VerkoopHistoriek"));
    const QStringList detailsBefore = TableRowsWithPeer(MainData, QStringLiteral("tbl_VerkoopDetails"));
    // Without this, two empty snapshots would compare equal and the test would prove nothing.
    ASSERT_FALSE(salesBefore.isEmpty());
    {
        // The inner scope destroys the window before the tables are read again, so the comparison
        // sees what the whole session left behind, closing included.
        std::unique_ptr<TFormMain> form = Start();
        TFormVerkoopHistoriek* history = Open<TFormVerkoopHistoriek>(*form, "HistoriekVerkoop1Click");
        ASSERT_NE(history, nullptr);
        for (const int lotNr : {3, 2, 1}) {
            const int row = RowOfSale(*history, lotNr);
            ASSERT_GT(row, 0) << lotNr;
            TStringGrid* grid = history->StringGrid;
            // A real click on the viewport takes the grid's own mouse path, which setting the row
            // from code could bypass.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, GridCellAt(grid, 2, row));
            Settle();
            ASSERT_EQ(history->StringGrid->Row(), row);
            EXPECT_EQ(history->SelectedLotNr(), lotNr);
            // The note and the caption must follow the selection: after sale 3, a click on sale 2
            // has to give "verkoop 2", and a note carried over would still read "verkoop 3".
            EXPECT_EQ(history->MemoInfo->toPlainText().toStdString(),
                      QStringLiteral("verkoop %1").arg(lotNr).toStdString());
            EXPECT_EQ(history->lblKavels->text().toStdString(),
                      QStringLiteral("Kavels in Lot Nr. %1").arg(lotNr).toStdString());
        }
        form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        EXPECT_TRUE(DockedSettled(*form));
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
    }
    // Joined into one string, a difference in row order, row count or a single cell fails the
    // comparison, and the failure message prints the rows.
    EXPECT_EQ(TableRowsWithPeer(MainData, QStringLiteral("tbl_VerkoopHistoriek")).join('\n').toStdString(),
              salesBefore.join('\n').toStdString());
    EXPECT_EQ(TableRowsWithPeer(MainData, QStringLiteral("tbl_VerkoopDetails")).join('\n').toStdString(),
              detailsBefore.join('\n').toStdString());
}

// Confirming the opening form as shown changes nothing, also where a stored amount has more
// decimals than the form shows.
TEST_F(ProgramOnDemo, ConfirmingTheUntouchedOpeningFormChangesNoLineAndNoFlag) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_EQ(form->ActiveVME()->AantalBoekjaren(), 1);
    ASSERT_GT(form->Eigenaars().Count(), 0);
    TEigenaar& first = *form->Eigenaars().Eigenaar(0);
    // An owner may have no opening line yet. One is created here so there is an object to hold the
    // amount set below.
    if (!first.OverdrachtVorigBoekjaar()) {
        first.SetOverdrachtVorigBoekjaar(std::make_unique<TBetalingsInfo>());
    }
    first.OverdrachtVorigBoekjaar()->SetBedrag(Currency::FromUnits(-12345));
    form->ZichtRekening().OverdrachtVorigBoekjaar().SetBedrag(Currency::FromUnits(1234567));
    // The setters above bypass the forms. Clearing the save flags after them means that any flag
    // found at the end was raised by the confirmation.
    form->ClearSaveOptions();
    // Reads the live objects again on each call. An owner without an opening line yields just the
    // ID, so a line created by the confirmation would show up as a change, even with a zero
    // amount.
    const auto lines = [&] {
        QStringList out;
        for (int i = 0; i < form->Eigenaars().Count(); ++i) {
            const TEigenaar& e = *form->Eigenaars().Eigenaar(i);
            const TBetalingsInfo* l = e.OverdrachtVorigBoekjaar();
            out << (l ? QStringList{e.ID(), l->Bedrag().ToPlainString(), l->Naam(), l->Mededeling(),
                                    l->Info(), QString::number(int(l->TypeVerrichting())),
                                    DatumToStr(l->Datum())}
                            .join(QLatin1Char('|'))
                      : e.ID());
        }
        for (const TRekeningList* list : {&form->ZichtRekening(), &form->SpaarRekening()}) {
            const TVerrichting& v = list->OverdrachtVorigBoekjaar();
            out << QStringList{v.Bedrag().ToPlainString(), v.Naam(), v.Mededeling(), v.Referentie(),
                               QString::number(int(v.TypeVerrichting()))}
                       .join(QLatin1Char('|'));
        }
        return out;
    };
    const QStringList before = lines();

    auto* opening = Open<TFormOpeningBoekjaar>(*form, "mnu_OpeningBoekjaarClick");
    ASSERT_NE(opening, nullptr);
    QTest::mouseClick(opening->BitBtnBekrachtigen, Qt::LeftButton);
    // Confirming may replace the docked form a little later, so this waits up to five seconds. The
    // old pointer is compared but not dereferenced, since its form may be gone by then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->CurrentForm() != opening; }, 5000));
    EXPECT_TRUE(DockedSettled(*form));
    EXPECT_NE(form->CurrentForm(), opening);
    EXPECT_EQ(lines().join('\n').toStdString(), before.join('\n').toStdString());
    EXPECT_TRUE(form->SaveOptions().IsEmpty());
    Messages.Answer(mrNo);
}

// A full save that nothing changed leaves the account workbook's tables and its "last
// updated" cells as they were: the opening rows keep their own texts, a "/" stays.
TEST_F(ProgramOnDemo, AFullSaveWithoutChangesLeavesTheAccountsAsTheyWere) {
    MakeDemo();
    const QString accounts = YearFile(QStringLiteral("DB_RekeningOverzicht_"));
    ASSERT_FALSE(accounts.isEmpty());
    // Gives one "sheet=value" entry per worksheet, taken from cell E2. The workbook is closed
    // again before the program under test opens the same file.
    const auto headers = [&] {
        ExcelApplication excel;
        Workbook book = excel.Workbooks().Open(accounts, DefaultDataWorkbookPassword(), true);
        QStringList out;
        for (int i = 1; i <= book.Worksheets().Count(); ++i) {
            out << book.Worksheets(i).Name() + u'=' +
                       book.Worksheets(i).Range(QStringLiteral("E2")).Value().ToString();
        }
        book.Close();
        return out.join(u';').toStdString();
    };
    const auto tables = [&] {
        return QJsonDocument(PeerTables(accounts, DefaultDataWorkbookPassword())).toJson().toStdString();
    };
    const std::string headersBefore = headers();
    const std::string tablesBefore = tables();
    {
        std::unique_ptr<TFormMain> form = Start();
        form->Services().SaveAll(true, QString(), true);
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
    }
    EXPECT_EQ(headers(), headersBefore);
    EXPECT_EQ(tables(), tablesBefore);
}

namespace {
// The text of the PDF AName in the folder of sale ALotNr below AFolder, as pdftotext reads it.
QString PdfText(const QString& AFolder, const QString& AName, int ALotNr) {
    // The search runs through subfolders, and the same file name may occur under several sales, so
    // the folder decides. The space after the number matters: "Lot 1 " does not match a folder for
    // Lot 10.
    QDirIterator it(AFolder, {AName}, QDir::Files, QDirIterator::Subdirectories);
    QString path;
    while (it.hasNext() && path.isEmpty()) {
        const QString next = it.next();
        if (next.contains(QStringLiteral("/Verkoop Lot %1 ").arg(ALotNr))) path = next;
    }
    if (path.isEmpty()) return QString();
    const TProcessResult text =
        RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")},
                   {.TimeoutMs = 60000});
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(PeerSucceeded(text));
    return QString::fromUtf8(text.Out);
}

// The seller's lines that book sale ALotNr's split.
std::vector<const TBetalingsInfo*> SplitLines(const TEigenaar& AOwner, int ALotNr) {
    // The pointers are borrowed from the owner's overview and hold only while those lines exist.
    std::vector<const TBetalingsInfo*> lines;
    for (const auto& line : AOwner.BetalingsOverzicht()) {
        if (line->TypeVerrichting() == tVerdelingVerkoop &&
            line->Referentie() == QStringLiteral("Lot Nr: %1").arg(ALotNr)) {
            lines.push_back(line.get());
        }
    }
    return lines;
}

// The balance of a sale's lines: invoices the buyer owes less provisions the seller owes.
Currency SaleBalance(const TFormMain& AForm, int ALotNr) {
    Currency balance;
    for (int i = 0; i < AForm.VerkoopDetails().Count(); ++i) {
        const TVerkoopDetail& d = *AForm.VerkoopDetails().Objects(i);
        // With an invoice line of 100 and a provision line of 30, the balance is 100 - 30 = 70.
        if (d.LotNr() == ALotNr) balance += d.IsFactuurLine() ? d.TeVerdelen() : -d.TeVerdelen();
    }
    return balance;
}
} // namespace

// The demo's seller of three sales: the first settled from the settlements overview, the
// other two from the sales history. Each sale's split is booked once and billed on its
// own final settlement only, and his three settlements together bill his costs and his
// payments once.
TEST_F(ProgramOnDemo, ASellerOfThreeSalesIsBilledEachSplitAndHisCostsOnce) {
    // Checked first, so a machine without the office program skips before the demo is built.
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    TEigenaar* seller = nullptr;
    for (int i = 0; i < form->Eigenaars().Count(); ++i) {
        if (form->Eigenaars().Eigenaar(i)->IsExEigenaar()) seller = form->Eigenaars().Eigenaar(i);
    }
    ASSERT_NE(seller, nullptr);
    // Kept as a copy, so later lookups go by ID and do not depend on the pointer staying valid.
    const QString sellerID = seller->ID();
    struct TBilled {
        Currency Payments, Costs;
        QString Pdf;
    };
    std::map<int, TBilled> billed;
    // The owner exposes one settlement at a time, and its text names the sale. The figures must
    // therefore be copied right after each settlement, before the next sale replaces them.
    const auto recordOf = [&](int ALotNr) {
        const TAfrekening& a = form->Eigenaars().Owner(sellerID)->Afrekening();
        EXPECT_EQ(a.Info(), QStringLiteral("Eindafrekening [LotNr: %1]").arg(ALotNr));
        billed[ALotNr] = {a.Bijdrage(), a.Kost(), a.PDFFile()};
    };

    // Sale 1 from the seller's row of the settlements overview.
    form->Afrekening1Click();
    auto* screen = form->findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    int row = -1;
    for (int r = 1; r < screen->StringGrid->RowCount(); ++r) {
        if (screen->StringGrid->Cells(acID, r) == sellerID) row = r;
    }
    ASSERT_GT(row, 0);
    screen->StringGrid->SetRow(row);
    // Emptied once, before the first settlement, so the error check after the loop covers the
    // messages of all three sales.
    Messages.Clear();
    Messages.Answer(mrYes);
    screen->spdbtnIndividueleAfrekening->click();
    recordOf(1);

    // Sales 2 and 3 from the sales history.
    TFormVerkoopHistoriek* history = Open<TFormVerkoopHistoriek>(*form, "HistoriekVerkoop1Click");
    ASSERT_NE(history, nullptr);
    for (const int lotNr : {2, 3}) {
        history->SelectLotNr(lotNr);
        Messages.Answer(mrYes);
        history->btnEindafrekening->click();
        recordOf(lotNr);
    }
    for (const TMessageRequest& r : Messages.Requests()) {
        EXPECT_NE(r.Kind, mtError) << r.Title.toStdString() << ": " << r.Text.toStdString();
    }
    form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
    EXPECT_TRUE(form->SaveOptions().IsEmpty());

    seller = form->Eigenaars().Owner(sellerID);
    ASSERT_NE(seller, nullptr);
    // Maps a sale number to its lots, as one sale can cover several.
    std::map<int, QStringList> lotsOf;
    for (int k = 0; k < form->Kavels().Count(); ++k) {
        for (const auto& sale : form->Kavels().KavelIndex(k)->VerkoopList()) {
            lotsOf[sale->LotNr()] << form->Kavels().KavelIndex(k)->KavelID();
        }
    }
    // Also guards the lookups below: indexing the map with an absent sale would insert an empty
    // list, and first() on that is invalid.
    ASSERT_EQ(lotsOf.size(), 3u);
    Currency payments, costs;
    const QString folder = QFileInfo(MainData).absolutePath() + QStringLiteral("/Afrekeningen");
    for (const int lotNr : {1, 2, 3}) {
        SCOPED_TRACE(lotNr);
        // Booked once, on the seller and on the buyer, as the sale's lines say.
        const std::vector<const TBetalingsInfo*> lines = SplitLines(*seller, lotNr);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]->Bedrag(), SaleBalance(*form, lotNr));
        // A zero balance would let the equality above hold without showing that an amount was
        // booked.
        EXPECT_FALSE(lines[0]->Bedrag().IsZero());
        const QString buyerID = form->Kavels().Kavel(lotsOf[lotNr].first())->EigenaarID();
        EXPECT_EQ(SplitLines(*form->Eigenaars().Owner(buyerID), lotNr).size(), 1u);
        // Its settlement prints this sale's lots and split, and nothing of another sale (a
        // split line names its sale's lots).
        const QString text = PdfText(folder, billed[lotNr].Pdf, lotNr);
        ASSERT_FALSE(text.isEmpty()) << billed[lotNr].Pdf.toStdString();
        for (const int other : {1, 2, 3}) {
            for (const QString& lot : lotsOf[other]) {
                // Works in both directions: for sale 2, its own lots must appear in the text and
                // those of sales 1 and 3 must not.
                EXPECT_EQ(text.contains(lot), other == lotNr) << lot.toStdString();
            }
        }
        payments += billed[lotNr].Payments;
        costs += billed[lotNr].Costs;
    }
    // The sums expose double billing that a single settlement would hide: costs of 300 repeated on
    // all three would add up to 900 against an actual 300.
    EXPECT_EQ(payments, seller->ActualSaldo()) << "every payment line of his billed once";
    EXPECT_EQ(costs, seller->ActualCost()) << "his costs billed once";
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
