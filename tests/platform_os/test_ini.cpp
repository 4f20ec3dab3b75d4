/*
 * Checks TIniFile against real files in a temporary folder, and the helpers that make private
 * folders and files. The tests put raw bytes on disk, read or write through TIniFile, and then
 * compare values, raw contents and permissions. Together they fix the reading rules, the one-line
 * edits that leave the rest of a file alone, and the refusal of writes that would not read back
 * the same.
 */
#include "GTestQt.h"
#include "Unit_Errors.h"
#include "Unit_IniFile.h"
#include "Unit_PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {
class IniTest : public ::testing::Test {
protected:
    QString Path() const { return FDir.filePath("Mervalo.ini"); }
    // Replaces the whole file; the QFile closes at the end of the method, so the bytes are on disk
    // before a TIniFile opens it. A failed ASSERT leaves only this method, not the test that
    // called it.
    void Put(const QByteArray& AData) {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AData);
    }
    // A file that cannot be opened gives the same empty result as an empty file.
    QByteArray Contents() const {
        QFile f(Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir FDir;
};

// Writes no byte order mark, so a caller that wants one puts it in front.
QByteArray Utf16(const QString& AText) {
    return QStringEncoder(QStringEncoder::Utf16LE)(AText);
}

// Qt reports the owner's rights and those of the current user separately, so both sets are needed
// for an exact match. Equality also rules out any right for the group or others.
constexpr QFile::Permissions cOwnerRW =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
} // namespace

TEST_F(IniTest, ReadsAsPrivateProfileFiles) {
    Put("; made by hand\r\n"
        "  [ general ]  \r\n"
        "ShowVMEs@Startup = 0 \r\n"
        "DefaultVME=12\r\n"
        "defaultvme=99\r\n"
        "; DefaultVME=5\r\n"
        "no equals sign here\r\n"
        "[MailSettings]\r\n"
        "UseTLS/SSL=0\r\n"
        "SenderName=\"  Syndicus, Kantoor  \"\r\n"
        "Signature='quoted'\r\n"
        "Half=\"open\r\n"
        "Formula=a=b;c\r\n"
        "Empty=\r\n"
        "[General]\r\n"
        "Second=ignored, the first section of a name wins\r\n");
    const TIniFile ini(Path());
    EXPECT_TRUE(ini.SectionExists("GENERAL"));
    EXPECT_FALSE(ini.SectionExists("Bestanden"));
    EXPECT_FALSE(ini.ReadBool("General", "showvmes@startup", true));
    // Names ignore case and the first key wins, so defaultvme=99 further down has no effect.
    EXPECT_EQ(ini.ReadInteger("General", "DefaultVME", 0), 12);
    EXPECT_EQ(ini.ReadString("General", "Second", "absent"), "absent");
    EXPECT_EQ(ini.ReadString("General", "no equals sign here", "absent"), "absent");
    EXPECT_FALSE(ini.ReadBool("mailsettings", "UseTLS/SSL", true));
    EXPECT_EQ(ini.ReadString("MailSettings", "SenderName", ""), "  Syndicus, Kantoor  ");
    EXPECT_EQ(ini.ReadString("MailSettings", "Signature", ""), "quoted");
    // Quotes come off only as a matching pair; a lone opening quote belongs to the value.
    EXPECT_EQ(ini.ReadString("MailSettings", "Half", ""), "\"open");
    // The first equals sign splits the line; later ones, and a semicolon inside the value, are
    // kept.
    EXPECT_EQ(ini.ReadString("MailSettings", "Formula", ""), "a=b;c");
    EXPECT_TRUE(ini.ValueExists("MailSettings", "Empty"));
    // A key with nothing after the equals sign exists, so the default is not used.
    EXPECT_EQ(ini.ReadString("MailSettings", "Empty", "default"), "");
    EXPECT_EQ(ini.ReadString("Nowhere", "Key", "default"), "default");
}

TEST_F(IniTest, NumbersAndBooleansFallBackToTheDefault) {
    Put("[S]\nA=abc\nB=12x\nC=-7\nD=2\nE=\nF=99999999999\n");
    const TIniFile ini(Path());
    struct Case {
        const char* key;
        // A number must fill the whole value and fit an int: 12x and 99999999999 both give the
        // default 5.
        int integer;
        bool boolean;
    } cases[] = {{"A", 5, true}, {"B", 5, true}, {"C", -7, true},     {"D", 2, true},
                 {"E", 5, true}, {"F", 5, true}, {"Missing", 5, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadInteger("S", c.key, 5), c.integer) << c.key;
        EXPECT_EQ(ini.ReadBool("S", c.key, true), c.boolean) << c.key;
    }
    // With true as the default, the table cannot tell whether abc was read as true; a default of
    // false shows that it was not.
    EXPECT_FALSE(ini.ReadBool("S", "A", false));
}

TEST_F(IniTest, WritesChangeOneLineAndKeepTheRest) {
    Put("; comment\r\n[General]\r\nshowvmes@startup=1\r\nOther = "
        "x\r\n\r\n[Bestanden]\r\nOUT_Folder=/tmp\r\n");
    TIniFile ini(Path());
    // The key is found despite its other case, and its line is rewritten with the caller's
    // spelling.
    ini.WriteBool("General", "ShowVMEs@Startup", false);
    // A new key goes after the last line of its section, before the blank line that separates it
    // from [Bestanden].
    ini.WriteInteger("General", "DefaultVME", 3);
    ini.WriteString("MailSettings", "UseTLS/SSL", "1");
    // Reading trims spaces and removes a pair of quotes, so a value with outer spaces or quotes is
    // wrapped in double quotes. Inner quotes stay as they are, because only the outer pair comes
    // off.
    ini.WriteString("MailSettings", "Signature", " spaced, with \"quotes\" ");
    ini.WriteString("MailSettings", "Quoted", "'x'");
    EXPECT_EQ(Contents(), "; comment\r\n[General]\r\nShowVMEs@Startup=0\r\nOther = x\r\nDefaultVME=3\r\n\r\n"
                          "[Bestanden]\r\nOUT_Folder=/tmp\r\n\r\n[MailSettings]\r\nUseTLS/SSL=1\r\n"
                          "Signature=\" spaced, with \"quotes\" \"\r\nQuoted=\"'x'\"\r\n");
    // A second object reads from disk, so these checks do not rest on what the writing object
    // remembers.
    const TIniFile back(Path());
    EXPECT_EQ(back.ReadString("MailSettings", "Signature", ""), " spaced, with \"quotes\" ");
    EXPECT_EQ(back.ReadString("MailSettings", "Quoted", ""), "'x'");
    EXPECT_EQ(back.ReadInteger("General", "DefaultVME", 0), 3);
    EXPECT_EQ(QFileInfo(Path()).permissions(), cOwnerRW);
}

TEST_F(IniTest, NewFileAndRefusedWrites) {
    TIniFile ini(Path());
    ini.WriteString("General", "DefaultVME", "0");
    EXPECT_EQ(Contents(), "[General]\nDefaultVME=0\n");
    EXPECT_EQ(QFileInfo(Path()).permissions(), cOwnerRW);

    // Each of these would read back differently: a line break ends the value, A=B splits into key
    // A, a leading space is trimmed, a bracket closes the section name early and a semicolon
    // starts a comment. Empty names are refused too. The first entry spells out std::tuple because
    // the element type is deduced from it.
    for (auto [section, key, value] : {std::tuple{"General", "Key", "two\nlines"},
                                       {"General", "A=B", "x"},
                                       {"General", " Key", "x"},
                                       {"Gen]", "Key", "x"},
                                       {"General", ";Key", "x"},
                                       {"", "Key", "x"},
                                       {"General", "", "x"}})
        EXPECT_THROW(ini.WriteString(section, key, value), EMervaloError) << key;
    EXPECT_EQ(Contents(), "[General]\nDefaultVME=0\n");

    // A file that cannot be written raises and the object keeps what the file holds.
    TIniFile lost(FDir.filePath("missing/Mervalo.ini"));
    // The message itself is compared, which EXPECT_THROW alone cannot do.
    try {
        lost.WriteString("General", "DefaultVME", "1");
        FAIL() << "write into a missing folder succeeded";
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(),
                  "Het bestand " + FDir.filePath("missing/Mervalo.ini") +
                      " kan niet worden geschreven.\nTechnische reden: No such file or directory");
    }
    EXPECT_FALSE(lost.ValueExists("General", "DefaultVME"));

    // What stands where the file should be but cannot be read is never replaced.
    ASSERT_TRUE(QDir(FDir.path()).mkdir("Unreadable.ini"));
    // A folder under the file's name cannot be read as a file, even by root, whom permission bits
    // would not stop. Opening it raises nothing and reads give the default; only the write raises.
    TIniFile unreadable(FDir.filePath("Unreadable.ini"));
    EXPECT_EQ(unreadable.ReadString("General", "DefaultVME", "default"), "default");
    EXPECT_THROW(unreadable.WriteString("General", "DefaultVME", "1"), EMervaloError);
    EXPECT_TRUE(QFileInfo(FDir.filePath("Unreadable.ini")).isDir());
}

TEST_F(IniTest, ReadsFilesInEveryEncodingWindowsWrites) {
    const QString name = QString::fromUtf8("Zoë €");
    struct Case {
        const char* label;
        // Held as QByteArray because UTF-16 text contains zero bytes, at which a plain C string
        // would end. In the cp1252 row, EB followed by a space is not valid UTF-8, which tells the
        // two encodings apart.
        QByteArray bytes;
    } cases[] = {
        {"utf-8", QByteArray("[A]\nK=") + name.toUtf8()},
        {"utf-8 bom", QByteArray("\xEF\xBB\xBF[A]\nK=") + name.toUtf8()},
        {"cp1252", QByteArray("[A]\nK=Zo\xEB \x80")},
        {"utf-16le bom", QByteArray("\xFF\xFE") + Utf16("[A]\r\nK=" + name)},
    };
    for (const Case& c : cases) {
        Put(c.bytes);
        EXPECT_EQ(TIniFile(Path()).ReadString("A", "K", ""), name) << c.label;
    }
}

TEST(PrivateFolder, MadeOwnerOnlyWithItsParents) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("a/b/Mervalo");
    EXPECT_TRUE(ForcePrivateFolder(folder));
    EXPECT_EQ(QFileInfo(folder).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    // A folder that already exists counts as success, so the call can be repeated.
    EXPECT_TRUE(ForcePrivateFolder(folder));
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file stands where the parent folder should be, so nothing can be made below it.
    EXPECT_FALSE(ForcePrivateFolder(dir.filePath("file/sub")));
    WritePrivateFile(folder + "/x", "data");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"x"}); // no temporary left behind
}
