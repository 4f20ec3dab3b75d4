/*
 * Checks how invoices are entered, divided over cost classes and owners, and linked to their
 * files. A TFactuurInvoer holds one typed booking: ValidateInvoice judges it, a TFactuurBatch
 * numbers and keeps it, and only Commit passes it on to the registers and the workbook. The dialog
 * tests drive the same path through the widgets, ending in cancel or confirm. The division tests
 * work on amounts with four decimals that are shown in cents, so much of what they check is where
 * the odd cent goes. Expected values are written out by hand, apart from the last test, which
 * computes them on its own.
 */
#include "Form_Facturen.h"
#include "Form_FactuurIngave.h"
#include "Money.h"
#include "Unit_FacturenRows.h"
#include "Unit_FactuurIngaveLogic.h"
#include "Unit_FactuurVerdelingModel.h"
#include "Unit_MAR.h"
#include "register_forms_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <map>

namespace {

// The association of the fixture with classes "Algemeen", "Lift", "Tuin" and "Privé",
// two owners, three ledger accounts and an invoice counter of 4.
class Invoices : public RegisterFormsFixture {
protected:
    // Collects the workbook writes as text, so a test can prove that nothing was written. The
    // context only gets its address, so it has to live as long as the test.
    TRecordingWrites Writes;
    void SetUp() override {
        RegisterFormsFixture::SetUp();
        Context.SetWorkbookWrites(&Writes);
        AddLiftTuinAndTwoOwners();
        AddAccounts({{"610000", "Onderhoud"}, {"612000", "Elektriciteit"}, {"613000", "Tuin"}});
        // The counter holds the last number used: with 4 the next booking becomes F20250005.
        Context.Facturen().SetNumInvoices(4);
    }
    // A booking that passes the checks, from which a test spoils one thing at a time. The
    // description has blanks around it on purpose, to show that validation trims it.
    TFactuurInvoer Valid() const {
        TFactuurInvoer in;
        in.InvoerDatum = EncodeDate(2025, 5, 2);
        in.LeverancierText = QStringLiteral("SCHILDER");
        in.LeverancierID = QStringLiteral("2");
        in.Omschrijving = QStringLiteral("  Schilderwerk gang ");
        in.MAR = QStringLiteral("610000");
        in.FactuurBedrag = Eur("121");
        // An index into the class list: 1 is "Lift". Index 3 is "Privé" and needs an owner as
        // well.
        in.KostKlasseIndex = 1;
        return in;
    }
};
} // namespace

// ValidateInvoice returns the message and the field to go back to, or nothing when the booking is
// good. It also changes its input, because the trimmed description is written back.
TEST_F(Invoices, ValidationFirstFailureWins) {
    TFactuurBatch batch(Context);
    struct Case {
        const char* Name;
        std::function<void(TFactuurInvoer&)> Change;
        QString Text;
        TInvoerVeld Veld;
    };
    // The date is one day past the year 2025. A missing supplier ID gives two messages, depending
    // on whether text was typed: "XYZ" is named as unknown, a blank is reported as not filled in.
    const std::vector<Case> cases = {
        {"date", [](TFactuurInvoer& i) { i.InvoerDatum = EncodeDate(2026, 1, 1); },
         "Datum ligt niet in het huidige boekjaar!", TInvoerVeld::Datum},
        {"unknown supplier",
         [](TFactuurInvoer& i) {
             i.LeverancierID.clear();
             i.LeverancierText = "XYZ";
         },
         "Leverancier \"XYZ\" bestaat niet!", TInvoerVeld::Leverancier},
        {"no supplier",
         [](TFactuurInvoer& i) {
             i.LeverancierID.clear();
             i.LeverancierText = " ";
         },
         "Leverancier is niet ingevuld.", TInvoerVeld::Leverancier},
        {"description", [](TFactuurInvoer& i) { i.Omschrijving = "  "; },
         "Omschrijving is nog niet ingevuld.", TInvoerVeld::Omschrijving},
        {"account", [](TFactuurInvoer& i) { i.MAR = "999"; }, "Rekeningstelsel \"999\" bestaat niet!",
         TInvoerVeld::Rekening},
        {"no account", [](TFactuurInvoer& i) { i.MAR = ""; }, "Rekeningstelsel is niet ingevuld.",
         TInvoerVeld::Rekening},
        {"zero", [](TFactuurInvoer& i) { i.FactuurBedrag = Currency(); }, "Factuurbedrag is niet ingevuld.",
         TInvoerVeld::Bedrag},
        {"negative invoice", [](TFactuurInvoer& i) { i.FactuurBedrag = -Eur("5"); },
         "Bedrag van een factuur kan niet negatief zijn.", TInvoerVeld::Bedrag},
        {"positive credit note", [](TFactuurInvoer& i) { i.Dagboek = idCreditnota; },
         "Bedrag van een Creditnota dient negatief te zijn.", TInvoerVeld::Bedrag},
        {"unknown owner",
         [](TFactuurInvoer& i) {
             // The private class makes the owner count: the same index with no owner at all fails
             // in the next case with another text.
             i.KostKlasseIndex = 3;
             i.PrivaatID = "E9";
         },
         "Eigenaar ID \"E9\" bestaat niet!", TInvoerVeld::PrivaatID},
        {"no owner", [](TFactuurInvoer& i) { i.KostKlasseIndex = 3; }, "Eigenaar ID is niet ingevuld.",
         TInvoerVeld::PrivaatID},
    };
    for (const Case& c : cases) {
        // Starts from a fresh valid booking, so a change from one case cannot leak into the next.
        TFactuurInvoer in = Valid();
        c.Change(in);
        const auto fout = ValidateInvoice(in, Context, batch);
        ASSERT_TRUE(fout.has_value()) << c.Name;
        EXPECT_EQ(fout->Text, c.Text) << c.Name;
        EXPECT_EQ(fout->Veld, c.Veld) << c.Name;
    }
    // Variants that must pass: the plain booking, a negative amount in the journal for
    // miscellaneous entries, the text "<+++>" in place of an owner ID, and no class chosen, which
    // is index -1.
    for (auto change : std::vector<std::function<void(TFactuurInvoer&)>>{
             [](TFactuurInvoer&) {},
             [](TFactuurInvoer& i) {
                 i.Dagboek = idDiverseVerrichting;
                 i.FactuurBedrag = -Eur("3");
             },
             [](TFactuurInvoer& i) {
                 i.KostKlasseIndex = 3;
                 i.PrivaatID = "<+++>";
             },
             [](TFactuurInvoer& i) { i.KostKlasseIndex = -1; }}) {
        TFactuurInvoer in = Valid();
        change(in);
        EXPECT_FALSE(ValidateInvoice(in, Context, batch).has_value());
        EXPECT_EQ(in.Omschrijving, "Schilderwerk gang");
    }
}

TEST_F(Invoices, VatDefaultDateClassProposalAndTypeAhead) {
    Currency net, vat;
    // The amount includes VAT: 121 at 21% is 100 net and 21 VAT.
    BerekenBTW(Eur("121"), 21, net, vat);
    EXPECT_EQ(vat, Eur("21"));
    // 100 / 1.06 = 94.33962..., kept to four decimals as 94.3396. The VAT is the remainder,
    // 5.6604, so the two parts add up to 100 exactly.
    BerekenBTW(Eur("100"), 6, net, vat);
    EXPECT_EQ(net, Eur("94.3396"));
    EXPECT_EQ(vat, Eur("5.6604"));

    const TDate start = EncodeDate(2025, 1, 1), end = EncodeDate(2025, 12, 31);
    // Today is outside the book year, so its first day is proposed. With today inside the year,
    // today itself is proposed.
    EXPECT_EQ(DefaultInvoerDatum(Context.Facturen(), start, end, EncodeDate(2026, 2, 1)), start);
    EXPECT_EQ(DefaultInvoerDatum(Context.Facturen(), start, end, EncodeDate(2025, 6, 1)),
              EncodeDate(2025, 6, 1));
    // Once there is an invoice, its entry date wins over today, so a run of bookings goes on where
    // it stopped.
    AddInvoice("F20250004", "2")->SetInvoerDatum(EncodeDate(2025, 4, 9));
    EXPECT_EQ(DefaultInvoerDatum(Context.Facturen(), start, end, EncodeDate(2025, 6, 1)),
              EncodeDate(2025, 4, 9));

    const QStringList classes = {"Algemeen", "Lift", "Tuin", "Privé"};
    // The class name is looked for in the file name and in the description, without regard to
    // case. "Algemeen" does occur in the third file name but is not proposed.
    EXPECT_EQ(ProposeKostKlasse(classes, "Factuur_LIFT_2025.pdf", ""), 1);
    EXPECT_EQ(ProposeKostKlasse(classes, "x.pdf", "Snoeien tuin"), 2);
    EXPECT_EQ(ProposeKostKlasse(classes, "algemeen.pdf", ""), -1);

    const QStringList items = {"ELECTRABEL", "ELIA", "SCHILDER"};
    struct Case {
        QString Text;
        int Caret;
        bool Flag;
        QString OutText;
        int Item;
        bool OutFlag;
    };
    // Completed tells whether the text holds letters after the caret that the user did not type.
    // "elia" typed in full takes the list's spelling and has none, so it is false. "SX" fits no
    // item and gives -1.
    for (const Case& c : std::vector<Case>{
             {"E", 1, false, "ELECTRABEL", 0, true}, // completed after the caret
             {"ELI", 3, false, "ELIA", 1, true},     // another item as typing goes on
             {"elia", 4, false, "ELIA", 1, false},   // the whole item typed
             {"SX", 2, false, "SX", -1, false},      // no item: the text stays
             {"ELECTRABEL", 2, true, "ELIA", 1,
              true}, // typed over a completion: "EL" + "I"? no, remove after caret
             {"SCHILDER", 3, false, "SCHILDER", 2, true} // caret inside an exact item
         }) {
        const TTypeAhead r = TypeAheadStep(c.Text, c.Caret, c.Flag, items);
        if (c.Text == "ELECTRABEL") {
            // "ELECTRABEL" with the flag: the character after the caret goes, "ELCTRABEL"
            // matches nothing, the prefix "EL" completes to the first item again.
            EXPECT_EQ(r.Text, "ELECTRABEL");
            EXPECT_EQ(r.ItemIndex, 0);
            EXPECT_TRUE(r.Completed);
            continue;
        }
        EXPECT_EQ(r.Text, c.OutText) << c.Text.toStdString();
        EXPECT_EQ(r.ItemIndex, c.Item) << c.Text.toStdString();
        EXPECT_EQ(r.Completed, c.OutFlag) << c.Text.toStdString();
    }
}

TEST_F(Invoices, BatchIsNumberedAndReachesTheRegistersOnlyOnCommit) {
    TFactuurBatch batch(Context);
    auto created = std::make_unique<TLeverancier>(QStringLiteral("9"), QStringLiteral("NIEUW"));
    // The new supplier now belongs to the batch and is not in the register yet.
    batch.AddNewSupplier(std::move(created));
    TFactuurInvoer in = Valid();
    // The same input is added three times. The counter stands at 4, so the numbers are F20250005
    // to F20250007.
    for (int i = 0; i < 3; ++i) {
        batch.AddInvoice(in);
    }
    in.LeverancierID = QStringLiteral("9");
    EXPECT_FALSE(ValidateInvoice(in, Context, batch).has_value()); // the new supplier counts already
    EXPECT_EQ(batch.Invoice(0)->FactuurID(), "F20250005");
    EXPECT_EQ(batch.Invoice(2)->FactuurID(), "F20250007");
    EXPECT_EQ(batch.ConfirmText(), "De 3 aangemaakte transacties bekrachtigen?");
    // The whole amount goes to the class at index 1. The division has three places, because
    // "Privé" is not one of them: private amounts are kept per owner.
    EXPECT_EQ(batch.Invoice(0)->KostVerdeling(), (std::vector<Currency>{Currency(), Eur("121"), Currency()}));
    // Nothing reached the registers yet.
    EXPECT_EQ(Context.Facturen().Count(), 0);
    EXPECT_EQ(Context.Leveranciers().Supplier("9"), nullptr);
    EXPECT_TRUE(Writes.Calls.isEmpty());
    EXPECT_FALSE(Context.Leveranciers().Supplier("2")->SupplierUsed());

    // Commit does it together: it adds the invoices, raises the counter from 4 to 7, registers the
    // new supplier, and marks the supplier as used with its account and three lines in its
    // payments.
    const std::vector<TFactuur*> added = batch.Commit();
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(Context.Facturen().NumInvoices(), 7);
    TLeverancier* schilder = Context.Leveranciers().Supplier("2");
    EXPECT_TRUE(schilder->SupplierUsed());
    EXPECT_EQ(schilder->FirstUsed(), Year->BoekJaarAsString(1));
    EXPECT_EQ(schilder->Boeking(0), "610000");
    EXPECT_EQ(schilder->BetalingsOverzicht()->Count(), 3);
    EXPECT_NE(Context.Leveranciers().Supplier("9"), nullptr);
    EXPECT_TRUE(Context.SaveOptions().Contains(soFacturen));

    // After Discard a commit finds nothing, so the register stays at the three invoices from
    // before.
    TFactuurBatch discarded(Context);
    discarded.AddInvoice(Valid());
    discarded.Discard();
    EXPECT_TRUE(discarded.Commit().empty());
    EXPECT_EQ(Context.Facturen().Count(), 3);
}

TEST_F(Invoices, DistributionModelSplitsSendsBackAndWritesNonZeroRows) {
    TFactuur f;
    f.SetFactuurBedrag(Eur("100"));
    f.KostVerdeling() = {Eur("100"), Currency(), Currency()};
    const std::vector<std::pair<QString, QString>> owners = {{"E1", "Anna"}, {"E2", "Bert"}};
    TFactuurVerdelingModel m(f, {"Algemeen", "Lift", "Tuin"}, owners);
    // "Algemeen" already carries the 100 and so is not offered again.
    EXPECT_EQ(m.PickList(false), (QStringList{"Lift", "Tuin"}));
    // Picked as Tuin, Lift but kept in the order of the class list, which puts Lift at index 1.
    m.Take({"Tuin", "Lift"}, false);
    ASSERT_EQ(m.Klassen().size(), 3u);
    EXPECT_EQ(m.Klassen()[1].ID, "Lift");
    // 100 over three rows is 33.33 each with one cent left, and the first row gets that cent:
    // 33.34.
    m.EqualSplit();
    EXPECT_EQ(m.Klassen()[0].Bedrag, Eur("33.34"));
    EXPECT_EQ(m.Klassen()[2].Bedrag, Eur("33.33"));
    EXPECT_TRUE(m.Resterend().IsZero());
    // Sending a row back takes it out of the next split, so two rows share the 100 as 50 and 50.
    m.SendBack({"Tuin"}, false);
    m.EqualSplit();
    EXPECT_EQ(m.Klassen()[0].Bedrag, Eur("50"));
    // Owners too keep the order of their list, so E2 is at index 1 although it was picked first.
    m.Take({"E2", "E1"}, true);
    m.Privaat()[1].Bedrag = Eur("10"); // E2
    // 40 + 50 + 10 makes the full 100. E1 was picked but has no amount, so Apply does not write
    // it.
    m.Klassen()[0].Bedrag = Eur("40");
    m.Apply(f);
    EXPECT_EQ(f.KostVerdeling(), (std::vector<Currency>{Eur("40"), Eur("50"), Currency()}));
    EXPECT_EQ(f.PrivateKostverdeling().keys(), (QStringList{"E2"}));
    EXPECT_TRUE(f.SomVerdelingOk());

    // With an invoice amount of zero there is nothing to relate a total to, and the text is "NA".
    TFactuur zero;
    TFactuurVerdelingModel z(zero, {"Algemeen"}, owners);
    EXPECT_EQ(z.TotalText(z.TotaalVerdeling()), "NA");
}

TEST_F(Invoices, LetterKeysAndEditedRowKeepUnchangedFourDecimalAmounts) {
    // "A" shares among the current cell and the other filled cells only.
    std::vector<Currency> cells = {Currency(), Eur("5"), Eur("7")};
    // The function passed in picks the cell that takes the remainder. Here it is index 1: 100 - 2
    // x 33.33 = 33.34. The lower-case letter works like the capital.
    ApplyLetterKey('a', 0, Eur("100"), cells, [](int) { return 1; });
    EXPECT_EQ(cells, (std::vector<Currency>{Eur("33.33"), Eur("33.34"), Eur("33.33")}));
    cells = {Eur("1"), Currency(), Eur("1"), Eur("1"), Eur("1"), Eur("1")};
    // 100 / 6 is 16.6667. Five cells get 16.67, together 83.35, and the cell at index 5 gets the
    // 16.65 that is left.
    ApplyLetterKey('A', 1, Eur("100"), cells, [](int) { return 5; });
    // 16,6667 shows as 16,67 on five cells; the picked one takes the 16,65 left.
    EXPECT_EQ(cells, (std::vector<Currency>{Eur("16.67"), Eur("16.67"), Eur("16.67"), Eur("16.67"),
                                            Eur("16.67"), Eur("16.65")}));
    cells = {Currency(), Currency(), Currency()};
    // No other cell is filled, so the current cell shares with nobody and takes the full 100.
    ApplyLetterKey('A', 2, Eur("100"), cells, [](int) { return 0; });
    EXPECT_EQ(cells, (std::vector<Currency>{Currency(), Currency(), Eur("100")}));
    cells = {Eur("30"), Eur("20"), Currency()};
    // "V" fills the current cell with what is still open: 100 - 30 - 20 = 50. "B" puts the full
    // amount there and empties the other cells. Neither needs a remainder cell, hence the null
    // function.
    ApplyLetterKey('V', 2, Eur("100"), cells, nullptr);
    EXPECT_EQ(cells[2], Eur("50"));
    ApplyLetterKey('B', 1, Eur("100"), cells, nullptr);
    EXPECT_EQ(cells, (std::vector<Currency>{Currency(), Eur("100"), Currency()}));

    TFactuur f;
    f.SetFactuurBedrag(Eur("100"));
    f.KostVerdeling() = {Eur("33.3333"), Eur("33.3333"), Eur("33.3334")};
    // "33,33" is how 33.3333 is shown, so an unchanged text must leave the stored four decimals
    // alone. Only "40,00" differs from what was shown and replaces its amount.
    StoreInvoiceRow(f, {"33,33", "40,00", "33,33"}, QString(), Context.Eigenaars());
    EXPECT_EQ(f.KostVerdeling(), (std::vector<Currency>{Eur("33.3333"), Eur("40"), Eur("33.3334")}));
    // With the classes at zero and an owner given, that owner gets the whole 100.
    StoreInvoiceRow(f, {"0,00", "0,00", "0,00"}, "E1", Context.Eigenaars());
    EXPECT_EQ(f.PrivateKostverdeling().value("E1"), Eur("100"));
    f.PrivateKostverdeling().insert("E2", Eur("1"));
    // "<+++>" names no single owner and leaves the existing private shares as they are, so both E1
    // and E2 remain.
    StoreInvoiceRow(f, {"0,00", "0,00", "0,00"}, "<+++>", Context.Eigenaars());
    EXPECT_EQ(f.PrivateKostverdeling().size(), 2);
}

TEST_F(Invoices, RelocationRepointsExistingFilesAndComparesWithCase) {
    QTemporaryDir dir;
    // Empty files are enough, because relocation only asks whether a file of that name exists in
    // the new folder.
    for (const char* name : {"a.pdf", "B.pdf"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TFactuur a, b, missing, same;
    for (auto [f, id] :
         {std::pair{&a, "F20250001"}, {&b, "F20250002"}, {&missing, "C20250001"}, {&same, "DV20250001"}}) {
        f->SetFactuurID(QString::fromLatin1(id));
        f->SetDocNr(7); // the invoice number names a booking, not its document number
    }
    // A path with backslashes: only its last part, a.pdf, is looked up in the new folder.
    a.SetHyperlink(QStringLiteral("C:\\Facturen\\a.pdf"));
    b.SetHyperlink(dir.path().toUpper() + QStringLiteral("/B.pdf")); // differs in case only
    missing.SetHyperlink(QStringLiteral("/old/c.pdf"));
    same.SetHyperlink(dir.filePath(QStringLiteral("a.pdf")));
    // The first two links change. The third has no file in the folder and the fourth already
    // points there, so these two end up as problems and are not counted.
    TRelocationResult r = RelocateInvoiceLinks({&a, &b, &missing, &same}, dir.path());
    EXPECT_EQ(r.Count, 2);
    EXPECT_EQ(a.Hyperlink(), dir.filePath("a.pdf"));
    EXPECT_EQ(b.Hyperlink(), dir.filePath("B.pdf"));
    EXPECT_EQ(r.Changed, (QStringList{"F20250001", "F20250002"}));
    EXPECT_EQ(r.Problems, (QStringList{"C20250001 - file <c.pdf> staat niet op nieuwe locatie",
                                       "DV20250001 - oude locatie en nieuwe locatie zijn dezelfde"}));
    // The links now point to the folder, so a second run changes nothing.
    EXPECT_EQ(RelocateInvoiceLinks({&a, &b}, dir.path()).Count, 0);
}

// The dialog as the agent uses it: three bookings added, then confirmed or cancelled.
class InvoiceDialog : public Invoices {
protected:
    // Fills the fields but does not add the booking. That takes a click on BitBtnNieuwFactuur
    // afterwards.
    static void Fill(TForm_FactuurIngave& D, const QString& ASupplier, const QString& AAmount) {
        D.SetLeverancierID(ASupplier);
        D.ed_Omschrijving->setText(QStringLiteral("Onderhoud lift"));
        D.cb_Boekingen->setEditText(QStringLiteral("610000"));
        // The amount is checked when its field loses the focus. The field therefore gets the focus
        // first and passes it on to the class box at the end, with processEvents() letting the
        // focus events arrive in between.
        D.ed_Factuurbedrag->setFocus();
        QApplication::processEvents();
        D.ed_Factuurbedrag->setText(AAmount);
        D.cb_KostKlasse->setCurrentIndex(1);
        D.cb_KostKlasse->setFocus();
        QApplication::processEvents();
    }
};

TEST_F(InvoiceDialog, CancelAfterThreeAddsLeavesEverythingAsItWas) {
    TForm_FactuurIngave d;
    d.show();
    // Takes the place of asking the user for a new supplier. The dialog becomes the owner of the
    // object returned.
    d.CreateSupplier = [] {
        auto l = std::make_unique<TLeverancier>(QStringLiteral("9"), QStringLiteral("NIEUW"));
        l->SetNaam(QStringLiteral("Nieuwe firma"));
        return l;
    };
    d.spdbtn_Addleverancier->click();
    for (int i = 0; i < 3; ++i) {
        // Only the first booking uses the new supplier "9", so cancelling has to drop both a new
        // supplier and bookings on an existing one.
        Fill(d, i == 0 ? QStringLiteral("9") : QStringLiteral("2"), QStringLiteral("1234,5"));
        d.BitBtnNieuwFactuur->click();
    }
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join('|').toStdString();
    EXPECT_EQ(d.Batch().Count(), 3);
    // The bookings took numbers 5 to 7, so the dialog already shows 8 for the next one, while the
    // counter in the register is untouched.
    EXPECT_EQ(d.edNr->text(), "F20250008");
    // "1234,5" is shown with a thousands separator and two decimals.
    EXPECT_EQ(d.StringGrid->Cells(4, 2), "1.234,50");
    d.BitBtnAnnuleren->click();
    EXPECT_EQ(Context.Facturen().Count(), 0);
    EXPECT_EQ(Context.Leveranciers().Supplier("9"), nullptr);
    EXPECT_FALSE(Context.Leveranciers().Supplier("2")->SupplierUsed());
    EXPECT_TRUE(Writes.Calls.isEmpty());
    // No save option may be set either, or cancelling would still lead to a save.
    EXPECT_TRUE(Context.SaveOptions().IsEmpty());
}

TEST_F(InvoiceDialog, ConfirmAsksForTheBatchAndRegistersIt) {
    TForm_FactuurIngave d;
    d.show();
    for (int i = 0; i < 3; ++i) {
        Fill(d, QStringLiteral("2"), QStringLiteral("100"));
        d.BitBtnNieuwFactuur->click();
    }
    Script.Answer(mrYes);
    d.BitBtnBekrachtigen->click();
    EXPECT_EQ(Asked(), (QStringList{"De 3 aangemaakte transacties bekrachtigen?"}));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Context.Facturen().Count(), 3);
    EXPECT_EQ(Context.Facturen().Factuur(2)->KostVerdeling()[1], Eur("100"));
    // Three invoices with the same supplier and account give a single workbook write.
    EXPECT_EQ(Writes.Calls, (QStringList{"2=610000"}));
}

TEST_F(InvoiceDialog, TwoDecimalSeparatorsGiveAMessageAndOnlyTheListedBookingIsConfirmed) {
    TForm_FactuurIngave d;
    d.show();
    // Fill alone brings up the message, as leaving the amount field checks the text. No booking
    // has been added at that point.
    Fill(d, QStringLiteral("2"), QStringLiteral("12,3,4"));
    ASSERT_EQ(Script.Requests().size(), 1);
    EXPECT_EQ(Script.Requests()[0].Text, "\"12,3,4\" is geen geldig getal.");
    // Removes that first message, so the count of one further down is about the confirmation only.
    Script.Clear();
    Fill(d, QStringLiteral("2"), QStringLiteral("50"));
    d.BitBtnNieuwFactuur->click();
    // A second booking typed but not added is not booked: the question is about the list.
    Fill(d, QStringLiteral("2"), QStringLiteral("70"));
    Script.Answer(mrYes);
    d.BitBtnBekrachtigen->click();
    ASSERT_EQ(Script.Requests().size(), 1);
    EXPECT_EQ(Script.Requests()[0].Text, "De aangemaakte transactie bekrachtigen?");
    // The default button is No, so an Enter pressed by accident books nothing.
    EXPECT_EQ(Script.Requests()[0].DefaultButton, mbNo);
    ASSERT_EQ(Context.Facturen().Count(), 1);
    EXPECT_EQ(Context.Facturen().Factuur(0)->FactuurBedrag(), Eur("50"));
}

// "Gelijk verdelen" over 2 to 30 classes of totals of a few cents, both signs: every row
// gets the total's cents divided by the rows, cut towards zero, and the cents left go one
// each to the first rows in the classes' order, whatever order the picks put the rows in.
TEST_F(Invoices, AnEqualSplitHandsTheOddCentsOutInTheClassesOrder) {
    const char* totals[] = {"0.01", "0.02", "0.03", "0.04", "0.05", "1", "100", "1000.01", "0.29"};
    for (int n : {2, 3, 4, 7, 13, 30}) {
        // The class list in an order of its own, not the natural order of the names.
        QStringList klassen;
        for (int i = 0; i < n; ++i) {
            // 11 has no factor in common with the sizes used, so each name occurs exactly once.
            // For n = 4 the order is K1, K4, K3, K2.
            klassen << QStringLiteral("K%1").arg((i * 11) % n + 1);
        }
        for (const char* text : totals) {
            for (int sign : {1, -1}) {
                SCOPED_TRACE(testing::Message() << n << " classes, " << sign * 1 << " x " << text);
                TFactuur f;
                f.SetFactuurBedrag(sign > 0 ? Eur(text) : -Eur(text));
                TFactuurVerdelingModel m(f, klassen, {});
                QStringList picked = klassen;
                // The picks come in reverse order. If the cents followed the picks instead of the
                // class list, the amounts would end up in other rows.
                std::reverse(picked.begin(), picked.end());
                m.Take(picked, false);
                m.EqualSplit();
                // Units() counts hundredths of a cent, so 0.29 is 2900 units and 29 cents.
                const int64_t cents = f.FactuurBedrag().Units() / 100;
                const int64_t each = cents / n; // towards zero
                // Keeps the sign of the total: -29 cents over 4 rows is -7 each with -1 left, so
                // the first row gets -8 and the others -7.
                int64_t left = cents - each * n;
                std::map<QString, Currency> expected;
                for (const QString& k : klassen) {
                    int64_t part = each;
                    if (left != 0) {
                        part += left > 0 ? 1 : -1;
                        left += left > 0 ? -1 : 1;
                    }
                    expected[k] = Currency::FromCents(part);
                }
                ASSERT_EQ(m.Klassen().size(), size_t(n));
                // Compares by class ID and not by position, so the check does not depend on the
                // order in which the model keeps its rows.
                for (const TFactuurVerdelingModel::TRow& r : m.Klassen()) {
                    EXPECT_EQ(r.Bedrag, expected[r.ID]) << r.ID.toStdString();
                }
                EXPECT_TRUE(m.Resterend().IsZero());
            }
        }
    }
}
