// The central save over the real workbook slots: a whole year saved to its files, the
// workbooks closed and opened again, and every register read back equal.
#include "GeneratedYear.h"
#include "Processes.h"
#include "workbook_fixture.h"

#include "Unit_ExcelJson.h"
#include "Unit_YearTables.h"

#include <QJsonArray>

namespace {

// EXPECT and not ASSERT, because ASSERT returns without a value and this function must return a
// workbook. A missing file or an unset MERVALO_SOURCE_DIR therefore marks the test failed and goes
// on with an empty JSON object.
Workbook FromTemplate(ExcelApplication& AExcel, const QString& AName) {
    QFile file(qEnvironmentVariable("MERVALO_SOURCE_DIR") + "/templates/" + AName + ".json");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return WorkbookFromJson(AExcel, QJsonDocument::fromJson(file.readAll()).object());
}

} // namespace

// Builds the save the way its parts depend on each other. Members are initialised in the order
// they are declared, so Hooks needs UI above it, Writers needs Hooks, and Save needs UI, Writers
// and Saving; moving one up would hand out a reference to a member not yet constructed.
class SaveAllOverSlots : public WorkbookFixture {
protected:
    TVME* VME = nullptr;
    TBoekjaar* Year = nullptr;
    TSaveAllUI UI;
    TSlotTableHooks Hooks{Slots, &UI};
    TSlotTableWriters Writers{Context, Slots, Hooks};
    TSlotSaving Saving{Slots};
    TSaveAll Save{Context, TSaveAllParts{UI, Writers, Saving, nullptr}};
    QStringList OtherWriters;

    void SetUp() override {
        VME = &ActiveAssociation();
        Year = VME->ActiveBoekjaar();
        MakeYearFiles(*Year);
        // The files must be on disk before this call, which returns false when one is missing. A
        // failed ASSERT here also keeps the test body from running on empty slots.
        ASSERT_TRUE(Slots.OpenBoekjaarWorkBooks(0));
        Writers.OnSaveLeveranciers = [this] { OtherWriters.append("suppliers"); };
        Writers.OnSaveRekening = [this](TTypeRekening) { OtherWriters.append("account"); };
    }
    // The three year workbooks of ABoekjaar, made from the template sources.
    void MakeYearFiles(const TBoekjaar& ABoekjaar) {
        const std::pair<TDataBaseFile, const char*> files[] = {
            {dbMaindata, "DB_VME_MainData_Template"},
            {dbRekeningOverzicht, "DB_RekeningOverzicht_TEMPLATE"},
            {dbBetalingsOverzicht, "DB_BetalingsOverzicht_TEMPLATE"}};
        for (const auto& [kind, source] : files) {
            const QString path = Slots.Folders().GetFullDBPath(kind, VME, &ABoekjaar);
            QDir().mkpath(QFileInfo(path).absolutePath());
            Workbook wb = FromTemplate(Excel, QString::fromLatin1(source));
            wb.SaveCopyAs(path);
            wb.Close();
        }
    }
    QString MainDataPath() const { return Slots.Folders().GetFullDBPath(dbMaindata, VME, Year); }

    // The tables of a saved file as openpyxl reads them (after msoffcrypto when encrypted).
    QJsonObject TableShapes(const QString& APath) {
        // The script gets the path and the password as arguments and prints JSON. Output that is
        // no JSON gives an empty object, in which the lookups of the tests yield 0, so their
        // header counts fail too.
        const TProcessResult peer =
            RunPythonFile(QStringLiteral("openpyxl (table_shapes.py)"),
                          QStringLiteral("tests/store/data/tables/table_shapes.py"),
                          {APath, Config->DataWorkbookPassword()}, {.TimeoutMs = 60000});
        EXPECT_TRUE(PeerSucceeded(peer));
        return QJsonDocument::fromJson(peer.Out).object();
    }
};

TEST_F(SaveAllOverSlots, AYearSavedClosedAndOpenedAgainIsEqual) {
    GenerateYear(Context, Slots.FWB_MainData[0].WB, TYearSize{});
    const QStringList before = DumpYear(Context);
    ASSERT_TRUE(Save.SaveAll(true));
    EXPECT_EQ(OtherWriters, (QStringList{"suppliers", "account", "account"}));
    EXPECT_TRUE(Slots.WorkBookList().empty());
    EXPECT_TRUE(Context.SaveOptions().IsEmpty());
    EXPECT_TRUE(WorkBookIsOpen(Excel, Slots.FWB_MainData[0].WB)) << "saved and open again in its slot";

    // An independent reader sees the tables with the rows written.
    const QJsonObject tables = TableShapes(MainDataPath());
    const QJsonObject invoices = tables.value("tbl_Facturen").toObject();
    EXPECT_EQ(invoices.value("header").toArray().size(), 30);
    // The table holds the rows of both counts together, since Count() leaves out those of
    // OverdrachtCount(). The same goes for the owners and the obsolete owners below.
    EXPECT_EQ(invoices.value("rows").toInt(),
              Context.Facturen().Count() + Context.Facturen().OverdrachtCount());
    EXPECT_EQ(tables.value("tbl_Eigenaars").toObject().value("rows").toInt(),
              Context.Eigenaars().Count() + Context.Eigenaars().ObsoleteEigenaars().Count());
    EXPECT_EQ(tables.value("tbl_Kavels").toObject().value("rows").toInt(), Context.Kavels().Count());
    const QJsonObject payments = TableShapes(Slots.Folders().GetFullDBPath(dbBetalingsOverzicht, VME, Year));
    EXPECT_EQ(payments.value("tbl_GrootBoek").toObject().value("header").toArray().size(), 10);
    EXPECT_EQ(payments.value("tbl_Leveranciers").toObject().value("header").toArray().size(), 13);

    // The whole year load, the accounts included: an association has its account numbers.
    VME->SetIBANZicht(QStringLiteral("BE68 5390 0754 7034"));
    VME->SetIBANSpaar(QStringLiteral("BE71 0961 2345 6769"));
    // Closes the open workbooks and empties the slots. Without it the next call would find them
    // open and leave them, and the load would read the workbooks in memory instead of the saved
    // files.
    Slots.InitializeWorkBooks();
    ASSERT_TRUE(Slots.OpenBoekjaarWorkBooks(0));
    Context.ClearRegisters();
    LoadYear(Context, Slots.YearWorkbooks(0));
    EXPECT_EQ(DumpYear(Context), before);
    // The streamed text is evaluated only when the check fails, so first() is not called on an
    // empty list.
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().first().Text.toStdString();
}

TEST_F(SaveAllOverSlots, ImmediateSavesAndRowUpdatesReachTheFile) {
    GenerateYear(Context, Slots.FWB_MainData[0].WB, TYearSize{});
    ASSERT_EQ(SaveVerkoopDetails(Context, Slots, Hooks), 1);
    EXPECT_TRUE(Slots.WorkBookList().empty()) << "saved at once, not left for the central save";
    {
        // A second application, so the table is read from the file and not from the workbook that
        // belongs to the slot. It is gone at the end of the block, before the central save writes
        // the file again.
        ExcelApplication reader;
        Workbook file = reader.Workbooks().Open(MainDataPath(), Config->DataWorkbookPassword(), true);
        const ListObject table = file.Worksheets("VerkoopDetails").ListObjects().Item(1);
        EXPECT_EQ(table.DataBodyRange().RowCount(), Context.VerkoopDetails().Count());
        file.Close();
    }
    ASSERT_TRUE(Save.SaveAll(true));

    // A row update opens the closed workbook into its slot first.
    TEigenaar& owner = *Context.Eigenaars().Eigenaar(1);
    owner.Afrekening().SetPDFFile("/data/nieuw.pdf");
    Workbook open = Slots.FWB_MainData[0].WB;
    Slots.CloseWorkBook(open);
    // The slot is empty here, so the update has to open the file before it can write the row.
    // Unlike the immediate save above, it leaves the workbook changed, open and in the modified
    // list, as the checks below show.
    EXPECT_EQ(UpdateAfrekening(Context, Slots, owner, Hooks), 1);
    EXPECT_TRUE(WorkBookIsOpen(Excel, Slots.FWB_MainData[0].WB));
    EXPECT_EQ(Slots.FWB_MainData[0].WB.Worksheets("Afrekening").Cells(4, 11).Value().ToString(),
              "/data/nieuw.pdf");
    EXPECT_EQ(Slots.WorkBookList().size(), 1u);

    open = Slots.FWB_MainData[0].WB;
    Slots.CloseWorkBook(open);
    QFile::remove(MainDataPath());
    try {
        UpdateOpvraging(Context, Slots, owner, Hooks);
        FAIL();
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), "Error 431: " + MainDataPath() + " does not exist!");
    }
}

// Three cases in a row: the mirror folder is missing, then it exists, then the year is
// provisionally closed. The writer does not make the folder itself, it only copies into one that
// is there.
TEST_F(SaveAllOverSlots, TheInvoiceWriterMakesThePublicCopyWhenAsked) {
    GenerateYear(Context, Slots.FWB_MainData[0].WB, TYearSize{});
    const QString folder = Root() + "/mirror";
    VME->SetMirrorFacturen(true);
    VME->SetMirrorFacturenFolder(folder);
    Context.SetSaveOptions({soFacturen});
    ASSERT_TRUE(Save.SaveAll(false));
    EXPECT_FALSE(QFileInfo::exists(folder + "/2025-2025_Facturenlijst")) << "no folder, no copy";
    QDir().mkpath(folder);
    int carried = 0;
    Writers.OnAfterFacturen = [&](TBoekjaar&) { ++carried; };
    // Set again, because a finished save empties the options and nothing would then ask for the
    // invoices.
    Context.SetSaveOptions({soFacturen});
    ASSERT_TRUE(Save.SaveAll(false));
    EXPECT_TRUE(QFileInfo::exists(folder + "/2025-2025_Facturenlijst"));
    EXPECT_EQ(carried, 0) << "invoices are carried over only from a provisionally closed year";
    Year->SetVoorlopigeAfsluiting(true);
    Writers.RunWriter(soFacturen, *Year);
    EXPECT_EQ(carried, 1);
}

TEST_F(SaveAllOverSlots, TheChartOfAProvisionallyClosedYearGoesIntoTheNextYearToo) {
    GenerateYear(Context, Slots.FWB_MainData[0].WB, TYearSize{});
    auto next = std::make_unique<TBoekjaar>();
    next->SetBoekjaarID(2);
    next->SetPeriod(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    TBoekjaar* nextYear = VME->AddBoekjaar(std::move(next));
    Slots.MoveBoekjaarSlot(0, 1); // the active year is now the one before the last
    const QString nextPath = Slots.Folders().GetFullDBPath(dbMaindata, VME, nextYear);

    Writers.RunWriter(soMAR, *Year);
    // Slot 0 was emptied by the move, so a workbook open there could only come from the writer.
    EXPECT_FALSE(WorkBookIsOpen(Excel, Slots.FWB_MainData[0].WB)) << "an open year writes only its own chart";

    Year->SetVoorlopigeAfsluiting(true);
    try {
        // The year is now provisionally closed but the next year has no files yet, so opening its
        // main data fails and the error names that path.
        Writers.RunWriter(soMAR, *Year);
        FAIL();
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), "Error 330: " + nextPath + " does not exist!");
    }
    MakeYearFiles(*nextYear);
    Writers.RunWriter(soMAR, *Year);
    ASSERT_TRUE(WorkBookIsOpen(Excel, Slots.FWB_MainData[0].WB)) << "opened into the newest year's slot";
    for (size_t slot : {0u, 1u}) {
        TMARList chart;
        LoadMARFromDB(chart, Slots.FWB_MainData[slot].WB);
        EXPECT_EQ(chart.Count(), Context.MARList().Count()) << slot;
    }
    // One entry per workbook, however often the writer ran: three calls on this year still leave
    // two.
    EXPECT_EQ(Slots.WorkBookList().size(), 2u);
}

TEST_F(SaveAllOverSlots, AFlagWithoutItsWriterKeepsTheSavePending) {
    Writers.OnSaveRekening = nullptr;
    Context.SetSaveOptions({soMAR, soZichtRekening});
    EXPECT_THROW(Save.SaveAll(false), EMervaloError);
    EXPECT_EQ(Context.SaveOptions(), (TSaveOptions{soMAR, soZichtRekening}));
    EXPECT_EQ(Slots.WorkBookList().size(), 1u) << "the chart of accounts was written and waits for the save";
}

// Every workbook the central save saved is opened again into its slot, also when a later
// one fails to save or an earlier one fails to open: a failed save keeps its workbook open
// with its changes and in the modified list, and a second save then saves it.
TEST_F(SaveAllOverSlots, AFailureInTheSaveStillOpensAgainEveryWorkbookSaved) {
    GenerateYear(Context, Slots.FWB_MainData[0].WB, TYearSize{});
    const QStringList before = DumpYear(Context);
    // Pointers to the slots and not copies of their handles, because a save closes the workbook
    // and the reopen puts a new one in the slot.
    const TWorkBook* yearSlots[] = {&Slots.FWB_MainData[0], &Slots.FWB_RekeningOverzicht[0],
                                    &Slots.FWB_BetalingsOverzicht[0]};
    // The second round starts from what the first left behind: the workbook whose rename failed is
    // still listed, and this round's save now writes it.
    for (const TSaveStep failing : {ssRename, ssReopen}) {
        SCOPED_TRACE(int(failing));
        int renames = 0, reopens = 0;
        // Each counter moves only at its own step, as the test of AStep comes first. With ssRename
        // the first rename passes and the second throws; reopens are counted but do not throw,
        // since failing is the other step.
        Slots.SetSaveFaultHook([&](TSaveStep AStep) {
            // The second workbook's rename, or the first workbook's open.
            if (AStep == ssRename && ++renames == 2 && failing == ssRename) throw EMervaloError("disk full");
            if (AStep == ssReopen && ++reopens == 1 && failing == ssReopen)
                throw EMervaloError("cannot open");
        });
        EXPECT_THROW(Save.SaveAll(true), EMervaloError);
        // The hook holds references to this round's counters and must be gone before they are.
        Slots.SetSaveFaultHook({});
        int open = 0;
        for (const TWorkBook* slot : yearSlots)
            open += WorkBookIsOpen(Excel, slot->WB) ? 1 : 0;
        if (failing == ssRename) {
            // The first saved and open again; the failed one (and any after it) open and listed.
            EXPECT_EQ(open, 3);
            ASSERT_FALSE(Slots.WorkBookList().empty());
            for (const Workbook& listed : Slots.WorkBookList())
                EXPECT_TRUE(WorkBookIsOpen(Excel, listed));
        } else {
            // All three saved; the first not open, the others open again.
            EXPECT_EQ(open, 2);
            EXPECT_TRUE(Slots.WorkBookList().empty());
            Slots.InitializeWorkBooks();
            ASSERT_TRUE(Slots.OpenBoekjaarWorkBooks(0));
        }
    }
    ASSERT_TRUE(Save.SaveAll(true));
    Slots.InitializeWorkBooks();
    ASSERT_TRUE(Slots.OpenBoekjaarWorkBooks(0));
    Context.ClearRegisters();
    LoadYear(Context, Slots.YearWorkbooks(0));
    EXPECT_EQ(DumpYear(Context), before);
}
