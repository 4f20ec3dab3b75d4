/*
 * Checks how edits in the invoice grid reach the bookings behind its rows, and which cells refuse
 * an edit. The fixture adds three bookings of 100,00 and then shows a docked form over them, so a
 * test changes cells and afterwards reads the same booking objects. A row is taken into its
 * booking when it is left with Down, when Return or the end of edit mode closes the editing, or
 * when the form closes. One test skips the form's editing and calls the row store directly on
 * bookings of its own. Answers to message boxes are queued in Script before the key or call that
 * raises them.
 */
#include "Form_Facturen.h"
#include "ModalWindow.h"
#include "Money.h"
#include "Unit_FacturenRows.h"
#include "register_forms_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace {
using TPrive = TPrivateKostVerdeling;

// Classes "Algemeen", "Lift", "Tuin" (and "Privé"); owners E1 and E2; three bookings of
// 100,00: F1 over the three classes at four decimals, F2 wholly on E1, F3 on E1 and E2.
class InvoiceGrid : public RegisterFormsFixture {
protected:
    TDockHost Host;
    QPointer<TFormFacturen> Form; // a closed docked form deletes itself
    // Bookings behind grid rows 1 and 2, as long as no carried-over booking is shown above them.
    TFactuur* F1 = nullptr;
    TFactuur* F2 = nullptr;

    void SetUp() override {
        RegisterFormsFixture::SetUp();
        AddLiftTuinAndTwoOwners();
        F1 = AddBooking("F20250001", {Eur("33.3333"), Eur("33.3333"), Eur("33.3334")}, {});
        F2 = AddBooking("F20250002", {Currency(), Currency(), Currency()}, {{"E1", Eur("100")}});
        AddBooking("F20250003", {Eur("50"), Currency(), Currency()}, {{"E1", Eur("30")}, {"E2", Eur("20")}});
        // The form comes after the bookings, so its grid has them from the first showing.
        Form = new TFormFacturen();
        Form->ShowDocked(&Host.Container);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host.Container));
    }
    void TearDown() override {
        // A test may already have closed the form; the QPointer is then null and the delete does
        // nothing. Otherwise the form goes before the fixture's own teardown.
        delete Form;
        RegisterFormsFixture::TearDown();
    }
    // The total is fixed at 100, so the class amounts and private amounts passed in should add up
    // to it: 50 + 30 + 20 for F20250003.
    TFactuur* AddBooking(const QString& AID, std::vector<Currency> AKost, const TPrive& APrive) {
        TFactuur* f = AddInvoice(AID, QStringLiteral("2"));
        f->SetFactuurBedrag(Eur("100"));
        f->KostVerdeling() = std::move(AKost);
        f->PrivateKostverdeling() = APrive;
        return f;
    }
    TStringGrid* Grid() const { return Form->StringGrid; }
    // Grid column of a class counted from 0: 0 is Algemeen, 1 Lift, 2 Tuin.
    int Col(int AClass) const { return FacturenGrid::cColKlasse1 + AClass; }
    // Makes a cell current and runs the event loop until its editor is open, or returns at once
    // when the cell cannot be edited. Without the wait, the next step could run before the editor
    // exists.
    void Go(int ACol, int ARow) {
        ASSERT_TRUE(Grid()->SetCurrentCell(ACol, ARow));
        Grid()->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([this] {
            return Grid()->EditorMode() || !Form->GridCellEditable(Grid()->Col(), Grid()->Row());
        })) << "the editor of an editable cell did not open";
    }
};
} // namespace

TEST_F(InvoiceGrid, RowStoreTakesThePriveCellAgainstTheBookingsPrivatePart) {
    const TPrive none;
    const TPrive one = {{"E1", Eur("40")}};
    const TPrive several = {{"E1", Eur("30")}, {"E2", Eur("10")}};
    const std::vector<Currency> kost = {Eur("60"), Currency()};
    const std::vector<Currency> zero = {Currency(), Currency()};
    const std::vector<Currency> typed = {Eur("25"), Eur("5")};
    // Kost and After are the amounts expected after the store; only Before is a starting value,
    // next to class amounts that start as kost in every case.
    const struct {
        const char* Prive;
        TPrive Before;
        std::vector<Currency> Kost;
        TPrive After;
    } cases[] = {
        {"E2", none, zero, {{"E2", Eur("100")}}}, // the whole amount on the owner
        {" E2 ", one, kost, {{"E2", Eur("40")}}}, // the one owner's amount moves
        {"E2", several, kost, several},           // several owners stay
        {"X9", one, kost, one},                   // no such owner: nothing changes
        {"<+++>", several, typed, several},       // the class cells are taken, the split stays
        {"", one, typed, none},                   // the class cells are taken, no private part
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Prive);
        TFactuur f;
        f.SetFactuurBedrag(Eur("100"));
        // Every case starts from 60 and 0 while the cells say 25,00 and 5,00, so the result tells
        // whether the class cells were taken (25 and 5), ignored (60 and 0) or cleared (0 and 0).
        f.KostVerdeling() = kost;
        f.PrivateKostverdeling() = c.Before;
        StoreInvoiceRow(f, {"25,00", "5,00"}, QString::fromLatin1(c.Prive), Context.Eigenaars());
        EXPECT_EQ(f.KostVerdeling(), c.Kost);
        EXPECT_EQ(f.PrivateKostverdeling(), c.After);
    }
}

// Follows one row through typing, the letter keys and two ways of storing it, and compares the
// booking at four decimals while the cells show two.
TEST_F(InvoiceGrid, ClassCellsTypedAndLetterKeysKeepUntouchedFourDecimals) {
    EXPECT_EQ(Grid()->Cells(Col(1), 2), QString()) << "a class amount of 0 shows empty";
    // F20250003 is split over E1 and E2, so the name column right of Privé shows a fixed text in
    // place of one owner's name.
    EXPECT_EQ(Grid()->Cells(Form->FPrivateColNr + 1, 3), "Meerdere Privatieve Eigenaars");
    Form->SetStringGridInEditMode(true);
    ASSERT_TRUE(Form->StringGridInEditMode());
    // Only "Privé" of a privately booked row can be edited.
    EXPECT_FALSE(Form->GridCellEditable(Col(0), 2));
    EXPECT_TRUE(Form->GridCellEditable(Form->FPrivateColNr, 2));
    EXPECT_FALSE(Form->GridCellEditable(FacturenGrid::cColTotaal, 1));

    Go(Col(1), 1);
    Grid()->SetEditorMode(false);
    Grid()->SetCells(Col(1), 1, QStringLiteral("40"));
    Go(Col(2), 1);
    // The sum is 33,33 + 40,00 + 33,33 = 106,66. Adding the booking's own amounts, 33.3333 + 40 +
    // 33.3334 = 106.6667, would show 106,67.
    EXPECT_EQ(Grid()->Cells(Form->FPrivateColNr + 2, 1), "106,66") << "Som adds the cells as they show";
    // Leaving the row stores it.
    QTest::keyClick(Grid(), Qt::Key_Down);
    ASSERT_EQ(Grid()->Row(), 2);
    // Only Lift was changed. Reading the other two cells back as shown would have cut them to
    // 33.33.
    EXPECT_EQ(F1->KostVerdeling(), (std::vector<Currency>{Eur("33.3333"), Eur("40"), Eur("33.3334")}));
    EXPECT_TRUE(Context.SaveOptions().Contains(soFacturen));

    // "B" on Tuin puts the whole amount there; "A" on Lift shares it with the filled Tuin.
    Go(Col(2), 1);
    QTest::keyClick(Grid(), Qt::Key_B);
    EXPECT_EQ(Form->StringGrid->RowTexts(1).mid(Col(0), 3), QStringList({"", "", "100,00"}));
    Go(Col(1), 1);
    // Fixes the form's random choice of a cell, so the outcome of the sharing cannot vary between
    // runs.
    Form->RandomCell = [](int) { return 0; };
    QTest::keyClick(Grid(), Qt::Key_A);
    EXPECT_EQ(Form->StringGrid->RowTexts(1).mid(Col(0), 3), QStringList({"", "50,00", "50,00"}));
    // Ending edit mode stores the row as well, without the current cell leaving it.
    Form->SetStringGridInEditMode(false);
    EXPECT_EQ(F1->KostVerdeling(), (std::vector<Currency>{Currency(), Eur("50"), Eur("50")}));
}

// Walks the Privé cell through an unknown owner, a known one and an empty text, then repeats the
// unknown owner while closing the form. The count of requests runs on through the test, so it also
// shows which steps raised no message.
TEST_F(InvoiceGrid, PriveCellNamesAnOwnerOrIsRefused) {
    Form->SetStringGridInEditMode(true);
    const int prive = Form->FPrivateColNr;
    Go(prive, 1);
    Grid()->SetEditorMode(false);
    Grid()->SetCells(prive, 1, QStringLiteral("ZZ"));
    // Queued beforehand, because the message comes up inside the key press.
    Script.Answer(mrClose);
    QTest::keyClick(Grid(), Qt::Key_Down);
    ASSERT_EQ(Script.Requests().size(), 1);
    EXPECT_EQ(Script.Requests()[0].Text, "Eigenaar \"ZZ\" bestaat niet.");
    EXPECT_EQ(Grid()->Row(), 1) << "the row is kept until the cell is put right";
    EXPECT_EQ(F1->PrivateKostverdeling().size(), 0);

    Grid()->SetEditorMode(false);
    Grid()->SetCells(prive, 1, QStringLiteral("E2"));
    QTest::keyClick(Grid(), Qt::Key_Return);
    // The whole 100 moves to E2 and the class amounts become 0, so the booking is not distributed
    // twice.
    EXPECT_EQ(F1->PrivateKostverdeling(), (TPrive{{"E2", Eur("100")}}));
    EXPECT_EQ(F1->KostVerdeling(), (std::vector<Currency>{Currency(), Currency(), Currency()}));
    EXPECT_EQ(Grid()->Cells(prive + 1, 1), "Bert Claes");
    EXPECT_EQ(Grid()->Cells(prive + 2, 1), "100,00");

    // Emptying the cell of a privately booked row leaves nothing distributed.
    Form->SetStringGridInEditMode(true);
    // Return ended edit mode in the step before, which is why it had to be switched on again for
    // this row.
    Go(prive, 2);
    Grid()->SetEditorMode(false);
    Grid()->SetCells(prive, 2, QString());
    QTest::keyClick(Grid(), Qt::Key_Return);
    EXPECT_TRUE(F2->PrivateKostverdeling().isEmpty());
    EXPECT_EQ(F2->TotalKostVerdeelSleutels(), Currency());
    EXPECT_EQ(Grid()->Cells(prive + 2, 2), "0,00");
    // Still the one message from "ZZ": an empty cell is accepted, unlike an unknown owner.
    EXPECT_EQ(Script.Requests().size(), 1);

    // Closing the form with an unknown owner in the cell is refused with the same message.
    Form->SetStringGridInEditMode(true);
    Go(prive, 1);
    Grid()->SetEditorMode(false);
    Grid()->SetCells(prive, 1, QStringLiteral("QQ"));
    Script.Answer(mrClose);
    EXPECT_FALSE(Form->close());
    ASSERT_EQ(Script.Requests().size(), 2);
    EXPECT_EQ(Script.Requests()[1].Text, "Eigenaar \"QQ\" bestaat niet.");
    // The refused close leaves the current cell on Privé, where the text can be corrected.
    EXPECT_EQ(Grid()->Col(), prive);
    Grid()->SetEditorMode(false);
    Grid()->SetCells(prive, 1, QStringLiteral("E1"));
    // The accepted close stores the row too. The form may be gone after this, so the last check
    // reads only the booking.
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(F1->PrivateKostverdeling(), (TPrive{{"E1", Eur("100")}}));
}

TEST_F(InvoiceGrid, CarriedOverBookingsAreShownFirstAndNeverEdited) {
    auto carried = std::make_unique<TFactuur>();
    carried->SetFactuurID(QStringLiteral("F20240009"));
    carried->SetLeverancierID(QStringLiteral("2"));
    carried->SetFactuurBedrag(Eur("12"));
    carried->KostVerdeling() = {Eur("12"), Currency(), Currency()};
    carried->SetOverdrachtFactuur(true);
    // The number is copied first, since the call below moves the booking away and the order in
    // which its arguments are evaluated is not fixed.
    const QString id = carried->FactuurID();
    Context.Facturen().OverdrachtFacturen().AddObject(id, std::move(carried));
    // Ticking the box brings the carried-over booking in as row 1 and shifts F20250001 to row 2.
    Form->cbOverdracht->setChecked(true);
    ASSERT_EQ(Grid()->Cells(FacturenGrid::cColID, 1), "F20240009");
    EXPECT_EQ(Grid()->Cells(FacturenGrid::cColID, 2), "F20250001");
    Form->SetStringGridInEditMode(true);
    EXPECT_FALSE(Form->GridCellEditable(Col(0), 1));
    EXPECT_FALSE(Form->GridCellEditable(Form->FPrivateColNr, 1));
    ASSERT_TRUE(Grid()->SetCurrentCell(Col(0), 2));
    EXPECT_FALSE(Grid()->SetCurrentCell(Col(0), 1)) << "a carried-over row cannot be selected while editing";
    SaveShot(Host.Container, QStringLiteral("inv21b-facturen-overdracht"));
    Form->SetStringGridInEditMode(false);
    // The carried-over amount is still 12 after edit mode was switched on and off.
    EXPECT_EQ(Context.Facturen().OverdrachtFacturen().Objects(0)->GetBedrag(0), Eur("12"));
}

TEST_F(InvoiceGrid, OwnerPickerInThePriveTitlePutsTheWholeAmountOnTheChosenOwner) {
    EXPECT_FALSE(Form->SpdBtnEigenaar->isEnabled());
    // A stand-in for the owners form in its select mode, answering "E2".
    Form->SetEigenaarsFormClass([](QWidget* AOwner) -> TFormBaseParent* {
        auto* picker = new TFormBaseParent(AOwner);
        picker->StringGrid->SetColCount(3);
        picker->StringGrid->SetRowCount(2);
        // Row 1 is the only data row, with the owner's ID in column 1 and the name in column 2.
        picker->StringGrid->SetRowTexts(1, {"1", "E2", "Bert Claes"});
        return picker;
    });
    Form->SetStringGridInEditMode(true);
    EXPECT_TRUE(Form->SpdBtnEigenaar->isEnabled());
    // The amounts are shown whole, so "Privé" lies right of a narrow screen: scrolled to.
    Grid()->horizontalScrollBar()->setValue(Grid()->horizontalScrollBar()->maximum());
    // Lets the scroll take effect before the positions of title and button are compared.
    QApplication::processEvents();
    const QRect title = Grid()->CellRect(Form->FPrivateColNr, 0);
    EXPECT_TRUE(title.contains(Form->SpdBtnEigenaar->geometry().center()))
        << "the button sits in the Privé title";
    Go(Col(0), 1);
    // The click opens the picker as a modal window; the second function acts on that window by
    // choosing row 1 and accepting.
    AnswerModal<TFormBaseParent>([&] { Form->SpdBtnEigenaar->click(); },
                                 [](TFormBaseParent* picker) {
                                     picker->FRow = 1;
                                     picker->accept();
                                 });
    const TPrive before = F1->PrivateKostverdeling();
    // The pick empties the class cells, as the whole 100,00 now stands under Privé.
    EXPECT_EQ(Grid()->RowTexts(1).mid(Col(0), 3), QStringList({"", "", ""}));
    EXPECT_EQ(Grid()->Cells(Form->FPrivateColNr, 1), "E2");
    EXPECT_EQ(Grid()->Cells(Form->FPrivateColNr + 1, 1), "Bert Claes");
    EXPECT_EQ(Grid()->Cells(Form->FPrivateColNr + 2, 1), "100,00");
    // The booking takes the pick when the row is taken in, so that Escape can still undo it.
    EXPECT_EQ(F1->PrivateKostverdeling(), before);
    SaveShot(Host.Container, QStringLiteral("inv21b-facturen-edit"));
    QTest::keyClick(Grid(), Qt::Key_Return);
    EXPECT_FALSE(Form->StringGridInEditMode());
    EXPECT_FALSE(Form->SpdBtnEigenaar->isEnabled());
    Form->SaveDataToMemory();
    EXPECT_EQ(F1->PrivateKostverdeling(), (TPrive{{"E2", Eur("100")}}));
    EXPECT_EQ(F1->TotalKostVerdeelSleutels(), Currency());
    EXPECT_TRUE(Context.SaveOptions().Contains(soFacturen));
}
