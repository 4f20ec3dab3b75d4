/*
 * Checks how the suppliers' list goes from memory into the encrypted workbook and back, and what
 * happens when the table, its columns or its cells are not as expected. Most tests fill the lists
 * in Context or write raw rows into the open table, then save, load into fresh lists and compare.
 * The save takes its suppliers from the lists in Context, so tests that load and then save must
 * load into those; local lists serve only to look at a result. A load that fails also affects
 * later saves, which must then refuse to write. The sheet has its header in row 2, so body row r
 * is sheet row r + 2.
 */
#include "Unit_ExcelConnection.h"
#include "Unit_Leveranciers.h"
#include "Unit_LeveranciersDB.h"
#include "workbook_fixture.h"

#include <QJsonArray>

namespace {

class LeveranciersDBTest : public WorkbookFixture {
protected:
    // The workbook must be made from the template at Path before the slot opens it. EXPECT is used
    // since an ASSERT returns from its function, which a constructor does not allow.
    LeveranciersDBTest() : Vme(ActiveAssociation()) {
        Path = Slots.Folders().GetFullDBPath(dbLeveranciers);
        MakeTableWorkbook(Path, "DB_Leveranciers_Template.xlsx");
        EXPECT_TRUE(Slots.OpenLeveranciersWorkBook());
    }
    // The pointer is taken before the move, which leaves the unique_ptr empty. The reference
    // returned stays usable as long as the list keeps the supplier.
    TLeverancier& Add(TLeveranciers& AList, const QString& AID, const QString& ARef) {
        auto supplier = std::make_unique<TLeverancier>(AID, ARef);
        TLeverancier* added = supplier.get();
        AList.AddLeverancier(std::move(supplier));
        return *added;
    }
    // Looked up anew at each call, so a workbook opened again by a save is followed and no old
    // handle is kept.
    ListObject Table() const {
        return Slots.FWB_Leveranciers.WB.Worksheets("Leveranciers").ListObjects().Item("tbl_Leveranciers");
    }
    // Writes the rows as the table's body, each given as its non-empty cells (column, value).
    void WriteRows(const std::vector<std::vector<std::pair<int, Variant>>>& ARows) {
        // Rows and columns count from 1 here while the vector counts from 0: ARows[0] with {3,
        // "EERSTE"} lands in rows(1, 3), the reference of the first supplier. Cells not named stay
        // empty.
        VariantArray rows(int(ARows.size()), cLeveranciersColumns);
        for (size_t r = 0; r < ARows.size(); ++r) {
            for (const auto& [column, value] : ARows[r])
                rows(int(r) + 1, column) = value;
        }
        const ListObject table = Table();
        WriteTableBlock(table.Worksheet(), table, 2, rows);
    }
    // Saves at once and reads the file back into fresh lists.
    void SaveAndReload(TLeveranciers& ACurrent, TLeveranciers& AObsolete) {
        // A failed ASSERT leaves only this helper and the lists stay empty, so callers check the
        // counts before they use a supplier.
        ASSERT_TRUE(SaveLeveranciersToDB(Slots, Slots.FWB_Leveranciers.WB, true, Hooks));
        ASSERT_TRUE(WorkBookIsOpen(Excel, Slots.FWB_Leveranciers.WB)) << "opened again after the save";
        // A separate application opens the file from disk with its password, so the lists come
        // from what was saved and not from the workbook still open in Slots.
        ExcelApplication reader;
        const Workbook book = reader.Workbooks().Open(Path, Config->DataWorkbookPassword(), true);
        LoadLeveranciersFromDB(ACurrent, AObsolete, book, Context.ActiveBoekjaar());
    }

    TVME& Vme;
    QString Path;
    RecordingHooks Hooks;
};

} // namespace

TEST_F(LeveranciersDBTest, SuppliersRoundTripWithEveryColumn) {
    TLeverancier& hoek = Add(Context.Leveranciers(), "7", "HOEKSKE");
    hoek.SetNaam("'T Hoekske");
    hoek.SetStraat("'s Herenstraat");
    hoek.SetWoonplaats("'s-Gravenwezel");
    hoek.SetPostCode("9000");
    hoek.SetLand("België");
    hoek.SetRekeningNummer(1, "BE68539007547034");
    hoek.SetRekeningNummer(2, "000123456789012345");
    hoek.SetTelInfo(2, "Gsm");
    hoek.SetTelNummer(2, "0470 12 34 56");
    hoek.SetMailInfo(5, "Factuur");
    hoek.SetMailAddress(5, "factuur@hoekske.example");
    hoek.SetBoekingen("610000;611000");
    hoek.SetTarvoRef("T-7");
    TLeverancier& gone = Add(Context.Leveranciers(), "8", "LIFTCO");
    gone.SetRemoved(true);
    // The removal date decides the list at the reload: 30 June 2025 lies within the active year
    // 2025, so supplier 8 stays current, while supplier 3, removed in February 2023, comes back as
    // obsolete.
    gone.SetDateRemoved(D(2025, 6, 30));
    TLeverancier& old = Add(Context.ObsoleteLeveranciers(), "3", "OUDBOUW");
    old.SetRemoved(true);
    old.SetDateRemoved(D(2023, 2, 1));

    TLeveranciers current, obsolete;
    SaveAndReload(current, obsolete);
    EXPECT_EQ(Hooks.Steps, 2);
    ASSERT_EQ(current.Count(), 2);
    ASSERT_EQ(obsolete.Count(), 1);
    const TLeverancier* back = current.Supplier("7");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Naam(), "'T Hoekske") << "one apostrophe, however often it is saved";
    EXPECT_EQ(back->ShortRef(), "HOEKSKE");
    EXPECT_EQ(back->Straat(), "'s Herenstraat") << "every text column keeps its apostrophe";
    EXPECT_EQ(back->Woonplaats(), "'s-Gravenwezel");
    EXPECT_EQ(back->PostCode(), "9000") << "a number-like text stays text";
    EXPECT_EQ(back->Land(), "België");
    EXPECT_EQ(back->RekeningNummer(2), "000123456789012345") << "long account numbers keep every digit";
    EXPECT_EQ(back->TelNummer(2), "0470 12 34 56");
    EXPECT_EQ(back->MailAddress(5), "factuur@hoekske.example");
    EXPECT_EQ(back->Boekingen(), "610000;611000");
    EXPECT_EQ(back->TarvoRef(), "T-7");
    // Supplier 7 has text in Boekingen but no payment lines, and only such lines mark a supplier
    // as used at a save; so the association's ID stays at -1.
    EXPECT_FALSE(back->SupplierUsed());
    EXPECT_EQ(back->VMEID(), -1);
    EXPECT_TRUE(current.Supplier("8")->Removed()) << "removed within the active year: still current";
    EXPECT_EQ(obsolete.Supplier("3")->DateRemoved(), D(2023, 2, 1));

    const QJsonObject table = ReadTablesWithPeer(Path).value("tbl_Leveranciers").toObject();
    EXPECT_EQ(table.value("header").toArray().size(), 45);
    // AS is column 26 + 19 = 45, the number of headers above, and rows 2 to 5 are the header and
    // three suppliers.
    EXPECT_EQ(table.value("ref").toString(), "A2:AS5");
    const QJsonArray rows = table.value("rows").toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(2).toArray().at(0).toString(), "3") << "current suppliers first, then the obsolete";
    // Index 44 counts from 0 and is column 45, the removal date, stored as a date.
    EXPECT_EQ(rows.at(2).toArray().at(44).toString(), "2023-02-01");
}

TEST_F(LeveranciersDBTest, RowsWithoutIDAndReferenceAreSkipped) {
    // Only the second row lacks both the ID and the reference and is dropped; the third has a
    // reference alone, which is enough to be loaded.
    WriteRows({{{1, Variant("1")}, {3, Variant("EERSTE")}},
               {{2, Variant("Naam zonder sleutel")}},
               {{3, Variant("ALLEENREF")}}});
    TLeveranciers current, obsolete;
    LoadLeveranciersFromDB(current, obsolete, Slots.FWB_Leveranciers.WB, nullptr);
    ASSERT_EQ(current.Count(), 2);
    EXPECT_EQ(current.Leverancier(0)->ShortRef(), "ALLEENREF") << "sorted on reference";
    EXPECT_EQ(current.Leverancier(1)->ID(), "1");
}

// A row a user typed without ID and reference is named to the user and kept by a save.
TEST_F(LeveranciersDBTest, ARowWithoutKeyIsReportedAndASaveKeepsIt) {
    WriteRows({{{1, Variant("1")}, {3, Variant("EERSTE")}}, {{2, Variant("Naam zonder sleutel")}}});
    // Loaded into the lists of Context because the save below writes those. The keyless row is in
    // neither list, so the save can keep it only by leaving it in the table.
    LoadLeveranciersFromDB(Context.Leveranciers(), Context.ObsoleteLeveranciers(), Slots.FWB_Leveranciers.WB,
                           nullptr);
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_TRUE(Messages.Requests()[0].Text.startsWith(
        "DB_Leveranciers.xlsx, blad \"Leveranciers\", rij 4: gegevens zonder ID of referentie."))
        << Messages.Requests()[0].Text.toStdString();
    TLeveranciers current, obsolete;
    SaveAndReload(current, obsolete);
    const QJsonArray rows =
        ReadTablesWithPeer(Path).value("tbl_Leveranciers").toObject().value("rows").toArray();
    // Two rows remain: the supplier and the keyless row, still second, with its name in column 2
    // (index 1).
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1).toArray().at(1).toString(), "Naam zonder sleutel");
}

// A bad value in the suppliers' workbook is named by file, sheet, row and column, and the
// list the program holds stays as it was.
TEST_F(LeveranciersDBTest, ABadValueNamesItsCell) {
    // The bad value stands in the second body row, sheet row 2 + 2 = 4, and in column 41 = 26 +
    // 15, which is AO. The first row is good, so a load that filled the list row by row would have
    // changed it before the error.
    WriteRows({{{1, Variant("1")}, {3, Variant("EERSTE")}},
               {{1, Variant("2")}, {3, Variant("TWEEDE")}, {40, Variant(true)}, {41, Variant("abc")}}});
    TLeveranciers current, obsolete;
    Add(current, "9", "BLIJFT");
    try {
        LoadLeveranciersFromDB(current, obsolete, Slots.FWB_Leveranciers.WB, nullptr);
        // Without this line a load that throws nothing would pass the test. An exception of
        // another type is not caught here and fails the test as well.
        ADD_FAILURE() << "loaded";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(),
                  "DB_Leveranciers.xlsx, blad \"Leveranciers\", rij 4, kolom AO (VMEID): \"abc\" is "
                  "geen getal.");
    }
    // Still only BLIJFT: the good first row was not added either.
    EXPECT_EQ(current.Count(), 1);
}

// A supplier's name and street as typed, whatever they begin with, are texts in the file.
TEST_F(LeveranciersDBTest, TextsThatLookLikeFormulasAreStoredAsTexts) {
    const QStringList texts = {"=1+1", "=HYPERLINK(\"http://x.test\",\"klik\")", "'x", "+1", "@A1"};
    for (int i = 0; i < texts.size(); ++i) {
        // The references REF0 to REF4 sort in the order of i, so after the load, which sorts on
        // reference, Leverancier(i) is again the supplier that got texts[i].
        TLeverancier& s = Add(Context.Leveranciers(), QString::number(i + 1), QStringLiteral("REF%1").arg(i));
        s.SetNaam(texts[i]);
        // The street takes the next text, and the last one wraps round to the first (i = 4 gives
        // texts[0]), so each text is tried in both columns and a mix-up of the two would show.
        s.SetStraat(texts[(i + 1) % texts.size()]);
    }
    TLeveranciers current, obsolete;
    SaveAndReload(current, obsolete);
    ASSERT_EQ(current.Count(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(current.Leverancier(i)->Naam(), texts[i]);
        EXPECT_EQ(current.Leverancier(i)->Straat(), texts[(i + 1) % texts.size()]);
    }
    const QJsonObject table = ReadTablesWithPeer(Path).value("tbl_Leveranciers").toObject();
    EXPECT_TRUE(table.value("formulas").toArray().isEmpty());
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(table.value("rows").toArray().at(i).toArray().at(1).toString(), texts[i]);
    }
}

TEST_F(LeveranciersDBTest, FirstUseIsMarkedOnceWithTheYearOfTheFirstBooking) {
    TLeverancier& booked = Add(Context.Leveranciers(), "5", "SCHILDER");
    // One payment line, even an empty one, makes the supplier count as used.
    booked.BetalingsOverzicht()->Add(std::make_unique<TBetalingsInfo>());
    Add(Context.Leveranciers(), "6", "NIETGEBRUIKT");
    // With false the workbook is not saved at once but reported through the hook as changed, which
    // is why Marked holds it once. The supplier in memory is marked as used by the same call.
    ASSERT_TRUE(SaveLeveranciersToDB(Slots, Slots.FWB_Leveranciers.WB, false, Hooks));
    EXPECT_TRUE(booked.SupplierUsed());
    EXPECT_EQ(booked.VMEID(), Vme.ID());
    EXPECT_EQ(booked.FirstUsed(), "01/01/2025-31/12/2025");
    ASSERT_EQ(Hooks.Marked.size(), 1u);
    EXPECT_TRUE(SameDispatch(Hooks.Marked[0], Slots.FWB_Leveranciers.WB));

    // The active year moves to 2026 before the second save. A writer that marked the first use
    // again would now store 2026, so the 2025 period read back shows that the first mark stands.
    Vme.ActiveBoekjaar()->SetPeriod(D(2026, 1, 1), D(2026, 12, 31));
    TLeveranciers current, obsolete;
    SaveAndReload(current, obsolete);
    EXPECT_EQ(current.Supplier("5")->FirstUsed(), "01/01/2025-31/12/2025");
    EXPECT_EQ(current.Supplier("5")->VMEID(), Vme.ID());
    EXPECT_FALSE(current.Supplier("6")->SupplierUsed());
    EXPECT_EQ(current.Supplier("6")->FirstUsed(), "");
}

TEST_F(LeveranciersDBTest, RecentBookingsGoIntoTheOneRowOfTheSupplier) {
    Add(Context.Leveranciers(), "A1", "AANNEMER");
    Add(Context.Leveranciers(), "B2", "BOUWER");
    // The booking update looks for the supplier in the table and not in the list, so the two rows
    // must be written first.
    ASSERT_TRUE(SaveLeveranciersToDB(Slots, Slots.FWB_Leveranciers.WB, true, Hooks));
    // An ID that is in no row changes nothing, so the workbook is not put on the list of changed
    // workbooks.
    Slots.UpdateLeveranciersBoekingenDB("unknown", "600000");
    EXPECT_TRUE(Slots.WorkBookList().empty());
    // Found as "B2": the comparison ignores upper and lower case.
    Slots.UpdateLeveranciersBoekingenDB("b2", "604000;610000");
    EXPECT_TRUE(Slots.IsInWorkBookList(Slots.FWB_Leveranciers.WB));
    const VariantArray rows = Slots.FWB_Leveranciers.WB.Worksheets("Leveranciers")
                                  .ListObjects()
                                  .Item("tbl_Leveranciers")
                                  .DataBodyRange()
                                  .Values();
    // Column 4 holds the bookings. The row of A1 must stay empty, which shows that only the
    // matching row is written.
    EXPECT_EQ(rows(1, 4).ToString(), "");
    EXPECT_EQ(rows(2, 4).ToString(), "604000;610000");
}

TEST_F(LeveranciersDBTest, NoSupplierLeavesTheHeaderAndAMissingTableIsReported) {
    // Three states of one workbook follow, and each needs the one before: no suppliers, then no
    // table, then no sheet of that name.
    ASSERT_TRUE(SaveLeveranciersToDB(Slots, Slots.FWB_Leveranciers.WB, false, Hooks));
    const Worksheet sheet = Slots.FWB_Leveranciers.WB.Worksheets("Leveranciers");
    EXPECT_EQ(sheet.Cells(2, 1).Value().ToString(), "ID");
    EXPECT_FALSE(sheet.ListObjects().Item("tbl_Leveranciers").HasDataBody());

    sheet.ListObjects().Item("tbl_Leveranciers").Delete();
    EXPECT_FALSE(SaveLeveranciersToDB(Slots, Slots.FWB_Leveranciers.WB, false, Hooks));
    // One request in all, so the save without suppliers above gave no message.
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, "Tabel <tbl_Leveranciers> no longer defined in Excel File "
                                           "DB_Leveranciers.xlsx!?\rData could not be saved.");
    sheet.SetName("Andere");
    TLeveranciers current, obsolete;
    Add(current, "9", "BLIJFT");
    LoadLeveranciersFromDB(current, obsolete, Slots.FWB_Leveranciers.WB, nullptr);
    // The message about the missing table is still in the list, hence last() and not the first
    // one.
    EXPECT_EQ(Messages.Requests().last().Text, "Tab \"Leveranciers\" bestaat niet in DB_Leveranciers.xlsx");
    EXPECT_EQ(current.Count(), 1) << "the list keeps its content";
}

// A removed supplier may share its reference with a current one: at start-up (no year)
// the reader keeps going and every row is written back.
TEST_F(LeveranciersDBTest, ARemovedSupplierSharingAReferenceLoadsAndEveryRowIsWrittenBack) {
    // Without a year to compare with, the removed supplier 8 goes to the obsolete list, so its
    // LIFTCO does not meet that of supplier 5 in the current list.
    WriteRows(
        {{{1, Variant("5")}, {3, Variant("LIFTCO")}},
         {{1, Variant("8")}, {3, Variant("LIFTCO")}, {44, Variant(true)}, {45, DateValue(D(2020, 3, 1))}},
         {{1, Variant("9")}, {3, Variant("AANNEMER")}}});
    LoadLeveranciersFromDB(Context.Leveranciers(), Context.ObsoleteLeveranciers(), Slots.FWB_Leveranciers.WB,
                           nullptr);
    EXPECT_TRUE(Messages.Requests().isEmpty());
    ASSERT_EQ(Context.Leveranciers().Count(), 2);
    EXPECT_EQ(Context.Leveranciers().GetID("LIFTCO"), "5") << "the current supplier keeps the reference";
    ASSERT_NE(Context.ObsoleteLeveranciers().Supplier("8"), nullptr);

    TLeveranciers current, obsolete;
    SaveAndReload(current, obsolete);
    // The sum counts rows whichever list they come back in: 5, 8 and 9 give 3, and a row lost to
    // the shared reference would give 2.
    EXPECT_EQ(current.Count() + obsolete.Count(), 3);
}

// A read that stops half-way never lets the writer empty the shared workbook.
TEST_F(LeveranciersDBTest, ASupplierListReadIncompleteIsNotWrittenOverItsWorkbook) {
    // The first row is good and the second has a text where a number belongs, so the load throws
    // after a good row.
    WriteRows(
        {{{1, Variant("5")}, {3, Variant("LIFTCO")}},
         {{1, Variant("6")}, {3, Variant("SCHILDER")}, {40, Variant(true)}, {41, Variant("geen getal")}}});

    EXPECT_ANY_THROW(LoadLeveranciersFromDB(Context.Leveranciers(), Context.ObsoleteLeveranciers(),
                                            Slots.FWB_Leveranciers.WB, nullptr));
    // The lists in Context are empty after the failed load. A save that trusted them would clear
    // the table, so it must return false and tell the user.
    EXPECT_FALSE(SaveLeveranciersToDB(Slots, Slots.FWB_Leveranciers.WB, false, Hooks));
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_TRUE(Messages.Requests()[0].Text.startsWith("DB_Leveranciers.xlsx was not read completely"));
    EXPECT_EQ(Table().DataBodyRange().Values().RowCount(), 2) << "the table keeps its rows";
    EXPECT_TRUE(Hooks.Marked.empty());
}

// A column renamed in the suppliers' table stops the read before a row is taken and names
// the column, the table, its sheet and the workbook; the list stays as it was, and neither
// a booking count nor a save then writes to the table or its file.
TEST_F(LeveranciersDBTest, ARenamedColumnIsRefusedAndNothingIsWrittenOverTheTable) {
    WriteRows({{{1, Variant("5")}, {3, Variant("LIFTCO")}, {4, Variant("600000")}}});
    // Renamed in the open workbook only; the file on disk keeps the old header.
    Table().ListColumns().Item("Boekingen").SetName("Bookings");
    const auto onDisk = [&] {
        QFile file(Path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Bytes and cell are taken before the load, so the comparisons at the end cover the load, the
    // booking update and the save together. The cell is reached by position, as its column name is
    // gone.
    const QByteArray stored = onDisk();
    const Variant count = Table().DataBodyRange().Cells(1, 4).Value();
    Add(Context.Leveranciers(), "9", "BLIJFT");
    try {
        LoadLeveranciersFromDB(Context.Leveranciers(), Context.ObsoleteLeveranciers(),
                               Slots.FWB_Leveranciers.WB, nullptr);
        ADD_FAILURE() << "loaded";
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), "De kolom \"Boekingen\" ontbreekt in tabel tbl_Leveranciers op blad "
                               "\"Leveranciers\" van DB_Leveranciers.xlsx. Herstel de tabel en start Mervalo "
                               "opnieuw.");
    }
    ASSERT_EQ(Context.Leveranciers().Count(), 1);
    EXPECT_EQ(Context.Leveranciers().Leverancier(0)->ID(), "9");

    // Supplier 5 does stand in the table, so an unchanged cell means that the update was refused
    // and not that the ID was not found.
    Slots.UpdateLeveranciersBoekingenDB("5", "610000");
    EXPECT_EQ(Table().DataBodyRange().Cells(1, 4).Value(), count);
    // Asked to save at once, the one form that would touch the file, so the byte comparison below
    // has something to catch.
    EXPECT_FALSE(SaveLeveranciersToDB(Slots, Slots.FWB_Leveranciers.WB, true, Hooks));
    EXPECT_TRUE(Hooks.Marked.empty());
    EXPECT_TRUE(Slots.WorkBookList().empty());
    EXPECT_EQ(onDisk(), stored);
}

// A save leaves every supplier on the row it had, whole, whatever order the list holds
// them in; a new supplier comes after them, and the file stays the user's alone.
TEST_F(LeveranciersDBTest, ASaveKeepsTheRowsInTheirOrder) {
    WriteRows(
        {{{1, Variant("7")}, {3, Variant("ZWEMBAD")}, {10, Variant("Els")}},
         {{1, Variant("0")}, {3, Variant("SYNDICUS")}, {19, Variant("gsm")}, {20, Variant("0470")}},
         {{1, Variant("3")}, {3, Variant("AANNEMER")}, {44, Variant(true)}, {45, DateValue(D(2020, 3, 1))}},
         {{1, Variant("5")}, {3, Variant("BAKKER")}, {10, Variant("Jan")}}});
    LoadLeveranciersFromDB(Context.Leveranciers(), Context.ObsoleteLeveranciers(), Slots.FWB_Leveranciers.WB,
                           Context.ActiveBoekjaar());
    // Suppliers 7, 0 and 5. Supplier 3 was removed in 2020, before the active year, and is in the
    // obsolete list, yet must keep its third row.
    ASSERT_EQ(Context.Leveranciers().Count(), 3);
    // This reference sorts before the others, so a writer that followed the list would put the new
    // supplier in the first row.
    Add(Context.Leveranciers(), "9", "AAA NIEUW");
    Context.Leveranciers().SortOnReference();
    // Guards the test itself: if the list had the order of the table, the check on the rows would
    // prove nothing.
    ASSERT_NE(Context.Leveranciers().Leverancier(0)->ID(), QStringLiteral("7"))
        << "the list holds another order";

    TLeveranciers current, obsolete;
    SaveAndReload(current, obsolete);
    const QJsonArray rows = ReadTablesWithPeer(Path)["tbl_Leveranciers"].toObject()["rows"].toArray();
    QStringList order;
    for (const QJsonValue row : rows) {
        // Joins the ID, reference and columns 10 and 19 of each row, as in "0/SYNDICUS//gsm". The
        // last two are filled in some rows only, so a cell left behind when its row moved would
        // show.
        order << row.toArray()[0].toString() + u'/' + row.toArray()[2].toString() + u'/' +
                     row.toArray()[9].toString() + u'/' + row.toArray()[18].toString();
    }
    EXPECT_EQ(order, (QStringList{"7/ZWEMBAD/Els/", "0/SYNDICUS//gsm", "3/AANNEMER//", "5/BAKKER/Jan/",
                                  "9/AAA NIEUW//"}));
    // Both read bits must be off after the save, so that the group and other users cannot open the
    // file.
    EXPECT_EQ(QFileInfo(Path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}
