/*
 * Checks where the data workbooks live and how their folders and files are named, created, renamed
 * and replaced. The name tests are plain functions on strings and dates; the others run on real
 * files below the fixture's temporary root, with small text files in place of workbooks. Paths are
 * built from the database folder, the association's name and the year's period, and the same
 * period returns in the file names. Failures reach the user as a recorded message or the caller as
 * an exception, and the tests fix which of the two applies.
 */
#include "Unit_DataFolders.h"

#include "Unit_Errors.h"
#include "Unit_ExcelConnection.h"
#include "Unit_VME.h"
#include "store_fixture.h"

#include <QDateTime>

namespace {

std::unique_ptr<TVME> Association(const QString& AName) {
    auto vme = std::make_unique<TVME>(3);
    vme->SetNaam(AName);
    return vme;
}

// Folders is built once from Config, yet follows later changes to it: a test below sets another
// database folder afterwards and expects the new path.
class DataFolderTest : public StoreFixture {
protected:
    DataFolderTest() : Folders(*Config) {}
    TDataFolders Folders;
};

} // namespace

TEST(DataFolderNames, YearFolderAndFileNamesCarryBothDates) {
    // An empty parent gives the bare name without a leading slash. Spaces around the parent are
    // dropped, those inside it are kept. In a file name the hyphen between the dates disappears,
    // and the dates go before the extension.
    EXPECT_EQ(DateToFolderName("", D(2025, 7, 1), D(2026, 6, 30)), "20250701-20260630");
    EXPECT_EQ(DateToFolderName(" /db/VME A ", D(2025, 1, 1), D(2025, 12, 31)), "/db/VME A/20250101-20251231");
    EXPECT_EQ(IncludeBoekjaarinFileName("DB_MainData.xlsx", "20250701-20260630"),
              "DB_MainData_2025070120260630.xlsx");
    TDate begin = 0, end = 0;
    // The dates come from the last part of the path, so a full path works as well as a bare folder
    // name. Month 13 in the last case raises a conversion error.
    FolderNameToDate("/db/VME A/20250701-20260630", begin, end);
    EXPECT_EQ(begin, D(2025, 7, 1));
    EXPECT_EQ(end, D(2026, 6, 30));
    EXPECT_THROW(FolderNameToDate("20251301-20261231", begin, end), EConvertError);
}

TEST(DataFolderNames, FolderFormatChecksShapeNotDates) {
    // The shape is eight digits, a hyphen and eight digits. Month 13 passes here, so a name that
    // is accepted can still make FolderNameToDate throw. The case starting with "x" has the right
    // length of 17 characters, which shows that length alone is not enough.
    const std::pair<const char*, bool> cases[] = {
        {"20250701-20260630", true},  {"20251301-20261331", true},  {"2025070-20260630", false},
        {"20250701_20260630", false}, {"x20250701-2026063", false}, {"20250701-202606301", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(CheckFolderFormat(name), expected) << name;
}

TEST(DataFolderNames, AssociationNamesBecomeOneFolderInsideTheParent) {
    // A slash at the end of the parent is not doubled. Names that could leave the parent, hold a
    // separator or control character, or end in a dot or space are refused; Windows drops such
    // endings, so the folder would get another name.
    EXPECT_EQ(CheckedSubFolder("/db/", "VME Residentie 't Hof"), "/db/VME Residentie 't Hof");
    for (const char* bad : {"", "  ", ".", "..", "a/b", "a\\b", "../x", "VME.", "VME ", "a\tb", "a\nb"})
        EXPECT_THROW(CheckedSubFolder("/db", bad), EMervaloError) << bad;
}

TEST_F(DataFolderTest, FullPathsOfEveryDataWorkbook) {
    auto vme = Association("VME Zonneweg");
    TBoekjaar* year = vme->AddBoekjaar(std::make_unique<TBoekjaar>());
    year->SetPeriod(D(2025, 7, 1), D(2026, 6, 30));
    const QString assoc = DBFolder() + "/VME Zonneweg";
    EXPECT_EQ(Folders.GetFullDBPath(dbVMEs), DBFolder() + "/DB_VME.xlsx");
    EXPECT_EQ(Folders.GetFullDBPath(dbLeveranciers), DBFolder() + "/DB_Leveranciers.xlsx");
    EXPECT_EQ(Folders.GetFullDBPath(dbBoekjaren, vme.get(), nullptr), assoc + "/DB_Boekjaren.xlsx");
    EXPECT_EQ(Folders.GetFullDBPath(dbMaindata, vme.get(), year),
              assoc + "/20250701-20260630/DB_MainData_2025070120260630.xlsx");
    EXPECT_EQ(Folders.GetFullDBPath(dbRekeningOverzicht, vme.get(), year),
              assoc + "/20250701-20260630/DB_RekeningOverzicht_2025070120260630.xlsx");
    EXPECT_EQ(Folders.GetFullDBPath(dbBetalingsOverzicht, vme.get(), year),
              assoc + "/20250701-20260630/DB_BetalingsOverzicht_2025070120260630.xlsx");
    // A workbook that belongs to a year has no path without one, and the result is an empty
    // string. DBPath takes the active year, and adding a year does not make it active, so it is
    // empty as well until SetActiveBoekjaar.
    EXPECT_EQ(Folders.GetFullDBPath(dbMaindata, vme.get(), nullptr), "");
    EXPECT_EQ(Folders.DBPath(vme.get()), "");
    vme->SetActiveBoekjaar(year);
    EXPECT_EQ(Folders.DBPath(vme.get()), assoc + "/20250701-20260630");
    // SetNaam accepts this name; the refusal comes when a path is built from it.
    vme->SetNaam("../elders");
    EXPECT_THROW(Folders.GetFullDBPath(dbBoekjaren, vme.get()), EMervaloError);
}

TEST_F(DataFolderTest, CheckDataBaseCreatesFolderAndCopiesOnlyMissingFiles) {
    PutFile(TemplateDir() + "/DB_VME_Template.xlsx", "vme template");
    PutFile(TemplateDir() + "/DB_Leveranciers_Template.xlsx", "suppliers template");
    ASSERT_FALSE(QFileInfo::exists(DBFolder()));
    EXPECT_TRUE(Folders.CheckDataBase());
    EXPECT_EQ(ReadFile(DBFolder() + "/DB_VME.xlsx"), "vme template");
    EXPECT_EQ(ReadFile(DBFolder() + "/DB_Leveranciers.xlsx"), "suppliers template");

    // The second run finds one workbook with real data and one missing. It must copy the missing
    // one and leave the other alone, since copying the template over it would wipe the user's
    // list.
    PutFile(DBFolder() + "/DB_VME.xlsx", "real data");
    QFile::remove(DBFolder() + "/DB_Leveranciers.xlsx");
    EXPECT_TRUE(Folders.CheckDataBase());
    EXPECT_EQ(ReadFile(DBFolder() + "/DB_VME.xlsx"), "real data");
    EXPECT_EQ(ReadFile(DBFolder() + "/DB_Leveranciers.xlsx"), "suppliers template");
    EXPECT_TRUE(Messages.Requests().isEmpty());
}

TEST_F(DataFolderTest, CheckDataBaseNamesAMissingTemplateByItsFullPath) {
    // No template was put in place, so the first copy fails. One message is expected, not one for
    // each workbook.
    EXPECT_FALSE(Folders.CheckDataBase());
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text,
              "Error: " + TemplateDir() + "/DB_VME_Template.xlsx not available in Template Folder");
    EXPECT_FALSE(QFileInfo::exists(DBFolder() + "/DB_VME.xlsx"));
}

TEST_F(DataFolderTest, CheckDataBaseReportsAFolderItCannotMake) {
    // The earlier test shows that a missing database folder is created. Here its parent folders
    // are missing too, and those are not made.
    Config->SetDBFolder(Root() + "/missing/parent/Database");
    EXPECT_FALSE(Folders.CheckDataBase());
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text,
              "Error 001: Database " + Root() + "/missing/parent/Database/ cannot be created + !");
}

TEST_F(DataFolderTest, NewYearFolderGetsItsWorkbooksAndKeepsAnEarlierAttempt) {
    PutFile(TemplateDir() + "/DB_VME_MainData_Template.xlsx", "main");
    PutFile(TemplateDir() + "/DB_RekeningOverzicht_TEMPLATE.xlsx", "accounts");
    PutFile(TemplateDir() + "/DB_BetalingsOverzicht_TEMPLATE.xlsx", "payments");

    // The association's folder does not exist yet. This is reported with a message and a false
    // result, and the folder is not created on the way.
    EXPECT_FALSE(Folders.CreateNewBoekjaarFolder("VME Zonneweg", D(2025, 1, 1), D(2025, 12, 31)));
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text,
              "Error_081: Directory " + DBFolder() + "/VME Zonneweg bestaat niet!");
    EXPECT_EQ(Messages.Requests()[0].Buttons, Btn(mbClose));

    const QString year = DBFolder() + "/VME Zonneweg/20250101-20251231";
    // Putting this file also makes the association's folder, so the next call gets past the check
    // that failed above. It leaves a year folder with content, as an interrupted attempt would.
    PutFile(year + "/left.txt", "earlier attempt");
    ASSERT_TRUE(Folders.CreateNewBoekjaarFolder("VME Zonneweg", D(2025, 1, 1), D(2025, 12, 31)));
    EXPECT_EQ(ReadFile(year + "/DB_MainData_2025010120251231.xlsx"), "main");
    EXPECT_EQ(ReadFile(year + "/DB_RekeningOverzicht_2025010120251231.xlsx"), "accounts");
    EXPECT_EQ(ReadFile(year + "/DB_BetalingsOverzicht_2025010120251231.xlsx"), "payments");
    // The year's workbooks are the user's alone, like every other file of the program.
    for (const char* file :
         {"/DB_MainData_2025010120251231.xlsx", "/DB_RekeningOverzicht_2025010120251231.xlsx",
          "/DB_BetalingsOverzicht_2025010120251231.xlsx"}) {
        EXPECT_EQ(QFileInfo(year + file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                  QFileDevice::Permissions())
            << file;
    }
    EXPECT_TRUE(QFileInfo(year + "/Afrekeningen").isDir());
    EXPECT_FALSE(QFileInfo::exists(year + "/left.txt"));

    QStringList subdirs;
    GetSubdirs(DBFolder() + "/VME Zonneweg", subdirs);
    ASSERT_EQ(subdirs.size(), 2);
    EXPECT_EQ(subdirs[0], "20250101-20251231");
    // The earlier folder is renamed, not deleted, and its file is still there. The suffix breaks
    // the yyyymmdd-yyyymmdd shape, so CheckFolderFormat does not accept the old folder as a year.
    EXPECT_TRUE(subdirs[1].startsWith("20250101-20251231_old_"));
    EXPECT_FALSE(CheckFolderFormat(subdirs[1]));
    EXPECT_EQ(ReadFile(DBFolder() + "/VME Zonneweg/" + subdirs[1] + "/left.txt"), "earlier attempt");
}

TEST_F(DataFolderTest, NewYearFolderRaisesWhenATemplateIsMissing) {
    // With the association's folder in place, the missing templates are the first obstacle. That
    // raises an exception, whereas a missing association folder gives a message and false.
    QDir().mkpath(DBFolder() + "/VME Zonneweg");
    EXPECT_THROW(Folders.CreateNewBoekjaarFolder("VME Zonneweg", D(2025, 1, 1), D(2025, 12, 31)),
                 EMervaloError);
    EXPECT_THROW(Folders.CreateNewBoekjaarFolder("..", D(2025, 1, 1), D(2025, 12, 31)), EMervaloError);
    EXPECT_FALSE(QFileInfo::exists(DBFolder() + "/20250101-20251231"));
}

TEST_F(DataFolderTest, RenameFilesReplacesThePartInEveryMatchingName) {
    const QString dir = Root() + "/year";
    PutFile(dir + "/DB_MainData_2025010120251231.xlsx", "main");
    PutFile(dir + "/DB_RekeningOverzicht_2025010120251231.xlsx", "accounts");
    PutFile(dir + "/db_maindata_2025010120251231.bak", "other case");
    PutFile(dir + "/Notes.txt", "untouched");
    // The part replaced is the end date inside the joined dates: 2025010120251231 becomes
    // 2025010120260630. The rest of the name keeps its case, the extension does not matter, and a
    // name without the part stays as it is. Four files afterwards means none was lost or doubled.
    EXPECT_TRUE(RenameFilesInFolder(dir, "20251231", "20260630"));
    EXPECT_EQ(ReadFile(dir + "/DB_MainData_2025010120260630.xlsx"), "main");
    EXPECT_EQ(ReadFile(dir + "/DB_RekeningOverzicht_2025010120260630.xlsx"), "accounts");
    EXPECT_EQ(ReadFile(dir + "/db_maindata_2025010120260630.bak"), "other case");
    EXPECT_EQ(ReadFile(dir + "/Notes.txt"), "untouched");
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 4);
    EXPECT_TRUE(Messages.Requests().isEmpty());
}

TEST_F(DataFolderTest, RenameFilesStopsAtTheFirstFailureWithTheSystemReason) {
    const QString dir = Root() + "/year";
    PutFile(dir + "/A_2025.xlsx", "a");
    QDir().mkpath(dir + "/A_2026.xlsx/blocker"); // a non-empty folder cannot be replaced by a file
    EXPECT_FALSE(RenameFilesInFolder(dir, "2025", "2026"));
    ASSERT_EQ(Messages.Requests().size(), 1);
    // The text includes the system's own reason; 21 is the Linux error number for a target that is
    // a directory. The source file must keep its name and content.
    EXPECT_EQ(Messages.Requests()[0].Text, "Het bestand " + dir +
                                               "/A_2025.xlsx kan niet worden hernoemd naar " + dir +
                                               "/A_2026.xlsx.\nTechnische reden: Is a directory (21)")
        << Messages.Requests()[0].Text.toStdString();
    EXPECT_EQ(Messages.Requests()[0].Kind, mtError);
    EXPECT_EQ(ReadFile(dir + "/A_2025.xlsx"), "a");
}

TEST_F(DataFolderTest, TemporaryNamesSkipLockedFilesAndReuseFreeOnes) {
    const QString plain = TempDir() + "/Mervalo_Temp.xlsx";
    const QString one = TempDir() + "/Mervalo_Temp1.xlsx";
    PutFile(plain, "held");
    PutFile(one, "held");
    // The lock test is passed in, so the search can be tried without another program holding
    // files. The plain name comes first, then 1, then 2.
    const auto locked = [&](const QString& AName) { return AName == plain || AName == one; };
    EXPECT_EQ(ChooseTempFileName(TempDir(), 0, locked), TempDir() + "/Mervalo_Temp2.xlsx");
    EXPECT_TRUE(QFileInfo::exists(plain));

    // An unlocked copy made a moment ago may be another program's claim; an old one is reused.
    QFile::remove(TempDir() + "/Mervalo_Temp2.xlsx");
    const auto unlocked = [](const QString&) { return false; };
    EXPECT_EQ(ChooseTempFileName(TempDir(), 0, unlocked), TempDir() + "/Mervalo_Temp2.xlsx");
    {
        // Setting the file time needs an open file, and the block closes it again before the next
        // search. An hour's age is enough for the copy to count as old.
        QFile old(plain);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(ChooseTempFileName(TempDir(), 0, unlocked), plain);
    EXPECT_EQ(QFileInfo(plain).size(), 0) << "an unlocked old copy is deleted";

    EXPECT_EQ(ChooseTempFileName(TempDir(), 1, locked), TempDir() + "/GridData_Temp.xlsx");
    EXPECT_EQ(TempFileBaseName(7), "TempFile");
    // Index 0 gives the name without a number, so this fills TempFile.xlsx and TempFile1.xlsx up
    // to TempFile99.xlsx. With each of them held the search gives up and returns an empty name,
    // which a caller has to check for.
    for (int i = 0; i < 100; ++i)
        PutFile(TempDir() + "/TempFile" + (i ? QString::number(i) : QString()) + ".xlsx", "held");
    EXPECT_EQ(ChooseTempFileName(TempDir(), 2, [](const QString&) { return true; }), "");
}
