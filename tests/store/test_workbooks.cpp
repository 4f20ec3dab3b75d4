/*
 * Tests the slots that hold the open workbooks, mostly along one path: a workbook is opened into
 * its slot, changed, put in the modified list, saved over its file and opened again.
 * SaveWBToCloudFolder closes the workbook and returns the ID of its slot, and ReOpenWorkBook needs
 * that ID and the same path, so the two run in that order. A fault hook throws at a chosen step to
 * show what the file, the slot and the list hold after a failure. The other tests cover names,
 * IDs, opening, locks, access rights and reading ahead.
 */
#include "GTestQt.h"
#include "Unit_Errors.h"
#include "Unit_ExcelJson.h"
#include "Unit_PrivateFile.h"
#include "Unit_WorkBooks.h"
#include "workbook_fixture.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct RecordingProgress : TWorkBookProgress {
    QStringList Texts;
    int Steps = 0;
    void ShowText(const QString& AText) override { Texts.append(AText); }
    void StepIt() override { ++Steps; }
};

class WorkBookSlotsTest : public WorkbookFixture {
protected:
    // A main-data file open in slot 0 with A1 changed from "old" to "new" and marked.
    QString OpenChangedMainData() {
        const QString path = DBFolder() + "/DB_MainData_x.xlsx";
        MakeWorkbook(path, "old");
        // The slot gets the handle and its path together. ReOpenWorkBook later compares the path
        // it is given with this one and opens nothing when they differ.
        Slots.FWB_MainData[0] = {Excel.Workbooks().Open(path, Config->DataWorkbookPassword()), path};
        Slots.FWB_MainData[0].WB.Worksheets(1).Cells(1, 1).SetValue(Variant("new"));
        // At this point only the open workbook holds "new"; the file keeps "old" until a save,
        // which is how the tests tell the two apart.
        Slots.AddToWorkBookList(Slots.FWB_MainData[0].WB);
        return path;
    }
    // Hidden files are listed too, so that lock files and stray copies with a leading dot are not
    // missed.
    QStringList FilesIn(const QString& ADir) const {
        return QDir(ADir).entryList(QDir::Files | QDir::Hidden);
    }
    // The copies a save left in the private temporary folder (the folder's lock, which the
    // program holds while it runs, is no copy).
    QStringList TempCopies() const {
        QStringList files = FilesIn(PrivateTempFolder(TempDir()));
        files.removeAll(QStringLiteral(".Mervalo_Temp.lock"));
        return files;
    }
};

} // namespace

TEST(WorkBookNames, DisplayNamesDropDatesFolderAndExtension) {
    // The third name loses its folder and extension, then the underscore and the digits of the two
    // dates, and leaves DB_MainData. The fourth shows that a backslash separates folders too, also
    // where the platform does not use it. A name without dates, such as the last, loses only its
    // extension.
    const std::pair<const char*, const char*> cases[] = {
        {"DB_VME.xlsx", "DB_VME"},
        {"/db/DB_Leveranciers.xlsx", "DB_Leveranciers"},
        {"/db/VME/20250101-20251231/DB_MainData_2025010120251231.xlsx", "DB_MainData"},
        {"C:\\db\\DB_RekeningOverzicht_2025010120251231.xlsx", "DB_RekeningOverzicht"},
        {"Boekhouding.xlsx", "Boekhouding"},
    };
    for (const auto& [file, shown] : cases)
        EXPECT_EQ(TWorkBookSlots::GetWorkBookDisplayName(file), shown) << file;
}

TEST_F(WorkBookSlotsTest, WorkBookIDsNameTheirSlots) {
    // The suppliers have 0, and each kind of year workbook has three IDs after it: main data 1 to
    // 3, accounts 4 to 6, payments 7 to 9. So slot 1 of the accounts is 1 + 3 + 1 = 5 and slot 2
    // of the payments is 1 + 6 + 2 = 9. Numbers outside 0 to 9 give null.
    EXPECT_EQ(Slots.SlotOfID(0), &Slots.FWB_Leveranciers);
    EXPECT_EQ(Slots.SlotOfID(1), &Slots.FWB_MainData[0]);
    EXPECT_EQ(Slots.SlotOfID(5), &Slots.FWB_RekeningOverzicht[1]);
    EXPECT_EQ(Slots.SlotOfID(9), &Slots.FWB_BetalingsOverzicht[2]);
    EXPECT_EQ(Slots.SlotOfID(10), nullptr);
    EXPECT_EQ(Slots.SlotOfID(-1), nullptr);
}

TEST_F(WorkBookSlotsTest, ModifiedListHoldsEachWorkbookOnceInMarkingOrder) {
    const Workbook a = Excel.Workbooks().Add();
    const Workbook b = Excel.Workbooks().Add();
    Slots.AddToWorkBookList(b);
    Slots.AddToWorkBookList(a);
    // Marking b again neither adds it twice nor moves it behind a: the order stays b, a.
    Slots.AddToWorkBookList(b);
    ASSERT_EQ(Slots.WorkBookList().size(), 2u);
    EXPECT_TRUE(SameDispatch(Slots.WorkBookList()[0], b));
    EXPECT_TRUE(Slots.IsInWorkBookList(a));
    Slots.RemoveFromWorkBookList(b);
    EXPECT_FALSE(Slots.IsInWorkBookList(b));
    EXPECT_EQ(Slots.WorkBookList().size(), 1u);
}

TEST_F(WorkBookSlotsTest, CloseAndReopenFollowTheSlotOfTheWorkbook) {
    Workbook loose = Excel.Workbooks().Add();
    // A workbook in no slot is closed all the same and gives -1. ReOpenWorkBook ignores that ID,
    // so a caller can pass on the result without a test of its own.
    EXPECT_EQ(Slots.CloseWorkBook(loose), -1);
    EXPECT_TRUE(loose.IsNull());
    Slots.ReOpenWorkBook(-1, "x");
    EXPECT_EQ(Excel.Workbooks().Count(), 0);

    const QString path = DBFolder() + "/DB_RekeningOverzicht_x.xlsx";
    MakeWorkbook(path, "accounts");
    Slots.FWB_RekeningOverzicht[1] = {Excel.Workbooks().Open(path, Config->DataWorkbookPassword()), path};
    Workbook handle = Slots.FWB_RekeningOverzicht[1].WB;
    EXPECT_EQ(Slots.CloseWorkBook(handle), 5);
    EXPECT_TRUE(Slots.FWB_RekeningOverzicht[1].WB.IsNull());
    // The close empties the handle but keeps the path, which the reopen needs to check what it is
    // asked to open.
    EXPECT_EQ(Slots.FWB_RekeningOverzicht[1].DBPath, path);
    EXPECT_FALSE(WorkBookIsOpen(Excel, handle));

    Slots.ReOpenWorkBook(5, DBFolder() + "/other.xlsx");
    EXPECT_EQ(CapturedDebug().value(0), "Error 627: Path inconsistency");
    EXPECT_TRUE(Slots.FWB_RekeningOverzicht[1].WB.IsNull());
    Slots.ReOpenWorkBook(5, path);
    ASSERT_TRUE(WorkBookIsOpen(Excel, Slots.FWB_RekeningOverzicht[1].WB));
    // A slot that is already open is left alone with a note in the debug output, so the count
    // below stays at one.
    Slots.ReOpenWorkBook(5, path);
    EXPECT_EQ(CapturedDebug().value(1), "Debug: Database RekeningOverzicht is open");
    EXPECT_EQ(Excel.Workbooks().Count(), 1);
}

TEST_F(WorkBookSlotsTest, ClosedHandlesAreNotOpenAndNotFoundByName) {
    const QString path = DBFolder() + "/DB_Leveranciers.xlsx";
    MakeWorkbook(path, "suppliers");
    int index = 42;
    EXPECT_FALSE(WorkBookIsOpenByName(Excel, path, index));
    EXPECT_EQ(index, 42) << "untouched while nothing is open";
    Workbook book = Excel.Workbooks().Open(path, Config->DataWorkbookPassword());
    Excel.Workbooks().Add();
    // Only the file name counts, without its folder and without regard to case. The index starts
    // at 1: the workbook was opened before the added one. With workbooks open but none matching,
    // it becomes -1.
    EXPECT_TRUE(WorkBookIsOpenByName(Excel, "C:\\elders\\db_leveranciers.XLSX", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(WorkBookIsOpenByName(Excel, "DB_VME.xlsx", index));
    EXPECT_EQ(index, -1);
    const Workbook copy = book;
    book.Close();
    EXPECT_FALSE(WorkBookIsOpen(Excel, copy));
    EXPECT_FALSE(WorkBookIsOpen(Excel, Workbook()));
}

TEST_F(WorkBookSlotsTest, SaveReplacesTheFileAndReopensIntoTheSlot) {
    const QString path = OpenChangedMainData();
    Workbook handle = Slots.FWB_MainData[0].WB;
    const int id = Slots.SaveWBToCloudFolder(handle, path);
    EXPECT_EQ(id, 1);
    // The save takes the workbook off the list and empties the slot itself; nothing else has to be
    // called before the reopen.
    EXPECT_TRUE(Slots.WorkBookList().empty());
    EXPECT_TRUE(Slots.FWB_MainData[0].WB.IsNull());
    EXPECT_EQ(StoredA1(path), "new");
    EXPECT_EQ(FilesIn(DBFolder()), QStringList{"DB_MainData_x.xlsx"});
    EXPECT_EQ(TempCopies(), QStringList());
    Slots.ReOpenWorkBook(id, path);
    EXPECT_EQ(Slots.FWB_MainData[0].WB.Worksheets(1).Cells(1, 1).Value().ToString(), "new");
}

TEST_F(WorkBookSlotsTest, AnInterruptedSaveKeepsTheOldFileAndTheOpenChanges) {
    // A throw at any of these steps comes before the file is replaced: its bytes stay the same,
    // and the changes are still open and listed for another save.
    for (TSaveStep step : {ssTempCopy, ssStageCopy, ssRename}) {
        SCOPED_TRACE(int(step));
        const QString path = OpenChangedMainData();
        const QByteArray before = ReadFile(path);
        Slots.SetSaveFaultHook([step](TSaveStep AStep) {
            if (AStep == step) throw EMervaloError("disk full");
        });
        Workbook handle = Slots.FWB_MainData[0].WB;
        EXPECT_THROW(Slots.SaveWBToCloudFolder(handle, path), EMervaloError);
        EXPECT_EQ(ReadFile(path), before);
        ASSERT_TRUE(WorkBookIsOpen(Excel, Slots.FWB_MainData[0].WB));
        EXPECT_EQ(Slots.FWB_MainData[0].WB.Worksheets(1).Cells(1, 1).Value().ToString(), "new");
        EXPECT_TRUE(Slots.IsInWorkBookList(Slots.FWB_MainData[0].WB));
        // The lock file of the workbook still open beside it, and no stray copy.
        EXPECT_EQ(FilesIn(DBFolder()), (QStringList{".~lock.DB_MainData_x.xlsx#", "DB_MainData_x.xlsx"}));
        EXPECT_EQ(TempCopies(), QStringList());

        Slots.SetSaveFaultHook({});
        Slots.InitializeWorkBooks();
        Slots.ClearWorkBookList();
    }
}

TEST_F(WorkBookSlotsTest, AFailedReopenLeavesTheNewFileWholeForTheNextTry) {
    const QString path = OpenChangedMainData();
    Slots.SetSaveFaultHook([](TSaveStep AStep) {
        if (AStep == ssReopen) throw EMervaloError("cannot open");
    });
    Workbook handle = Slots.FWB_MainData[0].WB;
    // The save itself passes, as the hook throws only at the reopen. The slot keeps its path, so
    // the same ID and path work on the next try.
    const int id = Slots.SaveWBToCloudFolder(handle, path);
    EXPECT_THROW(Slots.ReOpenWorkBook(id, path), EMervaloError);
    EXPECT_EQ(StoredA1(path), "new");
    EXPECT_EQ(Slots.FWB_MainData[0].DBPath, path);
    Slots.SetSaveFaultHook({});
    Slots.ReOpenWorkBook(id, path);
    EXPECT_TRUE(WorkBookIsOpen(Excel, Slots.FWB_MainData[0].WB));
}

TEST_F(WorkBookSlotsTest, YearWorkbooksOpenIntoTheirSlotOnce) {
    TVME& vme = ActiveAssociation();
    const TBoekjaar& year = *vme.ActiveBoekjaar();
    for (TDataBaseFile kind : {dbMaindata, dbRekeningOverzicht, dbBetalingsOverzicht})
        MakeWorkbook(Slots.Folders().GetFullDBPath(kind, &vme, &year), "year");
    RecordingProgress progress;
    ASSERT_TRUE(Slots.OpenBoekjaarWorkBooks(1, &progress));
    EXPECT_EQ(progress.Texts, (QStringList{"Opening Database...", "Opening RekeningOverzicht...",
                                           "Opening BetalingsOverzicht..."}));
    EXPECT_EQ(progress.Steps, 2);
    EXPECT_EQ(Slots.FWB_BetalingsOverzicht[1].DBPath,
              Slots.Folders().GetFullDBPath(dbBetalingsOverzicht, &vme, &year));
    EXPECT_TRUE(WorkBookIsOpen(Excel, Slots.FWB_MainData[1].WB));

    RecordingProgress again;
    // An open slot is skipped without a text, so the call may be repeated; the count stays at
    // three.
    EXPECT_TRUE(Slots.OpenBoekjaarWorkBooks(1, &again));
    EXPECT_TRUE(again.Texts.isEmpty());
    EXPECT_EQ(Excel.Workbooks().Count(), 3);

    Slots.InitializeWorkBooks();
    EXPECT_EQ(Excel.Workbooks().Count(), 0);
    EXPECT_EQ(Slots.FWB_MainData[1].DBPath, "");
    // The payments workbook is the last of the three to open, so the other two are in their slots
    // when the call finds it missing and returns false.
    QFile::remove(Slots.Folders().GetFullDBPath(dbBetalingsOverzicht, &vme, &year));
    EXPECT_FALSE(Slots.OpenBoekjaarWorkBooks(0, nullptr));
    EXPECT_TRUE(WorkBookIsOpen(Excel, Slots.FWB_RekeningOverzicht[0].WB))
        << "opened before the gap, it stays";
}

TEST_F(WorkBookSlotsTest, SuppliersWorkbookOpensOnceAndNotWhenMissing) {
    EXPECT_FALSE(Slots.OpenLeveranciersWorkBook());
    const QString path = DBFolder() + "/DB_Leveranciers.xlsx";
    MakeWorkbook(path, "suppliers");
    ASSERT_TRUE(Slots.OpenLeveranciersWorkBook());
    EXPECT_EQ(Slots.FWB_Leveranciers.DBPath, path);
    EXPECT_TRUE(Excel.EnableEvents);
    EXPECT_FALSE(Excel.DisplayAlerts);
    Workbook handle = Slots.FWB_Leveranciers.WB;
    EXPECT_EQ(Slots.CloseWorkBook(handle), 0);
    EXPECT_TRUE(Slots.FWB_Leveranciers.WB.IsNull());
}

// Given the slot's own handle, the close still closes the workbook and frees its file.
TEST_F(WorkBookSlotsTest, ClosingThroughTheSlotsOwnHandleClosesTheWorkbook) {
    const QString path = DBFolder() + "/DB_Leveranciers.xlsx";
    MakeWorkbook(path, "suppliers");
    ASSERT_TRUE(Slots.OpenLeveranciersWorkBook());
    // The call below empties the slot's handle that it is given, so this copy is needed to ask
    // afterwards whether the workbook is really closed.
    const Workbook held = Slots.FWB_Leveranciers.WB;
    EXPECT_EQ(Slots.CloseWorkBook(Slots.FWB_Leveranciers.WB), 0);
    EXPECT_TRUE(Slots.FWB_Leveranciers.WB.IsNull());
    EXPECT_FALSE(WorkBookIsOpen(Excel, held));
    EXPECT_EQ(Excel.Workbooks().Count(), 0);
    EXPECT_FALSE(FileIsLocked(path)) << "another program may write the file now";
}

TEST_F(WorkBookSlotsTest, MovingASlotRefusesToDropUnsavedChanges) {
    const QString path = OpenChangedMainData();
    // Slot 1 is empty, so the move is allowed although the workbook has unsaved changes: they go
    // along with it.
    Slots.MoveBoekjaarSlot(0, 1);
    EXPECT_TRUE(Slots.FWB_MainData[0].WB.IsNull());
    EXPECT_EQ(Slots.FWB_MainData[1].DBPath, path);
    const QString other = DBFolder() + "/DB_MainData_y.xlsx";
    MakeWorkbook(other, "older");
    Slots.FWB_MainData[0] = {Excel.Workbooks().Open(other, Config->DataWorkbookPassword()), other};
    // Now slot 1 holds changes that are not saved and would be lost, so the move throws and leaves
    // that slot as it was.
    EXPECT_THROW(Slots.MoveBoekjaarSlot(0, 1), EMervaloError);
    EXPECT_EQ(Slots.FWB_MainData[1].DBPath, path);
    // Closing the slot gives up the changes and the list entry, and then the same move goes
    // through.
    Slots.CloseBoekjaarSlot(1);
    EXPECT_TRUE(Slots.WorkBookList().empty());
    Slots.MoveBoekjaarSlot(0, 1);
    EXPECT_EQ(Slots.FWB_MainData[1].DBPath, other);
}

TEST_F(WorkBookSlotsTest, AFreshDatabaseAndYearFromTheBuiltTemplatesOpen) {
    // A fatal check inside a helper returns only from the helper; this wrapper makes it end the
    // test too.
    ASSERT_NO_FATAL_FAILURE(InstallBuiltTemplates());
    // With the folder gone, CheckDataBase has to make the database again, the suppliers workbook
    // included.
    QDir(DBFolder()).removeRecursively();
    ASSERT_TRUE(Slots.Folders().CheckDataBase());
    ASSERT_TRUE(Slots.OpenLeveranciersWorkBook());
    EXPECT_TRUE(WorkSheetExists(Slots.FWB_Leveranciers.WB, "Leveranciers"));

    TVME& vme = ActiveAssociation();
    QDir().mkpath(Slots.Folders().VMEFolder(vme.Naam()));
    const TBoekjaar& year = *vme.ActiveBoekjaar();
    ASSERT_TRUE(Slots.Folders().CreateNewBoekjaarFolder(vme.Naam(), year.OVRDate(), year.AFSDate()));
    ASSERT_TRUE(Slots.OpenBoekjaarWorkBooks(0));
    EXPECT_TRUE(WorkSheetExists(Slots.FWB_MainData[0].WB, "Kavels"));
    EXPECT_TRUE(WorkSheetExists(Slots.FWB_RekeningOverzicht[0].WB, "ZichtRekening"));
    EXPECT_TRUE(WorkSheetExists(Slots.FWB_BetalingsOverzicht[0].WB, "Index"));
}

TEST_F(WorkBookSlotsTest, AFailedSaveKeepsTheMarkingOrderAndTheSaveLoopSavesEachOnce) {
    const Workbook before = Excel.Workbooks().Add();
    // In no slot and first in the list, so that the main data lies in the middle. After the failed
    // save it must be back at index 1, not added at the end.
    Slots.AddToWorkBookList(before);
    const QString path = OpenChangedMainData();
    const QString other = DBFolder() + "/DB_RekeningOverzicht_x.xlsx";
    MakeWorkbook(other, "accounts");
    Slots.FWB_RekeningOverzicht[0] = {Excel.Workbooks().Open(other, Config->DataWorkbookPassword()), other};
    Slots.AddToWorkBookList(Slots.FWB_RekeningOverzicht[0].WB);
    Slots.SetSaveFaultHook([](TSaveStep AStep) {
        if (AStep == ssRename) throw EMervaloError("no space");
    });
    Workbook handle = Slots.FWB_MainData[0].WB;
    EXPECT_THROW(Slots.SaveWBToCloudFolder(handle, path), EMervaloError);
    ASSERT_EQ(Slots.WorkBookList().size(), 3u);
    EXPECT_TRUE(SameDispatch(Slots.WorkBookList()[1], Slots.FWB_MainData[0].WB));

    Slots.SetSaveFaultHook({});
    TWorkBookSlotsSaving saving(Slots);
    saving.RemoveFirstModified();
    // Each save removes its workbook from the list, which is what ends the loop: the count goes 2,
    // 1, 0.
    while (saving.ModifiedCount() > 0) {
        const Workbook next = saving.FirstModified();
        // Read before the save, because the save closes the workbook. The nested call below saves
        // first and hands the slot's ID to the reopen.
        const QString destination = next.FullName();
        saving.ReOpenWorkBook(saving.SaveWBToCloudFolder(next, destination), destination);
    }
    EXPECT_EQ(StoredA1(path), "new");
    EXPECT_TRUE(saving.WorkBookIsOpen(Slots.FWB_MainData[0].WB));
    EXPECT_TRUE(saving.WorkBookIsOpen(Slots.FWB_RekeningOverzicht[0].WB));
}

namespace {
// A year workbook or the suppliers workbook that cannot be opened is named with its
// cause, in Dutch: missing, held by another program, damaged.
TEST_F(WorkBookSlotsTest, AFailedOpenNamesTheWorkbookAndItsCause) {
    TVME& vme = ActiveAssociation();
    const TBoekjaar& year = *vme.ActiveBoekjaar();
    const QString rekening = Slots.Folders().GetFullDBPath(dbRekeningOverzicht, &vme, &year);
    const QString suppliers = DBFolder() + "/DB_Leveranciers.xlsx";
    // Arrange puts the file in the state to test, and Cause is how the reason in the error text
    // begins. For the held file Arrange does nothing; the lock comes later.
    const struct {
        const char* Name;
        std::function<void(const QString&)> Arrange;
        QString Cause;
    } causes[] = {
        {"missing", [](const QString& APath) { QFile::remove(APath); }, "ontbreekt."},
        {"damaged",
         [](const QString& APath) {
             QFile file(APath);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("no workbook");
         },
         "is beschadigd en kan niet worden geopend."},
        {"held", [](const QString&) {}, "is in gebruik door een ander programma."},
    };
    for (const auto& c : causes) {
        SCOPED_TRACE(c.Name);
        for (const QString& path : {rekening, suppliers}) {
            // Three causes on two files make six rounds. Each closes the workbooks of the last and
            // writes the files anew, since a round may have removed or overwritten one.
            Slots.InitializeWorkBooks();
            for (TDataBaseFile kind : {dbMaindata, dbRekeningOverzicht, dbBetalingsOverzicht})
                MakeWorkbook(Slots.Folders().GetFullDBPath(kind, &vme, &year), "year");
            MakeWorkbook(suppliers, "suppliers");
            c.Arrange(path);
            // Another program's lock on the file, as a spreadsheet program holds one.
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            const bool held = QString(c.Name) == "held";
            if (held) {
                // A lock from flock belongs to this opening of the file, so it also stands against
                // another opening in the same process. LOCK_NB makes a lock that cannot be had
                // fail at once instead of waiting.
                ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            }
            const bool opened =
                path == suppliers ? Slots.OpenLeveranciersWorkBook() : Slots.OpenBoekjaarWorkBooks(0);
            // The missing file gave no descriptor. Closing the others frees the lock before the
            // next round writes the file again.
            if (fd >= 0) ::close(fd);
            EXPECT_FALSE(opened);
            const QString name = QFileInfo(path).fileName();
            EXPECT_TRUE(Slots.OpenError().startsWith("Werkboek \"" + name + "\" " + c.Cause))
                << Slots.OpenError().toStdString();
            EXPECT_TRUE(Slots.OpenError().contains(QFileInfo(path).absolutePath()));
            if (path == suppliers) Slots.CloseWorkBook(Slots.FWB_Leveranciers.WB);
        }
    }
}
} // namespace
// Another user's leftovers in the shared temporary folder, under the names this program
// uses, neither block a save nor are touched by it; the copy goes into a folder of this
// user's own.
TEST_F(WorkBookSlotsTest, AnotherUsersTemporaryFilesDoNotBlockASave) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody || ::geteuid() != 0) GTEST_SKIP() << "making a file of another owner needs root";
    const QString shared = TempDir() + "/shared";
    ASSERT_TRUE(QDir().mkpath(shared));
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    const QString leftover = shared + "/Mervalo_Temp.xlsx";
    const QString squatted = shared + "/mervalo-" + QString::number(::geteuid());
    MakeWorkbook(leftover, "theirs");
    ASSERT_TRUE(QDir().mkdir(squatted));
    for (const QString& path : {leftover, squatted}) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    ::chmod(QFile::encodeName(squatted).constData(), 0777);
    const QByteArray theirs = ReadFile(leftover);

    Slots.SetTempDir(shared);
    const QString path = OpenChangedMainData();
    Workbook handle = Slots.FWB_MainData[0].WB;
    // The temporary copies as they are while the save runs.
    std::vector<std::pair<QString, QFile::Permissions>> used;
    Slots.SetSaveFaultHook([&](TSaveStep AStep) {
        // Looking at this one step records the copy once, while it exists. All folders are
        // searched, as the name of the one used is not known beforehand, and the hidden lock file
        // is not listed.
        if (AStep != ssStageCopy) return;
        for (const QFileInfo& entry : QDir(shared).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const QFileInfo& copy : QDir(entry.filePath()).entryInfoList(QDir::Files))
                used.emplace_back(copy.filePath(), copy.permissions());
        }
    });
    EXPECT_EQ(Slots.SaveWBToCloudFolder(handle, path), 1);
    EXPECT_EQ(StoredA1(path), "new");
    EXPECT_EQ(ReadFile(leftover), theirs) << "the other user's file is left alone";
    EXPECT_TRUE(FilesIn(squatted).isEmpty());
    ASSERT_EQ(used.size(), 1u);
    const QFileInfo folder(QFileInfo(used[0].first).path());
    EXPECT_NE(folder.filePath(), squatted);
    EXPECT_EQ(folder.ownerId(), ::geteuid());
    // Qt gives each class one hex digit: 0x7000 for the owner, 0x0700 for the current user, 0x0070
    // for the group and 0x0007 for others. The mask takes the last two.
    EXPECT_EQ(folder.permissions() & 0x0077, 0) << "no group or other access to the folder";
    EXPECT_EQ(used[0].second, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(WorkBookSlotsTest, AFileThisUserMayOnlyReadCountsAsLocked) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody || ::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    // A file of root's that "nobody" may read but not write, in a folder it may enter.
    QTemporaryDir readable(QDir::tempPath() + "/mervalo-readable-XXXXXX");
    ASSERT_TRUE(readable.isValid());
    // A temporary directory is open to its owner only, so it gets 0755 to let the other user enter
    // it.
    const QString folder = readable.path();
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    const QString path = folder + "/DB_Leveranciers.xlsx";
    MakeWorkbook(path, "x");
    ::chmod(QFile::encodeName(path).constData(), 0644);
    EXPECT_FALSE(FileIsLocked(path));
    // Only the effective user changes and the real one stays root, which allows the way back. The
    // answer is kept and compared after the switch back, so nothing else runs as the other user.
    ASSERT_EQ(::seteuid(nobody->pw_uid), 0);
    const bool locked = FileIsLocked(path);
    ASSERT_EQ(::seteuid(0), 0);
    EXPECT_TRUE(locked) << "a save could not write it";
}

// A workbook the user may not write is reported when it is opened for writing, and no
// save replaces it.
TEST_F(WorkBookSlotsTest, AReadOnlyWorkbookIsReportedWhenOpenedForWriting) {
    const QString suppliers = DBFolder() + "/DB_Leveranciers.xlsx";
    const QString year = DBFolder() + "/DB_MainData_x.xlsx";
    for (const QString& path : {suppliers, year}) {
        MakeWorkbook(path, "old");
        ::chmod(QFile::encodeName(path).constData(), 0444);
    }
    EXPECT_FALSE(Slots.OpenLeveranciersWorkBook());
    EXPECT_TRUE(Slots.FWB_Leveranciers.WB.IsNull());
    // Only the path is set, as after a close, so the reopen gets past its path check and fails on
    // the file itself.
    Slots.FWB_MainData[0].DBPath = year;
    EXPECT_THROW(Slots.ReOpenWorkBook(1, year), EMervaloError);
    EXPECT_TRUE(Slots.FWB_MainData[0].WB.IsNull());
    EXPECT_EQ(Excel.Workbooks().Count(), 0);
    // The suppliers' refusal is the open error the start-up shows; the year's is a box.
    EXPECT_TRUE(Slots.OpenError().startsWith("Werkboek \"DB_Leveranciers.xlsx\" mag niet worden gewijzigd"))
        << Slots.OpenError().toStdString();
    EXPECT_TRUE(Slots.OpenError().contains("het bestand is alleen-lezen"));
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_TRUE(Messages.Requests()[0].Text.startsWith(
        "DB_MainData_x.xlsx kan niet worden geopend om te schrijven: het bestand is alleen-lezen."));
    EXPECT_EQ(StoredA1(year), "old");
}

// Decrypted ahead at start-up, the year the table names opens with what its files hold
// when they are opened: the newest year folder read ahead in its place changes nothing,
// nor does a file written over after it was read ahead.
TEST_F(WorkBookSlotsTest, AnAssociationDecryptedAheadOpensWhatItsYearFilesHoldNow) {
    TVME& vme = ActiveAssociation();
    TBoekjaar* older = vme.ActiveBoekjaar();
    auto next = std::make_unique<TBoekjaar>();
    next->SetBoekjaarID(2);
    next->SetPeriod(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    TBoekjaar* newer = vme.AddBoekjaar(std::move(next));
    // Makes a file that carries the data password, so that there is something to decrypt ahead.
    // The workbook is opened from its own path and copied back over it with the password set.
    const auto makeProtected = [&](const QString& APath, const QString& AValue) {
        MakeWorkbook(APath, AValue);
        Workbook book = Excel.Workbooks().Open(APath, QString());
        SetWorkbookPassword(book, Config->DataWorkbookPassword());
        book.SaveCopyAs(APath);
        book.Close();
    };
    const TDataBaseFile kinds[] = {dbMaindata, dbRekeningOverzicht, dbBetalingsOverzicht};
    // The cell value tells which year a file belongs to, so a slot filled from the wrong folder
    // shows.
    for (TDataBaseFile kind : kinds) {
        makeProtected(Slots.Folders().GetFullDBPath(kind, &vme, older), "2025");
        makeProtected(Slots.Folders().GetFullDBPath(kind, &vme, newer), "2026");
    }
    makeProtected(Slots.Folders().GetFullDBPath(dbBoekjaren, &vme), "jaren");
    const auto openedValues = [&] {
        QStringList values;
        for (const TWorkBook* slot :
             {&Slots.FWB_MainData[0], &Slots.FWB_RekeningOverzicht[0], &Slots.FWB_BetalingsOverzicht[0]})
            values << slot->WB.Worksheets(1).Cells(1, 1).Value().ToString();
        return values;
    };

    Slots.DecryptAssociationAhead(vme);
    ASSERT_TRUE(Slots.OpenBoekjaarWorkBooks(0)) << Slots.OpenError().toStdString();
    EXPECT_EQ(openedValues(), (QStringList{"2025", "2025", "2025"}));
    Slots.InitializeWorkBooks();

    vme.SetActiveBoekjaar(newer);
    Slots.DecryptAssociationAhead(vme);
    // Overwritten between reading ahead and opening: only the second of the three values may
    // change.
    makeProtected(Slots.Folders().GetFullDBPath(dbRekeningOverzicht, &vme, newer), "2026 later");
    ASSERT_TRUE(Slots.OpenBoekjaarWorkBooks(0)) << Slots.OpenError().toStdString();
    EXPECT_EQ(openedValues(), (QStringList{"2026", "2026 later", "2026"}));
    Slots.InitializeWorkBooks();

    // An association without a folder reads nothing and raises nothing.
    TVME elsewhere(7);
    elsewhere.SetNaam("VME Elders");
    EXPECT_NO_THROW(Slots.DecryptAssociationAhead(elsewhere));
}

// Read ahead after its save, a workbook opens again with what its file holds when it is
// opened: a file another program wrote over in between is the one read.
TEST_F(WorkBookSlotsTest, AWorkbookReadAheadAfterItsSaveOpensWhatItsFileHoldsNow) {
    const QString path = OpenChangedMainData();
    Workbook handle = Slots.FWB_MainData[0].WB;
    const int id = Slots.SaveWBToCloudFolder(handle, path);
    Slots.OpenAgainAhead(id, path);
    Slots.ReOpenWorkBook(id, path);
    EXPECT_EQ(Slots.FWB_MainData[0].WB.Worksheets(1).Cells(1, 1).Value().ToString(), "new");

    Slots.FWB_MainData[0].WB.Worksheets(1).Cells(1, 1).SetValue(Variant("newer"));
    // Taken again from the slot, because the save closed the first workbook and the reopen put
    // another in its place.
    handle = Slots.FWB_MainData[0].WB;
    const int again = Slots.SaveWBToCloudFolder(handle, path);
    Slots.OpenAgainAhead(again, path);
    // Written after the read ahead, so an open that used what was read earlier would show "newer".
    MakeWorkbook(path, "written elsewhere");
    Slots.ReOpenWorkBook(again, path);
    EXPECT_EQ(Slots.FWB_MainData[0].WB.Worksheets(1).Cells(1, 1).Value().ToString(), "written elsewhere");
}
