#include "Form_Facturen.h"
#include "Form_FactuurIngave.h"
#include "Money.h"
#include "Unit_FacturenRows.h"
#include "Unit_MAR.h"
#include "register_forms_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {
// Classes "Algemeen", "Lift", "Tuin" (and "Privé"). Shown with the carried-over booking:
//   row 1  O20240005  carried over
//   row 2  F20250001  FA, not the newest of its journal
//   row 3  F20250002  FA, the newest (counter 2), reconciled in AReconciled
//   row 4  C20250001  KA, the newest (counter 1)
// each with its own four-decimal amounts, so a row read against the wrong booking shows.
class InvoiceDelete : public RegisterFormsFixture {
protected:
    TDockHost Host;
    QPointer<TFormFacturen> Form;

    void Build(bool AReconciled) {
        AddLiftTuinAndTwoOwners();
        auto carried = std::make_unique<TFactuur>();
        carried->SetFactuurID(QStringLiteral("O20240005"));
        carried->SetOverdrachtFactuur(true);
        carried->SetFactuurBedrag(Eur("7"));
        carried->KostVerdeling() = {Eur("7"), Currency(), Currency()};
        Context.Facturen().OverdrachtFacturen().AddObject(QStringLiteral("O20240005"), std::move(carried));
        Booking("F20250001", "FA", {"10.1111", "20.2222", "30.3333"});
        Booking("F20250002", "FA", {"1.2345", "2.3456", "3.4567"})->SetAfpunting(AReconciled ? 2 : 0);
        Booking("C20250001", "KA", {"-4.4444", "-5.5555", "-6.6666"});
        Context.Facturen().SetNumInvoices(2);
        Context.Facturen().SetNumCreditNotes(1);
        Form = new TFormFacturen();
        Form->ShowDocked(&Host.Container);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host.Container));
        Form->cbOverdracht->setChecked(true);
    }
    void TearDown() override {
        delete Form;
        RegisterFormsFixture::TearDown();
    }
    TFactuur* Booking(const char* AID, const char* AJournal, std::vector<const char*> AAmounts) {
        TFactuur* f = AddInvoice(QString::fromLatin1(AID), QStringLiteral("2"));
        f->SetDagboek(Context.Dagboeken().FindDagBoek(QString::fromLatin1(AJournal)));
        f->SetInvoerDatum(EncodeDate(2025, 3, 1));
        Currency total;
        for (const char* a : AAmounts) {
            f->KostVerdeling().push_back(Eur(a));
            total += Eur(a);
        }
        f->SetFactuurBedrag(total);
        return f;
    }
    TStringGrid* Grid() const { return Form->StringGrid; }
    // Every row's texts, its booking's number and that booking's class amounts.
    QStringList State() const {
        QStringList out;
        for (int r = 0; r < Grid()->RowCount(); ++r) {
            const TFactuur* f = Form->InvoiceOfRow(r);
            QStringList amounts;
            for (Currency c : f ? f->KostVerdeling() : std::vector<Currency>()) {
                amounts << c.ToPlainString();
            }
            out << Grid()->RowTexts(r).join('|') + QStringLiteral(" -> ") +
                       (f ? f->FactuurID() : QStringLiteral("-")) + QLatin1Char(' ') + amounts.join(',');
        }
        return out;
    }
    // The save takes the current row back into its booking, as the central save does.
    void Save() { Form->SaveDataToMemory(); }
};
} // namespace

// A refused delete leaves grid, map and bookings as they were, also after the save: a
// reconciled booking is refused with its message before any question; a carried-over
// booking and one that is not the newest of its journal have the button off, and the
// delete reached in another way (the base form's own) is refused all the same.
TEST_F(InvoiceDelete, RefusalOfEachKindLeavesGridMapAndBookingsAsTheyWere) {
    Build(true);
    const QStringList before = State();
    ASSERT_EQ(Grid()->Cells(FacturenGrid::cColID, 3), "F20250002");
    const struct {
        const char* Name;
        int Row;
        bool ButtonOn;
        QStringList Asked;
    } cases[] = {
        {"reconciled", 3, true, {"Transactie is afgepunt - kan niet worden verwijdered"}},
        {"not the newest", 2, false, {"Transactie \"F20250001\" verwijderen?"}},
        {"carried over", 1, false, {"Transactie \"O20240005\" verwijderen?"}},
    };
    for (const auto& c : cases) {
        Grid()->SetRow(c.Row);
        Form->LoadExtraData(c.Row);
        EXPECT_EQ(Form->spdbtn_Delete->isEnabled(), c.ButtonOn) << c.Name;
        Script.Answer(mrYes);
        if (c.ButtonOn) {
            Form->spdbtn_Delete->click();
        } else {
            Form->spdbtn_DeleteClick();
        }
        EXPECT_EQ(Asked(), c.Asked) << c.Name;
        Script.Clear();
        EXPECT_EQ(Grid()->Row(), c.Row) << c.Name;
        Save();
        EXPECT_EQ(State(), before) << c.Name;
        EXPECT_EQ(Context.Facturen().Count(), 3) << c.Name;
    }
    EXPECT_EQ(Context.Facturen().NumInvoices(), 2);
    EXPECT_FALSE(Context.SaveOptions().Contains(soFacturen));
}

// The newest booking of its journal goes; the rows below move up with their bookings,
// and the save writes nothing of one booking into another.
TEST_F(InvoiceDelete, DeletedRowTakesItsBookingAlongAndTheRowsBelowKeepTheirs) {
    Build(false);
    QStringList expected = State();
    Grid()->SetRow(3);
    Form->LoadExtraData(3);
    ASSERT_TRUE(Form->spdbtn_Delete->isEnabled());
    Script.Answer(mrYes);
    Form->spdbtn_Delete->click();
    EXPECT_EQ(Asked(), QStringList{"Transactie \"F20250002\" verwijderen?"});
    EXPECT_EQ(Context.Facturen().Invoice(QStringLiteral("F20250002")), nullptr);
    EXPECT_EQ(Context.Facturen().NumInvoices(), 1);
    Save();
    expected.removeAt(3);
    expected[3].replace(0, 1, QStringLiteral("3")); // the row number follows the row
    EXPECT_EQ(State(), expected);
    EXPECT_TRUE(Form->lblSummary->text().startsWith(QStringLiteral("Aantal Facturen: 2")))
        << Form->lblSummary->text().toStdString();
}

namespace {
// A stored numbering with a gap: counter 9 while F20250011 (reconciled) and F20250012
// are held, as an older year's data may be.
class InvoiceCounter : public InvoiceDelete {
protected:
    TRecordingWrites Writes;
    void SetUp() override {
        InvoiceDelete::SetUp();
        Context.SetWorkbookWrites(&Writes);
        AddLiftTuinAndTwoOwners();
        Context.MARList().AddObject(
            QStringLiteral("610000"),
            std::make_unique<TMAR>(QStringLiteral("610000"), QStringLiteral("Onderhoud")));
        Booking("F20250011", "FA", {"100", "0", "0"})->SetAfpunting(2);
        Booking("F20250012", "FA", {"50", "0", "0"});
        Context.Facturen().SetNumInvoices(9);
        Form = new TFormFacturen();
        Form->ShowDocked(&Host.Container);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host.Container));
    }
    int RowOf(const QString& AID) const {
        for (int r = 1; r < Grid()->RowCount(); ++r) {
            if (Grid()->Cells(FacturenGrid::cColID, r) == AID) {
                return r;
            }
        }
        return -1;
    }
};
} // namespace

// Three bookings entered in one run pass over the numbers held; the counter ends on the
// last number used, so the newest booking is the one that can go, the old one cannot.
// "Bekrachtigen" is pressed with the fields as the last "Toevoegen" left them.
TEST_F(InvoiceCounter, CounterFollowsTheNumbersUsedPastAGap) {
    QStringList numbers;
    Form->RunIngaveDialog = [&](TForm_FactuurIngave& D) {
        D.show();
        for (int i = 0; i < 3; ++i) {
            numbers << D.edNr->text();
            D.SetLeverancierID(QStringLiteral("2"));
            D.ed_Omschrijving->setText(QStringLiteral("Onderhoud"));
            D.cb_Boekingen->setEditText(QStringLiteral("610000"));
            D.ed_Factuurbedrag->setFocus();
            QApplication::processEvents();
            D.ed_Factuurbedrag->setText(QStringLiteral("25"));
            D.cb_KostKlasse->setFocus();
            D.cb_KostKlasse->setCurrentIndex(0);
            QApplication::processEvents();
            D.BitBtnNieuwFactuur->click();
        }
        // The fields still hold the last booking, as "Toevoegen" leaves them.
        Script.Answer(mrYes);
        D.BitBtnBekrachtigen->click();
        return D.result() == QDialog::Accepted ? mrOk : mrCancel;
    };
    Form->btnNieuw->click();
    EXPECT_EQ(Asked(), QStringList{"De 3 aangemaakte transacties bekrachtigen?"});
    Script.Clear();
    EXPECT_EQ(numbers, (QStringList{"F20250010", "F20250013", "F20250014"}));
    EXPECT_EQ(Context.Facturen().NumInvoices(), 14);
    for (auto [id, deletable] : {std::pair{"F20250014", true}, {"F20250013", false}, {"F20250011", false}}) {
        const int row = RowOf(QString::fromLatin1(id));
        ASSERT_GT(row, 0) << id;
        Grid()->SetRow(row);
        Form->LoadExtraData(row);
        EXPECT_EQ(Form->spdbtn_Delete->isEnabled(), deletable) << id;
    }
    Grid()->SetRow(RowOf(QStringLiteral("F20250014")));
    Form->LoadExtraData(Grid()->Row());
    Script.Answer(mrYes);
    Form->spdbtn_Delete->click();
    EXPECT_EQ(Context.Facturen().NumInvoices(), 13);
    const int row13 = RowOf(QStringLiteral("F20250013"));
    Grid()->SetRow(row13);
    Form->LoadExtraData(row13);
    EXPECT_TRUE(Form->spdbtn_Delete->isEnabled());
}
