#pragma once
// The spreadsheet lock file beside a held workbook, and the fingerprint of a workbook as read.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// What a workbook's file looked like when it was read. A save that finds the file
// otherwise on disk (a spreadsheet saved it in between) must not replace it unasked.
struct TFileFingerprint {
    qint64 Size = -1;
    QByteArray Hash; // of the file's bytes
    bool IsEmpty() const { return Hash.isEmpty(); }
    bool operator==(const TFileFingerprint&) const = default;
};

// The fingerprint of bytes read from a file.
TFileFingerprint FingerprintOf(const QByteArray& ABytes);
// True while APath still holds the bytes ARead describes: a file of another size is not,
// one of the same size is compared byte for byte (by hash), whatever its modification
// time says. A missing file is not as read.
bool FileStillAsRead(const QString& APath, const TFileFingerprint& ARead);

class Workbook;
// False when AWorkbook was read from APath and the file no longer holds what was read
// (changed, replaced or removed); true for a file it was not read from.
bool WorkbookFileStillAsRead(const Workbook& AWorkbook, const QString& APath);
// What the file of AWorkbook held when it was read; empty for a workbook not read from a file.
TFileFingerprint ReadFingerprintOf(const Workbook& AWorkbook);

// The lock file an office program keeps beside a document it holds for writing
// (".~lock.<name>#" in the document's folder); another office program then opens the
// document read-only and says who holds it. One line: name, user, computer, since when
// ("dd.mm.yyyy hh:mm") and the holder's profile address, joined with "," and ended by ";".
struct TOfficeLockEntry {
    QString Name;
    QString User;
    QString Host;
    QString Time;
    QString ProfileUrl;
};

QString OfficeLockFilePath(const QString& ADocument);
QByteArray FormatOfficeLock(const TOfficeLockEntry& AEntry);
// Empty for a text that is no lock line.
std::optional<TOfficeLockEntry> ParseOfficeLock(const QByteArray& AText);
// The entry this program writes: its name with the user's, the program as the holder,
// this computer, now.
TOfficeLockEntry OwnOfficeLockEntry();
// Whether AEntry was written by this program on this computer: while the program holds
// the document's own lock no other instance of it can, so such a file was left by one
// that ended without removing it.
bool IsOwnStaleLock(const TOfficeLockEntry& AEntry);
// "<name> op <computer> sinds <time>", the holder as a message names him.
QString OfficeLockHolderText(const TOfficeLockEntry& AEntry);

// Whether AEntry was left by an office program that is gone: it names this computer, and
// no office process running here works in the profile it names ("-env:UserInstallation"),
// nor on a default profile (which could be anywhere). A line without a profile, or from
// another computer, is never judged so.
bool IsAbandonedOfficeLock(const TOfficeLockEntry& AEntry);
// The profile folder each running office process on this computer works in, empty for one
// on its user's default profile.
QStringList RunningOfficeProfiles();
// Removes ADocument's lock file when it still holds AText, the line that was judged.
bool RemoveOfficeLock(const QString& ADocument, const QByteArray& AText);
// The lock line of ADocument as it stands; empty when there is none.
QByteArray OfficeLockText(const QString& ADocument);

// The holder of ADocument's lock file when another program holds it (one this program
// left on this computer, or a line that names nobody, is taken over, so empty).
std::optional<TOfficeLockEntry> OtherOfficeLockHolder(const QString& ADocument);

// The lock file of one document while this program holds it for writing.
class TOfficeLock {
public:
    TOfficeLock() = default;
    ~TOfficeLock() { Release(); }
    TOfficeLock(const TOfficeLock&) = delete;
    TOfficeLock& operator=(const TOfficeLock&) = delete;

    // Writes the lock file beside ADocument, taking over one this program left on this
    // computer. Raises EExcelError naming the holder when another program's lock is
    // there, or when the file cannot be written.
    void Take(const QString& ADocument);
    // Removes the lock file, when it is still the one written here.
    void Release() noexcept;
    bool Held() const { return !FPath.isEmpty(); }

private:
    QString FPath;
    QByteArray FText;
};
