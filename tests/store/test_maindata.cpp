/*
 * Tests how lot types, lots, cost classes and sales go from the fixture's Context into the main
 * data workbook and back. A test fills Context or edits cells, saves through the Hooks, checks the
 * raw cells and then loads, either from the same workbook or from a reopened copy. Context is both
 * the source of a save and the target of a load, so the tests clear it or put other lots in it
 * before a load, to tell loaded values from ones left behind. The later tests spoil the workbook
 * and check that a failed load keeps the old lots and that a refused save marks nothing.
 */
#include "test_maindata_fixture.h"

#include "Unit_Dagboeken.h"
#include "Unit_MainDataDB.h"

namespace {

QStringList Keys(const TRubrieken& AList) {
    QStringList keys;
    for (int i = 0; i < AList.Count(); ++i) {
        keys.append(AList.Strings(i));
    }
    return keys;
}

// Includes the fixed classes, so a loaded context with one variable class Lift gives Algemeen,
// Lift, Privé.
QStringList ClassNames(const TKostKlassen& AKlassen) {
    QStringList names;
    for (int i = 0; i < AKlassen.Count(); ++i) {
        names.append(AKlassen.KostKlasse(i)->Naam());
    }
    return names;
}

// Derives the remaining sale fields from the arguments, so a test can predict them after a reload:
// sale 2 by E07 on 15 June 2025 gets ExID "{E07}", a settlement date 30 days later (15 July) and
// the text "akte 2". The lot owns the sale; the returned pointer is only for setting more fields
// and ends with the lot's list.
TVerkoopData* AddSale(TKavel* ALot, int ALotNr, const QString& ASeller, TDate ADate) {
    auto sale = std::make_unique<TVerkoopData>();
    sale->SetLotNr(ALotNr);
    sale->SetVerkoperID(ASeller);
    sale->SetExID(QLatin1Char('{') + ASeller + QLatin1Char('}'));
    sale->SetVerkoopDatum(ADate);
    sale->SetEindafrekening(true);
    sale->SetDatumEindafrekening(ADate + 30);
    sale->SetExtraInfo(QStringLiteral("akte ") + QString::number(ALotNr));
    ALot->VerkoopList().push_back(std::move(sale));
    return ALot->VerkoopList().back().get();
}

} // namespace

using MainDataLots = TablesFixture;

// Checks that a load leaves the list with at least the entry Kavel, adding it when the table lacks
// it. The comparison ignores letter case: a stored "kavel" counts as present, so three saved names
// come back as three and not four.
TEST_F(MainDataLots, LotTypesAlwaysHoldKavelAndRoundTrip) {
    Workbook wb = MainData();
    LoadRubriekenFromDB(Context.Rubrieken(), wb);
    EXPECT_EQ(Keys(Context.Rubrieken()), QStringList{QStringLiteral("Kavel")});

    TRubrieken& r = Context.Rubrieken();
    r.Clear();
    for (const char* name : {"Appartement", "kavel", "Garage"}) {
        r.Add(QString::fromLatin1(name));
    }
    ASSERT_TRUE(SaveRubriekenToWorkBook(r, wb, Hooks));
    EXPECT_EQ(Hooks.Steps, 2);
    EXPECT_EQ(Hooks.Marked, 1);
    const Workbook back = Reopen(wb);
    const Worksheet sheet = back.Worksheets(QStringLiteral("Rubrieken"));
    EXPECT_EQ(sheet.Cells(5, 1).Value().ToInteger(), 3);
    EXPECT_EQ(BodyRows(sheet.ListObjects().Item(QStringLiteral("tbl_Rubrieken"))), 3);
    LoadRubriekenFromDB(r, back);
    EXPECT_EQ(Keys(r), (QStringList{"Appartement", "kavel", "Garage"})) << "\"kavel\" gets no second entry";

    r.Clear();
    ASSERT_TRUE(SaveRubriekenToWorkBook(r, wb, Hooks));
    // The reopened copy is a separate workbook, so wb still has the three rows of the first save.
    // Saving an empty list must take those rows out, not just leave them unwritten.
    EXPECT_EQ(BodyRows(wb.Worksheets(QStringLiteral("Rubrieken")).ListObjects().Item(1)), 0);
    LoadRubriekenFromDB(r, wb);
    EXPECT_EQ(Keys(r), QStringList{QStringLiteral("Kavel")});
}

// The shares of a lot stand in class order: index 0 is Algemeen, 1 is Lift, 2 is Verwarming. The
// class totals checked after the load follow from these two lots: 400 + 600 = 1000, 100 + 0 = 100
// and 250 + 250 = 500.
TEST_F(MainDataLots, LotsClassesAndSalesRoundTrip) {
    SetClasses({QStringLiteral("Lift"), QStringLiteral("Verwarming")}, 1000);
    Context.KostKlassen().KostKlasse(2)->SetQuotiteit(500);
    AddOwner(QStringLiteral("E01"));
    TKavel* a2 = AddLot(QStringLiteral("A2"), QStringLiteral("E02"), {400, 100, 250});
    TKavel* a10 = AddLot(QStringLiteral("A10"), QStringLiteral("E01"), {600, 0, 250});
    // Sale 1 covers both lots, and A10 gets it first on purpose. The three calls must end up as
    // two rows, one for each sale, with the lots of sale 1 joined in lot order as "A2|A10".
    AddSale(a10, 1, QStringLiteral("E00"), EncodeDate(2025, 3, 1));
    AddSale(a2, 1, QStringLiteral("E00"), EncodeDate(2025, 3, 1));
    AddSale(a2, 2, QStringLiteral("E07"), EncodeDate(2025, 6, 15));

    Workbook wb = MainData();
    ASSERT_TRUE(SaveKavelsToWorkBook(Context, wb, Hooks));
    const Worksheet sheet = wb.Worksheets(QStringLiteral("Kavels"));
    const ListObject table = sheet.ListObjects().Item(QStringLiteral("tbl_Kavels"));
    // Five fixed columns come first, then one for each class that has shares, so the classes start
    // at column 6 (F). Privé gets no column. Above the header in row 4 stand the merged banner
    // (row 1), the quotities (row 2) and the total formulas (row 3); the lots start at row 5,
    // which puts A10 in row 6.
    EXPECT_EQ(Headers(table), (QStringList{"Kavel ID", "Rubriek", "Eigenaar ID", "Naam", "AankoopDatum",
                                           "Algemeen", "Lift", "Verwarming"}));
    EXPECT_EQ(sheet.Cells(4, 7).Interior().Color(), 5287936);
    EXPECT_EQ(sheet.Cells(1, 6).MergeArea().Address(), QStringLiteral("F1:H1"));
    EXPECT_EQ(sheet.Cells(1, 6).Interior().Color(), 5287936);
    EXPECT_EQ(sheet.Cells(2, 6).Value().ToInteger(), 1000);
    EXPECT_TRUE(sheet.Cells(2, 7).Value().IsEmpty()) << "a quotity of 0 is written blank";
    EXPECT_EQ(sheet.Cells(3, 8).Formula(), QStringLiteral("=SUM(tbl_Kavels[Verwarming])"));
    EXPECT_TRUE(sheet.Cells(6, 7).Value().IsEmpty()) << "A10 has no key in Lift";
    EXPECT_EQ(BodyRows(table), 2);
    const ListObject sales = wb.Worksheets(QStringLiteral("Verkoop")).ListObjects().Item(1);
    ASSERT_EQ(BodyRows(sales), 2);
    EXPECT_EQ(sales.DataBodyRange().Cells(1, 5).Value().ToString(), QStringLiteral("A2|A10"));

    // Empties lots and classes, so that what is checked below can only come from the workbook.
    Context.Kavels().Clear();
    Context.KostKlassen().Clear();
    LoadKavelsFromDB(Context, Reopen(wb));
    const TKavels& lots = Context.Kavels();
    ASSERT_EQ(lots.Count(), 2);
    EXPECT_EQ(lots.Strings(0), QStringLiteral("A2")) << "natural order";
    // The middle share was written as a blank cell and must come back as 0 in its own place;
    // dropping it would move the 250 of Verwarming to Lift.
    EXPECT_EQ(lots.KavelIndex(1)->KostSleutels(), (std::vector<uint32_t>{600, 0, 250}));
    EXPECT_EQ(lots.KavelIndex(1)->EigenaarID(), QStringLiteral("E01"));
    EXPECT_EQ(lots.VarKostKlasse(), (QStringList{"Lift", "Verwarming"}));
    const TKostKlassen& k = Context.KostKlassen();
    // Privé has no column in the table, so the loader itself puts it after the classes it read.
    EXPECT_EQ(ClassNames(k), (QStringList{"Algemeen", "Lift", "Verwarming", "Privé"}));
    EXPECT_EQ(k.KostKlasse(0)->Quotiteit(), 1000u);
    EXPECT_EQ(k.KostKlasse(1)->Quotiteit(), 0u);
    EXPECT_EQ(k.KostKlasse(2)->Quotiteit(), 500u);
    EXPECT_EQ(k.KostKlasse(0)->CalculatedQuotiteit(), 1000u) << "the totals are the computed row-3 formulas";
    EXPECT_EQ(k.KostKlasse(1)->CalculatedQuotiteit(), 100u);
    EXPECT_EQ(k.KostKlasse(2)->CalculatedQuotiteit(), 500u);
    ASSERT_EQ(lots.KavelIndex(0)->VerkoopList().size(), 2u);
    ASSERT_EQ(lots.KavelIndex(1)->VerkoopList().size(), 1u);
    const TVerkoopData& sale = *lots.KavelIndex(0)->VerkoopList()[1];
    EXPECT_EQ(sale.LotNr(), 2);
    EXPECT_EQ(sale.VerkoperID(), QStringLiteral("E07"));
    EXPECT_EQ(sale.ExID(), QStringLiteral("{E07}"));
    EXPECT_EQ(sale.VerkoopDatum(), EncodeDate(2025, 6, 15));
    EXPECT_TRUE(sale.Eindafrekening());
    EXPECT_EQ(sale.DatumEindafrekening(), EncodeDate(2025, 6, 15) + 30);
    EXPECT_EQ(sale.ExtraInfo(), QStringLiteral("akte 2"));

    // A class renamed (to a name that needs escaping in a formula) and one removed.
    SetClasses({QStringLiteral("Lift [A]")});
    // The share vectors must match the new class list before the save: one for Algemeen and one
    // for the renamed class. A2 goes from {400, 100, 250} to {400, 100}, so the renamed class
    // keeps the total 100 + 0 = 100.
    for (int i = 0; i < Context.Kavels().Count(); ++i) {
        Context.Kavels().KavelIndex(i)->KostSleutels().resize(2);
    }
    // Writes over the three class columns of the earlier save, so the writer has to rename one and
    // remove another. Square brackets have a meaning of their own in a table reference, so the
    // total formula for "Lift [A]" works only if the name is escaped in it.
    ASSERT_TRUE(SaveKavelsToWorkBook(Context, wb, Hooks));
    EXPECT_EQ(Headers(table).mid(5), (QStringList{"Algemeen", "Lift [A]"}));
    EXPECT_TRUE(sheet.Cells(3, 8).Formula().isEmpty())
        << "the removed class's column is gone with its formula";
    Context.KostKlassen().Clear();
    // The class totals are formula results, so the formulas are computed for the renamed column
    // before this load, which reads wb directly and not a reopened copy.
    wb.Calculate();
    LoadKavelsFromDB(Context, wb);
    EXPECT_EQ(ClassNames(Context.KostKlassen()), (QStringList{"Algemeen", "Lift [A]", "Privé"}));
    EXPECT_EQ(Context.KostKlassen().KostKlasse(1)->CalculatedQuotiteit(), 100u);
}

// A sale keeps the reserve fund it moved; a lot sold twice comes back with its sales in the
// order they were made, whatever the order of their rows; and a sale table of an earlier
// year, without the fund column, still reads and takes a save.
TEST_F(MainDataLots, SalesKeepTheirFundAndTheirOrderAndAnEarlierTableStillReads) {
    SetClasses({}, 1000);
    AddOwner(QStringLiteral("E01"));
    TKavel* a2 = AddLot(QStringLiteral("A2"), QStringLiteral("E02"), {400});
    TKavel* a10 = AddLot(QStringLiteral("A10"), QStringLiteral("E03"), {600});
    // Sale 2's row comes first: lot A2 (first in order) was sold only in it.
    AddSale(a2, 2, QStringLiteral("E07"), EncodeDate(2025, 6, 15))
        ->SetGarantieFonds(Currency::FromCents(12345));
    // The rows follow the lots: A2 comes first and brings sale 2 into row 1, then A10 adds sale 1
    // in row 2. Reading from top to bottom therefore meets the sales of A10 in the order 2, 1.
    AddSale(a10, 1, QStringLiteral("E00"), EncodeDate(2025, 3, 1));
    // Both lots of sale 2 share one row and so one fund cell, hence the same amount of 123.45 on
    // each.
    AddSale(a10, 2, QStringLiteral("E07"), EncodeDate(2025, 6, 15))
        ->SetGarantieFonds(Currency::FromCents(12345));
    Workbook wb = MainData();
    ASSERT_TRUE(SaveKavelsToWorkBook(Context, wb, Hooks));
    const ListObject sales = wb.Worksheets(QStringLiteral("Verkoop")).ListObjects().Item(1);
    ASSERT_EQ(BodyRows(sales), 2);
    EXPECT_EQ(sales.DataBodyRange().Cells(1, 1).Value().ToInteger(), 2);

    // Reloads everything from a reopened copy and returns lot A10 from the new list. Each call
    // clears the lots, so a pointer from an earlier call must not be used after it.
    const auto load = [&] {
        Context.Kavels().Clear();
        Context.KostKlassen().Clear();
        LoadKavelsFromDB(Context, Reopen(wb));
        return Context.Kavels().Kavel(QStringLiteral("A10"));
    };
    const TKavel* back = load();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->VerkoopList().size(), 2u);
    // The loader has to put the sales in order of their number, as the rows gave sale 2 before
    // sale 1.
    EXPECT_EQ(back->VerkoopList()[0]->LotNr(), 1);
    EXPECT_EQ(back->VerkoopList()[1]->LotNr(), 2);
    EXPECT_FALSE(back->VerkoopList()[0]->GarantieFonds().has_value()) << "a blank cell: none kept";
    EXPECT_EQ(back->VerkoopList()[1]->GarantieFonds(), Currency::FromCents(12345));

    // The table as an earlier year has it: without the column, no fund is kept.
    sales.ListColumns().Item(QStringLiteral("GarantieFonds")).Delete();
    back = load();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->VerkoopList().size(), 2u);
    EXPECT_FALSE(back->VerkoopList()[1]->GarantieFonds().has_value());
    ASSERT_TRUE(SaveKavelsToWorkBook(Context, wb, Hooks));
    // The save keeps to the columns the table has: eight remain, and the fund column is not put
    // back.
    EXPECT_EQ(Headers(wb.Worksheets(QStringLiteral("Verkoop")).ListObjects().Item(1)).size(), 8);
}

TEST_F(MainDataLots, NoVariableClassesStripsEveryClassColumn) {
    SetClasses({QStringLiteral("Lift"), QStringLiteral("Tuin")});
    AddLot(QStringLiteral("A1"), QStringLiteral("E01"), {0, 5, 5});
    Workbook wb = MainData();
    ASSERT_TRUE(SaveKavelsToWorkBook(Context, wb, Hooks));

    SetClasses({});
    // The shares are cut down by hand to the single one for Algemeen, since the classes they
    // belonged to are gone.
    Context.Kavels().KavelIndex(0)->KostSleutels() = {0};
    ASSERT_TRUE(SaveKavelsToWorkBook(Context, wb, Hooks));
    const Worksheet sheet = wb.Worksheets(QStringLiteral("Kavels"));
    // The five fixed columns plus Algemeen. G3, checked next, held the total of Lift after the
    // first save.
    EXPECT_EQ(sheet.ListObjects().Item(1).ListColumns().Count(), 6);
    EXPECT_TRUE(sheet.Cells(3, 7).Formula().isEmpty());
    EXPECT_TRUE(sheet.Cells(5, 6).Value().IsEmpty()) << "a key of 0 is written blank";

    // I4 is in the header row but three columns past the table's last column, F. The classes must
    // be taken from the table's own columns, or this note would become a class.
    sheet.Cells(4, 9).SetValue(Variant(QStringLiteral("notitie"))); // beside the table
    LoadKavelsFromDB(Context, Reopen(wb));
    EXPECT_EQ(ClassNames(Context.KostKlassen()), (QStringList{"Algemeen", "Privé"}));
    EXPECT_EQ(Context.Kavels().KavelIndex(0)->KostSleutels(), std::vector<uint32_t>{0});
}

TEST_F(MainDataLots, BadSaleRowsAndMissingSheetsLeaveTheLotsAsTheyWere) {
    SetClasses({});
    AddLot(QStringLiteral("A1"), QStringLiteral("E01"), {10});
    AddLot(QStringLiteral("A2"), QStringLiteral("E01"), {10});
    Workbook wb = MainData();
    ASSERT_TRUE(SaveKavelsToWorkBook(Context, wb, Hooks));
    Context.Kavels().Clear();
    // The workbook now holds A1 and A2 while the context holds only OLD. If OLD is still the one
    // lot after a failed load, nothing was replaced halfway.
    AddLot(QStringLiteral("OLD"), QString(), {1});

    const Worksheet verkoop = wb.Worksheets(QStringLiteral("Verkoop"));
    verkoop.Cells(3, 1).SetValue(Variant(1));
    // The cell is split at the bar and the parts are not trimmed, so the second ID is " A2" with
    // its blank and matches no lot. The message shows the ID in brackets to make that blank
    // visible.
    verkoop.Cells(3, 5).SetValue(Variant(QStringLiteral("A1| A2")));
    try {
        LoadKavelsFromDB(Context, wb);
        FAIL() << "a lot ID with a blank before it is no lot";
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Error 410: Kavel ID [ A2] mismatch bij het inlezen van de kavel-gegevens \r"
                                 "Book1, blad \"Verkoop\", rij 3, kolom E (Kavels)"));
    }
    ASSERT_EQ(Context.Kavels().Count(), 1);
    EXPECT_EQ(Context.Kavels().Strings(0), QStringLiteral("OLD"));

    wb.Worksheets(QStringLiteral("Kavels")).Cells(5, 6).SetValue(Variant(QStringLiteral("tien")));
    // Takes the bad lot ID out again, so that the conversion error can only come from the share
    // "tien".
    verkoop.Cells(3, 5).SetValue(Variant(QString()));
    EXPECT_THROW(LoadKavelsFromDB(Context, wb), EConvertError);
    EXPECT_EQ(Context.Kavels().Strings(0), QStringLiteral("OLD"));

    // The share "tien" is still in place, yet this load does not throw: the missing sheet is
    // noticed first, reported as a message, and the load ends there with the lots untouched.
    verkoop.Delete();
    LoadKavelsFromDB(Context, wb);
    EXPECT_EQ(MessageTexts(),
              QStringList{QStringLiteral("Tab \"Verkoop\" bestaat niet in DB_MainData.xlsx")});
    EXPECT_EQ(Context.Kavels().Strings(0), QStringLiteral("OLD"));
    // Writing the sales on their own throws for the missing sheet, unlike the load above, which
    // gives a message and returns.
    EXPECT_THROW(SaveKavelVerkoopData(Context.Kavels(), wb, Hooks), EMervaloError);
}

// A share that is negative, or shares whose class total a share cannot hold, are bad
// stored data: the load stops with the conversion error and the lots stay as they were.
TEST_F(MainDataLots, NegativeOrOverflowingSharesAreRefused) {
    SetClasses({});
    for (const char* id : {"A1", "A2", "A3"})
        AddLot(QString::fromLatin1(id), QStringLiteral("E01"), {10});
    Workbook wb = MainData();
    ASSERT_TRUE(SaveKavelsToWorkBook(Context, wb, Hooks));
    Context.Kavels().Clear();
    AddLot(QStringLiteral("OLD"), QString(), {1});
    const Worksheet lots = wb.Worksheets(QStringLiteral("Kavels"));
    // The largest signed 32-bit value. One such share fits, and two add up to 4294967294, just
    // within an unsigned 32-bit total (4294967295 at most). Three make 6442450941 and are refused,
    // though no single share is too large.
    const Variant largest(2147483647);
    const struct {
        Variant Shares[3];
        bool Refused;
    } cases[] = {{{Variant(-5), Variant(10), Variant(10)}, true},
                 {{Variant(QStringLiteral("-1")), Variant(10), Variant(10)}, true},
                 {{Variant(int64_t(5000000000)), Variant(10), Variant(10)}, true},
                 {{largest, largest, largest}, true},
                 {{largest, largest, Variant(0)}, false}};
    // The accepted case must stay last: its load replaces the lots, and the refused cases before
    // it check that OLD is still there.
    for (const auto& c : cases) {
        for (int r = 0; r < 3; ++r)
            lots.Cells(5 + r, 6).SetValue(c.Shares[r]);
        const std::string shown = c.Shares[0].ToString().toStdString();
        if (c.Refused) {
            EXPECT_THROW(LoadKavelsFromDB(Context, wb), EConvertError) << shown;
            EXPECT_EQ(Context.Kavels().Strings(0), QStringLiteral("OLD"));
        } else {
            EXPECT_NO_THROW(LoadKavelsFromDB(Context, wb)) << shown;
            EXPECT_EQ(Context.KostKlassen().KostKlasse(0)->CalculatedQuotiteit(), 4294967294u);
        }
    }
}

// Covers two kinds of damage: a sheet that is gone, and a sheet that is there without its table.
// Both saves return false and leave one error message instead of throwing, and neither reaches a
// step or marks the workbook.
TEST_F(MainDataLots, WritersReportAMissingSheetOrTableAndWriteNothing) {
    Workbook wb = MainData();
    wb.Worksheets(QStringLiteral("Rubrieken")).Delete();
    wb.Worksheets(QStringLiteral("Kavels")).ListObjects().Item(QStringLiteral("tbl_Kavels")).Delete();
    EXPECT_FALSE(SaveRubriekenToWorkBook(Context.Rubrieken(), wb, Hooks));
    EXPECT_FALSE(SaveKavelsToWorkBook(Context, wb, Hooks));
    EXPECT_EQ(
        MessageTexts(),
        (QStringList{
            QStringLiteral("Error saving Rubrieken!\rTab \"Rubrieken\" bestaat niet in DB_MainData.xlsx"),
            QStringLiteral("Tabel <tbl_Kavels> no longer defined in Excel File DB_MainData.xlsx!?\r"
                           "Data could not be saved.")}));
    for (const TMessageRequest& r : Messages.Requests()) {
        EXPECT_EQ(r.Kind, mtError);
        EXPECT_EQ(r.Buttons, Buttons(mbClose));
    }
    EXPECT_EQ(Hooks.Marked, 0);
    EXPECT_EQ(Hooks.Steps, 0);
}
