/*
 * Tests how owners, their settlements (Afrekening) and their calls for money (Opvraging) are
 * written to the main data workbook and read back, and how bank payments settle open calls. Owners
 * are added to the fixture's Context, saved through the Hooks, checked cell by cell and loaded
 * again, often after stale values are put in memory to prove that the load replaces them. The
 * settlement and call loaders look owners up in the list already in memory, so the owners have to
 * be there first. Full saves rewrite a table, while the row updates look for one owner's row and
 * write only some of its columns.
 */
#include "test_maindata_fixture.h"

#include "Unit_Dagboeken.h"
#include "Unit_MainDataEigenaarsDB.h"

namespace {

// Leaves gaps on purpose: only accounts 1 and 3 are set, so an empty place between filled ones
// must survive the round trip, and no end date is set, so that cell must be blank. The numbered
// values differ for each k (k = 2 gives "tel2" and "09 222"), which makes swapped columns show up.
TEigenaar& FillOwner(TEigenaar& E) {
    E.SetNrBus(QStringLiteral("12/3"));
    E.SetLasthebber(QStringLiteral("Notaris"));
    E.SetStraat(QStringLiteral("Kerkstraat"));
    E.SetNr(QStringLiteral("12"));
    E.SetBus(QStringLiteral("3"));
    E.SetPostCode(QStringLiteral("9000"));
    E.SetWoonplaats(QStringLiteral("Gent"));
    E.SetLandID(QStringLiteral("BE"));
    E.SetLand(QStringLiteral("België"));
    E.SetBriefhoofd(QStringLiteral("Mevrouw"));
    for (int k = 1; k <= 5; ++k) {
        E.SetTelInfo(k, QStringLiteral("tel%1").arg(k));
        E.SetTelNummer(k, QStringLiteral("09 22%1").arg(k));
        E.SetMailInfo(k, QStringLiteral("mail%1").arg(k));
        E.SetMailAddress(k, QStringLiteral("m%1@example.org").arg(k));
    }
    E.SetRekeningNummer(1, QStringLiteral("BE68 5390 0754 7034"));
    E.SetRekeningNummer(3, QStringLiteral("BE71096123456769"));
    E.SetMededeling(QStringLiteral("kavel a1"));
    E.SetUitnodigingAV(QStringLiteral("mail"));
    E.SetCommunicatie(QStringLiteral("post"));
    E.SetExtraInfo(QStringLiteral("info"));
    E.SetTarvoRef(QStringLiteral("T-1"));
    E.SetEigenaarVan(EncodeDate(2020, 5, 1));
    return E;
}

// Sets the five fields that make up one occupant group in the table, Naam to Mail. The owner takes
// over the occupant.
void AddBewoner(TEigenaar& E, const QString& ANaam) {
    auto b = std::make_unique<TBewoner>();
    b->SetNaam(ANaam);
    b->SetHoedanigheid(QStringLiteral("huurder"));
    b->SetTelefoon(QStringLiteral("09"));
    b->SetMobiel(QStringLiteral("04"));
    b->SetMail(ANaam + QStringLiteral("@example.org"));
    E.Bewoners().push_back(std::move(b));
}

// Compares field by field, so a failure names the field that was lost. A new owner field that is
// stored needs a line here too, or the round trip test will not notice when it goes missing.
void ExpectSameOwner(const TEigenaar& A, const TEigenaar& B) {
    EXPECT_EQ(A.ID(), B.ID());
    EXPECT_EQ(A.Titel(), B.Titel());
    EXPECT_EQ(A.NrBus(), B.NrBus());
    EXPECT_EQ(A.Lasthebber(), B.Lasthebber());
    EXPECT_EQ(A.Straat(), B.Straat());
    EXPECT_EQ(A.Nr(), B.Nr());
    EXPECT_EQ(A.Bus(), B.Bus());
    EXPECT_EQ(A.PostCode(), B.PostCode());
    EXPECT_EQ(A.Woonplaats(), B.Woonplaats());
    EXPECT_EQ(A.LandID(), B.LandID());
    EXPECT_EQ(A.Land(), B.Land());
    EXPECT_EQ(A.Briefhoofd(), B.Briefhoofd());
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(A.TelInfo(k), B.TelInfo(k));
        EXPECT_EQ(A.TelNummer(k), B.TelNummer(k));
        EXPECT_EQ(A.MailInfo(k), B.MailInfo(k));
        EXPECT_EQ(A.MailAddress(k), B.MailAddress(k));
        EXPECT_EQ(A.RekeningNummer(k), B.RekeningNummer(k));
    }
    EXPECT_EQ(A.Mededeling(), B.Mededeling());
    EXPECT_EQ(A.UitnodigingAV(), B.UitnodigingAV());
    EXPECT_EQ(A.Communicatie(), B.Communicatie());
    EXPECT_EQ(A.ExtraInfo(), B.ExtraInfo());
    EXPECT_EQ(A.TarvoRef(), B.TarvoRef());
    EXPECT_EQ(A.EigenaarVan(), B.EigenaarVan());
    EXPECT_EQ(A.EigenaarTot(), B.EigenaarTot());
    EXPECT_EQ(A.IsObsolete(), B.IsObsolete());
    // Stops this helper when the counts differ, because the loop below indexes both lists by the
    // size of the first.
    ASSERT_EQ(A.Bewoners().size(), B.Bewoners().size());
    for (size_t i = 0; i < A.Bewoners().size(); ++i) {
        EXPECT_EQ(A.Bewoners()[i]->Naam(), B.Bewoners()[i]->Naam());
        EXPECT_EQ(A.Bewoners()[i]->Hoedanigheid(), B.Bewoners()[i]->Hoedanigheid());
        EXPECT_EQ(A.Bewoners()[i]->Telefoon(), B.Bewoners()[i]->Telefoon());
        EXPECT_EQ(A.Bewoners()[i]->Mobiel(), B.Bewoners()[i]->Mobiel());
        EXPECT_EQ(A.Bewoners()[i]->Mail(), B.Bewoners()[i]->Mail());
    }
}

} // namespace

using MainDataOwners = TablesFixture;

TEST_F(MainDataOwners, OwnersWithOccupantsRoundTrip) {
    // Despite its name, e1 is owner E02. It is added before E01 so that the writer has something
    // to sort.
    TEigenaar& e1 = FillOwner(*AddOwner(QStringLiteral("E02"), QStringLiteral("Janssens")));
    AddBewoner(e1, QStringLiteral("An"));
    AddBewoner(e1, QStringLiteral("Bart"));
    AddOwner(QStringLiteral("E01"));
    // Former owners live in a list of their own but share the table with the current ones. This
    // one has one occupant, E02 has two and E01 none; the largest number, two, sets how many
    // occupant groups the table gets.
    auto gone = std::make_unique<TEigenaar>(QStringLiteral("{E00}"));
    gone->SetIsObsolete(true);
    AddBewoner(*gone, QStringLiteral("Chris"));
    Context.Eigenaars().ObsoleteEigenaars().AddObject(QStringLiteral("{E00}"), std::move(gone));

    Workbook wb = MainData();
    ASSERT_TRUE(SaveEigenaarsToWorkBook(Context.Eigenaars(), wb, Hooks));
    EXPECT_EQ(Context.Eigenaars().Strings(0), QStringLiteral("E01")) << "the writer sorts the owners";
    const Worksheet sheet = wb.Worksheets(QStringLiteral("Eigenaars"));
    const ListObject table = sheet.ListObjects().Item(1);
    // After 45 fixed columns each occupant takes five. Group 1 fills columns 46 to 50 and group 2
    // columns 51 to 55 (AY to BC), which is the range merged in the banner of row 2. The header is
    // row 3, so after sorting E01 is in row 4, E02 in row 5 and {E00} in row 6.
    EXPECT_EQ(Headers(table).mid(45),
              (QStringList{"Naam1", "Hoedanigheid1", "Telefoon1", "Mobiel1", "Mail1", "Naam2",
                           "Hoedanigheid2", "Telefoon2", "Mobiel2", "Mail2"}));
    EXPECT_EQ(Text(sheet, 2, 46), QStringLiteral("Andere[1]"));
    EXPECT_EQ(sheet.Cells(2, 51).MergeArea().Address(), QStringLiteral("AY2:BC2"));
    EXPECT_EQ(sheet.Cells(2, 51).Interior().Color(), 15649503);
    EXPECT_EQ(sheet.Columns(50).ColumnWidth(), sheet.Columns(42).ColumnWidth());
    EXPECT_EQ(Text(sheet, 5, 33), QStringLiteral("BE68539007547034")) << "account numbers without spaces";
    EXPECT_EQ(Text(sheet, 6, 1), QStringLiteral("{E00}")) << "former owners after the current ones";
    EXPECT_TRUE(sheet.Cells(5, 44).Value().IsEmpty()) << "no end date is written blank";

    // Loads into a separate list, so the owners in Context stay as the reference to compare with.
    // After the sort, index 1 is E02 with its two occupants and index 0 the nearly empty E01.
    TEigenaars loaded;
    LoadEigenaarsFromDB(loaded, Reopen(wb));
    ASSERT_EQ(loaded.Count(), 2);
    ASSERT_EQ(loaded.ObsoleteEigenaars().Count(), 1);
    ExpectSameOwner(*Context.Eigenaars().Eigenaar(1), *loaded.Eigenaar(1));
    ExpectSameOwner(*Context.Eigenaars().Eigenaar(0), *loaded.Eigenaar(0));
    ExpectSameOwner(*Context.Eigenaars().ObsoleteEigenaars().Objects(0),
                    *loaded.ObsoleteEigenaars().Objects(0));
}

TEST_F(MainDataOwners, OccupantAreaOfTheWrongWidthIsRefused) {
    AddOwner(QStringLiteral("E01"));
    Workbook wb = MainData();
    const Worksheet sheet = wb.Worksheets(QStringLiteral("Eigenaars"));
    const ListObject table = sheet.ListObjects().Item(1);
    // Two extra columns after the 45 fixed ones (AT and AU) cannot form an occupant group, which
    // needs five.
    table.ListColumns().Add().SetName(QStringLiteral("X1"));
    table.ListColumns().Add().SetName(QStringLiteral("X2"));
    // The inner handler checks the message and throws again, so that the outer macro can still
    // check that an exception of this type leaves the save.
    EXPECT_THROW(
        {
            try {
                SaveEigenaarsToWorkBook(Context.Eigenaars(), wb, Hooks);
            } catch (const EMervaloError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Error ZQK-001 - reading database"));
                throw;
            }
        },
        EMervaloError);
    // Puts in an owner row by hand, as the refused save cannot supply one, with a value under X2.
    // The loader must still name X1, the first column that fits no group.
    sheet.Cells(4, 1).SetValue(Variant(QStringLiteral("E09")));
    sheet.Cells(4, 47).SetValue(Variant(QStringLiteral("x")));
    TEigenaars& live = Context.Eigenaars();
    try {
        LoadEigenaarsFromDB(live, wb);
        FAIL();
    } catch (const EMervaloError& e) {
        // The number, then where: the column that belongs to no group.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("DEBUG - ERROR ZQK-002: Book1, blad \"Eigenaars\", rij 3: De kolom "
                                 "\"X1\" (kolom AT) is onbekend in tabel tbl_Eigenaars op blad "
                                 "\"Eigenaars\" van Book1. Herstel de tabel en open de vereniging "
                                 "opnieuw."));
    }
    EXPECT_EQ(live.Strings(0), QStringLiteral("E01")) << "the owners stay as they were";
}

// A settlement counts only when its VolgNr is not 0, and a call of 0 counts as settled. The test
// checks how both rules appear in the cells and how the loaders turn those cells back into values.
TEST_F(MainDataOwners, SettlementsAndCallsWriteBlanksAndReadBack) {
    TEigenaar* e1 = AddOwner(QStringLiteral("E01"));
    TEigenaar* e2 = AddOwner(QStringLiteral("E02"));
    TAfrekening& a = e2->Afrekening();
    a.SetVolgNr(3);
    a.SetDatum(EncodeDate(2025, 12, 31));
    // One unit is a ten-thousandth, so this is 123.4567. The four decimals must survive the round
    // trip; an amount kept in cents would come back as a different value.
    a.SetBijdrage(Currency::FromUnits(1234567));
    a.SetKost(Currency::FromUnits(1000000));
    a.SetOpvraging(Currency::FromUnits(-50000));
    a.SetInfo(QStringLiteral("ok"));
    a.SetPDFFile(QStringLiteral("/docs/E02.pdf"));
    a.SetMailNr(2);
    a.SetMailDate(EncodeDate(2026, 1, 5));
    e1->Afrekening().SetBijdrage(Currency::FromInt(5)); // VolgNr 0: not written
    e2->Opvraging().SetOpvraging(Currency::FromInt(-150));
    e2->Opvraging().SetVoldaan(false);
    e2->Opvraging().SetReferentie(QStringLiteral("REF"));
    e2->Opvraging().SetDocNr(7);
    Context.Eigenaars().SetGarantieFondsDefinedInDB(true); // the template's layout

    Workbook wb = MainData();
    ASSERT_TRUE(SaveAfrekeningToWorkBook(Context.Eigenaars(), wb, Hooks));
    ASSERT_TRUE(SaveOpvragingToWorkBook(Context.Eigenaars(), wb, Hooks));
    const Worksheet afr = wb.Worksheets(QStringLiteral("Afrekening"));
    // E01 is in row 3 and E02 in row 4. With VolgNr 0 the number itself is written as 0 and the
    // columns checked below stay blank, although a Bijdrage of 5 was set in memory.
    EXPECT_EQ(afr.Cells(3, 3).Value().ToInteger(), 0);
    for (int c : {4, 5, 6, 8, 10, 11, 12, 13}) {
        EXPECT_TRUE(afr.Cells(3, c).Value().IsEmpty()) << c;
    }
    // This column holds a formula, so the sheet computes its value.
    EXPECT_EQ(afr.Cells(4, 9).Formula().isEmpty(), false);
    const Worksheet opv = wb.Worksheets(QStringLiteral("Opvraging"));
    EXPECT_TRUE(opv.Cells(3, 5).Value().ToBool()) << "a call of 0 is settled";
    EXPECT_TRUE(opv.Cells(3, 6).Value().IsEmpty());
    EXPECT_FALSE(opv.Cells(4, 5).Value().ToBool());
    EXPECT_TRUE(opv.Cells(4, 6).Value().IsEmpty()) << "no payment date while not settled";

    // A blank VolgNr resets the whole settlement; a 0 reads the blank cells as 0.
    afr.Cells(4, 3).SetValue(Variant(QString()));
    TEigenaars& live = Context.Eigenaars();
    // This text exists only in memory. It must be gone after the load, which shows that a row with
    // VolgNr 0 clears old values and does not skip the owner.
    e1->Afrekening().SetInfo(QStringLiteral("stale"));
    LoadAfrekeningFromDB(live, wb);
    // Only the number cell of E02 was blanked; the amounts and the file name are still in the row.
    // The loader ignores them, so the number alone decides whether there is a settlement.
    EXPECT_EQ(e2->Afrekening().VolgNr(), 0);
    EXPECT_EQ(e2->Afrekening().Bijdrage(), Currency());
    EXPECT_TRUE(e2->Afrekening().PDFFile().isEmpty());
    EXPECT_TRUE(e1->Afrekening().Info().isEmpty());
    EXPECT_EQ(e1->Afrekening().Bijdrage(), Currency());

    // Putting the number back is enough to bring back the whole settlement, as the other cells of
    // the row were never touched.
    afr.Cells(4, 3).SetValue(Variant(3));
    const Workbook back = Reopen(wb);
    LoadAfrekeningFromDB(live, back);
    EXPECT_EQ(e2->Afrekening().Bijdrage(), Currency::FromUnits(1234567));
    EXPECT_EQ(e2->Afrekening().Opvraging(), Currency::FromUnits(-50000));
    EXPECT_EQ(e2->Afrekening().MailDate(), EncodeDate(2026, 1, 5));
    EXPECT_EQ(e2->Afrekening().PDFFile(), QStringLiteral("/docs/E02.pdf"));

    // Another stale value: the row of E01 holds no call, so the load must bring this 9 back to 0
    // and mark the call as settled.
    e1->Opvraging().SetOpvraging(Currency::FromInt(9));
    LoadOpvragingFromDB(live, back);
    EXPECT_TRUE(live.GarantieFondsDefinedInDB());
    EXPECT_EQ(e1->Opvraging().Opvraging(), Currency());
    EXPECT_TRUE(e1->Opvraging().Voldaan());
    EXPECT_EQ(e2->Opvraging().Opvraging(), Currency::FromInt(-150));
    EXPECT_EQ(e2->Opvraging().Referentie(), QStringLiteral("REF"));
    EXPECT_EQ(e2->Opvraging().DocNr(), 7);
}

// The call table comes with or without a reserve-fund column in third place. The loader has to
// find out which from the table itself, set GarantieFondsDefinedInDB to match, and read the later
// columns from the right position.
TEST_F(MainDataOwners, CallLayoutFollowsTheTableWidth) {
    TEigenaar* e1 = AddOwner(QStringLiteral("E01"));
    e1->SetGarantieFonds(Currency::FromInt(250));
    e1->Opvraging().SetOpvraging(Currency::FromInt(-100));
    e1->Opvraging().SetVoldaan(true);
    e1->Opvraging().SetBetaalDatum(EncodeDate(2025, 2, 3));
    e1->Opvraging().SetInfo(QStringLiteral("betaald"));
    Workbook wb = MainData();
    const Worksheet sheet = wb.Worksheets(QStringLiteral("Opvraging"));
    // The layout with the fund must come first, because both passes use the same workbook and the
    // deleted column does not come back.
    for (bool withFund : {true, false}) {
        if (!withFund) {
            sheet.Columns(3).Delete(); // the table without its reserve-fund column
        }
        Context.Eigenaars().SetGarantieFondsDefinedInDB(withFund);
        ASSERT_TRUE(SaveOpvragingToWorkBook(Context.Eigenaars(), wb, Hooks));
        EXPECT_EQ(sheet.ListObjects().Item(1).ListColumns().Count(), withFund ? 10 : 9);
        // Stale on purpose: after the load the fund must be 250 from the column, or 0 when there
        // is no column, but not this 1.
        e1->SetGarantieFonds(Currency::FromInt(1));
        // Sets the flag to the wrong layout before the load. If the loader relied on it, the
        // amount would be read one column off.
        Context.Eigenaars().SetGarantieFondsDefinedInDB(!withFund);
        LoadOpvragingFromDB(Context.Eigenaars(), withFund ? Reopen(wb) : wb);
        EXPECT_EQ(Context.Eigenaars().GarantieFondsDefinedInDB(), withFund);
        // N1 lies past the table, which is at most ten columns wide. The width of the used cells
        // would now suggest a wider layout, so the loader must count the table's own columns.
        sheet.Cells(1, 14).SetValue(Variant(QStringLiteral("notitie"))); // a stray cell beside the table
        LoadOpvragingFromDB(Context.Eigenaars(), wb);
        EXPECT_EQ(Context.Eigenaars().GarantieFondsDefinedInDB(), withFund) << "the table decides the layout";
        sheet.Cells(1, 14).SetValue(Variant(QString()));
        EXPECT_EQ(e1->GarantieFonds(), withFund ? Currency::FromInt(250) : Currency());
        EXPECT_EQ(e1->Opvraging().Opvraging(), Currency::FromInt(-100));
        EXPECT_EQ(e1->Opvraging().BetaalDatum(), EncodeDate(2025, 2, 3));
        EXPECT_EQ(e1->Opvraging().Info(), QStringLiteral("betaald"));
        // Restores the fund for the second pass, whose load sets it to 0 because the column is
        // gone.
        e1->SetGarantieFonds(Currency::FromInt(250));
    }
}

// The layout read from last year's workbook says nothing of the table written into: a
// closing writes the calls into a next year's workbook made from the template. Every pairing
// of what was read and what is written lands each value under its own header.
TEST_F(MainDataOwners, CallWritersFollowTheTableWrittenIntoNotTheLayoutRead) {
    // Runs the four pairings of table layout and remembered layout. In two of them the flag is
    // wrong, which is the state after reading one workbook and writing into another.
    TEigenaar* e1 = AddOwner(QStringLiteral("E01"));
    for (bool tableWithFund : {true, false}) {
        for (bool readWithFund : {true, false}) {
            SCOPED_TRACE(
                QStringLiteral("table %1, read %2").arg(tableWithFund).arg(readWithFund).toStdString());
            e1->SetGarantieFonds(Currency::FromInt(250));
            // The previous pass left the call settled with a document number, so each pass starts
            // from an empty call.
            e1->Opvraging() = TOpvraging();
            e1->Opvraging().SetOpvraging(Currency::FromCents(-423661));
            e1->Opvraging().SetInfo(QStringLiteral("Bedrag nog te vereffenen n.a.v. verkoop"));
            Workbook wb = MainData();
            const Worksheet sheet = wb.Worksheets(QStringLiteral("Opvraging"));
            if (!tableWithFund) {
                sheet.Columns(3).Delete();
            }
            // This may contradict the table just made. The writer has to look at the table, or the
            // amount would land in the fund column or the other way round.
            Context.Eigenaars().SetGarantieFondsDefinedInDB(readWithFund);
            ASSERT_TRUE(SaveOpvragingToWorkBook(Context.Eigenaars(), wb, Hooks));
            // The row update writes the paid columns of the same layout.
            e1->Opvraging().SetVoldaan(true);
            e1->Opvraging().SetDocNr(18);
            // The update finds the row by owner ID and returns 1 when it wrote one. It has to work
            // out the layout again for itself, as the flag may still be wrong here.
            ASSERT_EQ(UpdateOpvragingInWorkBook(Context.Eigenaars(), *e1, wb, Hooks), 1);
            // The fund column is the third, so it pushes the columns after it one to the right:
            // the amount is in column 4 with the fund and 3 without, the document number in 9 or
            // 8, the info text in 10 or 9.
            const int s = tableWithFund ? 1 : 0;
            EXPECT_EQ(sheet.Cells(3, 3 + s).Value().ToCurrency(), Currency::FromCents(-423661));
            EXPECT_EQ(sheet.Cells(3, 8 + s).Value().ToInteger(), 18);
            EXPECT_EQ(Text(sheet, 3, 9 + s), QStringLiteral("Bedrag nog te vereffenen n.a.v. verkoop"));
            if (tableWithFund) {
                EXPECT_EQ(sheet.Cells(3, 3).Value().ToCurrency(), Currency::FromInt(250));
            }
            // Empties the call in memory, so that the amount, the paid mark and the document
            // number below can only come from the file.
            e1->Opvraging() = TOpvraging();
            LoadOpvragingFromDB(Context.Eigenaars(), Reopen(wb));
            EXPECT_EQ(e1->Opvraging().Opvraging(), Currency::FromCents(-423661));
            EXPECT_TRUE(e1->Opvraging().Voldaan());
            EXPECT_EQ(e1->Opvraging().DocNr(), 18);
            // Whatever was remembered before, the load leaves the flag describing the table it has
            // just read.
            EXPECT_EQ(Context.Eigenaars().GarantieFondsDefinedInDB(), tableWithFund);
        }
    }
}

// A call row edited by hand with its reserve-fund cell left empty still asks its amount.
TEST_F(MainDataOwners, ABlankFundCellKeepsTheCall) {
    // The fund of 75 is both in memory and in the saved row. Once its cell is emptied, the load
    // must give 0 and not keep the 75, and must still read the open call beside it.
    TEigenaar* e2 = AddOwner(QStringLiteral("E02"));
    e2->SetGarantieFonds(Currency::FromInt(75));
    e2->Opvraging().SetOpvraging(Currency::FromInt(-1500));
    e2->Opvraging().SetVoldaan(false);
    Workbook wb = MainData();
    ASSERT_TRUE(SaveOpvragingToWorkBook(Context.Eigenaars(), wb, Hooks));
    const Worksheet sheet = wb.Worksheets(QStringLiteral("Opvraging"));
    sheet.Cells(3, 3).SetValue(Variant(QString()));
    e2->Opvraging() = TOpvraging();
    LoadOpvragingFromDB(Context.Eigenaars(), Reopen(wb));
    EXPECT_EQ(e2->GarantieFonds(), Currency());
    EXPECT_EQ(e2->Opvraging().Opvraging(), Currency::FromInt(-1500));
    EXPECT_FALSE(e2->Opvraging().Voldaan());
}

// An ID in a row can belong to a current owner, to a former one, or to nobody. A former owner's
// row is passed over without an error, and an ID found in neither list ends the load with an
// exception that tells where the row is.
TEST_F(MainDataOwners, UnknownOwnerRowsEndTheLoadAndFormerOwnersAreSkipped) {
    AddOwner(QStringLiteral("E01"));
    auto gone = std::make_unique<TEigenaar>(QStringLiteral("{E00}"));
    Context.Eigenaars().ObsoleteEigenaars().AddObject(QStringLiteral("{E00}"), std::move(gone));
    Workbook wb = MainData();
    const Worksheet afr = wb.Worksheets(QStringLiteral("Afrekening"));
    afr.Cells(3, 1).SetValue(Variant(QStringLiteral("{E00}")));
    afr.Cells(3, 3).SetValue(Variant(1));
    LoadAfrekeningFromDB(Context.Eigenaars(), wb, &Hooks);
    // Row 3 stays valid for the former owner, so the load gets past it and fails on row 4, where
    // only the letter case differs from E01.
    afr.Cells(4, 1).SetValue(Variant(QStringLiteral("e01")));
    try {
        LoadAfrekeningFromDB(Context.Eigenaars(), wb, &Hooks);
        FAIL() << "owner IDs count letter case";
    } catch (const EMervaloError& e) {
        // Only the start and the end of the message are compared; the text between them is left
        // open.
        EXPECT_TRUE(
            e.Message().startsWith(QStringLiteral("Error 627: Eigenaar ID e01 kan niet gevonden worden\r")));
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("blad \"Afrekening\", rij 4, kolom A (Eigenaar ID)")))
            << e.what();
    }
    // One load went through and one threw, and together they closed once, so the hook does not run
    // for both.
    EXPECT_EQ(Hooks.Closed, 1);
    wb.Worksheets(QStringLiteral("Opvraging")).Cells(3, 1).SetValue(Variant(QStringLiteral("X")));
    try {
        LoadOpvragingFromDB(Context.Eigenaars(), wb, &Hooks);
        FAIL();
    } catch (const EMervaloError& e) {
        EXPECT_TRUE(
            e.Message().startsWith(QStringLiteral("Error 629: Eigenaar ID X kan niet gevonden worden\r")));
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("blad \"Opvraging\", rij 3, kolom A (Eigenaar ID)")))
            << e.what();
    }
}

// A row update must look for the owner ID in the sheet and not rely on the owner's position in the
// list, because a user can reorder the rows between a save and an update.
TEST_F(MainDataOwners, RowUpdatesFindAMovedRow) {
    TEigenaar* e1 = AddOwner(QStringLiteral("E01"));
    TEigenaar* e2 = AddOwner(QStringLiteral("E02"));
    e1->Opvraging().SetOpvraging(Currency::FromInt(-10));
    e2->Opvraging().SetOpvraging(Currency::FromInt(-20));
    Context.Eigenaars().SetGarantieFondsDefinedInDB(true);
    Workbook wb = MainData();
    ASSERT_TRUE(SaveAfrekeningToWorkBook(Context.Eigenaars(), wb, Hooks));
    ASSERT_TRUE(SaveOpvragingToWorkBook(Context.Eigenaars(), wb, Hooks));
    // The rows swapped by hand.
    for (const char* sheet : {"Afrekening", "Opvraging"}) {
        // Only the IDs in column A trade places; the other cells stay where they are. Row 4 now
        // belongs to E01 but still shows the amount of -20 that was saved for E02.
        const Worksheet s = wb.Worksheets(QString::fromLatin1(sheet));
        s.Cells(3, 1).SetValue(Variant(QStringLiteral("E02")));
        s.Cells(4, 1).SetValue(Variant(QStringLiteral("E01")));
    }
    e1->Afrekening().SetVolgNr(4);
    e1->Afrekening().SetPDFFile(QStringLiteral("a.pdf"));
    e1->Opvraging().SetVoldaan(true);
    e1->Opvraging().SetReferentie(QStringLiteral("R1"));
    // The two full saves above have already marked the workbook, so the updates are counted from
    // here: one mark each.
    const int marked = Hooks.Marked;
    EXPECT_EQ(UpdateAfrekeningInWorkBook(Context.Eigenaars(), *e1, wb, Hooks), 1);
    EXPECT_EQ(UpdateOpvragingInWorkBook(Context.Eigenaars(), *e1, wb, Hooks), 1);
    EXPECT_EQ(Hooks.Marked, marked + 2);
    const Worksheet afr = wb.Worksheets(QStringLiteral("Afrekening"));
    EXPECT_EQ(afr.Cells(4, 3).Value().ToInteger(), 4);
    EXPECT_EQ(Text(afr, 4, 11), QStringLiteral("a.pdf"));
    // Row 3 is where E01 was saved at first. A file name here would mean that the update had used
    // the old position.
    EXPECT_TRUE(afr.Cells(3, 11).Value().IsEmpty());
    const Worksheet opv = wb.Worksheets(QStringLiteral("Opvraging"));
    EXPECT_EQ(Text(opv, 4, 7), QStringLiteral("R1"));
    // The -20 is still the amount saved for E02, while E01 has -10 in memory. The update writes
    // the payment columns and leaves the amount alone, so a changed amount needs a full save.
    EXPECT_EQ(opv.Cells(4, 4).Value().ToCurrency(), Currency::FromInt(-20)) << "the amount is not rewritten";

    // An owner who is not in the list is an error and throws, with a different number in each of
    // the two updates.
    TEigenaar stranger(QStringLiteral("E99"));
    try {
        UpdateAfrekeningInWorkBook(Context.Eigenaars(), stranger, wb, Hooks);
        FAIL();
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error 267: Eigenaar E99 non existant!"));
    }
    try {
        UpdateOpvragingInWorkBook(Context.Eigenaars(), stranger, wb, Hooks);
        FAIL();
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error 371: Eigenaar E99 non existant!"));
    }
    // Now E01 is in the list but has no row left in the sheet. That is not an exception: the
    // update returns -1, so a caller has to check the result to know that nothing was stored.
    afr.Cells(4, 1).SetValue(Variant(QStringLiteral("E07")));
    EXPECT_EQ(UpdateAfrekeningInWorkBook(Context.Eigenaars(), *e1, wb, Hooks), -1);
}

TEST_F(MainDataOwners, OpenCallsArePaidByTheMatchingBankPayment) {
    // A call is settled only if the four conditions hold together: the payment is in the journal
    // ZICHT, came from a bank import, has Afpunting 0, and its amount is the call with the sign
    // turned. The cases after the first break one condition at a time, then test the rounding.
    struct TCase {
        const char* Journal;
        TTypeVerrichting Type;
        int Afpunting;
        int64_t Amount; // cents
        bool Paid;
        // The default is -150.00, matched by 15000 cents. The call is rounded to cents before it
        // is compared: -2488038 units is -248.8038 and asks 24880 cents, while -2488050 is
        // -248.8050 and rounds away from zero to 24881. With -49 units nothing is left after
        // rounding, and a payment of 0 must not settle it.
        int64_t Call = -1500000; // units
    } cases[] = {
        {"ZICHT", tBankImport, 0, 15000, true},
        {"SPAAR", tBankImport, 0, 15000, false},
        {"ZICHT", tBankImport, 3, 15000, false},
        {"ZICHT", tManueel, 0, 15000, false},
        {"ZICHT", tBankImport, 0, 14900, false},
        // A call of four decimals is settled by its amount in cents, and by nothing else.
        {"ZICHT", tBankImport, 0, 24880, true, -2488038},
        {"ZICHT", tBankImport, 0, 24881, false, -2488038},
        {"ZICHT", tBankImport, 0, 24881, true, -2488050},
        {"ZICHT", tBankImport, 0, 24880, false, -2488050},
        // A call of less than half a cent asks nothing.
        {"ZICHT", tBankImport, 0, 0, false, -49},
    };
    for (const TCase& c : cases) {
        // Owners and save options are reset for each case, since a paid case leaves a settled call
        // and a set soOpvraging behind that would upset the next one.
        Context.Eigenaars().Clear();
        Context.ClearSaveOptions();
        TEigenaar* e = AddOwner(QStringLiteral("E01"));
        e->Opvraging().SetOpvraging(Currency::FromUnits(c.Call));
        e->Opvraging().SetVoldaan(false);
        auto line = std::make_unique<TBetalingsInfo>();
        line->SetDagboek(Context.Dagboeken().FindDagBoek(QString::fromLatin1(c.Journal)));
        line->SetTypeVerrichting(c.Type);
        line->SetAfpunting(c.Afpunting);
        line->SetBedrag(Currency::FromCents(c.Amount));
        line->SetDatum(EncodeDate(2025, 4, 1));
        line->SetReferentie(QStringLiteral("B1"));
        line->SetDocNr(12);
        // The owner's payment overview takes over the line; it is the only payment there, so the
        // result depends on this case alone.
        e->BetalingsOverzicht().Add(std::move(line));
        // The function returns the number of calls it settled, here 1 or 0. The output names the
        // case, as the loop runs them all in one test.
        EXPECT_EQ(UpdateOpvragingen(Context), c.Paid ? 1 : 0)
            << c.Journal << c.Afpunting << " " << c.Amount << " " << c.Call;
        EXPECT_EQ(e->Opvraging().Voldaan(), c.Paid);
        // The calls are put down for saving only when one was settled; a run without a match must
        // not ask for a save.
        EXPECT_EQ(Context.SaveOptions().Contains(soOpvraging), c.Paid);
        if (c.Paid) {
            // The settled call takes its payment date, reference and document number from the bank
            // line that matched.
            EXPECT_EQ(e->Opvraging().BetaalDatum(), EncodeDate(2025, 4, 1));
            EXPECT_EQ(e->Opvraging().Referentie(), QStringLiteral("B1"));
            EXPECT_EQ(e->Opvraging().DocNr(), 12);
        }
    }
}
