// An owner of several lots sells one of them to another owner, through the real main
// window on the demo: the sale's split reaches both owners' yearly settlements, the reserve
// fund moves in cents so that its screen, the sheets and the workbooks say the same, and a
// final settlement the sales history refuses changes no workbook.
#include "Form_Afrekening.h"
#include "Form_GarantieFonds.h"
#include "Form_VerkoopHistoriek.h"
#include "Form_VerkoopKavel.h"
#include "Processes.h"
#include "ProgramOnDemoFixture.h"
#include "SettlementSheets.h"
#include "Unit_Afrekening.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_StringGrid.h"
#include "Unit_VerkoopHistoriekLogic.h"
#include "Unit_WordApplication.h"

#include <QDateEdit>
#include <QDirIterator>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <map>

namespace {
// What a settlement's PDF prints, as pdftotext reads it: its payment lines as
// "yyyy-mm-dd cents" and the summary row (cost, payments, balance, reserve, due).
struct TPrintedAfrekening {
    QStringList Payments;
    std::vector<int64_t> Summary;
    QString Text;
};
TPrintedAfrekening ReadSettlement(const QString& APdf) {
    const TProcessResult text =
        RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), APdf, QStringLiteral("-")},
                   {.TimeoutMs = 60000});
    EXPECT_TRUE(PeerSucceeded(text));
    TPrintedAfrekening out;
    out.Text = QString::fromUtf8(text.Out);
    const QStringList lines = out.Text.split(QLatin1Char('\n'));
    static const QRegularExpression Dated(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s"));
    bool inPayments = false;
    for (int i = 0; i < lines.size(); ++i) {
        if (out.Summary.empty() && lines[i].contains(QStringLiteral("Saldo")))
            for (int j = i + 1; j < lines.size() && out.Summary.size() < 5; ++j)
                out.Summary = AmountsIn(lines[j]);
        if (lines[i].contains(QStringLiteral("Overzicht van uw betalingen"))) inPayments = true;
        if (!inPayments) continue;
        if (lines[i].trimmed().startsWith(QStringLiteral("Totaal"))) break;
        const QRegularExpressionMatch m = Dated.match(lines[i]);
        if (!m.hasMatch()) continue;
        const std::vector<int64_t> amounts = AmountsIn(lines[i]);
        EXPECT_EQ(amounts.size(), 1u) << lines[i].toStdString();
        out.Payments << QStringLiteral("%1-%2-%3 %4")
                            .arg(m.captured(3))
                            .arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0'))
                            .arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0'))
                            .arg(amounts.empty() ? INT64_MIN : amounts[0]);
    }
    return out;
}

class SaleSettlementsOnDemo : public ProgramOnDemo {
protected:
    struct TSale {
        QString Seller, Buyer, Lot;
        int LotNr = 0;
        Currency Balance; // what the buyer pays the seller: invoices minus provisions
    };

    // The demo's E001 sells A007 to E003 on 17/7/2025; should the demo hold other owners,
    // a current owner with a fund and several lots sells his last one to another.
    TSale ChooseSale(const TFormMain& AForm) {
        TSale sale;
        const TEigenaars& owners = AForm.Eigenaars();
        const TKavel* lot = AForm.Kavels().Kavel(QStringLiteral("A007"));
        if (lot && lot->EigenaarID() == QLatin1String("E001") && owners.Owner(QStringLiteral("E003")) &&
            owners.Owner(QStringLiteral("E001"))->GetSortedKavels().size() >= 2) {
            return {QStringLiteral("E001"), QStringLiteral("E003"), QStringLiteral("A007"), 0, Currency()};
        }
        for (int i = 0; i < owners.Count() && sale.Seller.isEmpty(); ++i) {
            const TEigenaar& e = *owners.Eigenaar(i);
            if (!e.IsExEigenaar() && !e.GarantieFonds().IsZero() && e.GetSortedKavels().size() >= 2) {
                sale.Seller = e.ID();
                sale.Lot = e.GetSortedKavels().back()->KavelID();
            }
        }
        for (int i = 0; i < owners.Count() && sale.Buyer.isEmpty(); ++i)
            if (!owners.Eigenaar(i)->IsExEigenaar() && owners.Eigenaar(i)->ID() != sale.Seller)
                sale.Buyer = owners.Eigenaar(i)->ID();
        return sale;
    }

    // The sale made from "Verkoop Kavel" as the agent makes it: seller and buyer picked,
    // the transfer date, every lot unticked and the one sold clicked, "Bekrachtigen".
    void Sell(TFormMain& AForm, TSale& ASale) {
        ASSERT_FALSE(ASale.Seller.isEmpty() || ASale.Buyer.isEmpty() || ASale.Lot.isEmpty());
        AForm.RunDialog = [&](QDialog& ADialog) {
            auto* dialog = qobject_cast<TFormVerkoopKavel*>(&ADialog);
            if (!dialog) {
                ADD_FAILURE() << "no sale dialog";
                return int(QDialog::Rejected);
            }
            dialog->resize(1000, 640);
            dialog->show();
            Settle();
            dialog->SetVerkoperID(ASale.Seller);
            dialog->SetKoperID(ASale.Buyer);
            dialog->DTP_Datum->setDate(QDate(2025, 7, 17));
            QTableWidget* grid = dialog->GridKavels;
            dialog->CheckAll(false);
            for (int r = 0; r < grid->rowCount(); ++r) {
                if (grid->item(r, 2)->text() != ASale.Lot) continue;
                grid->scrollToItem(grid->item(r, 2));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualItemRect(grid->item(r, 2)).center());
            }
            Settle();
            Messages.Answer(mrYes);
            QTest::mouseClick(dialog->btnBekrachtigen, Qt::LeftButton);
            return dialog->result();
        };
        AForm.MenuAction(QStringLiteral("mnu_VerkoopKavelClick"))->trigger();
        EXPECT_TRUE(DockedSettled(AForm));
        ASSERT_EQ(Messages.Requests().size(), 1) << Texts().join('\n').toStdString();
        Messages.Clear();
        ASSERT_EQ(AForm.Kavels().Kavel(ASale.Lot)->EigenaarID(), ASale.Buyer);
        ASale.LotNr = AForm.Kavels().Kavel(ASale.Lot)->VerkoopList().back()->LotNr();
        Currency facturen, provisie;
        SaleTotals(AForm, ASale.LotNr, facturen, provisie);
        ASale.Balance = facturen - provisie;
    }

    static int SplitBookings(const TEigenaar& AOwner, int ALotNr) {
        int n = 0;
        for (const auto& line : AOwner.BetalingsOverzicht())
            n += line->Referentie() == QStringLiteral("Lot Nr: %1").arg(ALotNr) ? 1 : 0;
        return n;
    }

    // An owner's lines in the saved payment overview as the independent reader sees them,
    // "yyyy-mm-dd cents", the lines a sheet does not print (type 8) left out.
    QStringList SavedPayments(const QString& AOwner) {
        const QJsonObject tables =
            PeerTables(YearFile(QStringLiteral("DB_BetalingsOverzicht_")), DefaultDataWorkbookPassword());
        QStringList lines;
        for (auto it = tables.begin(); it != tables.end(); ++it) {
            if (it.value().toObject()["sheet"].toString() != AOwner) continue;
            for (const QJsonValue r : it.value().toObject()["rows"].toArray()) {
                const QJsonArray cells = r.toArray();
                if (cells[1].toString().isEmpty() || cells[11].toVariant().toInt() == tManueel_Blind)
                    continue;
                lines << QStringLiteral("%1 %2")
                             .arg(cells[1].toString())
                             .arg(qRound64(cells[2].toDouble() * 100));
            }
        }
        return lines;
    }
    // Each owner's reserve fund in the saved workbook (tbl_Opvraging), in 1/10000.
    std::map<QString, int64_t> SavedFunds() {
        std::map<QString, int64_t> funds;
        for (const QJsonValue r : SavedTables()["tbl_Opvraging"].toObject()["rows"].toArray())
            funds[r.toArray()[0].toString()] = qRound64(r.toArray()[2].toDouble() * 10000);
        return funds;
    }
    // Every cell of every workbook of the year, as the independent reader sees them.
    std::map<QString, QJsonObject> YearCells() {
        std::map<QString, QJsonObject> cells;
        QDirIterator it(QFileInfo(MainData).absolutePath(), {QStringLiteral("*.xlsx")}, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            cells[QFileInfo(path).fileName()] = PeerCells(path, DefaultDataWorkbookPassword());
        }
        return cells;
    }
};

// Reserve fund shown on the "Garantiefonds" screen for AOwner, in cents.
int64_t ShownFund(TFormGarantieFonds& AScreen, const QString& AOwner) {
    for (int r = 1; r < AScreen.StringGrid->RowCount(); ++r)
        if (AScreen.StringGrid->Cells(1, r) == AOwner) return ShownCents(AScreen.StringGrid->Cells(3, r));
    return INT64_MIN;
}
} // namespace

// E001 sells A007 to E003; "Alle" makes every owner's settlement. Both sheets print the
// sale's split as the books hold it, line by line, and the reserve fund the screen shows;
// after a save and a restart the workbooks hold the same, in cents.
TEST_F(SaleSettlementsOnDemo, APartialSalesSplitReachesBothYearlySettlementsMadeWithAll) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    MakeDemo();
    TSale sale;
    std::map<QString, TPrintedAfrekening> printed;
    std::map<QString, int64_t> shownFund;
    {
        std::unique_ptr<TFormMain> form = Start();
        sale = ChooseSale(*form);
        const Currency fundsBefore = form->Eigenaars().Owner(sale.Seller)->GarantieFonds() +
                                     form->Eigenaars().Owner(sale.Buyer)->GarantieFonds();
        ASSERT_NO_FATAL_FAILURE(Sell(*form, sale));
        ASSERT_FALSE(sale.Balance.IsZero()) << "the sale splits an invoice running over 17/7/2025";
        for (const QString& id : {sale.Seller, sale.Buyer}) {
            const Currency fund = form->Eigenaars().Owner(id)->GarantieFonds();
            EXPECT_EQ(fund.Units() % 100, 0) << id.toStdString() << " " << fund.ToPlainString().toStdString();
        }
        EXPECT_EQ(form->Eigenaars().Owner(sale.Seller)->GarantieFonds() +
                      form->Eigenaars().Owner(sale.Buyer)->GarantieFonds(),
                  fundsBefore);

        auto* funds = Open<TFormGarantieFonds>(*form, "mnuGarantiefondsClick");
        ASSERT_NE(funds, nullptr);
        for (const QString& id : {sale.Seller, sale.Buyer}) {
            shownFund[id] = ShownFund(*funds, id);
            EXPECT_EQ(shownFund[id], form->Eigenaars().Owner(id)->GarantieFonds().Units() / 100);
        }

        TFormAfrekening* screen = MakeAllSettlements(*form, Messages);
        ASSERT_NE(screen, nullptr);
        Messages.Clear();
        TStringGrid& grid = *screen->StringGrid;
        for (const QString& id : {sale.Seller, sale.Buyer}) {
            SCOPED_TRACE(id.toStdString());
            EXPECT_EQ(SplitBookings(*form->Eigenaars().Owner(id), sale.LotNr), 1);
            for (int row = 1; row < grid.RowCount(); ++row) {
                if (grid.Cells(acID, row) != id) continue;
                ASSERT_FALSE(grid.Cells(acPDF, row).isEmpty());
                printed[id] = ReadSettlement(QFileInfo(MainData).absolutePath() +
                                             QStringLiteral("/Afrekeningen/") + grid.Cells(acPDF, row));
            }
        }
        SaveAndClose(std::move(form));
    }
    const std::map<QString, int64_t> savedFunds = SavedFunds();
    const QString saleDay = QStringLiteral("2025-07-17 ");
    for (const QString& id : {sale.Seller, sale.Buyer}) {
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(printed.count(id));
        const TPrintedAfrekening& sheet = printed[id];
        // The sale's line on the sheet: the seller credited, the buyer charged.
        const int64_t split = (id == sale.Seller ? 1 : -1) * sale.Balance.Units() / 100;
        EXPECT_TRUE(sheet.Payments.contains(saleDay + QString::number(split))) << sheet.Text.toStdString();
        EXPECT_TRUE(sheet.Text.contains(QStringLiteral("Verkoop Kavel (") + sale.Lot + QLatin1Char(')')));
        // Every printed payment is a line of the saved books and every line of the books
        // is printed.
        QStringList books = SavedPayments(id), lines = sheet.Payments;
        books.sort();
        lines.sort();
        EXPECT_EQ(lines, books) << sheet.Text.toStdString();
        // Reserve: the screen, the sheet and the workbook, to the cent.
        ASSERT_GE(sheet.Summary.size(), 4u) << sheet.Text.toStdString();
        EXPECT_EQ(sheet.Summary[3], shownFund[id]);
        EXPECT_EQ(savedFunds.at(id), shownFund[id] * 100);
    }
    std::unique_ptr<TFormMain> form = Start();
    for (const QString& id : {sale.Seller, sale.Buyer}) {
        EXPECT_EQ(SplitBookings(*form->Eigenaars().Owner(id), sale.LotNr), 1) << id.toStdString();
        EXPECT_EQ(form->Eigenaars().Owner(id)->GarantieFonds(), Currency::FromCents(shownFund[id]));
    }
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// The seller kept lots, so "Eindafrekening genereren" in the sales history refuses: the
// refusal books nothing and leaves every workbook of the year as it was saved.
TEST_F(SaleSettlementsOnDemo, ARefusedFinalSettlementOfAPartialSaleChangesNoWorkbook) {
    MakeDemo();
    TSale sale;
    {
        std::unique_ptr<TFormMain> form = Start();
        sale = ChooseSale(*form);
        ASSERT_NO_FATAL_FAILURE(Sell(*form, sale));
        ASSERT_FALSE(sale.Balance.IsZero());
        SaveAndClose(std::move(form));
    }
    const std::map<QString, QJsonObject> before = YearCells();
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* history = Open<TFormVerkoopHistoriek>(*form, "HistoriekVerkoop1Click");
        ASSERT_NE(history, nullptr);
        history->SelectLotNr(sale.LotNr);
        Settle();
        ASSERT_TRUE(history->btnEindafrekening->isEnabled());
        Messages.Clear();
        Messages.Answer(mrOk);
        QTest::mouseClick(history->btnEindafrekening, Qt::LeftButton);
        ASSERT_EQ(Messages.Requests().size(), 1) << Texts().join('\n').toStdString();
        EXPECT_EQ(Messages.Requests()[0].Title, QStringLiteral("Eindafrekening is niet van toepassing."));
        EXPECT_TRUE(Messages.Requests()[0].Text.contains(QStringLiteral(" is geen ex-eigenaar.")));
        Messages.Clear();
        for (const QString& id : {sale.Seller, sale.Buyer})
            EXPECT_EQ(SplitBookings(*form->Eigenaars().Owner(id), sale.LotNr), 0) << id.toStdString();
        EXPECT_TRUE(form->SaveOptions().IsEmpty());
        SaveAndClose(std::move(form));
    }
    const std::map<QString, QJsonObject> after = YearCells();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, cells] : before) {
        SCOPED_TRACE(name.toStdString());
        QStringList changed;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (after.at(name).value(it.key()) != it.value()) changed << it.key();
        for (auto it = after.at(name).begin(); it != after.at(name).end(); ++it)
            if (!cells.contains(it.key())) changed << it.key();
        EXPECT_TRUE(changed.isEmpty()) << changed.join(' ').toStdString();
    }
}

// The buyer's settlement alone, made with "Individueel" from the settlements overview,
// books the sale's split too: his sheet prints it as his books hold it, and the seller's
// books hold the other side of the same pair.
TEST_F(SaleSettlementsOnDemo, OneOwnersSettlementBooksThePartialSalesSplitFirst) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    MakeDemo();
    TSale sale;
    TPrintedAfrekening sheet;
    {
        std::unique_ptr<TFormMain> form = Start();
        sale = ChooseSale(*form);
        ASSERT_NO_FATAL_FAILURE(Sell(*form, sale));
        ASSERT_FALSE(sale.Balance.IsZero());
        form->Afrekening1Click();
        auto* screen = form->findChild<TFormAfrekening*>();
        ASSERT_NE(screen, nullptr);
        TStringGrid& grid = *screen->StringGrid;
        int row = -1;
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.Cells(acID, r) == sale.Buyer) row = r;
        ASSERT_GT(row, 0);
        ASSERT_TRUE(grid.SetRow(row));
        Messages.Clear();
        Messages.Answer(mrYes);
        QTest::mouseClick(screen->spdbtnIndividueleAfrekening, Qt::LeftButton);
        for (const TMessageRequest& r : Messages.Requests())
            EXPECT_NE(r.Kind, mtError) << r.Title.toStdString() << ": " << r.Text.toStdString();
        Messages.Clear();
        ASSERT_FALSE(grid.Cells(acPDF, row).isEmpty()) << Texts().join('\n').toStdString();
        sheet = ReadSettlement(QFileInfo(MainData).absolutePath() + QStringLiteral("/Afrekeningen/") +
                               grid.Cells(acPDF, row));
        for (const QString& id : {sale.Seller, sale.Buyer})
            EXPECT_EQ(SplitBookings(*form->Eigenaars().Owner(id), sale.LotNr), 1) << id.toStdString();
        SaveAndClose(std::move(form));
    }
    EXPECT_TRUE(
        sheet.Payments.contains(QStringLiteral("2025-07-17 ") + QString::number(-sale.Balance.Units() / 100)))
        << sheet.Text.toStdString();
    QStringList books = SavedPayments(sale.Buyer), lines = sheet.Payments;
    books.sort();
    lines.sort();
    EXPECT_EQ(lines, books) << sheet.Text.toStdString();
    EXPECT_TRUE(SavedPayments(sale.Seller)
                    .contains(QStringLiteral("2025-07-17 ") + QString::number(sale.Balance.Units() / 100)));
}
