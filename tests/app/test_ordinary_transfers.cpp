#include "Form_IngaveFinancieel.h"
#include "Form_RekeningOverzicht.h"
#include "ProgramOnDemoFixture.h"
#include "TransferSteps.h"
#include "UnitMain.h"
#include "Unit_Eigenaars.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
// A transfer between the association's current and savings account, entered with
// "Financieel..." and deleted again from an account overview, through the real main window.
class OrdinaryTransfers : public ProgramOnDemo {
protected:
    QString AccountBook() const { return YearFile(QStringLiteral("DB_RekeningOverzicht")); }
    // The saved rows of table ATable of the account workbook holding the cell AMarker.
    int SavedTransferRows(const QString& ATable, const QString& AMarker) {
        const QJsonObject tables = PeerTables(AccountBook(), DefaultDataWorkbookPassword());
        int rows = 0;
        for (const QJsonValue row : tables[ATable].toObject()["rows"].toArray()) {
            rows += row.toArray().contains(AMarker) ? 1 : 0;
        }
        return rows;
    }
    static int TransferEntriesIn(const TRekeningList& AAccount, const QString& AMarker) {
        int entries = 0;
        for (int i = 0; i < AAccount.Count(); ++i) {
            entries += AAccount.Verrichting(i)->Mededeling() == AMarker ? 1 : 0;
        }
        return entries;
    }
    // The delete of the transfer AMarker confirmed in the overview AHandler opens: the
    // question names the other account AOther, and both sides are gone.
    void DeleteBothSides(TFormMain& AForm, const char* AHandler, const QString& AMarker,
                         const QString& AOther);
};

// A right click on the overview's row whose message is AMarker, then "Delete" of its menu.
void DeleteTransferRow(TFormRekeningOverzicht& AAccount, const QString& AMarker) {
    TStringGrid* grid = AAccount.StringGrid;
    int row = -1;
    for (int r = 2; r < grid->RowCount(); ++r) {
        if (grid->Cells(9, r) == AMarker) row = r;
    }
    ASSERT_GT(row, 1) << AMarker.toStdString();
    AccountRowCommand(AAccount, row, AAccount.Popup_Delete);
}
} // namespace

void OrdinaryTransfers::DeleteBothSides(TFormMain& AForm, const char* AHandler, const QString& AMarker,
                                        const QString& AOther) {
    auto* account = Open<TFormRekeningOverzicht>(AForm, AHandler);
    ASSERT_NE(account, nullptr);
    Messages.Clear();
    Messages.Answer(mrYes);
    DeleteTransferRow(*account, AMarker);
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_TRUE(Messages.Requests()[0].Text.contains(QStringLiteral("De tegenboeking op de ") + AOther +
                                                     QStringLiteral(" wordt mee verwijderd.")))
        << Messages.Requests()[0].Text.toStdString();
    EXPECT_EQ(TransferEntriesIn(AForm.SpaarRekening(), AMarker), 0);
    EXPECT_EQ(TransferEntriesIn(AForm.ZichtRekening(), AMarker), 0);
}

// A transfer of 40 from the current to the savings account books a line in each account.
// Deleting its savings side while the current account's side is not the newest there is
// refused with a Dutch message and changes nothing; once it is the newest, the delete
// takes both sides, so that the two accounts again agree; so does deleting the current
// account's side of a transfer entered on the savings account. Before, the savings side went
// alone and left its mirror of 40 in the current account.
TEST_F(OrdinaryTransfers, DeletingOneSideOfATransferBetweenTheAccountsTakesBothOrNeither) {
    MakeDemo();
    const QString transfer = QStringLiteral("OVB-SPAAR-40");
    const QString later = QStringLiteral("OVB-LATER");
    const QString back = QStringLiteral("OVB-ZICHT-25");
    Currency zichtBefore, spaarBefore;
    {
        std::unique_ptr<TFormMain> form = Start();
        zichtBefore = form->ZichtRekening().Balans();
        spaarBefore = form->SpaarRekening().Balans();
        const QString owner = form->Eigenaars().Eigenaar(0)->ID();
        form->BankUI.PickParty = [&](TCharacter, const QString&) { return owner; };
        EnterTransferFinancieel(*form, 0, 1, QStringLiteral("40,00"), transfer);
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        ASSERT_EQ(TransferEntriesIn(form->ZichtRekening(), transfer), 1);
        ASSERT_EQ(TransferEntriesIn(form->SpaarRekening(), transfer), 1);
        // A later payment of an owner on the current account: the mirror is no longer its newest.
        EnterTransferFinancieel(*form, 0, 2, QStringLiteral("12,50"), later);
        ASSERT_EQ(TransferEntriesIn(form->ZichtRekening(), later), 1);
        SaveAndClose(std::move(form));
    }
    const QStringList zichtSaved = TableRowsWithPeer(AccountBook(), QStringLiteral("tbl_ZichtRekening"));
    const QStringList spaarSaved = TableRowsWithPeer(AccountBook(), QStringLiteral("tbl_SpaarRekening"));
    const QJsonObject paymentsSaved =
        PeerTables(YearFile(QStringLiteral("DB_BetalingsOverzicht")), DefaultDataWorkbookPassword());
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* spaar = Open<TFormRekeningOverzicht>(*form, "mnu_SpaarRekeningClick");
        ASSERT_NE(spaar, nullptr);
        const int rows = spaar->StringGrid->RowCount();
        Messages.Clear();
        DeleteTransferRow(*spaar, transfer);
        EXPECT_EQ(Texts(), QStringList{QStringLiteral(
                               "|Deze verrichting is een overboeking met de zichtrekening en kan niet worden "
                               "verwijderd zolang haar tegenboeking daar niet de laatste verrichting is.")});
        EXPECT_EQ(spaar->StringGrid->RowCount(), rows);
        EXPECT_EQ(TransferEntriesIn(form->ZichtRekening(), transfer), 1);
        EXPECT_EQ(TransferEntriesIn(form->SpaarRekening(), transfer), 1);
        EXPECT_TRUE(form->SaveOptions().IsEmpty());
        Messages.Clear();
        SaveAndClose(std::move(form));
    }
    EXPECT_EQ(TableRowsWithPeer(AccountBook(), QStringLiteral("tbl_ZichtRekening")), zichtSaved);
    EXPECT_EQ(TableRowsWithPeer(AccountBook(), QStringLiteral("tbl_SpaarRekening")), spaarSaved);
    EXPECT_EQ(PeerTables(YearFile(QStringLiteral("DB_BetalingsOverzicht")), DefaultDataWorkbookPassword()),
              paymentsSaved);
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* zicht = Open<TFormRekeningOverzicht>(*form, "mnu_ZichtrekeningClick");
        ASSERT_NE(zicht, nullptr);
        Messages.Clear();
        Messages.Answer(mrYes);
        DeleteTransferRow(*zicht, later);
        ASSERT_EQ(TransferEntriesIn(form->ZichtRekening(), later), 0);
        DeleteBothSides(*form, "mnu_SpaarRekeningClick", transfer, QStringLiteral("zichtrekening"));
        // The other way: a transfer entered on the savings account, deleted from the
        // current account's side.
        Messages.Clear();
        EnterTransferFinancieel(*form, 1, 0, QStringLiteral("25,00"), back);
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        ASSERT_EQ(TransferEntriesIn(form->ZichtRekening(), back), 1);
        ASSERT_EQ(TransferEntriesIn(form->SpaarRekening(), back), 1);
        DeleteBothSides(*form, "mnu_ZichtrekeningClick", back, QStringLiteral("spaarrekening"));
        Messages.Clear();
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_EQ(TransferEntriesIn(form->ZichtRekening(), transfer), 0);
    EXPECT_EQ(TransferEntriesIn(form->SpaarRekening(), transfer), 0);
    EXPECT_EQ(form->ZichtRekening().Balans(), zichtBefore);
    EXPECT_EQ(form->SpaarRekening().Balans(), spaarBefore);
    EXPECT_EQ(SavedTransferRows(QStringLiteral("tbl_ZichtRekening"), transfer), 0);
    EXPECT_EQ(SavedTransferRows(QStringLiteral("tbl_SpaarRekening"), transfer), 0);
    EXPECT_EQ(SavedTransferRows(QStringLiteral("tbl_ZichtRekening"), back), 0);
    EXPECT_EQ(SavedTransferRows(QStringLiteral("tbl_SpaarRekening"), back), 0);
    EXPECT_TRUE(form->close());
}
