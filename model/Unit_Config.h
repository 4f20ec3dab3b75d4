#pragma once
// The program's settings and the folders they name.
#include "UnitConstants.h"
#include "Unit_IniFile.h"
#include "Unit_KnownFolders.h"
#include "Unit_Property.h"

#include <QString>
#include <memory>

// The managing agent ("syndicus") is kept as supplier "0" of the suppliers register.
inline const QString cSyndicusSupplierID = QStringLiteral("0");
inline const QString cSyndicusShortRef = QStringLiteral("SYNDICUS");

// What the settings read from and write into the supplier record that holds the
// managing agent's identity. The supplier record implements it; its accessors of the
// same names override these. Indexed slots count from 1.
class ISyndicusRecord {
public:
    virtual ~ISyndicusRecord() = default;
    virtual const QString& Naam() const = 0;
    virtual void SetNaam(const QString& AValue) = 0;
    virtual const QString& Zaakvoerder() const = 0;
    virtual void SetZaakvoerder(const QString& AValue) = 0;
    virtual const QString& Straat() const = 0;
    virtual void SetStraat(const QString& AValue) = 0;
    virtual const QString& Nr() const = 0;
    virtual void SetNr(const QString& AValue) = 0;
    virtual const QString& PostCode() const = 0;
    virtual void SetPostCode(const QString& AValue) = 0;
    virtual const QString& Woonplaats() const = 0;
    virtual void SetWoonplaats(const QString& AValue) = 0;
    virtual const QString& URL() const = 0;
    virtual void SetURL(const QString& AValue) = 0;
    virtual QString TelNummer(int AIndex) const = 0;
    virtual void SetTelNummer(int AIndex, const QString& AValue) = 0;
    virtual QString TelInfo(int AIndex) const = 0;
    virtual void SetTelInfo(int AIndex, const QString& AValue) = 0;
    virtual QString MailAddress(int AIndex) const = 0;
    virtual void SetMailAddress(int AIndex, const QString& AValue) = 0;
};

// What the settings need of the program around them; the program context implements it.
class IConfigHost {
public:
    virtual ~IConfigHost() = default;
    // Supplier "0" of the suppliers register; nullptr when there is none.
    virtual ISyndicusRecord* FindSyndicusSupplier() = 0;
    // Creates supplier "0" with short reference "SYNDICUS", appends it to the register
    // under key "0" and returns it.
    virtual ISyndicusRecord* AddSyndicusSupplier() = 0;
    // Name of the active association; "" when none is open.
    virtual QString ActiveVMEName() const = 0;
};

// The program's settings and folder layout: one instance per run. Every folder is
// held without trailing "/". The settings file is "Mervalo.ini" in ConfigDir; beside
// it "Mervalo.key" holds the per-installation key of the mail password (64 hex digits,
// owner-only). The data-workbook password comes from "Installation.ini" in DataDir
// (section "Workbooks", key "Password") and is never shown or logged.
class TConfig {
public:
    // Works out the layout from AFolders (Errors 179, 180, 181), reads the settings
    // file, gets or makes the key and deciphers the mail password. Makes no folder,
    // except the per-user ConfigDir (mode 0700) when a new key must be stored there.
    explicit TConfig(const TKnownFolders& AFolders = TKnownFolders::FromSystem(),
                     IConfigHost* AHost = nullptr);
    ~TConfig();
    TConfig(const TConfig&) = delete;
    TConfig& operator=(const TConfig&) = delete;

    void SetHost(IConfigHost* AHost) { FHost = AHost; }

    // Reads the keys of the start-up (not "MailPassword"). A database folder the settings
    // dialog chose ("DB_Folder") is used from then on, so moved data stays found. Raises
    // EConvertError when "SMTPPort" holds no integer.
    void ReadConfigFromIniFile();
    // Writes General, Bestanden and MailSettings, then copies the identity into supplier
    // "0" (made when missing). The password is enciphered before anything is written,
    // so a cipher failure ("Encryption failed: ...") leaves the file as it was.
    void WriteConfigToIniFile();
    // The identity copied into supplier "0", which is made when missing.
    void StoreSyndicusInSupplier();

    QString GetTempValue(TKeyValue AKey) const;
    void SetTempValue(TKeyValue AKey, const QString& AValue);
    QString TempValue(TKeyValue AKey) const { return GetTempValue(AKey); }

    // Takes the identity from the supplier record; nullptr clears it and names the
    // phones "Mobiel" and "Vast".
    void SetSyndicus(const ISyndicusRecord* ASyndicus);
    // Full path of a known template or side file (name matched without regard to
    // letter case, the path spelt as the file is named); "" for any other name, and
    // for the association's files while none is open. The association's name is checked
    // as one folder name (CheckedSubFolder raises).
    QString GetFileLocation(const QString& AFileName) const;

    const TKnownFolders& KnownFolders() const { return FKnownFolders; }
    const QString& InstallDir() const { return FInstallDir; }
    const QString& DataDir() const { return FDataDir; }
    const QString& ConfigDir() const { return FConfigDir; }
    const QString& TemplateDir() const { return FTemplateDir; }
    const QString& repositoryDir() const { return FRepositoryDir; }
    const QString& RemovedVMEDir() const { return FRemovedVMEDir; }
    bool LocalInstall() const { return FLocalInstall; }
    TIniFile& IniFile() { return *FIniFile; }
    const QString& DataWorkbookPassword() const { return FDataWorkbookPassword; }

    const QString& SyndicusKantoor() const { return FSyndicus_Bedrijf; }
    const QString& SyndicusNaam() const { return FSyndicus_Naam; }
    const QString& SyndicusEMail() const { return FSyndicus_email; }
    QString SyndicusStraat() const;
    QString SyndicusGemeente() const;
    QString SyndicusTelefoon() const;
    QString LocalUser() const { return GetLocalUserName(); }
    // True when the database folder is the one the settings file names rather than the
    // data folder's own: a missing one then means data not found, not a first start.
    bool DBFolderFromSettings() const { return FDBFolderFromSettings; }

private:
    void BuildLayout(const QString& AProgramDir);
    void ReadEncryptionKey();
    QString KeyStorePath() const;
    QString StoredMailPassword() const;

    TKnownFolders FKnownFolders;
    IConfigHost* FHost = nullptr;
    QString FInstallDir;
    QString FDataDir;
    QString FConfigDir;
    QString FTemplateDir;
    QString FRepositoryDir;
    QString FRemovedVMEDir;
    bool FLocalInstall = false;
    std::unique_ptr<TIniFile> FIniFile;
    QString FEncryptionKey;
    QString FDataWorkbookPassword;
    bool FDBFolderFromSettings = false;

    // Fields the settings dialog edits.
    MV_PROPERTY(bool, FToonVMELijstBijOpstart, ToonVMEAtStartup)
    MV_PROPERTY(int, FIDDefaultVME, DefaultVME)
    MV_PROPERTY(QString, FSyndicus_Bedrijf, Syndicus_Bedrijf)
    MV_PROPERTY(QString, FSyndicus_Naam, Syndicus_Naam)
    MV_PROPERTY(QString, FSyndicus_Straat, Syndicus_Straat)
    MV_PROPERTY(QString, FSyndicus_Nr, Syndicus_Nr)
    MV_PROPERTY(QString, FSyndicus_Postcode, Syndicus_Postcode)
    MV_PROPERTY(QString, FSyndicus_Woonplaats, Syndicus_Woonplaats)
    MV_PROPERTY(QString, FSyndicus_Tel1, Syndicus_Tel1)
    MV_PROPERTY(QString, FSyndicus_TelInfo1, Syndicus_TelInfo1)
    MV_PROPERTY(QString, FSyndicus_Tel2, Syndicus_Tel2)
    MV_PROPERTY(QString, FSyndicus_TelInfo2, Syndicus_TelInfo2)
    MV_PROPERTY(QString, FSyndicus_email, Syndicus_email)
    MV_PROPERTY(QString, FSyndicus_url, Syndicus_url)
    MV_PROPERTY(QString, FOutputFolder, OutputFolder)
    MV_PROPERTY(QString, FDBFolder, DBFolder)
    MV_PROPERTY(QString, FMail_SMTPServer, Mail_SMTPServer)
    MV_PROPERTY(int, FMail_SMTPPort, Mail_SMTPPort)
    MV_PROPERTY(bool, FMail_UseTLS, Mail_UseTLS)
    MV_PROPERTY(QString, FMail_SenderName, Mail_SenderName)
    MV_PROPERTY(QString, FMail_SenderMailAddress, Mail_SenderMailAddress)
    // In clear in memory only; stored enciphered.
    MV_PROPERTY(QString, FMail_SenderMailPWD, Mail_SenderMailPWD)
    MV_PROPERTY(QString, FMail_Signature, Mail_Signature)
};

// The data-workbook password of an installation that names none.
QString DefaultDataWorkbookPassword();

// A text of several lines as one settings value and back: "\" is written "\\", a line
// break "\n"; reading turns those two back and keeps any other "\" as it is.
QString EncodeLineBreaks(const QString& AText);
QString DecodeLineBreaks(const QString& AValue);
