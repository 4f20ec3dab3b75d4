/*
 * Checks how owners', suppliers' and ledger payment lines are written to the payment overview
 * workbook and read back. A test fills the shared Context, saves through Save, then inspects
 * cells, tables and links, or changes the book or the Context and loads it again. In the owner,
 * supplier and ledger sheets used here the table body starts at row 5. Failures take different
 * forms: Save returns false with a message or throws, while a load either throws or reports and
 * carries on. Most round trips empty the lists in memory before loading, so that what is found
 * afterwards must come from the workbook.
 */
#include "test_maindata_fixture.h"

#include "Unit_BetalingsOverzichtDB.h"
#include "Unit_Dagboeken.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"

namespace {

// Builds a payment line with the text fields filled with different values, so that a column mixed
// up with another shows after a round trip. AAmount is in whole currency units. AJournal may be
// null, as the opening and invoice lines below use it. No ledger account is set: a test sets it on
// the line or passes it to AddBoeking.
std::unique_ptr<TBetalingsInfo> Line(TDagboek* AJournal, TDate ADate, int AAmount, const QString& ARef,
                                     TTypeVerrichting AType = tBankImport) {
    auto line = std::make_unique<TBetalingsInfo>();
    line->SetDagboek(AJournal);
    line->SetDatum(ADate);
    line->SetBedrag(Currency::FromInt(AAmount));
    line->SetReferentie(ARef);
    line->SetOmschrijving(QStringLiteral("omschrijving ") + ARef);
    line->SetNaam(QStringLiteral("naam"));
    line->SetRekeningNr(QStringLiteral("BE68539007547034"));
    line->SetMededeling(QStringLiteral("mededeling"));
    line->SetInfo(QStringLiteral("info"));
    line->SetAfpunting(2);
    line->SetDocNr(17);
    line->SetTypeVerrichting(AType);
    return line;
}

// Names in tab order, hidden sheets included; the worksheets count from 1.
QStringList SheetNames(const Workbook& AWorkBook) {
    QStringList names;
    for (int i = 1; i <= AWorkBook.Worksheets().Count(); ++i) {
        names.append(AWorkBook.Worksheets(i).Name());
    }
    return names;
}

} // namespace

// Adds to the tables fixture a journal, two ledger accounts and short ways to save and to reach a
// supplier's lines.
class PaymentOverview : public TablesFixture {
protected:
    // Looked up in the Context, not owned here. Tests compare the pointer itself, so a loaded line
    // must refer to this same journal object.
    TDagboek* Zicht = nullptr;
    void SetUp() override {
        TablesFixture::SetUp();
        Zicht = Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT"));
        // Account 6110 must be in the chart for the ledger tests: a booking on an account missing
        // there makes the load give a warning.
        for (const char* account : {"550000", "6110"}) {
            Context.MARList().AddObject(
                QString::fromLatin1(account),
                std::make_unique<TMAR>(QString::fromLatin1(account), QStringLiteral("r")));
        }
    }
    // Returns false when an owner's ID cannot serve as a sheet name, and lets an EMervaloError
    // through when a payment line is incorrect. Hooks.Marked goes up by one in a save that
    // succeeds and stays as it was in one that fails.
    bool Save(const Workbook& AWorkBook) {
        return SaveBetalingsOverzichtToWorkBook(Context, AWorkBook,
                                                QStringLiteral("DB_BetalingsOverzicht_2025.xlsx"), Hooks);
    }
    // Adds the supplier on first use, so later calls with the same ID reach the same list.
    // Clearing the returned list removes only the lines: the supplier stays known, and a load can
    // fill it again.
    TBetalingsOverzicht& Supplier(const QString& AID) {
        TLeveranciers& list = Context.Leveranciers();
        if (!list.Supplier(AID)) {
            list.AddLeverancier(std::make_unique<TLeverancier>(AID, QStringLiteral("ref") + AID));
        }
        return *list.Supplier(AID)->BetalingsOverzicht();
    }
};

// The second save must bring the sheets in line with the owners: E05 has no owner and goes, E10 is
// new and gets its sheet between E09 and E11, and the fixed sheets keep their places around them.
TEST_F(PaymentOverview, OwnerSheetsFollowTheOwnersWithTheirIndex) {
    AddOwner(QStringLiteral("E09"), QStringLiteral("Negen"));
    AddOwner(QStringLiteral("E11"), QStringLiteral("Elf"));
    Workbook wb = BetalingsOverzicht();
    ASSERT_TRUE(Save(wb));
    wb.Worksheets().Add(0, QStringLiteral("E05")); // a removed owner's sheet
    AddOwner(QStringLiteral("E10"), QStringLiteral("Tien"));
    // E10 was added after E11. Sorting puts it between the two, and its sheet must follow that
    // order rather than the order of adding.
    Context.Eigenaars().SortEigenaars();
    ASSERT_TRUE(Save(wb));

    EXPECT_EQ(SheetNames(wb), (QStringList{"Index", "Leveranciers", "E09", "E10", "E11", "GrootBoek",
                                           "Onbekend", "Template"}));
    EXPECT_FALSE(wb.Worksheets(QStringLiteral("Template")).Visible());
    const Worksheet e10 = wb.Worksheets(QStringLiteral("E10"));
    EXPECT_EQ(Text(e10, 2, 1), QStringLiteral("Tien"));
    const std::vector<Hyperlink> back = e10.Range(QStringLiteral("A1")).Hyperlinks().All();
    ASSERT_EQ(back.size(), 1u);
    // The way back leads to the sheet's own index row. The index lists Leveranciers in row 2, E09
    // in row 3 and E10 in row 4, hence B4.
    EXPECT_EQ(back[0].SubAddress, QStringLiteral("Index!B4"));
    EXPECT_EQ(back[0].TextToDisplay, QStringLiteral("Index"));

    const ListObject index = wb.Worksheets(QStringLiteral("Index")).ListObjects().Item(1);
    // Eight sheets less Index and Template leave six rows, each with one link; entry 2, counted
    // from 0, is E10.
    ASSERT_EQ(BodyRows(index), 6) << "one row per sheet except Index and Template";
    const std::vector<Hyperlink> rows = index.DataBodyRange().Hyperlinks().All();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[2].SubAddress, QStringLiteral("'E10'!A5"));
    EXPECT_EQ(rows[2].TextToDisplay, QStringLiteral("E10"));
    EXPECT_EQ(rows[2].Anchor, QStringLiteral("B4"));
}

// An owner's sheet named with an apostrophe gets an index link that resolves.
TEST_F(PaymentOverview, AnIndexLinkQuotesAnApostropheInTheSheetName) {
    AddOwner(QStringLiteral("D'Hondt"), QStringLiteral("D'Hondt"));
    Workbook wb = BetalingsOverzicht();
    ASSERT_TRUE(Save(wb));
    ASSERT_TRUE(wb.Worksheets().Exists(QStringLiteral("D'Hondt")));
    const ListObject index = wb.Worksheets(QStringLiteral("Index")).ListObjects().Item(1);
    QStringList links;
    for (const Hyperlink& link : index.DataBodyRange().Hyperlinks().All()) {
        links << link.SubAddress;
    }
    // Within a quoted sheet reference an apostrophe is doubled, so D'Hondt becomes 'D''Hondt'.
    EXPECT_TRUE(links.contains(QStringLiteral("'D''Hondt'!A5"))) << links.join(", ").toStdString();
}

// Saves each kind of line, spoils the lists in memory and loads them again. It also fixes what
// does not come back: a supplier's invoice line and the reference of a ledger booking.
TEST_F(PaymentOverview, OwnersSuppliersAndLedgerRoundTrip) {
    TEigenaar* e1 = AddOwner(QStringLiteral("E01"));
    TEigenaar* e2 = AddOwner(QStringLiteral("E02"));
    // Units are ten-thousandths, so this is -123.45; the cents show that the opening amount is not
    // rounded to whole units.
    e1->OverdrachtVorigBoekjaar()->SetBedrag(Currency::FromUnits(-1234500));
    // The March line is added before the February one and must still be first after the load, so
    // sorting an owner's lines by ascending date would fail this test.
    e1->BetalingsOverzicht().Add(Line(Zicht, EncodeDate(2025, 3, 1), 150, QStringLiteral("B1")));
    e1->BetalingsOverzicht().Add(Line(Zicht, EncodeDate(2025, 2, 1), 75, QStringLiteral("B0")));
    const TDate day = EncodeDate(2025, 5, 5);
    Supplier(QStringLiteral("L01")).Add(Line(Zicht, day, -300, QStringLiteral("R")));
    Supplier(QStringLiteral("L02")).Add(Line(Zicht, day, -200, QStringLiteral("R")));
    Supplier(QStringLiteral("L02"))
        .Add(Line(nullptr, EncodeDate(2025, 1, 1), -90, QStringLiteral("OVR"), tOverdracht));
    // An invoice line needs its invoice in the Context under the same reference, which is why
    // F20250001 is added below. The last test saves a line without one and gets Error 101.
    Supplier(QStringLiteral("L01")).Add(Line(nullptr, day, -300, QStringLiteral("F20250001"), tInvoice));
    auto invoice = std::make_unique<TFactuur>();
    invoice->SetFactuurID(QStringLiteral("F20250001"));
    Context.Facturen().AddObject(QStringLiteral("F20250001"), std::move(invoice));
    auto booking = Line(Zicht, day, 42, QStringLiteral("G"));
    booking->SetMAR(QStringLiteral("6110"));
    Context.GrootBoekList().AddBoeking(QStringLiteral("6110"), std::move(booking));

    Workbook wb = BetalingsOverzicht();
    ASSERT_TRUE(Save(wb));
    EXPECT_EQ(Hooks.Marked, 1);
    const ListObject e2Table = wb.Worksheets(QStringLiteral("E02")).ListObjects().Item(1);
    ASSERT_EQ(BodyRows(e2Table), 1) << "an owner without lines keeps the opening line";
    EXPECT_EQ(Text(wb.Worksheets(QStringLiteral("E02")), 5, 1), QStringLiteral("DVO"));
    const Worksheet lev = wb.Worksheets(QStringLiteral("Leveranciers"));
    ASSERT_EQ(BodyRows(lev.ListObjects().Item(1)), 3) << "invoice lines are not stored";
    // The three stored rows are the -90 opening line of L02 in row 5, then -300 of L01 and -200 of
    // L02. The last two share date and reference, so the lower amount comes first. Column 13 holds
    // the type, column 3 the amount and column 9 the supplier ID.
    EXPECT_EQ(lev.Cells(5, 13).Value().ToInteger(), int(tOverdracht)) << "opening lines first";
    EXPECT_EQ(lev.Cells(6, 3).Value().ToCurrency(), Currency::FromInt(-300))
        << "same date and reference: by amount";
    EXPECT_EQ(Text(lev, 7, 9), QStringLiteral("L02"));

    // Memory now differs from the workbook in each list. The stale line of E02 must vanish, L01
    // must get its one stored line back, and L02, left filled with two lines, must end with two
    // and not four: a load replaces lines instead of adding to them.
    e1->BetalingsOverzicht().Clear();
    e1->OverdrachtVorigBoekjaar()->SetBedrag(Currency());
    e2->BetalingsOverzicht().Add(Line(Zicht, day, 1, QStringLiteral("stale")));
    Supplier(QStringLiteral("L01")).Clear();
    Context.GrootBoekList().Clear();
    LoadBetalingsOverzichtFromDB(Context, Reopen(wb));
    ASSERT_EQ(e1->BetalingsOverzicht().Count(), 2);
    EXPECT_EQ(e1->OverdrachtVorigBoekjaar()->Bedrag(), Currency::FromUnits(-1234500));
    const TBetalingsInfo& line = *e1->BetalingsInfo(0);
    EXPECT_EQ(line.Referentie(), QStringLiteral("B1"));
    EXPECT_EQ(line.Dagboek(), Zicht);
    EXPECT_EQ(line.Datum(), EncodeDate(2025, 3, 1));
    EXPECT_EQ(line.Naam(), QStringLiteral("naam"));
    EXPECT_EQ(line.RekeningNr(), QStringLiteral("BE68539007547034"));
    EXPECT_EQ(line.Mededeling(), QStringLiteral("mededeling"));
    EXPECT_EQ(line.Info(), QStringLiteral("info"));
    EXPECT_EQ(line.Afpunting(), 2);
    EXPECT_EQ(line.DocNr(), 17);
    EXPECT_EQ(line.TypeVerrichting(), tBankImport);
    EXPECT_EQ(e2->BetalingsOverzicht().Count(), 0);
    EXPECT_EQ(Supplier(QStringLiteral("L01")).Count(), 1);
    EXPECT_EQ(Supplier(QStringLiteral("L02")).Count(), 2);
    ASSERT_EQ(Context.GrootBoekList().Count(), 1);
    const TBetalingsInfo& g = *Context.GrootBoekList().BetalingsInfo(0)->BetalingsInfo(0);
    EXPECT_EQ(g.MAR(), QStringLiteral("6110"));
    EXPECT_EQ(g.Bedrag(), Currency::FromInt(42));
    // The booking was made with reference G, but the ledger does not bring it back, while the
    // mededeling does survive.
    EXPECT_TRUE(g.Referentie().isEmpty());
    EXPECT_EQ(g.Mededeling(), QStringLiteral("mededeling"));
}

// The opening line is known by its journal text DVO, not by its place. With DV in row 5 the amount
// of 99 becomes an ordinary payment and the opening amount stays zero.
TEST_F(PaymentOverview, RowFiveIsTheOpeningLineOnlyWithJournalDVO) {
    TEigenaar* e1 = AddOwner(QStringLiteral("E01"));
    Workbook wb = BetalingsOverzicht();
    ASSERT_TRUE(Save(wb));
    const Worksheet sheet = wb.Worksheets(QStringLiteral("E01"));
    sheet.Cells(5, 1).SetValue(Variant(QStringLiteral("DV")));
    sheet.Cells(5, 3).SetValue(Variant(Currency::FromInt(99)));
    LoadBetalingsOverzichtFromDB(Context, wb);
    ASSERT_EQ(e1->BetalingsOverzicht().Count(), 1);
    EXPECT_EQ(e1->BetalingsInfo(0)->Bedrag(), Currency::FromInt(99));
    EXPECT_EQ(e1->OverdrachtVorigBoekjaar()->Bedrag(), Currency());
}

// A supplier ID that is not in the list stops the load before any list is changed, even those of
// owners whose sheets are correct. A missing sheet is milder: it is reported and the other sheets
// are still read.
TEST_F(PaymentOverview, AnUnknownSupplierLeavesEveryOverviewAsItWas) {
    TEigenaar* e1 = AddOwner(QStringLiteral("E01"));
    e1->BetalingsOverzicht().Add(Line(Zicht, EncodeDate(2025, 3, 1), 5, QStringLiteral("B1")));
    Workbook wb = BetalingsOverzicht();
    ASSERT_TRUE(Save(wb));
    // The workbook holds line B1 for E01, so a count of 0 after the failed load proves that the
    // owners' lines were not taken over either.
    e1->BetalingsOverzicht().Clear();
    const Worksheet lev = wb.Worksheets(QStringLiteral("Leveranciers"));
    // A line of the table: only the table's body is read.
    lev.ListObjects().Item(1).Resize(lev.Range(QStringLiteral("A4:M5")));
    lev.Cells(5, 1).SetValue(Variant(QStringLiteral("ZICHT")));
    lev.Cells(5, 9).SetValue(Variant(QStringLiteral("L99")));
    try {
        LoadBetalingsOverzichtFromDB(Context, wb);
        FAIL();
    } catch (const EMervaloError& e) {
        // The numbered text, then the place of the row.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral(
            "Error 518: Error in DB_BetalingsOverzicht.xlsx: Leverancier \"L99\" is onbekend! \r")));
        EXPECT_TRUE(
            e.Message().endsWith(QStringLiteral("blad \"Leveranciers\", rij 5, kolom I (Leverancier ID)")))
            << e.what();
    }
    EXPECT_EQ(e1->BetalingsOverzicht().Count(), 0) << "nothing was taken over";
    lev.Cells(5, 9).SetValue(Variant(QString()));

    wb.Worksheets(QStringLiteral("GrootBoek")).Delete();
    lev.Delete();
    LoadBetalingsOverzichtFromDB(Context, wb);
    EXPECT_EQ(e1->BetalingsOverzicht().Count(), 1);
    // Exactly two messages, so the load that threw showed none itself. They come in the order
    // suppliers, ledger, although the sheets were deleted the other way round.
    EXPECT_EQ(MessageTexts(),
              (QStringList{
                  QStringLiteral("Warning: Tab \"Leveranciers\" bestaat niet in DB_BetalingsOverzicht.xlsx"),
                  QStringLiteral("Error: Tab \"GrootBoek\" bestaat niet in DB_BetalingsOverzicht.xlsx")}));
    EXPECT_EQ(Messages.Requests()[0].Kind, mtWarning);
}

// A ledger account the chart does not hold (a hand edit, an older year) does not stop the
// load: one warning names each such account where it was first met, and its lines are
// read under that number beside the known ones, so the year opens and can be mended.
TEST_F(PaymentOverview, AnUnknownLedgerAccountIsReportedOnceWithItsPlaceAndItsLinesAreRead) {
    for (int day = 1; day <= 4; ++day) {
        Context.GrootBoekList().AddBoeking(QStringLiteral("6110"),
                                           Line(Zicht, EncodeDate(2025, 3, day), day, QStringLiteral("G")));
    }
    Workbook wb = BetalingsOverzicht();
    ASSERT_TRUE(Save(wb));
    const Worksheet gb = wb.Worksheets(QStringLiteral("GrootBoek"));
    ASSERT_EQ(gb.Cells(8, 3).Value().ToCurrency(), Currency::FromInt(4)) << "rows 5 to 8 by date";
    // The amount equals the day, so rows 5 to 8 hold 1 to 4. Account 999 gets the amounts 2 and 3,
    // account 888 gets 4, and only 1 stays on 6110.
    for (auto [row, account] : {std::pair{6, "999"}, {7, "999"}, {8, "888"}}) {
        gb.Cells(row, 6).SetValue(Variant(QString::fromLatin1(account)));
    }
    Context.GrootBoekList().Clear();
    LoadBetalingsOverzichtFromDB(Context, Reopen(wb));
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Kind, mtWarning);
    // One line per unknown account with the place it was first met, then what to do.
    const QStringList lines = MessageTexts()[0].split(QLatin1Char('\r'));
    // Account 999 stands in two rows but is named once, with row 6 where it came first; with 888
    // and the closing advice that makes three lines.
    ASSERT_EQ(lines.size(), 3) << MessageTexts()[0].toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Grootboek Rekening \"999\" is niet gedefinieerd! ")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("blad \"GrootBoek\", rij 6, kolom F (MAR)")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Grootboek Rekening \"888\" is niet gedefinieerd! ")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("blad \"GrootBoek\", rij 8, kolom F (MAR)")))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], "De lijnen staan onder deze nummers; voeg de rekeningen toe in het Rekeningstelsel.");
    const TGrootBoekList& ledger = Context.GrootBoekList();
    QStringList read;
    for (int i = 0; i < ledger.Count(); ++i) {
        QStringList amounts;
        for (const auto& line : ledger.BetalingsInfo(i)->BetalingsOverzicht()) {
            amounts << line->Bedrag().ToPlainString(0) + QLatin1Char('@') + line->MAR();
        }
        read << ledger.Strings(i) + QLatin1Char(':') + amounts.join(QLatin1Char(','));
    }
    // Sorted as text so that the check does not depend on the order in which the ledger holds its
    // accounts.
    read.sort();
    EXPECT_EQ(read, (QStringList{"6110:1@6110", "888:4@888", "999:2@999,3@999"}));
}

// Bad owner IDs are refused before the workbook is touched, whereas an incorrect payment line is
// found only after stale sheets have been removed. Neither counts as a successful save.
TEST_F(PaymentOverview, OwnerIDsThatCannotOwnASheetAreRefusedBeforeAnythingIsDeleted) {
    AddOwner(QStringLiteral("E10"));
    Workbook wb = BetalingsOverzicht();
    ASSERT_TRUE(Save(wb));
    const int marked = Hooks.Marked;
    // Taken before OLD is added, so that the final comparison shows that OLD is gone and the other
    // sheets are still there.
    const QStringList before = SheetNames(wb);
    wb.Worksheets().Add(0, QStringLiteral("OLD"));

    // Three ways to clash: e10 equals E10 because Excel ignores case in sheet names, A/B has a
    // slash, which a sheet name cannot contain, and Index is already a sheet of the workbook
    // itself.
    for (const char* id : {"e10", "A/B", "Index"}) {
        Context.Eigenaars().Clear();
        AddOwner(QStringLiteral("E10"));
        AddOwner(QString::fromLatin1(id));
        // Cleared on each round, so that the single message counted below belongs to this ID.
        Messages.Clear();
        EXPECT_FALSE(Save(wb)) << id;
        EXPECT_TRUE(SheetNames(wb).contains(QStringLiteral("OLD"))) << id << ": no sheet is deleted";
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_TRUE(Messages.Requests()[0].Text.contains(QString::fromLatin1(id)))
            << Messages.Requests()[0].Text.toStdString();
    }
    EXPECT_EQ(Hooks.Marked, marked);

    Context.Eigenaars().Clear();
    AddOwner(QStringLiteral("E10"));
    // This test adds no invoice F2025X, so the save throws instead of returning false.
    Supplier(QStringLiteral("L01"))
        .Add(Line(nullptr, EncodeDate(2025, 1, 1), -9, QStringLiteral("F2025X"), tInvoice));
    try {
        Save(wb);
        FAIL();
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error 101: incorrecte betalingsinfo"));
    }
    EXPECT_EQ(SheetNames(wb), before) << "the stale sheet went, the protected ones stayed";
    EXPECT_EQ(Hooks.Marked, marked);
}
