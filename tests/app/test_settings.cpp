/*
 * Checks how settings reach the configuration and how the database folder moves on disk, at three
 * levels. MoveDataFolder runs straight on temporary folders, then TFormOptions is filled, clicked
 * and read back without being shown, and last SettingsClick of the main window joins the two.
 * There a scripted RunDialog plays the user, and results are read from the .ini and the disk as
 * well as from the objects. Message requests pile up in Messages, so a test with several rounds
 * clears them before it counts again.
 */
#include "Form_Options.h"
#include "MainWindowFixture.h"
#include "Unit_Config.h"
#include "Unit_DataFolderMove.h"
#include "Unit_IniFile.h"
#include "Unit_VME.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace {
// Makes the parent folders too, which is how the association folders come to exist. A failed
// ASSERT_TRUE leaves this helper, not the test that called it.
void WriteFile(const QString& APath, const QByteArray& AData = "x") {
    QDir().mkpath(QFileInfo(APath).path());
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AData);
}

// A database folder: the two list workbooks, two association folders and a hidden entry.
class DataFolderMove : public ::testing::Test {
protected:
    void SetUp() override {
        Old = Temp.path() + QStringLiteral("/old");
        New = Temp.path() + QStringLiteral("/new");
        WriteFile(Old + QStringLiteral("/DB_VME.xlsx"));
        WriteFile(Old + QStringLiteral("/DB_Leveranciers.xlsx"));
        WriteFile(Old + QStringLiteral("/Het Anker/DB_Boekjaren.xlsx"));
        WriteFile(Old + QStringLiteral("/Zonneveld/2026/DB_MainData.xlsx"));
        WriteFile(Old + QStringLiteral("/.lock"));
        QDir().mkpath(New);
    }
    // Top level only, sorted by name and with hidden entries, so that .lock counts in each
    // comparison.
    QStringList Entries(const QString& AFolder) const {
        return QDir(AFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QTemporaryDir Temp;
    QString Old;
    QString New;
};

TEST_F(DataFolderMove, EverythingMovesOverEmptyFoldersButNotHiddenEntries) {
    // An empty folder of the same name in the target is no obstacle: Het Anker must still arrive.
    QDir().mkpath(New + QStringLiteral("/Het Anker"));
    QStringList failures;
    ASSERT_TRUE(MoveDataFolder(Old, New, failures)) << failures.join('\n').toStdString();
    EXPECT_EQ(Entries(New), QStringList({"DB_Leveranciers.xlsx", "DB_VME.xlsx", "Het Anker", "Zonneveld"}));
    EXPECT_TRUE(QFileInfo::exists(New + QStringLiteral("/Zonneveld/2026/DB_MainData.xlsx")));
    // The hidden entry stays behind, and with it the old folder itself.
    EXPECT_EQ(Entries(Old), QStringList({".lock"}));
}

TEST_F(DataFolderMove, AnythingInTheWayOrAFailureLeavesTheOldFolderWhole) {
    const QStringList before = Entries(Old);
    // A folder with data of its own under a name of the old folder: nothing moves.
    WriteFile(New + QStringLiteral("/Zonneveld/other.txt"));
    QStringList failures;
    EXPECT_FALSE(MoveDataFolder(Old, New, failures));
    EXPECT_EQ(failures, QStringList({New + QStringLiteral("/Zonneveld bestaat reeds.")}));
    EXPECT_EQ(Entries(Old), before);
    // Takes the obstacle away, so that the next case can fail by failThird alone and New can be
    // expected empty after it.
    QDir(New + QStringLiteral("/Zonneveld")).removeRecursively();

    // The third entry fails: the two before it come back.
    failures.clear();
    // Fails for one source name and really renames the others, so the lists compared afterwards
    // show what is on disk. The text put in AError must come back at the end of the single
    // failure.
    const TMoveEntry failThird = [](const QString& AFrom, const QString& ATo, QString& AError) {
        if (AFrom.endsWith(QLatin1String("/Het Anker"))) {
            AError = QStringLiteral("Device or resource busy");
            return false;
        }
        return RenameEntry(AFrom, ATo, AError);
    };
    EXPECT_FALSE(MoveDataFolder(Old, New, failures, failThird));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].endsWith(QLatin1String("Device or resource busy")));
    EXPECT_EQ(Entries(Old), before);
    EXPECT_TRUE(Entries(New).isEmpty());

    // Into itself or its parent: refused.
    for (const QString& target : {Old, Old + QStringLiteral("/Het Anker"), Temp.path()}) {
        failures.clear();
        // The target is streamed into the message because a failure would otherwise not tell which
        // of the three was accepted.
        EXPECT_FALSE(MoveDataFolder(Old, target, failures)) << target.toStdString();
        EXPECT_EQ(Entries(Old), before);
    }
}

class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        // List order and combo order are opposite: List.VME(0) is Zonneveld with ID 1 and
        // List.VME(1) is Het Anker with ID 2, while the combos sort by name and put Het Anker at
        // index 0.
        for (auto [id, naam] : {std::pair{1, "Zonneveld"}, std::pair{2, "Het Anker"}}) {
            TVME* vme = List.Add(std::make_unique<TVME>(id));
            vme->SetNaam(QLatin1String(naam));
        }
        List.VME(1)->SetMirrorFacturen(true);
        List.VME(1)->SetMirrorFacturenFolder(QStringLiteral("/srv/anker"));
        // Stops here when there is no temporary folder, since the configuration's paths are built
        // from it.
        ASSERT_TRUE(Temp.isValid());
        QDir().mkpath(Temp.path() + QStringLiteral("/opt/Mervalo"));
        Config = std::make_unique<TConfig>(TFakeMainServices(Temp.path()).Folders());
        Config->SetDefaultVME(2);
    }
    QTemporaryDir Temp;
    TVMEList List;
    std::unique_ptr<TConfig> Config;
    TScriptedMessageService Messages;
};

TEST_F(SettingsDialog, DefaultAssociationPortAndSyndicusFlags) {
    TFormOptions dialog(nullptr, List);
    dialog.SetData(*Config, nullptr);
    // Sorted by name, each with its ID.
    EXPECT_EQ(dialog.cb_VME->itemText(0), QStringLiteral("Het Anker"));
    EXPECT_EQ(dialog.cb_VME->currentData().toInt(), 2);
    dialog.cb_ShowVME->setChecked(true);
    EXPECT_FALSE(dialog.cb_VME->isEnabled());
    EXPECT_FALSE(dialog.lblDefaultVME->isEnabled());
    // Works on a disabled combo as well. Without a selection currentData() would convert to 0, so
    // the -1 expected from DefaultVME() below is a value of its own for no default.
    dialog.cb_VME->setCurrentIndex(-1);
    dialog.cb_Syndicus_TelInfo2->setCurrentText(QStringLiteral("Kantoor"));
    dialog.ed_MailSMTPPort->clear();
    dialog.BitBtn1->click();
    // An empty port is refused: the dialog stays on its page.
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Port (SMTP) is niet ingevuld!"));
    EXPECT_EQ(dialog.PageControl->currentIndex(), 2);
    // The same dialog goes on after the refusal: with the port filled in, a second click on OK
    // must accept it.
    dialog.ed_MailSMTPPort->setText(QStringLiteral("465"));
    dialog.BitBtn1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The two flags are separate: changing the TelInfo2 text raises the first and leaves the
    // second down.
    EXPECT_TRUE(dialog.SyndicusModified());
    EXPECT_FALSE(dialog.PubliekBestandModified());
    dialog.GetData(*Config);
    EXPECT_EQ(Config->DefaultVME(), -1);
    EXPECT_EQ(Config->Mail_SMTPPort(), 465);
    EXPECT_EQ(Config->Syndicus_TelInfo2(), QStringLiteral("Kantoor"));
    // The dialog refuses an empty port, but the conversion by itself must still give 587 for an
    // empty text.
    EXPECT_EQ(MailPortFromText(QString()), 587);
}

TEST_F(SettingsDialog, PublicFoldersAreKeptPerAssociationAndCopiedOnlyOnOk) {
    // Cancel goes first because both rounds share List. After OK, MirrorRekeningen() of Zonneveld
    // is true, and a cancel round following it would no longer find the false it expects.
    for (bool ok : {false, true}) {
        TFormOptions dialog(nullptr, List);
        // Stands in for the folder chooser. Any other title gets an empty string, so a button
        // asking with the wrong title would not yield /srv/rek.
        dialog.ChooseFolder = [](const QString& ATitle, const QString&) {
            return ATitle == QLatin1String("Selecteer Publieke Folder voor Rekeningen")
                       ? QStringLiteral("/srv/rek")
                       : QString();
        };
        dialog.SetData(*Config, List.VME(0));
        EXPECT_EQ(dialog.cb_VME2->currentText(), QStringLiteral("Zonneveld"));
        // The dialog is never shown, so isVisible() would be false whatever the state;
        // isVisibleTo() tells whether the button would appear along with the dialog.
        EXPECT_FALSE(dialog.spdbtn_Rekeningen->isVisibleTo(&dialog));
        dialog.cb_Rekeningen->click();
        dialog.spdbtn_Rekeningen->click();
        EXPECT_EQ(dialog.ed_MirrorRekening_Folder->text(), QStringLiteral("/srv/rek"));
        dialog.cb_VME2->setCurrentIndex(0);
        // Qt emits activated() for a choice by the user, not for setCurrentIndex(), so the signal
        // is sent by hand after the index is set.
        emit dialog.cb_VME2->activated(0);
        EXPECT_EQ(dialog.ed_MirrorFacturen_Folder->text(), QStringLiteral("/srv/anker"));
        // SetUp turned this mirror on for Het Anker, so the click turns it off. That is why the
        // check below expects !ok: still true after cancel, false after OK.
        dialog.cb_Facturen->click();
        // Back on the first: its change is still there.
        dialog.cb_VME2->setCurrentIndex(1);
        emit dialog.cb_VME2->activated(1);
        EXPECT_TRUE(dialog.cb_Rekeningen->isChecked());
        EXPECT_EQ(dialog.ed_MirrorRekening_Folder->text(), QStringLiteral("/srv/rek"));
        (ok ? dialog.BitBtn1 : dialog.BitBtn2)->click();
        EXPECT_EQ(dialog.PubliekBestandModified(), ok);
        EXPECT_EQ(List.VME(0)->MirrorRekeningen(), ok);
        EXPECT_EQ(List.VME(0)->MirrorRekFolder(), ok ? QStringLiteral("/srv/rek") : QString());
        EXPECT_EQ(List.VME(1)->MirrorFacturen(), !ok);
        EXPECT_FALSE(dialog.SyndicusModified());
    }
}

// The settings through the menu command: the .ini afterwards, and the database folder move.
class SettingsCommand : public MainWindowTest {
protected:
    // Reads the raw file, not the configuration in memory. A file that cannot be opened gives an
    // empty text, so absent before and absent after compare as equal.
    QString Ini() const {
        QFile file(Form->Config()->IniFile().FileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(SettingsCommand, OkWritesTheIniAndCancelNothing) {
    TFormMain& form = Create();
    const QString before = Ini();
    form.RunDialog = [](QDialog& ADialog) {
        // A cast to a reference throws std::bad_cast when the command runs another dialog, so the
        // script cannot go on with the wrong one.
        auto& dialog = dynamic_cast<TFormOptions&>(ADialog);
        dialog.ed_MailSMTPServer->setText(QStringLiteral("smtp.example.be"));
        dialog.ed_MailSMTPPort->setText(QStringLiteral("465"));
        // Cancels with the same server and port that the second round accepts, so a leak of either
        // into the file would show in the comparison of the whole text.
        dialog.BitBtn2->click();
        return dialog.result();
    };
    form.SettingsClick();
    EXPECT_EQ(Ini(), before);

    form.RunDialog = [](QDialog& ADialog) {
        auto& dialog = dynamic_cast<TFormOptions&>(ADialog);
        dialog.ed_MailSMTPServer->setText(QStringLiteral("smtp.example.be"));
        dialog.ed_MailSMTPPort->setText(QStringLiteral("465"));
        dialog.cb_ShowVME->setChecked(true);
        dialog.BitBtn1->click();
        return dialog.result();
    };
    form.SettingsClick();
    // Opened after the command, to see what was written. The defaults passed below differ from the
    // expected values, so a key that is absent fails the check.
    TIniFile ini(form.Config()->IniFile().FileName());
    EXPECT_EQ(ini.ReadString(QStringLiteral("MailSettings"), QStringLiteral("SMTPServer"), QString()),
              QStringLiteral("smtp.example.be"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("MailSettings"), QStringLiteral("SMTPPort"), 0), 465);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("General"), QStringLiteral("ShowVMEs@Startup"), false));
    EXPECT_TRUE(Messages.Requests().isEmpty());
}

TEST_F(SettingsCommand, TheDatabaseFolderMovesWithEverythingClosedOrStays) {
    TFormMain& form = Create();
    const QString oldFolder = Fake->DBFolder();
    const QString newFolder = FTemp.path() + QStringLiteral("/elders/Database");
    QDir().mkpath(newFolder);
    // Serves both runs. As AStart must equal oldFolder each time, the second run also proves that
    // the failed move did not leave the new folder in the settings.
    form.RunDialog = [&](QDialog& ADialog) {
        auto& dialog = dynamic_cast<TFormOptions&>(ADialog);
        dialog.ChooseFolder = [&](const QString& ATitle, const QString& AStart) {
            EXPECT_EQ(ATitle, QStringLiteral("Selecteer Folder"));
            EXPECT_EQ(AStart, oldFolder);
            return newFolder;
        };
        dialog.SpeedButton1->click();
        dialog.BitBtn1->click();
        return dialog.result();
    };
    // One entry cannot move: nothing moves, the settings keep the old folder.
    form.OpenVME(2);
    form.MoveEntry = [](const QString& AFrom, const QString& ATo, QString& AError) {
        if (AFrom.endsWith(QLatin1String("/Residentie Zonneveld"))) {
            AError = QStringLiteral("Permission denied");
            return false;
        }
        return RenameEntry(AFrom, ATo, AError);
    };
    // Marks the end of the log so far, so that the calls made by Create() and OpenVME() stay out
    // of the order check.
    qsizetype from = Fake->Log.size();
    form.SettingsClick();
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Title, QStringLiteral("Database folder niet gewijzigd"));
    EXPECT_TRUE(Messages.Requests()[0].Text.endsWith(QLatin1String("Permission denied")));
    EXPECT_EQ(form.Config()->DBFolder(), oldFolder);
    EXPECT_TRUE(QFileInfo::exists(oldFolder + QStringLiteral("/Het Anker")));
    EXPECT_TRUE(QDir(newFolder).isEmpty());
    TIniFile ini(form.Config()->IniFile().FileName());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Bestanden"), QStringLiteral("DB_Folder"), QString()), oldFolder);
    ASSERT_NE(form.ActiveVME(), nullptr);
    EXPECT_EQ(form.ActiveVME()->ID(), 2);
    // Workbooks were closed before anything moved, and the store opened again.
    const QStringList log = Fake->Log.mid(from);
    EXPECT_LT(log.indexOf("InitializeWorkBooks"), log.indexOf("CheckDataBase"));
    EXPECT_LT(log.indexOf("CheckDataBase"), log.indexOf("OpenLeveranciersWorkBook"));

    // The failure of the first run is still listed; without clearing it the check for no messages
    // could not hold.
    Messages.Clear();
    // Puts the real rename back, so the same choice of folder now succeeds.
    form.MoveEntry = RenameEntry;
    form.SettingsClick();
    EXPECT_TRUE(Messages.Requests().isEmpty());
    EXPECT_EQ(form.Config()->DBFolder(), newFolder);
    EXPECT_TRUE(QFileInfo::exists(newFolder + QStringLiteral("/Het Anker")));
    EXPECT_TRUE(QFileInfo::exists(newFolder + QStringLiteral("/Residentie Zonneveld")));
    EXPECT_FALSE(QFileInfo::exists(oldFolder + QStringLiteral("/Het Anker")));
    TIniFile after(form.Config()->IniFile().FileName());
    EXPECT_EQ(after.ReadString(QStringLiteral("Bestanden"), QStringLiteral("DB_Folder"), QString()),
              newFolder);
    ASSERT_NE(form.ActiveVME(), nullptr);
    EXPECT_EQ(form.ActiveVME()->ID(), 2);
}
} // namespace
