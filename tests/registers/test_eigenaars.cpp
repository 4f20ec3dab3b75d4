/*
 * Checks the owner register at two levels. The first group of tests calls the rules directly:
 * input checks, delete decisions, sorting, save options and the rows of the lot and occupant
 * grids. The second group docks the real form on the same kind of data and drives its grid,
 * buttons and fields, then reads the registers back. Data flows one way there: owners and lots go
 * in before docking, moving to another row stores the owner that is left, and SaveDataToMemory
 * turns the changes into save options. Message boxes are scripted, so an answer has to be queued
 * before the click that asks for it.
 */
#include "FormSettled.h"
#include "Form_Eigenaars.h"
#include "ModalWindow.h"
#include "Unit_ContactGroup.h"
#include "Unit_DateField.h"
#include "Unit_EigenaarsLogic.h"
#include "register_forms_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

using OwnersLogic = RegisterFormsFixture;

// The Field column is the number of the input at fault, 1 for the ID and 2 for the name, with 0
// when nothing is wrong.
TEST_F(OwnersLogic, NewOwnerDialogChecks) {
    AddOwner("A1", "Anna Claes");
    TKavel* lot = AddLot("K1", "A1", 100, "Appartement");
    // No owner is called "OUD1". The ID is found only in this sale record, and that alone must
    // make it count as in use.
    auto sale = std::make_unique<TVerkoopData>();
    sale->SetVerkoperID("{X1}");
    sale->SetExID("OUD1");
    lot->VerkoopList().push_back(std::move(sale));
    struct Case {
        QString ID, Naam;
        bool InRegister;
        QString Text;
        TMsgDlgType Kind;
        int Field;
    };
    // "ABCDEFG" has seven characters and is refused, "ABCDEF" has six and passes, which fixes the
    // limit. "A1" appears twice: the same existing ID is an error with the InRegister flag off and
    // accepted with it on.
    const QList<Case> cases{
        {" ", "Bert", false, "Eigenaar ID is niet ingevuld", mtWarning, 1},
        {"B2", "  ", false, "De naam is niet ingevuld", mtWarning, 2},
        {"ABCDEFG", "Bert", false, "Eigenaar ID is langer dan 6  karakters", mtError, 1},
        {"ABCDEF", "Bert", false, "", mtWarning, 0},
        {"A1", "Anna", false, "Referentie A1 is reeds in gebruik.", mtError, 1},
        {"A1", "Anna", true, "", mtWarning, 0},
        {"OUD1", "Oud", false, "Referentie OUD1 is reeds in gebruik.", mtError, 1},
    };
    for (const Case& c : cases) {
        const TInputCheck check = CheckNewEigenaar(c.ID, c.Naam, c.InRegister, Context);
        EXPECT_EQ(check.Text, c.Text) << c.ID.toStdString();
        EXPECT_EQ(check.Field, c.Field) << c.ID.toStdString();
        // Kind means something only for a failed check, so the mtWarning in the rows that pass is
        // a filler and is not compared.
        if (!check.Ok()) {
            EXPECT_EQ(check.Kind, c.Kind) << c.ID.toStdString();
        }
    }
    // Two functions give the same rule, one per character and one as a set. A character added to
    // the list has to be refused by both.
    for (QChar refused : cEigenaarIDRefusedChars) {
        EXPECT_FALSE(EigenaarIDCharAllowed(refused));
        EXPECT_TRUE(EigenaarIDRefusedCharset().test(refused.unicode()));
    }
    EXPECT_TRUE(EigenaarIDCharAllowed('B'));
}

// Builds one owner per reason to refuse, plus one that needs confirmation and one that is free, so
// a wrong text or action points to a single rule.
TEST_F(OwnersLogic, DeleteDecisions) {
    // A booked transaction of 123.45 leaves this owner with a balance other than zero.
    TEigenaar* paid = AddOwner("B1", "Betaald");
    TVerrichting v;
    v.SetBedrag(Currency::FromCents(12345));
    paid->AddVerrichtingToBetalingsOverzicht("ZICHT", v, {}, false);
    // No transactions here: the amount of -50.00 carried over from the previous year is enough to
    // block deletion, with the same text as for B1.
    TEigenaar* opening = AddOwner("B2", "Opening");
    opening->OverdrachtVorigBoekjaar()->SetBedrag(Currency::FromCents(-5000));
    AddOwner("B3", "Met kavels");
    AddLot("K3", "B3", 100, "Appartement");
    AddLot("K4", "B3", 50, "Garage");
    AddOwner("{X1}", "Verkoper dit jaar");
    // The lot belongs to "B9", so {X1} owns nothing and is held back only by being the seller in a
    // sale. {X2} has the same kind of ID but no sale, and gets the question instead.
    auto* lot = AddLot("K9", "B9", 10, "Garage");
    auto sale = std::make_unique<TVerkoopData>();
    sale->SetVerkoperID("{X1}");
    lot->VerkoopList().push_back(std::move(sale));
    AddOwner("{X2}", "Oude verkoper");
    AddOwner("B5", "Privé kosten");
    // Two invoices carry a private share for B5, so the message has to list both numbers and not
    // stop at the first.
    AddInvoice("F20250003", "1")->PrivateKostverdeling().insert("B5", Currency::FromCents(2000));
    AddInvoice("F20250004", "1")->PrivateKostverdeling().insert("B5", Currency::FromCents(100));
    AddOwner("B6", "Vrij");
    struct Case {
        QString ID;
        TEigenaarDeleteAction Action;
        QString Text;
    };
    const QList<Case> cases{
        {"B1", TEigenaarDeleteAction::Refuse,
         "Eigenaar [B1] - Betaald kan niet worden verwijderd.\rAan deze eigenaar zijn verrichtingen "
         "toegekend "
         "(Balans staat niet op nul)."},
        {"B2", TEigenaarDeleteAction::Refuse,
         "Eigenaar [B2] - Opening kan niet worden verwijderd.\rAan deze eigenaar zijn verrichtingen "
         "toegekend "
         "(Balans staat niet op nul)."},
        {"B3", TEigenaarDeleteAction::Refuse,
         "Eigenaar [B3] - Met kavels kan niet worden verwijderd.\rAan deze eigenaar zijn kavels toegekend ( "
         "K3, K4)."},
        {"{X1}", TEigenaarDeleteAction::Refuse,
         "Eigenaar [{X1}] - Verkoper dit jaar kan dit boekjaar niet worden verwijderd.\r(Verkoop heeft dit "
         "boekjaar plaats gevonden)."},
        {"{X2}", TEigenaarDeleteAction::ConfirmObsolete,
         "Ex-Eigenaar {X2} Oude verkoper uit de lijst verwijderen?"},
        {"B5", TEigenaarDeleteAction::Refuse,
         "Eigenaar [B5] - Privé kosten kan niet worden verwijderd.\rDeze facturen dragen een privé bedrag "
         "van deze "
         "eigenaar: F20250003, F20250004."},
        {"B6", TEigenaarDeleteAction::Delete, ""},
    };
    for (const Case& c : cases) {
        const TEigenaarDeleteDecision d = DecideEigenaarDelete(Context.Eigenaars().Owner(c.ID), Context);
        EXPECT_EQ(d.Action, c.Action) << c.ID.toStdString();
        EXPECT_EQ(d.Text, c.Text) << c.ID.toStdString();
    }
    // Without an owner there is nothing to protect, so the decision for null is Delete rather than
    // a refusal.
    EXPECT_EQ(DecideEigenaarDelete(nullptr, Context).Action, TEigenaarDeleteAction::Delete);
}

// IDs in braces go to the end. The others compare without regard to case, as "b2" lands between
// "A9" and "C1", and character by character, as "A10" comes before "A9" because "1" sorts before
// "9".
TEST_F(OwnersLogic, DefaultSortPutsFormerOwnersLast) {
    QList<QStringList> rows{{"{X2}", "Oud"},   {"b2", "Bert"}, {"A10", "Anna"},
                            {"{X1}", "Ouder"}, {"A9", "Alex"}, {"C1", "Chris"}};
    SortEigenaarRows(rows);
    QStringList ids;
    for (const QStringList& r : rows) {
        ids << r[0];
    }
    EXPECT_EQ(ids, (QStringList{"A10", "A9", "b2", "C1", "{X1}", "{X2}"}));
}

// The provisional closing and the second year are tried one at a time. The closing is undone
// first, so the last refusal for VME can come only from the added year.
TEST_F(OwnersLogic, IDsAreEditableOnlyInASingleOpenYear) {
    EXPECT_TRUE(EigenaarIDEditable(VME));
    Year->SetVoorlopigeAfsluiting(true);
    EXPECT_FALSE(EigenaarIDEditable(VME));
    Year->SetVoorlopigeAfsluiting(false);
    AddYear(2026);
    EXPECT_FALSE(EigenaarIDEditable(VME));
    EXPECT_FALSE(EigenaarIDEditable(nullptr));
}

// The set for (true, false) is what the form must report after adding an owner, the set for
// (false, true) what it must report after renaming one. The form tests further down expect the
// same sets.
TEST_F(OwnersLogic, SaveOptionsOfAChangedRegister) {
    EXPECT_EQ(EigenaarsChangedOptions(false, false), TSaveOptions{soEigenaars});
    EXPECT_EQ(EigenaarsChangedOptions(true, false),
              (TSaveOptions{soEigenaars, soBetalingsOverzicht, soAfrekening, soOpvraging}));
    EXPECT_EQ(EigenaarsChangedOptions(false, true), (TSaveOptions{soEigenaars, soKavels, soFacturen}));
}

// Worked by hand: type "Appartement" holds keys 400 (lot "9") and 120 (lot "10"), "Berging"
// 30, "Garage" 200. By key: 9 (400), G1 (200), 10 (120), B1 (30); the types come in the order
// of their highest lot: Appartement, Garage, Berging; within Appartement "10" comes before
// "9" (ordinal, not natural order).
TEST_F(OwnersLogic, LotsGroupedPerTypeWithTotal) {
    TEigenaar* owner = AddOwner("A1", "Anna");
    AddLot("9", "A1", 400, "Appartement");
    AddLot("G1", "A1", 200, "Garage");
    // The lower-case spelling still joins the group of lot "9". The heading then reads
    // "appartement", after lot "10" that is listed first, and not after the lot with the highest
    // key.
    AddLot("10", "A1", 120, "appartement");
    AddLot("B1", "A1", 30, "Berging");
    AddLot("X1", "a1", 999, "Garage"); // another owner: IDs compare exactly
    // The total is 400 + 200 + 120 + 30 = 750. Counting the 999 of owner "a1" would give 1749.
    const QList<QStringList> rows = KavelOverzichtRows(*owner, Context.Kavels());
    const QList<QStringList> expected{
        {"appartement", "", ""}, {"", "10", "120"}, {"", "9", "400"},
        {"Garage", "", ""},      {"", "G1", "200"}, {"Berging", "", ""},
        {"", "B1", "30"},        {"", "", ""},      {"", "Totaal:", "750"},
    };
    EXPECT_EQ(rows, expected);

    // An owner without lots still gets the blank row and the total row, with "0" as the sum.
    TEigenaar* none = AddOwner("N1", "Niemand");
    EXPECT_EQ(KavelOverzichtRows(*none, Context.Kavels()),
              (QList<QStringList>{{"", "", ""}, {"", "Totaal:", "0"}}));
}

TEST_F(OwnersLogic, OccupantsDropBlankRows) {
    TEigenaar* owner = AddOwner("A1", "Anna");
    // Without occupants there is still one row of five empty cells, so the grid has a line to type
    // in.
    EXPECT_EQ(BewonerRows(*owner), (QList<QStringList>{QStringList(5, QString())}));
    // Four rows go in and two come out. A row of blanks only counts as empty, one filled cell is
    // enough to keep a row, and the text kept is trimmed.
    StoreBewoners(*owner, {{" Jan Peeters ", "Huurder", "", "0477", ""},
                           {"", "", "", "", ""},
                           {"  ", "", " ", "", ""},
                           {"", "", "", "", "mail@x.be"}});
    ASSERT_EQ(owner->Bewoners().size(), 2u);
    EXPECT_EQ(owner->Bewoners()[0]->Naam(), "Jan Peeters");
    EXPECT_EQ(owner->Bewoners()[0]->Mobiel(), "0477");
    EXPECT_EQ(owner->Bewoners()[1]->Mail(), "mail@x.be");
    EXPECT_EQ(BewonerRows(*owner).size(), 2);
}

// The form ----------------------------------------------------------------------------

class OwnersForm : public RegisterFormsFixture {
protected:
    TDockHost Host;
    // A QPointer turns null when the form is destroyed in another way, so the delete in TearDown
    // cannot hit a form that is already gone.
    QPointer<TFormEigenaars> Form;

    // Only fills the registers. The form is not made here, because many tests add data of their
    // own that has to be present when it loads.
    void SetUp() override {
        RegisterFormsFixture::SetUp();
        TEigenaar* a = AddOwner("A1", "Anna Claes");
        a->SetNrBus("1A");
        a->SetTelNummer(1, "03 111 11 11");
        a->SetMailAddress(1, "anna@claes.be");
        a->SetMailAddress(3, "werk@claes.be"); // after an empty slot 2
        a->SetMailAddress(4, "oud@claes.be");
        AddOwner("B2", "Bert Dewit")->SetNrBus("2B");
        AddOwner("{X1}", "Oude eigenaar");
        AddLot("K1", "A1", 400, "Appartement");
        AddLot("G1", "A1", 60, "Garage");
        AddLot("K2", "B2", 540, "Appartement");
    }
    // Has to come after the last change to the start data and before the first use of Form, which
    // is null until then.
    void Dock() {
        Form = new TFormEigenaars();
        Form->ShowDocked(&Host.Container);
        EXPECT_TRUE(Settled(Form));
    }
    // The form goes before the base takes its data down, so it is never left alive without it.
    // Where Dock() was not called, Form is null and the delete does nothing.
    void TearDown() override {
        delete Form;
        RegisterFormsFixture::TearDown();
    }
    // Changing the row is how these tests save: the form stores the owner it leaves and shows the
    // next one. Waiting until it has settled keeps a check from reading half-finished work.
    void SelectRow(int ARow) {
        Form->StringGrid->SetRow(ARow);
        EXPECT_TRUE(Settled(Form));
    }
    // Starts at row 1 because row 0 holds the headings. The result is -1 when the ID is not in the
    // grid, which the delete test uses as proof that the row is gone.
    int RowOf(const QString& AID) const {
        for (int r = 1; r < Form->StringGrid->RowCount(); ++r) {
            if (Form->StringGrid->Cells(1, r) == AID) {
                return r;
            }
        }
        return -1;
    }
};

TEST_F(OwnersForm, ShowsOwnersFormerOnesLastWithTheirLotsAndOccupants) {
    // The occupant is added before docking, so finding the name in the grid proves that loading
    // the form fills it.
    Context.Eigenaars().Owner("A1")->Bewoners().push_back(std::make_unique<TBewoner>());
    Context.Eigenaars().Owner("A1")->Bewoners().back()->SetNaam("Jan Huurder");
    Dock();
    EXPECT_EQ(Form->StringGrid->Cells(1, 1), "A1");
    EXPECT_EQ(Form->StringGrid->Cells(2, 1), "Anna Claes");
    EXPECT_EQ(Form->StringGrid->Cells(3, 1), "1A");
    // Three owners fill rows 1 to 3, and the one in braces must be in the last.
    EXPECT_EQ(Form->StringGrid->Cells(1, 3), "{X1}");
    EXPECT_EQ(Form->StringGridBewoners->Cells(0, 1), "Jan Huurder");
    EXPECT_EQ(Form->lblEigenaar->text(), "Anna Claes [A1]");
    EXPECT_EQ(Form->StringGridKavels->Cells(0, 1), "Appartement");
    EXPECT_EQ(Form->StringGridKavels->Cells(1, Form->StringGridKavels->RowCount() - 1), "Totaal:");
    // The total is on the last row: 400 for K1 plus 60 for G1 makes 460.
    EXPECT_EQ(Form->StringGridKavels->Cells(2, Form->StringGridKavels->RowCount() - 1), "460");
    EXPECT_TRUE(Hooks.Calls.contains("status A1"));
    // Every filled mail slot shows, also the one after the gap.
    EXPECT_EQ(Form->pnlMail->VisibleRows(), 4);
    EXPECT_EQ(Form->pnlTelefoon->VisibleRows(), 2);
    EXPECT_EQ(Form->cbExUitnodigingAV->count(), 3);
}

TEST_F(OwnersForm, ShowingAndStoringAnOwnerKeepsEveryContactSlot) {
    Dock();
    SelectRow(2); // leaving A1 stores it
    // The owner is edited in place, so this one pointer shows the result of both stores below.
    const TEigenaar* a = Context.Eigenaars().Owner("A1");
    EXPECT_EQ(a->MailAddress(1), "anna@claes.be");
    EXPECT_EQ(a->MailAddress(3), "werk@claes.be");
    EXPECT_EQ(a->MailAddress(4), "oud@claes.be");
    EXPECT_EQ(a->TelNummer(1), "03 111 11 11");

    // Hiding rows with the up-down erases what they held at the next store.
    SelectRow(1);
    // Each click hides one row, so the two take the panel from 4 rows to 2 and put slots 3 and 4
    // out of sight.
    Form->pnlMail->UpDown()->UpButton()->click();
    Form->pnlMail->UpDown()->UpButton()->click();
    EXPECT_EQ(Form->pnlMail->VisibleRows(), 2);
    SelectRow(2);
    EXPECT_EQ(a->MailAddress(3), "");
    EXPECT_EQ(a->MailAddress(4), "");
}

// A stored label in other letters than the list's own ("gsm" for "Gsm") is shown and
// stored as it is: browsing changes nothing.
TEST_F(OwnersForm, BrowsingKeepsAStoredLabelAsItIs) {
    Context.Eigenaars().Owner("A1")->SetTelInfo(1, "gsm");
    Dock();
    SelectRow(RowOf("A1"));
    EXPECT_EQ(Form->pnlTelefoon->Label(1)->currentText(), "gsm");
    SelectRow(RowOf("B2"));
    // Going there and back a second time stores the label again after it was loaded from a stored
    // value, so a change made on either path would show.
    SelectRow(RowOf("A1"));
    SelectRow(RowOf("B2"));
    EXPECT_EQ(Context.Eigenaars().Owner("A1")->TelInfo(1), "gsm");
}

// A label typed into a contact row is an edit of the owner like any other field.
TEST_F(OwnersForm, ALabelTypedIntoAContactRowMarksTheEditorChangedAndIsStored) {
    Dock();
    SelectRow(RowOf("A1"));
    // Loading may have touched the flag. Clearing it here means that only the typed label can set
    // it again.
    Form->SetDataChanged(false);
    TypeContactLabel(Form->pnlTelefoon, 1, "Werk");
    EXPECT_TRUE(Form->DataChanged());
    SelectRow(RowOf("B2"));
    EXPECT_EQ(Context.Eigenaars().Owner("A1")->TelInfo(1), "Werk");
}

TEST_F(OwnersForm, DeleteRefusalsAndAFormerOwnerToTheObsoleteList) {
    Dock();
    SelectRow(1);
    // click() does nothing on a disabled button, so the button is enabled first to make sure the
    // refusal itself is reached.
    Form->spdbtn_Delete->setEnabled(true);
    Form->spdbtn_Delete->click();
    // An assertion that stops the test, because last() on an empty list is not allowed.
    ASSERT_FALSE(Script.Requests().isEmpty());
    EXPECT_EQ(Script.Requests().last().Text, "Eigenaar [A1] - Anna Claes kan niet worden verwijderd.\rAan "
                                             "deze eigenaar zijn kavels toegekend ( K1, G1).");
    EXPECT_EQ(Script.Requests().last().Kind, mtWarning);
    EXPECT_NE(Context.Eigenaars().Owner("A1"), nullptr);

    SelectRow(RowOf("{X1}"));
    // The question is answered from the script, so the answer has to be there before the click.
    Script.Answer(mrYes);
    Form->spdbtn_Delete->setEnabled(true);
    Form->spdbtn_Delete->click();
    EXPECT_EQ(Script.Requests().last().Text, "Ex-Eigenaar {X1} Oude eigenaar uit de lijst verwijderen?");
    // The former owner is moved, not destroyed: gone from the register and the grid, present in
    // the obsolete list and marked as such.
    EXPECT_EQ(Context.Eigenaars().Owner("{X1}"), nullptr);
    ASSERT_EQ(Context.Eigenaars().ObsoleteEigenaars().Count(), 1);
    EXPECT_TRUE(Context.Eigenaars().ObsoleteEigenaars().Objects(0)->IsObsolete());
    EXPECT_EQ(RowOf("{X1}"), -1);
    EXPECT_TRUE(Context.SaveOptions().Contains(soOpvraging));
}

TEST_F(OwnersForm, RenamingAnOwnerInTheGridReachesLotsSalesAndInvoices) {
    // Gives B2 a private share in an invoice and a sale as its seller, next to the lot it already
    // owns, so the rename has three kinds of reference to follow.
    AddInvoice("F20250001", "1")->PrivateKostverdeling().insert("B2", Currency::FromCents(1500));
    auto sale = std::make_unique<TVerkoopData>();
    sale->SetVerkoperID("B2");
    Context.Kavels().Kavel("K2")->VerkoopList().push_back(std::move(sale));
    Dock();
    const int row = RowOf("B2");
    SelectRow(row);
    // Writing the cell does not rename anything yet. The register still knows the owner as B2
    // until the row is left.
    Form->StringGrid->SetCells(1, row, "B3");
    SelectRow(1); // leaving the row applies the new ID
    TEigenaar* renamed = Context.Eigenaars().Owner("B3");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(Context.Eigenaars().Owner("B2"), nullptr);
    EXPECT_EQ(Context.Kavels().Kavel("K2")->EigenaarID(), "B3");
    EXPECT_EQ(Context.Kavels().Kavel("K2")->VerkoopList()[0]->VerkoperID(), "B3");
    EXPECT_TRUE(Context.Facturen().Invoice("F20250001")->PrivateKostverdeling().contains("B3"));
    // Cleared after the rename, so the options found below come from SaveDataToMemory. The form
    // therefore has to remember the rename until then.
    Context.ClearSaveOptions();
    Form->SaveDataToMemory();
    for (TSaveOption o : {soEigenaars, soKavels, soFacturen}) {
        EXPECT_TRUE(Context.SaveOptions().Contains(o)) << int(o);
    }
}

TEST_F(OwnersForm, WithTwoYearsTheIDIsReadOnlyAndNewOpensTheDialog) {
    // A second year makes the ID fixed, as the rule test above shows, so a new owner can no longer
    // be typed into the grid and goes through the dialog.
    AddYear(2026);
    VME->SetActiveBoekjaar(VME->Boekjaar(1));
    Dock();
    EXPECT_TRUE(Form->SpecialCols().IsReadOnlyCol(1));
    // The click does not return while the dialog is open. The second function runs during that
    // time and has to end with the dialog closed.
    AnswerModal<TFormEigenaars>([&] { Form->spdbtn_AddLine->click(); },
                                [](TFormEigenaars* dialog) {
                                    EXPECT_EQ(dialog->windowTitle(), "Aanmaken Nieuwe Eigenaar");
                                    EXPECT_EQ(dialog->edLandID->text(), "BE");
                                    EXPECT_EQ(dialog->cbExUitnodigingAV->currentText(),
                                              "Per aangetekende zending");
                                    EXPECT_EQ(dialog->cbExCommunicatie->currentText(), "Per e-mail");
                                    QTest::keyClicks(dialog->edEigenaarID, "C&3");
                                    EXPECT_EQ(dialog->edEigenaarID->text(), "C3"); // "&" cannot be typed
                                    dialog->BitBtnInputOk->click(); // no name yet: refused, stays open
                                    dialog->edLasthebber->setText("Chris Maes");
                                    dialog->edNrBus->setText("3C");
                                    dialog->BitBtnInputOk->click();
                                });
    ASSERT_FALSE(Script.Requests().isEmpty());
    EXPECT_EQ(Script.Requests().last().Text, "De naam is niet ingevuld");
    const TEigenaar* created = Context.Eigenaars().Owner("C3");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Titel(), "Chris Maes");
    EXPECT_EQ(created->NrBus(), "3C");
    // After the dialog closes the grid stands on the new owner, so the user can go on with its
    // other fields.
    EXPECT_EQ(Form->StringGrid->Cells(1, Form->StringGrid->Row()), "C3");
    Form->SaveDataToMemory();
    for (TSaveOption o : {soEigenaars, soBetalingsOverzicht, soAfrekening, soOpvraging}) {
        EXPECT_TRUE(Context.SaveOptions().Contains(o)) << int(o);
    }
}

TEST_F(OwnersForm, OccupantsGridAppendsAndDeletesRows) {
    Dock();
    Form->PageControl->setCurrentIndex(1);
    EXPECT_TRUE(Settled(Form));
    TStringGrid* g = Form->StringGridBewoners;
    // One heading row and one blank row, although the owner has no occupants.
    EXPECT_EQ(g->RowCount(), 2);
    Form->SpeedButton1->click();
    EXPECT_EQ(g->RowCount(), 3);
    g->SetCells(0, 2, "Jan Peeters");
    g->SetCells(0, 1, "Els Peeters");
    // The appended row 2 is the current one, so the yes removes Jan and leaves Els in row 1 for
    // the next deletion.
    Script.Answer(mrYes);
    Form->SpeedButton2->click(); // current row 2
    ASSERT_FALSE(Script.Requests().isEmpty());
    EXPECT_EQ(Script.Requests().last().Text, "Lijn verwijderen?");
    EXPECT_EQ(g->RowCount(), 2);
    Form->SpeedButton2->click(); // the only row is emptied, not removed
    EXPECT_EQ(g->RowCount(), 2);
    EXPECT_EQ(g->Cells(0, 1), "");
    EXPECT_TRUE(Form->DataChanged());
}

TEST_F(OwnersForm, DatesCanBeBlank) {
    // Only the start date is set. The end date stays unset and must show as blank rather than as
    // some day.
    Context.Eigenaars().Owner("A1")->SetEigenaarVan(EncodeDate(2024, 3, 1));
    Dock();
    EXPECT_EQ(Form->DTP_Van->Datum(), EncodeDate(2024, 3, 1));
    EXPECT_EQ(Form->DTP_Van->text(), "1/3/2024");
    EXPECT_TRUE(Form->DTP_Tot->IsBlank());
    Form->DTP_Van->setFocus();
    QTest::keyClick(Form->DTP_Van, Qt::Key_Delete);
    EXPECT_TRUE(Form->DTP_Van->IsBlank());
    SelectRow(2);
    // A blank field is stored as 0, the value for no date.
    EXPECT_EQ(Context.Eigenaars().Owner("A1")->EigenaarVan(), 0);
}

TEST_F(OwnersForm, TheViewerShowsTheOwnerAndLetsNothingBeChanged) {
    TEigenaar* anna = Context.Eigenaars().Owner("A1");
    anna->SetLasthebber("Anna Claes-Maes");
    anna->SetUitnodigingAV("Per gewone Brief");
    TFormEigenaars viewer;
    // The owner has to be set before ShowModal, which does not return until the viewer closes.
    viewer.SetEigenaar(anna);
    AnswerModal([&] { viewer.ShowModal(tShowForm); },
                [&](QWidget*) {
                    EXPECT_EQ(viewer.windowTitle(), "Info Eigenaar");
                    EXPECT_EQ(viewer.edLasthebber->text(), "Anna Claes-Maes");
                    EXPECT_EQ(viewer.cbExUitnodigingAV->currentText(), "Per gewone Brief");
                    // The search goes down through nested widgets, so a line edit added to a tab
                    // later is checked without being named here.
                    for (QLineEdit* e : viewer.PageControl->findChildren<QLineEdit*>()) {
                        EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
                    }
                    EXPECT_TRUE(viewer.Memo->isReadOnly());
                    // Buttons, combo boxes and date fields are checked for being disabled instead
                    // of read-only.
                    for (QWidget* w : std::initializer_list<QWidget*>{
                             viewer.SpdBtnSearchCountry, viewer.spdbtnCopyAddress, viewer.cbExUitnodigingAV,
                             viewer.cbExCommunicatie, viewer.DTP_Van, viewer.DTP_Tot}) {
                        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
                    }
                    for (TContactGroup* group : {viewer.pnlTelefoon, viewer.pnlMail, viewer.pnlRekening}) {
                        // isHidden() tells whether the control itself was hidden. isVisible()
                        // would also be false merely because its tab is not in front.
                        EXPECT_TRUE(group->UpDown()->isHidden());
                    }
                    // Ends the modal loop. Without it ShowModal would not return and the test
                    // would hang.
                    viewer.reject();
                });
    EXPECT_EQ(anna->Lasthebber(), "Anna Claes-Maes");
}

TEST_F(OwnersForm, CopyAddressAndCountryPicker) {
    VME->SetStraat("Zonnelaan");
    VME->SetNr("12");
    VME->SetPostCode("2000");
    VME->SetWoonplaats("Antwerpen");
    Dock();
    SelectRow(2); // Bert has no address: the button offers the association's
    EXPECT_TRUE(Form->spdbtnCopyAddress->isVisible());
    Form->spdbtnCopyAddress->click();
    EXPECT_EQ(Form->edStraat->text(), "Zonnelaan");
    EXPECT_EQ(Form->edNr->text(), "12");
    EXPECT_EQ(Form->edBus->text(), "2B"); // the flat's number/box from the grid
    EXPECT_EQ(Form->edWoonplaats->text(), "Antwerpen");
    // With an address filled in, the offer to copy one disappears.
    EXPECT_FALSE(Form->spdbtnCopyAddress->isVisible());
    Form->SpdBtnSearchCountry->click();
    EXPECT_EQ(Form->edLandID->text(), "NL");
    EXPECT_EQ(Form->edLand->text(), "Nederland");
    // Leaving Bert stores the copied address. The changed flag must outlive that store, because
    // the register itself still has to be saved.
    SelectRow(1);
    const TEigenaar* bert = Context.Eigenaars().Owner("B2");
    EXPECT_EQ(bert->Straat(), "Zonnelaan");
    EXPECT_EQ(bert->LandID(), "NL");
    EXPECT_TRUE(Form->DataChanged());
}
