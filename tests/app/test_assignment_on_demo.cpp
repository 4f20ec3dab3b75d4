/*
 * Runs the assignment of bank transactions and the payment overview on the demo association
 * through the program's main window. In the first test the run is made to ask about one chosen
 * payment, a new supplier is entered from within that question, and both must still be there after
 * saving and reopening. The second test marks lines in the overview and moves a supplier's balance
 * away with an internal transfer. Both replace the form's RunDialog, so each dialog is answered in
 * code, and a dialog of another kind counts as a failure.
 */
#include "FormSettled.h"
#include "ModalWindow.h"
#include "ProgramOnDemoFixture.h"
#include "Screenshots.h"

#include "Form_BetalingsOverzicht.h"
#include "Form_InterneOverboeking.h"
#include "Form_Leveranciers.h"
#include "Form_UpdateBetalingsoverzicht.h"
#include "Unit_Eigenaars.h"
#include "Unit_Leveranciers.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// The assignment dialog and the payment overview through the real main window on the
// demo association.
class AssignmentOnDemo : public ProgramOnDemo {
protected:
    void SetUp() override {
        ProgramOnDemo::SetUp();
        MakeDemo();
    }
    // Keeps the event loop turning until ADone holds, for ten seconds at most; without the events
    // the awaited work in the window could not go on. The condition is asked once more at the end,
    // so a result that arrives with the deadline still counts. A failure returns from this
    // function only, and the caller has to look at the state itself.
    static void WaitFor(const std::function<bool()>& ADone) {
        QDeadlineTimer deadline(10000);
        while (!ADone() && !deadline.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        ASSERT_TRUE(ADone()) << "not there in time";
    }
    // Searches all folders below Database and gives the first file of that name, or an empty text
    // when there is none.
    QString DatabaseFile(const QString& AName) const {
        QDirIterator it(Database, {AName}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
    // Makes account numbers comparable however they were typed: "be12 3456" and "BE123456" become
    // the same text.
    static QString Plain(const QString& AIBAN) { return QString(AIBAN).remove(QLatin1Char(' ')).toUpper(); }
};

// Fills the supplier register's entry dialog that AOpen opens, and accepts it.
void EnterNewSupplier(const std::function<void()>& AOpen) {
    // The entry dialog is modal, so AOpen does not return until it is closed; the second function
    // fills it in meanwhile.
    AnswerModal<TFormLeveranciers>(AOpen, [](TFormLeveranciers* input) {
        input->edShortRef->setText(QStringLiteral("LIFTEN"));
        input->edBedrijf->setText(QStringLiteral("Liften Vermeulen"));
        SaveShot(input, QStringLiteral("pay23b-nieuwe-leverancier"));
        input->BitBtnInputOk->click();
    });
}
} // namespace

TEST_F(AssignmentOnDemo, NewSupplierMadeInTheDialogSurvivesSaveAndReopen) {
    auto form = Start();
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    Messages.Clear();

    // The first unassigned outgoing payment: its account is taken from every party, so
    // that the run asks whose it is.
    const TVerrichting* target = nullptr;
    // Stops at the first match. A payment qualifies when its amount is negative, it names an
    // account and no party's overview holds it yet; e and l only receive the party found and are
    // not used further.
    for (int i = 0; i < form->ZichtRekening().Count() && !target; ++i) {
        const TVerrichting* v = form->ZichtRekening().Verrichting(i);
        TEigenaar* e = nullptr;
        TLeverancier* l = nullptr;
        if (v->Bedrag() < Currency() && !v->RekeningNr().isEmpty() &&
            !form->VerrichtingInBetalingsOverzicht(*v, e, l)) {
            target = v;
        }
    }
    ASSERT_NE(target, nullptr);
    const QString account = target->RekeningNr();
    const QString reference = target->Referentie();
    // Empties each of a party's five account slots that holds the payment's account. This has to
    // reach owners and suppliers alike, because one party that still knew the account could be
    // matched without a question.
    auto forget = [&](TContactSlots& AHolder) {
        for (int slot = 1; slot <= 5; ++slot) {
            if (Plain(AHolder.RekeningNummer(slot)) == Plain(account)) {
                AHolder.SetRekeningNummer(slot, QString());
            }
        }
    };
    for (int i = 0; i < form->Eigenaars().Count(); ++i) {
        forget(*form->Eigenaars().Eigenaar(i));
    }
    for (int i = 0; i < form->Leveranciers().Count(); ++i) {
        forget(*form->Leveranciers().Leverancier(i));
    }

    int asked = 0;
    form->RunDialog = [&](QDialog& ADialog) {
        auto* dialog = qobject_cast<TFormUpdateBetalingsoverzicht*>(&ADialog);
        if (!dialog) {
            ADD_FAILURE() << "an unexpected dialog";
            return int(QDialog::Rejected);
        }
        dialog->show();
        TAssignmentRun& run = dialog->Run();
        for (;;) {
            // Ends with a question or with the run finished. After a timeout there is no question
            // either, so the loop is left instead of waiting for ever.
            WaitFor([&] { return run.QuestionPending() || run.Finished(); });
            if (!run.QuestionPending()) {
                break;
            }
            // The other doubtful payments are skipped, so the chosen one, recognised by its
            // reference, is the only one assigned by hand.
            if (run.PendingVerrichting()->Referentie() != reference) {
                dialog->btnSkip->click();
                continue;
            }
            ++asked;
            EXPECT_TRUE(dialog->cbLeverancier->isChecked());
            EXPECT_TRUE(dialog->btnNieuweLeverancier->isVisible());
            // The entry dialog opens on top of this one. Once it is accepted, the new supplier's
            // short reference and name must have been filled in here.
            EnterNewSupplier([&] { dialog->btnNieuweLeverancier->click(); });
            EXPECT_EQ(dialog->edID->text(), QStringLiteral("LIFTEN"));
            EXPECT_EQ(dialog->edNaam->text(), QStringLiteral("Liften Vermeulen"));
            EXPECT_TRUE(dialog->cbKoppelen->isChecked());
            // Not linked: then only the new supplier itself asks for the suppliers' save.
            dialog->cbKoppelen->setChecked(false);
            dialog->edInfo->setText(QStringLiteral("Onderhoud lift"));
            QApplication::processEvents();
            SaveShot(dialog, QStringLiteral("pay23b-toewijzen-leverancier"));
            dialog->btnToewijzen->click();
        }
        QApplication::processEvents();
        dialog->btnOk->click();
        return ADialog.result();
    };
    form->MenuAction(QStringLiteral("mnu_UpdatebetalingsoverzichtClick"))->trigger();
    // Exactly one question about the chosen payment: zero would mean it was matched or passed
    // over, and the checks inside the lambda would never have run.
    ASSERT_EQ(asked, 1);
    EXPECT_TRUE(form->SaveOptions().Contains(soLeveranciers));
    EXPECT_TRUE(form->SaveOptions().Contains(soBetalingsOverzicht));
    // The short reference leads to the supplier's ID, which is what finds the supplier again after
    // reopening.
    const QString id = form->Leveranciers().GetID(QStringLiteral("LIFTEN"));
    ASSERT_FALSE(id.isEmpty());

    form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
    EXPECT_TRUE(form->SaveOptions().IsEmpty());
    // Read before closing, since there is no active association to ask afterwards.
    const int vmeID = form->ActiveVME()->ID();
    form->CloseVME1Click();
    form->OpenVME(vmeID);
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);

    const TLeverancier* again = form->Leveranciers().Supplier(id);
    ASSERT_NE(again, nullptr) << "the new supplier was not saved";
    EXPECT_EQ(again->ShortRef(), QStringLiteral("LIFTEN"));
    // Linking was switched off in the dialog, so the payment's account must not have been added to
    // the supplier.
    EXPECT_TRUE(again->MainRekeningNummer().isEmpty());
    ASSERT_EQ(again->BetalingsOverzicht()->Count(), 1);
    const TBetalingsInfo* line = again->BetalingsInfo(0);
    EXPECT_EQ(line->Referentie(), reference);
    EXPECT_EQ(line->Info(), QStringLiteral("Onderhoud lift"));

    // Looks in the workbook itself for exactly one row. With the bars around it LIFTEN matches
    // only as a whole cell, and the second count by company name shows that the supplier was not
    // written twice.
    const QStringList rows = TableRowsWithPeer(DatabaseFile(QStringLiteral("DB_Leveranciers.xlsx")),
                                               QStringLiteral("tbl_Leveranciers"));
    EXPECT_EQ(rows.filter(QStringLiteral("|LIFTEN|")).size(), 1) << rows.join('\n').toStdString();
    EXPECT_EQ(rows.filter(QStringLiteral("Liften Vermeulen")).size(), 1);
    EXPECT_TRUE(form->close());
}

TEST_F(AssignmentOnDemo, OverviewMarksShowsTheShareAndTransfersFromTheSelectedParty) {
    auto form = Start();
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    Messages.Clear();
    form->MenuAction(QStringLiteral("mnu_BetalingsOverzichtClick"))->trigger();
    auto* overview = qobject_cast<TFormBetalingsOverzicht*>(form->CurrentForm());
    ASSERT_NE(overview, nullptr);

    // The owner with the most lines; its share shows in the status bar.
    int best = 0;
    for (int i = 1; i < form->Eigenaars().Count(); ++i) {
        if (form->Eigenaars().Eigenaar(i)->BetalingsOverzicht().Count() >
            form->Eigenaars().Eigenaar(best)->BetalingsOverzicht().Count()) {
            best = i;
        }
    }
    const TEigenaar* owner = form->Eigenaars().Eigenaar(best);
    // The grid has a header in row 0, so the owner at index best stands in row best + 1.
    overview->gridPartijen->SetRow(best + 1);
    EXPECT_EQ(form->StatusText(0), QStringLiteral("Eigenaar: ") + owner->Titel());
    EXPECT_TRUE(form->StatusText(1).startsWith(QStringLiteral("Quotiteit: ")))
        << form->StatusText(1).toStdString();
    TStringGrid* lines = overview->gridLijnen;
    // The header and at least two lines, so that the row clicked below exists.
    ASSERT_GE(lines->RowCount(), 3);
    auto at = [&](int ARow) { return GridCellAt(lines, 2, ARow); };
    QApplication::processEvents();
    // Mouse clicks go to the viewport, where a scrolling view receives them, while keys go to the
    // grid itself. The click marks one line and Ctrl with the down key adds the next, which makes
    // two.
    QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, at(2));
    QTest::keyClick(lines, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(overview->Marking().Count(), 2);
    EXPECT_TRUE(overview->lblAantal->text().endsWith(QStringLiteral("2")));
    Settle();
    SaveShot(form, QStringLiteral("pay23b-betalingen-gemarkeerd"));

    // The suppliers clear the owner's panels; the party menu starts the transfer from the
    // supplier with its balance.
    form->MenuAction(QStringLiteral("mnu_LeveranciersClick"))->trigger();
    EXPECT_TRUE(form->StatusText(0).isEmpty());
    EXPECT_TRUE(form->StatusText(1).isEmpty());
    // Both are kept from before the transfer, to compare with what the dialog offers and with the
    // selection afterwards.
    const QString supplierID = overview->SelectedPartyID();
    const Currency balance = overview->SelectedBedrag();
    ASSERT_FALSE(supplierID.isEmpty());
    // With a balance of zero the check after the transfer would hold even if nothing had been
    // moved.
    ASSERT_NE(balance, Currency());
    int shown = 0;
    // The dialog is never shown: the lambda checks the values it was opened with, sets the general
    // ledger as receiver and returns the result that pressing OK would give.
    form->RunDialog = [&](QDialog& ADialog) {
        auto* dialog = qobject_cast<TFormInterneOverboeking*>(&ADialog);
        if (!dialog) {
            ADD_FAILURE() << "an unexpected dialog";
            return int(QDialog::Rejected);
        }
        ++shown;
        EXPECT_EQ(dialog->FromParty(), tpLeverancier);
        EXPECT_EQ(dialog->IDVan(), supplierID);
        EXPECT_EQ(dialog->Bedrag(), balance);
        dialog->SetToParty(tpGrootBoekRekening);
        dialog->SetIDNaar(TFormInterneOverboeking::DefaultGrootboek());
        return int(QDialog::Accepted);
    };
    // The click falls on the row already selected, so opening the menu does not change the party.
    // The menu is hidden before its action is triggered directly, as an open popup would keep
    // taking the input.
    const QPoint party = GridCellAt(overview->gridPartijen, 1, overview->gridPartijen->Row());
    QTest::mouseClick(overview->gridPartijen->viewport(), Qt::RightButton, {}, party);
    ASSERT_TRUE(overview->popupMenu_Partij->isVisible());
    overview->popupMenu_Partij->hide();
    overview->mnuInterneOverboeking->trigger();
    ASSERT_EQ(shown, 1);
    // The whole balance was transferred, so the supplier ends at zero, and the overview must show
    // this while keeping the same supplier selected.
    EXPECT_EQ(form->Leveranciers().Supplier(supplierID)->Balans(), Currency());
    EXPECT_EQ(overview->SelectedPartyID(), supplierID);
    EXPECT_EQ(overview->SelectedBedrag(), Currency()); // the overview shows the transfer
    Settle();
    SaveShot(form, QStringLiteral("pay23b-betalingen-na-overboeking"));
    EXPECT_TRUE(form->SaveOptions().Contains(soBetalingsOverzicht));
    // Drops the transfer from what is waiting to be saved, so the window closes with nothing
    // marked as changed.
    form->SetSaveOptions({});
    EXPECT_TRUE(form->close());
}
