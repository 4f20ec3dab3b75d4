#include "ProgramOnDemoFixture.h"

#include "Form_BankVerrichting.h"
#include "Form_BetalingsOverzicht.h"
#include "Form_RekeningOverzicht.h"
#include "Form_Verdeling.h"
#include "Unit_BetalingsLijnPopup.h"
#include "Unit_Eigenaars.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <map>

namespace {
// The payment overview docked in the real main window at 1024 x 768 on the demo
// association, with the bank commands run from the menu while it is docked.
class BankOverviewsOnDemo : public ProgramOnDemo {
protected:
    void SetUp() override {
        ProgramOnDemo::SetUp();
        MakeDemo();
        Form = Start();
        ASSERT_NE(Form->ActiveBoekjaar(), nullptr);
        Form->resize(1024, 768);
        Settle();
        Messages.Clear();
        Overview = Open<TFormBetalingsOverzicht>(*Form, "mnu_BetalingsOverzichtClick");
        ASSERT_NE(Overview, nullptr);
    }
    void TearDown() override {
        if (Form) {
            Messages.Answer(mrNo);
            Form->close();
        }
        ProgramOnDemo::TearDown();
    }
    bool Select(const QString& AID) {
        TStringGrid* g = Overview->gridPartijen;
        for (int r = 1; r < g->RowCount(); ++r) {
            if (g->Cells(0, r) == AID) {
                g->SetRow(r);
                return true;
            }
        }
        return false;
    }
    int PartyRow(const QString& AID) const {
        for (int r = 1; r < Overview->gridPartijen->RowCount(); ++r) {
            if (Overview->gridPartijen->Cells(0, r) == AID) return r;
        }
        return -1;
    }
    // The amounts the line grid shows, added up as the user would.
    Currency ShownLinesSum() const {
        Currency sum;
        for (int r = 1; r < Overview->gridLijnen->RowCount(); ++r) {
            if (Overview->LineAt(r)) sum += StrToBedrag(Overview->gridLijnen->Cells(2, r));
        }
        return sum;
    }
    // The left edge of AGrid's amount column on the screen, and of AEdit.
    static int AmountColumnX(TStringGrid* AGrid) {
        return AGrid->mapToGlobal(AGrid->CellRect(2, 0).topLeft()).x();
    }
    static int EditX(QLineEdit* AEdit) { return AEdit->mapToGlobal(QPoint(0, 0)).x(); }
    // "Bank Verrichting..." from the menu: the dialog's party as it opens, the entry made.
    QString EnterBankTransaction(const QString& ARef, const char* AAmount) {
        QString preset;
        Form->RunDialog = [&](QDialog& ADialog) {
            ADialog.show();
            if (auto* entry = qobject_cast<TFormBankVerrichting*>(&ADialog)) {
                preset = entry->edID->text();
                entry->SetBoekDatum(Form->ActiveBoekjaar()->OVRDate() + 40);
                entry->edReferentie->setText(ARef);
                entry->edBedrag->setText(QString::fromLatin1(AAmount));
                entry->edBedragExit();
                if (entry->cbRekeningTegenpartij->currentText().isEmpty()) {
                    entry->cbRekeningTegenpartij->setCurrentText(QStringLiteral("BE12345678901234"));
                }
                entry->edMededeling->setText(QStringLiteral("storting"));
                SaveShot(entry, QStringLiteral("bankverrichting-from-overview"));
                entry->BitBtnBekrachtigenClick();
            }
            return ADialog.result();
        };
        Form->MenuAction(QStringLiteral("mnu_BankVerrichtingClick"))->trigger();
        Settle();
        return preset;
    }

    std::unique_ptr<TFormMain> Form;
    TFormBetalingsOverzicht* Overview = nullptr;
};
} // namespace

// "Bank Verrichting..." from the owners' and the suppliers' overview: the dialog opens on
// the selected party, and afterwards the overview shows the new line, the party's new
// balance, the saldo over the amounts and the total over the balances.
TEST_F(BankOverviewsOnDemo, AManualTransactionIsForTheSelectedPartyAndTheOverviewFollows) {
    const TEigenaar* owner = Form->Eigenaars().Eigenaar(1);
    const QString ownerID = owner->ID();
    ASSERT_TRUE(Select(ownerID));
    const Currency before = owner->ActualSaldo();
    EXPECT_EQ(EnterBankTransaction(QStringLiteral("MAN-E"), "100"), ownerID);
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    ASSERT_EQ(owner->ActualSaldo(), before + Currency::FromCents(10000));

    EXPECT_EQ(Overview->SelectedID(), ownerID);
    bool shown = false;
    for (int r = 1; r < Overview->gridLijnen->RowCount(); ++r) {
        shown |= Overview->LineAt(r) && Overview->LineAt(r)->Referentie() == QLatin1String("MAN-E");
    }
    EXPECT_TRUE(shown) << "the new line is not in the overview";
    const int row = PartyRow(ownerID);
    EXPECT_EQ(Overview->gridPartijen->Cells(2, row), BedragToStr(owner->ActualSaldo()));
    EXPECT_EQ(Overview->edSaldo->text(), BedragToStr(owner->ActualSaldo()));
    EXPECT_EQ(StrToBedrag(Overview->edSaldo->text()), ShownLinesSum());
    Currency total;
    for (int r = 1; r < Overview->gridPartijen->RowCount(); ++r) {
        total += StrToBedrag(Overview->gridPartijen->Cells(2, r));
    }
    EXPECT_EQ(Overview->edTotaal->text(), BedragToStr(total));
    // Each sum stands over the column it adds up.
    EXPECT_TRUE(Overview->edSaldo->isVisible());
    EXPECT_TRUE(Overview->edTotaal->isVisible());
    EXPECT_EQ(EditX(Overview->edSaldo), AmountColumnX(Overview->gridLijnen));
    EXPECT_EQ(EditX(Overview->edTotaal), AmountColumnX(Overview->gridPartijen));
    SaveShot(Form.get(), QStringLiteral("overview-eigenaars-1024x768"));

    // The suppliers: the association's own record is named in full in the party column.
    QTest::mouseClick(Overview->rbLeveranciers, Qt::LeftButton);
    QTest::mouseClick(Overview->cbAlleLeveranciers, Qt::LeftButton);
    Settle();
    const QFontMetrics metrics(Overview->gridPartijen->font());
    for (int r = 1; r < Overview->gridPartijen->RowCount(); ++r) {
        const QString ref = Overview->gridPartijen->Cells(0, r);
        EXPECT_LE(metrics.horizontalAdvance(ref) + 12, Overview->gridPartijen->ColWidths(0))
            << ref.toStdString();
    }
    const TLeverancier* supplier = Form->Leveranciers().Leverancier(0);
    ASSERT_TRUE(Select(supplier->ShortRef()));
    const Currency supplierBefore = supplier->Balans();
    EXPECT_EQ(EnterBankTransaction(QStringLiteral("MAN-L"), "-25,50"), supplier->ShortRef());
    EXPECT_EQ(supplier->Balans(), supplierBefore - Currency::FromCents(2550));
    EXPECT_EQ(Overview->gridPartijen->Cells(2, PartyRow(supplier->ShortRef())),
              BedragToStr(supplier->Balans()));
    EXPECT_EQ(Overview->edSaldo->text(), BedragToStr(supplier->Balans()));
    EXPECT_EQ(EditX(Overview->edTotaal), AmountColumnX(Overview->gridPartijen));
    SaveShot(Form.get(), QStringLiteral("overview-leveranciers-1024x768"));

    QTest::mouseClick(Overview->rbGrootBoek, Qt::LeftButton);
    Settle();
    SaveShot(Form.get(), QStringLiteral("overview-grootboek-1024x768"));
    ASSERT_NE(Open<TFormRekeningOverzicht>(*Form, "mnu_ZichtrekeningClick"), nullptr);
    SaveShot(Form.get(), QStringLiteral("overview-zichtrekening-1024x768"));
    Overview = nullptr;
}

// A bank line of 1.500,00 on the association's own record split over the six owners
// with the split dialog's own proposal: the parts add up to the line, and every owner's
// lines as the overview shows them add up to his balance to the cent.
TEST_F(BankOverviewsOnDemo, ASplitOverTheOwnersAddsUpToTheLineAndToEveryOwnersBalance) {
    // The demo's own lines carry amounts of four decimals: the split is measured by what
    // it adds to each owner.
    std::map<QString, Currency> before;
    for (int i = 0; i < Form->Eigenaars().Count(); ++i) {
        before[Form->Eigenaars().Eigenaar(i)->ID()] = Form->Eigenaars().Eigenaar(i)->ActualSaldo();
    }
    QTest::mouseClick(Overview->rbLeveranciers, Qt::LeftButton);
    QTest::mouseClick(Overview->cbAlleLeveranciers, Qt::LeftButton);
    const QString own = Form->ActiveVME()->Shortref();
    ASSERT_TRUE(Select(own));
    EnterBankTransaction(QStringLiteral("SPLIT-1500"), "1500");
    int lineRow = -1;
    for (int r = 1; r < Overview->gridLijnen->RowCount(); ++r) {
        if (Overview->LineAt(r) && Overview->LineAt(r)->Referentie() == QLatin1String("SPLIT-1500"))
            lineRow = r;
    }
    ASSERT_GT(lineRow, 0);

    bool inCents = true;
    Currency proposed;
    Form->RunDialog = [&](QDialog& ADialog) {
        ADialog.show();
        if (auto* split = qobject_cast<TFormVerdeling*>(&ADialog)) {
            EXPECT_EQ(split->Bedrag(), Currency::FromCents(150000));
            for (int row = 1; row <= split->DataRowCount(); ++row) {
                inCents &= split->getVerdeling(row).Units() % 100 == 0;
                proposed += split->getVerdeling(row);
            }
            SaveShot(split, QStringLiteral("verdeling-1500"));
            split->BitBtnBekrachtigen->click();
        }
        return ADialog.result();
    };
    ASSERT_TRUE(Overview->LinePopup->Prepare(lineRow));
    ASSERT_TRUE(Overview->LinePopup->mnuVerdelen->isEnabled());
    Overview->LinePopup->mnuVerdelen->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    // The key's shares of four decimals are proposed as the parts in cents that are booked.
    EXPECT_TRUE(inCents);
    EXPECT_EQ(proposed, Currency::FromCents(150000));

    const QString reference = Overview->LineAt(lineRow)->Referentie();
    Currency parts;
    int owners = 0;
    QTest::mouseClick(Overview->rbEigenaars, Qt::LeftButton);
    for (int i = 0; i < Form->Eigenaars().Count(); ++i) {
        const TEigenaar* e = Form->Eigenaars().Eigenaar(i);
        ASSERT_TRUE(Select(e->ID()));
        for (int r = 1; r < Overview->gridLijnen->RowCount(); ++r) {
            const TBetalingsInfo* l = Overview->LineAt(r);
            if (l && l->TypeVerrichting() == tVerdeling && l->Referentie() == reference) {
                // What the overview shows is what the owner's balance moved by.
                const Currency shown = StrToBedrag(Overview->gridLijnen->Cells(2, r));
                EXPECT_EQ(e->ActualSaldo() - before[e->ID()], shown) << e->ID().toStdString();
                parts += shown;
                ++owners;
            }
        }
        EXPECT_EQ(StrToBedrag(Overview->edSaldo->text()), StrToBedrag(BedragToStr(e->ActualSaldo())));
    }
    EXPECT_EQ(owners, 6);
    EXPECT_EQ(parts, Currency::FromCents(150000));
    SaveShot(Form.get(), QStringLiteral("overview-after-split-1024x768"));
}
