#include "Screenshots.h"
#include "bank_fixture.h"

#include "Form_UpdateBetalingsoverzicht.h"
#include "Unit_StringGrid.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
const QString cUnknownAcc = QStringLiteral("BE00111122223333");

// The assignment dialog itself with scripted register pickers: what each picker was
// opened on and what it answered.
class AssignmentDialog : public BankFixture {
protected:
    void SetUp() override {
        BankFixture::SetUp();
        Dialog = std::make_unique<TFormUpdateBetalingsoverzicht>(Context);
        TAssignmentPickers& p = Dialog->Pickers;
        p.SelectOwner = [this](QWidget*, const QString& APreselect) {
            Opened << QStringLiteral("owner:") + APreselect;
            return Choice;
        };
        p.SelectSupplier = [this](QWidget*, const QString& APreselect) {
            Opened << QStringLiteral("supplier:") + APreselect;
            return Choice;
        };
        p.NewSupplier = [this]() -> std::unique_ptr<TLeverancier> {
            Opened << QStringLiteral("new");
            if (Choice.isEmpty()) {
                return nullptr;
            }
            auto l = std::make_unique<TLeverancier>(QStringLiteral("9"), Choice);
            l->SetNaam(QStringLiteral("Liften Vermeulen"));
            return l;
        };
        p.ShowInfo = [this](bool AOwner, const QString& AID) {
            Opened << (AOwner ? QStringLiteral("info owner:") : QStringLiteral("info supplier:")) + AID;
        };
    }
    void TearDown() override {
        if (Dialog->Run().QuestionPending() || !Dialog->Run().Finished()) {
            Dialog->Run().Abort();
        }
        ASSERT_TRUE(Dialog->Run().Finish(10000)) << "the worker did not stop";
        Dialog.reset();
    }
    // One transaction on the current account; the dialog shown and its question waited for.
    void AskAbout(double AEuro, const QString& ARekNr, const QString& ANaam = QStringLiteral("Peeters Jan")) {
        TVerrichting* v = AddTransaction(tZichtRekening, QStringLiteral("R1"), AEuro, tBankImport,
                                         EncodeDate(2025, 3, 1), ARekNr);
        v->SetNaam(ANaam);
        Dialog->show();
        QDeadlineTimer deadline(10000);
        while (!Dialog->Run().QuestionPending() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        ASSERT_TRUE(Dialog->Run().QuestionPending());
    }

    std::unique_ptr<TFormUpdateBetalingsoverzicht> Dialog;
    QStringList Opened;
    QString Choice;
};
} // namespace

TEST_F(AssignmentDialog, NewSupplierIsListedMarkedForSavingAndBookedWithItsAccount) {
    AskAbout(-42.5, cUnknownAcc);
    // An outgoing payment asks about a supplier: its buttons show, the owner's do not.
    EXPECT_TRUE(Dialog->cbLeverancier->isChecked());
    EXPECT_TRUE(Dialog->btnNieuweLeverancier->isVisible());
    EXPECT_TRUE(Dialog->spdbtnLeverancier->isVisible());
    EXPECT_FALSE(Dialog->spdbtnEigenaar->isVisible());

    Choice.clear(); // cancelled: nothing changes
    Dialog->btnNieuweLeverancier->click();
    EXPECT_EQ(Context.Leveranciers().Count(), 1);
    EXPECT_FALSE(Context.Saved.Contains(soLeveranciers));

    Choice = QStringLiteral("LIFT");
    Dialog->btnNieuweLeverancier->click();
    TLeverancier* created = Context.Leveranciers().Supplier(QStringLiteral("9"));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(Context.Saved.Contains(soLeveranciers));
    EXPECT_EQ(Dialog->edID->text(), QStringLiteral("LIFT"));
    EXPECT_EQ(Dialog->edNaam->text(), QStringLiteral("Liften Vermeulen"));
    EXPECT_TRUE(Dialog->cbKoppelen->isVisible());
    EXPECT_TRUE(Dialog->cbKoppelen->isChecked());

    Dialog->btnToewijzen->click();
    ASSERT_TRUE(Dialog->Run().Finish(10000));
    EXPECT_EQ(created->BetalingsOverzicht()->Count(), 1);
    EXPECT_EQ(created->MainRekeningNummer(), cUnknownAcc);
    EXPECT_EQ(Opened, (QStringList{"new", "new"}));
}

TEST_F(AssignmentDialog, PickersOpenOnTheProposalAndFillTheChoice) {
    TEigenaar* guessed = AddOwner(QStringLiteral("E2"));
    guessed->SetTitel(QStringLiteral("Jan Peeters-Claes"));
    AskAbout(100, cUnknownAcc);
    EXPECT_TRUE(Dialog->spdbtnEigenaar->isVisible());
    EXPECT_FALSE(Dialog->btnNieuweLeverancier->isVisible());
    // The name proposes E2; the user picks E1 instead, who does not own the account yet.
    Choice = QStringLiteral("E1");
    Dialog->spdbtnEigenaar->click();
    EXPECT_EQ(Dialog->edID->text(), QStringLiteral("E1"));
    EXPECT_EQ(Dialog->edNaam->text(), Owner->Titel());
    EXPECT_TRUE(Dialog->cbKoppelen->isVisible());
    SaveShot(Dialog, QStringLiteral("pay23b-toewijzen-eigenaar"));
    // An ID no owner has leaves the choice as it was; a typed ID is what the picker opens on
    // when the account and communication settle nothing.
    Choice = QStringLiteral("NIEMAND");
    Dialog->spdbtnEigenaar->click();
    EXPECT_EQ(Dialog->edID->text(), QStringLiteral("E1"));
    Dialog->btnInfo->click();

    Dialog->cbLeverancier->click();
    Dialog->edID->setText(QStringLiteral("SCHILD"));
    Choice = QStringLiteral("7");
    Dialog->spdbtnLeverancier->click();
    EXPECT_EQ(Dialog->edID->text(), QStringLiteral("SCHILD"));
    EXPECT_EQ(Dialog->edNaam->text(), QStringLiteral("Schilders BV"));
    Dialog->btnInfo->click();
    Dialog->edID->clear();
    Dialog->btnInfo->click(); // a blank ID shows nothing

    EXPECT_EQ(Opened,
              (QStringList{"owner:E2", "owner:E1", "info owner:E1", "supplier:7", "info supplier:7"}));
    EXPECT_EQ(Owner->BetalingsOverzicht().Count(), 0); // picking books nothing
}

// A supplier's line of the same reference and number but another amount is not that
// payment: the run books it like the summary counts it, so nothing stays open unseen.
TEST_F(AssignmentDialog, ASupplierLineOfAnotherAmountIsNoAssignmentForTheRunNorForTheCount) {
    TVerrichting* v = AddTransaction(tZichtRekening, QStringLiteral("R1"), -50, tBankImport,
                                     EncodeDate(2025, 3, 1), Supplier->RekeningNummer(1));
    TVerrichting other(v->DocNr());
    other.SetReferentie(v->Referentie());
    other.SetBedrag(Currency::FromCents(-4000));
    Supplier->AddVerrichtingToBetalingsOverzicht(QStringLiteral("ZICHT"), other, QString(), false);
    ASSERT_EQ(Context.CountOnbekendeVerrichtingen(), 1);

    Dialog->show();
    QDeadlineTimer deadline(10000);
    while (!Dialog->Run().Finished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(Dialog->Run().Finished());
    EXPECT_FALSE(Dialog->Run().QuestionPending());
    EXPECT_EQ(Dialog->lblInfo->text(),
              QStringLiteral("Successfully Finished\n\nAlle verrichtingen zijn toegewezen"));
    EXPECT_EQ(Supplier->BetalingsOverzicht()->Count(), 2);
    EXPECT_EQ(Context.CountOnbekendeVerrichtingen(), 0);
    Dialog->btnOk->click();
}

// The dialog fits a screen of 1024 x 768, and what it offers stays inside it, asking and
// closing alike.
TEST_F(AssignmentDialog, FitsA1024By768ScreenWithAfbrekenAndOkInside) {
    AskAbout(-42.5, cUnknownAcc);
    Dialog->activateWindow();
    QApplication::processEvents();
    EXPECT_LE(Dialog->frameGeometry().width(), 1024);
    EXPECT_LE(Dialog->frameGeometry().height(), 768 - 40); // a panel of the desktop
    const QSize least = Dialog->layout()->minimumSize();
    EXPECT_LE(least.width(), Dialog->width());
    EXPECT_LE(least.height(), Dialog->height());
    auto inside = [&](QWidget* AWidget) {
        return AWidget->isVisible() &&
               Dialog->rect().contains(QRect(AWidget->mapTo(Dialog.get(), QPoint(0, 0)), AWidget->size()));
    };
    EXPECT_TRUE(inside(Dialog->btnAfbreken));
    EXPECT_TRUE(inside(Dialog->btnSkip));
    QTest::mouseClick(Dialog->btnSkip, Qt::LeftButton);
    ASSERT_TRUE(Dialog->Run().Finish(10000));
    QApplication::processEvents();
    EXPECT_TRUE(inside(Dialog->btnOk));
    SaveShot(Dialog.get(), QStringLiteral("assignment-dialog-closing"));
    QTest::mouseClick(Dialog->btnOk, Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
}

// The keys as the user types them into whatever has the focus: Escape is refused while a
// question waits and in the closing view; in the closing view Enter presses OK.
TEST_F(AssignmentDialog, TheClosingViewEndsOnEnterWhileEscapeNeverCloses) {
    AskAbout(-42.5, cUnknownAcc);
    Dialog->activateWindow();
    QApplication::processEvents();
    auto type = [&](Qt::Key AKey) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && Dialog->isAncestorOf(focus) ? focus : Dialog.get(), AKey);
        QApplication::processEvents();
    };
    type(Qt::Key_Escape);
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_TRUE(Dialog->Run().QuestionPending());

    QTest::mouseClick(Dialog->btnSkip, Qt::LeftButton);
    ASSERT_TRUE(Dialog->Run().Finish(10000));
    QApplication::processEvents();
    ASSERT_TRUE(Dialog->btnOk->isVisible());
    EXPECT_EQ(Dialog->lblInfo->text(),
              QStringLiteral("Finished\n\nEr dient nog 1 verrichting te worden toegewezen"));
    type(Qt::Key_Escape);
    EXPECT_TRUE(Dialog->isVisible()) << "Escape closes nothing";
    // Enter from elsewhere in the dialog too: the grid left with the focus.
    Dialog->gridVerrichting->setFocus();
    QApplication::processEvents();
    type(Qt::Key_Return);
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Dialog->NewTransactionsCount(), 0);
}
