/*
 * Checks supplier handling on two levels: free functions called directly with small tables of
 * cases, and the supplier form driven through its own widgets. Both work on the suppliers held in
 * Context. Form tests first prepare Context, then call Dock(), which lists what is there, then
 * SelectID(), which loads a row into the editor and stores the row being left. Messages and
 * questions end up in Script, calls to the main window and opened addresses in Hooks, and the
 * tests compare those records with what was expected.
 */
#include "FormSettled.h"
#include "Form_Leveranciers.h"
#include "ModalWindow.h"
#include "Unit_ContactGroup.h"
#include "Unit_ContactRows.h"
#include "Unit_LeveranciersLogic.h"
#include "register_forms_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using SuppliersLogic = RegisterFormsFixture;

TEST_F(SuppliersLogic, ShortReferenceChecksFirstFailureWins) {
    struct Case {
        const char* ID;
        QString Ref;
        QString Message;
    };
    // Twelve characters pass and thirteen are refused. The duplicate check ignores case but skips
    // the supplier with the given ID: "electrabel" for ID 2 collides with ELECTRABEL of supplier
    // 1, while supplier 1 itself may keep it. The message repeats the text as typed, not the
    // stored spelling.
    const QList<Case> cases{
        {"", "", "Referentie is niet ingevuld"},
        {"", "ABCDEFGHIJKL", ""},
        {"", "ABCDEFGHIJKLM", "Referentie is langer dan 12 karakters"},
        {"2", "electrabel", "Referentie electrabel bestaat reeds."},
        {"", "Schilder", "Referentie Schilder bestaat reeds."},
        {"1", "ELECTRABEL", ""}, // its own short reference
        {"1", "Electrabel", ""},
        {"3", "NIEUW", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidateShortRef(Context.Leveranciers(), QString::fromLatin1(c.ID), c.Ref), c.Message)
            << c.ID << " " << c.Ref.toStdString();
    }
}

// A negative ID belongs to an association and is listed only if its number equals the second
// argument: -5 with 5 is listed, -7 with 5 is hidden, and with 0 the -5 is hidden too. Zero and
// positive IDs don't depend on the association here, and spaces around the number are ignored.
// Text that is no number gives BadID instead of Hidden, so a caller can report it.
TEST_F(SuppliersLogic, OnlyTheActiveAssociationsOwnSupplierIsListed) {
    EXPECT_EQ(SupplierListing("-5", 5), TSupplierListing::Listed);
    EXPECT_EQ(SupplierListing("-7", 5), TSupplierListing::Hidden);
    EXPECT_EQ(SupplierListing("0", 5), TSupplierListing::Listed);
    EXPECT_EQ(SupplierListing(" 12 ", 5), TSupplierListing::Listed);
    EXPECT_EQ(SupplierListing("-5", 0), TSupplierListing::Hidden);
    EXPECT_EQ(SupplierListing("A12", 5), TSupplierListing::BadID);
    EXPECT_EQ(SupplierListing("", 5), TSupplierListing::BadID);
}

TEST_F(SuppliersLogic, DeleteIsRefusedForTheAgentTheAssociationAndSuppliersWithBookings) {
    TLeveranciers& list = Context.Leveranciers();
    // Supplier 2 must have its invoice before the cases run, because the refusal looks it up in
    // the invoices passed along and names it. Supplier 3 gets nothing and is the one that may go.
    // The bookings of supplier 1 come with the fixture.
    AddInvoice("F20250001", "2");
    AddSupplier("3", "GLAZENWASSER", "Glazenwasser");
    struct Case {
        const char* ID;
        QString Title; // empty: may be removed
    };
    // The closing \r is part of the title and is compared as well.
    const QList<Case> cases{
        {"0", "Leverancier \"SYNDICUS\" is de Syndicus.\r"},
        {"-5", "Leverancier \"ZONNEWEIDE\" is de VME.\r"},
        {"1", "Leverancier \"ELECTRABEL\" heeft boekingen.\r"},
        {"2", "Leverancier \"SCHILDER\" heeft facturen: F20250001.\r"},
        {"3", ""},
    };
    for (const Case& c : cases) {
        // The result of Supplier() is dereferenced at once, so each ID in the table must exist; an
        // unknown one gives nullptr.
        const TDeleteRefusal r = LeverancierDeleteRefusal(*list.Supplier(c.ID), Context.Facturen());
        EXPECT_EQ(r.Title, c.Title) << c.ID;
        // Refused() has to agree with the title: an empty title means the supplier may be removed.
        EXPECT_EQ(r.Refused(), !c.Title.isEmpty()) << c.ID;
        if (r.Refused()) {
            EXPECT_EQ(r.Header, "Leverancier verwijderen");
            EXPECT_EQ(r.Text, "Deze kan niet worden verwijderd.");
        }
    }
}

TEST_F(SuppliersLogic, RemovedCopyIsMarkedStampedAndHasNoOverview) {
    TLeverancier& l = *Context.Leveranciers().Supplier("2");
    l.SetStraat("Kerkstraat");
    l.SetTelNummer(2, "03 123 45 67");
    // The time is passed in, so the stamp can be compared with the same clock value below.
    const auto copy = RemovedLeverancierCopy(l, Hooks.Clock);
    EXPECT_TRUE(copy->Removed());
    EXPECT_DOUBLE_EQ(copy->DateRemoved(), Hooks.Clock);
    // The copy keeps the reference, address and phone numbers but drops the payments overview, so
    // code that reads a removed supplier has to expect nullptr here.
    EXPECT_EQ(copy->BetalingsOverzicht(), nullptr);
    EXPECT_EQ(copy->ShortRef(), "SCHILDER");
    EXPECT_EQ(copy->Straat(), "Kerkstraat");
    EXPECT_EQ(copy->TelNummer(2), "03 123 45 67");
    const auto back = RestoredLeverancierCopy(*copy);
    EXPECT_FALSE(back->Removed());
    // Restoring gives the supplier an overview again, an empty one. ASSERT stops the test on null,
    // because the next line dereferences it.
    ASSERT_NE(back->BetalingsOverzicht(), nullptr);
    EXPECT_EQ(back->BetalingsOverzicht()->Count(), 0);
}

TEST_F(SuppliersLogic, OnlyWebAddressesAreOpened) {
    const QList<std::pair<QString, QString>> cases{
        {"www.schilder.be", "http://www.schilder.be"},
        {"https://electrabel.be/contact", "https://electrabel.be/contact"},
        {" HTTP://Example.org ", "http://example.org"},
        {"file:///etc/passwd", ""},
        {"ftp://host/x", ""},
        {"javascript:alert(1)", ""},
        {"/usr/bin/xterm", ""},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        const QUrl url = BrowserURL(text);
        EXPECT_EQ(url.toString(), expected) << text.toStdString();
    }
}

TEST(ContactRows, RowsShownPerGroup) {
    struct Case {
        TContactValues Values;
        int Minimum;
        // When false, counting stops at the first empty slot past Minimum; when true, it runs on
        // to the last filled slot, across gaps.
        bool UpToLast;
        int Rows;
    };
    // Example: {"a", "", "c", "d", ""} with minimum 2 starts at two rows although slot 2 is empty,
    // takes slots 3 and 4 because they are filled, and stops at the empty slot 5, which gives 4.
    // With minimum 1 the empty slot 2 would already end the count.
    const QList<Case> cases{
        {{"a", "", "", "", ""}, 1, false, 1},
        {{"a", "b", "", "", ""}, 1, false, 2},
        {{"a", "b", "c", "", ""}, 1, false, 3},
        {{"a", "", "c", "", ""}, 1, false, 1}, // a gap ends the count
        {{"", "", "", "", ""}, 2, false, 2},
        {{"a", "", "c", "d", ""}, 2, false, 4},
        {{"a", "b", "", "d", ""}, 2, false, 2},
        {{"a", "b", "", "d", ""}, 2, true, 4}, // never hides a filled slot
        {{"", "", "", "", "e"}, 2, true, 5},
        {{"a", "b", "c", "d", "e"}, 1, false, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContactRowCount(c.Values, c.Minimum, c.UpToLast), c.Rows);
        // The expected row counts in the table cover 1 to 5, so this also checks that the two
        // conversions undo each other for every number of rows the five slots can have.
        EXPECT_EQ(RowsForUpDownPosition(UpDownPositionForRows(c.Rows)), c.Rows);
    }
}

// The form --------------------------------------------------------------------------

class SuppliersForm : public RegisterFormsFixture {
protected:
    TDockHost Host;
    // QPointer becomes null when the form is deleted, so TearDown() may delete it whether or not a
    // test already did.
    QPointer<TFormLeveranciers> Form;

    // Whatever has to be listed must be in Context before this call. To dock a second time, delete
    // the first form beforehand, since the pointer is simply overwritten.
    void Dock() {
        Form = new TFormLeveranciers();
        Form->ShowDocked(&Host.Container);
        EXPECT_TRUE(Settled(Form));
    }
    void TearDown() override {
        // The form goes first, so the fixture's own teardown runs with no form alive.
        delete Form;
        RegisterFormsFixture::TearDown();
    }
    QStringList GridIDs() const {
        QStringList ids;
        // Row 0 holds the headers and column 1 the ID.
        for (int r = 1; r < Form->StringGrid->RowCount(); ++r) {
            ids << Form->StringGrid->Cells(1, r);
        }
        return ids;
    }
    // Moving to another row also stores the one being left, so tests use this to save the editor
    // as well. An ID that is not in the grid leaves the selection as it was.
    void SelectID(const QString& AID) {
        for (int r = 1; r < Form->StringGrid->RowCount(); ++r) {
            if (Form->StringGrid->Cells(1, r) == AID) {
                Form->StringGrid->SetRow(r);
            }
        }
        EXPECT_TRUE(Settled(Form));
    }
};

TEST_F(SuppliersForm, ListsTheOwnAssociationAndReportsABadIDOnce) {
    AddSupplier("X9", "KAPOT", "Kapotte rij");
    Dock();
    // A supplier with a bad ID is still listed; it is only reported as well.
    EXPECT_EQ(GridIDs(), (QStringList{"0", "-5", "1", "2", "X9"}));
    ASSERT_EQ(Script.Requests().size(), 1);
    EXPECT_EQ(Script.Requests()[0].Text, "Leveranciers met een ongeldige ID: X9.");
    // A new form on the same Context must stay silent, so what has been reported is remembered
    // outside the form.
    delete Form;
    Dock(); // listed again: not reported again
    EXPECT_EQ(Script.Requests().size(), 1);
    SelectID("-5");
    EXPECT_EQ(Form->edBedrijf->text(), "VME Zonneweide");
    EXPECT_TRUE(Form->lblZichtrekening->isVisible());
    EXPECT_EQ(Form->lblZichtrekening->text(), "Zichtrekening VME");
    EXPECT_FALSE(Form->pnlRekening->Edit(1)->isEnabled());
    // The same widgets serve every row, so what the association's row showed or disabled has to be
    // put back for an ordinary supplier.
    SelectID("2");
    EXPECT_FALSE(Form->lblZichtrekening->isVisible());
    EXPECT_TRUE(Form->pnlRekening->Edit(1)->isEnabled());
}

TEST_F(SuppliersForm, EditorShowsContactRowsAndStoresChanges) {
    TLeverancier& l = *Context.Leveranciers().Supplier("2");
    l.SetTelNummer(1, "03 111 11 11");
    l.SetTelNummer(2, "0477 22 22 22");
    l.SetMailAddress(1, "info@jansens.be");
    l.SetMailAddress(3, "boekhouding@jansens.be"); // after a gap: one mail row
    for (int i = 1; i <= 3; ++i) {
        l.SetRekeningNummer(i, QStringLiteral("BE6800123456789%1").arg(i));
    }
    Dock();
    SelectID("2");
    EXPECT_EQ(Form->pnlTelefoon->VisibleRows(), 2);
    EXPECT_EQ(Form->pnlMail->VisibleRows(), 1);
    EXPECT_EQ(Form->pnlRekening->VisibleRows(), 3);
    // Account numbers are shown in groups of four but stored without spaces, as the check after
    // leaving the row confirms.
    EXPECT_EQ(Form->pnlRekening->Edit(1)->text(), "BE68 0012 3456 7891");

    Form->edStraat->setText("Molenstraat");
    // setText() clears the modified flag of a line edit, so the flag and the form's own mark are
    // set by hand to stand for typing.
    Form->edStraat->setModified(true);
    Form->SetDataChanged(true);
    SelectID("1"); // leaving the row stores the editor
    EXPECT_EQ(l.Straat(), "Molenstraat");
    EXPECT_EQ(l.MailAddress(3), "boekhouding@jansens.be"); // the hidden row keeps its value
    EXPECT_EQ(l.RekeningNummer(1), "BE68001234567891");
    Form->SaveDataToMemory();
    EXPECT_TRUE(Context.SaveOptions().Contains(soLeveranciers));
}

// A label typed into a contact row is an edit of the supplier like any other field.
TEST_F(SuppliersForm, ALabelTypedIntoAContactRowMarksTheEditorChangedAndIsStored) {
    TLeverancier& l = *Context.Leveranciers().Supplier("2");
    l.SetTelNummer(1, "03 111 11 11");
    Dock();
    SelectID("2");
    // Cleared first, so that only the typed label can be what sets the mark again.
    Form->SetDataChanged(false);
    TypeContactLabel(Form->pnlTelefoon, 1, "Winkel");
    EXPECT_TRUE(Form->DataChanged());
    SelectID("1");
    EXPECT_EQ(l.TelInfo(1), "Winkel");
}

TEST_F(SuppliersForm, StoringTheAgentAndTheAssociationReachesTheMainWindow) {
    Dock();
    SelectID("0");
    Form->edBedrijf->setText("Syndicus Peeters BV");
    SelectID("-5");
    Form->edStraat->setText("Zonnelaan");
    SelectID("1");
    // Each row is announced when it is left, in that order: the agent with its new name, the
    // association with its ID. Supplier 1 is entered but not left, so it adds no call.
    EXPECT_EQ(Hooks.Calls, (QStringList{"syndicus Syndicus Peeters BV", "own -5"}));
    EXPECT_EQ(Context.Leveranciers().Supplier("-5")->Straat(), "Zonnelaan");
}

TEST_F(SuppliersForm, DeleteRefusesWithTheReasonAndRemovesAnUnusedSupplier) {
    Dock();
    SelectID("0");
    Form->spdbtn_Delete->click();
    SelectID("1");
    Form->spdbtn_Delete->click();
    // Two clicks give exactly two requests: a refusal is a single message, with no question before
    // or after it.
    ASSERT_EQ(Script.Requests().size(), 2);
    EXPECT_EQ(Script.Requests()[0].Caption, "Leverancier verwijderen");
    EXPECT_EQ(Script.Requests()[0].Title, "Leverancier \"SYNDICUS\" is de Syndicus.\r");
    EXPECT_EQ(Script.Requests()[1].Title, "Leverancier \"ELECTRABEL\" heeft boekingen.\r");
    // One more than the four rows the grid shows, because a supplier can be in the list and yet
    // hidden from the grid.
    EXPECT_EQ(Context.Leveranciers().Count(), 5);

    SelectID("2");
    // The answer has to be ready before the click, as the question is asked while the click is
    // being handled.
    Script.Answer(mrYes);
    Form->spdbtn_Delete->click();
    EXPECT_EQ(Script.Requests().last().Text, "Leverancier \"SCHILDER\" verwijderen?");
    EXPECT_EQ(Context.Leveranciers().Supplier("2"), nullptr);
    // Deleting moves the supplier: it leaves the active list and is found under the same ID among
    // the obsolete ones, marked and stamped.
    const TLeverancier* removed = Context.ObsoleteLeveranciers().Supplier("2");
    ASSERT_NE(removed, nullptr);
    EXPECT_TRUE(removed->Removed());
    EXPECT_DOUBLE_EQ(removed->DateRemoved(), Hooks.Clock);
    EXPECT_FALSE(GridIDs().contains("2"));
    Form->SaveDataToMemory();
    EXPECT_TRUE(Context.SaveOptions().Contains(soLeveranciers));
}

TEST_F(SuppliersForm, UrlButtonOpensOnlyWebAddresses) {
    Dock();
    SelectID("2");
    Form->edURL->setText("www.jansens.be");
    Form->spdBtnURL->click();
    Form->edURL->setText("file:///home");
    Form->spdBtnURL->click();
    // The second click adds no opened address, only the message checked below.
    ASSERT_EQ(Hooks.Opened.size(), 1);
    EXPECT_EQ(Hooks.Opened[0].toString(), "http://www.jansens.be");
    EXPECT_EQ(Script.Requests().last().Text, "\"file:///home\" is geen webadres en wordt niet geopend.");
}

TEST_F(SuppliersForm, NewSupplierThroughTheInputDialog) {
    Dock();
    // The click does not return until the dialog closes, so everything done to the dialog sits in
    // the second function. The dialog is a TFormLeveranciers too, separate from the docked Form.
    AnswerModal<TFormLeveranciers>([&] { Form->spdbtn_AddLine->click(); },
                                   [](TFormLeveranciers* dialog) {
                                       EXPECT_EQ(dialog->windowTitle(), "Aanmaken Nieuwe Leverancier");
                                       EXPECT_EQ(dialog->edLandID->text(), "BE");
                                       EXPECT_EQ(dialog->edLand->text(), "België");
                                       EXPECT_EQ(dialog->pnlMail->VisibleRows(), 1);
                                       EXPECT_TRUE(dialog->edShortRef->isVisible());
                                       // Typed key by key, because the field turns typed letters
                                       // into capitals; the text below shows it.
                                       QTest::keyClicks(dialog->edShortRef, "electrabel");
                                       EXPECT_EQ(dialog->edShortRef->text(), "ELECTRABEL");
                                       dialog->BitBtnInputOk->click(); // taken: the dialog stays
                                       QTest::qWait(10);
                                       dialog->edShortRef->setText("LIFTEN");
                                       dialog->edBedrijf->setText("Liften Vermeulen");
                                       dialog->BitBtnInputOk->click();
                                   });
    // Still the last request, so the second OK went through without a message.
    EXPECT_EQ(Script.Requests().last().Text, "Referentie ELECTRABEL bestaat reeds.");
    const QString id = Context.Leveranciers().GetID("LIFTEN");
    // Suppliers 1 and 2 exist, so the new one gets 3, and the docked grid has to stand on its row.
    ASSERT_EQ(id, "3");
    EXPECT_EQ(Context.Leveranciers().Supplier(id)->Naam(), "Liften Vermeulen");
    EXPECT_EQ(Form->StringGrid->Cells(1, Form->StringGrid->Row()), "3");
    EXPECT_TRUE(Form->DataChanged());
    // Closing alone must hand the change to the save options; the test never calls
    // SaveDataToMemory().
    Form->close();
    QTest::qWait(10);
    EXPECT_TRUE(Context.SaveOptions().Contains(soLeveranciers));
}

TEST_F(SuppliersForm, SelectAndShowModes) {
    TFormLeveranciers picker;
    // Set before ShowModal(), so the picker opens on this supplier and GetGridID() can give it
    // back after OK.
    picker.SetGridID("2");
    int result = mrNone;
    AnswerModal([&] { result = picker.ShowModal(tSelectForm); },
                [&](QWidget*) {
                    EXPECT_EQ(picker.windowTitle(), "Selecteer Leverancier");
                    EXPECT_EQ(picker.StringGrid->Cells(3, 0), "Bedrijf");
                    EXPECT_FALSE(picker.PageControl->isVisible());
                    picker.accept();
                });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(picker.GetGridID(), "2");

    TFormLeveranciers viewer;
    // The viewer shows one given supplier, so it has to be set before the form opens; its fields
    // are read-only.
    viewer.SetLeverancier(Context.Leveranciers().Supplier("1"));
    AnswerModal([&] { viewer.ShowModal(tShowForm); },
                [&](QWidget*) {
                    EXPECT_EQ(viewer.windowTitle(), "Leverancier Info");
                    EXPECT_EQ(viewer.edBedrijf->text(), "Electrabel");
                    EXPECT_TRUE(viewer.edBedrijf->isReadOnly());
                    viewer.reject();
                });
}

TEST_F(SuppliersForm, InsertedRowBecomesASupplierWithTheNextFreeID) {
    Dock();
    Form->SpdBtn_Insert->click();
    EXPECT_TRUE(Settled(Form));
    // Read only after the form has settled, since inserting moves the selection to the new row.
    // That row already carries its ID before a supplier exists for it.
    const int row = Form->StringGrid->Row();
    EXPECT_EQ(Form->StringGrid->Cells(1, row), "3");
    // The short reference is typed in the grid and the name in the editor; storing the row has to
    // bring both together in one supplier.
    Form->StringGrid->SetCells(2, row, "GLAZEN");
    Form->edBedrijf->setText("Glazenwasser Wouters");
    Form->SetStringGridInEditMode(false); // leaving edit mode stores the row
    const TLeverancier* created = Context.Leveranciers().Supplier("3");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->ShortRef(), "GLAZEN");
    EXPECT_EQ(created->Naam(), "Glazenwasser Wouters");
}
