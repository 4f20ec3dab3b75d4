/*
 * Tests the register of lots from two sides: the functions that turn a lot into a row of texts and
 * back, and the docked form, driven by keys, clicks and cell moves. The tests share the fixture's
 * Context, with lots A1, B2 and C3 and the variable classes Lift, Verwarming and Tuin, and prepare
 * it before the form is docked. In the form a cell is checked when the cursor tries to leave it,
 * and a row is stored in its lot when the cursor goes to another row. Messages go to a scripted
 * service, created before the form.
 */
#include "Form_Kavels.h"
#include "Form_Kostcategorie.h"
#include "Unit_Dagboeken.h"
#include "Unit_DateField.h"
#include "Unit_Helpers.h"
#include "Unit_KavelsRows.h"
#include "Unit_MessageService.h"
#include "Unit_ModelContext.h"
#include "registers_fixture.h"
#include "registers_forms.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QTest>
#include <QToolButton>

using namespace KavelsGrid;

namespace {
class Kavels : public RegistersFixture {};
} // namespace

TEST_F(Kavels, SumFlagsFollowTheExpectedTotal) {
    // The sums are signed 64-bit numbers and the expected total is an unsigned 32-bit one, so the
    // table holds negative sums too: -5 against 1000 must be flagged and not wrap round to a large
    // positive number.
    const struct {
        int64_t Sum;
        uint32_t Quotiteit;
        bool Previous, Flag;
    } cases[] = {
        {1000, 1000, true, false}, {999, 1000, false, true},
        {-1, 0, false, false},     {5, 0, true, true}, // without an expected total the flag stays as it was
        {-5, 1000, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SumFlag(c.Sum, c.Quotiteit, c.Previous), c.Flag) << c.Sum << "/" << c.Quotiteit;
    }
}

TEST_F(Kavels, RowsReadAndWrittenAndCellChecks) {
    TKavel* a1 = Context.Kavels().Kavel("A1");
    // A key of 0 is shown as an empty text, as with Tuin in column 8 for A1. The 10 matches the
    // number of texts in the row: three class keys start at column 6 and the date closes it.
    const QStringList row = KavelRowTexts(*a1, Context.Eigenaars(), 10);
    EXPECT_EQ(row, (QStringList{"", "A1", "Kavel", "500", "E1", "Anna Peeters", "60", "10", "", ""}));
    QStringList edited = row;
    // The blanks around the type and before the owner ID must be trimmed on storing, because the
    // lot has to end up with "Garage" and "E2" exactly.
    edited[cColType] = " Garage ";
    edited[cColSleutel] = "450";
    edited[cColKK1 + 1] = "x"; // not a whole number: 0
    edited[cColEigenaarID] = " E2";
    // cColKK1 + 2 is the last class column, just before the date. Lift's 60 was not edited and
    // comes back unchanged, and the empty Tuin cell is read as 0, which gives 450,60,0,0.
    StoreKavelRow(*a1, edited, cColKK1 + 2);
    EXPECT_EQ(LotKeys("A1"), "450,60,0,0");
    EXPECT_EQ(a1->Rubriek(), "Garage");
    EXPECT_EQ(a1->EigenaarID(), "E2");

    // The key is judged as a number and not as text: "000" fails just like "0", while "010" passes
    // as a number other than zero. An empty cell passes too.
    EXPECT_EQ(KavelCellError(cColSleutel, "0", Context.Eigenaars()),
              "Error: VerdeelSleutel is niet ingevuld!");
    EXPECT_EQ(KavelCellError(cColSleutel, "000", Context.Eigenaars()),
              KavelCellError(cColSleutel, "0", Context.Eigenaars()));
    EXPECT_EQ(KavelCellError(cColSleutel, "", Context.Eigenaars()), "");
    EXPECT_EQ(KavelCellError(cColSleutel, "010", Context.Eigenaars()), "");
    EXPECT_EQ(KavelCellError(cColEigenaarID, "E9", Context.Eigenaars()),
              "Error: Eigenaar_ID [E9] is niet gekend!");
    EXPECT_EQ(KavelCellError(cColEigenaarID, "E2", Context.Eigenaars()), "");

    // Renaming changes the list's key and the lot's own ID together and keeps the same lot object,
    // so the pointer a1 stays usable. The lookup ignores case: "a1bis" finds "A1bis".
    RenameKavel(Context.Kavels(), *a1, "A1bis");
    EXPECT_EQ(Context.Kavels().Kavel("a1bis"), a1);
    EXPECT_NO_THROW(CheckKavelIDs(Context.Kavels()));
    // SetKavelID changes the lot alone and leaves the list with the old key. The check then
    // reports the list's key first and the lot's own ID second.
    a1->SetKavelID("Z");
    EXPECT_THROW(
        {
            try {
                // The message is compared in the inner catch, which then throws again because
                // EXPECT_THROW must see the exception leave the block.
                CheckKavelIDs(Context.Kavels());
            } catch (const EMervaloError& e) {
                EXPECT_EQ(e.Message(), "Error 713: Kavel ID Discrepancy [A1bis - Z]");
                throw;
            }
        },
        EMervaloError);
}

TEST_F(Kavels, CategoriesBecomeAPlan) {
    const QStringList old = {"Lift", "Verwarming", "Tuin"};
    // A pair holds the new title and the former one, with "-" for a category that had none. Bron
    // is the position of the former title in the old list, found without regard to case: "TUIN"
    // gives 2. The class takes over the expected total of its source, here 50, while Dak gets Bron
    // -1 and starts at 0.
    const TKostKlassenPlan plan = KavelsPlanFromCategories(
        old, {{"Tuin", "TUIN"}, {"Ascenseur", "Lift"}, {"Dak", "-"}}, Context.KostKlassen());
    ASSERT_EQ(plan.Klassen.size(), 3u);
    EXPECT_EQ(plan.AlgemeenQuotiteit, 1000u);
    EXPECT_EQ(plan.Klassen[0].Bron, 2);
    EXPECT_EQ(plan.Klassen[0].Quotiteit, 50u);
    EXPECT_EQ(plan.Klassen[1].Bron, 0);
    EXPECT_EQ(plan.Klassen[1].Quotiteit, 100u);
    EXPECT_EQ(plan.Klassen[2].Bron, -1);
    EXPECT_EQ(plan.Klassen[2].Quotiteit, 0u);

    // Unlike the search for a former title, this comparison does look at case, so "lift" for
    // "Lift" is a change. A category that is missing counts as one as well, and so do the same
    // titles in another order.
    EXPECT_FALSE(CategoriesChanged(old, {{"Lift", "Lift"}, {"Verwarming", "Verwarming"}, {"Tuin", "Tuin"}}));
    EXPECT_TRUE(CategoriesChanged(old, {{"Lift", "Lift"}, {"Verwarming", "Verwarming"}}));
    EXPECT_TRUE(CategoriesChanged(old, {{"lift", "Lift"}, {"Verwarming", "Verwarming"}, {"Tuin", "Tuin"}}));
    EXPECT_TRUE(CategoriesChanged(old, {{"Verwarming", "Verwarming"}, {"Lift", "Lift"}, {"Tuin", "Tuin"}}));
}

// The form, docked ------------------------------------------------------------------

TEST_F(Kavels, GridSumsAndTheirFlags) {
    // Set before the form is docked, so the flags read below come from loading the grid and not
    // from an edited cell.
    Context.KostKlassen().KostKlasse(1)->SetQuotiteit(1000); // Lift expects 1000, has 100
    TDockedForm<TFormKavels> d;
    TStringGrid* g = d.Grid();
    ASSERT_EQ(g->ColCount(), 10);
    EXPECT_EQ(g->Cells(1, 1), "Kavel_ID");
    EXPECT_EQ(g->Cells(6, 1), "Lift");
    EXPECT_EQ(g->Cells(9, 1), "Datum Aankoop");
    EXPECT_EQ(g->RowTexts(3),
              (QStringList{"2", "B2", "Garage", "300", "E2", "Bert Claes", "40", "", "30", ""}));
    // Row 0 holds the sums, row 1 the headers, and the lots start at row 2. The general keys 500 +
    // 300 + 200 meet the expected 1000, Lift's 60 + 40 gives 100 where 1000 is expected, and
    // Tuin's 30 + 20 meets its 50.
    EXPECT_EQ(g->Cells(3, 0), "1000");
    EXPECT_EQ(g->Cells(6, 0), "100");
    EXPECT_FALSE(d.Form->InvalidSum(3));
    EXPECT_TRUE(d.Form->InvalidSum(6));
    EXPECT_FALSE(d.Form->InvalidSum(7)); // Verwarming has no expected total
    EXPECT_FALSE(d.Form->InvalidSum(8));
}

TEST_F(Kavels, EditingKeysTypesAndOwners) {
    TScriptedMessageService script;
    TDockedForm<TFormKavels> d;
    TStringGrid* g = d.Grid();
    // Go tells whether the cursor really arrived, so a refused move shows as false. Return then
    // switches the grid to edit mode, which the typing below depends on.
    ASSERT_TRUE(d.Go(cColID, 2));
    d.Key(Qt::Key_Return);
    ASSERT_TRUE(d.Form->StringGridInEditMode());
    ASSERT_TRUE(d.Go(cColKK1 + 2, 2)); // A1, Tuin
    d.Type("a");                       // as the general key
    EXPECT_EQ(g->Cells(cColKK1 + 2, 2), "500");
    ASSERT_TRUE(d.Go(cColSleutel, 2));
    // 500 + 30 + 20: the key just typed for A1 plus the stored ones of B2 and C3, against an
    // expected total of 50.
    EXPECT_EQ(g->Cells(cColKK1 + 2, 0), "550"); // the sum follows when the key cell is left
    EXPECT_TRUE(d.Form->InvalidSum(cColKK1 + 2));
    d.Type("a"); // not in the general key itself
    EXPECT_EQ(g->Cells(cColSleutel, 2), "500");

    // A general key of 0 and an unknown owner keep the cursor where it is.
    g->SetCells(cColSleutel, 2, "0");
    // SetCells only puts the text in the cell; the check comes with the attempt to leave it. As
    // long as the text is wrong the cursor cannot go on, so a valid value has to be put back
    // before the next move.
    EXPECT_FALSE(d.Go(cColEigenaarID, 2));
    ASSERT_EQ(script.Requests().size(), 1);
    EXPECT_EQ(script.Requests()[0].Text, "Error: VerdeelSleutel is niet ingevuld!");
    g->SetCells(cColSleutel, 2, "500");
    ASSERT_TRUE(d.Go(cColEigenaarID, 2));
    g->SetCells(cColEigenaarID, 2, "E9");
    EXPECT_FALSE(d.Go(cColType, 2));
    EXPECT_EQ(script.Requests().last().Text, "Error: Eigenaar_ID [E9] is niet gekend!");
    g->SetCells(cColEigenaarID, 2, "E2");
    ASSERT_TRUE(d.Go(cColType, 2));
    // The name was not typed: it follows the owner ID once that cell is left with a known owner.
    EXPECT_EQ(g->Cells(cColEigenaar, 2), "Bert Claes");

    // A type typed that is new goes into the lot-types register.
    g->SetCells(cColType, 2, "Berging");
    // Going to row 3 stores row 2 in its lot, which is why A1 has the new type, owner E2 and the
    // 500 for Tuin from here on.
    ASSERT_TRUE(d.Go(cColType, 3));
    EXPECT_GE(Context.Rubrieken().FindIndex("Berging"), 0);
    EXPECT_TRUE(Context.SaveOptions().Contains(soRubrieken));
    EXPECT_EQ(Context.Kavels().Kavel("A1")->Rubriek(), "Berging");
    EXPECT_EQ(Context.Kavels().Kavel("A1")->EigenaarID(), "E2");
    EXPECT_EQ(LotKeys("A1"), "500,60,10,500");

    // Escape puts the cell back and leaves edit mode.
    ASSERT_TRUE(d.Go(cColSleutel, 3));
    d.Type("9");
    d.Key(Qt::Key_Escape);
    EXPECT_FALSE(d.Form->StringGridInEditMode());
    EXPECT_EQ(g->Cells(cColSleutel, 3), "300");
}

// Once the ID cell is changed it no longer names a lot in the list, so the row must be stored in
// the lot it was entered with, B2. The cursor first goes to another cell of the row and then to
// another row, to show that the old ID survives the first move. A count of 3 proves that the lot
// was renamed and no fourth one added.
TEST_F(Kavels, ChangingAnIDRenamesTheLotItWasEnteredWith) {
    TScriptedMessageService script;
    TDockedForm<TFormKavels> d;
    TStringGrid* g = d.Grid();
    ASSERT_TRUE(d.Go(cColID, 3));
    d.Key(Qt::Key_Return);
    ASSERT_TRUE(d.Form->StringGridInEditMode());
    d.Type("B2-new");
    EXPECT_EQ(g->Cells(cColID, 3), "B2-new");
    ASSERT_TRUE(d.Go(cColSleutel, 3)); // another cell of the same row
    ASSERT_TRUE(d.Go(cColSleutel, 4)); // another row
    EXPECT_EQ(Context.Kavels().Count(), 3);
    EXPECT_EQ(Context.Kavels().Kavel("B2"), nullptr);
    ASSERT_NE(Context.Kavels().Kavel("B2-new"), nullptr);
    EXPECT_EQ(LotKeys("B2-new"), "300,40,0,30");
    d.Close();
    EXPECT_TRUE(script.Requests().isEmpty()); // no "Error 713"
    EXPECT_TRUE(Context.SaveOptions().Contains(soKavels));
}

TEST_F(Kavels, RestructuringMovesColumnsKeysAndAmounts) {
    TScriptedMessageService script;
    TDockedForm<TFormKavels> d;
    TStringGrid* g = d.Grid();
    // Sort the grid on the general key, so rows and lots are in another order.
    d.Form->SortGridCol(cColSleutel, soAscending);
    // Ascending general keys put C3, with 200, in the first lot row although it is the last lot in
    // the list. Keys matched by position instead of by lot would end up with A1.
    ASSERT_EQ(g->Cells(cColID, 2), "C3");
    // The current row's keys are edited and its ID too, neither stored yet.
    ASSERT_TRUE(d.Go(cColID, 2));
    d.Key(Qt::Key_Return);
    g->SetCells(cColKK1 + 2, 2, "25");
    g->SetCells(cColID, 2, "C3x");
    // This function takes the place of the modal dialog: it edits the category list and returns
    // true for an accepted dialog. Rows 0 and 1 are the fixed classes, so row 2 is Lift. Two moves
    // bring it to row 4 and leave Verwarming at row 2, where Delete finds it.
    d.Form->RunCategorieDialog = [](TFormKostCategorie& ADialog) {
        // Lift renamed and moved last, Verwarming dropped, Dak new.
        int at = -1;
        TKostCategorieList& list = ADialog.List();
        list.Rename(2, "Ascenseur");
        list.MoveDown(2);
        list.MoveDown(3);
        // The new ModelContext has no invoices, so this Delete has no bookings to refuse on.
        list.Delete(2, ModelContext());
        list.New("Dak", at);
        return true;
    };
    // Verwarming has amounts: make it deletable first.
    for (const char* id : {"F1", "F2", "O1"}) {
        Context.Facturen().Invoice(id)->KostVerdeling()[2] = {};
    }
    d.Form->SpeedButton1Click();
    ASSERT_TRUE(script.Requests().isEmpty()) << script.Requests()[0].Text.toStdString();
    EXPECT_EQ(ClassNames(), (QStringList{"Algemeen", "Tuin", "Ascenseur", "Dak", "Privé"}));
    // Keys follow their class and not their column. A1 had 500,60,10,0: Tuin's 0 now comes first,
    // Lift's 60 follows as Ascenseur, Verwarming's 10 is dropped and Dak starts at 0. F1 goes the
    // same way, from 100,20,0,40 to 100,40,20,0.
    EXPECT_EQ(LotKeys("A1"), "500,0,60,0");
    EXPECT_EQ(LotKeys("B2"), "300,30,40,0");
    // The 25 typed in the unsaved row was taken along, but the lot still answers to its old ID.
    // The rename to C3x is seen after the form has closed.
    EXPECT_EQ(LotKeys("C3"), "200,25,0,0"); // as its row showed it
    EXPECT_EQ(InvoiceAmounts("F1"), "100,40,20,0");
    EXPECT_EQ(InvoiceAmounts("O1"), "1,4,2,0");
    EXPECT_EQ(Context.KostKlassen().KostKlasse(2)->Quotiteit(), 100u);
    ASSERT_EQ(g->ColCount(), 10);
    EXPECT_EQ(g->Cells(6, 1), "Tuin");
    EXPECT_EQ(g->Cells(7, 1), "Ascenseur");
    EXPECT_EQ(g->Cells(8, 1), "Dak");
    EXPECT_EQ(g->Cells(9, 1), "Datum Aankoop");
    EXPECT_EQ(g->Cells(6, 2), "25");
    EXPECT_EQ(g->Cells(6, 0), "55");
    EXPECT_TRUE(d.Form->RubriekenChanged());
    d.Close();
    EXPECT_TRUE(Context.SaveOptions().Contains(soFacturen));
    EXPECT_NE(Context.Kavels().Kavel("C3x"), nullptr);
    EXPECT_EQ(LotKeys("C3x"), "200,25,0,0");
}

TEST_F(Kavels, AnInvoiceOneShortStopsTheRestructuring) {
    TScriptedMessageService script;
    Context.Facturen().Invoice("O1")->KostVerdeling().pop_back();
    // Taken after O1 has lost an amount, so the comparison at the end is with that state and shows
    // that the stopped restructuring changed nothing itself.
    const QString before = Dump();
    TDockedForm<TFormKavels> d;
    d.Form->RunCategorieDialog = [](TFormKostCategorie& ADialog) {
        int at = -1;
        ADialog.List().New("Dak", at);
        return true;
    };
    d.Form->SpeedButton1Click();
    ASSERT_EQ(script.Requests().size(), 1);
    EXPECT_EQ(script.Requests()[0].Text,
              "Error 162: aantal kostverdelingen en variabele kostklassen not identical");
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(d.Grid()->ColCount(), 10);
}

TEST_F(Kavels, APickedPurchaseDateIsNeverStored) {
    TDockedForm<TFormKavels> d;
    TStringGrid* g = d.Grid();
    const int date = g->ColCount() - 1;
    // Edit mode is started on the key column first, because the picker appears when the cursor
    // enters the date column while the grid is being edited.
    ASSERT_TRUE(d.Go(cColSleutel, 2));
    d.Key(Qt::Key_Return);
    ASSERT_TRUE(d.Form->StringGridInEditMode());
    ASSERT_TRUE(d.Go(date, 2));
    ASSERT_TRUE(d.Form->DateTimePicker->isVisible());
    d.Form->DateTimePicker->setDate(QDate(2024, 5, 17));
    QTest::keyClick(d.Form->DateTimePicker, Qt::Key_Return);
    EXPECT_TRUE(Settled(d.Form));
    EXPECT_FALSE(d.Form->DateTimePicker->isVisible());
    EXPECT_EQ(g->Cells(date, 2), "17/5/2024");
    // Leaving the row and coming back makes the grid show what the lot holds instead of the text
    // that was picked.
    ASSERT_TRUE(d.Go(cColSleutel, 3));
    ASSERT_TRUE(d.Go(cColSleutel, 2));
    EXPECT_EQ(g->Cells(date, 2), ""); // the lot has no sale: its date is empty again

    // A day clicked in the calendar of an empty picker, even today, goes into the cell.
    d.Key(Qt::Key_Return);
    ASSERT_TRUE(d.Go(date, 2));
    EXPECT_EQ(d.Form->DateTimePicker->text().trimmed(), "");
    // Emitting the signal stands for a click on a day without opening the popup.
    emit d.Form->DateTimePicker->calendarWidget()->clicked(QDate::currentDate());
    EXPECT_EQ(g->Cells(date, 2), DatumToStr(FromQDate(QDate::currentDate())));
    QTest::keyClick(d.Form->DateTimePicker, Qt::Key_Escape);
    EXPECT_TRUE(Settled(d.Form));
    EXPECT_EQ(g->Cells(date, 2), ""); // Escape puts back what the cell held before

    // Tab and Shift+Tab leave the picker for the next or previous cell; past the last
    // row Tab wraps to the first.
    const struct {
        int Row;
        Qt::KeyboardModifiers Mods;
        int Col, ToRow;
    } tabs[] = {{2, {}, cColID, 3}, {3, Qt::ShiftModifier, date - 1, 3}, {4, {}, cColID, 2}};
    ASSERT_TRUE(d.Go(cColSleutel, 2));
    d.Key(Qt::Key_Return);
    ASSERT_TRUE(d.Form->StringGridInEditMode());
    // The date is the last column, so Tab goes on to the ID of the next row, while Shift+Tab stays
    // in the row and goes one column to the left. From row 4, the last lot, Tab goes to row 2
    // because rows 0 and 1 hold sums and headers.
    for (const auto& t : tabs) {
        ASSERT_TRUE(d.Go(date, t.Row));
        ASSERT_TRUE(d.Form->DateTimePicker->isVisible());
        QTest::keyClick(d.Form->DateTimePicker, Qt::Key_Tab, t.Mods);
        EXPECT_TRUE(Settled(d.Form));
        EXPECT_FALSE(d.Form->DateTimePicker->isVisible());
        EXPECT_EQ(g->Col(), t.Col) << t.Row;
        EXPECT_EQ(g->Row(), t.ToRow) << t.Row;
    }
}

// An owner's lots per type: types in order of first occurrence, the IDs in text order
// whatever order the lots come in, the general keys summed.
TEST_F(Kavels, LotsPerTypeRepeatInTheSameOrder) {
    AddLot("10", "E1", {5, 0, 0, 0}, "Garage");
    AddLot("2", "E1", {7, 0, 0, 0});
    AddLot("1", "E1", {1, 0, 0, 0}, "Garage");
    std::vector<TKavel*> lots;
    for (const char* id : {"10", "C3", "2", "A1", "1", "B2"}) {
        lots.push_back(Context.Kavels().Kavel(id));
    }
    // The second pass takes the lots in reverse. It then starts with B2, a Garage like lot 10, so
    // the types keep their order while the lots within them arrive differently. Garage's general
    // keys are 5 + 1 + 300 = 306.
    for (int pass = 0; pass < 2; ++pass) {
        const auto groups = GenerateKavelListPerRubriek(lots);
        ASSERT_EQ(groups->Count(), 2);
        EXPECT_EQ(groups->Strings(0), "Garage");
        EXPECT_EQ(groups->Objects(0)->KavelList(), "1, 10, B2");
        EXPECT_EQ(groups->Objects(0)->VerdeelSleutel(), 306u);
        EXPECT_EQ(groups->Objects(1)->KavelList(), "2, A1, C3");
        std::reverse(lots.begin(), lots.end());
    }
}

TEST_F(Kavels, DeletingARowDeletesItsLotAndTheSumsFollow) {
    TScriptedMessageService script;
    TDockedForm<TFormKavels> d;
    ASSERT_TRUE(d.Go(cColID, 4)); // C3
    // Queued before the click, since the question comes up while the click is being handled.
    script.Answer(mrYes);
    d.Form->spdbtn_Delete->click();
    EXPECT_TRUE(Settled(d.Form));
    ASSERT_EQ(script.Requests().size(), 1);
    EXPECT_EQ(script.Requests()[0].Text, "Kavel \"C3\" verwijderen?");
    EXPECT_EQ(Context.Kavels().Kavel("C3"), nullptr);
    EXPECT_EQ(Context.Kavels().Count(), 2);
    // A1 and B2 leave 500 + 300, short of the expected 1000, so the general key's sum is flagged.
    EXPECT_EQ(d.Grid()->Cells(cColSleutel, 0), "800");
    EXPECT_TRUE(d.Form->InvalidSum(cColSleutel));
}

// A lot sold in the year keeps its place: the delete is refused before any question,
// naming the sale to undo first, and the lot, its sale record, its row and the sums stay
// as they were.
TEST_F(Kavels, DeletingASoldLotIsRefusedBeforeTheQuestionNamingTheSale) {
    auto sale = std::make_unique<TVerkoopData>();
    sale->SetLotNr(4);
    sale->SetVerkoperID(QStringLiteral("E2"));
    sale->SetExID(QStringLiteral("E2"));
    sale->SetVerkoopDatum(EncodeDate(2025, 6, 15));
    Context.Kavels().Kavel("C3")->VerkoopList().push_back(std::move(sale));
    TScriptedMessageService script;
    TDockedForm<TFormKavels> d;
    ASSERT_TRUE(d.Go(cColID, 4)); // C3
    const QStringList row = d.Grid()->RowTexts(4);
    const QString sum = d.Grid()->Cells(cColSleutel, 0);
    // A yes is queued although no question should come: if the form did ask, the lot would be
    // deleted and the checks below would fail.
    script.Answer(mrYes);
    d.Form->spdbtn_Delete->click();
    EXPECT_TRUE(Settled(d.Form));
    ASSERT_EQ(script.Requests().size(), 1);
    EXPECT_EQ(script.Requests()[0].Text,
              "Kavel \"C3\" kan niet verwijderd worden: het werd verkocht in Verkoop "
              "Lot Nr. 4 van 15/6/2025 (verkoper E2). Maak eerst die verkoop ongedaan.");
    ASSERT_NE(Context.Kavels().Kavel("C3"), nullptr);
    EXPECT_EQ(Context.Kavels().Kavel("C3")->VerkoopList().size(), 1u);
    EXPECT_EQ(Context.Kavels().Count(), 3);
    EXPECT_EQ(d.Grid()->RowTexts(4), row);
    EXPECT_EQ(d.Grid()->Cells(cColSleutel, 0), sum);
    // The delete reached another way (the base form's own) is refused all the same.
    script.Clear();
    // The earlier request was cleared, so the one counted next is the refusal from this call.
    EXPECT_FALSE(d.Form->DeleteObject());
    EXPECT_EQ(script.Requests().size(), 1);
    EXPECT_EQ(Context.Kavels().Count(), 3);
}

TEST_F(Kavels, ReadOnlyInAProvisionallyClosedYear) {
    // The function given here makes the form read-only. Return, which starts edit mode in the
    // other tests, must then do nothing.
    TDockedForm<TFormKavels> d(1100, 700, [](TFormKavels& AForm) { AForm.SetFormEditable(false); });
    ASSERT_TRUE(d.Go(cColID, 2));
    d.Key(Qt::Key_Return);
    EXPECT_FALSE(d.Form->StringGridInEditMode());
    EXPECT_FALSE(d.Form->SpeedButton1->isEnabled());
    EXPECT_FALSE(d.Form->SpdBtnRubriek->isVisible());
    EXPECT_FALSE(d.Form->spdbtn_Delete->isEnabled());
}
