#include "Form_BankVerrichting.h"
#include "Form_RekeningOverzicht.h"
#include "OlderBooks.h"
#include "ProgramOnDemoFixture.h"
#include "TransferSteps.h"
#include "UnitMain.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"
#include "YearRoad.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <functional>
#include <vector>

namespace {
// Transfers from the current to the savings account booked with "Financieel...", their
// current-account side booked by "Update Balansen" on the party that holds the savings
// account's number, then corrected or deleted from either account's overview.
class TransferPaymentsOnDemo : public ProgramOnDemo {
protected:
    QString AccountBook() const { return YearFile(QStringLiteral("DB_RekeningOverzicht")); }
    QString PaymentBook() const { return YearFile(QStringLiteral("DB_BetalingsOverzicht")); }
    // "Update Balansen", every question skipped as a user lets the run go.
    static void UpdateBalansen(TFormMain& AForm) {
        AForm.RunDialog = RunYearRoadDialog;
        AForm.MenuAction(QStringLiteral("mnu_UpdatebetalingsoverzichtClick"))->trigger();
    }
};

enum class TTransferField { Amount, Date, Message };

// One transfer of the table: the side whose row the user corrects, the field changed, whether
// the corrected transfer is then deleted (from the same side), and whether it was stored by a
// version that wrote no link between the sides (its link cleared in the saved workbook).
struct TTransferCase {
    TTypeRekening Side;
    TTransferField Field;
    bool Delete;
    bool Legacy;
    int Index;

    QString Marker() const { return QStringLiteral("OVB-%1").arg(Index); }
    // The message the transfer carries after its correction.
    QString FinalMarker() const {
        return Field == TTransferField::Message ? Marker() + QStringLiteral("-B") : Marker();
    }
    int Cents() const { return 4000 + 100 * Index; }
    int FinalCents() const { return Field == TTransferField::Amount ? Cents() + 1500 : Cents(); }
    QDate Day() const { return QDate(2025, 9, 12); }
    QDate FinalDay() const { return Field == TTransferField::Date ? QDate(2025, 9, 20) : Day(); }
    std::string Name() const {
        const char* field = Field == TTransferField::Amount ? "amount"
                            : Field == TTransferField::Date ? "date"
                                                            : "message";
        return std::string(Legacy ? "unlinked, " : "") +
               (Side == tSpaarRekening ? "savings side, " : "current side, ") + field +
               (Delete ? ", then deleted" : "");
    }
};

std::vector<TTransferCase> TransferCases() {
    std::vector<TTransferCase> cases;
    // The transfers to delete last, so that each is the newest of both accounts when its turn comes.
    for (const bool remove : {false, true})
        for (const bool legacy : {false, true})
            for (const TTypeRekening side : {tSpaarRekening, tZichtRekening})
                for (const TTransferField field :
                     {TTransferField::Amount, TTransferField::Date, TTransferField::Message}) {
                    cases.push_back({side, field, remove, legacy, int(cases.size()) + 1});
                }
    return cases;
}

// The one transaction of AAccount with the message AMarker; nullptr when there is none (a
// second is a failure).
TVerrichting* TransferSideWith(const TRekeningList& AAccount, const QString& AMarker) {
    TVerrichting* found = nullptr;
    for (int i = 0; i < AAccount.Count(); ++i) {
        if (AAccount.Verrichting(i)->Mededeling() != AMarker) continue;
        EXPECT_EQ(found, nullptr) << "twice in the account: " << AMarker.toStdString();
        found = AAccount.Verrichting(i);
    }
    return found;
}

// "Aanpassen..." with the case's field typed over the old value and the button clicked; the
// counterparty is not offered for a change.
std::function<int(QDialog&)> CorrectTransferField(const TTransferCase& ACase, int& AEdits) {
    return [ACase, &AEdits](QDialog& ADialog) {
        TFormBankVerrichting* entry = ShownCorrection(ADialog);
        if (!entry) return ADialog.result();
        ++AEdits;
        EXPECT_TRUE(entry->edID->isReadOnly() && entry->edNaam->isReadOnly() &&
                    !entry->cbTegenpartij->isEnabled() && !entry->cbRekeningTegenpartij->isEnabled())
            << "a transfer side offers its counterparty for a change";
        switch (ACase.Field) {
        case TTransferField::Amount: {
            const int cents = ACase.Side == tSpaarRekening ? ACase.FinalCents() : -ACase.FinalCents();
            entry->edBedrag->setFocus();
            entry->edBedrag->selectAll();
            QTest::keyClicks(entry->edBedrag, BedragToStr(Currency::FromCents(cents)));
            QTest::keyClick(entry->edBedrag, Qt::Key_Return);
            break;
        }
        case TTransferField::Date:
            entry->dtpDatum->setDate(ACase.FinalDay());
            break;
        case TTransferField::Message:
            entry->edMededeling->setFocus();
            entry->edMededeling->selectAll();
            QTest::keyClicks(entry->edMededeling, ACase.FinalMarker());
            break;
        }
        QTest::mouseClick(entry->btnBekrachtigen, Qt::LeftButton);
        return ADialog.result();
    };
}

int64_t SavedCents(const QJsonObject& ARow, const char* AColumn) {
    return std::llround(ARow.value(QLatin1String(AColumn)).toDouble() * 100);
}
} // namespace

// Transfers from the current to the savings account, booked with "Financieel..." and their
// current-account side then booked by "Update Balansen" on the party that holds the savings
// account's number (the association's own supplier "VME ZONNEWEG"). Over the side corrected
// (savings or current account) x the field changed (amount, date, message) x the correction
// kept or the transfer then deleted, on transfers saved with their link and on transfers
// whose saved link was cleared as an older version stored them: "Aanpassen..." and the delete
// carry to both sides and to the payment booked on the current account's side, the delete's
// question says that payment goes; after Save All, a restart and another "Update Balansen"
// nothing is booked twice, and the saved accounts and payment overviews, read with openpyxl
// after msoffcrypto, agree line for line. The dialog offers no counterparty for a transfer
// side. Before, a correction from the savings side left the payment at the old amount and the
// next "Update Balansen" booked the side a second time; a delete left the payment booked for
// money that never moved; the current side's dialog took an owner as counterparty.
TEST_F(TransferPaymentsOnDemo, ACorrectionOrDeleteOfEitherSideCarriesToThePaymentBookedOnIt) {
    MakeDemo();
    const std::vector<TTransferCase> cases = TransferCases();
    QString bookedOn;
    {
        std::unique_ptr<TFormMain> form = Start();
        for (const TTransferCase& c : cases) {
            EnterTransferFinancieel(*form, 0, 1, BedragToStr(Currency::FromCents(-c.Cents())), c.Marker(),
                                    c.Day());
        }
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        UpdateBalansen(*form);
        for (const TTransferCase& c : cases) {
            SCOPED_TRACE(c.Name());
            TVerrichting* zicht = TransferSideWith(form->ZichtRekening(), c.Marker());
            ASSERT_NE(zicht, nullptr);
            TEigenaar* owner = nullptr;
            TLeverancier* supplier = nullptr;
            ASSERT_TRUE(form->VerrichtingInBetalingsOverzicht(*zicht, owner, supplier)) << "not assigned";
            ASSERT_NE(supplier, nullptr);
            bookedOn = supplier->ShortRef();
        }
        SaveAndClose(std::move(form));
    }
    EXPECT_EQ(bookedOn, QStringLiteral("VME ZONNEWEG"));
    // Saved with their link: each side names the other's number.
    QStringList legacy;
    for (const TTransferCase& c : cases) {
        SCOPED_TRACE(c.Name());
        const std::vector<QJsonObject> rows = SavedRowsWith(AccountBook(), c.Marker());
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].value("TarvoDocNr").toInt(), rows[1].value("DocNr").toInt());
        EXPECT_EQ(rows[1].value("TarvoDocNr").toInt(), rows[0].value("DocNr").toInt());
        if (c.Legacy) legacy << c.Marker();
    }
    Edit(AccountBook(), [&](Workbook& ABook) {
        ClearLinkColumn(ABook, QStringLiteral("TarvoDocNr"), QStringLiteral("Mededeling"), legacy);
    });

    int edits = 0;
    {
        std::unique_ptr<TFormMain> form = Start();
        // The account's overview, docked already or opened by its menu command.
        auto overviewOf = [&](TTypeRekening ASide) {
            auto* docked = qobject_cast<TFormRekeningOverzicht*>(form->CurrentForm());
            return docked && docked->TypeRekening() == ASide
                       ? docked
                       : Open<TFormRekeningOverzicht>(*form, ASide == tSpaarRekening
                                                                 ? "mnu_SpaarRekeningClick"
                                                                 : "mnu_ZichtrekeningClick");
        };
        auto correct = [&](const TTransferCase& c) {
            TVerrichting* side = TransferSideWith(
                c.Side == tSpaarRekening ? form->SpaarRekening() : form->ZichtRekening(), c.Marker());
            ASSERT_NE(side, nullptr);
            TFormRekeningOverzicht* account = overviewOf(c.Side);
            ASSERT_NE(account, nullptr);
            const int before = edits;
            form->RunDialog = CorrectTransferField(c, edits);
            AccountRowCommand(*account, side, account->Popup_Aanpassen);
            ASSERT_EQ(edits, before + 1);
            EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
            Messages.Clear();
        };
        for (const TTypeRekening side : {tSpaarRekening, tZichtRekening}) {
            for (const TTransferCase& c : cases) {
                SCOPED_TRACE(c.Name());
                if (c.Side == side) correct(c);
            }
        }
        // The deletes from the newest transfer back.
        for (auto c = cases.rbegin(); c != cases.rend() && c->Delete; ++c) {
            SCOPED_TRACE(c->Name());
            TVerrichting* side = TransferSideWith(
                c->Side == tSpaarRekening ? form->SpaarRekening() : form->ZichtRekening(), c->FinalMarker());
            ASSERT_NE(side, nullptr);
            TFormRekeningOverzicht* account = overviewOf(c->Side);
            ASSERT_NE(account, nullptr);
            Messages.Answer(mrYes);
            AccountRowCommand(*account, side, account->Popup_Delete);
            ASSERT_EQ(Messages.Requests().size(), 1);
            const QString question = Messages.Requests()[0].Text;
            EXPECT_TRUE(question.contains(QStringLiteral("De tegenboeking op de ") +
                                          (c->Side == tSpaarRekening ? QStringLiteral("zichtrekening")
                                                                     : QStringLiteral("spaarrekening")) +
                                          QStringLiteral(" wordt mee verwijderd.")))
                << question.toStdString();
            EXPECT_TRUE(question.contains(QStringLiteral("De betaling op leverancier [VME ZONNEWEG] - ")))
                << question.toStdString();
            EXPECT_TRUE(question.contains(QStringLiteral(" in het betalingsoverzicht wordt mee verwijderd.")))
                << question.toStdString();
            Messages.Clear();
        }
        SaveAndClose(std::move(form));
    }
    {
        // Another "Update Balansen" after the restart finds nothing of them to book.
        std::unique_ptr<TFormMain> form = Start();
        UpdateBalansen(*form);
        for (const TTransferCase& c : cases) {
            SCOPED_TRACE(c.Name());
            TVerrichting* zicht = TransferSideWith(form->ZichtRekening(), c.FinalMarker());
            EXPECT_EQ(zicht == nullptr, c.Delete);
            EXPECT_EQ(TransferSideWith(form->SpaarRekening(), c.FinalMarker()) == nullptr, c.Delete);
        }
        form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
        Messages.Clear();
    }

    // Read back from the saved workbooks, line for line; every case told, whichever fails.
    auto readBack = [&](const TTransferCase& c) {
        SCOPED_TRACE(c.Name());
        const std::vector<QJsonObject> accounts = SavedRowsWith(AccountBook(), c.FinalMarker());
        const std::vector<QJsonObject> payments = SavedRowsWith(PaymentBook(), c.FinalMarker());
        if (c.Field == TTransferField::Message) {
            EXPECT_TRUE(SavedRowsWith(AccountBook(), c.Marker()).empty());
            EXPECT_TRUE(SavedRowsWith(PaymentBook(), c.Marker()).empty()) << "a payment kept the old message";
        }
        if (c.Delete) {
            EXPECT_TRUE(accounts.empty());
            EXPECT_TRUE(payments.empty()) << "a payment stands for a deleted transfer";
            return;
        }
        ASSERT_EQ(accounts.size(), 2u);
        ASSERT_EQ(payments.size(), 1u) << "the transfer is booked " << payments.size() << " times";
        const QJsonObject& zicht = SavedCents(accounts[0], "Bedrag") < 0 ? accounts[0] : accounts[1];
        const QJsonObject& spaar = &zicht == &accounts[0] ? accounts[1] : accounts[0];
        EXPECT_EQ(SavedCents(zicht, "Bedrag"), -c.FinalCents());
        EXPECT_EQ(SavedCents(spaar, "Bedrag"), c.FinalCents());
        EXPECT_EQ(zicht.value("BoekDatum").toString(), c.FinalDay().toString(Qt::ISODate));
        EXPECT_EQ(zicht.value("BoekDatum"), spaar.value("BoekDatum"));
        EXPECT_EQ(zicht.value("TarvoDocNr").toInt(), spaar.value("DocNr").toInt());
        EXPECT_EQ(spaar.value("TarvoDocNr").toInt(), zicht.value("DocNr").toInt());
        const QJsonObject& payment = payments[0];
        EXPECT_EQ(SavedCents(payment, "Bedrag"), -c.FinalCents());
        EXPECT_EQ(payment.value("Datum"), zicht.value("BoekDatum"));
        EXPECT_EQ(payment.value("DocNr").toInt(), zicht.value("DocNr").toInt());
        EXPECT_EQ(payment.value("Referentie"), zicht.value("Referentie"));
        EXPECT_EQ(payment.value("Naam"), zicht.value("Naam"));
        EXPECT_EQ(payment.value("Omschrijving"), zicht.value("Beschrijving"));
    };
    for (const TTransferCase& c : cases) {
        readBack(c);
    }
    EXPECT_EQ(edits, int(cases.size()));
}
