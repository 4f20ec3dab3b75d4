#include "Unit_SaveLeftovers.h"

#include "Unit_Excel.h"
#include "Unit_PrivateFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
QString TempFolderLockName(const QString& AFolder) {
    return AFolder + QStringLiteral("/.Mervalo_Temp.lock");
}

int OpenTempFolderLock(const QString& AFolder) {
    return ::open(QFile::encodeName(TempFolderLockName(AFolder)).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                  0600);
}

// The folder this copy of the program holds its share of, and the descriptor it holds it by.
struct THeldTempFolder {
    QString Folder;
    int Fd = -1;
};
THeldTempFolder& HeldTempFolder() {
    static THeldTempFolder held;
    return held;
}

bool ReadsWhole(const QString& APath, const QString& APassword) {
    try {
        ExcelApplication excel;
        Workbook book = excel.Workbooks().Open(APath, APassword, true);
        book.Close();
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace

void HoldTempFolderInUse(const QString& APrivateTempFolder) {
    THeldTempFolder& held = HeldTempFolder();
    if (held.Folder == APrivateTempFolder || APrivateTempFolder.isEmpty()) return;
    const int fd = OpenTempFolderLock(APrivateTempFolder);
    if (fd < 0) return;
    // Blocking: a copy that is starting holds the folder alone only for its clean-up.
    if (::flock(fd, LOCK_SH) != 0) {
        ::close(fd);
        return;
    }
    // Kept to the end of the process; a copy that moves to another temporary folder holds
    // that one from then on.
    if (held.Fd >= 0) ::close(held.Fd);
    held = {APrivateTempFolder, fd};
}

TSaveLeftovers RemoveSaveLeftovers(const QString& ADataFolder, const QString& ATempRoot,
                                   const QString& APassword) {
    TSaveLeftovers result;
    if (!ADataFolder.isEmpty() && QFileInfo(ADataFolder).isDir()) {
        // ".<name>.xlsx.XXXXXX": the six letters QTemporaryFile puts in place of the X's.
        static const QRegularExpression staging(QStringLiteral("^\\.(.+\\.xlsx)\\.[A-Za-z0-9]{6}$"));
        QDirIterator it(ADataFolder, {QStringLiteral(".*.xlsx.??????")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo copy(it.next());
            const auto match = staging.match(copy.fileName());
            if (!match.hasMatch() || copy.isSymLink() || copy.ownerId() != ::geteuid()) continue;
            const QString workbook = copy.dir().filePath(match.captured(1));
            if (QFileInfo(workbook).isFile() && ReadsWhole(workbook, APassword) &&
                QFile::remove(copy.filePath())) {
                result.Removed << copy.filePath();
            } else {
                result.Kept << copy.filePath();
            }
        }
    }
    const QString temp = PrivateTempFolder(ATempRoot);
    if (temp.isEmpty()) return result;
    // "Mervalo_Temp.xlsx" to "Mervalo_Temp99.xlsx", and the file each is written through.
    static const QRegularExpression own(
        QStringLiteral("^Mervalo_Temp([1-9][0-9]?)?\\.xlsx(\\.[A-Za-z0-9]{6})?$"));
    QStringList names;
    for (const QString& name : QDir(temp).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (own.match(name).hasMatch()) names << name;
    }
    if (names.isEmpty()) return result;
    // Alone in the folder, or another copy of the program is at work there: its files stay.
    const bool ownLock = HeldTempFolder().Folder != temp;
    const int fd = ownLock ? OpenTempFolderLock(temp) : HeldTempFolder().Fd;
    const bool alone = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    for (const QString& name : names) {
        const QString path = QDir(temp).filePath(name);
        if (alone && QFile::remove(path)) {
            result.Removed << path;
        } else {
            result.Kept << path;
        }
    }
    if (fd >= 0) {
        if (ownLock) {
            ::close(fd);
        } else if (alone) {
            ::flock(fd, LOCK_SH); // back to this copy's share
        }
    }
    return result;
}
