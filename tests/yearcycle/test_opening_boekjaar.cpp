/*
 * Tests the entry of opening balances for a first financial year, from parsing a typed amount up
 * to the docked form. SaveOpeningBoekjaar compares each entry with what the context holds and
 * rewrites and flags only those that differ, so the fixture plants recognisable old lines and
 * clears the save flags at the end of SetUp. The form tests go the whole way: fill the grid, sum
 * or edit, then confirm or cancel, and read the result from the context and not from the form.
 */
#include "Form_OpeningNieuwBoekjaar.h"
#include "GTestQt.h"
#include "GeneratedYear.h"
#include "Money.h"
#include "Screenshots.h"
#include "Unit_Dagboeken.h"
#include "Unit_Helpers.h"
#include "Unit_OpeningBoekjaar.h"
#include "Unit_ProgramContext.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {
// A first year of 2025 with three owners, E2 already holding an opening line of 75,00
// and the current account an opening balance of 1.000,00.
class OpeningBoekjaar : public ::testing::Test {
protected:
    TProgramContext Context;
    QWidget Container;
    QPointer<TFormOpeningBoekjaar> Form;

    void SetUp() override {
        AddActiveAssociation(Context, QStringLiteral("Residentie Zonneweide"));
        // The opening line written for E1 has to refer to this daybook, which is found by its code
        // "DVO".
        auto dvo = std::make_unique<TDagboek>();
        dvo->SetID(4);
        dvo->SetDagboek(QStringLiteral("DVO"));
        Context.Dagboeken().AddObject(QStringLiteral("DVO"), std::move(dvo));
        // Added unsorted, so that E1 in the first grid row shows that the list is sorted.
        for (const char* id : {"E3", "E1", "E2"}) {
            auto e = std::make_unique<TEigenaar>(QString::fromLatin1(id));
            e->SetTitel(QStringLiteral("Eigenaar ") + QLatin1String(id));
            Context.Eigenaars().AddEigenaar(std::move(e));
        }
        auto line = std::make_unique<TBetalingsInfo>();
        line->SetBedrag(Cents(7500));
        // The old text is a marker: a rewritten line gets a fixed new text, so finding this one
        // afterwards proves the line was left alone.
        line->SetMededeling(QStringLiteral("van vroeger"));
        Owner("E2").SetOverdrachtVorigBoekjaar(std::move(line));
        Context.ZichtRekening().OverdrachtVorigBoekjaar().SetBedrag(Cents(100000));
        Context.ZichtRekening().OverdrachtVorigBoekjaar().SetMededeling(QStringLiteral("van vroeger"));
        // Flags raised while the fixture was filled are dropped, so a flag seen in a test comes
        // from the save under test.
        Context.ClearSaveOptions();
        new QVBoxLayout(&Container);
        Container.resize(1400, 700);
    }
    void TearDown() override { delete Form.data(); }
    TEigenaar& Owner(const char* AID) { return *Context.Eigenaars().Owner(QString::fromLatin1(AID)); }
    void Show() {
        Form = new TFormOpeningBoekjaar();
        Form->ShowDocked(&Container);
        Container.show();
        QCoreApplication::processEvents();
    }
    // Looks the owner up by the ID in column 1, starting below the heading row 0. It returns -1
    // for an unknown ID, and the callers pass the result straight on as a row, so they ask only
    // for owners that are in the grid.
    int RowOf(const char* AID) const {
        for (int r = 1; r < Form->StringGrid->RowCount(); ++r) {
            if (Form->StringGrid->Cells(1, r) == QLatin1String(AID)) {
                return r;
            }
        }
        return -1;
    }
};

TEST(OpeningBedrag, EmptyAndDashAreZeroAndTheSumAddsTheTypedAmounts) {
    EXPECT_EQ(OpeningBedrag(QString()), Currency());
    EXPECT_EQ(OpeningBedrag(QStringLiteral("  - ")), Currency());
    EXPECT_EQ(OpeningBedrag(QStringLiteral(" 250,50 ")), Cents(25050));
    // 100 + 250,50 - 50 = 300,50; the empty text and the dash count as zero and don't spoil the
    // sum.
    EXPECT_EQ(SomBeginsaldo({QStringLiteral("100"), QStringLiteral("250,50"), QStringLiteral("-50"),
                             QString(), QStringLiteral("-")}),
              Cents(30050));
}

TEST_F(OpeningBoekjaar, OnlyChangedEntriesAreRewrittenAndFlagged) {
    // One entry of each kind: the current account sent back as it was shown, savings left at zero
    // by a dash, a new amount for E1, the old amount for E2 and an amount without an owner ID,
    // which has to be passed over. E3 is left out.
    TOpeningInvoer invoer{BedragToCurrStr(Cents(100000)),
                          QStringLiteral("-"),
                          {{QStringLiteral("E1"), QStringLiteral("120,25")},
                           {QStringLiteral("E2"), BedragToCurrStr(Cents(7500))},
                           {QString(), QStringLiteral("99")}}};
    SaveOpeningBoekjaar(Context, invoer);

    // Unchanged: the current account and E2 keep their texts; the savings account was 0.
    EXPECT_EQ(Context.ZichtRekening().OverdrachtVorigBoekjaar().Mededeling(), QStringLiteral("van vroeger"));
    EXPECT_EQ(Owner("E2").OverdrachtVorigBoekjaar()->Mededeling(), QStringLiteral("van vroeger"));
    EXPECT_NE(Owner("E3").OverdrachtVorigBoekjaar()->Mededeling(),
              QStringLiteral("Manuele ingave saldo werkkapitaal"))
        << "not in the grid, not touched";
    // Compared as a whole set, so a flag for either bank account would fail here too.
    EXPECT_EQ(Context.SaveOptions(), TSaveOptions{soBetalingsOverzicht});

    const TBetalingsInfo& e1 = *Owner("E1").OverdrachtVorigBoekjaar();
    EXPECT_EQ(e1.Bedrag(), Cents(12025));
    ASSERT_NE(e1.Dagboek(), nullptr);
    EXPECT_EQ(e1.Dagboek()->Dagboek(), QStringLiteral("DVO"));
    // The line is dated by the active year's own carry-over date, not by the day of entry.
    EXPECT_EQ(e1.Datum(), Context.ActiveBoekjaar()->OVRDate());
    EXPECT_EQ(e1.Naam(), QStringLiteral("Eigenaar E1"));
    EXPECT_EQ(e1.Mededeling(), QStringLiteral("Manuele ingave saldo werkkapitaal"));
    EXPECT_EQ(e1.Info(), QStringLiteral("Ingave werkkapitaal bij opening boekjaar"));
    EXPECT_EQ(e1.TypeVerrichting(), tOverdracht);

    invoer.SaldoSpaar = QStringLiteral("2.500,00");
    // The same input is saved again with only the savings changed. E1 already holds 120,25 by now,
    // and the payment flag of the first save is still up, so the checks below look at single
    // flags.
    SaveOpeningBoekjaar(Context, invoer);
    const TVerrichting& spaar = Context.SpaarRekening().OverdrachtVorigBoekjaar();
    EXPECT_EQ(spaar.Bedrag(), Cents(250000));
    EXPECT_EQ(spaar.Mededeling(), QStringLiteral("Manuele Ingave Saldo Spaarrekening"));
    EXPECT_EQ(spaar.Referentie(), QStringLiteral("n.v.t."));
    EXPECT_EQ(spaar.BoekDatum(), Context.ActiveBoekjaar()->OVRDate());
    EXPECT_EQ(spaar.TypeVerrichting(), tManueel);
    EXPECT_TRUE(Context.SaveOptions().Contains(soSpaarrekening));
    EXPECT_FALSE(Context.SaveOptions().Contains(soZichtRekening));
}

TEST_F(OpeningBoekjaar, TheFormSumsTheOwnersAndStoresUnlessCancelled) {
    Show();
    EXPECT_EQ(Form->generalLabelTitle->text(), QStringLiteral("Aanmaken Eerste Boekjaar"));
    // Three owners and the heading row.
    ASSERT_EQ(Form->StringGrid->RowCount(), 4);
    EXPECT_EQ(Form->StringGrid->Cells(1, 1), QStringLiteral("E1"));
    EXPECT_EQ(Form->StringGrid->Cells(3, RowOf("E2")), BedragToCurrStr(Cents(7500)));
    EXPECT_EQ(Form->edSaldoZicht->text(), BedragToCurrStr(Cents(100000)));
    Form->StringGrid->SetCells(3, RowOf("E1"), QStringLiteral("100"));
    Form->StringGrid->SetCells(3, RowOf("E2"), QStringLiteral("250,50"));
    Form->StringGrid->SetCells(3, RowOf("E3"), QStringLiteral("-50"));
    // 100 + 250,50 - 50 puts 300,50 in the current account's edit in place of 1.000,00. This
    // changes the form only; the context follows on confirming.
    Form->spdBtn_SumClick();
    EXPECT_EQ(Form->edSaldoZicht->text(), BedragToCurrStr(Cents(30050)));

    // Entering an account edit shows the plain number; "-" on leaving it is 0.
    Form->edSaldoSpaar->setFocus();
    // The focus change arrives as an event, and the edit swaps its text on entering. The formatted
    // zero becomes an empty text here.
    QCoreApplication::processEvents();
    EXPECT_EQ(Form->edSaldoSpaar->text(), QString());
    Form->edSaldoSpaar->setText(QStringLiteral("-"));
    QTest::keyClick(Form->edSaldoSpaar, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(Form->edSaldoSpaar->text(), BedragToCurrStr(Currency()));

    // Down on the last row adds none.
    Form->StringGrid->setFocus();
    // Row 3 holds the last owner, where a grid that grows on the Down key would add a fifth row.
    Form->StringGrid->SetRow(3);
    QTest::keyClick(Form->StringGrid, Qt::Key_Down);
    EXPECT_EQ(Form->StringGrid->RowCount(), 4);

    // Confirming stores the summed current account and the typed owner amounts together, negative
    // ones included.
    Form->BitBtnBekrachtigen->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Context.ZichtRekening().OverdrachtVorigBoekjaar().Bedrag(), Cents(30050));
    EXPECT_EQ(Owner("E2").OverdrachtVorigBoekjaar()->Bedrag(), Cents(25050));
    EXPECT_EQ(Owner("E3").OverdrachtVorigBoekjaar()->Bedrag(), Cents(-5000));

    Show();
    SaveShot(Container, QStringLiteral("year28b-opening"));
    // The second form starts from the stored values. After cancelling, E1 must still have the
    // 100,00 confirmed before and not 999.
    Form->StringGrid->SetCells(3, RowOf("E1"), QStringLiteral("999"));
    Form->BitBtnAnnuleren->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Owner("E1").OverdrachtVorigBoekjaar()->Bedrag(), Cents(10000));
}

TEST_F(OpeningBoekjaar, AnAssociationWithoutOwnersShowsOneEmptyRowThatIsSkipped) {
    // Clearing has to come before Show, as the form builds its rows from the owners present then.
    Context.Eigenaars().Clear();
    Show();
    ASSERT_EQ(Form->StringGrid->RowCount(), 2);
    EXPECT_EQ(Form->StringGrid->Cells(1, 1), QString());
    Form->BitBtnBekrachtigen->click();
    QCoreApplication::processEvents();
    // The row without an ID is no entry, so confirming leaves the payment overview unflagged.
    EXPECT_FALSE(Context.SaveOptions().Contains(soBetalingsOverzicht));
}
} // namespace
