/*
 * Runs the functions that create, rename and remove an association's folder against a real
 * temporary directory. SetUp lays out a small database with a list file and puts a template beside
 * it. The tests then compare the returned value, the folders on disk and the boxes the scripted
 * message service recorded, where a refusal returns false and raises a box. The directory goes
 * away with the fixture, so no test meets another's folders.
 */
#include "GTestQt.h"
#include "Unit_MessageService.h"
#include "Unit_VMEFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
class VMEFolders : public ::testing::Test {
protected:
    // Removed is named but not made, so a test can see whether a function made it.
    void SetUp() override {
        DB = Temp.filePath(QStringLiteral("Database"));
        Removed = Temp.filePath(QStringLiteral("Removed"));
        Template = Temp.filePath(QStringLiteral("DB_Boekjaren_TEMPLATE.xlsx"));
        QDir().mkpath(DB);
        Write(Template, "template");
        Write(DB + QStringLiteral("/DB_VME.xlsx"), "list");
    }
    static void Write(const QString& APath, const char* AText) {
        QFile file(APath);
        file.open(QIODevice::WriteOnly);
        file.write(AText);
    }
    // Empty when no box was shown, because last() must not be called on an empty list.
    QString LastBox() const {
        return Messages.Requests().isEmpty() ? QString() : Messages.Requests().last().Text;
    }
    QTemporaryDir Temp;
    QString DB, Removed, Template;
    TScriptedMessageService Messages;
};

TEST_F(VMEFolders, NamesThatAreNoFolderNameTouchNothing) {
    for (const char* name : {".", "..", "a/b", "../Database", "Naam.", " "}) {
        SCOPED_TRACE(name);
        Messages.Clear();
        EXPECT_FALSE(CreateVMEFolder(DB, QString::fromUtf8(name), Template));
        EXPECT_FALSE(
            MoveVMEFolderToRemoved(DB, Removed, QString::fromUtf8(name), QDateTime::currentDateTime()));
        // One box from each of the two calls; the clearing above keeps earlier names out of the
        // count.
        EXPECT_EQ(Messages.Requests().size(), 2);
    }
    // The database is untouched and nothing was made next to it.
    EXPECT_TRUE(QFile::exists(DB + QStringLiteral("/DB_VME.xlsx")));
    EXPECT_EQ(QDir(Temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"Database"}));
}

TEST_F(VMEFolders, ANewAssociationGetsItsFolderButNeverOverAnExistingOne) {
    ASSERT_TRUE(CreateVMEFolder(DB, QStringLiteral("Residentie"), Template));
    EXPECT_TRUE(QFile::exists(DB + QStringLiteral("/Residentie/DB_Boekjaren.xlsx")));

    // An orphan folder (no association uses it) may hold data: refused, kept as it is.
    QDir().mkpath(DB + QStringLiteral("/Wees"));
    Write(DB + QStringLiteral("/Wees/notes.txt"), "keep");
    EXPECT_FALSE(CreateVMEFolder(DB, QStringLiteral("Wees"), Template));
    EXPECT_EQ(LastBox(), QStringLiteral("Error: VME Wees bestaat reeds!"));
    EXPECT_TRUE(QFile::exists(DB + QStringLiteral("/Wees/notes.txt")));

    EXPECT_FALSE(
        CreateVMEFolder(DB, QStringLiteral("Zonder"), Temp.filePath(QStringLiteral("missing.xlsx"))));
    // Only the fixed parts are compared, since the paths in the text differ with each temporary
    // directory.
    EXPECT_TRUE(LastBox().startsWith(QStringLiteral("Error: ")));
    EXPECT_TRUE(LastBox().contains(QStringLiteral(" cannot be copied to ")));
}

TEST_F(VMEFolders, Renames) {
    QDir().mkpath(DB + QStringLiteral("/Residentie"));
    QDir().mkpath(DB + QStringLiteral("/Bezet"));
    struct TCase {
        const char* From;
        const char* To;
        bool Ok;
        const char* Box;     // start of the error box
        const char* Present; // folder there afterwards
    };
    // The rows depend on their order, each starting from the folders the one before left. Row two
    // changes only the case of the letters and must not be refused as a name already in use; row
    // three meets the folder Bezet, and row four names a source that does not exist.
    const TCase cases[] = {
        {"Residentie", "Residentie Zuid", true, "", "Residentie Zuid"},
        {"Residentie Zuid", "RESIDENTIE ZUID", true, "", "RESIDENTIE ZUID"},
        {"RESIDENTIE ZUID", "Bezet", false, "Error: Invalid VME Name - Path ", "RESIDENTIE ZUID"},
        {"Weg", "Ergens", false, "Error: Path ", "RESIDENTIE ZUID"},
        {"RESIDENTIE ZUID", "..", false, "Error: \"..\"", "RESIDENTIE ZUID"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.To);
        Messages.Clear();
        EXPECT_EQ(RenameVMEFolder(DB, QString::fromUtf8(c.From), QString::fromUtf8(c.To)), c.Ok);
        // An empty Box stands for a rename that shows nothing.
        if (*c.Box) {
            EXPECT_TRUE(LastBox().startsWith(QString::fromUtf8(c.Box))) << LastBox().toStdString();
        } else {
            EXPECT_TRUE(Messages.Requests().isEmpty());
        }
        EXPECT_TRUE(QDir(DB).exists(QString::fromUtf8(c.Present)));
    }
    EXPECT_FALSE(QDir(DB).exists(QStringLiteral("Residentie Zuid")));
}

TEST_F(VMEFolders, RemovalMovesTheFolderUnderATimeStamp) {
    QDir().mkpath(DB + QStringLiteral("/Residentie"));
    const QDateTime when(QDate(2026, 5, 21), QTime(14, 5, 9, 123));
    EXPECT_EQ(RemovedVMEFolderName(when, QStringLiteral("Residentie")),
              QStringLiteral("20260521-14h05m09s[123]_Residentie"));
    // The milliseconds are padded to two digits and not cut: 7 becomes 07 and 123 stays 123.
    EXPECT_EQ(RemovedVMEFolderName(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 7)), QStringLiteral("X")),
              QStringLiteral("20260102-03h04m05s[07]_X"));
    ASSERT_TRUE(MoveVMEFolderToRemoved(DB, Removed, QStringLiteral("Residentie"), when));
    EXPECT_FALSE(QDir(DB).exists(QStringLiteral("Residentie")));
    EXPECT_TRUE(QDir(Removed).exists(QStringLiteral("20260521-14h05m09s[123]_Residentie")));
    // No folder: nothing to move.
    EXPECT_TRUE(MoveVMEFolderToRemoved(DB, Removed, QStringLiteral("Residentie"), when));
}
} // namespace
