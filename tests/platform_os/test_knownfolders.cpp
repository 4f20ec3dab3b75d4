/*
 * Checks how the program's folders follow from environment variables and the program's own
 * location, and how IsInFolder compares paths. FromEnvironment receives its variables as an
 * argument, so the tests describe a whole system without touching the process's own environment.
 * The link test works on real folders in a temporary directory, and the last test asks the running
 * system.
 */
#include "GTestQt.h"
#include "Unit_KnownFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
// Starts from an empty environment, so a variable that is not listed counts as unset.
QProcessEnvironment Env(std::initializer_list<std::pair<const char*, const char*>> AVars) {
    QProcessEnvironment env;
    for (const auto& [name, value] : AVars)
        env.insert(name, value);
    return env;
}
} // namespace

TEST(KnownFolders, LinuxPlacesAndTheirOverrides) {
    const TKnownFolders plain = TKnownFolders::FromEnvironment(Env({{"HOME", "/home/an/"}}), "/opt/Mervalo/");
    EXPECT_EQ(plain.ProgramDir, "/opt/Mervalo");
    // Without an override this is the parent of the program folder: /opt/Mervalo/ loses its
    // closing slash and gives /opt.
    EXPECT_EQ(plain.ProgramFiles, "/opt");
    EXPECT_EQ(plain.CommonAppData, "/var/opt");
    EXPECT_EQ(plain.LocalAppData, "/home/an/.local/share");
    EXPECT_EQ(plain.Temp, "/tmp");

    const TKnownFolders set = TKnownFolders::FromEnvironment(Env({{"HOME", "/home/an"},
                                                                  {"XDG_DATA_HOME", "/data/an/"},
                                                                  {"MERVALO_INSTALL_DIR", "/build/Mervalo"},
                                                                  {"MERVALO_PROGRAM_FILES", "/build"},
                                                                  {"MERVALO_COMMON_APPDATA", "/build/common"},
                                                                  {"TMPDIR", "/t"}}),
                                                             "/build/bin");
    // The override wins over the location passed in, /build/bin.
    EXPECT_EQ(set.ProgramDir, "/build/Mervalo");
    EXPECT_EQ(set.ProgramFiles, "/build");
    EXPECT_EQ(set.CommonAppData, "/build/common");
    EXPECT_EQ(set.LocalAppData, "/data/an");
    EXPECT_EQ(set.Temp, "/t");

    // Relative values are ignored, as the XDG rules say for XDG_DATA_HOME.
    const TKnownFolders relative = TKnownFolders::FromEnvironment(
        Env({{"HOME", "/home/an"}, {"XDG_DATA_HOME", "data"}, {"MERVALO_PROGRAM_FILES", "opt"}}), "/opt/M");
    EXPECT_EQ(relative.LocalAppData, "/home/an/.local/share");
    // The relative value opt is dropped, so the parent of /opt/M is used again.
    EXPECT_EQ(relative.ProgramFiles, "/opt");
}

TEST(KnownFolders, InFolderStopsAtFolderBoundariesAndFollowsLinks) {
    struct Case {
        const char* path;
        const char* folder;
        // Inside means strictly below: a folder is not in itself, and an empty folder name
        // contains nothing. /optional shares only its first letters with /opt, so comparing bare
        // prefixes would go wrong. Case counts.
        bool inside;
    } cases[] = {{"/opt/Mervalo", "/opt", true},       {"/opt/Mervalo", "/opt/", true},
                 {"/optional/Mervalo", "/opt", false}, {"/opt", "/opt", false},
                 {"/opt/Mervalo", "", false},          {"/OPT/Mervalo", "/opt", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsInFolder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("real/share/Mervalo"));
    // home points to real, so home/share and real/share are one folder under two spellings;
    // comparing the text alone would miss that.
    ASSERT_TRUE(QFile::link(dir.filePath("real"), dir.filePath("home")));
    EXPECT_TRUE(IsInFolder(dir.filePath("real/share/Mervalo"), dir.filePath("home/share")));
    EXPECT_FALSE(IsInFolder(dir.filePath("real/share/Mervalo"), dir.filePath("home/other")));
}

TEST(KnownFolders, UserNameAndProgramFolder) {
    EXPECT_FALSE(GetLocalUserName().isEmpty());
    // Looks for the test program by its file name, so renaming that target breaks this check.
    EXPECT_TRUE(QDir(GetProgramFileFolder()).exists("test_platform_os"));
}
