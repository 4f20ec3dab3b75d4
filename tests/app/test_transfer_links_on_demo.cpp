#include "Form_BankVerrichting.h"
#include "Form_IngaveFinancieel.h"
#include "Form_RekeningOverzicht.h"
#include "ProgramOnDemoFixture.h"
#include "TransferSteps.h"
#include "UnitMain.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <functional>

namespace {
// The two sides of a transfer between the current and the savings account, corrected and
// deleted from the account overviews of the real main window on the demo association.
class TransferLinksOnDemo : public ProgramOnDemo {
protected:
    QString AccountBook() const { return YearFile(QStringLiteral("DB_RekeningOverzicht")); }
};

// The transactions of AAccount with the message AMarker.
QList<TVerrichting*> WithMessage(const TRekeningList& AAccount, const QString& AMarker) {
    QList<TVerrichting*> found;
    for (int i = 0; i < AAccount.Count(); ++i) {
        if (AAccount.Verrichting(i)->Mededeling() == AMarker) found << AAccount.Verrichting(i);
    }
    return found;
}

// "Aanpassen...": ADate set, and the amount AAmount and the message AMessage typed over the
// old ones, confirmed with the button. A transfer side asks for no party: its counterparty is
// the other account.
std::function<int(QDialog&)> Correct(QDate ADate, const QString& AAmount, const QString& AMessage,
                                     int& AEdits) {
    return [=, &AEdits](QDialog& ADialog) {
        TFormBankVerrichting* entry = ShownCorrection(ADialog);
        if (!entry) return ADialog.result();
        ++AEdits;
        entry->dtpDatum->setDate(ADate);
        entry->edBedrag->setFocus();
        entry->edBedrag->selectAll();
        QTest::keyClicks(entry->edBedrag, AAmount);
        QTest::keyClick(entry->edBedrag, Qt::Key_Return);
        entry->edMededeling->selectAll();
        QTest::keyClicks(entry->edMededeling, AMessage);
        QTest::mouseClick(entry->btnBekrachtigen, Qt::LeftButton);
        return ADialog.result();
    };
}

int64_t Cents(const QJsonValue& ACell) {
    return std::llround(ACell.toDouble() * 100);
}
} // namespace

// Two equal transfers of 40,00 from the current to the savings account on one day. The
// older one's savings side corrected with "Aanpassen..." (date, amount, message): its current
// account's side follows and the newer transfer stays as it was; the newer one deleted from
// the current account takes its own savings side. After save, close and reopen the correction
// of the current account's side carries to the savings side, read back from the workbook, and
// a delete of the savings side takes both; the balances are then those before the transfers,
// and the saved tables, read with openpyxl after msoffcrypto, hold each step. Before, the
// other side kept the old date, amount and message, and the savings side, renamed by its
// edit, was deleted alone and left 55,00 missing from the current account.
TEST_F(TransferLinksOnDemo, ACorrectedTransferSideCarriesToItsPartnerAndADeleteTakesBoth) {
    MakeDemo();
    const QString equal = QStringLiteral("OVB-GELIJK");
    const QString corrected = QStringLiteral("OVB-GECORRIGEERD");
    const QString again = QStringLiteral("OVB-HERZIEN");
    Currency zichtBefore, spaarBefore;
    int edits = 0;
    {
        std::unique_ptr<TFormMain> form = Start();
        zichtBefore = form->ZichtRekening().Balans();
        spaarBefore = form->SpaarRekening().Balans();
        // From the current account to the savings account.
        EnterTransferFinancieel(*form, 0, 1, QStringLiteral("-40,00"), equal);
        EnterTransferFinancieel(*form, 0, 1, QStringLiteral("-40,00"), equal);
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        const QList<TVerrichting*> spaar = WithMessage(form->SpaarRekening(), equal);
        const QList<TVerrichting*> zicht = WithMessage(form->ZichtRekening(), equal);
        ASSERT_EQ(spaar.size(), 2);
        ASSERT_EQ(zicht.size(), 2);
        TVerrichting* olderSpaar = spaar[0]->DocNr() < spaar[1]->DocNr() ? spaar[0] : spaar[1];
        TVerrichting* newerSpaar = olderSpaar == spaar[0] ? spaar[1] : spaar[0];
        TVerrichting* olderZicht = zicht[0]->DocNr() < zicht[1]->DocNr() ? zicht[0] : zicht[1];
        TVerrichting* newerZicht = olderZicht == zicht[0] ? zicht[1] : zicht[0];

        auto* account = Open<TFormRekeningOverzicht>(*form, "mnu_SpaarRekeningClick");
        ASSERT_NE(account, nullptr);
        form->RunDialog = Correct(QDate(2025, 9, 15), QStringLiteral("55,00"), corrected, edits);
        AccountRowCommand(*account, olderSpaar, account->Popup_Aanpassen);
        ASSERT_EQ(edits, 1);
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        EXPECT_EQ(olderSpaar->Bedrag(), Currency::FromCents(5500));
        EXPECT_EQ(olderZicht->Bedrag(), Currency::FromCents(-5500));
        EXPECT_EQ(olderZicht->BoekDatum(), EncodeDate(2025, 9, 15));
        EXPECT_EQ(olderZicht->ValutaDatum(), EncodeDate(2025, 9, 15));
        EXPECT_EQ(olderZicht->Mededeling(), corrected);
        EXPECT_EQ(newerSpaar->Bedrag(), Currency::FromCents(4000));
        EXPECT_EQ(newerZicht->Bedrag(), Currency::FromCents(-4000));
        EXPECT_EQ(newerZicht->BoekDatum(), EncodeDate(2025, 9, 12));
        EXPECT_EQ(newerZicht->Mededeling(), equal);

        account = Open<TFormRekeningOverzicht>(*form, "mnu_ZichtrekeningClick");
        ASSERT_NE(account, nullptr);
        Messages.Answer(mrYes);
        AccountRowCommand(*account, newerZicht, account->Popup_Delete);
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_TRUE(Messages.Requests()[0].Text.contains(
            QStringLiteral("De tegenboeking op de spaarrekening wordt mee verwijderd.")))
            << Messages.Requests()[0].Text.toStdString();
        Messages.Clear();
        EXPECT_TRUE(WithMessage(form->SpaarRekening(), equal).isEmpty());
        EXPECT_TRUE(WithMessage(form->ZichtRekening(), equal).isEmpty());
        EXPECT_EQ(form->SpaarRekening().Balans(), spaarBefore + Currency::FromCents(5500));
        EXPECT_EQ(form->ZichtRekening().Balans(), zichtBefore - Currency::FromCents(5500));
        SaveAndClose(std::move(form));
    }
    // Saved: one row in each account, opposite amounts on the corrected day, each naming
    // the other's document number; the newer transfer in neither.
    std::vector<QJsonObject> rows = SavedRowsWith(AccountBook(), corrected);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Cents(rows[0].value("Bedrag")) + Cents(rows[1].value("Bedrag")), 0);
    EXPECT_EQ(std::abs(Cents(rows[0].value("Bedrag"))), 5500);
    EXPECT_EQ(rows[0].value("BoekDatum"), rows[1].value("BoekDatum"));
    EXPECT_EQ(rows[0].value("TarvoDocNr").toInt(), rows[1].value("DocNr").toInt());
    EXPECT_EQ(rows[1].value("TarvoDocNr").toInt(), rows[0].value("DocNr").toInt());
    EXPECT_TRUE(SavedRowsWith(AccountBook(), equal).empty());

    {
        std::unique_ptr<TFormMain> form = Start();
        const QList<TVerrichting*> spaar = WithMessage(form->SpaarRekening(), corrected);
        const QList<TVerrichting*> zicht = WithMessage(form->ZichtRekening(), corrected);
        ASSERT_EQ(spaar.size(), 1);
        ASSERT_EQ(zicht.size(), 1);
        auto* account = Open<TFormRekeningOverzicht>(*form, "mnu_ZichtrekeningClick");
        ASSERT_NE(account, nullptr);
        form->RunDialog = Correct(QDate(2025, 9, 16), QStringLiteral("-60,00"), again, edits);
        AccountRowCommand(*account, zicht[0], account->Popup_Aanpassen);
        ASSERT_EQ(edits, 2);
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        EXPECT_EQ(spaar[0]->Bedrag(), Currency::FromCents(6000));
        EXPECT_EQ(spaar[0]->BoekDatum(), EncodeDate(2025, 9, 16));
        EXPECT_EQ(spaar[0]->Mededeling(), again);

        account = Open<TFormRekeningOverzicht>(*form, "mnu_SpaarRekeningClick");
        ASSERT_NE(account, nullptr);
        Messages.Answer(mrYes);
        AccountRowCommand(*account, spaar[0], account->Popup_Delete);
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_TRUE(Messages.Requests()[0].Text.contains(
            QStringLiteral("De tegenboeking op de zichtrekening wordt mee verwijderd.")))
            << Messages.Requests()[0].Text.toStdString();
        Messages.Clear();
        EXPECT_TRUE(WithMessage(form->ZichtRekening(), again).isEmpty());
        SaveAndClose(std::move(form));
    }
    EXPECT_TRUE(SavedRowsWith(AccountBook(), again).empty());
    EXPECT_TRUE(SavedRowsWith(AccountBook(), corrected).empty());
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_EQ(form->ZichtRekening().Balans(), zichtBefore);
    EXPECT_EQ(form->SpaarRekening().Balans(), spaarBefore);
    EXPECT_TRUE(form->close());
}
