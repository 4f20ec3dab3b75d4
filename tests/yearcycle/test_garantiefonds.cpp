/*
 * Exercises the guarantee fund form and the store function behind it on owners held in memory.
 * SetUp fills the context, Show builds and docks the form on it, and Fund reads an owner's amount
 * back from the context, so a test can tell an amount that stands only in the grid from one that
 * has reached the owner. A test that needs another starting state changes the context before it
 * calls Show.
 */
#include "Form_GarantieFonds.h"
#include "GTestQt.h"
#include "GeneratedYear.h"
#include "Money.h"
#include "Screenshots.h"
#include "Unit_Errors.h"
#include "Unit_GarantieFondsLogic.h"
#include "Unit_Helpers.h"
#include "Unit_ProgramContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Two owners with 600,00 and 400,00 in the fund and a former owner with 150,00.
class GarantieFonds : public ::testing::Test {
protected:
    TProgramContext Context;
    QWidget Container;
    // A QPointer goes null once the form is destroyed, and stays null in a test that doesn't call
    // Show, so TearDown can delete whatever it holds.
    QPointer<TFormGarantieFonds> Form;

    void SetUp() override {
        AddActiveAssociation(Context, QStringLiteral("Residentie Zonneweide"));
        // The owners go in out of order, the former one first and E2 before E1, so the sorted rows
        // the grid test expects can't come from the order of adding.
        Add("{X1}", "Dirk Janssens", 15000);
        Add("E2", "Bert Claes", 40000);
        Add("E1", "Anna Peeters", 60000);
        Context.Eigenaars().SetGarantieFondsDefinedInDB(true);
        new QVBoxLayout(&Container);
        Container.resize(1400, 500);
    }
    // Runs before the members are destroyed, so the form goes while its container and the context
    // still exist.
    void TearDown() override { delete Form.data(); }
    void Add(const char* AID, const char* ATitel, int64_t ACents) {
        auto e = std::make_unique<TEigenaar>(QString::fromLatin1(AID));
        e->SetTitel(QString::fromUtf8(ATitel));
        e->SetGarantieFonds(Cents(ACents));
        Context.Eigenaars().AddEigenaar(std::move(e));
    }
    // AEditable is a wish, not a guarantee: without the fund column in the database the form stays
    // read-only although true is passed here.
    void Show(bool AEditable = true) {
        Form = new TFormGarantieFonds();
        Form->SetFormEditable(AEditable);
        Form->ShowDocked(&Container);
        Container.show();
        QCoreApplication::processEvents();
    }
    Currency Fund(const char* AID) {
        return Context.Eigenaars().Owner(QString::fromLatin1(AID))->GarantieFonds();
    }
};

TEST_F(GarantieFonds, GridListsOwnersSortedWithTheTotal) {
    Show();
    EXPECT_EQ(Form->StringGrid->Cells(1, 1), QStringLiteral("E1"));
    EXPECT_EQ(Form->StringGrid->Cells(1, 3), QStringLiteral("{X1}")) << "former owners last";
    EXPECT_EQ(Form->StringGrid->Cells(3, 1), BedragToCurrStr(Cents(60000)));
    EXPECT_EQ(Form->edTotaal->text(), BedragToCurrStr(Cents(115000)));
    // Cells are addressed by column, then row: of the three columns tried on E1's row, only the
    // amount in column 3 takes input.
    EXPECT_TRUE(Form->GridCellEditable(3, 1));
    EXPECT_FALSE(Form->GridCellEditable(2, 1));
    EXPECT_FALSE(Form->GridCellEditable(4, 1));

    // A typed amount counts in the total and reaches the owner when the form stores.
    Form->StringGrid->SetCells(3, 2, QStringLiteral("450,25"));
    // 600,00 + 450,25 + 150,00 gives 1.200,25; the owner E2 still has 400,00 until
    // SaveDataToMemory runs.
    Form->RecalculateTotal();
    EXPECT_EQ(Form->edTotaal->text(), BedragToCurrStr(Cents(60000 + 45025 + 15000)));
    Form->SetDataChanged(true);
    Form->SaveDataToMemory();
    EXPECT_EQ(Fund("E2"), Cents(45025));
    EXPECT_EQ(Fund("E1"), Cents(60000));
    EXPECT_TRUE(Context.SaveOptions().Contains(soOpvraging));
    // One pixel more than the 1400 of SetUp makes Qt send a resize event, so the layout is settled
    // again before the picture is taken.
    Container.resize(1401, 500);
    QCoreApplication::processEvents();
    SaveShot(Container, QStringLiteral("funds29-garantiefonds"));
}

TEST_F(GarantieFonds, SpreadingSetsCurrentOwnersAndSparesFormerOnes) {
    Show();
    Currency offered;
    // Stands in for the distribution dialog, and true means it was accepted. The total offered
    // includes the former owner's 150,00, but the shares name only E1 and E2, so his amount has to
    // survive.
    Form->RunVerdeling = [&](Currency& ATotal, std::vector<TOpvragingShare>& AShares) {
        offered = ATotal;
        AShares = {{QStringLiteral("E1"), Currency()}, {QStringLiteral("E2"), Currency()}};
        return true;
    };
    Form->spdbtn_AddLineClick();
    EXPECT_EQ(offered, Cents(115000));
    EXPECT_EQ(Fund("E1"), Currency());
    EXPECT_EQ(Fund("E2"), Currency());
    EXPECT_EQ(Fund("{X1}"), Cents(15000));
    EXPECT_EQ(Form->edTotaal->text(), BedragToCurrStr(Cents(15000)));
}

// Without the column in the workbook a typed amount would never be saved: the form
// shows the amounts read-only and says why.
TEST_F(GarantieFonds, WithoutTheColumnTheFormIsReadOnly) {
    Context.Eigenaars().SetGarantieFondsDefinedInDB(false);
    Show();
    EXPECT_FALSE(Form->FormEditable());
    EXPECT_FALSE(Form->GridCellEditable(3, 1));
    EXPECT_FALSE(Form->lblReadOnly->isHidden());
    EXPECT_FALSE(Form->spdbtn_AddLine->isEnabled());
}

TEST_F(GarantieFonds, StoringSkipsTheEmptyRowAndRefusesAnUnknownOwnerWhole) {
    StoreGarantieFonds(Context.Eigenaars(), {{QString(), QString()}});
    EXPECT_EQ(Fund("E1"), Cents(60000));
    try {
        // The valid row comes first on purpose: a store that worked row by row would have set E1
        // to 1,00 before it met E9.
        StoreGarantieFonds(Context.Eigenaars(), {{QStringLiteral("E1"), QStringLiteral("1,00")},
                                                 {QStringLiteral("E9"), QStringLiteral("2,00")}});
        FAIL();
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error 861: Eigenaar niet gevonden."));
    }
    EXPECT_EQ(Fund("E1"), Cents(60000)) << "nothing changed before the error";
}
} // namespace
