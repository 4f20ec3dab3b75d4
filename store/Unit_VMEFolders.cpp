/*
 * Creates, renames, sets aside and restores the folder of an association on disk. Each operation
 * first turns the name into a checked path through FolderOf, where an empty string means refused,
 * then looks at what exists, and only then changes the disk. Setting aside and restoring share no
 * stored state: both compute the dated folder name from AWhen and ANaam, so a restore needs
 * exactly the values the removal used.
 */
#include "Unit_VMEFolders.h"

#include "Unit_DataFolders.h"
#include "Unit_Errors.h"
#include "Unit_TableDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// The checked path, or "" after the error box.
QString FolderOf(const QString& ADBFolder, const QString& ANaam) {
    try {
        return CheckedSubFolder(ADBFolder, ANaam);
    } catch (const EMervaloError& error) {
        ShowErrorBox(error.Message());
        return QString();
    }
}

// Renames AFrom to ATo; "" or the system's error code and text.
QString RenameFolder(const QString& AFrom, const QString& ATo) {
    // std::rename moves only within one file system, so the folder for removed associations must
    // be on the same one as the data folder.
    if (std::rename(QFile::encodeName(AFrom).constData(), QFile::encodeName(ATo).constData()) == 0) {
        return QString();
    }
    // Kept at once, because the string work below may itself change errno.
    const int code = errno;
    return QString::number(code) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
}
} // namespace

QString RemovedVMEFolderName(const QDateTime& AWhen, const QString& ANaam) {
    const QString stamp = AWhen.toString(QStringLiteral("yyyyMMdd-hh'h'mm'm'ss's'"));
    // Milliseconds are padded to at least two digits: 7 gives "[07]" and 123 gives "[123]". The
    // name is added after arg(), so a "%1" inside it stays as it is.
    return stamp + QStringLiteral("[%1]_").arg(AWhen.time().msec(), 2, 10, QLatin1Char('0')) + ANaam;
}

bool CreateVMEFolder(const QString& ADBFolder, const QString& ANaam, const QString& ABoekjarenTemplate) {
    const QString folder = FolderOf(ADBFolder, ANaam);
    if (folder.isEmpty()) {
        return false;
    }
    if (QFileInfo::exists(folder)) {
        ShowErrorBox(QStringLiteral("Error: VME ") + ANaam + QStringLiteral(" bestaat reeds!"));
        return false;
    }
    // mkdir makes a single level, so a missing ADBFolder ends here in the exception too.
    if (!QDir().mkdir(folder)) {
        throw EMervaloError(QStringLiteral("Error: Cannot create dir ") + folder + QStringLiteral("!"));
    }
    const QString target = folder + QLatin1Char('/') + cBoekjarenFileName;
    if (QFileInfo::exists(target) || !QFile::copy(ABoekjarenTemplate, target)) {
        ShowErrorBox(QStringLiteral("Error: ") + ABoekjarenTemplate +
                     QStringLiteral(" cannot be copied to ") + folder + QStringLiteral("!"));
        return false;
    }
    // QFile::copy carries the template's permissions over; without this a read-only template would
    // give a workbook that is refused when opened for writing.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

bool RenameVMEFolder(const QString& ADBFolder, const QString& AOldNaam, const QString& ANewNaam) {
    const QString oldNaam = AOldNaam.trimmed();
    const QString newNaam = ANewNaam.trimmed();
    // Names that differ only in surrounding spaces count as unchanged; this succeeds without
    // looking whether the folder exists.
    if (oldNaam == newNaam) {
        return true;
    }
    const QString from = FolderOf(ADBFolder, oldNaam);
    // Checked only when the old name passed, so two refused names show one box.
    const QString to = from.isEmpty() ? QString() : FolderOf(ADBFolder, newNaam);
    if (to.isEmpty()) {
        return false;
    }
    if (!QFileInfo(from).isDir()) {
        ShowErrorBox(QStringLiteral("Error: Path ") + from + QStringLiteral(" does not exist."));
        return false;
    }
    const bool caseOnly = oldNaam.compare(newNaam, Qt::CaseInsensitive) == 0;
    // From "Residentie" to "residentie" this check is skipped and the outcome is left to the
    // rename itself.
    if (!caseOnly && QFileInfo::exists(to)) {
        ShowErrorBox(QStringLiteral("Error: Invalid VME Name - Path ") + to +
                     QStringLiteral(" already exists."));
        return false;
    }
    const QString error = RenameFolder(from, to);
    if (!error.isEmpty()) {
        ShowErrorBox(QStringLiteral("Rename ") + oldNaam + QStringLiteral(" to ") + newNaam +
                     QStringLiteral(" failed with error ") + error);
        return false;
    }
    return true;
}

bool MoveVMEFolderToRemoved(const QString& ADBFolder, const QString& ARemovedDir, const QString& ANaam,
                            const QDateTime& AWhen) {
    const QString from = FolderOf(ADBFolder, ANaam);
    if (from.isEmpty()) {
        return false;
    }
    // An association without a folder has nothing to move, which counts as success.
    if (!QFileInfo(from).isDir()) {
        return true;
    }
    const QString to = FolderOf(ARemovedDir, RemovedVMEFolderName(AWhen, ANaam));
    // The name is checked before mkpath, so a refused name creates no directory.
    if (to.isEmpty() || !QDir().mkpath(ARemovedDir)) {
        return false;
    }
    const QString error = RenameFolder(from, to);
    if (!error.isEmpty()) {
        ShowErrorBox(QStringLiteral("Rename ") + from + QStringLiteral(" to ") + to +
                     QStringLiteral(" failed with error ") + error);
        return false;
    }
    return true;
}

bool RestoreVMEFolderFromRemoved(const QString& ADBFolder, const QString& ARemovedDir, const QString& ANaam,
                                 const QDateTime& AWhen) {
    const QString from = FolderOf(ARemovedDir, RemovedVMEFolderName(AWhen, ANaam));
    const QString to = FolderOf(ADBFolder, ANaam);
    // A rename can replace an empty folder at its target, so an existing one stops the restore
    // here.
    if (from.isEmpty() || to.isEmpty() || !QFileInfo(from).isDir() || QFileInfo::exists(to)) {
        return false;
    }
    return RenameFolder(from, to).isEmpty();
}
