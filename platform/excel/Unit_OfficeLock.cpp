#include "Unit_OfficeLock.h"

#include "Unit_ExcelErrors.h"
#include "Unit_XlsxModel.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString cLockProgram = QStringLiteral("Mervalo");

QByteArray HashOf(const QByteArray& ABytes) {
    return QCryptographicHash::hash(ABytes, QCryptographicHash::Blake2b_256);
}

// A field of the lock line: its separators and the escape itself carry a backslash.
QString EscapeLockField(const QString& AField) {
    QString out;
    out.reserve(AField.size());
    for (const QChar C : AField) {
        if (C == u',' || C == u';' || C == u'\\') out += u'\\';
        out += C;
    }
    return out;
}

QString UserName() {
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name) {
        return QString::fromLocal8Bit(entry->pw_name);
    }
    return qEnvironmentVariable("USER");
}

QString SystemText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

TFileFingerprint FingerprintOf(const QByteArray& ABytes) {
    return TFileFingerprint{ABytes.size(), HashOf(ABytes)};
}

bool FileStillAsRead(const QString& APath, const TFileFingerprint& ARead) {
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    if (file.size() != ARead.Size) return false;
    // A backup or synchronisation tool, a touch or a copy of the same bytes moves the time
    // and leaves the content: only the bytes tell.
    return HashOf(file.readAll()) == ARead.Hash;
}

bool WorkbookFileStillAsRead(const Workbook& AWorkbook, const QString& APath) {
    TWorkbookData& data = WorkbookDataOf(AWorkbook);
    if (data.ReadFingerprint.IsEmpty() || QFileInfo(APath).absoluteFilePath() != data.FullName) return true;
    return FileStillAsRead(APath, data.ReadFingerprint);
}

TFileFingerprint ReadFingerprintOf(const Workbook& AWorkbook) {
    return WorkbookDataOf(AWorkbook).ReadFingerprint;
}

QString OfficeLockFilePath(const QString& ADocument) {
    const QFileInfo info(ADocument);
    return info.absoluteDir().filePath(QStringLiteral(".~lock.") + info.fileName() + u'#');
}

QByteArray FormatOfficeLock(const TOfficeLockEntry& AEntry) {
    const QStringList fields = {EscapeLockField(AEntry.Name), EscapeLockField(AEntry.User),
                                EscapeLockField(AEntry.Host), EscapeLockField(AEntry.Time),
                                EscapeLockField(AEntry.ProfileUrl)};
    return (fields.join(u',') + u';').toUtf8();
}

std::optional<TOfficeLockEntry> ParseOfficeLock(const QByteArray& AText) {
    const QString text = QString::fromUtf8(AText);
    QStringList fields(1);
    bool ended = false;
    for (qsizetype i = 0; i < text.size() && !ended; ++i) {
        const QChar C = text[i];
        if (C == u'\\' && i + 1 < text.size()) {
            fields.back() += text[++i];
        } else if (C == u',') {
            fields.append(QString());
        } else if (C == u';') {
            ended = true;
        } else {
            fields.back() += C;
        }
    }
    if (!ended || fields.size() < 5) return std::nullopt;
    return TOfficeLockEntry{fields[0], fields[1], fields[2], fields[3], fields[4]};
}

TOfficeLockEntry OwnOfficeLockEntry() {
    const QString user = UserName();
    const QString profile =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + cLockProgram;
    // The program, not the user, in the system user's field: an office program that finds
    // its own user there takes the lock for one of its own and, run without a window,
    // refuses the workbook instead of opening it read-only.
    return TOfficeLockEntry{cLockProgram + QStringLiteral(" (") + user + u')', cLockProgram,
                            QSysInfo::machineHostName(),
                            QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")),
                            QUrl::fromLocalFile(profile).toString()};
}

bool IsOwnStaleLock(const TOfficeLockEntry& AEntry) {
    return AEntry.Host == QSysInfo::machineHostName() &&
           (AEntry.Name == cLockProgram || AEntry.Name.startsWith(cLockProgram + QStringLiteral(" (")));
}

QString OfficeLockHolderText(const TOfficeLockEntry& AEntry) {
    const QString who = AEntry.Name.trimmed().isEmpty() ? AEntry.User : AEntry.Name;
    return who + QStringLiteral(" op ") + AEntry.Host + QStringLiteral(" sinds ") + AEntry.Time;
}

namespace {
bool SameHost(const QString& AHost) {
    const QString here = QSysInfo::machineHostName();
    const auto first = [](const QString& AName) { return AName.section(u'.', 0, 0); };
    return !AHost.isEmpty() && (AHost.compare(here, Qt::CaseInsensitive) == 0 ||
                                first(AHost).compare(first(here), Qt::CaseInsensitive) == 0);
}

// The folder a profile address names, cleaned, so that two spellings of one folder match.
QString ProfileFolder(const QString& AUrl) {
    const QUrl url(AUrl);
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QByteArray ReadProcFile(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 16) : QByteArray();
}
} // namespace

QStringList RunningOfficeProfiles() {
    QStringList profiles;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool number = false;
        pid.toLongLong(&number);
        if (!number) continue;
        const QList<QByteArray> args =
            ReadProcFile(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline")).split('\0');
        if (args.isEmpty()) continue;
        const QString program = QFileInfo(QString::fromLocal8Bit(args[0])).fileName();
        if (program != QLatin1String("soffice.bin") && program != QLatin1String("soffice") &&
            program != QLatin1String("oosplash")) {
            continue;
        }
        QString profile;
        for (const QByteArray& arg : args) {
            if (arg.startsWith("-env:UserInstallation=")) {
                profile = ProfileFolder(
                    QString::fromLocal8Bit(arg.mid(int(std::strlen("-env:UserInstallation=")))));
            }
        }
        profiles << profile;
    }
    return profiles;
}

bool IsAbandonedOfficeLock(const TOfficeLockEntry& AEntry) {
    const QString profile = ProfileFolder(AEntry.ProfileUrl);
    if (profile.isEmpty() || !SameHost(AEntry.Host)) return false;
    // An office on its user's default profile may keep it anywhere (a packaged office
    // does): it could be the holder, whatever the lock names.
    const QStringList running = RunningOfficeProfiles();
    return !running.contains(profile) && !running.contains(QString());
}

QByteArray OfficeLockText(const QString& ADocument) {
    QFile file(OfficeLockFilePath(ADocument));
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

bool RemoveOfficeLock(const QString& ADocument, const QByteArray& AText) {
    if (AText.isEmpty() || OfficeLockText(ADocument) != AText) return false;
    return QFile::remove(OfficeLockFilePath(ADocument));
}

std::optional<TOfficeLockEntry> OtherOfficeLockHolder(const QString& ADocument) {
    QFile existing(OfficeLockFilePath(ADocument));
    if (!existing.open(QIODevice::ReadOnly)) return std::nullopt;
    // A line nobody can be named from is no lock anyone holds.
    auto entry = ParseOfficeLock(existing.read(4096));
    if (entry && IsOwnStaleLock(*entry)) return std::nullopt;
    return entry;
}

void TOfficeLock::Take(const QString& ADocument) {
    Release();
    const QString path = OfficeLockFilePath(ADocument);
    if (const auto holder = OtherOfficeLockHolder(ADocument)) {
        throw EExcelError(QStringLiteral("Het bestand \"%1\" is in gebruik door %2. Sluit het daar en "
                                         "probeer opnieuw; is het nergens open, verwijder dan \"%3\".")
                              .arg(ADocument, OfficeLockHolderText(*holder), path));
    }
    const QByteArray text = FormatOfficeLock(OwnOfficeLockEntry());
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit()) {
        throw EExcelError(
            FailureText(QStringLiteral("Het bestand \"%1\" kan niet worden vergrendeld.").arg(ADocument),
                        file.errorString().isEmpty() ? SystemText() : file.errorString()));
    }
    FPath = path;
    FText = text;
}

void TOfficeLock::Release() noexcept {
    if (FPath.isEmpty()) return;
    try {
        QFile file(FPath);
        // Removed only while it is still the line written here: a lock another program
        // wrote after taking the file over stays.
        if (file.open(QIODevice::ReadOnly) && file.read(FText.size() + 1) == FText) {
            file.close();
            QFile::remove(FPath);
        }
    } catch (...) {
        // The lock file stays; the next open takes it over as this program's own.
    }
    FPath.clear();
    FText.clear();
}
