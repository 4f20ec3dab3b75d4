// What an interrupted save leaves behind is removed at the next start, and only that.
#include "Unit_BoekjarenRows.h"
#include "Unit_DataFolders.h"
#include "Unit_Excel.h"
#include "Unit_OfficeLock.h"
#include "Unit_PrivateFile.h"
#include "Unit_SaveLeftovers.h"
#include "Unit_StepBoundary.h"
#include "Unit_VMEListDB.h"
#include "Unit_WorkBooks.h"
#include "workbook_fixture.h"

#include <functional>
#include <map>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
class SaveLeftovers : public WorkbookFixture {
protected:
    QString Association() const { return DBFolder() + QStringLiteral("/VME Test"); }
    QString Year() const { return Association() + QStringLiteral("/20250101-20251231"); }
    // A plain workbook, as a user's own or another program's.
    void PutWorkbook(const QString& APath) {
        QDir().mkpath(QFileInfo(APath).absolutePath());
        ExcelApplication excel;
        Workbook book = excel.Workbooks().Add();
        book.SaveCopyAs(APath);
        book.Close();
    }
    // The data folder of one association "VME Test" with its year, its workbooks encrypted
    // with the data password as the program saves them.
    void LayDataFolder() {
        InstallBuiltTemplates();
        TVMEList list;
        auto vme = std::make_unique<TVME>(1);
        vme->SetNaam(QStringLiteral("VME Test"));
        list.Add(std::move(vme));
        MakeTableWorkbook(DBFolder() + QStringLiteral("/DB_VME.xlsx"),
                          QStringLiteral("DB_VME_Template.xlsx"));
        ASSERT_TRUE(SaveVMEListToDB(list, Slots, DBFolder() + QStringLiteral("/DB_VME.xlsx"), true));
        MakeTableWorkbook(DBFolder() + QStringLiteral("/DB_Leveranciers.xlsx"),
                          QStringLiteral("DB_Leveranciers_Template.xlsx"));
        MakeTableWorkbook(Association() + QStringLiteral("/DB_Boekjaren.xlsx"),
                          QStringLiteral("DB_Boekjaren_TEMPLATE.xlsx"));
        MakeTableWorkbook(Year() + QStringLiteral("/DB_MainData_2025010120251231.xlsx"),
                          QStringLiteral("DB_VME_MainData_Template.xlsx"));
    }
};
} // namespace

// Only what the program can tell its own goes: a copy a save staged, in a folder it saves
// workbooks in, named after a workbook it saves there, encrypted with the data password as a
// workbook of the same kind as the one beside it, which reads whole. The user's files whose
// names look alike stay, whatever they hold.
TEST_F(SaveLeftovers, OnlyTheProgramsOwnCopiesAreRemovedAndOnlyWhenTheWorkbookReadsWhole) {
    LayDataFolder();
    const QString damaged = Year() + QStringLiteral("/DB_RekeningOverzicht_2025010120251231.xlsx");
    PutFile(damaged, "PK\x03\x04 half a workbook");
    PutWorkbook(DBFolder() + QStringLiteral("/notities.xlsx"));
    // A folder of the user's inside the data folder, laid out as an association's.
    MakeTableWorkbook(DBFolder() + QStringLiteral("/Archief/DB_Boekjaren.xlsx"),
                      QStringLiteral("DB_Boekjaren_TEMPLATE.xlsx"));
    MakeTableWorkbook(Association() + QStringLiteral("/Documenten/DB_Boekjaren.xlsx"),
                      QStringLiteral("DB_Boekjaren_TEMPLATE.xlsx"));
    MakeTableWorkbook(Year() + QStringLiteral("/Afrekeningen/DB_MainData_2025010120251231.xlsx"),
                      QStringLiteral("DB_VME_MainData_Template.xlsx"));
    const QString temp = PrivateTempFolder(TempDir());
    // What a file holds: a copy of a built template (encrypted with the data password), a
    // plain workbook, or a few words.
    enum TContent { Text, Plain, Suppliers, Associations, Years, MainData, Accounts };
    const std::map<TContent, QString> templates = {
        {Suppliers, QStringLiteral("DB_Leveranciers_Template.xlsx")},
        {Associations, QStringLiteral("DB_VME_Template.xlsx")},
        {Years, QStringLiteral("DB_Boekjaren_TEMPLATE.xlsx")},
        {MainData, QStringLiteral("DB_VME_MainData_Template.xlsx")},
        {Accounts, QStringLiteral("DB_RekeningOverzicht_TEMPLATE.xlsx")}};
    struct TCase {
        QString Path;
        TContent Content;
        enum { Removed, Kept, Untouched } Outcome;
    };
    const QString main = QStringLiteral("/.DB_MainData_2025010120251231.xlsx.");
    const std::vector<TCase> cases = {
        // The program's own copies, one in each folder it saves workbooks in.
        {DBFolder() + QStringLiteral("/.DB_VME.xlsx.ZxCvBn"), Associations, TCase::Removed},
        {DBFolder() + QStringLiteral("/.DB_Leveranciers.xlsx.QwErTy"), Suppliers, TCase::Removed},
        {Association() + QStringLiteral("/.DB_Boekjaren.xlsx.PoIuYt"), Years, TCase::Removed},
        {Year() + main + QStringLiteral("AbcDef"), MainData, TCase::Removed},
        // Beside a workbook that does not read whole, or none: it may be the only good copy.
        {Year() + QStringLiteral("/.DB_RekeningOverzicht_2025010120251231.xlsx.ZzYyXx"), Accounts,
         TCase::Kept},
        {Year() + QStringLiteral("/.DB_BetalingsOverzicht_2025010120251231.xlsx.MnBvCx"), MainData,
         TCase::Kept},
        // The user's: words, a plain workbook, another kind of workbook, a name no staging
        // gives, a folder the program does not save in.
        {DBFolder() + QStringLiteral("/.DB_VME.xlsx.ab12cd"), Text, TCase::Untouched},
        // The user's own copies of the workbooks ("cp -p"), encrypted and whole as the
        // program's are: no record names them.
        {DBFolder() + QStringLiteral("/.DB_VME.xlsx.backup"), Associations, TCase::Untouched},
        {DBFolder() + QStringLiteral("/.DB_Leveranciers.xlsx.oudste"), Suppliers, TCase::Untouched},
        {Association() + QStringLiteral("/.DB_Boekjaren.xlsx.Versie"), Years, TCase::Untouched},
        {Year() + main + QStringLiteral("backup"), MainData, TCase::Untouched},
        {Year() + QStringLiteral("/.DB_BetalingsOverzicht_2025010120251231.xlsx.Kopiee"), MainData,
         TCase::Untouched},
        {DBFolder() + QStringLiteral("/.DB_Leveranciers.xlsx.kopie1"), Text, TCase::Untouched},
        {DBFolder() + QStringLiteral("/.DB_Leveranciers.xlsx.Kladje"), Plain, TCase::Untouched},
        {DBFolder() + QStringLiteral("/.DB_Leveranciers.xlsx.Ander"), Suppliers, TCase::Untouched},
        {DBFolder() + QStringLiteral("/.DB_Leveranciers.xlsx.Ab12Cd"), Suppliers, TCase::Untouched},
        {DBFolder() + QStringLiteral("/.DB_Leveranciers.xlsx.GrootB"), MainData, TCase::Untouched},
        {DBFolder() + QStringLiteral("/.notities.xlsx.123456"), Text, TCase::Untouched},
        {DBFolder() + QStringLiteral("/.notities.xlsx.kladje"), Plain, TCase::Untouched},
        {DBFolder() + QStringLiteral("/Archief/.DB_Boekjaren.xlsx.AbCdEf"), Years, TCase::Untouched},
        {Association() + QStringLiteral("/.DB_Boekjaren.xlsx.oud001"), Text, TCase::Untouched},
        {Association() + QStringLiteral("/.DB_Boekjaren.xlsx.versie"), Text, TCase::Untouched},
        {Association() + QStringLiteral("/Documenten/.offerte.xlsx.versie"), Text, TCase::Untouched},
        {Association() + QStringLiteral("/Documenten/.DB_Boekjaren.xlsx.AbCdEf"), Years, TCase::Untouched},
        {Year() + main + QStringLiteral("concep"), Text, TCase::Untouched},
        {Year() + main + QStringLiteral("Kladje"), Plain, TCase::Untouched},
        {Year() + QStringLiteral("/Afrekeningen") + main + QStringLiteral("AbcDef"), MainData,
         TCase::Untouched},
        {Year() + QStringLiteral("/.notities.txt.AbcDef"), Text, TCase::Untouched},
        {Year() + main + QStringLiteral("kort"), MainData, TCase::Untouched},
        {Year() + QStringLiteral("/.~lock.DB_MainData_2025010120251231.xlsx#"), Text, TCase::Untouched},
        // The temporary folder is the program's alone.
        {temp + QStringLiteral("/Mervalo_Temp.xlsx"), Text, TCase::Removed},
        {temp + QStringLiteral("/Mervalo_Temp12.xlsx"), Text, TCase::Removed},
        {temp + QStringLiteral("/Mervalo_Temp.xlsx.xY12zW"), Text, TCase::Removed},
        {temp + QStringLiteral("/Mervalo_Temp_lijst.xlsx"), Text, TCase::Untouched},
        {temp + QStringLiteral("/GridData_Temp.xlsx"), Text, TCase::Untouched},
    };
    for (const TCase& c : cases) {
        if (c.Content == Text) {
            PutFile(c.Path, "notities van de syndicus");
        } else if (c.Content == Plain) {
            PutWorkbook(c.Path);
        } else {
            MakeTableWorkbook(c.Path, templates.at(c.Content));
        }
    }
    // The program's copies were named on their folder's record before they were made.
    for (const TCase& c : cases) {
        if (c.Outcome != TCase::Untouched && !c.Path.startsWith(temp)) {
            const QFileInfo copy(c.Path);
            ASSERT_EQ(RecordSaveStaging(copy.absolutePath(), copy.fileName()), 0);
        }
    }
    // A link named on the record as the program's copy, to a copy that would be: neither goes.
    const QString linked = DBFolder() + QStringLiteral("/.DB_Leveranciers.xlsx.Koppel");
    const QString target = Root() + QStringLiteral("/elders/copy.xlsx");
    MakeTableWorkbook(target, templates.at(Suppliers));
    ASSERT_TRUE(QFile::link(target, linked));
    ASSERT_EQ(RecordSaveStaging(DBFolder(), QStringLiteral(".DB_Leveranciers.xlsx.Koppel")), 0);
    std::map<QString, QByteArray> bytes;
    for (const TCase& c : cases)
        bytes[c.Path] = ReadFile(c.Path);

    const TSaveLeftovers found = RemoveSaveLeftovers(DBFolder(), TempDir(), Config->DataWorkbookPassword());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        EXPECT_EQ(QFileInfo::exists(c.Path), c.Outcome != TCase::Removed);
        EXPECT_EQ(found.Removed.contains(c.Path), c.Outcome == TCase::Removed);
        EXPECT_EQ(found.Kept.contains(c.Path), c.Outcome == TCase::Kept);
        if (c.Outcome != TCase::Removed) {
            EXPECT_EQ(ReadFile(c.Path), bytes[c.Path]);
        }
    }
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_FALSE(found.Removed.contains(linked));
    // The workbooks themselves, whole or not, stay as they were.
    EXPECT_TRUE(QFileInfo::exists(Year() + QStringLiteral("/DB_MainData_2025010120251231.xlsx")));
    EXPECT_EQ(ReadFile(damaged), QByteArray("PK\x03\x04 half a workbook"));
    // A record whose copies went goes with them; one that names a copy kept stays for it.
    EXPECT_FALSE(QFileInfo::exists(Association() + u'/' + cSaveStagingRecord));
    EXPECT_TRUE(QFileInfo::exists(Year() + u'/' + cSaveStagingRecord));
    EXPECT_EQ(RecordedSaveStagings(Year()).size(), 3);
}

// A save names its staging copy on the folder's record before it makes it and takes it off
// once it is renamed into place; a save that fails leaves neither copy nor record.
TEST_F(SaveLeftovers, ASaveRecordsItsStagingCopyOnlyWhileItLives) {
    const QString folder = Root() + QStringLiteral("/map");
    PutFile(folder + QStringLiteral("/DB_VME.xlsx"), "oud");
    PutFile(Root() + QStringLiteral("/nieuw.xlsx"), "nieuw");
    static QStringList seen;
    static QString watched;
    seen.clear();
    watched = folder;
    SetStepBoundaryHook([](TStepBoundary ABoundary) {
        if (ABoundary != TStepBoundary::SaveStaged) return;
        for (const QString& name : RecordedSaveStagings(watched))
            if (QFileInfo::exists(watched + u'/' + name)) seen << name;
    });
    ReplaceFileFromCopy(Root() + QStringLiteral("/nieuw.xlsx"), folder + QStringLiteral("/DB_VME.xlsx"));
    SetStepBoundaryHook(nullptr);
    ASSERT_EQ(seen.size(), 1) << "named on the record while it lay beside the workbook";
    EXPECT_TRUE(seen[0].startsWith(QStringLiteral(".DB_VME.xlsx.")));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/DB_VME.xlsx")), QByteArray("nieuw"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("DB_VME.xlsx")});

    for (TSaveStep step : {ssStageCopy, ssRename}) {
        SCOPED_TRACE(int(step));
        EXPECT_THROW(ReplaceFileFromCopy(Root() + QStringLiteral("/nieuw.xlsx"),
                                         folder + QStringLiteral("/DB_VME.xlsx"),
                                         [step](TSaveStep AStep) {
                                             if (AStep == step)
                                                 throw EMervaloError(QStringLiteral("schijf vol"));
                                         }),
                     EMervaloError);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("DB_VME.xlsx")});
    }
}

// A period change stages the links file under a name its marker records first; a crash
// leaves that copy, which the next start removes. A copy nobody recorded is the user's.
TEST_F(SaveLeftovers, ALinksCopyGoesOnlyWhenTheStepsMarkerNamesIt) {
    LayDataFolder();
    WriteYearStep(Association(), {TYearStepKind::Aanpassing, QStringLiteral("20250101-20251231"),
                                  QStringLiteral("20250101-20260131")});
    RecordYearStepStaging(Association(), QStringLiteral("DocLinks.txt.AbCdEf"));
    // A name the marker records but that is no copy of the links file stays too.
    RecordYearStepStaging(Association(), QStringLiteral("DB_Boekjaren.xlsx"));
    const QStringList stay = {QStringLiteral("DocLinks.txt.QwErTy"), QStringLiteral("DocLinks.txt.backup"),
                              QStringLiteral("DocLinks.txt.bak"), QStringLiteral("DB_Boekjaren.xlsx")};
    PutFile(Association() + QStringLiteral("/DocLinks.txt"), "2025|verslag|1/1/2025|/AV/verslag.pdf\r\n");
    PutFile(Association() + QStringLiteral("/DocLinks.txt.AbCdEf"), "2025|verslag|1/1/2025|/AV/x.pdf\r\n");
    for (const QString& name : stay.mid(0, 3))
        PutFile(Association() + u'/' + name, "2025|verslag|1/1/2025|/AV/verslag.pdf\r\n");

    TSaveLeftovers found = RemoveSaveLeftovers(DBFolder(), TempDir(), Config->DataWorkbookPassword());
    EXPECT_EQ(found.Removed, QStringList{Association() + QStringLiteral("/DocLinks.txt.AbCdEf")});
    for (const QString& name : stay)
        EXPECT_TRUE(QFileInfo::exists(Association() + u'/' + name)) << name.toStdString();
    // The step itself is mended when the association opens: its marker stays for that.
    TYearStep step;
    EXPECT_TRUE(ReadYearStep(Association(), step));
    EXPECT_EQ(step.NewFolder, QStringLiteral("20250101-20260131"));

    // Without the marker the same copy is a file like any other.
    ClearYearStep(Association());
    PutFile(Association() + QStringLiteral("/DocLinks.txt.AbCdEf"), "2025|verslag|1/1/2025|/AV/x.pdf\r\n");
    found = RemoveSaveLeftovers(DBFolder(), TempDir(), Config->DataWorkbookPassword());
    EXPECT_TRUE(found.Removed.isEmpty()) << found.Removed.join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(Association() + QStringLiteral("/DocLinks.txt.AbCdEf")));
}

// The box of a workbook that does not read whole names the copy the start kept beside it,
// over every reader that opens one at start or with the association.
TEST_F(SaveLeftovers, TheBoxOfADamagedWorkbookNamesTheCopyKeptBesideIt) {
    LayDataFolder();
    const QString vmeList = DBFolder() + QStringLiteral("/DB_VME.xlsx");
    const QString years = Association() + QStringLiteral("/DB_Boekjaren.xlsx");
    const QString suppliers = DBFolder() + QStringLiteral("/DB_Leveranciers.xlsx");
    const QString mainData = Year() + QStringLiteral("/DB_MainData_2025010120251231.xlsx");
    MakeTableWorkbook(Year() + QStringLiteral("/DB_RekeningOverzicht_2025010120251231.xlsx"),
                      QStringLiteral("DB_RekeningOverzicht_TEMPLATE.xlsx"));
    MakeTableWorkbook(Year() + QStringLiteral("/DB_BetalingsOverzicht_2025010120251231.xlsx"),
                      QStringLiteral("DB_BetalingsOverzicht_TEMPLATE.xlsx"));
    ActiveAssociation(QStringLiteral("VME Test"));
    struct TReader {
        QString Workbook;
        QString Template;
        std::function<QString()> Box; // the text the reader shows for the damaged workbook
    };
    const auto raised = [](const std::function<void()>& ARead) {
        try {
            ARead();
        } catch (const EMervaloError& error) {
            return error.Message();
        }
        return QString();
    };
    const QString password = Config->DataWorkbookPassword();
    const std::vector<TReader> readers = {
        {vmeList, QStringLiteral("DB_VME_Template.xlsx"),
         [&] {
             return raised([&] {
                 TVMEList list;
                 LoadVMEListFromDB(list, Excel, vmeList, password);
             });
         }},
        {years, QStringLiteral("DB_Boekjaren_TEMPLATE.xlsx"),
         [&] {
             return raised([&] {
                 TVME vme(1);
                 ReadBoekjarenWorkbook(Excel, years, password, vme);
             });
         }},
        {suppliers, QStringLiteral("DB_Leveranciers_Template.xlsx"),
         [&] {
             EXPECT_FALSE(Slots.OpenLeveranciersWorkBook());
             return Slots.OpenError();
         }},
        {mainData, QStringLiteral("DB_VME_MainData_Template.xlsx"),
         [&] {
             EXPECT_FALSE(Slots.OpenBoekjaarWorkBooks(0, nullptr));
             Slots.InitializeWorkBooks();
             return Slots.OpenError();
         }},
    };
    for (const TReader& r : readers) {
        SCOPED_TRACE(r.Workbook.toStdString());
        const QString copy =
            QFileInfo(r.Workbook)
                .dir()
                .filePath(QStringLiteral(".") + QFileInfo(r.Workbook).fileName() + QStringLiteral(".KlMnOp"));
        MakeTableWorkbook(copy, r.Template);
        ASSERT_EQ(RecordSaveStaging(QFileInfo(copy).absolutePath(), QFileInfo(copy).fileName()), 0);
        // A file of the user's beside it, named alike, is not taken for one.
        PutFile(
            QFileInfo(r.Workbook)
                .dir()
                .filePath(QStringLiteral(".") + QFileInfo(r.Workbook).fileName() + QStringLiteral(".backup")),
            "notities");
        const QByteArray whole = ReadFile(r.Workbook);
        PutFile(r.Workbook, "PK\x03\x04 half a workbook");
        const TSaveLeftovers found = RemoveSaveLeftovers(DBFolder(), TempDir(), password);
        EXPECT_TRUE(found.Kept.contains(copy));
        const QString box = r.Box();
        EXPECT_TRUE(box.contains(QStringLiteral("Naast het werkboek staat nog een kopie van een onderbroken "
                                                "bewaring, die de laatst bewaarde gegevens kan bevatten en "
                                                "daarom niet werd verwijderd: \"") +
                                 QFileInfo(copy).fileName() + QStringLiteral("\".")))
            << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral(".backup"))) << box.toStdString();
        EXPECT_TRUE(QFileInfo::exists(copy));
        // Whole again for the next reader, which the list's folders lead to.
        PutFile(r.Workbook, whole);
    }
}

TEST_F(SaveLeftovers, TemporaryCopiesStayWhileAnotherCopyOfTheProgramUsesTheFolder) {
    const QString temp = PrivateTempFolder(TempDir());
    const QString copy = temp + QStringLiteral("/Mervalo_Temp.xlsx");
    PutFile(copy, "being written by the other copy");
    // Another copy holds its share of the folder, as from its first save on.
    const int other = ::open(QFile::encodeName(temp + QStringLiteral("/.Mervalo_Temp.lock")).constData(),
                             O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    TSaveLeftovers found = RemoveSaveLeftovers(DBFolder(), TempDir(), QString());
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(found.Kept, QStringList{copy});
    ::close(other);
    found = RemoveSaveLeftovers(DBFolder(), TempDir(), QString());
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(found.Removed, QStringList{copy});
}

// A kill inside a write leaves the program's lock file beside the workbook: the next start
// removes the lock this program wrote for this user on this computer, beside a workbook it
// saves; an office program's lock, another user's and one beside another file stay.
TEST_F(SaveLeftovers, OnlyTheProgramsOwnLockBesideItsWorkbookGoes) {
    const TOfficeLockEntry own = OwnOfficeLockEntry();
    TOfficeLockEntry otherUser = own;
    otherUser.Name = QStringLiteral("Mervalo (anders)");
    otherUser.User = QStringLiteral("anders");
    TOfficeLockEntry office = own;
    office.Name = QStringLiteral("Jan Peeters");
    office.User = QStringLiteral("jan");
    const struct {
        QString Document;
        TOfficeLockEntry Entry;
        bool Goes;
    } cases[] = {
        {Association() + QStringLiteral("/DB_Boekjaren.xlsx"), own, true},
        {DBFolder() + QStringLiteral("/DB_VME.xlsx"), own, true},
        {Year() + QStringLiteral("/DB_MainData_2025010120251231.xlsx"), own, true},
        {Year() + QStringLiteral("/DB_RekeningOverzicht_2025010120251231.xlsx"), otherUser, false},
        {Year() + QStringLiteral("/DB_BetalingsOverzicht_2025010120251231.xlsx"), office, false},
        {Year() + QStringLiteral("/notities.xlsx"), own, false},
    };
    for (const auto& c : cases)
        PutFile(OfficeLockFilePath(c.Document), FormatOfficeLock(c.Entry));
    const TSaveLeftovers found = RemoveSaveLeftovers(DBFolder(), TempDir(), Config->DataWorkbookPassword());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Document.toStdString());
        EXPECT_EQ(QFileInfo::exists(OfficeLockFilePath(c.Document)), !c.Goes);
        EXPECT_EQ(found.Locks.contains(OfficeLockFilePath(c.Document)), c.Goes);
    }
}
