/*
 * Tests how the association list is turned into worksheet rows and back, first with arrays in
 * memory and then with a real DB_VME.xlsx. For the latter the fixture copies the template to a
 * temporary folder before each test, and SaveVMEListToDB and LoadVMEListFromDB work on that copy
 * through a TTestSlots store. A scripted message service records what would be asked and supplies
 * the answer, and the count of open workbooks shows whether a load or save left one behind.
 */
#include "GTestQt.h"
#include "Unit_Config.h"
#include "Unit_Excel.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramContext.h"
#include "Unit_VME.h"
#include "Unit_VMEListDB.h"
#include "Unit_WorkBooks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
// Records differ only in ID and name. The MirrorRekFolder stays unset, so a value found there
// later must have come from the file.
void AddVME(TVMEList& AList, int AID, const QString& ANaam) {
    auto vme = std::make_unique<TVME>(AID);
    vme->SetNaam(ANaam);
    vme->SetStatuut(QStringLiteral("VME"));
    vme->SetStraat(QStringLiteral("Kerkstraat"));
    vme->SetIBANZicht(QStringLiteral("BE68539007547034"));
    vme->SetMirrorFacturen(true);
    vme->SetMirrorFacturenFolder(QStringLiteral("/srv/facturen"));
    vme->SetDefaultInvoiceFolder(QStringLiteral("/srv/in"));
    AList.Add(std::move(vme));
}

// The block as the used range from A1 shows it: three rows above the data.
VariantArray FromA1(const VariantArray& ARows, int AColumns) {
    // Indices start at 1, so the first record lands in row 4. A smaller AColumns cuts off the
    // columns on the right.
    VariantArray values(3 + ARows.RowCount(), AColumns);
    for (int r = 1; r <= ARows.RowCount(); ++r) {
        for (int c = 1; c <= AColumns; ++c) {
            values(3 + r, c) = ARows(r, c);
        }
    }
    return values;
}

TEST(VMEListDB, RowsRoundTripAndTheLastColumnOnlyWhenPresent) {
    TVMEList list;
    // The IDs go in as 3 and 1, so finding 3 at index 0 shows that the order of the rows is kept
    // and not sorted.
    AddVME(list, 3, QStringLiteral("Residentie Zonneveld"));
    AddVME(list, 1, QStringLiteral("Het Anker"));
    const VariantArray rows = VMEListToArray(list);
    EXPECT_TRUE(rows(1, 18).IsEmpty());

    // With 22 columns the default invoice folder falls away and must read as empty, while the
    // other fields still load.
    for (int columns : {23, 22}) {
        TVMEList back;
        VMEListFromArray(FromA1(rows, columns), back);
        ASSERT_EQ(back.Count(), 2);
        const TVME& v = *back.VME(0);
        EXPECT_EQ(v.ID(), 3);
        EXPECT_EQ(v.Naam(), QStringLiteral("Residentie Zonneveld"));
        EXPECT_EQ(v.IBANZicht(), QStringLiteral("BE68539007547034"));
        EXPECT_TRUE(v.MirrorFacturen());
        EXPECT_EQ(v.MirrorFacturenFolder(), QStringLiteral("/srv/facturen"));
        EXPECT_EQ(v.DefaultInvoiceFolder(), columns == 23 ? QStringLiteral("/srv/in") : QString());
    }
}

TEST(VMEListDB, BlankIDsAreSkippedAndNewRefsNeverRepeatAnID) {
    VariantArray values(6, 23);
    values(4, 1) = 7;
    values(4, 2) = QStringLiteral("Zeven");
    // A blank ID skips its own row but does not end the reading: row 6 still becomes the record at
    // index 1.
    values(5, 1) = QStringLiteral("  ");
    values(5, 2) = QStringLiteral("Zonder ID");
    values(6, 1) = 2;
    values(6, 2) = QStringLiteral("Twee");
    TVMEList list;
    VMEListFromArray(values, list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.VME(1)->Naam(), QStringLiteral("Twee"));
    // One above the highest ID: 7 and 2 give 8, not the free 1 or 3. An empty list gives 1.
    EXPECT_EQ(NewVMERef(list), 8);
    EXPECT_EQ(FindVMEIndex(list, 2), 1);
    EXPECT_EQ(FindVMEIndex(list, 3), -1);
    EXPECT_EQ(FindVMEName(list, QStringLiteral("ZEVEN")), 0);
    EXPECT_EQ(FindVMEName(list, QStringLiteral("Zonder ID")), -1);
    EXPECT_EQ(NewVMERef(TVMEList()), 1);
}

// The workbook store with the writes this test never makes.
class TTestSlots : public TWorkBookSlots {
public:
    using TWorkBookSlots::TWorkBookSlots;
    void UpdateLeveranciersBoekingenDB(const QString&, const QString&) override {}
    void WriteLaatstBijgewerkt(TTypeRekening, TDate) override {}
};

class VMEListWorkbook : public ::testing::Test {
protected:
    void SetUp() override {
        TKnownFolders folders;
        folders.ProgramDir = FTemp.filePath(QStringLiteral("opt/Mervalo"));
        folders.ProgramFiles = FTemp.filePath(QStringLiteral("opt"));
        folders.CommonAppData = FTemp.filePath(QStringLiteral("var"));
        folders.LocalAppData = FTemp.filePath(QStringLiteral("home"));
        folders.Temp = FTemp.filePath(QStringLiteral("tmp"));
        // mkpath() makes the parents too, so "opt" comes into being along with "opt/Mervalo".
        for (const QString& dir : {folders.ProgramDir, folders.Temp}) {
            QDir().mkpath(dir);
        }
        Config = std::make_unique<TConfig>(folders);
        // The association list as the data folder check makes it: from its template.
        Path = FTemp.filePath(QStringLiteral("DB_VME.xlsx"));
        const QString source =
            qEnvironmentVariable("MERVALO_BIN_DIR") + QStringLiteral("/Templates/DB_VME_Template.xlsx");
        // A failure here, for instance because MERVALO_BIN_DIR is not set, ends SetUp() and keeps
        // the test body from running.
        ASSERT_TRUE(QFile::copy(source, Path)) << source.toStdString();
        Password = Config->DataWorkbookPassword();
    }
    // Members are destroyed in reverse order, so the folder is removed only after Excel and the
    // settings are gone.
    QTemporaryDir FTemp;
    ExcelApplication Excel;
    std::unique_ptr<TConfig> Config;
    QString Path;
    QString Password;
    TScriptedMessageService Messages;
};

TEST_F(VMEListWorkbook, WrittenAtOnceAndReadBack) {
    TProgramContext context;
    TTestSlots store(Excel, *Config, context);
    store.SetTempDir(FTemp.filePath(QStringLiteral("tmp")));
    TVMEList list;
    AddVME(list, 1, QStringLiteral("Het Anker"));
    AddVME(list, 2, QStringLiteral("Residentie Zonneveld"));
    ASSERT_TRUE(SaveVMEListToDB(list, store, Path, true));
    EXPECT_EQ(Excel.Workbooks().Count(), 0);

    // A shorter list leaves no row of the longer one behind.
    TVMEList shorter;
    // The first save filled rows 4 and 5. This one needs only row 4, and a row 5 left standing
    // would be read back as a second record.
    AddVME(shorter, 2, QStringLiteral("Residentie Zonneveld"));
    ASSERT_TRUE(SaveVMEListToDB(shorter, store, Path, true));

    TVMEList back;
    ASSERT_TRUE(LoadVMEListFromDB(back, Excel, Path, Password));
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.VME(0)->Naam(), QStringLiteral("Residentie Zonneveld"));
    EXPECT_TRUE(Messages.Requests().isEmpty());
    EXPECT_EQ(Excel.Workbooks().Count(), 0);
}

// A note a user put below the list is no association, and a save leaves it where it was.
TEST_F(VMEListWorkbook, ANoteBelowTheListIsNeitherReadNorLost) {
    TProgramContext context;
    TTestSlots store(Excel, *Config, context);
    store.SetTempDir(FTemp.filePath(QStringLiteral("tmp")));
    {
        Workbook wb = Excel.Workbooks().Open(Path, Password);
        // Two associations take rows 4 and 5, so the note lies beyond a gap. It begins with a
        // digit, yet must not be taken for a record with ID 7.
        wb.Worksheets(1).Range(QStringLiteral("A9")).SetValue(Variant(QStringLiteral("7 nota")));
        store.SaveWBToCloudFolder(wb, Path);
    }
    TVMEList list;
    AddVME(list, 1, QStringLiteral("Het Anker"));
    AddVME(list, 2, QStringLiteral("Residentie Zonneveld"));
    ASSERT_TRUE(SaveVMEListToDB(list, store, Path, true));
    TVMEList back;
    ASSERT_TRUE(LoadVMEListFromDB(back, Excel, Path, Password));
    EXPECT_EQ(back.Count(), 2);
    // Looks in the file itself, because the loaded list cannot show whether the note survived the
    // save.
    Workbook wb = Excel.Workbooks().Open(Path, Password, true);
    EXPECT_EQ(wb.Worksheets(1).Range(QStringLiteral("A9")).Value().ToString(), QStringLiteral("7 nota"));
    wb.Close();
}

// The list is read with its workbook closed. However it is written afterwards, at once
// or marked for the central save and saved by that, the file then holds what the list
// stands for: the next write asks nothing. A change another program saves after that
// asks, and "Ja" takes the file's columns into the records in place, a record the file
// lacks leaving the list and one only the file has joining it.
TEST_F(VMEListWorkbook, EveryWriteTakesInWhatItWroteAndAChangeOutsideAsks) {
    for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "saved at once" : "saved by the central save");
        // A new store knows nothing of the file from the previous pass, so the first save below
        // replaces the outside change without asking.
        TProgramContext context;
        TTestSlots store(Excel, *Config, context);
        store.SetTempDir(FTemp.filePath(QStringLiteral("tmp")));
        TVMEList made;
        AddVME(made, 1, QStringLiteral("Het Anker"));
        AddVME(made, 2, QStringLiteral("Residentie Zonneveld"));
        ASSERT_TRUE(SaveVMEListToDB(made, store, Path, true));

        TVMEList list;
        // The load leaves what it read in the store's VMEListFile(), where later saves through the
        // same store can compare the file with it.
        ASSERT_TRUE(LoadVMEListFromDB(list, Excel, Path, Password, &store.VMEListFile()));
        list.VME(0)->SetStraat(QStringLiteral("Nieuwstraat"));
        ASSERT_TRUE(SaveVMEListToDB(list, store, Path, atOnce));
        // Plays the part of the central save. It walks over a copy, since RemoveFromWorkBookList
        // changes the list during the loop.
        for (Workbook workbook : std::vector<Workbook>(store.WorkBookList())) {
            store.RemoveFromWorkBookList(workbook);
            store.SaveWBToCloudFolder(workbook, workbook.FullName());
        }
        list.VME(1)->SetStraat(QStringLiteral("Tweedestraat"));
        ASSERT_TRUE(SaveVMEListToDB(list, store, Path, true));
        EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Title.toStdString();

        {
            // Opened directly and not through the store, which therefore does not learn of the
            // change, as with another program.
            Workbook outside = Excel.Workbooks().Open(Path, Password, true);
            const Worksheet sheet = outside.Worksheets(1);
            sheet.Cells(4, 20).SetValue(Variant(QStringLiteral("/buiten")));
            // Row 5 held association 2. Emptying it and writing ID 7 makes one record disappear
            // from the file and another appear.
            sheet.Range(5, 1, 5, 23).ClearContents();
            sheet.Cells(5, 1).SetValue(Variant(7));
            sheet.Cells(5, 2).SetValue(Variant(QStringLiteral("De Linde")));
            outside.SaveCopyAs(Path + QStringLiteral(".outside"));
            outside.Close();
            // QFile::rename() does not replace an existing file, so the old one has to go first.
            ASSERT_TRUE(QFile::remove(Path));
            ASSERT_TRUE(QFile::rename(Path + QStringLiteral(".outside"), Path));
        }
        const TVME* first = list.VME(0);
        // This edit is not in the file, so "Ja" must discard it and bring back "Nieuwstraat" from
        // the earlier save.
        list.VME(0)->SetStraat(QStringLiteral("Niet bewaard"));
        Messages.Answer(mrYes);
        // The answer took the file's version instead of writing the list, and the save reports
        // that as false.
        EXPECT_FALSE(SaveVMEListToDB(list, store, Path, true));
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_EQ(Messages.Requests()[0].Title,
                  QStringLiteral("Werkboek \"DB_VME.xlsx\" is gewijzigd door een ander programma"));
        ASSERT_EQ(list.Count(), 2);
        // The same address proves that the record was updated in place, so pointers to it held
        // elsewhere stay valid.
        EXPECT_EQ(list.VME(0), first);
        EXPECT_EQ(first->Straat(), QStringLiteral("Nieuwstraat"));
        EXPECT_EQ(first->MirrorRekFolder(), QStringLiteral("/buiten"));
        EXPECT_EQ(list.VME(1)->Naam(), QStringLiteral("De Linde"));
        EXPECT_EQ(Excel.Workbooks().Count(), 0);
        // Without this the second pass would still see the question and fail its check that
        // nothing was asked.
        Messages.Clear();
    }
}

// The failed load must report the absent tab, close the workbook and leave the record with ID 5 in
// the list.
TEST_F(VMEListWorkbook, AWrongSheetLeavesTheListAsItWas) {
    Workbook wb = Excel.Workbooks().Open(Path, Password);
    wb.Worksheets(1).SetName(QStringLiteral("Verenigingen"));
    wb.SaveCopyAs(Path);
    wb.Close();
    TVMEList list;
    AddVME(list, 5, QStringLiteral("Blijft"));
    EXPECT_FALSE(LoadVMEListFromDB(list, Excel, Path, Password));
    EXPECT_EQ(list.Count(), 1);
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Tab \"VME\" bestaat niet in DB_VME.xlsx."));
    EXPECT_EQ(Excel.Workbooks().Count(), 0);
}
} // namespace
