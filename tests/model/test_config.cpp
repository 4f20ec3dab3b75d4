/*
 * Tests the settings object TConfig against real files in a temporary folder: where its folders
 * lie, how settings go to Mervalo.ini and come back, how the mail password is stored with the help
 * of the key in Mervalo.key, and how the syndicus' details reach a supplier record. Constructing a
 * TConfig is what reads the files, so the round-trip tests set values on one object, call
 * WriteConfigToIniFile and build a second object from the same folders. PutIni and Read go around
 * TConfig to the files themselves. TFakeHost answers the questions TConfig puts to the rest of the
 * program: the supplier record and the active association.
 */
#include "GTestQt.h"
#include "Unit_Config.h"
#include "Unit_Cryptography.h"
#include "Unit_Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <array>

namespace {

// A supplier record as the suppliers register keeps them: its property accessors
// implement the settings' interface.
class TFakeSupplier : public ISyndicusRecord {
    MV_PROPERTY(QString, FNaam, Naam)
    MV_PROPERTY(QString, FZaakvoerder, Zaakvoerder)
    MV_PROPERTY(QString, FStraat, Straat)
    MV_PROPERTY(QString, FNr, Nr)
    MV_PROPERTY(QString, FPostCode, PostCode)
    MV_PROPERTY(QString, FWoonplaats, Woonplaats)
    MV_PROPERTY(QString, FURL, URL)
public:
    QString ShortRef;
    // Slots 0 to 5; at() throws for an index outside them, so a wrong index ends the test instead
    // of touching other memory. The settings use slots 1 and 2.
    std::array<QString, 6> Tel, Info, Mail;
    QString TelNummer(int I) const override { return Tel.at(I); }
    void SetTelNummer(int I, const QString& V) override { Tel.at(I) = V; }
    QString TelInfo(int I) const override { return Info.at(I); }
    void SetTelInfo(int I, const QString& V) override { Info.at(I) = V; }
    QString MailAddress(int I) const override { return Mail.at(I); }
    void SetMailAddress(int I, const QString& V) override { Mail.at(I) = V; }
};

// Owns the supplier record and hands out raw pointers to it. The tests declare the host before the
// config that uses it, so it is destroyed after that config.
class TFakeHost : public IConfigHost {
public:
    std::unique_ptr<TFakeSupplier> Syndicus;
    // Lets a test tell an update of the existing supplier from the making of a second one.
    int Added = 0;
    QString Active;
    // Gives null as long as no record has been made, which is how the config learns that it has to
    // add one.
    ISyndicusRecord* FindSyndicusSupplier() override { return Syndicus.get(); }
    ISyndicusRecord* AddSyndicusSupplier() override {
        ++Added;
        // Replaces any record already held, which would leave pointers to the old one dangling.
        Syndicus = std::make_unique<TFakeSupplier>();
        Syndicus->ShortRef = cSyndicusShortRef;
        return Syndicus.get();
    }
    QString ActiveVMEName() const override { return Active; }
};

// A machine in a temporary folder: program files, common data and one user's home.
class ConfigTest : public ::testing::Test {
protected:
    ConfigTest() { Folders = FoldersFor("Mervalo Pro"); }

    // AHome chooses the user: another home means other settings and another key, with the same
    // program and common data folders.
    TKnownFolders FoldersFor(const QString& AInstallName, const QString& AHome = "home") const {
        TKnownFolders f;
        f.ProgramFiles = FRoot.filePath("opt");
        f.CommonAppData = FRoot.filePath("var/opt");
        f.LocalAppData = FRoot.filePath(AHome + "/.local/share");
        f.Temp = FRoot.filePath("tmp");
        // The name of the installation folder decides the name of the data and settings folders as
        // well, so tests vary it through AInstallName.
        f.ProgramDir = f.ProgramFiles + "/" + AInstallName;
        return f;
    }
    QString Root() const { return FRoot.path(); }
    QString ConfigDir(const QString& AHome = "home") const {
        return FRoot.filePath(AHome + "/.local/share/Mervalo Pro");
    }
    // ASSERT_TRUE needs a function that returns void. When it fails, it leaves only this helper;
    // the calling test records the failure and runs on.
    void PutIni(const QByteArray& AText, const QString& AHome = "home") const {
        QDir().mkpath(ConfigDir(AHome));
        QFile f(ConfigDir(AHome) + "/Mervalo.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AText);
    }
    // A file that cannot be opened reads as empty, so a missing file shows up as a failed
    // comparison of contents.
    QByteArray Read(const QString& APath) const {
        QFile f(APath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Removed with all it holds when the fixture is destroyed. As each test gets its own fixture,
    // none sees the files of another.
    QTemporaryDir FRoot;
    TKnownFolders Folders;
};

// An empty result means that start-up succeeded. Exceptions other than EMervaloError are not
// caught here and reach the test.
QString ErrorOf(const TKnownFolders& AFolders) {
    try {
        TConfig config(AFolders);
        return QString();
    } catch (const EMervaloError& e) {
        return e.Message();
    }
}

} // namespace

TEST_F(ConfigTest, LayoutFollowsWhereTheProgramLies) {
    const TConfig config(Folders);
    // An installation under the program files is shared: its data goes to the common folder, while
    // settings and output stay with the user.
    const QString common = Root() + "/var/opt/Mervalo Pro";
    EXPECT_EQ(config.InstallDir(), Root() + "/opt/Mervalo Pro");
    EXPECT_EQ(config.DataDir(), common);
    EXPECT_EQ(config.ConfigDir(), ConfigDir());
    EXPECT_FALSE(config.LocalInstall());
    EXPECT_EQ(config.TemplateDir(), common + "/Templates");
    EXPECT_EQ(config.repositoryDir(), common + "/Repository");
    EXPECT_EQ(config.RemovedVMEDir(), common + "/Removed");
    EXPECT_EQ(config.DBFolder(), common + "/Database");
    EXPECT_EQ(config.OutputFolder(), ConfigDir() + "/OUT");
    EXPECT_EQ(const_cast<TConfig&>(config).IniFile().FileName(), ConfigDir() + "/Mervalo.ini");
    EXPECT_FALSE(QFileInfo::exists(common)); // no data folder is made

    TKnownFolders local = Folders;
    // A program folder below the user's own data folder makes it a local install, in which
    // program, data and settings share one folder. The slash at the end must not survive in the
    // paths.
    local.ProgramDir = local.LocalAppData + "/MervaloTest/";
    const TConfig user(local);
    EXPECT_TRUE(user.LocalInstall());
    EXPECT_EQ(user.InstallDir(), local.LocalAppData + "/MervaloTest");
    EXPECT_EQ(user.DataDir(), local.LocalAppData + "/MervaloTest");
    EXPECT_EQ(user.ConfigDir(), local.LocalAppData + "/MervaloTest");
}

TEST_F(ConfigTest, BuildTreeRunsAsALocalInstall) {
    // A build tree names a folder under its own user data folder as its installation.
    QProcessEnvironment env;
    env.insert("HOME", Root() + "/home");
    env.insert("XDG_DATA_HOME", Root() + "/run");
    // The override takes the place of the program's own folder. It lies below XDG_DATA_HOME, so
    // the rule for a local install applies to it.
    env.insert("MERVALO_INSTALL_DIR", Root() + "/run/Mervalo");
    const TConfig config(TKnownFolders::FromEnvironment(env, "/src/build/bin"));
    EXPECT_TRUE(config.LocalInstall());
    EXPECT_EQ(config.DataDir(), Root() + "/run/Mervalo");
    EXPECT_EQ(config.ConfigDir(), Root() + "/run/Mervalo");
    EXPECT_EQ(config.TemplateDir(), Root() + "/run/Mervalo/Templates");
    // Without the override the build folder "bin" is no installation.
    env.remove("MERVALO_INSTALL_DIR");
    EXPECT_EQ(ErrorOf(TKnownFolders::FromEnvironment(env, "/src/build/bin")),
              "Error 180: Invalid Directory Name bin!");
}

TEST_F(ConfigTest, BadInstallationPathsRaiseTheirErrors) {
    // Error 180 is about the last folder's name: it has to start with "Mervalo", capital included.
    // Error 181 means that the name is right but the folder lies under none of the known ones;
    // "/optional" begins with the letters of "/opt", so whole folder names must be compared and
    // not just text. Error 179 is for a relative path or the bare root.
    struct Case {
        QString programDir;
        QString error;
    } cases[] = {
        {Folders.ProgramFiles + "/Tools", "Error 180: Invalid Directory Name Tools!"},
        {Folders.ProgramFiles + "/mervalo", "Error 180: Invalid Directory Name mervalo!"},
        {Root() + "/elsewhere/Mervalo",
         "Error 181: Installation Path Undefined " + Root() + "/elsewhere/Mervalo!"},
        {Root() + "/optional/Mervalo",
         "Error 181: Installation Path Undefined " + Root() + "/optional/Mervalo!"},
        {"relative/Mervalo", "Error 179: Invalid Installation Path relative/Mervalo!"},
        {"/", "Error 179: Invalid Installation Path /!"},
    };
    for (const Case& c : cases) {
        TKnownFolders f = Folders;
        f.ProgramDir = c.programDir;
        EXPECT_EQ(ErrorOf(f), c.error);
    }
    // A known folder the system cannot name holds nothing.
    TKnownFolders unnamed = Folders;
    // The same program folder was accepted with this name filled in. An empty known folder must
    // not count as the start of every path.
    unnamed.ProgramFiles.clear();
    EXPECT_TRUE(ErrorOf(unnamed).startsWith("Error 181: "));
}

TEST_F(ConfigTest, MissingOrEmptyOrForeignFileGivesTheDefaults) {
    for (const QByteArray& text :
         {QByteArray(), QByteArray(""), QByteArray("[Other]\nShowVMEs@Startup=0\n")}) {
        // A null array stands for no file at all, an empty one for an empty file. The null case
        // has to come first, because PutIni leaves a file behind for the rounds after it. The
        // third text has a known key under an unknown section, where its 0 must not switch the
        // setting off.
        if (!text.isNull()) PutIni(text);
        const TConfig config(Folders);
        EXPECT_TRUE(config.ToonVMEAtStartup());
        EXPECT_EQ(config.DefaultVME(), 0);
        EXPECT_EQ(config.OutputFolder(), ConfigDir() + "/OUT");
        EXPECT_EQ(config.DBFolder(), config.DataDir() + "/Database");
        // Tells the default folder apart from one that was set, which the path alone does not
        // show.
        EXPECT_FALSE(config.DBFolderFromSettings());
        EXPECT_EQ(config.Mail_SMTPServer(), "");
        EXPECT_EQ(config.Mail_SMTPPort(), 587);
        EXPECT_TRUE(config.Mail_UseTLS());
        EXPECT_EQ(config.Mail_SenderName(), "Syndicus");
        EXPECT_EQ(config.Mail_SenderMailAddress(), "");
        EXPECT_EQ(config.Mail_SenderMailPWD(), "");
        EXPECT_EQ(config.Mail_Signature(), "");
        EXPECT_EQ(config.GetTempValue(kvDownloadFolder), "");
        EXPECT_EQ(config.DataWorkbookPassword(), DefaultDataWorkbookPassword());
    }
}

TEST_F(ConfigTest, SettingsRoundTripThroughTheFile) {
    {
        TConfig config(Folders);
        config.SetToonVMEAtStartup(false);
        config.SetDefaultVME(7);
        // The values hold what a settings file easily loses: a comma with a space, letters outside
        // ASCII, a carriage return, line breaks and a backslash.
        config.SetOutputFolder("/data/out, docs");
        config.SetDBFolder("/data/db");
        config.SetMail_SMTPServer("smtp.example.be");
        config.SetMail_SMTPPort(465);
        config.SetMail_UseTLS(false);
        config.SetMail_SenderName("Kantoor Peeters");
        config.SetMail_SenderMailAddress("info@example.be");
        config.SetMail_SenderMailPWD(QString::fromUtf8("wächtwoord €"));
        config.SetMail_Signature("Met vriendelijke groeten,\r\n  C:\\Syndicus\nBV");
        config.WriteConfigToIniFile();
    }
    // Compares the bytes of the file and not only what TConfig reads back: a renamed section or
    // key would pass a round trip as long as writer and reader changed together, yet existing
    // files would lose their settings.
    const QByteArray text = Read(ConfigDir() + "/Mervalo.ini");
    const QByteArray password = QString::fromUtf8("wächtwoord €").toUtf8();
    const QByteArray expected = "[General]\nShowVMEs@Startup=0\nDefaultVME=7\n\n"
                                "[Bestanden]\nOUT_Folder=/data/out, docs\nDB_Folder=/data/db\n\n"
                                "[MailSettings]\nSMTPServer=smtp.example.be\nSMTPPort=465\nUseTLS/SSL=0\n"
                                "SenderName=Kantoor Peeters\nMailAddress=info@example.be\nMailPassword=";
    ASSERT_TRUE(text.startsWith(expected)) << text.toStdString();
    // The stored password cannot be written out in advance, so the expected text stops just before
    // it and the rest of that line is taken from the file.
    const QByteArray stored = text.mid(expected.size()).split('\n').first();
    EXPECT_TRUE(text.endsWith("\nSignature=Met vriendelijke groeten,\\n  C:\\\\Syndicus\\nBV\n"));
    EXPECT_FALSE(text.contains("wächtwoord"));
    // Two characters per byte, in padded blocks of 16 bytes. This password takes 15 bytes in
    // UTF-8, so 15 / 16 + 1 = 1 block, or 32 characters; one of exactly 16 bytes would need a
    // second block and 64 characters.
    EXPECT_EQ(stored.size(), 32 * (password.size() / 16 + 1));

    const TConfig back(Folders);
    EXPECT_FALSE(back.ToonVMEAtStartup());
    EXPECT_EQ(back.DefaultVME(), 7);
    EXPECT_EQ(back.OutputFolder(), "/data/out, docs");
    EXPECT_EQ(back.DBFolder(), "/data/db");
    EXPECT_TRUE(back.DBFolderFromSettings());
    EXPECT_EQ(back.Mail_SMTPServer(), "smtp.example.be");
    EXPECT_EQ(back.Mail_SMTPPort(), 465);
    EXPECT_FALSE(back.Mail_UseTLS());
    EXPECT_EQ(back.Mail_SenderName(), "Kantoor Peeters");
    EXPECT_EQ(back.Mail_SenderMailAddress(), "info@example.be");
    EXPECT_EQ(back.Mail_SenderMailPWD(), QString::fromUtf8("wächtwoord €"));
    // The "\r\n" comes back as "\n": the file keeps the fact that a line ends, not how it was
    // ended.
    EXPECT_EQ(back.Mail_Signature(), "Met vriendelijke groeten,\n  C:\\Syndicus\nBV");
}

TEST_F(ConfigTest, ClearedPasswordRemovesTheStoredOne) {
    {
        TConfig config(Folders);
        config.SetMail_SenderMailPWD("geheim");
        config.WriteConfigToIniFile();
    }
    TConfig config(Folders);
    // Makes sure that a password was really stored, otherwise clearing it would prove nothing.
    ASSERT_EQ(config.Mail_SenderMailPWD(), "geheim");
    config.SetMail_SenderMailPWD("");
    config.WriteConfigToIniFile();
    EXPECT_TRUE(Read(ConfigDir() + "/Mervalo.ini").contains("\nMailPassword=\n"));
    EXPECT_EQ(TConfig(Folders).Mail_SenderMailPWD(), "");
}

TEST_F(ConfigTest, KeyStoreIsMadeOnceAndKeptPrivate) {
    const QString store = ConfigDir() + "/Mervalo.key";
    { TConfig config(Folders); }
    const QByteArray key = Read(store);
    // 32 bytes as 64 hex digits, plus the line break at the end.
    ASSERT_EQ(key.size(), 65);
    EXPECT_EQ(QByteArray::fromHex(key.trimmed()).size(), 32);
    // Qt reports the rights of the owner and those of the current user separately. The test runs
    // as the owner, so both pairs are set and group and others have none.
    EXPECT_EQ(QFileInfo(store).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(QFileInfo(ConfigDir()).permissions() & (QFile::ReadOther | QFile::ReadGroup | QFile::ExeOther),
              0);
    { TConfig config(Folders); }
    // A second start must keep the key, since a new one would make the stored passwords
    // unreadable.
    EXPECT_EQ(Read(store), key);

    // A store holding no key is replaced; a loosened mode is tightened.
    QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    { TConfig config(Folders); }
    EXPECT_EQ(QFileInfo(store).permissions() & QFile::ReadOther, 0);
    // Opening for writing empties the file, so "damaged" is all the store then holds.
    QFile f(store);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("damaged");
    f.close();
    { TConfig config(Folders); }
    EXPECT_EQ(Read(store).size(), 65);
    // The replacement is a fresh key, not the earlier one restored.
    EXPECT_NE(Read(store), key);
}

TEST_F(ConfigTest, UndecipherablePasswordsReadAsEmpty) {
    {
        TConfig config(Folders);
        config.SetMail_SenderMailPWD("geheim");
        config.WriteConfigToIniFile();
    }
    // The same settings file in another installation (another user's key).
    PutIni(Read(ConfigDir() + "/Mervalo.ini"), "other");
    // The other home has no key yet, so this start makes its own, and the copied password cannot
    // be deciphered with it. That costs only the password: start-up goes on and the other settings
    // load.
    const TConfig other(FoldersFor("Mervalo Pro", "other"));
    EXPECT_EQ(other.Mail_SenderMailPWD(), "");
    EXPECT_EQ(other.Mail_SMTPPort(), 587);

    // A stored password takes 32 characters or a multiple of that, and none of these has such a
    // length. Each must read as no password, without start-up failing.
    for (const char* value : {"zz", "NA", "na", "abc", "00112233", "  ", "e13881325445b64b696023086aa03c8"}) {
        PutIni(QByteArray("[MailSettings]\nMailPassword=") + value + "\n");
        EXPECT_EQ(TConfig(Folders).Mail_SenderMailPWD(), "") << value;
    }
}

TEST_F(ConfigTest, HandEditedValues) {
    PutIni("[general]\nshowvmes@startup=yes\nDefaultVME=x\n[Unknown]\nA=B\n"
           "[MAILSETTINGS]\nusetls/ssl=0\nSMTPPort= 25 \nSenderName=\"  Naam  \"\n");
    // Section and key names are found whatever their case. Blanks around a value are dropped, so "
    // 25 " reads as 25, unless quotes enclose them, as in the sender's name. A DefaultVME that is
    // no number falls back to 0.
    const TConfig config(Folders);
    EXPECT_TRUE(config.ToonVMEAtStartup());
    EXPECT_EQ(config.DefaultVME(), 0);
    EXPECT_FALSE(config.Mail_UseTLS());
    EXPECT_EQ(config.Mail_SMTPPort(), 25);
    EXPECT_EQ(config.Mail_SenderName(), "  Naam  ");

    // A port that is no integer ends the start-up with the conversion's message.
    for (const char* port : {"abc", "", "5.87"}) {
        // The port is stricter than DefaultVME. An empty value also differs from a missing key:
        // the first raises the error, the second gives 587.
        PutIni(QByteArray("[MailSettings]\nSMTPPort=") + port + "\n");
        try {
            TConfig bad(Folders);
            FAIL() << "port " << port << " accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QString("'%1' is not a valid integer value").arg(port));
        }
    }
}

TEST_F(ConfigTest, UnreadableKeyStoreLeavesThePasswordUnstored) {
    {
        TConfig config(Folders);
        config.SetMail_SenderMailPWD("geheim");
        config.WriteConfigToIniFile();
    }
    // A store that cannot be read (here a folder in its place, which even root cannot
    // read as a file) is left alone: no key, so no password in or out.
    const QString store = ConfigDir() + "/Mervalo.key";
    // The first config made the key file, which has to go before a folder can take its name.
    ASSERT_TRUE(QFile::remove(store));
    ASSERT_TRUE(QDir().mkdir(store));
    // Built after the swap, because it has to go through start-up without being able to read a
    // key.
    TConfig config(Folders);
    EXPECT_EQ(config.Mail_SenderMailPWD(), "");
    config.SetMail_SenderMailPWD("nieuw");
    config.WriteConfigToIniFile();
    EXPECT_TRUE(QFileInfo(store).isDir());
    // Without a key the entry is written empty, never as plain text. The password stored earlier
    // is gone from the file as well.
    EXPECT_TRUE(Read(ConfigDir() + "/Mervalo.ini").contains("\nMailPassword=\n"));
}

TEST_F(ConfigTest, UnwritableConfigFolderStartsAndReportsTheWrite) {
    // A file where the user's data folder should be: nothing can be stored there.
    QDir().mkpath(Root() + "/home/.local");
    // The settings folder would have to lie below this plain file, so it cannot be made whatever
    // rights the user has, root included.
    QFile blocker(Root() + "/home/.local/share");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Start-up gets by without its folder and uses the defaults; only the explicit write reports
    // the failure.
    TConfig config(Folders);
    EXPECT_EQ(config.Mail_SMTPPort(), 587);
    config.SetMail_SenderMailPWD("geheim");
    try {
        config.WriteConfigToIniFile();
        FAIL() << "write succeeded";
    } catch (const EMervaloError& e) {
        // The reason after this text comes from the system and differs between machines, so only
        // the start is compared.
        EXPECT_TRUE(e.Message().startsWith("Het bestand " + ConfigDir() +
                                           "/Mervalo.ini kan niet worden geschreven.\nTechnische reden: "))
            << e.what();
    }
}

TEST_F(ConfigTest, SyndicusIdentityAndSupplierZero) {
    TFakeHost host;
    TConfig config(Folders, &host);
    // Without a supplier the details are empty, but the two telephone labels already have their
    // default texts.
    config.SetSyndicus(nullptr);
    EXPECT_EQ(config.Syndicus_TelInfo1(), "Mobiel");
    EXPECT_EQ(config.Syndicus_TelInfo2(), "Vast");
    EXPECT_EQ(config.SyndicusStraat(), "");

    config.SetSyndicus_Bedrijf("Kantoor BV");
    config.SetSyndicus_Naam("An Peeters");
    config.SetSyndicus_Straat("Kerkstraat");
    config.SetSyndicus_Postcode("9000");
    config.SetSyndicus_Woonplaats("Gent");
    // A first number of only blanks counts as missing, so SyndicusTelefoon gives the second one,
    // trimmed. As soon as the first holds text it takes precedence.
    config.SetSyndicus_Tel1("  ");
    config.SetSyndicus_Tel2(" 09 123 45 67 ");
    config.SetSyndicus_email("an@example.be");
    config.SetSyndicus_url("https://example.be");
    EXPECT_EQ(config.SyndicusStraat(), "Kerkstraat");
    EXPECT_EQ(config.SyndicusGemeente(), "9000 Gent");
    EXPECT_EQ(config.SyndicusTelefoon(), "09 123 45 67");
    config.SetSyndicus_Tel1(" 0470 ");
    EXPECT_EQ(config.SyndicusTelefoon(), "0470");

    config.WriteConfigToIniFile();
    // Writing the settings also saves the syndicus: the host had no record, so one was added and
    // filled.
    ASSERT_EQ(host.Added, 1);
    const TFakeSupplier& made = *host.Syndicus;
    EXPECT_EQ(made.ShortRef, "SYNDICUS");
    EXPECT_EQ(made.Naam(), "Kantoor BV");
    EXPECT_EQ(made.Zaakvoerder(), "An Peeters");
    EXPECT_EQ(made.Straat(), "Kerkstraat");
    EXPECT_EQ(made.PostCode(), "9000");
    EXPECT_EQ(made.Woonplaats(), "Gent");
    // Trimming happens only when a number is shown; the record keeps it as entered, blanks
    // included.
    EXPECT_EQ(made.Tel[1], " 0470 ");
    EXPECT_EQ(made.Info[1], "Mobiel");
    EXPECT_EQ(made.Tel[2], " 09 123 45 67 ");
    EXPECT_EQ(made.Info[2], "Vast");
    EXPECT_EQ(made.Mail[1], "an@example.be");
    EXPECT_EQ(made.URL(), "https://example.be");

    // An existing supplier "0" is updated, not made again, and loads back.
    config.SetSyndicus_Nr("12");
    config.WriteConfigToIniFile();
    EXPECT_EQ(host.Added, 1);
    EXPECT_EQ(host.Syndicus->Nr(), "12");
    // This config has no host, so the details can only come from the record passed to SetSyndicus.
    TConfig fresh(Folders);
    fresh.SetSyndicus(host.Syndicus.get());
    // Street and number are joined with a space. With no number set, the street stood alone above,
    // without a blank behind it.
    EXPECT_EQ(fresh.SyndicusStraat(), "Kerkstraat 12");
    EXPECT_EQ(fresh.SyndicusKantoor(), "Kantoor BV");
    EXPECT_EQ(fresh.SyndicusNaam(), "An Peeters");
    EXPECT_EQ(fresh.SyndicusEMail(), "an@example.be");
    EXPECT_EQ(fresh.Syndicus_TelInfo2(), "Vast");
}

TEST_F(ConfigTest, FileLocationsAndTempValues) {
    TFakeHost host;
    TConfig config(Folders, &host);
    // The name is looked up without regard to case, but the path has the program's own spelling,
    // which matters where the file system tells capitals apart.
    EXPECT_EQ(config.GetFileLocation("db_countries.XLSX"), config.repositoryDir() + "/DB_Countries.xlsx");
    EXPECT_EQ(config.GetFileLocation("globaal kostoverzicht_template.docx"),
              config.TemplateDir() + "/Globaal Kostoverzicht_Template.docx");
    EXPECT_EQ(config.GetFileLocation("DB_VME_TEMPLATE.xlsx"), config.TemplateDir() + "/DB_VME_Template.xlsx");
    // A name that is not known gives an empty path and no exception, so callers have to check for
    // it.
    EXPECT_EQ(config.GetFileLocation("DB_VME.xlsx"), "");
    EXPECT_EQ(config.GetFileLocation("reminders.txt"), ""); // no association open
    host.Active = "Residentie Zon";
    EXPECT_EQ(config.GetFileLocation("reminders.txt"), config.DBFolder() + "/Residentie Zon/Reminders.txt");
    EXPECT_EQ(config.GetFileLocation("DocLinks.txt"), config.DBFolder() + "/Residentie Zon/DocLinks.txt");
    // The association's name becomes a folder below the database folder. Names that would climb
    // out of it, or "." which is that folder itself, raise an error instead of giving an empty
    // path.
    for (const char* bad : {"..", "../elders", "."}) {
        host.Active = bad;
        EXPECT_THROW(config.GetFileLocation("DocLinks.txt"), EMervaloError)
            << "never outside the database folder";
    }

    // A temporary value goes to the file at once: WriteConfigToIniFile is not called, yet the next
    // config already reads it.
    config.SetTempValue(kvDownloadFolder, "/home/an/Downloads");
    EXPECT_EQ(TConfig(Folders).TempValue(kvDownloadFolder), "/home/an/Downloads");
    EXPECT_TRUE(
        Read(ConfigDir() + "/Mervalo.ini").contains("[Default]\nkvDownloadFolder=/home/an/Downloads\n"));
}

TEST_F(ConfigTest, DataWorkbookPasswordIsAnInstallationSetting) {
    EXPECT_EQ(DefaultDataWorkbookPassword().size(), 11);
    const QString data = Root() + "/var/opt/Mervalo Pro";
    // Start-up makes no data folder of its own, so the test has to create it before it can put the
    // file there.
    QDir().mkpath(data);
    QFile f(data + "/Installation.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Workbooks]\nPassword=\" Ander wachtwoord \"\n");
    f.close();
    // The file lies in the shared data folder and so applies to all users of the installation. The
    // quotes keep the blanks, which are part of the password.
    EXPECT_EQ(TConfig(Folders).DataWorkbookPassword(), " Ander wachtwoord ");
}

TEST(LineBreaks, EncodeAndDecode) {
    struct Case {
        QString text;
        QString stored;
    } cases[] = {
        {"a\nb", "a\\nb"}, {"a\r\nb\rc", "a\\nb\\nc"}, {"C:\\new", "C:\\\\new"}, {"", ""}, {"\\", "\\\\"}};
    // Decoding does not always return the input: "\r\n" and a lone "\r" both come back as "\n", so
    // the expected text is converted the same way. Doubling the backslash keeps "C:\new" from
    // being read as a line break followed by "ew".
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeLineBreaks(c.text), c.stored);
        EXPECT_EQ(DecodeLineBreaks(c.stored), QString(c.text).replace("\r\n", "\n").replace('\r', '\n'));
    }
    // A backslash before anything else is kept as it was written.
    EXPECT_EQ(DecodeLineBreaks("C:\\temp\\"), "C:\\temp\\");
}
