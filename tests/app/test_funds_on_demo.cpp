/*
 * Drives the real main window on a demo association through lot sales, reserve fund spreads and
 * calls for capital, and checks the registers they leave behind. A test starts the program, opens
 * a docked form, and presses its buttons; modal dialogs are handed to the function stored in
 * RunDialog, which fills them in and returns their result. That function and the queued Messages
 * answers must be in place before the click, because the dialog and its questions run inside it.
 * Several tests then save, close and start again, so that what is compared comes from the workbook
 * and not from memory.
 */
#include "Form_FactuurSelectie.h"
#include "Form_GarantieFonds.h"
#include "Form_Opvraging.h"
#include "Form_Verdeling.h"
#include "Form_VerkoopHistoriek.h"
#include "Form_VerkoopKavel.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_Dagboeken.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_MainTexts.h"
#include "Unit_VME.h"
#include "Unit_VerkoopDetails.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <map>

namespace {
// A lot sold through the real main window on the demo association: the sale dialog from
// its menu item, a provision typed in the sales history, the program's own save, a
// restart, and the sale undone from the history.
class FundsOnDemo : public ProgramOnDemo {
protected:
    // Every register a sale touches, one line per record.
    static QStringList Registers(const TFormMain& AForm) {
        // The lines keep the order of the collections, so comparing two of these lists also
        // catches a record that came back in another position, not just one that is missing or
        // changed.
        QStringList out;
        const TEigenaars& eigenaars = AForm.Eigenaars();
        for (int i = 0; i < eigenaars.Count(); ++i) {
            const TEigenaar& e = *eigenaars.Eigenaar(i);
            out << QStringLiteral("owner %1 %2 %3").arg(e.ID(), e.NrBus(), e.GarantieFonds().ToPlainString());
            for (const auto& line : e.BetalingsOverzicht()) {
                // The three texts fill %1 to %3 in one call; the document number then goes to the
                // lowest marker still open, %4.
                out << QStringLiteral("  %1 %2 %3 %4")
                           .arg(line->Referentie(), line->Omschrijving(), line->Bedrag().ToPlainString())
                           .arg(line->DocNr());
            }
        }
        for (int i = 0; i < AForm.Kavels().Count(); ++i) {
            const TKavel& k = *AForm.Kavels().KavelIndex(i);
            // The owner is part of the lot's line, so a lot that stays with the buyer after an
            // undo shows up as a difference even when its sale record is gone.
            out << QStringLiteral("lot %1 %2").arg(k.KavelID(), k.EigenaarID());
            for (const auto& s : k.VerkoopList()) {
                out << QStringLiteral("  sale %1 %2 %3 %4")
                           .arg(s->LotNr())
                           .arg(s->VerkoperID(), s->ExID(), DatumToStr(s->VerkoopDatum()));
            }
        }
        for (int i = 0; i < AForm.VerkoopDetails().Count(); ++i) {
            const TVerkoopDetail& d = *AForm.VerkoopDetails().Objects(i);
            out << QStringLiteral("detail %1 %2 %3 %4")
                       .arg(d.LotNr())
                       .arg(d.ProvType(), d.Referentie(), d.TeVerdelen().ToPlainString());
        }
        return out;
    }
    // Counts the detail lines of one sale with one type. The tests use "F" for the lines of split
    // invoices and "P" for provisions. The whole && test is the condition of the ?:, so a line
    // adds 1 only when both the sale number and the type match.
    static int LinesOfSale(const TFormMain& AForm, int ALotNr, const char* AType) {
        int n = 0;
        for (int i = 0; i < AForm.VerkoopDetails().Count(); ++i) {
            const TVerkoopDetail& d = *AForm.VerkoopDetails().Objects(i);
            n += d.LotNr() == ALotNr && d.ProvType() == QLatin1String(AType) ? 1 : 0;
        }
        return n;
    }
    // The owner split as the agent uses it: a new amount, the general key, confirmed.
    static std::function<int(QDialog&)> SplitByGeneralKey(Currency AAmount, const QString& AInfo,
                                                          const QString& AShot, QString& AHeader,
                                                          QString& ALabel) {
        // Amount, info and shot name are copied into the function, but AHeader and ALabel are
        // references: the caller's strings must still exist when the dialog runs, and they are
        // filled only then.
        return [=, &AHeader, &ALabel](QDialog& ADialog) {
            auto* split = qobject_cast<TFormVerdeling*>(&ADialog);
            // An ASSERT cannot be used here, since it returns nothing and this function must
            // return an int. The check is therefore an EXPECT, followed by a return that keeps the
            // null pointer from being used.
            EXPECT_NE(split, nullptr);
            if (!split) {
                return int(QDialog::Rejected);
            }
            split->SetBedrag(AAmount);
            split->show();
            Settle();
            // Title and label are joined with a bar so that a test can check both in one
            // comparison, as in "Opvraging|Opvraging kapitaal".
            AHeader = split->windowTitle() + QLatin1Char('|') + split->generalLabelTitle->text();
            ALabel = split->label_bedrag->text();
            // An empty AInfo leaves the info field as the dialog filled it; the reserve fund test
            // passes none.
            if (!AInfo.isEmpty()) {
                split->edInfo->setText(AInfo);
            }
            split->cbVerdeelSleutelSelect(0);
            Shot(split, AShot);
            // The dialog is accepted directly, without pressing its button. TypedSplit is the
            // helper that goes through the keyboard and "Bekrachtigen".
            split->accept();
            return split->result();
        };
    }
    // The owner split as the agent types it: AAmount in the amount field, the key list
    // moved by AKey, then AThen on the dialog before "Bekrachtigen".
    static std::function<int(QDialog&)> TypedSplit(const QString& AAmount, Qt::Key AKey,
                                                   std::function<void(TFormVerdeling&)> AThen) {
        // Everything is captured by copy, so the returned function stays valid after this helper
        // ends. Whatever AThen itself captured by reference must still be alive when the dialog
        // runs.
        return [=](QDialog& ADialog) {
            auto* split = qobject_cast<TFormVerdeling*>(&ADialog);
            if (!split) {
                ADD_FAILURE() << "no owner split";
                return int(QDialog::Rejected);
            }
            split->show();
            Settle();
            split->edBedrag->setFocus();
            QTest::keyClicks(split->edBedrag, AAmount);
            // Moving the focus to the key list ends the edit in the amount field, so the amount is
            // taken before the key changes. Without it the split would be worked out while the
            // typed text was still being edited.
            split->cbVerdeelSleutel->setFocus();
            Settle();
            // The callers pass Home for the first key in the list and End for the last, so they
            // need not know how many keys the association has.
            QTest::keyClick(split->cbVerdeelSleutel, AKey);
            Settle();
            // Runs while the dialog is still open and its split is complete; a test that wants to
            // read the rows or the button state has to do it here, before the click below can
            // close the dialog.
            AThen(*split);
            split->BitBtnBekrachtigen->click();
            return split->result();
        };
    }
    // Sale ALotNr undone from the sales history, its one question answered Yes.
    void UndoSale(TFormMain& AForm, int ALotNr) {
        // The ASSERTs in this helper leave only the helper, not the test that called it. Callers
        // therefore check HasFatalFailure() right after it. Messages must hold no earlier requests
        // on entry, or the count below is off.
        TFormVerkoopHistoriek* history = Open<TFormVerkoopHistoriek>(AForm, "HistoriekVerkoop1Click");
        ASSERT_NE(history, nullptr);
        history->SelectLotNr(ALotNr);
        // The answer is queued first because the question is asked during the click, before
        // control comes back here.
        Messages.Answer(mrYes);
        history->spdbtn_Delete->click();
        EXPECT_TRUE(Settled(history));
        // value(1) gives an empty request when there is no second one, so the failure text can
        // show an unexpected extra question without reading past the end of the list.
        ASSERT_EQ(Messages.Requests().size(), 1) << Messages.Requests().value(1).Text.toStdString();
        EXPECT_EQ(Messages.Requests()[0].Text,
                  QStringLiteral("Verkoop Lot Nr. %1 ongedaan maken?").arg(ALotNr));
        Messages.Clear();
    }
    // Counts an owner's payment lines that belong to one sale. The reference is compared as a
    // whole, so sale 1 does not also count the lines of "Lot Nr: 12".
    static int SaleBookings(const TEigenaar& AOwner, int ALotNr) {
        int n = 0;
        for (const auto& line : AOwner.BetalingsOverzicht()) {
            n += line->Referentie() == QStringLiteral("Lot Nr: %1").arg(ALotNr) ? 1 : 0;
        }
        return n;
    }
};
} // namespace

TEST_F(FundsOnDemo, ALotSoldWithItsSplitSurvivesARestartAndUndoingItRestoresEveryRegister) {
    MakeDemo();
    // These values outlive the separate runs of the program below. Owners and lots are remembered
    // by ID and not by pointer, because the objects of one run are gone when the next form is
    // started.
    QStringList before;
    QString seller, buyer, soldLot;
    int lotNr = 0;
    Currency sellerFund, buyerFund;
    {
        std::unique_ptr<TFormMain> form = Start();
        before = Registers(*form);
        // A seller with at least two lots keeps one; the buyer is another owner.
        for (int i = 0; i < form->Eigenaars().Count() && seller.isEmpty(); ++i) {
            const TEigenaar& e = *form->Eigenaars().Eigenaar(i);
            // Two lots are needed because only one is sold: the seller then stays a current owner
            // and Owner(seller) can still be dereferenced after the sale. An owner who sells
            // everything is no longer found there, as a later test checks.
            if (!e.IsExEigenaar() && e.GetSortedKavels().size() >= 2) {
                seller = e.ID();
            }
        }
        ASSERT_FALSE(seller.isEmpty());
        for (int i = 0; i < form->Eigenaars().Count() && buyer.isEmpty(); ++i) {
            const TEigenaar& e = *form->Eigenaars().Eigenaar(i);
            if (!e.IsExEigenaar() && e.ID() != seller) {
                buyer = e.ID();
            }
        }
        sellerFund = form->Eigenaars().Owner(seller)->GarantieFonds();
        buyerFund = form->Eigenaars().Owner(buyer)->GarantieFonds();

        // The history is opened before the sale so that its row count can be compared, and so that
        // the sale has to refresh a form that is already on screen.
        TFormVerkoopHistoriek* history = Open<TFormVerkoopHistoriek>(*form, "HistoriekVerkoop1Click");
        ASSERT_NE(history, nullptr);
        const int salesBefore = history->StringGrid->RowCount();

        // The sale dialog as the agent fills it: seller, buyer, 1 July, only the last lot.
        form->RunDialog = [&](QDialog& ADialog) {
            auto* sale = qobject_cast<TFormVerkoopKavel*>(&ADialog);
            EXPECT_NE(sale, nullptr);
            if (!sale) {
                return int(QDialog::Rejected);
            }
            sale->SetVerkoperID(seller);
            sale->SetKoperID(buyer);
            sale->DTP_Datum->setDate(QDate(2025, 7, 1));
            // All lots are unchecked first, so exactly one is sold whatever the dialog had checked
            // by itself after the seller was set.
            sale->CheckAll(false);
            const int last = sale->GridKavels->rowCount() - 1;
            // Column 2 of the lot grid holds the lot ID; the same text is used further on to look
            // the lot up in the register and in the saved table.
            soldLot = sale->GridKavels->item(last, 2)->text();
            sale->SetChecked(last, true);
            sale->Memo->setPlainText(QStringLiteral("Akte notaris Wouters"));
            sale->resize(1000, 640);
            sale->show();
            Shot(sale, QStringLiteral("funds29b-verkoop-kavel"));
            Messages.Answer(mrYes);
            sale->btnBekrachtigenClick();
            return sale->result();
        };
        form->MenuAction(QStringLiteral("mnu_VerkoopKavelClick"))->trigger();
        EXPECT_TRUE(DockedSettled(*form));
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_TRUE(
            Messages.Requests()[0].Text.startsWith(QStringLiteral("Kavel ") + soldLot + " van eigenaar "));
        Messages.Clear();
        ASSERT_EQ(form->CurrentForm(), history);
        ASSERT_EQ(history->StringGrid->RowCount(), salesBefore + 1);
        // The new sale is in the last row, and column 1 holds its number. Row numbers start at 0
        // with the header, hence the minus one. All later checks find the sale by this number.
        lotNr = history->StringGrid->Cells(1, history->StringGrid->RowCount() - 1).toInt();
        EXPECT_EQ(form->Kavels().Kavel(soldLot)->EigenaarID(), buyer);
        // The seller's share of the invoices running over the transfer date is split.
        EXPECT_GT(LinesOfSale(*form, lotNr, "F"), 0);
        // Part of the reserve fund goes along with the lot, so the seller must be left with less
        // than he had before the sale.
        EXPECT_LT(form->Eigenaars().Owner(seller)->GarantieFonds(), sellerFund);

        // A provision typed in the history: 365,00 for the whole year, booked at once.
        history->SelectLotNr(lotNr);
        history->btnProvisieToevoegen->click();
        QTableWidget* grid = history->GridProvisies;
        const int row = grid->rowCount() - 1;
        // The new provision is the last row of the grid. Description and period are entered before
        // the amount, so that the split has its dates when the 365 arrives.
        grid->item(row, 1)->setText(QStringLiteral("Verzekering"));
        grid->item(row, 5)->setText(QStringLiteral("1/1/2025"));
        grid->item(row, 6)->setText(QStringLiteral("31/12/2025"));
        grid->item(row, 2)->setText(QStringLiteral("365"));
        EXPECT_EQ(grid->item(row, 5)->text(), QStringLiteral("01/01/2025"));
        // The seller bears the days before the transfer on 1 July: 31 + 28 + 31 + 30 + 31 + 30 =
        // 181 of the 365 days. At 365,00 for the year a day costs 1,00, which gives the 181,00 in
        // the next column. The transfer day itself is not his.
        EXPECT_EQ(grid->item(row, 8)->text(), QStringLiteral("181"));
        EXPECT_EQ(grid->item(row, 9)->text(), QStringLiteral("181,00"));
        EXPECT_EQ(LinesOfSale(*form, lotNr, "P"), 1);
        // A provision between seller and buyer is booked on both sides, with one line for each
        // owner under the sale's reference.
        EXPECT_EQ(SaleBookings(*form->Eigenaars().Owner(seller), lotNr), 1);
        EXPECT_EQ(SaleBookings(*form->Eigenaars().Owner(buyer), lotNr), 1);
        Shot(form.get(), QStringLiteral("funds29b-verkoop-historiek"));

        // The invoice choice of the sale: one of the split invoices taken out again.
        const int invoiceLines = LinesOfSale(*form, lotNr, "F");
        QString dropped;
        // Replaces the handler of the sale dialog, which would reject the invoice choice because
        // it expects another form class.
        form->RunDialog = [&](QDialog& ADialog) {
            auto* choice = qobject_cast<TFormFactuurSelectie*>(&ADialog);
            EXPECT_NE(choice, nullptr);
            if (!choice) {
                return int(QDialog::Rejected);
            }
            choice->show();
            Settle();
            EXPECT_EQ(choice->GridFacturen->rowCount(), 0); // every candidate is chosen already
            choice->GridGekozen->selectRow(0);
            // The text is read before the row is moved, since btnUpClick takes the selected
            // invoice out of the chosen grid and puts it back among the candidates.
            dropped = choice->GridGekozen->item(0, 0)->text();
            choice->btnUpClick();
            EXPECT_EQ(choice->GridFacturen->rowCount(), 1);
            Shot(choice, QStringLiteral("funds29b-facturen"));
            choice->accept();
            return choice->result();
        };
        history->btnFacturen->click();
        EXPECT_EQ(LinesOfSale(*form, lotNr, "F"), invoiceLines - 1);
        EXPECT_EQ(history->GridFacturen->rowCount(), invoiceLines - 1);
        // Dropping an invoice changes the amount of the sale, but there must still be one booking
        // for it: the old one is replaced and no second one is added.
        EXPECT_EQ(SaleBookings(*form->Eigenaars().Owner(seller), lotNr), 1);
        EXPECT_FALSE(dropped.isEmpty());
        // The form is handed over here, so history, grid and other pointers into it must not be
        // used after this line. The saved tables are read only once the program has closed.
        SaveAndClose(std::move(form));
    }
    // The sale in the saved workbook as another reader sees it.
    const QJsonObject tables = SavedTables();
    bool saleRow = false;
    for (const QJsonValue r : tables["tbl_VerkoopHistoriek"].toObject()["rows"].toArray()) {
        const QJsonArray cells = r.toArray();
        // Column 0 is the sale number, 1 the seller and 4 the lot. Going through toVariant() reads
        // the number whether the cell is stored as a number or as text, where a plain toInt() on a
        // JSON text would give 0.
        saleRow = saleRow || (cells[0].toVariant().toInt() == lotNr && cells[1].toString() == seller &&
                              cells[4].toString() == soldLot);
    }
    EXPECT_TRUE(saleRow);
    int provisionRows = 0;
    for (const QJsonValue r : tables["tbl_VerkoopDetails"].toObject()["rows"].toArray()) {
        const QJsonArray cells = r.toArray();
        provisionRows +=
            cells[0].toVariant().toInt() == lotNr && cells[1].toString() == QStringLiteral("P") ? 1 : 0;
    }
    EXPECT_EQ(provisionRows, 1);
    {
        std::unique_ptr<TFormMain> form = Start();
        EXPECT_EQ(form->Kavels().Kavel(soldLot)->EigenaarID(), buyer);
        // The latest sale of a lot is at the back of its list, so the reloaded lot must end with
        // the sale made in the first run.
        EXPECT_EQ(form->Kavels().Kavel(soldLot)->VerkoopList().back()->LotNr(), lotNr);
        EXPECT_EQ(LinesOfSale(*form, lotNr, "P"), 1);
        EXPECT_GT(LinesOfSale(*form, lotNr, "F"), 0);
        EXPECT_EQ(SaleBookings(*form->Eigenaars().Owner(seller), lotNr), 1);
        // No part of the fund may get lost on the way: what the buyer gained equals what the
        // seller gave up, both measured against the amounts from before the sale.
        EXPECT_EQ(form->Eigenaars().Owner(buyer)->GarantieFonds() - buyerFund,
                  sellerFund - form->Eigenaars().Owner(seller)->GarantieFonds());

        UndoSale(*form, lotNr);
        // Stops the test when UndoSale failed halfway; without this the register comparison would
        // add a long list of differences that only follow from the first failure.
        ASSERT_FALSE(HasFatalFailure());
        // Owners, payment lines, lots, sales and details must all be back, including the provision
        // and the invoice choice that were changed after the sale.
        EXPECT_EQ(Registers(*form), before);
        SaveAndClose(std::move(form));
    }
    // A third start shows that the undo itself was saved, and was not just correct in memory.
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_EQ(Registers(*form), before);
}

namespace {
// Adds up one amount over the current owners; AOf decides which amount, so FundOf and CallOf share
// the same loop. Former owners are left out, and with no owners the result is a zero Currency.
Currency Sum(const TFormMain& AForm, Currency (*AOf)(const TEigenaar&)) {
    Currency sum;
    for (int i = 0; i < AForm.Eigenaars().Count(); ++i) {
        if (!AForm.Eigenaars().Eigenaar(i)->IsExEigenaar()) {
            sum += AOf(*AForm.Eigenaars().Eigenaar(i));
        }
    }
    return sum;
}
Currency FundOf(const TEigenaar& AOwner) {
    return AOwner.GarantieFonds();
}
// The outer Opvraging() is the owner's call record, which also holds its info text and paid mark;
// the inner one is the amount, negative for money owed.
Currency CallOf(const TEigenaar& AOwner) {
    return AOwner.Opvraging().Opvraging();
}

} // namespace

TEST_F(FundsOnDemo, ANewCallAndASpreadReserveFundFromTheSplitDialogSurviveARestart) {
    MakeDemo();
    // A Currency counts in units of a ten-thousandth: 20000000 units are 2.000,00 and 12000000 are
    // 1.200,00. One cent is 100 units, which is why tests here check Units() % 100.
    const Currency call = Currency::FromUnits(20000000), fund = Currency::FromUnits(12000000);
    {
        std::unique_ptr<TFormMain> form = Start();
        QString header, label;
        TFormGarantieFonds* reserve = Open<TFormGarantieFonds>(*form, "mnuGarantiefondsClick");
        ASSERT_NE(reserve, nullptr);
        form->RunDialog = SplitByGeneralKey(
            fund, QString(), QStringLiteral("funds29b-garantiefonds-instellen"), header, label);
        reserve->spdbtn_AddLine->click();
        EXPECT_EQ(header, QStringLiteral("Garantiefonds|Garantiefonds instellen"));
        EXPECT_EQ(label, QStringLiteral("Op te vragen bedrag:"));
        EXPECT_EQ(Sum(*form, &FundOf), fund);

        TFormOpvraging* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
        ASSERT_NE(calls, nullptr);
        // A call that is still open is cleared first, so that the sum checked further on consists
        // of the new call alone. The question this raises is answered and then forgotten.
        if (!form->Eigenaars().OpvragingenVoldaan()) {
            Messages.Answer(mrYes);
            calls->spdbtnClearAll->click();
            Messages.Clear();
        }
        // The handler is set anew for the second dialog, with a description this time. It writes
        // to the same header string, so the reserve fund's title had to be checked before this
        // point.
        form->RunDialog = SplitByGeneralKey(call, QStringLiteral("Werken dak"),
                                            QStringLiteral("funds29b-opvraging-kapitaal"), header, label);
        calls->spdbtnNewOpvraging->click();
        EXPECT_EQ(header, QStringLiteral("Opvraging|Opvraging kapitaal"));
        // Asked as 2.000,00, kept as what the owners owe.
        EXPECT_EQ(Sum(*form, &CallOf), -call);
        Shot(form.get(), QStringLiteral("funds29b-opvragingen"));
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_EQ(Sum(*form, &FundOf), fund);
    EXPECT_EQ(Sum(*form, &CallOf), -call);
    for (int i = 0; i < form->Eigenaars().Count(); ++i) {
        const TEigenaar& e = *form->Eigenaars().Eigenaar(i);
        // Owners whose share is zero have nothing to pay and are skipped. The others must have
        // kept the description and must not be marked as paid by the restart.
        if (!e.IsExEigenaar() && !e.Opvraging().Opvraging().IsZero()) {
            EXPECT_EQ(e.Opvraging().Info(), QStringLiteral("Werken dak"));
            EXPECT_FALSE(e.Opvraging().Voldaan());
        }
    }
}

// A reserve fund spread over an association without owners yet, confirmed with Enter,
// changes no fund: nothing is marked for saving and closing the association asks nothing.
TEST_F(FundsOnDemo, ASpreadOverNoOwnersMarksNothing) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    OpenNewVME(*form);
    ASSERT_NE(form->ActiveVME(), nullptr);
    ASSERT_EQ(form->Eigenaars().Count(), 0);
    TFormGarantieFonds* reserve = Open<TFormGarantieFonds>(*form, "mnuGarantiefondsClick");
    ASSERT_NE(reserve, nullptr);
    bool shown = false;
    form->RunDialog = [&shown](QDialog& ADialog) {
        // Only the split dialog sets the flag. Without it the test could pass because the click
        // opened nothing, or opened something else.
        shown = qobject_cast<TFormVerdeling*>(&ADialog) != nullptr;
        ADialog.show();
        Settle();
        // Enter goes to the widget that has the focus, as from a real keyboard. The dialog is the
        // fallback because keyClick needs a widget to send to.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &ADialog;
        QTest::keyClick(target, Qt::Key_Return);
        Settle();
        return ADialog.result();
    };
    Messages.Clear();
    QTest::mouseClick(reserve->spdbtn_AddLine, Qt::LeftButton);
    Settle();
    ASSERT_TRUE(shown) << "the split dialog did not open";
    EXPECT_TRUE(form->SaveOptions().IsEmpty()) << SaveOptionsText(form->SaveOptions()).toStdString();
    form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
    Settle();
    Messages.Clear();
    // An answer is ready in case a question does come up; the test is then decided by the text
    // check below, which looks for "opslaan?" in the messages shown.
    Messages.Answer(mrNo);
    form->MenuAction(QStringLiteral("CloseVME1Click"))->trigger();
    Settle();
    EXPECT_FALSE(Texts().join('\n').contains(QStringLiteral("opslaan?"))) << Texts().join('\n').toStdString();
}

// "Evenredige Verdeling" of 605,25 over the demo's current owners gives shares of four
// decimals that the dialog confirms at two; the reserve fund keeps whole cents, so the
// funds stored must still add up to the 605,25 confirmed, also after a restart.
TEST_F(FundsOnDemo, AnEqualSpreadOfTheReserveFundAddsUpToTheCentAfterARestart) {
    MakeDemo();
    // Rounding each share by itself can lose a cent. Over four owners, for example, 605,25 gives
    // 151,3125 each; rounded to 151,31 that adds up to 605,24, so the difference has to land on
    // someone.
    const Currency fund = Currency::FromCents(60525);
    {
        std::unique_ptr<TFormMain> form = Start();
        TFormGarantieFonds* reserve = Open<TFormGarantieFonds>(*form, "mnuGarantiefondsClick");
        ASSERT_NE(reserve, nullptr);
        bool confirmed = false;
        // The last key is the equal split.
        form->RunDialog = TypedSplit(QStringLiteral("605,25"), Qt::Key_End, [&](TFormVerdeling& ASplit) {
            EXPECT_EQ(ASplit.cbVerdeelSleutel->currentText(), QStringLiteral("Evenredige Verdeling"));
            // A click on a disabled button does nothing, so the state is recorded before the
            // click. The flag also shows that this callback was run at all.
            confirmed = ASplit.BitBtnBekrachtigen->isEnabled();
        });
        reserve->spdbtn_AddLine->click();
        ASSERT_TRUE(confirmed);
        EXPECT_EQ(Sum(*form, &FundOf), fund);
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_EQ(Sum(*form, &FundOf), fund);
    for (int i = 0; i < form->Eigenaars().Count(); ++i) {
        const Currency f = form->Eigenaars().Eigenaar(i)->GarantieFonds();
        // A remainder would mean a fraction of a cent was stored. The full 605,25 is 6052500
        // units, and each owner's part must likewise be a multiple of 100.
        EXPECT_EQ(f.Units() % 100, 0)
            << form->Eigenaars().Strings(i).toStdString() << " " << f.ToPlainString().toStdString();
    }
}

namespace {
// The parts the split dialog shows in its rows, by owner, and the texts of its totals.
struct TShownSplit {
    std::map<QString, QString> Rows;
    QString Total, Rest;
};
// Copies the texts out of the open dialog, because the tests compare them after it has closed.
// Data rows run from 1 to DataRowCount(); panel 1 holds the total and panel 3 what is left to
// divide.
TShownSplit ShownSplit(const TFormVerdeling& ASplit) {
    TShownSplit shown;
    for (int r = 1; r <= ASplit.DataRowCount(); ++r) {
        shown.Rows[ASplit.getEigenaarID(r)] = ASplit.StringGrid->Cells(TFormVerdeling::cColBedrag, r);
    }
    shown.Total = ASplit.StatusPanels[1]->text();
    shown.Rest = ASplit.StatusPanels[3]->text();
    return shown;
}
} // namespace

// 1.000,01 typed as the reserve fund, by the general key: every owner's fund is the part his
// row showed, and "Totaal" is the sum of the rows as shown, also after a restart.
TEST_F(FundsOnDemo, TheReserveFundSpreadIsWhatTheSplitDialogShowed) {
    MakeDemo();
    TShownSplit shown;
    {
        std::unique_ptr<TFormMain> form = Start();
        TFormGarantieFonds* reserve = Open<TFormGarantieFonds>(*form, "mnuGarantiefondsClick");
        ASSERT_NE(reserve, nullptr);
        form->RunDialog = TypedSplit(QStringLiteral("1000,01"), Qt::Key_Home, [&](TFormVerdeling& ASplit) {
            EXPECT_EQ(ASplit.cbVerdeelSleutel->currentIndex(), 0);
            shown = ShownSplit(ASplit);
            Shot(&ASplit, QStringLiteral("funds47-garantiefonds-1000-01"));
        });
        reserve->spdbtn_AddLine->click();
        SaveAndClose(std::move(form));
    }
    EXPECT_EQ(shown.Total, BedragToCurrStr(Currency::FromCents(100001)));
    EXPECT_EQ(shown.Rest, BedragToCurrStr(Currency()));
    std::unique_ptr<TFormMain> form = Start();
    Currency sum;
    // With fewer than two rows there would be no real split, and with none the loop below would
    // pass without checking anything.
    ASSERT_GE(shown.Rows.size(), 2u);
    for (const auto& [id, text] : shown.Rows) {
        const TEigenaar* owner = form->Eigenaars().Owner(id);
        ASSERT_NE(owner, nullptr);
        // The comparison is made on formatted text, since the dialog's row is text too: the stored
        // fund must read the same as what the user saw when confirming.
        EXPECT_EQ(BedragToCurrStr(owner->GarantieFonds()), text) << id.toStdString();
        EXPECT_EQ(owner->GarantieFonds().Units() % 100, 0) << id.toStdString();
        sum += owner->GarantieFonds();
    }
    EXPECT_EQ(sum, Currency::FromCents(100001));
}

// After "Clear All" the agent asks 1.000,00 with "Nieuwe Opvraging": the dialog proposes
// nothing, shows the amount asked positive, and every owner's call is kept as what he owes;
// the owner's bank payment of his call settles it through "Check for updates", and the paid
// call is still paid after a restart.
TEST_F(FundsOnDemo, ANewCallIsOwedAndSettledByTheOwnersBankPayment) {
    MakeDemo();
    QString payer;
    Currency owed;
    {
        std::unique_ptr<TFormMain> form = Start();
        TFormOpvraging* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
        ASSERT_NE(calls, nullptr);
        Messages.Answer(mrYes);
        calls->spdbtnClearAll->click();
        Messages.Clear();
        TShownSplit shown;
        QString proposed;
        form->RunDialog = [&](QDialog& ADialog) {
            auto* split = qobject_cast<TFormVerdeling*>(&ADialog);
            if (!split) {
                ADD_FAILURE() << "no owner split";
                return int(QDialog::Rejected);
            }
            split->show();
            Settle();
            // The proposed amount is read before any typing; it must be zero, so the calls just
            // cleared do not come back as a proposal.
            proposed = split->edBedrag->text();
            split->edBedrag->setFocus();
            QTest::keyClicks(split->edBedrag, QStringLiteral("1000,00"));
            // Taking the focus away makes the dialog accept the typed amount. The key list is not
            // moved, so the split uses the key the dialog opened with.
            split->cbVerdeelSleutel->setFocus();
            Settle();
            shown = ShownSplit(*split);
            split->BitBtnBekrachtigen->click();
            return split->result();
        };
        calls->spdbtnNewOpvraging->click();
        EXPECT_EQ(proposed, BedragToCurrStr(Currency()));
        EXPECT_EQ(shown.Total, BedragToCurrStr(Currency::FromInt(1000)));
        EXPECT_EQ(Sum(*form, &CallOf), Currency::FromInt(-1000));
        ASSERT_FALSE(shown.Rows.empty());
        for (const auto& [id, text] : shown.Rows) {
            const Currency call = form->Eigenaars().Owner(id)->Opvraging().Opvraging();
            // The dialog shows 1.000,00 split in positive parts while the owners' calls are stored
            // negative, so the sign is turned before comparing. The calls together make -1.000,00.
            EXPECT_EQ(BedragToCurrStr(-call), text) << id.toStdString();
            EXPECT_LE(call, Currency()) << id.toStdString();
            // The first owner with something to pay is used for the payment in the next run. A
            // zero share would not do, since there would be no call to settle.
            if (payer.isEmpty() && !call.IsZero()) {
                payer = id;
                owed = call;
            }
        }
        ASSERT_FALSE(payer.isEmpty());
        SaveAndClose(std::move(form));
    }
    {
        std::unique_ptr<TFormMain> form = Start();
        TEigenaar& owner = *form->Eigenaars().Owner(payer);
        EXPECT_EQ(owner.Opvraging().Opvraging(), owed);
        // The bank statement's payment of the call, as the import books it.
        auto line = std::make_unique<TBetalingsInfo>();
        line->SetDagboek(form->Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));
        line->SetTypeVerrichting(tBankImport);
        // The call is stored as a negative amount, so its negation is the positive payment that
        // covers it exactly.
        line->SetBedrag(-owed);
        line->SetDatum(form->ActiveBoekjaar()->OVRDate() + 40);
        line->SetReferentie(QStringLiteral("2025-0901"));
        line->SetDocNr(901);
        owner.BetalingsOverzicht().Add(std::move(line));
        // The line was added directly to the owner's register and not by an import, so the change
        // is marked for saving by hand.
        form->SetSaveOptions({soBetalingsOverzicht});
        TFormOpvraging* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
        ASSERT_NE(calls, nullptr);
        Messages.Clear();
        calls->spdbtn_Update->click();
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Er werden 1 opvragingen bijgewerkt"));
        Messages.Clear();
        EXPECT_TRUE(owner.Opvraging().Voldaan());
        // Row 0 is the header, so the search starts at 1 and -1 stays behind when the payer is not
        // listed. Column 1 holds the owner's ID and column 4 the status of his call.
        int row = -1;
        for (int r = 1; r < calls->StringGrid->RowCount(); ++r) {
            if (calls->StringGrid->Cells(1, r) == payer) row = r;
        }
        ASSERT_GT(row, 0);
        EXPECT_EQ(calls->StringGrid->Cells(4, row), QStringLiteral("Ok"));
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_TRUE(form->Eigenaars().Owner(payer)->Opvraging().Voldaan());
    // The call took over the document number of the payment that settled it, which links it to the
    // bank line added in the second run.
    EXPECT_EQ(form->Eigenaars().Owner(payer)->Opvraging().DocNr(), 901);
}

namespace {
// Each owner's reserve fund in cents as the saved workbook holds it, read by the
// independent reader (tbl_Opvraging, column "Garantiefonds").
QMap<QString, qint64> SavedFunds(const QJsonObject& ATables) {
    QMap<QString, qint64> funds;
    for (const QJsonValue r : ATables["tbl_Opvraging"].toObject()["rows"].toArray()) {
        const QJsonArray cells = r.toArray();
        // Rounding is needed because a decimal amount is rarely exact as a double: 1.15 * 100
        // comes out just below 115, and cutting it off would give 114.
        funds.insert(cells[0].toString(), qRound64(cells[2].toDouble() * 100));
    }
    return funds;
}
} // namespace

// A seller who sells every lot he has to an owner with lots of his own passes his whole
// fund; undoing the sale after a restart gives both funds back as they were, to the cent.
TEST_F(FundsOnDemo, UndoingASaleOfEveryLotGivesBothReserveFundsBackAfterARestart) {
    MakeDemo();
    QString seller, buyer;
    Currency sellerFund, buyerFund;
    int lotNr = 0;
    {
        std::unique_ptr<TFormMain> form = Start();
        for (int i = 0; i < form->Eigenaars().Count(); ++i) {
            const TEigenaar& e = *form->Eigenaars().Eigenaar(i);
            if (e.IsExEigenaar()) continue;
            // One pass finds both. An owner with several lots becomes the seller if there is none
            // yet; otherwise an owner with at least one lot can become the buyer. With 1, 2 and 3
            // lots in that order, the first is the buyer and the second the seller. The else keeps
            // one owner from taking both roles.
            if (seller.isEmpty() && e.GetSortedKavels().size() >= 2) {
                seller = e.ID();
            } else if (buyer.isEmpty() && !e.GetSortedKavels().empty()) {
                buyer = e.ID();
            }
        }
        ASSERT_FALSE(seller.isEmpty());
        ASSERT_FALSE(buyer.isEmpty());
        sellerFund = form->Eigenaars().Owner(seller)->GarantieFonds();
        buyerFund = form->Eigenaars().Owner(buyer)->GarantieFonds();
        // With an empty fund the checks on passing it over and giving it back would hold without
        // anything having moved.
        ASSERT_FALSE(sellerFund.IsZero());
        TFormVerkoopHistoriek* history = Open<TFormVerkoopHistoriek>(*form, "HistoriekVerkoop1Click");
        ASSERT_NE(history, nullptr);
        form->RunDialog = [&](QDialog& ADialog) {
            auto* sale = qobject_cast<TFormVerkoopKavel*>(&ADialog);
            EXPECT_NE(sale, nullptr);
            if (!sale) return int(QDialog::Rejected);
            sale->SetVerkoperID(seller);
            sale->SetKoperID(buyer);
            sale->DTP_Datum->setDate(QDate(2025, 7, 1));
            sale->CheckAll(true);
            sale->show();
            Messages.Answer(mrYes);
            sale->btnBekrachtigenClick();
            return sale->result();
        };
        form->MenuAction(QStringLiteral("mnu_VerkoopKavelClick"))->trigger();
        EXPECT_TRUE(DockedSettled(*form));
        Messages.Clear();
        ASSERT_EQ(form->CurrentForm(), history);
        lotNr = history->StringGrid->Cells(1, history->StringGrid->RowCount() - 1).toInt();
        // Without lots the seller is no longer found among the owners, so his fund cannot be read
        // here. The buyer's fund must have grown by all of it.
        EXPECT_TRUE(form->Eigenaars().Owner(seller) == nullptr) << "the seller became a former owner";
        EXPECT_EQ(form->Eigenaars().Owner(buyer)->GarantieFonds(), buyerFund + sellerFund);
        SaveAndClose(std::move(form));
    }
    const QMap<QString, qint64> sold = SavedFunds(SavedTables());
    // The workbook is compared in cents and a Currency counts 100 units to the cent, hence the
    // division. An ID missing from the map reads as 0.
    EXPECT_EQ(sold.value(buyer), (buyerFund + sellerFund).Units() / 100);
    {
        std::unique_ptr<TFormMain> form = Start();
        UndoSale(*form, lotNr);
        ASSERT_FALSE(HasFatalFailure());
        // The undo has to bring the seller back as an owner before his fund can be compared; the
        // ASSERT protects the dereference on the next line.
        ASSERT_NE(form->Eigenaars().Owner(seller), nullptr);
        EXPECT_EQ(form->Eigenaars().Owner(seller)->GarantieFonds(), sellerFund);
        EXPECT_EQ(form->Eigenaars().Owner(buyer)->GarantieFonds(), buyerFund);
        SaveAndClose(std::move(form));
    }
    const QMap<QString, qint64> undone = SavedFunds(SavedTables());
    EXPECT_EQ(undone.value(seller), sellerFund.Units() / 100);
    EXPECT_EQ(undone.value(buyer), buyerFund.Units() / 100);
}

// An amount with a comma too many typed over the reserve fund's 1.500,00 in the owner split:
// the split keeps 1.500,00 and the shares it spread, after the conversion's message. Pressed
// "Bekrachtigen" straight from the field, the press stops there and nothing is booked; left
// with Tab or Return first, the user has seen the amount kept, and the press books the
// 1.500,00 split.
TEST_F(FundsOnDemo, AnAmountThatIsNoNumberKeepsTheSplitsAmount) {
    MakeDemo();
    const Currency fund = Currency::FromInt(1500);
    // 0 stands for no key at all: the button is pressed while the cursor is still in the amount
    // field. The other two values are the key that leaves the field first.
    for (const int leave : {0, int(Qt::Key_Tab), int(Qt::Key_Return)}) {
        const bool tabFirst = leave != 0;
        SCOPED_TRACE(leave == 0             ? "Bekrachtigen from the field"
                     : leave == Qt::Key_Tab ? "Tab, then Bekrachtigen"
                                            : "Return, then Bekrachtigen");
        std::unique_ptr<TFormMain> form = Start();
        const Currency before = Sum(*form, &FundOf);
        TFormGarantieFonds* reserve = Open<TFormGarantieFonds>(*form, "mnuGarantiefondsClick");
        ASSERT_NE(reserve, nullptr);
        bool refusedInPlace = false;
        // Reads the parts as the dialog holds them, not the grid's texts, so that the split before
        // and after the refused amount can be compared as a list.
        const auto shares = [](const TFormVerdeling& ASplit) {
            QStringList out;
            for (int r = 1; r <= ASplit.DataRowCount(); ++r)
                out << BedragToCurrStr(ASplit.getVerdeling(r));
            return out;
        };
        form->RunDialog = [&](QDialog& ADialog) {
            auto* split = qobject_cast<TFormVerdeling*>(&ADialog);
            if (!split) {
                ADD_FAILURE() << "no owner split";
                return int(QDialog::Rejected);
            }
            split->show();
            // Focus only works in an active window, and this test depends on which widget has it
            // when the button is pressed.
            EXPECT_TRUE(QTest::qWaitForWindowActive(split));
            Settle();
            QTest::mouseClick(split->edBedrag, Qt::LeftButton);
            // The old amount is selected so that typing replaces it; otherwise the new digits
            // would be added to what is there.
            split->edBedrag->selectAll();
            QTest::keyClicks(split->edBedrag, QStringLiteral("1500"));
            QTest::keyClick(split->edBedrag, Qt::Key_Tab);
            Settle();
            // Tab has made the dialog take the 1500, so this is the good split that must survive
            // the refused amount.
            const QStringList spread = shares(*split);
            EXPECT_EQ(split->Bedrag(), fund);
            QTest::mouseClick(split->edBedrag, Qt::LeftButton);
            split->edBedrag->selectAll();
            QTest::keyClicks(split->edBedrag, QStringLiteral("32,5,8"));
            Messages.Clear();
            if (tabFirst) {
                QTest::keyClick(split->edBedrag, Qt::Key(leave));
                Settle();
            }
            QTest::mouseClick(split->BitBtnBekrachtigen, Qt::LeftButton);
            Settle();
            // One message is expected in all three ways of leaving the field; the press on the
            // button must not report the same text again after Tab or Return did.
            EXPECT_EQ(Texts(), QStringList{QStringLiteral("|Conversion error for Currency 32,5,8")});
            EXPECT_EQ(split->Bedrag(), fund);
            EXPECT_EQ(shares(*split), spread);
            // True when the press was stopped: the dialog is still open and the cursor is back in
            // the amount field. After Tab or Return the same press closes the dialog.
            refusedInPlace = split->isVisible() && split->edBedrag->hasFocus();
            // A dialog that refused the press is still open and is left with Escape, so its result
            // is a cancel and the program books nothing.
            if (split->isVisible()) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                Settle();
            }
            return split->result();
        };
        Messages.Clear();
        QTest::mouseClick(reserve->spdbtn_AddLine, Qt::LeftButton);
        Settle();
        EXPECT_EQ(refusedInPlace, !tabFirst);
        // After a key that leaves the field first, the 1.500,00 is booked; straight from the
        // field, the funds are what they were. The marks for saving must follow the same division.
        EXPECT_EQ(Sum(*form, &FundOf), tabFirst ? fund : before);
        EXPECT_EQ(form->SaveOptions().IsEmpty(), !tabFirst)
            << SaveOptionsText(form->SaveOptions()).toStdString();
        form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
        Settle();
        // No is ready for a question about saving, so that the fund booked in one pass does not
        // end up in the next pass's starting amounts.
        Messages.Answer(mrNo);
        form->close();
    }
}

// The owner split of an association without owners shows one blank row: an amount typed
// into its amount cell has nobody to go to, so the cell takes no typing and shows none.
TEST_F(FundsOnDemo, TheBlankRowOfASplitOverNoOwnersTakesNoAmount) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    OpenNewVME(*form);
    ASSERT_EQ(form->Eigenaars().Count(), 0);
    TFormGarantieFonds* reserve = Open<TFormGarantieFonds>(*form, "mnuGarantiefondsClick");
    ASSERT_NE(reserve, nullptr);
    bool shown = false;
    form->RunDialog = [&](QDialog& ADialog) {
        auto* split = qobject_cast<TFormVerdeling*>(&ADialog);
        if (!split) return int(QDialog::Rejected);
        shown = true;
        split->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(split));
        Settle();
        // The grid shows row 1, but it does not count as data, which is what sets it apart from an
        // owner's row.
        EXPECT_EQ(split->DataRowCount(), 0);
        QPoint at;
        EXPECT_TRUE(GridCellPoint(split->StringGrid, TFormVerdeling::cColBedrag, 1, at));
        // The click goes to the viewport because that is the part of a scrolling grid that
        // receives mouse events on cells. The keys then go to whatever has the focus, so a cell
        // editor that did open would receive them.
        QTest::mouseClick(split->StringGrid->viewport(), Qt::LeftButton, {}, at);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4460"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Settle();
        EXPECT_FALSE(split->StringGrid->EditorMode());
        EXPECT_EQ(split->StringGrid->Cells(TFormVerdeling::cColBedrag, 1), QString());
        split->reject();
        return split->result();
    };
    Messages.Clear();
    QTest::mouseClick(reserve->spdbtn_AddLine, Qt::LeftButton);
    Settle();
    // Guards the checks in the handler: if the dialog had never opened, none of them would have
    // run and the rest would still pass.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
    EXPECT_TRUE(form->SaveOptions().IsEmpty()) << SaveOptionsText(form->SaveOptions()).toStdString();
}

// "Clear All" where there is no call to clear (an association without owners, or calls
// cleared and saved before) changes nothing: nothing is marked and Close VME asks nothing.
// Over calls that stand it clears them and marks them for saving. A new call over no owners
// changes nothing either.
TEST_F(FundsOnDemo, ClearAllOverNoCallMarksNothing) {
    MakeDemo();
    // The pass without owners comes first; the second one saves the cleared calls to the demo, so
    // it changes the stored data.
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "an association without owners" : "the demo's calls cleared twice");
        std::unique_ptr<TFormMain> form = Start();
        if (empty) OpenNewVME(*form);
        TFormOpvraging* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
        ASSERT_NE(calls, nullptr);
        const auto clearAll = [&] {
            Messages.Clear();
            Messages.Answer(mrYes);
            QTest::mouseClick(calls->spdbtnClearAll, Qt::LeftButton);
            Settle();
        };
        if (!empty) {
            clearAll();
            // The demo's calls stand at this point, so the first clearing is a real change and
            // must mark something. That gives the later check on an unmarked second clearing its
            // meaning.
            EXPECT_FALSE(form->SaveOptions().IsEmpty());
            for (int i = 0; i < form->Eigenaars().Count(); ++i) {
                EXPECT_TRUE(form->Eigenaars().Eigenaar(i)->Opvraging().Opvraging().IsZero());
            }
            // Saving empties the marks, so anything marked after this can only come from the
            // clearing that follows.
            form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
            Settle();
            ASSERT_TRUE(form->SaveOptions().IsEmpty());
        }
        // For the association without owners this is the first clearing, for the demo the second.
        // In neither case is there a call left to remove.
        clearAll();
        EXPECT_TRUE(form->SaveOptions().IsEmpty()) << SaveOptionsText(form->SaveOptions()).toStdString();
        if (empty) {
            // A new call over no owners, its split confirmed, asks nobody anything either.
            bool confirmed = false;
            form->RunDialog = [&confirmed](QDialog& ADialog) {
                ADialog.show();
                Settle();
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &ADialog,
                                Qt::Key_Return);
                Settle();
                // Records that Return really accepted the split. A cancelled dialog would leave
                // nothing marked either and would prove nothing.
                confirmed = ADialog.result() == QDialog::Accepted;
                return ADialog.result();
            };
            QTest::mouseClick(calls->spdbtnNewOpvraging, Qt::LeftButton);
            Settle();
            EXPECT_TRUE(confirmed);
            EXPECT_TRUE(form->SaveOptions().IsEmpty()) << SaveOptionsText(form->SaveOptions()).toStdString();
        }
        // The docked form is closed first, then the association. Only the second step could ask
        // about saving, so the messages are cleared in between.
        form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
        Settle();
        Messages.Clear();
        Messages.Answer(mrNo);
        form->MenuAction(QStringLiteral("CloseVME1Click"))->trigger();
        Settle();
        EXPECT_FALSE(Texts().join('\n').contains(QStringLiteral("opslaan?")))
            << Texts().join('\n').toStdString();
        form->close();
    }
}
