/*
 * Saves and loads the transactions of a current or savings account in the account workbook of a
 * year. SaveRekeningToDB fills the workbook held in Slots.FWB_RekeningOverzicht, and Reload reads
 * the file on disk, so a test that saves without writing through must first store the workbook
 * itself. The peer script then reads the same file independently. The last tests add a following
 * year, where a provisionally closed year brings a second workbook into play.
 */
#include "Processes.h"
#include "Unit_Errors.h"
#include "Unit_ExcelConnection.h"
#include "Unit_RekeningList.h"
#include "Unit_RekeningOverzichtDB.h"
#include "workbook_fixture.h"

#include <QJsonArray>

namespace {

class RekeningDBTest : public WorkbookFixture {
protected:
    // The path is derived from the association and its active year, so Year has to be set before
    // it. A workbook made from the template is then put there, because the tests open or save to
    // an existing file.
    RekeningDBTest() : Vme(ActiveAssociation()) {
        Vme.SetBank("Demobank");
        Vme.SetIBANZicht("BE68 5390 0754 7034");
        Vme.SetNaamZichtRekening("Zicht VME");
        Year = Vme.ActiveBoekjaar();
        Path = Slots.Folders().GetFullDBPath(dbRekeningOverzicht, &Vme, Year);
        MakeAccountWorkbook(Path);
    }
    void MakeAccountWorkbook(const QString& APath) {
        MakeTableWorkbook(APath, "DB_RekeningOverzicht_TEMPLATE.xlsx");
    }
    // Adds the year 2026 and closes the active year provisionally; the new year's account file.
    QString AddNextYear() {
        auto next = std::make_unique<TBoekjaar>();
        next->SetBoekjaarID(2);
        next->SetPeriod(D(2026, 1, 1), D(2026, 12, 31));
        const TBoekjaar* nextYear = Vme.AddBoekjaar(std::move(next));
        // With a later year present and this one provisionally closed,
        // LoadSpaarRekeningLaatsteBoekjaar goes to the later year's file instead of returning
        // null. That file is not made here; the caller does so when it needs one.
        Year->SetVoorlopigeAfsluiting(true);
        return Slots.Folders().GetFullDBPath(dbRekeningOverzicht, &Vme, nextYear);
    }
    // The document number follows the order of adding, not the date. The list owns the
    // transaction, and the returned reference lets a test fill in further fields.
    TVerrichting& AddTransaction(TRekeningList& AList, const QString& ARef, TDate ADate, int64_t ACents) {
        auto v = std::make_unique<TVerrichting>(AList.Count() + 1);
        v->SetReferentie(ARef);
        v->SetValutaDatum(ADate);
        v->SetBoekDatum(ADate);
        v->SetBedrag(Currency::FromCents(ACents));
        v->SetMunt("EUR");
        return *AList.AddVerrichting(std::move(v));
    }
    // Loads the current account from the file as it is on disk.
    void Reload(TRekeningList& AList) {
        // A separate application opens the file, so changes that exist just in the workbook held
        // by Slots are not seen.
        ExcelApplication reader;
        const Workbook book = reader.Workbooks().Open(Path, Config->DataWorkbookPassword(), true);
        LoadRekeningFromDB(AList, tZichtRekening, book, Vme, *Year);
    }

    TVME& Vme;
    TBoekjaar* Year = nullptr;
    QString Path;
    RecordingHooks Hooks;
};

} // namespace

TEST_F(RekeningDBTest, AccountRoundTripsWithItsOpeningEntry) {
    TRekeningList& list = Context.ZichtRekening();
    list.SetDefaultFileExt("CSV");
    list.SetRekeningNummer("BE68539007547034");
    list.OverdrachtVorigBoekjaar().SetBedrag(Currency::FromCents(123456));
    list.OverdrachtVorigBoekjaar().SetBeschrijving("eigen tekst");
    // Added first but dated last: it gets document number 1, and the save has to place it after
    // B-1.
    TVerrichting& late = AddTransaction(list, "B-2", D(2025, 3, 9), -4550);
    late.SetRekeningNr("BE71096123456769");
    late.SetNaam("Schilder");
    late.SetMededeling("+++090/9337/55493+++");
    late.SetTarvoDocNumber(77);
    late.SetTypeVerrichting(tInvoice);
    AddTransaction(list, "B-1", D(2025, 2, 1), 100000);

    // With false the change stays in the open workbook, which is marked for a later save. With
    // true, as in the tests below, the file itself is updated.
    ASSERT_TRUE(SaveRekeningToDB(Slots, *Year, tZichtRekening, false, Hooks));
    EXPECT_EQ(Hooks.Steps, 2);
    ASSERT_EQ(Hooks.Marked.size(), 1u);
    // Stores the marked workbook at Path by hand, since Reload reads the file.
    Workbook book = Slots.FWB_RekeningOverzicht[0].WB;
    Slots.ReOpenWorkBook(Slots.SaveWBToCloudFolder(book, Path), Path);

    TRekeningList back(tZichtRekening);
    Reload(back);
    EXPECT_EQ(back.DefaultFileExt(), "CSV");
    EXPECT_EQ(back.LaatstBijgewerkt(), Year->OVRDate()) << "\"/\" reads as the year's first day";
    EXPECT_EQ(back.RekeningNummer(), "BE68539007547034");
    // The list was never given a name; this one comes from the association's NaamZichtRekening.
    EXPECT_EQ(back.RekeningNaam(), "Zicht VME");
    EXPECT_EQ(back.OverdrachtVorigBoekjaar().Bedrag(), Currency::FromCents(123456));
    // The opening row has a fixed description, so the "eigen tekst" set above does not come back,
    // while the amount does.
    EXPECT_EQ(back.OverdrachtVorigBoekjaar().Beschrijving(), "Overdracht vorig boekjaar");
    // The opening row's own texts come back as written, so that a save without a change
    // leaves the row as it was.
    EXPECT_EQ(back.OverdrachtVorigBoekjaar().Mededeling(), list.OverdrachtVorigBoekjaar().Mededeling());
    EXPECT_EQ(back.OverdrachtVorigBoekjaar().Naam(), list.OverdrachtVorigBoekjaar().Naam());
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Verrichting(0)->Referentie(), "B-1") << "written in date order";
    const TVerrichting& b2 = *back.Verrichting(1);
    EXPECT_EQ(b2.Bedrag(), Currency::FromCents(-4550));
    // The other party's number comes back in groups of four, whereas the account's own number
    // above has no spaces.
    EXPECT_EQ(b2.RekeningNr(), "BE71 0961 2345 6769");
    EXPECT_EQ(b2.Mededeling(), "+++090/9337/55493+++");
    // Sorting by date does not renumber: B-2 is now second but keeps the number 1 it got when it
    // was added.
    EXPECT_EQ(b2.DocNr(), 1);
    EXPECT_EQ(b2.TarvoDocNumber(), 77);
    EXPECT_EQ(b2.TypeVerrichting(), tInvoice);
    EXPECT_EQ(b2.BoekDatum(), D(2025, 3, 9));

    const QJsonObject tables = ReadTablesWithPeer(Path);
    const QJsonObject table = tables.value("tbl_ZichtRekening").toObject();
    // Row 4 is the header, row 5 the opening entry with reference NA, and rows 6 and 7 the two
    // transactions, over the twelve columns A to L.
    EXPECT_EQ(table.value("ref").toString(), "A4:L7");
    EXPECT_EQ(table.value("rows").toArray().at(0).toArray().at(1).toString(), "NA");
    EXPECT_EQ(tables.value("tbl_SpaarRekening").toObject().value("ref").toString(), "A4:L5") << "untouched";
}

// The free text of a bank transfer is chosen by outsiders: whatever it begins with, the
// account workbook holds it as text, and reads it back unchanged.
TEST_F(RekeningDBTest, ImportedTextsThatLookLikeFormulasAreStoredAsTexts) {
    // Each text starts with a character that a spreadsheet may treat as the start of a formula or,
    // for the apostrophe, as a text mark.
    const QStringList texts = {"=1+1", "=HYPERLINK(\"http://x.test\",\"klik\")", "'x", "+1", "@A1"};
    TRekeningList& list = Context.ZichtRekening();
    list.SetRekeningNummer("BE68539007547034");
    for (int i = 0; i < texts.size(); ++i) {
        // The dates are one day apart, so the order by date equals the order of texts and index i
        // can be used on both sides.
        TVerrichting& v = AddTransaction(list, QStringLiteral("B-%1").arg(i), D(2025, 2, 1 + i), 100 + i);
        v.SetBeschrijving(texts[i]);
        v.SetNaam(texts[i]);
        // The message takes the next text, and the last one wraps around to texts[0], so a mix-up
        // with the name or description column would show.
        v.SetMededeling(texts[(i + 1) % texts.size()]);
    }
    ASSERT_TRUE(SaveRekeningToDB(Slots, *Year, tZichtRekening, false, Hooks));
    Workbook book = Slots.FWB_RekeningOverzicht[0].WB;
    Slots.ReOpenWorkBook(Slots.SaveWBToCloudFolder(book, Path), Path);

    TRekeningList back(tZichtRekening);
    Reload(back);
    ASSERT_EQ(back.Count(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(back.Verrichting(i)->Beschrijving(), texts[i]);
        EXPECT_EQ(back.Verrichting(i)->Naam(), texts[i]);
        EXPECT_EQ(back.Verrichting(i)->Mededeling(), texts[(i + 1) % texts.size()]);
    }
    const QJsonObject table = ReadTablesWithPeer(Path).value("tbl_ZichtRekening").toObject();
    EXPECT_TRUE(table.value("formulas").toArray().isEmpty()) << "no cell is a formula";
    const QJsonArray rows = table.value("rows").toArray();
    ASSERT_EQ(rows.size(), texts.size() + 1);
    for (int i = 0; i < texts.size(); ++i) {
        // Row 0 of the table is the opening entry, so transaction i is in row i + 1.
        EXPECT_EQ(rows.at(i + 1).toArray().at(2).toString(), texts[i]) << "Beschrijving";
        EXPECT_EQ(rows.at(i + 1).toArray().at(7).toString(), texts[i]) << "Naam";
    }
}

TEST_F(RekeningDBTest, LastUpdateIsRaisedToTheYearAndWrittenThrough) {
    TRekeningList& list = Context.ZichtRekening();
    list.LoadLaatstBijgewerkt(D(2024, 12, 1));
    ASSERT_TRUE(SaveRekeningToDB(Slots, *Year, tZichtRekening, true, Hooks));
    TRekeningList back(tZichtRekening);
    Reload(back);
    EXPECT_EQ(back.LaatstBijgewerkt(), D(2025, 1, 1)) << "an earlier date is raised to the year's first day";

    // Half a day is added to give the date a time of noon; cell E2 must still read as 31 May. The
    // setter by itself updates and marks the open workbook, with no call to SaveRekeningToDB.
    list.SetLaatstBijgewerkt(D(2025, 5, 31) + 0.5);
    EXPECT_TRUE(Slots.IsInWorkBookList(Slots.FWB_RekeningOverzicht[0].WB));
    EXPECT_EQ(Slots.FWB_RekeningOverzicht[0].WB.Worksheets("ZichtRekening").Range("E2").Value().ToDate(),
              D(2025, 5, 31));
}

TEST_F(RekeningDBTest, AnUnknownCurrentAccountNumberIsWarnedAboutAndTheLoadGoesOn) {
    Vme.SetIBANZicht("");
    TRekeningList list(tSpaarRekening);
    ExcelApplication reader;
    const Workbook book = reader.Workbooks().Open(Path, Config->DataWorkbookPassword(), true);
    LoadRekeningFromDB(list, tSpaarRekening, book, Vme, *Year);
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text,
              "IBAN RekeningNummer van SpaarRekening is onbekend.\rGelieve gegevens VME in te vullen!");
    EXPECT_EQ(Messages.Requests()[0].Buttons, Btn(mbOK));
    // This text belongs to the opening entry, so finding it shows that the load continued after
    // the warning.
    EXPECT_EQ(list.OverdrachtVorigBoekjaar().Mededeling(), "Stand Spaarrekening bij opening boekjaar");
}

TEST_F(RekeningDBTest, ARowWithoutAWholeDocumentNumberStopsTheLoad) {
    {
        Workbook book = Excel.Workbooks().Open(Path, Config->DataWorkbookPassword());
        const Worksheet sheet = book.Worksheets("ZichtRekening");
        sheet.Range("B6").SetValue(Variant("R1"));
        // Column J holds the document number, and "12a" is no whole number. Row 6 is the first one
        // below the opening entry.
        sheet.Range("J6").SetValue(Variant("12a"));
        Slots.SaveWBToCloudFolder(book, Path);
    }
    TRekeningList list(tZichtRekening);
    // A transaction already in the list shows that a failing load neither empties the list nor
    // leaves half of the new rows in it.
    AddTransaction(list, "keep", D(2025, 1, 2), 1);
    EXPECT_THROW(Reload(list), EConvertError);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Verrichting(0)->Referentie(), "keep");
}

TEST_F(RekeningDBTest, APublicCopyLeavesOutWhatIsNotPublic) {
    const QString folder = Root() + "/publiek";
    QDir().mkpath(folder);
    Vme.SetMirrorRekeningen(true);
    Vme.SetMirrorRekFolder(folder); // no trailing separator
    AddTransaction(Context.ZichtRekening(), "B-1", D(2025, 2, 1), 100000);
    ASSERT_TRUE(SaveRekeningToDB(Slots, *Year, tZichtRekening, true, Hooks));
    // The save has gone through to the file, so there is nothing left to mark.
    EXPECT_TRUE(Hooks.Marked.empty());
    EXPECT_TRUE(WorkBookIsOpen(Excel, Slots.FWB_RekeningOverzicht[0].WB)) << "opened again";
    // The name is made of the years of the period and the sheet name, and has no extension.
    const QString copy = folder + "/2025-2025_ZichtRekening";
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(Excel.Workbooks().Count(), 1) << "the copy's workbook is closed";

    // openpyxl refuses a path without a known extension, so the script passes it an opened file.
    const TProcessResult peer =
        RunPythonScript("import openpyxl,sys; b=openpyxl.load_workbook(open(sys.argv[1],'rb')); s=b.active;"
                        "print(b.sheetnames, s.max_column, s['B6'].value)",
                        {copy}, {.TimeoutMs = 60000});
    ASSERT_TRUE(PeerSucceeded(peer));
    // The copy has one sheet and stops at column 7, while the account table runs to column 12. The
    // name of the other party, in column 8, is among what is left out.
    EXPECT_EQ(peer.Out.trimmed(), "['ZichtRekening'] 7 B-1");
}

TEST_F(RekeningDBTest, NextYearSavingsAreReadOnlyWhileTheYearIsProvisionallyClosed) {
    // There is no later year yet, so there is nothing to load and null is returned.
    EXPECT_EQ(LoadSpaarRekeningLaatsteBoekjaar(Slots), nullptr);
    const QString nextPath = AddNextYear();
    // The exception is caught by hand because its text is compared too: the message must name the
    // missing file.
    try {
        LoadSpaarRekeningLaatsteBoekjaar(Slots);
        ADD_FAILURE() << "no error";
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), "Error 391: " + nextPath + " does not exist!");
    }

    MakeAccountWorkbook(nextPath);
    {
        Workbook book = Excel.Workbooks().Open(nextPath, Config->DataWorkbookPassword());
        const Worksheet sheet = book.Worksheets("SpaarRekening");
        const ListObject table = sheet.ListObjects().Item("tbl_SpaarRekening");
        // Rows and columns count from 1. Row 1 becomes the opening entry, with the reference NA,
        // and row 2 a transaction; column 4 is the amount and column 12 the type.
        VariantArray rows(2, 12);
        rows(1, 2) = Variant("NA");
        rows(1, 3) = Variant("Overdracht vorig boekjaar");
        rows(1, 4) = Variant(Currency::FromCents(50000));
        rows(2, 2) = Variant("S-1");
        rows(2, 4) = Variant(Currency::FromCents(2500));
        rows(2, 12) = Variant(int(tManueel));
        WriteTableBlock(sheet, table, 4, rows);
        Slots.SaveWBToCloudFolder(book, nextPath);
    }
    const std::unique_ptr<TRekeningList> savings = LoadSpaarRekeningLaatsteBoekjaar(Slots);
    ASSERT_NE(savings, nullptr);
    EXPECT_EQ(savings->OverdrachtVorigBoekjaar().Bedrag(), Currency::FromCents(50000));
    // The "/" of the template reads here as an empty date, not as the first day of a year as in
    // Reload.
    EXPECT_EQ(savings->LaatstBijgewerkt(), cEmptyDate);
    // Two rows were written, but the opening entry is kept apart and does not count as a
    // transaction.
    ASSERT_EQ(savings->Count(), 1);
    EXPECT_EQ(savings->Verrichting(0)->TypeVerrichting(), tManueel);
    EXPECT_EQ(Slots.FWB_RekeningOverzicht[0].DBPath, nextPath);
}

TEST_F(RekeningDBTest, AHeaderChangeWhileProvisionallyClosedReachesTheLastYearOnce) {
    const QString nextPath = AddNextYear();
    MakeAccountWorkbook(nextPath);
    Context.ZichtRekening().SetRekeningNummer("BE68 5390 0754 7034");
    UpDateRekeningHeaderinDB(Slots, *Year, tZichtRekening, false, Hooks);
    // One mark for each of the two workbooks, so neither is updated twice.
    ASSERT_EQ(Hooks.Marked.size(), 2u);
    EXPECT_EQ(Hooks.Steps, 2);
    // Slot 0 holds the last year's workbook and slot 1 that of the closed year; both must carry
    // the same header.
    for (const TWorkBook* slot : {&Slots.FWB_RekeningOverzicht[1], &Slots.FWB_RekeningOverzicht[0]}) {
        const Worksheet sheet = slot->WB.Worksheets("ZichtRekening");
        // The number was set with spaces and is written without them.
        EXPECT_EQ(sheet.Range("B2").Value().ToString(), "BE68539007547034");
        EXPECT_EQ(sheet.Range("B1").Value().ToString(), "Demobank");
        EXPECT_EQ(sheet.Range("E2").Value().ToString(), "/") << "E2 is not part of the header update";
    }
    EXPECT_EQ(Slots.FWB_RekeningOverzicht[0].DBPath, nextPath);
}
