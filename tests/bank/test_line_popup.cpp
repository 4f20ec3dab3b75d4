/*
 * Exercises the context menu on a payment line: which items it offers, and what opening an
 * invoice, editing, transferring, splitting and deleting do to the books. The fixture adds a
 * second owner, a journal and a ledger account, Line puts payment lines in a party's list, and
 * Overview opens the form with its dialogs answered by a script. Tests call either the booking
 * functions directly or go through the menu, where Prepare must run for a row before an item is
 * triggered. Lists and forms share the one Context, so a change can be checked in both the books
 * and the grid.
 */
#include "bank_fixture.h"

#include "Form_BetalingsOverzicht.h"
#include "Form_BetalingsTransfert.h"
#include "Form_IngaveFinancieel.h"
#include "Form_InvoerDV.h"
#include "Unit_BetalingsLijnPopup.h"
#include "Unit_Dagboeken.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_MAR.h"
#include "Unit_StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {
// The association's own supplier record is "SCHILD" here, so that its lines can be split.
class LinePopup : public BankFixture {
protected:
    void SetUp() override {
        BankFixture::SetUp();
        // Equal to the short reference of the fixture's supplier, which makes that supplier the
        // association's own and allows its lines to be split.
        VME->SetShortref(QStringLiteral("SCHILD"));
        // The split of a current-account line is booked in this journal, so it has to exist before
        // such a split.
        Context.Dagboeken().AddObject(QStringLiteral("FV"), MakeDagboek(1, QStringLiteral("FV")));
        Owner2 = AddOwner(QStringLiteral("E2"));
        Owner2->SetTitel(QStringLiteral("Mevr. Janssens"));
        // The one account number the tests count on as present in the chart; 999999 is used as the
        // unknown one.
        Context.MARList().AddObject(QStringLiteral("550000"),
                                    std::make_unique<TMAR>(QStringLiteral("550000"), QStringLiteral("Bank")));
    }
    // Adds a line to AList and returns a plain pointer to it. The list owns the line, so the
    // pointer is valid until the line is deleted or the list cleared.
    TBetalingsInfo* Line(TBetalingsOverzicht& AList, int ACents, const char* AJournal, TTypeVerrichting AType,
                         int ADocNr = 1, const QString& ARef = QString()) {
        auto line = std::make_unique<TBetalingsInfo>();
        line->SetDagboek(Context.Dagboeken().FindDagBoek(QString::fromLatin1(AJournal)));
        line->SetDatum(EncodeDate(2025, 3, 1));
        line->SetBedrag(Currency::FromCents(ACents));
        line->SetDocNr(ADocNr);
        line->SetTypeVerrichting(AType);
        line->SetReferentie(ARef);
        // A recognisable text, so that tests can tell a communication that was kept from one that
        // was replaced.
        line->SetMededeling(QStringLiteral("origineel"));
        return AList.Add(std::move(line));
    }
    // The overview on AKind with the party of AID selected; AScript answers its dialogs.
    std::unique_ptr<TFormBetalingsOverzicht> Overview(TOverzichtKind AKind, const QString& AID,
                                                      std::function<void(QDialog&)> AScript = {}) {
        auto form = std::make_unique<TFormBetalingsOverzicht>(Context, AKind);
        // Row 0 holds the titles. Column 0 holds what AID is compared with: the ID in the owner
        // view, the short reference in the supplier view, the account number in the ledger view.
        for (int r = 1; r < form->gridPartijen->RowCount(); ++r) {
            if (form->gridPartijen->Cells(0, r) == AID) form->gridPartijen->SetRow(r);
        }
        form->UpdateBetalingsOverzicht(AID);
        // Replaces the modal run, which would wait for a user. The dialog is shown, the script
        // fills it in and clicks, and the result it left is returned. Without a script the dialog
        // keeps the initial result of QDialog, which is Rejected. AScript is captured by value, so
        // it lives as long as the form.
        form->LinePopup->RunDialog = [AScript](QDialog& ADialog) {
            ADialog.show();
            if (AScript) AScript(ADialog);
            return ADialog.result();
        };
        return form;
    }
    TEigenaar* Owner2 = nullptr;
};

// Each item as "-" hidden, "o" shown but disabled, "X" offered.
QString Pattern(const TLinePopupState& AState) {
    QString s;
    for (const TLinePopupItem& i :
         {AState.FactuurOpenen, AState.Aanpassen, AState.Transfereren, AState.Verdelen, AState.Delete}) {
        // Hidden is tested first, so an item that is enabled but not visible still gives "-".
        s += !i.Visible ? u'-' : i.Enabled ? u'X' : u'o';
    }
    return s;
}
} // namespace

TEST_F(LinePopup, TheItemsFollowTheViewTheYearAndTheLine) {
    using K = TOverzichtKind;
    // Expected has one character per item. The first row, "-oX-X", is an imported bank line of an
    // owner: no invoice and no split in the menu, editing shown but disabled, transfer and delete
    // offered. Own makes the difference between "oXooX" and "oXoXX": the same manual line can be
    // split only on the association's own supplier.
    struct Case {
        K View;
        bool Editable;
        bool Own;
        const char* Journal;
        TTypeVerrichting Type;
        const char* Expected; // Factuur, Aanpassen, Transfereren, Verdelen, Delete
    } cases[] = {
        {K::Eigenaars, true, false, "ZICHT", tBankImport, "-oX-X"},
        {K::Eigenaars, true, false, "DV", tManueel, "-Xo-X"},
        {K::Eigenaars, true, false, "FV", tManueel_Blind, "-Xo-X"},
        {K::Eigenaars, true, false, "ZICHT", tManueel, "-oo-X"},
        {K::Eigenaars, true, false, "DVO", tOverdracht, "-oX-o"},
        {K::Leveranciers, true, false, "FA", tInvoice, "XoXoo"},
        {K::Leveranciers, true, false, "DV", tManueel, "oXooX"},
        {K::Leveranciers, true, true, "ZICHT", tBankImport, "ooXXX"},
        {K::Leveranciers, true, true, "DV", tManueel, "oXoXX"},
        {K::Leveranciers, true, true, "FA", tInvoice, "XoXoo"},
        {K::Leveranciers, true, true, "DV", tVerdeling, "ooooX"},
        {K::GrootBoekRekening, true, false, "DV", TInterneOverboeking, "-oo-X"},
        // A definitively closed year leaves only the invoice, in the supplier view.
        {K::Leveranciers, false, true, "FA", tInvoice, "X----"},
        {K::Eigenaars, false, false, "ZICHT", tBankImport, "-----"},
    };
    for (const Case& c : cases) {
        // A loose line is enough, because the state is worked out from the arguments and not from
        // the list the line is in.
        TBetalingsInfo line;
        line.SetDagboek(Context.Dagboeken().FindDagBoek(QString::fromLatin1(c.Journal)));
        line.SetTypeVerrichting(c.Type);
        EXPECT_EQ(Pattern(LinePopupState(c.View, c.Editable, c.Own, line)), QString::fromLatin1(c.Expected))
            << c.Journal << " type " << int(c.Type) << " view " << int(c.View);
    }
    // In the owner view row 1 is the opening line, so the first real line is on row 2; in the
    // supplier view row 1 is already a real line. This is why later tests prepare row 2 for owners
    // and row 1 for suppliers.
    TBetalingsInfo any;
    EXPECT_FALSE(LinePopupOpens(K::Eigenaars, 1, &any)) << "the owner's opening line";
    EXPECT_TRUE(LinePopupOpens(K::Leveranciers, 1, &any));
    EXPECT_FALSE(LinePopupOpens(K::Leveranciers, 2, nullptr)) << "a blank row";
    // Surrounding spaces in the short reference are ignored.
    EXPECT_TRUE(IsOwnSupplier(Context, QStringLiteral(" SCHILD ")));
    EXPECT_FALSE(IsOwnSupplier(Context, QStringLiteral("DAK")));
}

TEST_F(LinePopup, ASplitOf100Books60And40OnOneNumberAndGoesWholeWithAnyLine) {
    // 60,00 and 40,00 make up the 100,00 of the line. The third share is zero and must neither
    // block the split nor be needed to reach the total.
    const std::vector<TOwnerShare> shares = {{QStringLiteral("E1"), Currency::FromCents(6000)},
                                             {QStringLiteral("E2"), Currency::FromCents(4000)},
                                             {QStringLiteral("E3"), Currency()}};
    // A delete takes the whole split away, so it is booked again in each round and removed through
    // a different one of its three lines: 60, 40 and the counter line.
    for (int which = 0; which < 3; ++which) {
        Owner->BetalingsOverzicht().Clear();
        Owner2->BetalingsOverzicht().Clear();
        Supplier->BetalingsOverzicht()->Clear();
        TBetalingsInfo* chosen = Line(*Supplier->BetalingsOverzicht(), 10000, "DV", tManueel, 3);
        chosen->SetMAR(QStringLiteral("550000"));
        // The last argument is the remark. Empty means that the new lines keep the communication
        // of the chosen line.
        ASSERT_TRUE(SplitPaymentLine(Context, QStringLiteral("7"), *chosen, shares, QString()));
        ASSERT_EQ(Owner->BetalingsOverzicht().Count(), 1);
        ASSERT_EQ(Owner2->BetalingsOverzicht().Count(), 1);
        ASSERT_EQ(Supplier->BetalingsOverzicht()->Count(), 2);
        TBetalingsInfo* sixty = Owner->BetalingsInfo(0);
        TBetalingsInfo* forty = Owner2->BetalingsInfo(0);
        TBetalingsInfo* counter = Supplier->BetalingsOverzicht()->BetalingsInfo(1);
        EXPECT_EQ(sixty->Bedrag(), Currency::FromCents(6000));
        EXPECT_EQ(forty->Bedrag(), Currency::FromCents(4000));
        // The supplier keeps the original 100,00 and gets -100,00 next to it, so its balance
        // becomes zero while the owners together carry the 100,00.
        EXPECT_EQ(counter->Bedrag(), Currency::FromCents(-10000));
        EXPECT_EQ(Supplier->Balans(), Currency()) << "the split nets to zero on the supplier";
        for (const TBetalingsInfo* l : {sixty, forty, counter}) {
            EXPECT_EQ(l->TypeVerrichting(), tVerdeling);
            // The three lines share one number, and it differs from the 3 of the chosen line. That
            // is what lets a delete find the whole split without taking the original along.
            EXPECT_EQ(l->DocNr(), sixty->DocNr());
            EXPECT_EQ(l->Dagboek()->Dagboek(), QStringLiteral("DV"));
            EXPECT_EQ(l->Referentie(), QStringLiteral("Verdeling SCHILD: 100,00"));
        }
        EXPECT_NE(sixty->DocNr(), chosen->DocNr());
        EXPECT_EQ(sixty->Info(), QStringLiteral("Manuele verdeling 60,00 naar eigenaars"));
        EXPECT_EQ(counter->Info(), QStringLiteral("Manuele verdeling 100,00 naar eigenaars"));
        // The ledger account of the chosen line goes to the counter line only; the owners' lines
        // have none.
        EXPECT_EQ(counter->MAR(), QStringLiteral("550000"));
        EXPECT_TRUE(sixty->MAR().isEmpty());
        EXPECT_EQ(sixty->Mededeling(), QStringLiteral("origineel"));
        // Each line is paired with its party, because DeletePaymentLine has to be told in whose
        // list the line stands. After the delete sixty, forty and counter point to removed lines
        // and must not be used again.
        const std::pair<TLineParty, TBetalingsInfo*> pick[] = {
            {{tpEigenaar, QStringLiteral("E1")}, sixty},
            {{tpEigenaar, QStringLiteral("E2")}, forty},
            {{tpLeverancier, QStringLiteral("7")}, counter}};
        ASSERT_TRUE(DeletePaymentLine(Context, pick[which].first, pick[which].second));
        EXPECT_EQ(Owner->BetalingsOverzicht().Count() + Owner2->BetalingsOverzicht().Count(), 0) << which;
        ASSERT_EQ(Supplier->BetalingsOverzicht()->Count(), 1) << which;
        EXPECT_EQ(Supplier->BetalingsOverzicht()->BetalingsInfo(0), chosen) << "the split line stays";
    }
}

TEST_F(LinePopup, ASplitOfABankLineIsASaleUnderItsReferenceAndMustCarryTheWholeAmount) {
    TBetalingsInfo* bank =
        Line(*Supplier->BetalingsOverzicht(), 5000, "ZICHT", tBankImport, 8, QStringLiteral("REF-9"));
    // One cent less than the 50,00 of the line is enough for a refusal.
    const std::vector<TOwnerShare> short_ = {{QStringLiteral("E1"), Currency::FromCents(4999)}};
    EXPECT_FALSE(SplitPaymentLine(Context, QStringLiteral("7"), *bank, short_, QString()));
    // The amount is right here, so the refusal comes from the owner that does not exist.
    const std::vector<TOwnerShare> unknown = {{QStringLiteral("E9"), Currency::FromCents(5000)}};
    EXPECT_FALSE(SplitPaymentLine(Context, QStringLiteral("7"), *bank, unknown, QString()));
    // A refused split must not be half booked: no counter line, and nothing marked for saving.
    EXPECT_EQ(Supplier->BetalingsOverzicht()->Count(), 1);
    EXPECT_TRUE(Context.Saved.IsEmpty());

    const std::vector<TOwnerShare> whole = {{QStringLiteral("E1"), Currency::FromCents(5000)}};
    // The spaces around the remark are trimmed. It goes to the owner's line, while the counter
    // line on the supplier keeps the original communication.
    ASSERT_TRUE(
        SplitPaymentLine(Context, QStringLiteral("7"), *bank, whole, QStringLiteral(" doorgestort ")));
    const TBetalingsInfo* part = Owner->BetalingsInfo(0);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Dagboek()->Dagboek(), QStringLiteral("FV"));
    EXPECT_EQ(part->Referentie(), QStringLiteral("REF-9"));
    EXPECT_EQ(part->Mededeling(), QStringLiteral("doorgestort"));
    EXPECT_EQ(Supplier->BetalingsOverzicht()->BetalingsInfo(1)->Mededeling(), QStringLiteral("origineel"));
    EXPECT_TRUE(Context.Saved.Contains(soBetalingsOverzicht));

    // Key shares of four decimals confirmed at two decimals: the owners still carry exactly
    // what the counter line gives off.
    Owner->BetalingsOverzicht().Clear();
    Owner2->BetalingsOverzicht().Clear();
    TBetalingsInfo* bank2 =
        Line(*Supplier->BetalingsOverzicht(), 5000, "ZICHT", tBankImport, 9, QStringLiteral("REF-10"));
    // Each share is 16,6666 and the three add up to 49,9998, which is 50,00 at two decimals.
    // Rounding each share on its own would book 3 x 16,67 = 50,01, one cent too much.
    const Currency third = Currency::FromUnits(166666);
    // E1 occurs twice, so the check adds up the lines of both owners and does not assume one line
    // per share.
    const std::vector<TOwnerShare> thirds = {
        {QStringLiteral("E1"), third}, {QStringLiteral("E2"), third}, {QStringLiteral("E1"), third}};
    ASSERT_TRUE(SplitPaymentLine(Context, QStringLiteral("7"), *bank2, thirds, QString()));
    Currency owners;
    for (TEigenaar* o : {Owner, Owner2}) {
        for (int i = 0; i < o->BetalingsOverzicht().Count(); ++i)
            owners += o->BetalingsInfo(i)->Bedrag();
    }
    EXPECT_EQ(owners, Currency::FromCents(5000));
    const TBetalingsOverzicht& lines = *Supplier->BetalingsOverzicht();
    EXPECT_EQ(lines.BetalingsInfo(lines.Count() - 1)->Bedrag(), -Currency::FromCents(5000));
}

TEST_F(LinePopup, FactuurOpenenOpensOnlyAnExistingFileOfTheMatchingInvoice) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("f1.pdf"));
    // Opening for writing creates an empty file, which is enough because only its existence is
    // tested.
    QFile(pdf).open(QIODevice::WriteOnly);
    auto invoice = std::make_unique<TFactuur>();
    invoice->SetFactuurID(QStringLiteral("F1"));
    invoice->SetLeverancierID(QStringLiteral("7"));
    invoice->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("FA")));
    TFactuur* f = Context.Facturen().AddFactuur(QStringLiteral("F1"), std::move(invoice));
    // The number is taken from the invoice after it was added, so that line and invoice agree
    // until a case changes one of them.
    TBetalingsInfo* line =
        Line(*Supplier->BetalingsOverzicht(), -30000, "FA", tInvoice, f->DocNr(), QStringLiteral("F1"));
    // Each case spoils one thing against the first row: the reference, the number, the file, a
    // folder in place of a file, or an empty link. A number that is off by one is refused even
    // though the reference is found.
    struct Case {
        QString Link;
        int DocNr;
        QString Reference;
        QString Expected; // the path opened, or the message
    } cases[] = {
        {pdf, f->DocNr(), QStringLiteral("F1"), pdf},
        {pdf, f->DocNr(), QStringLiteral("F2"), QStringLiteral("Factuur F2 niet gevonden!")},
        {pdf, f->DocNr() + 1, QStringLiteral("F1"), QStringLiteral("Error: Factuur DocNr discrepancy!")},
        {dir.filePath(QStringLiteral("weg.pdf")), f->DocNr(), QStringLiteral("F1"),
         QStringLiteral("Document \"%1\" niet gevonden.").arg(dir.filePath(QStringLiteral("weg.pdf")))},
        {dir.path(), f->DocNr(), QStringLiteral("F1"),
         QStringLiteral("Document \"%1\" niet gevonden.").arg(dir.path())},
        {QString(), f->DocNr(), QStringLiteral("F1"), QStringLiteral("Factuur niet gevonden.")},
    };
    for (const Case& c : cases) {
        f->SetHyperlink(c.Link);
        line->SetDocNr(c.DocNr);
        line->SetReferentie(c.Reference);
        const TFactuurOpen open = FactuurToOpen(Context, *line);
        // Path is filled only when there is something to open; otherwise the message is what the
        // user gets.
        EXPECT_EQ(open.Path.isEmpty() ? open.Message : open.Path, c.Expected) << c.Link.toStdString();
    }

    // Through the menu: the file goes to the opener, never a message.
    f->SetHyperlink(pdf);
    line->SetDocNr(f->DocNr());
    line->SetReferentie(QStringLiteral("F1"));
    auto form = Overview(TOverzichtKind::Leveranciers, QStringLiteral("SCHILD"));
    QStringList opened;
    // Collects the path, so that no viewer is started during the test.
    form->LinePopup->OpenFile = [&](const QString& APath) { opened << APath; };
    ASSERT_TRUE(form->LinePopup->Prepare(1));
    ASSERT_TRUE(form->LinePopup->mnuFactuurOpenen->isEnabled());
    form->LinePopup->mnuFactuurOpenen->trigger();
    EXPECT_EQ(opened, QStringList{QFileInfo(pdf).absoluteFilePath()});
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
}

TEST_F(LinePopup, DeleteFromTheMenuAsksAndTakesTheTransferPairAway) {
    // A transfer between owners consists of two opposite lines under one number, here -25,00 and
    // 25,00 with number 12. Deleting one has to take the other along.
    TBetalingsInfo* from = Line(Owner->BetalingsOverzicht(), -2500, "DV", TInterneOverboeking, 12);
    Line(Owner2->BetalingsOverzicht(), 2500, "DV", TInterneOverboeking, 12);
    auto form = Overview(TOverzichtKind::Eigenaars, QStringLiteral("E1"));
    form->resize(1000, 500);
    form->show();
    // Sends a context menu event to the middle of a cell and tells whether the menu opened.
    // sendEvent handles the event before it returns, so the visibility can be read at once. The
    // menu is hidden again, so that the next click starts without one.
    auto rightClick = [&](int ARow) {
        QWidget* viewport = form->gridLijnen->viewport();
        // CellRect is relative to the grid, but the event goes to the viewport, so the position of
        // the viewport is subtracted.
        const QPoint at = form->gridLijnen->CellRect(2, ARow).center() - viewport->pos();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(form->gridLijnen->viewport(), &event);
        const bool shown = form->LinePopup->PopupMenu->isVisible();
        form->LinePopup->PopupMenu->hide();
        return shown;
    };
    // With one line in the list the rows are: 1 the opening line, 2 the transfer, 3 blank.
    EXPECT_FALSE(rightClick(1)) << "no menu on the opening line";
    EXPECT_FALSE(rightClick(3)) << "no menu on a blank row";
    ASSERT_TRUE(rightClick(2));
    EXPECT_EQ(form->gridLijnen->Row(), 2) << "the clicked row becomes current";
    ASSERT_EQ(form->LinePopup->Line(), from);
    // With the answer no the line must stay. The same item is chosen again afterwards with yes, so
    // both outcomes are seen on one line.
    Messages.Answer(mrNo);
    form->LinePopup->mnuDeleteClick();
    EXPECT_EQ(Owner->BetalingsOverzicht().Count(), 1);
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text,
              QStringLiteral("Dhr. Peeters Jan - Interne overboeking van -25,00 ongedaan maken?"));
    Messages.Answer(mrYes);
    form->LinePopup->mnuDelete->trigger();
    EXPECT_EQ(Owner->BetalingsOverzicht().Count(), 0);
    EXPECT_EQ(Owner2->BetalingsOverzicht().Count(), 0);
    // The form is still open: the grid has to be refreshed by the delete itself, as the test does
    // not call for an update.
    EXPECT_TRUE(form->LineAt(2) == nullptr) << "the grid shows what is left";
    EXPECT_TRUE(Context.Saved.Contains(soBetalingsOverzicht));
}

TEST_F(LinePopup, DeletingTheLastLineOfALedgerAccountTakesTheAccountOffTheGrid) {
    auto line = std::make_unique<TBetalingsInfo>();
    line->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("DV")));
    line->SetBedrag(Currency::FromCents(-700));
    line->SetTypeVerrichting(tManueel);
    // Booked through the ledger list, which makes the account appear there. The booking is the
    // only one, so the account has to go together with it.
    Context.GrootBoekList().AddBoeking(QStringLiteral("550000"), std::move(line));
    auto form = Overview(TOverzichtKind::GrootBoekRekening, QStringLiteral("550000"));
    ASSERT_EQ(form->gridPartijen->Cells(0, 1), QStringLiteral("550000"));
    // The ledger view has no opening line either, so the booking is on row 1.
    ASSERT_TRUE(form->LinePopup->Prepare(1));
    Messages.Answer(mrYes);
    form->LinePopup->mnuDelete->trigger();
    EXPECT_EQ(Context.GrootBoekList().FindIndex(QStringLiteral("550000")), -1);
    EXPECT_TRUE(form->gridPartijen->Cells(0, 1).isEmpty());
    EXPECT_EQ(form->LineAt(1), nullptr);
}

TEST_F(LinePopup, TransferFromTheMenuMovesTheLineToThePickedOwner) {
    TBetalingsInfo* bank = Line(Owner->BetalingsOverzicht(), 2500, "ZICHT", tBankImport, 4);
    auto form = Overview(TOverzichtKind::Eigenaars, QStringLiteral("E1"), [](QDialog& ADialog) {
        // A cast to a reference throws when the menu opens another dialog, so a wrong dialog
        // cannot pass unnoticed.
        auto& move = dynamic_cast<TFormBetalingsTransfer&>(ADialog);
        EXPECT_EQ(move.VanCategorie(), QStringLiteral("Eigenaar"));
        EXPECT_EQ(move.ed_IDVan->text(), QStringLiteral("E1"));
        EXPECT_EQ(move.edBedrag->text(), QStringLiteral("25,00"));
        EXPECT_TRUE(move.cbNaar->isVisible()) << "a current-account line may go to an owner";
        move.TargetPicked(QStringLiteral("E2"));
        EXPECT_EQ(move.ed_NameNaar->text(), QStringLiteral("Mevr. Janssens"));
        // Closes the dialog as accepted; the booking is done afterwards by the menu, from what the
        // dialog holds.
        move.btnOK->click();
    });
    ASSERT_TRUE(form->LinePopup->Prepare(2));
    ASSERT_TRUE(form->LinePopup->mnuTransfer->isEnabled());
    form->LinePopup->mnuTransfer->trigger();
    EXPECT_EQ(Owner->BetalingsOverzicht().Count(), 0);
    ASSERT_EQ(Owner2->BetalingsOverzicht().Count(), 1);
    // The same object is now in the other list: the line is moved, not copied, so its number and
    // reference go along and pointers to it stay valid.
    EXPECT_EQ(Owner2->BetalingsInfo(0), bank);
    EXPECT_EQ(form->LineAt(2), nullptr);
    EXPECT_TRUE(Messages.Requests().isEmpty());
}

TEST_F(LinePopup, TheMoveDialogLocksANonBankLineToSuppliersAndChecksTheTarget) {
    // A supplier whose ID and short reference differ, needed to see which of the two the dialog
    // returns.
    auto other = std::make_unique<TLeverancier>(QStringLiteral("8"), QStringLiteral("DAK"));
    other->SetNaam(QStringLiteral("Dakwerken NV"));
    Context.Leveranciers().AddLeverancier(std::move(other));
    TBetalingsInfo invoice;
    invoice.SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("FA")));
    {
        TFormBetalingsTransfer dialog(nullptr);
        dialog.SetVerrichting(invoice);
        dialog.SetVanCategorie(QStringLiteral("Leverancier"));
        // The request for an owner has no effect: an invoice line can go only to another supplier,
        // so the category stays Leverancier and the choice box is hidden.
        dialog.SetNaarCategorie(QStringLiteral("Eigenaar"));
        dialog.show();
        EXPECT_FALSE(dialog.cbNaar->isVisible());
        EXPECT_TRUE(dialog.edLeverancier->isVisible());
        EXPECT_EQ(dialog.NaarCategorie(), QStringLiteral("Leverancier"));
        EXPECT_TRUE(dialog.spdBtnLeveranciers->isVisible());
        EXPECT_FALSE(dialog.spdBtnEigenaars->isVisible());
        // No target has been picked yet, so OK must give the message and leave the dialog open for
        // another try.
        dialog.btnOK->click();
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Referentie/Leverancier is ongeldig."));
        EXPECT_TRUE(dialog.isVisible());
        // The short reference is what gets picked, while ID returns the "8" under which the
        // supplier is known.
        dialog.TargetPicked(QStringLiteral("DAK"));
        EXPECT_EQ(dialog.ID(), QStringLiteral("8")) << "the short reference names the supplier";
        dialog.btnOK->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The earlier refusal is dropped, so that the next count of one message belongs to the second
    // dialog alone.
    Messages.Clear();
    {
        TFormBetalingsTransfer dialog(nullptr);
        dialog.SetVerrichting(invoice);
        // An invoice that comes from an owner is a contradiction, and the message must have been
        // given by the time the dialog is shown, without a click on OK.
        dialog.SetVanCategorie(QStringLiteral("Eigenaar"));
        dialog.show();
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_EQ(Messages.Requests()[0].Text,
                  QStringLiteral("Facturen kunnen enkel door leveranciers worden gemaakt"));
    }
    // Each kind remembers its pick; the ledger checks the chart of accounts.
    TFormBetalingsTransfer dialog(nullptr);
    TBetalingsInfo bank;
    bank.SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));
    dialog.SetVerrichting(bank);
    dialog.show();
    dialog.TargetPicked(QStringLiteral("E2"));
    // Changing the category empties the ID box, but the pick E2 is kept for the owner category and
    // returns when that one is chosen again.
    dialog.SetNaarCategorie(QStringLiteral("GrootboekRekening"));
    EXPECT_EQ(dialog.lbl_IDNaar->text(), QStringLiteral("Rekening"));
    EXPECT_TRUE(dialog.ed_IDNaar->text().isEmpty());
    dialog.TargetPicked(QStringLiteral("999999"));
    // An account that is not in the chart colours the name box; the refusal itself comes from
    // CheckTransferTarget.
    EXPECT_EQ(dialog.ed_NameNaar->palette().color(QPalette::Base), QColor(0xFF, 0xEB, 0xE1));
    EXPECT_EQ(CheckTransferTarget(Context, tkGrootBoek, QStringLiteral("999999")),
              QStringLiteral("Rekening/Benaming is ongeldig."));
    EXPECT_TRUE(CheckTransferTarget(Context, tkGrootBoek, QStringLiteral("550000")).isEmpty());
    dialog.SetNaarCategorie(QStringLiteral("Eigenaar"));
    EXPECT_EQ(dialog.ed_IDNaar->text(), QStringLiteral("E2"));
    EXPECT_EQ(dialog.ed_NameNaar->text(), QStringLiteral("Mevr. Janssens"));
    EXPECT_EQ(CheckTransferTarget(Context, tkEigenaar, QStringLiteral("E9")),
              QStringLiteral("ID/Eigenaar is ongeldig."));
}

TEST_F(LinePopup, AanpassenWritesTheDialogBackAndKeepsTheLineMarked) {
    TBetalingsInfo* dv = Line(Owner->BetalingsOverzicht(), 1000, "DV", tManueel, 6, QStringLiteral("R"));
    auto form = Overview(TOverzichtKind::Eigenaars, QStringLiteral("E1"), [](QDialog& ADialog) {
        auto& dialog = dynamic_cast<TFormInvoerDV&>(ADialog);
        // The dialog is opened to change an existing entry: the counterparty is filled in and
        // locked, so an edit cannot move the line to someone else.
        EXPECT_TRUE(dialog.UpdateDV());
        EXPECT_FALSE(dialog.cbTegenpartij->isEnabled());
        EXPECT_EQ(dialog.edID->text(), QStringLiteral("E1"));
        dialog.SetBedrag(Currency::FromCents(1250));
        dialog.edMededeling->setText(QStringLiteral("aangepast"));
        dialog.btnOK->click();
    });
    ASSERT_TRUE(form->LinePopup->Prepare(2));
    ASSERT_TRUE(form->LinePopup->mnuAanpassen->isEnabled());
    form->LinePopup->mnuAanpassen->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    ASSERT_EQ(Owner->BetalingsOverzicht().Count(), 1);
    // Read through the old pointer: the line is changed in place and not replaced. Number 6 and
    // reference R were not touched in the dialog and must survive the edit.
    EXPECT_EQ(dv->Bedrag(), Currency::FromCents(1250));
    EXPECT_EQ(dv->Mededeling(), QStringLiteral("aangepast"));
    EXPECT_EQ(dv->DocNr(), 6);
    EXPECT_EQ(dv->Referentie(), QStringLiteral("R"));
    // Row 2 is the edited line, below the opening line. Its amount cell must already show the new
    // 12,50.
    EXPECT_TRUE(form->Marking().IsMarked(2));
    EXPECT_EQ(form->gridLijnen->Cells(2, 2), QStringLiteral("12,50"));
}

TEST_F(LinePopup, VerdelenRunsTheSplitHookOnTheOwnSupplier) {
    Line(*Supplier->BetalingsOverzicht(), 10000, "DV", tManueel, 3);
    auto form = Overview(TOverzichtKind::Leveranciers, QStringLiteral("SCHILD"));
    ASSERT_TRUE(form->LinePopup->Prepare(1));
    // Verdeel is not set yet. The line and the supplier would allow a split, so the missing hook
    // alone keeps the item disabled.
    EXPECT_FALSE(form->LinePopup->mnuVerdelen->isEnabled()) << "no split dialog, no split";
    std::vector<Currency> asked;
    // The hook receives the amount to divide and returns the shares, or nothing when the user
    // cancels. The first call cancels and the second gives 60,00 and 40,00, so one hook covers
    // both paths.
    form->LinePopup->Verdeel = [&](Currency ABedrag) -> std::optional<TVerdelingResult> {
        asked.push_back(ABedrag);
        if (asked.size() == 1) return std::nullopt;
        return TVerdelingResult{{{QStringLiteral("E1"), Currency::FromCents(6000)},
                                 {QStringLiteral("E2"), Currency::FromCents(4000)}},
                                QString()};
    };
    // Prepare works out the state of the items, so it has to run again after the hook was set.
    ASSERT_TRUE(form->LinePopup->Prepare(1));
    ASSERT_TRUE(form->LinePopup->mnuVerdelen->isEnabled());
    form->LinePopup->mnuVerdelen->trigger();
    EXPECT_EQ(Supplier->BetalingsOverzicht()->Count(), 1) << "cancelled";
    form->LinePopup->mnuVerdelen->trigger();
    // The full 100,00 is offered both times: the cancelled attempt changed nothing on the line.
    EXPECT_EQ(asked, (std::vector<Currency>{Currency::FromCents(10000), Currency::FromCents(10000)}));
    EXPECT_EQ(Supplier->BetalingsOverzicht()->Count(), 2);
    EXPECT_EQ(Owner->BetalingsOverzicht().Balans() + Owner2->BetalingsOverzicht().Balans(),
              Currency::FromCents(10000));
    EXPECT_NE(form->LineAt(2), nullptr) << "the counter line is shown";
}

TEST_F(LinePopup, TheFinancialEntryKindBoxTakesOnlyItsFourLetters) {
    TFormIngaveFinancieel dialog(nullptr);
    dialog.show();
    struct Key {
        Qt::Key Code;
        const char* Text;
        // The expected index is also the kind constant, so the order of the entries in the box has
        // to follow the values of those constants.
        int Expected;
    } keys[] = {{Qt::Key_L, "l", fkLeverancier}, {Qt::Key_X, "x", fkLeverancier}, {Qt::Key_S, "S", fkSpaar},
                {Qt::Key_Delete, "", fkSpaar},   {Qt::Key_Down, "", fkSpaar},     {Qt::Key_Z, "z", fkZicht},
                {Qt::Key_E, "E", fkEigenaar}};
    // The keys build on each other: an ignored key must leave the choice of the previous one. X
    // stays on Leverancier; Delete and the arrow down, which normally changes a combo box, stay on
    // Spaar. Letters work in both cases.
    for (const Key& k : keys) {
        QKeyEvent press(QEvent::KeyPress, k.Code, Qt::NoModifier, QString::fromLatin1(k.Text));
        QApplication::sendEvent(dialog.cbTegenpartij, &press);
        EXPECT_EQ(dialog.cbTegenpartij->currentIndex(), k.Expected) << k.Text;
    }
    // After a letter the party's ID is next, or the communication when the other
    // account is the counterparty.
    EXPECT_EQ(dialog.focusWidget(), dialog.edID);
    QKeyEvent zicht(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    QApplication::sendEvent(dialog.cbTegenpartij, &zicht);
    EXPECT_EQ(dialog.focusWidget(), dialog.edMededeling);
}
