/*
 * Drives the invoice entry dialog's register buttons. In the first test the supplier, account and
 * owner pickers are replaced by scripted functions, so a click runs the dialog's own code around a
 * pick without opening a register. The second test goes through the real suppliers form. The
 * scripted pickers share one list of answers and one list of opening values, so the order of the
 * clicks decides which answer each picker gets.
 */
#include "Form_FactuurIngave.h"
#include "Form_Leveranciers.h"
#include "ModalWindow.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "register_forms_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {
// The entry dialog with its registers scripted: each picker records where it opened and
// answers the next scripted key (empty: cancelled).
class EntryPickers : public RegisterFormsFixture {
protected:
    QStringList Opened;
    // Taken from the front by whichever picker runs next; once the list is used up, each further
    // pick counts as cancelled.
    QStringList Answers;
    void SetUp() override {
        RegisterFormsFixture::SetUp();
        AddLiftTuinAndTwoOwners();
        for (auto [id, name] : {std::pair{"610000", "Onderhoud"}, {"612000", "Elektriciteit"}}) {
            Context.MARList().AddObject(
                QString::fromLatin1(id),
                std::make_unique<TMAR>(QString::fromLatin1(id), QString::fromLatin1(name)));
        }
    }
    // Call this before the first click on a picker button. The functions keep a pointer to the
    // fixture, so the dialog must not use them after the test object is gone.
    void Script(TForm_FactuurIngave& D) {
        for (TForm_FactuurIngave::TPick* pick : {&D.PickLeverancier, &D.PickRekening, &D.PickEigenaar}) {
            *pick = [this](const QString& ACurrent) {
                Opened << ACurrent;
                return Answers.isEmpty() ? QString() : Answers.takeFirst();
            };
        }
    }
};
} // namespace

TEST_F(EntryPickers, ChosenSupplierAccountAndOwnerFillTheirFields) {
    TForm_FactuurIngave d;
    Script(d);
    d.show();
    d.SetLeverancierID(QStringLiteral("2"));
    Answers = {"1", "612000", "E2"};
    d.spdbtn_Leverancier->click();
    EXPECT_EQ(d.LeverancierID(), "1");
    EXPECT_EQ(d.ed_Firma->text(), "Electrabel");

    // Blanked so that the account picker gets its fallback "6" instead of an account number.
    d.cb_Boekingen->setEditText(QString());
    d.spdbtn_MAR->click();
    EXPECT_EQ(d.cb_Boekingen->currentText(), "612000");
    EXPECT_EQ(d.edRekening->text(), "Elektriciteit");

    // The owner button shows only while the private cost class is chosen, so the class is set
    // before the owner is picked.
    d.cb_KostKlasse->setCurrentIndex(Context.KostKlassen().PriveIndex());
    EXPECT_TRUE(d.spdbtn_Eigenaar->isVisibleTo(&d));
    d.ed_PrivaatID->setText(QStringLiteral("E"));
    d.spdbtn_Eigenaar->click();
    EXPECT_EQ(d.ed_PrivaatID->text(), "E2");
    EXPECT_EQ(d.edEigenaar->text(), "Bert Claes");
    SaveShot(d, QStringLiteral("inv21b-ingave-pickers"));
    // Each register opens on what the field holds; a blank account opens on "6".
    EXPECT_EQ(Opened, QStringList({"2", "6", "E"}));

    // Cancelled pickers leave the fields alone.
    d.spdbtn_Leverancier->click();
    // The three answers were taken above, so these picks return an empty key.
    d.spdbtn_MAR->click();
    d.spdbtn_Eigenaar->click();
    EXPECT_EQ(d.LeverancierID(), "1");
    EXPECT_EQ(d.cb_Boekingen->currentText(), "612000");
    EXPECT_EQ(d.ed_PrivaatID->text(), "E2");
    d.cb_KostKlasse->setCurrentIndex(0);
    EXPECT_FALSE(d.spdbtn_Eigenaar->isVisibleTo(&d));
}

// The new-supplier button through the suppliers form in its input mode: two suppliers
// made in one batch get IDs of their own, although neither is in the register yet.
TEST_F(EntryPickers, NewSuppliersOfOneBatchGetTheirOwnIDs) {
    TForm_FactuurIngave d;
    d.show();
    // Read before any supplier is made; the register itself does not change while the batch grows.
    const QString next = Context.Leveranciers().GetNewleverancierID(Context.ObsoleteLeveranciers());
    for (const char* ref : {"NIEUW", "ANDER"}) {
        AnswerModal<TFormLeveranciers>([&] { d.spdbtn_Addleverancier->click(); },
                                       [ref](TFormLeveranciers* form) {
                                           form->edShortRef->setText(QString::fromLatin1(ref));
                                           form->edBedrijf->setText(QStringLiteral("Firma ") +
                                                                    QString::fromLatin1(ref));
                                           form->BitBtnInputOk->click();
                                       });
    }
    const auto& made = d.Batch().NewSuppliers();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->ID(), next);
    // If the next free ID is 3, the batch holds 3 and 4: the second ID has to count the supplier
    // still waiting in the batch.
    EXPECT_EQ(made[1]->ID(), QString::number(next.toInt() + 1));
    EXPECT_EQ(made[1]->ShortRef(), "ANDER");
    EXPECT_EQ(d.LeverancierID(), made[1]->ID());
    EXPECT_EQ(d.ed_Firma->text(), "Firma ANDER");
}
