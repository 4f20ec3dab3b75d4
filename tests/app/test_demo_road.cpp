// The road a new user takes on the demo, through the real main window: the statement file
// that lies beside the data folder imported, every transaction assigned, a settlement
// made and the year closed provisionally.
#include "Form_Afrekening.h"
#include "Form_AfsluitingBoekjaar.h"
#include "Form_BalansRekening.h"
#include "Form_BetalingsOverzicht.h"
#include "Form_Facturen.h"
#include "Form_ImportRekening2.h"
#include "Form_KostScreens.h"
#include "Form_UpdateBetalingsoverzicht.h"
#include "Processes.h"
#include "ProgramOnDemoFixture.h"
#include "SettlementSheets.h"
#include "Unit_Afrekening.h"
#include "Unit_BankUI.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_FacturenRows.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"
#include "Unit_UpdateBetalingsoverzicht.h"
#include "Unit_VME.h"
#include "Unit_VerkoopHistoriekLogic.h"
#include "Unit_WordApplication.h"
#include "YearRoad.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <map>

namespace {
// Turns the event loop until ADone holds or 20 seconds have passed. Nothing is returned, so after
// a timeout the caller goes on as after success and has to look at the state itself. ADone is
// asked first: a condition that already holds returns without handling an event.
void WaitForAssignmentRun(const std::function<bool()>& ADone) {
    QDeadlineTimer deadline(20000);
    while (!ADone() && !deadline.hasExpired()) {
        // Handles pending events for at most 10 ms and comes back sooner when there are none, so
        // that the condition and the deadline are looked at again.
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

TEST_F(ProgramOnDemo, ANewUserImportsAssignsSettlesAndClosesTheDemoYear) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    MakeDemo();
    ASSERT_TRUE(QFileInfo::exists(Install.Statement));
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    Messages.Clear();

    // The callbacks below hold these counters by reference, so they may only run while the test
    // body does, although the form that keeps them is destroyed later.
    int questions = 0;
    int closings = 0;
    // Stands in for the file dialog, which would wait for a user. The filter is checked here
    // because this is where the program passes it.
    form->BankUI.ChooseFiles = [&](const TStatementFileChoice& AChoice) -> std::optional<QStringList> {
        EXPECT_TRUE(AChoice.NameFilters.join(' ').contains(QStringLiteral("*.csv")));
        return QStringList{Install.Statement};
    };
    // Takes the place of running a dialog modally: the dialog is shown, driven by its type and
    // left through its own button, all before the menu command that opened it returns.
    form->RunDialog = [&](QDialog& ADialog) {
        ADialog.show();
        // The import is answered with OK once ImportFiles has read the chosen statement; the
        // screenshot sits between the two so that it shows the result.
        if (auto* import = qobject_cast<TFormImportRekening2*>(&ADialog)) {
            import->ImportFiles();
            SaveShot(import, QStringLiteral("demo-road-import"));
            import->btnOk->click();
        } else if (auto* update = qobject_cast<TFormUpdateBetalingsoverzicht*>(&ADialog)) {
            // The run goes on through the event loop while this callback waits, so its state is
            // polled rather than read once.
            TAssignmentRun& run = update->Run();
            for (;;) {
                // Waits for whichever comes first, a question or the end. Waiting for the end
                // alone would last until the deadline whenever a question stands open.
                WaitForAssignmentRun([&] { return run.QuestionPending() || run.Finished(); });
                // No pending question ends the loop, both when the run has finished and when the
                // wait timed out; after a timeout the checks behind the menu command have to show
                // what was left undone.
                if (!run.QuestionPending()) break;
                ++questions;
                // Skipping lets the run go on to the next transaction, so a question shows up as a
                // count that is not zero instead of as a test that hangs.
                update->btnSkip->click();
            }
            SaveShot(update, QStringLiteral("demo-road-assignment"));
            update->btnOk->click();
        } else if (auto* period = qobject_cast<TFormAfsluitingBoekjaar*>(&ADialog)) {
            ++closings;
            period->btnOK->click();
        } else {
            // A dialog this road does not know is recorded as a failure and rejected, so that the
            // command behind it still returns and the test can go on.
            ADD_FAILURE() << "an unexpected dialog: " << ADialog.windowTitle().toStdString();
            ADialog.reject();
        }
        // The clicks and the reject above set this result, so the program sees the same answer as
        // after a user's choice.
        return ADialog.result();
    };

    // The statement of the demo's bank and year imports whole.
    const int stored = form->ZichtRekening().Count();
    form->MenuAction(QStringLiteral("mnu_UpdateZichtRekeningClick"))->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join('\n').toStdString();
    // The growth is compared and not the total, as the demo may hold transactions already. A line
    // skipped or stored twice gives another number than 13, and a demo statement with more or
    // fewer lines needs this number changed.
    EXPECT_EQ(form->ZichtRekening().Count(), stored + 13);

    // "Update Balansen" finds every transaction's owner or supplier by its account.
    ASSERT_FALSE(form->AlleVerrichtingenToegewezen());
    // The assertion before this shows that unassigned transactions exist, without which the check
    // that all are assigned afterwards would prove nothing.
    form->MenuAction(QStringLiteral("mnu_UpdatebetalingsoverzichtClick"))->trigger();
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(form->AlleVerrichtingenToegewezen());
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join('\n').toStdString();

    // One owner's settlement from the settlements overview.
    form->Afrekening1Click();
    auto* screen = form->findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    TStringGrid& grid = *screen->StringGrid;
    // Row 0 holds the headings, so -1 stands for "not found" and the assertion after the loop
    // accepts only a data row.
    int row = -1;
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (grid.Cells(acID, r) == QLatin1String("E001")) row = r;
    }
    ASSERT_GT(row, 0);
    // The button clicked below is given no owner, so the row has to be the current one first.
    ASSERT_TRUE(grid.SetRow(row));
    Messages.Clear();
    // The answer is laid ready before the click, because click() runs the connected code before it
    // returns.
    Messages.Answer(mrYes);
    screen->spdbtnIndividueleAfrekening->click();
    // The file name is read from the grid after the click, since making the settlement is what
    // fills it in.
    const QString pdf =
        QFileInfo(MainData).absolutePath() + QStringLiteral("/Afrekeningen/") + grid.Cells(acPDF, row);
    // With an empty cell the path would be the folder itself, which can exist; this check keeps
    // the next one from passing on that.
    EXPECT_TRUE(grid.Cells(acPDF, row).endsWith(QStringLiteral(".pdf"))) << Texts().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
    // Only errors count against the settlement here; notices and questions are allowed, unlike at
    // the closing below.
    for (const TMessageRequest& r : Messages.Requests()) {
        EXPECT_NE(r.Kind, mtError) << r.Title.toStdString() << ": " << r.Text.toStdString();
    }

    // The provisional closing is allowed: the other owners' settlements may follow later.
    Messages.Clear();
    // Three confirmations are answered in advance. Should the closing come to ask more or fewer,
    // these answers have to follow.
    Messages.Answer(mrYes);
    Messages.Answer(mrYes);
    Messages.Answer(mrYes);
    form->MenuAction(QStringLiteral("mnu_NieuwBoekjaarClick"))->trigger();
    EXPECT_EQ(closings, 1);
    for (const TMessageRequest& r : Messages.Requests()) {
        // Stricter than after the settlement: a warning or notice fails too, so the closing may
        // ask but not complain.
        EXPECT_EQ(r.Kind, mtConfirmation) << r.Title.toStdString() << ": " << r.Text.toStdString();
    }
    const TVME* vme = form->ActiveVME();
    ASSERT_NE(vme, nullptr);
    // The closed year and the new one. This is an assertion because the next check reaches into
    // the list by index.
    ASSERT_EQ(vme->AantalBoekjaren(), 2);
    EXPECT_TRUE(vme->Boekjaar(0)->VoorlopigeAfsluiting());
    SaveShot(form.get(), QStringLiteral("demo-road-closed"));
    Messages.Clear();
    Messages.Answer(mrNo);
    // close() returns true only when the window accepts being closed, here after "no" to what it
    // may ask.
    EXPECT_TRUE(form->close());
}
// Every owner's settlement made with "Alle": the payments total and the saldo its PDF prints
// are the ones the settlements screen shows and his payment overview adds up to.
TEST_F(ProgramOnDemo, EverySettlementPrintsThePaymentsAndSaldoTheScreensShow) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    TFormAfrekening* screen = MakeAllSettlements(*form, Messages);
    ASSERT_NE(screen, nullptr);
    TStringGrid& grid = *screen->StringGrid;
    // Keyed by owner ID, because the payment overview opened later has its own rows and order.
    std::map<QString, int64_t> printedPayments;
    int checked = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const QString id = grid.Cells(acID, row);
        // Rows without an owner or without a PDF have nothing to compare; the count checked after
        // the loop keeps the test from passing when all rows are skipped.
        if (id.isEmpty() || grid.Cells(acPDF, row).isEmpty()) continue;
        SCOPED_TRACE(id.toStdString());
        const QString pdf =
            QFileInfo(MainData).absolutePath() + QStringLiteral("/Afrekeningen/") + grid.Cells(acPDF, row);
        // "-layout" keeps figures that stand side by side on one text line, which the search for
        // three amounts in a line relies on; the last "-" sends the text to standard output.
        const TProcessResult text =
            RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")},
                       {.TimeoutMs = 60000});
        ASSERT_TRUE(PeerSucceeded(text));
        const QStringList lines = QString::fromUtf8(text.Out).split(QLatin1Char('\n'));
        // The summary: the line under the heading with "Saldo" holds cost, payments and saldo.
        std::vector<int64_t> summary;
        // A value no total can have, so a PDF without a payments total fails the comparison, where
        // 0 could pass for an owner who paid nothing.
        int64_t paymentsTotal = INT64_MIN;
        bool inPayments = false;
        for (int i = 0; i < lines.size(); ++i) {
            // Lines with fewer than three amounts are replaced by the next one, so a heading that
            // runs over several lines is passed over. Once amounts are found, later mentions of
            // "Saldo" are ignored.
            if (summary.empty() && lines[i].contains(QStringLiteral("Saldo")) && i + 1 < lines.size())
                for (int j = i + 1; j < lines.size() && summary.size() < 3; ++j)
                    summary = AmountsIn(lines[j]);
            if (lines[i].contains(QStringLiteral("Overzicht van uw betalingen"))) inPayments = true;
            // "Totaal" counts only after the payments heading and with a single amount on its
            // line, which leaves out totals of other tables. Lowering the flag afterwards keeps
            // later totals from replacing this one.
            if (inPayments && lines[i].trimmed().startsWith(QStringLiteral("Totaal")) &&
                AmountsIn(lines[i]).size() == 1) {
                paymentsTotal = AmountsIn(lines[i])[0];
                inPayments = false;
            }
        }
        // Has to stop the test here, as the lines below index three amounts.
        ASSERT_GE(summary.size(), 3u) << lines.join('\n').toStdString();
        EXPECT_EQ(summary[1], ShownCents(grid.Cells(acBijdrage, row)));
        EXPECT_EQ(summary[2], ShownCents(grid.Cells(acSaldo, row)));
        // Saldo is payments less cost: cost 120,00 and payments 100,00 give -20,00, in cents 10000
        // - 12000 = -2000.
        EXPECT_EQ(summary[2], summary[1] - summary[0]);
        // The PDF states the payments twice, in the summary and under the list of payments, and
        // both have to agree.
        EXPECT_EQ(paymentsTotal, summary[1]) << lines.join('\n').toStdString();
        printedPayments[id] = summary[1];
        ++checked;
    }
    EXPECT_GE(checked, 2);
    // The payment overview as the run left it: the run books the year's sale splits first.
    form->MenuAction(QStringLiteral("mnu_BetalingsOverzichtClick"))->trigger();
    auto* overview = qobject_cast<TFormBetalingsOverzicht*>(form->CurrentForm());
    ASSERT_NE(overview, nullptr);
    std::map<QString, int64_t> overviewSaldo;
    for (int r = 1; r < overview->gridPartijen->RowCount(); ++r) {
        const QString id = overview->gridPartijen->Cells(0, r);
        if (id.isEmpty()) continue;
        overview->gridPartijen->SetRow(r);
        // The overview is filled for this owner before its saldo field is read; read earlier, the
        // field could still show the previous one.
        overview->UpdateBetalingsOverzicht(id);
        overviewSaldo[id] = ShownCents(overview->edSaldo->text());
    }
    ASSERT_FALSE(overviewSaldo.empty());

    for (const auto& [id, payments] : printedPayments) {
        // An owner the overview does not list is passed over. Asking count() first also keeps
        // operator[] from adding him with 0.
        if (overviewSaldo.count(id)) {
            // The printed payments, not the printed saldo, are the counterpart: the overview's
            // saldo adds up payments without the cost.
            EXPECT_EQ(payments, overviewSaldo[id]) << id.toStdString();
        }
    }
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
// A total shown over or under a column is the sum of the figures shown in it: the parties'
// balances in the payment overviews, the invoices of the year in the invoice list, and the
// owners' credit, debit and balance in "Individuele KostenRekening".
TEST_F(ProgramOnDemo, ColumnTotalsAreTheSumsOfTheFiguresShown) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    // Both commands open the same form class, once with suppliers and once with owners, so one
    // loop serves both.
    for (const char* handler : {"mnu_LeveranciersClick", "mnu_BetalingsOverzichtClick"}) {
        SCOPED_TRACE(handler);
        form->MenuAction(QLatin1String(handler))->trigger();
        auto* overview = qobject_cast<TFormBetalingsOverzicht*>(form->CurrentForm());
        ASSERT_NE(overview, nullptr);
        for (const bool all : {false, true}) {
            // Clicked and not set, so that the program reacts as to a user. Where the box is
            // hidden, both passes check the same list.
            if (overview->cbAlleLeveranciers->isVisible() && overview->cbAlleLeveranciers->isChecked() != all)
                overview->cbAlleLeveranciers->click();
            int64_t sum = 0;
            for (int r = 1; r < overview->gridPartijen->RowCount(); ++r)
                if (!overview->gridPartijen->Cells(2, r).isEmpty())
                    sum += ShownCents(overview->gridPartijen->Cells(2, r));
            // Whole cents read from the displayed texts are compared, so no rounding difference
            // can hide behind the figures.
            EXPECT_EQ(ShownCents(overview->edTotaal->text()), sum) << all;
        }
    }

    auto* invoices = Open<TFormFacturen>(*form, "mnu_FacturenClick");
    ASSERT_NE(invoices, nullptr);
    int64_t invoiced = 0;
    for (int r = 1; r < invoices->StringGrid->RowCount(); ++r) {
        const TFactuur* f = invoices->InvoiceOfRow(r);
        // Rows without an invoice and invoices carried over are left out, because the summary's
        // total counts only the year's own.
        if (f && !f->OverdrachtFactuur())
            invoiced += ShownCents(invoices->StringGrid->Cells(FacturenGrid::cColTotaal, r));
    }
    const QString summary = invoices->lblSummary->text();
    const int at = summary.indexOf(QStringLiteral("Totaal Bedrag: "));
    ASSERT_GE(at, 0) << summary.toStdString();
    // Reading starts at the label, so figures standing earlier in the summary are not taken for
    // the total.
    EXPECT_EQ(ShownCents(summary.mid(at)), invoiced) << summary.toStdString();

    auto* costs = Open<TFormIndividueleKostenRekening>(*form, "IndividueleKostenrekening1Click");
    ASSERT_NE(costs, nullptr);
    TStringGrid& grid = *costs->StringGrid;
    // The last row holds the totals, which the label check confirms; the sums below stop before
    // it, or the total would be counted twice.
    const int totals = grid.RowCount() - 1;
    ASSERT_EQ(grid.Cells(1, totals), QStringLiteral("Totalen:"));
    for (int c : {2, 3, 4}) {
        int64_t sum = 0;
        for (int r = 1; r < totals; ++r)
            sum += ShownCents(grid.Cells(c, r));
        EXPECT_EQ(ShownCents(grid.Cells(c, totals)), sum) << c;
    }
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
// The lines of journal AJournal in the saved workbooks as openpyxl reads them after
// msoffcrypto: the account's transactions (its opening line aside) and the payment lines
// every owner, supplier and ledger account holds in that journal, each as
// "date|amount|reference|document number", sorted.
struct TJournalLines {
    QStringList Account;
    QStringList Overviews;
};
// A cell as comparable text. Numbers become whole cents: 19.99 * 100 is just under 1999 in
// floating point, and rounding gives "1999". Document numbers are scaled too, 7 to "700", which
// does no harm as both sides go through here. A missing column gives an empty text.
QString Cell(const QJsonObject& ARow, const char* AColumn) {
    const QJsonValue v = ARow.value(QLatin1String(AColumn));
    return v.isDouble() ? QString::number(std::llround(v.toDouble() * 100)) : v.toVariant().toString();
}
// Ties cells to their column titles, so the order of columns in the workbook does not matter. A
// row shorter than the header simply lacks the last titles.
std::vector<QJsonObject> RowsByTitle(const QJsonObject& ATable) {
    std::vector<QJsonObject> out;
    const QJsonArray header = ATable.value("header").toArray();
    for (const QJsonValue row : ATable.value("rows").toArray()) {
        QJsonObject cells;
        for (int c = 0; c < header.size(); ++c)
            cells.insert(header[c].toString(), row.toArray().at(c));
        out.push_back(cells);
    }
    return out;
}
// Brings both sides into the same four-part form, although the account calls its date "BoekDatum"
// and the overviews "Datum".
TJournalLines SavedJournal(const QJsonObject& AAccounts, const QJsonObject& AOverviews,
                           const QString& AJournal, const QString& AAccountTable) {
    TJournalLines lines;
    for (const QJsonObject& row : RowsByTitle(AAccounts.value(AAccountTable).toObject())) {
        // The opening line is known by its reference, "NA" or empty, and has no payment line to
        // match.
        if (Cell(row, "Referentie") == QLatin1String("NA") || Cell(row, "Referentie").isEmpty()) continue;
        lines.Account << QStringList{Cell(row, "BoekDatum"), Cell(row, "Bedrag"), Cell(row, "Referentie"),
                                     Cell(row, "DocNr")}
                             .join('|');
    }
    // The table names are not needed: owners, suppliers and ledger accounts all say in "Dagboek"
    // which journal a line belongs to.
    for (const QJsonValue table : AOverviews) {
        for (const QJsonObject& row : RowsByTitle(table.toObject())) {
            if (Cell(row, "Dagboek") != AJournal) continue;
            lines.Overviews << QStringList{Cell(row, "Datum"), Cell(row, "Bedrag"), Cell(row, "Referentie"),
                                           Cell(row, "DocNr")}
                                   .join('|');
        }
    }
    // Sorting makes the comparison independent of storage order, while a line booked twice still
    // stands there twice and shows.
    lines.Account.sort();
    lines.Overviews.sort();
    return lines;
}

// The demo is one consistent year. As laid out: every call is open and names no payment,
// each sale's split stands as the sales history books it, and no settlement counts as
// mailed. After the road a new user takes (the statement imported, "Update Balansen"):
// each bank account's transactions are the payment lines of its journal in the saved
// workbooks, the balance sheet warns of nothing, and every call is settled by the payment
// it names. Before, the generated payment lines on ZICHT and SPAAR had no transaction
// behind them, so the balance sheet warned and the settlements printed invented payments.
TEST_F(ProgramOnDemo, TheDemoYearKeepsItsBooksWithItsBank) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    Messages.Clear();

    // Used before and after the road: APaid is the number of calls that must be settled, 0 at
    // first and later one for each current owner.
    const auto checkCallsSalesAndMail = [&](int APaid) {
        int paid = 0;
        for (int i = 0; i < form->Eigenaars().Count(); ++i) {
            const TEigenaar& owner = *form->Eigenaars().Eigenaar(i);
            SCOPED_TRACE(owner.ID().toStdString());
            // No settlement made yet: none numbered, dated, with a PDF, or mailed.
            EXPECT_EQ(owner.Afrekening().VolgNr(), 0);
            EXPECT_EQ(owner.Afrekening().Datum(), 0);
            EXPECT_TRUE(owner.Afrekening().PDFFile().isEmpty());
            EXPECT_EQ(owner.Afrekening().MailNr(), 0);
            EXPECT_EQ(owner.Afrekening().MailDate(), 0);
            const TOpvraging& call = owner.Opvraging();
            // Document number 0 means that the call names no payment; it may then count as paid
            // only when it asks for nothing.
            if (call.DocNr() == 0) {
                EXPECT_TRUE(call.Referentie().isEmpty());
                EXPECT_TRUE(!call.Voldaan() || call.Opvraging().IsZero()) << "paid by no payment";
                continue;
            }
            const TBetalingsInfo* payment = owner.FindBetalingsInfo(QStringLiteral("ZICHT"), call.DocNr());
            // Records the failure and goes on, so one owner's missing payment does not hide the
            // others'.
            if (!payment) {
                ADD_FAILURE() << "no payment " << call.DocNr();
                continue;
            }
            EXPECT_TRUE(call.Voldaan());
            // Call and payment have opposite signs: a call of -250,00 is settled by a payment of
            // 250,00.
            EXPECT_EQ(payment->Bedrag(), -call.Opvraging());
            EXPECT_EQ(payment->Referentie(), call.Referentie());
            EXPECT_EQ(payment->Datum(), call.BetaalDatum());
            ++paid;
        }
        EXPECT_EQ(paid, APaid);
        const std::vector<TVerkoopData*> sales = BuildVerkoopList(form->Kavels());
        ASSERT_FALSE(sales.empty());
        for (const TVerkoopData* sale : sales) {
            // Starts as true, so the check below passes only if the function itself reports that
            // booking the sale again changes nothing.
            bool changed = true;
            EXPECT_TRUE(UpdateVerdelingVerkoop(*form, sales, sale->LotNr(), changed));
            EXPECT_FALSE(changed) << "sale " << sale->LotNr() << " was not booked as its details book it";
        }
    };
    const auto balanceSheetWarnsOfNothing = [&] {
        // Clears earlier messages, so that what is found afterwards comes from opening the balance
        // sheet.
        Messages.Clear();
        form->MenuAction(QStringLiteral("Balansrekening1Click"))->trigger();
        EXPECT_NE(qobject_cast<TFormBalansrekening*>(form->CurrentForm()), nullptr);
        EXPECT_TRUE(DockedSettled(*form));
        EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join('\n').toStdString();
        Messages.Clear();
    };
    const auto booksEqualTheBank = [&](int ATransactions) {
        // The comparison reads the workbooks from disk, so the books have to be saved first; empty
        // save options show that nothing was left unsaved.
        form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        EXPECT_TRUE(form->SaveOptions().IsEmpty());
        const QJsonObject accounts =
            PeerTables(YearFile(QStringLiteral("DB_RekeningOverzicht")), DefaultDataWorkbookPassword());
        const QJsonObject overviews =
            PeerTables(YearFile(QStringLiteral("DB_BetalingsOverzicht")), DefaultDataWorkbookPassword());
        int held = 0;
        for (const auto& [journal, table] :
             {std::pair{QStringLiteral("ZICHT"), QStringLiteral("tbl_ZichtRekening")},
              std::pair{QStringLiteral("SPAAR"), QStringLiteral("tbl_SpaarRekening")}}) {
            SCOPED_TRACE(journal.toStdString());
            // An assertion inside a lambda leaves only the lambda; the test itself goes on with
            // its next step.
            ASSERT_TRUE(accounts.contains(table));
            const TJournalLines lines = SavedJournal(accounts, overviews, journal, table);
            EXPECT_EQ(lines.Overviews.join('\n').toStdString(), lines.Account.join('\n').toStdString());
            held += int(lines.Account.size());
        }
        // Two empty lists would also be equal, so the lines compared have to number as many as the
        // transactions the program holds.
        EXPECT_EQ(held, ATransactions);
    };

    checkCallsSalesAndMail(0);
    const int stored = form->ZichtRekening().Count() + form->SpaarRekening().Count();

    form->BankUI.ChooseFiles = [&](const TStatementFileChoice&) -> std::optional<QStringList> {
        return QStringList{Install.Statement};
    };
    form->RunDialog = [&](QDialog& ADialog) {
        ADialog.show();
        // Only the import is handled here; the shared helper answers the road's other dialogs and
        // returns false for one it does not know.
        if (auto* import = qobject_cast<TFormImportRekening2*>(&ADialog)) {
            import->ImportFiles();
            import->btnOk->click();
        } else if (!AnswerYearRoadDialog(ADialog)) {
            ADD_FAILURE() << "an unexpected dialog: " << ADialog.windowTitle().toStdString();
            ADialog.reject();
        }
        return ADialog.result();
    };
    // The import has to come first, as the second command can only assign transactions that are
    // stored.
    form->MenuAction(QStringLiteral("mnu_UpdateZichtRekeningClick"))->trigger();
    form->MenuAction(QStringLiteral("mnu_UpdatebetalingsoverzichtClick"))->trigger();
    ASSERT_TRUE(form->AlleVerrichtingenToegewezen());
    EXPECT_GT(form->ZichtRekening().Count() + form->SpaarRekening().Count(), stored);
    Messages.Clear();

    // Former owners are not counted, so the check below expects exactly as many settled calls as
    // there are current owners.
    int owners = 0;
    for (int i = 0; i < form->Eigenaars().Count(); ++i)
        owners += form->Eigenaars().Eigenaar(i)->IsExEigenaar() ? 0 : 1;
    checkCallsSalesAndMail(owners);
    balanceSheetWarnsOfNothing();
    booksEqualTheBank(form->ZichtRekening().Count() + form->SpaarRekening().Count());
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
} // namespace
