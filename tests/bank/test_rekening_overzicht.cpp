/*
 * Checks the account overview on two levels: the free functions that decide, find, ask and delete,
 * called straight on transactions, and the form that lists an account's transactions in a grid. A
 * transaction booked on a party has a line in that party's payment overview, so a delete or edit
 * has to reach both places and flag both for saving. The tests read this from the lists and from
 * Context.Saved, which is emptied before an action whenever earlier flags would blur the answer.
 * In the form test a callback stands in for the modal dialog, so that no user is needed.
 */
#include "Screenshots.h"
#include "bank_fixture.h"

#include "Form_BankVerrichting.h"
#include "Form_RekeningOverzicht.h"
#include "Unit_BankVerrichting.h"
#include "Unit_GrootBoek.h"
#include "Unit_RekeningOverzicht.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace {
// The paintings of a widget.
struct TPaintCounter : QObject {
    int Paints = 0;
    // Returning false lets every event go on to the widget, so that counting does not stop the
    // painting it counts.
    bool eventFilter(QObject*, QEvent* AEvent) override {
        Paints += AEvent->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

class RekeningOverzicht : public BankFixture {
protected:
    // A manual current-account transaction booked on the owner, as the manual entry does it.
    TVerrichting* LinkedTransaction(const QString& ARef, double AEuro) {
        TVerrichting* v = AddTransaction(tZichtRekening, ARef, AEuro, tManueel, EncodeDate(2025, 4, 1),
                                         QStringLiteral("BE12345678901234"));
        // EXPECT and not ASSERT, because an ASSERT returns without a value and so does not compile
        // in a function that returns a pointer.
        EXPECT_TRUE(AddVerrichtingToTegenpartij(Context, tpEigenaar, QStringLiteral("E1"), *v, "ZICHT"));
        // Booking may leave flags of its own; emptied here, the set shows only what the test does
        // afterwards.
        Context.Saved = {};
        return v;
    }
};
} // namespace

TEST_F(RekeningOverzicht, OnlyTheNewestManualNumberMayBeDeleted) {
    AddTransaction(tZichtRekening, "M-1", 1, tManueel);
    TVerrichting* second = AddTransaction(tZichtRekening, "M-2", 2, tManueel);
    TVerrichting* third = AddTransaction(tZichtRekening, "M-3", 3, tManueel);
    TVerrichting* imported = AddTransaction(tSpaarRekening, "I-1", 3, tBankImport);
    const TRekeningList& account = Context.ZichtRekening();
    EXPECT_FALSE(CanDeleteVerrichting(account, *second));
    EXPECT_TRUE(CanDeleteVerrichting(account, *third));
    EXPECT_FALSE(CanEditVerrichting(*imported));
    EXPECT_EQ(DeleteVerrichtingQuestion(*third).toStdString(),
              "Bankverrichting M-3 [3] , Bedrag € 3,00 verwijderen?\n");
    DeleteVerrichting(Context, tZichtRekening, *third);
    EXPECT_EQ(account.Count(), 2);
    // The same transaction was refused above: with M-3 gone, M-2 carries the highest number left.
    EXPECT_TRUE(CanDeleteVerrichting(account, *second));
    EXPECT_TRUE(Context.Saved.Contains(soZichtRekening));
    // M-3 was booked on no party, so no payment overview changed.
    EXPECT_FALSE(Context.Saved.Contains(soBetalingsOverzicht));

    // Number 2 of five is not the newest, even when it is the latest by date.
    Context.ZichtRekening().Clear();
    // The reference account still names this list, so the check below sees the five new
    // transactions; the pointers taken before the Clear are not used again.
    for (int i = 1; i <= 5; ++i)
        AddTransaction(tZichtRekening, QStringLiteral("N-%1").arg(i), i, tManueel);
    Context.ZichtRekening().Verrichting(1)->SetBoekDatum(EncodeDate(2025, 12, 1));
    EXPECT_FALSE(CanDeleteVerrichting(account, *Context.ZichtRekening().Verrichting(1)));
}

TEST_F(RekeningOverzicht, DeletingALinkedTransactionRemovesTheOwnersLineAndFlagsTheOverviews) {
    TVerrichting* v = LinkedTransaction("M-1", 50);
    const TGekoppeldeVerrichting linked = FindGekoppeldeVerrichting(Context, tZichtRekening, *v);
    ASSERT_TRUE(linked.Found());
    EXPECT_EQ(linked.Label().toStdString(), "eigenaar [E1] - Dhr. Peeters Jan");
    // Counted before the delete, so that the test holds whatever lines the fixture gave the owner.
    const int lines = Owner->BetalingsOverzicht().Count();
    DeleteVerrichting(Context, tZichtRekening, *v);
    EXPECT_EQ(Owner->BetalingsOverzicht().Count(), lines - 1);
    EXPECT_EQ(Context.ZichtRekening().Count(), 0);
    EXPECT_TRUE(Context.Saved.Contains(soZichtRekening));
    EXPECT_TRUE(Context.Saved.Contains(soBetalingsOverzicht));
}

TEST_F(RekeningOverzicht, TheSavingsAccountNeverShowsAParty) {
    // A current-account line with the same reference and number as the savings transaction.
    LinkedTransaction("S-1", 50);
    // Same reference and amount as the booked transaction, so only the account kind can keep the
    // two apart.
    TVerrichting* spaar = AddTransaction(tSpaarRekening, "S-1", 50, tManueel);
    EXPECT_FALSE(FindGekoppeldeVerrichting(Context, tSpaarRekening, *spaar).Found());
    EXPECT_EQ(FindGekoppeldeVerrichting(Context, tSpaarRekening, *spaar).Label(), QStringLiteral("/"));
    const int lines = Owner->BetalingsOverzicht().Count();
    DeleteVerrichting(Context, tSpaarRekening, *spaar);
    EXPECT_EQ(Owner->BetalingsOverzicht().Count(), lines);
    EXPECT_TRUE(Context.Saved.Contains(soSpaarrekening));
    EXPECT_FALSE(Context.Saved.Contains(soBetalingsOverzicht));

    AddTransaction(tSpaarRekening, "S-2", 1250.5, tBankImport, EncodeDate(2025, 6, 30));
    TFormRekeningOverzicht form(tSpaarRekening);
    form.resize(1500, 500);
    form.show();
    form.StringGrid->SetRow(2);
    // A child of a form that is not shown is never visible, so this check proves something only
    // after show().
    EXPECT_FALSE(form.pnlGekoppeld->isVisible());
    EXPECT_EQ(form.lblGekoppeld->text(), QStringLiteral("/"));
    EXPECT_EQ(form.StringGrid->Cells(4, 2).toStdString(), "1.250,50");
    SaveShot(form, QStringLiteral("bank22-spaarrekening"));
}

TEST_F(RekeningOverzicht, EditingThroughTheFormChangesTheLinkedLineOnlyWhenThereIsOne) {
    TVerrichting* linked = LinkedTransaction("M-1", 50);
    // Paid to the supplier's account but booked on no one.
    TVerrichting* alone = AddTransaction(tZichtRekening, "M-2", 20, tManueel, EncodeDate(2025, 4, 2),
                                         QStringLiteral("BE98765432109876"));
    alone->SetMededeling(QStringLiteral("los"));
    linked->SetMededeling(QStringLiteral("voorschot"));
    AddTransaction(tZichtRekening, "I-3", -7, tBankImport, EncodeDate(2025, 4, 3));
    TFormRekeningOverzicht form(tZichtRekening);
    form.resize(1500, 700);
    const QString newAmount = QStringLiteral("75,25");
    // Takes the place of the modal loop. Text set by code moves no focus, so the exit handler is
    // called by hand before the confirm button; the dialog's own result goes back to the form.
    form.ExecDialog = [&](TFormBankVerrichting& ADialog) {
        ADialog.show();
        ADialog.edBedrag->setText(newAmount);
        ADialog.edBedragExit();
        ADialog.BitBtnBekrachtigenClick();
        return ADialog.result();
    };
    form.show();
    // Two rows come before the three transactions, so M-1 is on row 2, M-2 on row 3 and I-3 on row
    // 4. Cells takes the column first, then the row.
    ASSERT_EQ(form.StringGrid->RowCount(), 5);
    EXPECT_EQ(form.StringGrid->Cells(2, 1), QStringLiteral("NA"));
    EXPECT_EQ(form.StringGrid->Cells(10, 1), QStringLiteral("0"));
    EXPECT_EQ(form.StringGrid->Cells(4, 2), QStringLiteral("50,00"));
    EXPECT_EQ(form.StringGrid->Cells(7, 2), QStringLiteral("BE12 3456 7890 1234"));
    // 50,00 + 20,00 - 7,00 = 63,00.
    EXPECT_EQ(form.StatusPanels[3]->text().toStdString(), "Stand: € 63,00");
    EXPECT_EQ(form.StatusPanels[4]->text(), QStringLiteral("Laatst bijgewerkt: /"));

    form.StringGrid->SetRow(2);
    EXPECT_EQ(form.lblGekoppeld->text().toStdString(), "eigenaar [E1] - Dhr. Peeters Jan");
    form.PreparePopup();
    EXPECT_TRUE(form.Popup_Aanpassen->isEnabled());
    // M-2 is a later manual transaction, so M-1 may be edited but not deleted.
    EXPECT_FALSE(form.Popup_Delete->isEnabled());
    TPaintCounter painted;
    // Paints still pending from show() and the row change are handled before the filter is
    // installed; otherwise they would be counted as repaints after the edit.
    QApplication::processEvents();
    form.StringGrid->viewport()->installEventFilter(&painted);
    form.Popup_AanpassenClick();
    EXPECT_EQ(linked->Bedrag(), Currency::FromCents(7525));
    // The grid is filled without painting each cell, and painted again once filled.
    EXPECT_EQ(form.StringGrid->Cells(4, 2), QStringLiteral("75,25"));
    EXPECT_TRUE(form.StringGrid->viewport()->updatesEnabled());
    // Qt queues a repaint until events are processed, so without this call the counter could still
    // be 0.
    QApplication::processEvents();
    EXPECT_GT(painted.Paints, 0);
    form.StringGrid->viewport()->removeEventFilter(&painted);
    const TBetalingsInfo* line = form.Gekoppeld().BetalingsInfo;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Bedrag(), Currency::FromCents(7525));
    EXPECT_TRUE(Context.Saved.Contains(soBetalingsOverzicht));

    // The first edit flagged the payment overviews; the check after the second needs an empty set.
    Context.Saved = {};
    form.StringGrid->SetRow(3);
    EXPECT_EQ(form.lblGekoppeld->text(), QStringLiteral("/"));
    form.Popup_AanpassenClick();
    // From 20,00 to 75,25 through the same callback. The supplier's account number on the
    // transaction does not by itself make a link.
    EXPECT_EQ(alone->Bedrag(), Currency::FromCents(7525));
    EXPECT_TRUE(Context.Saved.Contains(soZichtRekening));
    EXPECT_FALSE(Context.Saved.Contains(soBetalingsOverzicht));

    // An imported transaction is refused.
    form.StringGrid->SetRow(4);
    form.PreparePopup();
    EXPECT_FALSE(form.Popup_Aanpassen->isEnabled());
    // Calling the handler directly passes by the disabled menu item, so the handler has to refuse
    // by itself.
    form.Popup_AanpassenClick();
    // ASSERT, because last() on an empty list is undefined.
    ASSERT_FALSE(Messages.Requests().isEmpty());
    EXPECT_EQ(Messages.Requests().last().Text, QStringLiteral("Deze verrichting kan niet worden gewijzigd"));
    SaveShot(form, QStringLiteral("bank22-rekeningoverzicht-unit"));
}
