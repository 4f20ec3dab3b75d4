/*
 * Tests the editing of cost classes as rows of text, first through the functions and then through
 * the docked form. KostKlassenRows turns the classes into rows, the tests move, rename, add or
 * drop rows, and ApplyKostKlassenRows rebuilds the classes and carries lot keys and invoice
 * amounts along. A row remembers the class it stands for, so a renamed or moved row keeps its
 * data, and applying updates that memory so that a second apply changes nothing. Whether a class
 * may be deleted is asked separately, before its row is removed.
 */
#include "Form_KostKlassen.h"
#include "Unit_KostKlassenRows.h"
#include "Unit_MessageService.h"
#include "registers_fixture.h"
#include "registers_forms.h"

#include <QTest>
#include <QToolButton>

namespace {
class KostKlassen : public RegistersFixture {};

// Returns the first row with exactly this name, or -1 when there is none. A caller that indexes
// with the result must therefore ask for the name the row has at that moment, as after a rename.
int RowOf(const std::vector<TKostKlasseRow>& ARows, const QString& ANaam) {
    for (size_t i = 0; i < ARows.size(); ++i) {
        if (ARows[i].Naam == ANaam) {
            return int(i);
        }
    }
    return -1;
}
} // namespace

TEST_F(KostKlassen, ShownFixedFirstWithPriveAsSlash) {
    const std::vector<TKostKlasseRow> rows = KostKlassenRows(Context.KostKlassen());
    QStringList shown;
    for (const TKostKlasseRow& r : rows) {
        shown << r.Naam + ':' + r.Quotiteit + ':' + QString::number(r.Index);
    }
    // Privé is shown second with index 0, although it is the last of the classes. A total of 0 is
    // shown as an empty text, as for Verwarming.
    EXPECT_EQ(shown,
              (QStringList{"Algemeen:1000:0", "Privé:/:0", "Lift:100:1", "Verwarming::2", "Tuin:50:3"}));
}

TEST_F(KostKlassen, MoveRenameAddAndDropThenApplyAgain) {
    std::vector<TKostKlasseRow> rows = KostKlassenRows(Context.KostKlassen());
    std::swap(rows[2], rows[3]); // Verwarming above Lift
    rows[RowOf(rows, "Tuin")].Naam = "Tuin en gevel";
    rows[RowOf(rows, "Tuin en gevel")].Quotiteit = "60";
    rows[0].Quotiteit = "999"; // "Algemeen" keeps a typed quotity
    rows[1].Quotiteit = "5";   // "Privé" has none
    rows.push_back({"Dak", "", false, 0, {}});
    rows.push_back({"  ", "7", false, 0, {}}); // a row without a name is no class
    // The rows now read Algemeen, Privé, Verwarming, Lift, Tuin en gevel, Dak and a blank one.
    // A1's 500,60,10,0 must become 500,10,60,0,0: Verwarming's 10 goes before Lift's 60, and Dak
    // adds a 0.
    ApplyKostKlassenRows(Context, rows);

    EXPECT_EQ(ClassNames(), (QStringList{"Algemeen", "Verwarming", "Lift", "Tuin en gevel", "Dak", "Privé"}));
    EXPECT_EQ(LotKeys("A1"), "500,10,60,0,0");
    EXPECT_EQ(LotKeys("B2"), "300,0,40,30,0");
    EXPECT_EQ(InvoiceAmounts("F1"), "100,30,20,40,0");
    EXPECT_EQ(InvoiceAmounts("O1"), "1,3,2,4,0");
    EXPECT_EQ(Context.KostKlassen().KostKlasse(0)->Quotiteit(), 999u);
    EXPECT_EQ(Context.KostKlassen().KostKlasse(3)->Quotiteit(), 60u);
    // Class 5 is Privé, last after four variable classes; the 5 typed in its row is ignored.
    EXPECT_EQ(Context.KostKlassen().KostKlasse(5)->Quotiteit(), 0u);
    // Every row now stands for the class it became.
    EXPECT_EQ(rows[3].Index, 2);
    EXPECT_EQ(rows[3].KlasseNaam, "Lift");
    EXPECT_EQ(rows[5].Index, 4);
    EXPECT_FALSE(rows[6].HasKlasse);

    // The central save applies the docked form, closing it applies it again.
    const QString once = Dump();
    ApplyKostKlassenRows(Context, rows);
    EXPECT_EQ(Dump(), once);
}

TEST_F(KostKlassen, WithoutLotsTheNamesAreStillRebuilt) {
    Context.Kavels().Clear();
    std::vector<TKostKlasseRow> rows = KostKlassenRows(Context.KostKlassen());
    // Row 3 is Verwarming. With no lots left there are no keys to move, yet the list of class
    // names kept with the lots must still change.
    rows.erase(rows.begin() + 3);
    rows.push_back({"Dak", "", false, 0, {}});
    ApplyKostKlassenRows(Context, rows);
    EXPECT_EQ(Context.Kavels().VarKostKlasse(), (QStringList{"Lift", "Tuin", "Dak"}));
}

TEST_F(KostKlassen, DeleteRefusedWhileAnyInvoiceIsBookedOnTheClass) {
    const QString refused =
        "VerdeelSleutel <Hoofd> kan niet worden verwijderd.\rOp deze Kostklasse zijn reeds "
        "facturen geboekt.";
    std::vector<TKostKlasseRow> rows = KostKlassenRows(Context.KostKlassen());
    rows[0].Naam = "Hoofd";
    EXPECT_EQ(KostKlasseDeleteRefusal(Context, rows[0]), refused); // "Algemeen" never goes
    TKostKlasseRow lift = rows[2];
    lift.Naam = "Hoofd"; // renamed in the grid, not applied: still the class it stands for
    // The message shows the name in the row, but the bookings are looked up for the class behind
    // it, Lift.
    EXPECT_EQ(KostKlasseDeleteRefusal(Context, lift), refused);
    // 50 and -50 add up to zero, so a check on the total would let the class go. A single amount
    // other than zero is enough to refuse.
    Context.Facturen().Invoice("F1")->KostVerdeling()[1] = Currency::FromInt(50);
    Context.Facturen().Invoice("F2")->KostVerdeling()[1] = Currency::FromInt(-50);
    Context.Facturen().Invoice("O1")->KostVerdeling()[1] = {};
    EXPECT_EQ(KostKlasseDeleteRefusal(Context, lift), refused);
    Context.Facturen().Invoice("F1")->KostVerdeling()[1] = {};
    Context.Facturen().Invoice("F2")->KostVerdeling()[1] = {};
    EXPECT_EQ(KostKlasseDeleteRefusal(Context, lift), "");
    // This row stands for no class, so there is nothing to refuse. Its index 0 is also that of
    // "Algemeen", which is why HasKlasse has to decide.
    EXPECT_EQ(KostKlasseDeleteRefusal(Context, {"Nieuw", "", false, 0, {}}), "");
}

// The form itself, docked as the main window docks it.
TEST_F(KostKlassen, FormMovesAppliesTwiceAndRefusesDeletes) {
    TScriptedMessageService script;
    TDockedForm<TFormKostKlassen> docked;
    TFormKostKlassen* form = docked.Form;
    TStringGrid* grid = form->StringGrid;
    EXPECT_EQ(grid->Cells(1, 2), "Privé");
    EXPECT_EQ(grid->Cells(2, 2), "/");
    // The arguments are column and row. "Algemeen" has a fixed name but an editable total, Privé's
    // total is fixed, and the name of a variable class can be changed.
    EXPECT_FALSE(form->GridCellEditable(1, 1));
    EXPECT_TRUE(form->GridCellEditable(2, 1));
    EXPECT_FALSE(form->GridCellEditable(2, 2));
    EXPECT_TRUE(form->GridCellEditable(1, 3));

    ASSERT_TRUE(grid->SetCurrentCell(1, 4)); // Verwarming
    form->spdBtnUp->click();
    // The cursor moves up with its row, while the number in column 0 stays that of the position.
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Cells(1, 3), "Verwarming");
    EXPECT_EQ(grid->Cells(0, 3), "3");
    form->spdBtnUp->click(); // the first variable row goes no higher
    EXPECT_EQ(grid->Cells(1, 3), "Verwarming");
    form->SaveDataToMemory();
    const QString once = Dump();
    EXPECT_EQ(LotKeys("A1"), "500,10,60,0");
    // Moving a class changes the keys of the lots and the amounts of the invoices, so both have to
    // be marked for saving.
    EXPECT_TRUE(Context.SaveOptions().Contains(soKavels));
    EXPECT_TRUE(Context.SaveOptions().Contains(soFacturen));
    form->SaveDataToMemory();
    EXPECT_EQ(Dump(), once);

    ASSERT_TRUE(grid->SetCurrentCell(1, 4)); // Lift, booked on F1 and O1
    // The button is enabled for a variable class even when it has bookings; the refusal comes on
    // the click and leaves the row in place. For "Algemeen" the button itself is disabled.
    EXPECT_TRUE(form->spdbtn_Delete->isEnabled());
    form->spdbtn_Delete->click();
    ASSERT_EQ(script.Requests().size(), 1);
    EXPECT_EQ(script.Requests()[0].Kind, mtWarning);
    EXPECT_EQ(
        script.Requests()[0].Text,
        "VerdeelSleutel <Lift> kan niet worden verwijderd.\rOp deze Kostklasse zijn reeds facturen geboekt.");
    EXPECT_EQ(grid->Cells(1, 4), "Lift");
    ASSERT_TRUE(grid->SetCurrentCell(1, 1));
    EXPECT_FALSE(form->spdbtn_Delete->isEnabled());

    // Closing applies the rows once more, which must give the same data as the two saves before
    // it.
    docked.Close();
    EXPECT_EQ(Dump(), once);
}
