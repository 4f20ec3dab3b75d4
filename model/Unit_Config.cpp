/*
 * Works out where the program's folders lie from its install path, loads the user's settings from
 * an ini file there, and keeps the mail password encrypted with a key held in a separate file. The
 * constructor runs in a fixed order: the layout gives the paths, the ini file the settings, and
 * the key then opens the stored password. Saving goes the other way and also copies the syndicus
 * fields to a supplier record reached through the host. Those fields are not read from the ini
 * file; SetSyndicus fills them. The remaining methods resolve known file names to full paths and
 * join address parts for display.
 */
#include "Unit_Config.h"

#include "Unit_Cryptography.h"
#include "Unit_Errors.h"
#include "Unit_PrivateFile.h"
#include "Unit_StrCompare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Section names inside the ini file. After a change here, values already stored under the old name
// are no longer found and the defaults apply.
const QString cGeneral = QStringLiteral("General");
const QString cBestanden = QStringLiteral("Bestanden");
const QString cMailSettings = QStringLiteral("MailSettings");
const QString cDefault = QStringLiteral("Default");

const char* const cTemplateFiles[] = {"DB_BetalingsOverzicht_TEMPLATE.xlsx",
                                      "DB_Boekjaren_TEMPLATE.xlsx",
                                      "DB_Leveranciers_Template.xlsx",
                                      "DB_RekeningOverzicht_TEMPLATE.xlsx",
                                      "DB_VME_MainData_Template.xlsx",
                                      "DB_VME_Template.xlsx",
                                      "Balansrekening_Template.docx",
                                      "Body_AfrekeningEindeBoekjaar_Template.txt",
                                      "Eindafrekening_Template.docx",
                                      "Globaal Kostoverzicht_Template.docx",
                                      "Individuele Kostenrekening_Template.docx"};
const char* const cRepositoryFiles[] = {"DB_Countries.xlsx"};
const char* const cAssociationFiles[] = {"DocLinks.txt", "Reminders.txt"};

// The listed spelling of AFileName, "" when it is not in the list.
template <size_t N> QString Listed(const char* const (&AList)[N], const QString& AFileName) {
    // The match ignores case but the answer is the spelling in the list, so "doclinks.TXT" gives
    // "DocLinks.txt" and the path built from it also fits a case-sensitive file system.
    for (const char* name : AList)
        if (SameText(AFileName, QLatin1String(name))) return QString::fromLatin1(name);
    return QString();
}

// A key takes two hex digits per byte, hence the doubled length. Text of the right length that
// does not decode is refused too, whether the decoder answers without a value or raises.
bool IsKeyText(const QString& AText) {
    if (AText.size() != 2 * cEncryptionKeyLength) return false;
    try {
        return TCryptoHelp::DecodeFromHEX(AText).has_value();
    } catch (const EConvertError&) {
        return false;
    }
}

// Raises instead of falling back to a default: " 587 " gives 587, while empty text, "58x" or a
// number beyond the int range is an EConvertError.
int StrToInt(const QString& AText) {
    bool ok = false;
    const int value = AText.trimmed().toInt(&ok, 10);
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(AText));
    return value;
}

} // namespace

QString DefaultDataWorkbookPassword() {
    return QStringLiteral("qorvt_K584!");
}

// Makes a text fit on one ini line in a form DecodeLineBreaks can undo. Backslashes are doubled so
// that a backslash and an n typed by the user stay distinct from a coded line break.
QString EncodeLineBreaks(const QString& AText) {
    QString normalised = AText;
    // The pair goes first: replacing single carriage returns before it would turn one Windows line
    // end into two breaks.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QString out;
    out.reserve(normalised.size());
    for (QChar c : normalised) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out;
}

// Reads from left to right and consumes an escape as a pair, so two backslashes followed by n
// become one backslash and a plain n, not a line break. A backslash before another character, or
// at the very end, is kept as it stands.
QString DecodeLineBreaks(const QString& AValue) {
    QString out;
    out.reserve(AValue.size());
    for (qsizetype i = 0; i < AValue.size(); ++i) {
        const QChar next = i + 1 < AValue.size() ? AValue[i + 1] : QChar();
        if (AValue[i] == u'\\' && (next == u'\\' || next == u'n')) {
            out += next == u'n' ? QChar(u'\n') : QChar(u'\\');
            ++i;
        } else {
            out += AValue[i];
        }
    }
    return out;
}

TConfig::TConfig(const TKnownFolders& AFolders, IConfigHost* AHost) : FKnownFolders(AFolders), FHost(AHost) {
    // Must come first: the ini path, the key store and Installation.ini all build on the folders
    // set here.
    BuildLayout(AFolders.ProgramDir);
    FIniFile = std::make_unique<TIniFile>(FConfigDir + QStringLiteral("/Mervalo.ini"));
    ReadConfigFromIniFile();
    // Has to precede the password below, which is deciphered with FEncryptionKey.
    ReadEncryptionKey();
    FMail_SenderMailPWD.clear();
    const QString stored =
        FIniFile->ReadString(cMailSettings, QStringLiteral("MailPassword"), QString()).trimmed();
    if (!stored.isEmpty()) {
        try {
            FMail_SenderMailPWD =
                DecryptText(TCryptoHelp::DecodeFromHEX(stored), TCryptoHelp::DecodeFromHEX(FEncryptionKey));
        } catch (const EConvertError&) {
            // A damaged value or key: no password, and no message.
        }
    }
    // The workbook password comes from the data folder, not from the user's settings folder; a
    // missing or empty value gives the default.
    const QString password = TIniFile(FDataDir + QStringLiteral("/Installation.ini"))
                                 .ReadString("Workbooks", "Password", QString());
    FDataWorkbookPassword = password.isEmpty() ? DefaultDataWorkbookPassword() : password;
}

TConfig::~TConfig() = default;

// Derives the folders from the program folder and raises an EMervaloError when its place or name
// does not fit. For example "C:/Program Files/Mervalo2/" loses its slash, has parent "C:/Program
// Files/" and folder name "Mervalo2", which then names the data and settings folders, so
// differently named installations keep apart.
void TConfig::BuildLayout(const QString& AProgramDir) {
    FInstallDir = AProgramDir;
    while (FInstallDir.size() > 1 && FInstallDir.endsWith(u'/'))
        FInstallDir.chop(1);
    const QString parent = QFileInfo(FInstallDir).absolutePath() + u'/';
    // A relative path fails here, since its parent is made absolute and cannot be its beginning; a
    // bare root fails as well.
    if (!FInstallDir.startsWith(parent) || FInstallDir.size() == parent.size())
        throw EMervaloError(QStringLiteral("Error 179: Invalid Installation Path ") + FInstallDir + u'!');
    const QString folderName = FInstallDir.mid(parent.size());
    if (!folderName.startsWith(QStringLiteral("Mervalo"), Qt::CaseSensitive))
        throw EMervaloError(QStringLiteral("Error 180: Invalid Directory Name ") + folderName + u'!');
    // An installation under the program files keeps its data in the common folder and its settings
    // per user. One under the local application data has both in the same folder.
    if (IsInFolder(FInstallDir, FKnownFolders.ProgramFiles)) {
        FDataDir = FKnownFolders.CommonAppData + u'/' + folderName;
    } else if (IsInFolder(FInstallDir, FKnownFolders.LocalAppData)) {
        FLocalInstall = true;
        FDataDir = FKnownFolders.LocalAppData + u'/' + folderName;
    } else {
        throw EMervaloError(QStringLiteral("Error 181: Installation Path Undefined ") + FInstallDir + u'!');
    }
    // Set in both cases; the ini file, the key and the default output folder belong to the user.
    FConfigDir = FKnownFolders.LocalAppData + u'/' + folderName;
    FTemplateDir = FDataDir + QStringLiteral("/Templates");
    FRepositoryDir = FDataDir + QStringLiteral("/Repository");
    FRemovedVMEDir = FDataDir + QStringLiteral("/Removed");
    FDBFolder = FDataDir + QStringLiteral("/Database");
    FOutputFolder = FConfigDir + QStringLiteral("/OUT");
}

void TConfig::ReadConfigFromIniFile() {
    const TIniFile& ini = *FIniFile;
    FToonVMELijstBijOpstart = ini.ReadBool(cGeneral, QStringLiteral("ShowVMEs@Startup"), true);
    FIDDefaultVME = ini.ReadInteger(cGeneral, QStringLiteral("DefaultVME"), 0);
    FOutputFolder =
        ini.ReadString(cBestanden, QStringLiteral("OUT_Folder"), FConfigDir + QStringLiteral("/OUT"));
    // WriteConfigToIniFile stores the folder in use even when it is the installation's own.
    // Comparing cleaned paths keeps such a stored default, with or without a trailing slash, from
    // counting as a choice made in the settings.
    const QString dbFolder = ini.ReadString(cBestanden, QStringLiteral("DB_Folder"), QString()).trimmed();
    const QString ownDBFolder = FDataDir + QStringLiteral("/Database");
    FDBFolderFromSettings = !dbFolder.isEmpty() && QDir::cleanPath(dbFolder) != QDir::cleanPath(ownDBFolder);
    FDBFolder = FDBFolderFromSettings ? QDir::cleanPath(dbFolder) : ownDBFolder;
    FMail_SMTPServer = ini.ReadString(cMailSettings, QStringLiteral("SMTPServer"), QString());
    FMail_SMTPPort =
        StrToInt(ini.ReadString(cMailSettings, QStringLiteral("SMTPPort"), QStringLiteral("587")));
    FMail_UseTLS = ini.ReadBool(cMailSettings, QStringLiteral("UseTLS/SSL"), true);
    FMail_SenderName =
        ini.ReadString(cMailSettings, QStringLiteral("SenderName"), QStringLiteral("Syndicus"));
    FMail_SenderMailAddress = ini.ReadString(cMailSettings, QStringLiteral("MailAddress"), QString());
    FMail_Signature = DecodeLineBreaks(ini.ReadString(cMailSettings, QStringLiteral("Signature"), QString()));
}

QString TConfig::KeyStorePath() const {
    return FConfigDir + QStringLiteral("/Mervalo.key");
}

// The key is made once; a store that cannot be read is left alone and the run goes on
// without a key (no password can then be read or stored). A store holding no valid
// key could decipher nothing and is replaced.
void TConfig::ReadEncryptionKey() {
    FEncryptionKey.clear();
    QFile store(KeyStorePath());
    if (store.exists()) {
        if (!store.open(QIODevice::ReadOnly)) return;
        // The limit is twice the length of a key in hex, which leaves room for the line end that
        // trimming removes.
        const QString text = QString::fromLatin1(store.read(4 * cEncryptionKeyLength)).trimmed();
        store.close();
        if (IsKeyText(text)) {
            FEncryptionKey = text;
            store.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            return;
        }
    }
    try {
        const QString key = TCryptoHelp::EncodeAsHEX(GenerateRandomKey());
        // FEncryptionKey is set only after the file is written. Should the folder or the write
        // fail, it stays empty, so nothing gets encrypted with a key the next run could not find.
        if (!ForcePrivateFolder(FConfigDir)) return;
        WritePrivateFile(KeyStorePath(), key.toLatin1() + '\n');
        FEncryptionKey = key;
    } catch (const EMervaloError&) {
        // No key this run; the settings stay readable without the password.
    }
}

// The password as hex of its encrypted form, or empty text when there is no password or no key.
QString TConfig::StoredMailPassword() const {
    if (FMail_SenderMailPWD.isEmpty() || FEncryptionKey.isEmpty()) return QString();
    return TCryptoHelp::EncodeAsHEX(
        EncryptText(FMail_SenderMailPWD, TCryptoHelp::DecodeFromHEX(FEncryptionKey)));
}

void TConfig::WriteConfigToIniFile() {
    // Encrypted before the first write, so an exception at this step leaves the stored settings
    // untouched.
    const QString password = StoredMailPassword();
    ForcePrivateFolder(FConfigDir);
    TIniFile& ini = *FIniFile;
    ini.WriteBool(cGeneral, QStringLiteral("ShowVMEs@Startup"), FToonVMELijstBijOpstart);
    ini.WriteInteger(cGeneral, QStringLiteral("DefaultVME"), FIDDefaultVME);
    ini.WriteString(cBestanden, QStringLiteral("OUT_Folder"), FOutputFolder);
    ini.WriteString(cBestanden, QStringLiteral("DB_Folder"), FDBFolder);
    ini.WriteString(cMailSettings, QStringLiteral("SMTPServer"), FMail_SMTPServer);
    ini.WriteInteger(cMailSettings, QStringLiteral("SMTPPort"), FMail_SMTPPort);
    ini.WriteBool(cMailSettings, QStringLiteral("UseTLS/SSL"), FMail_UseTLS);
    ini.WriteString(cMailSettings, QStringLiteral("SenderName"), FMail_SenderName);
    ini.WriteString(cMailSettings, QStringLiteral("MailAddress"), FMail_SenderMailAddress);
    ini.WriteString(cMailSettings, QStringLiteral("MailPassword"), password);
    ini.WriteString(cMailSettings, QStringLiteral("Signature"), EncodeLineBreaks(FMail_Signature));
    StoreSyndicusInSupplier();
}

// Without a host this does nothing. A supplier already found is updated, and one is added only
// when none is found; a host that can supply neither ends it quietly.
void TConfig::StoreSyndicusInSupplier() {
    if (!FHost) return;
    ISyndicusRecord* supplier = FHost->FindSyndicusSupplier();
    if (!supplier) supplier = FHost->AddSyndicusSupplier();
    if (!supplier) return;
    // The names cross over: the firm goes into the supplier's Naam and the person into
    // Zaakvoerder. SetSyndicus reads them back the same way, so both must change together.
    supplier->SetNaam(FSyndicus_Bedrijf);
    supplier->SetZaakvoerder(FSyndicus_Naam);
    supplier->SetStraat(FSyndicus_Straat);
    supplier->SetNr(FSyndicus_Nr);
    supplier->SetPostCode(FSyndicus_Postcode);
    supplier->SetWoonplaats(FSyndicus_Woonplaats);
    supplier->SetTelNummer(1, FSyndicus_Tel1);
    supplier->SetTelInfo(1, FSyndicus_TelInfo1);
    supplier->SetTelNummer(2, FSyndicus_Tel2);
    supplier->SetTelInfo(2, FSyndicus_TelInfo2);
    supplier->SetMailAddress(1, FSyndicus_email);
    supplier->SetURL(FSyndicus_url);
}

// Copies the record's values into the fields that the next save writes back to the supplier. Null
// empties them, except the two phone descriptions, which get fixed texts.
void TConfig::SetSyndicus(const ISyndicusRecord* ASyndicus) {
    if (!ASyndicus) {
        for (QString* field :
             {&FSyndicus_Bedrijf, &FSyndicus_Naam, &FSyndicus_Straat, &FSyndicus_Nr, &FSyndicus_Postcode,
              &FSyndicus_Woonplaats, &FSyndicus_Tel1, &FSyndicus_Tel2, &FSyndicus_email, &FSyndicus_url})
            field->clear();
        FSyndicus_TelInfo1 = QStringLiteral("Mobiel");
        FSyndicus_TelInfo2 = QStringLiteral("Vast");
        return;
    }
    FSyndicus_Bedrijf = ASyndicus->Naam();
    FSyndicus_Naam = ASyndicus->Zaakvoerder();
    FSyndicus_Straat = ASyndicus->Straat();
    FSyndicus_Nr = ASyndicus->Nr();
    FSyndicus_Postcode = ASyndicus->PostCode();
    FSyndicus_Woonplaats = ASyndicus->Woonplaats();
    FSyndicus_Tel1 = ASyndicus->TelNummer(1);
    FSyndicus_TelInfo1 = ASyndicus->TelInfo(1);
    FSyndicus_Tel2 = ASyndicus->TelNummer(2);
    FSyndicus_TelInfo2 = ASyndicus->TelInfo(2);
    FSyndicus_email = ASyndicus->MailAddress(1);
    FSyndicus_url = ASyndicus->URL();
}

QString TConfig::GetTempValue(TKeyValue AKey) const {
    return FIniFile->ReadString(cDefault, KeyValueName(AKey), QString());
}

// Passed to the ini file at once, without waiting for WriteConfigToIniFile. The values have a
// section of their own and no field here, so GetTempValue reads them from the ini file on each
// call.
void TConfig::SetTempValue(TKeyValue AKey, const QString& AValue) {
    ForcePrivateFolder(FConfigDir);
    FIniFile->WriteString(cDefault, KeyValueName(AKey), AValue);
}

// Empty text means the name is in none of the lists, or belongs to an association while there is
// no host or no active one; callers must test for it before opening.
QString TConfig::GetFileLocation(const QString& AFileName) const {
    if (QString name = Listed(cTemplateFiles, AFileName); !name.isEmpty()) return FTemplateDir + u'/' + name;
    if (QString name = Listed(cRepositoryFiles, AFileName); !name.isEmpty())
        return FRepositoryDir + u'/' + name;
    if (QString name = Listed(cAssociationFiles, AFileName); !name.isEmpty()) {
        const QString association = FHost ? FHost->ActiveVMEName() : QString();
        // The same folder rule as the association's workbooks: its name is one folder.
        return association.isEmpty() ? QString() : CheckedSubFolder(FDBFolder, association) + u'/' + name;
    }
    return QString();
}

// Trimming drops the joining space when either part is empty, so a street without a number comes
// out alone.
QString TConfig::SyndicusStraat() const {
    return (FSyndicus_Straat + u' ' + FSyndicus_Nr).trimmed();
}

QString TConfig::SyndicusGemeente() const {
    return (FSyndicus_Postcode + u' ' + FSyndicus_Woonplaats).trimmed();
}

// The first number wins; one of spaces only counts as empty and gives way to the second.
QString TConfig::SyndicusTelefoon() const {
    const QString first = FSyndicus_Tel1.trimmed();
    return first.isEmpty() ? FSyndicus_Tel2.trimmed() : first;
}
