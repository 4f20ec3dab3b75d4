/*
 * Moves a folder's entries one by one into another existing folder, as a whole or not at all as
 * far as the moves back succeed. MoveDataFolder first checks both paths and every target name
 * without touching the disk, then moves, and on a failure sends the moved entries back through the
 * same AMove.
 */
#include "Unit_DataFolderMove.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool RenameEntry(const QString& AFrom, const QString& ATo, QString& AError) {
    // rename(2) rather than a copy: the data is never in two places, and a move to
    // another file system fails instead of leaving half a copy.
    if (std::rename(QFile::encodeName(AFrom).constData(), QFile::encodeName(ATo).constData()) == 0) {
        return true;
    }
    // errno is read straight after the failed rename, because a later library call may overwrite
    // it.
    AError = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

namespace {
// Hidden and system entries count as content, so a folder with just a dot file is not empty. A
// link to an empty folder does not qualify either.
bool IsEmptyFolder(const QString& APath) {
    const QFileInfo info(APath);
    return info.isDir() && !info.isSymLink() &&
           QDir(APath)
               .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
               .isEmpty();
}

// The added slash keeps "/data/db2" from counting as inside "/data/db". Both paths must be
// absolute and cleaned, as the comparison is plain text.
bool Inside(const QString& AChild, const QString& AParent) {
    return AChild == AParent || AChild.startsWith(AParent + QLatin1Char('/'));
}
} // namespace

bool MoveDataFolder(const QString& AOld, const QString& ANew, QStringList& AFailures,
                    const TMoveEntry& AMove) {
    const QString oldFolder = QDir::cleanPath(QFileInfo(AOld).absoluteFilePath());
    const QString newFolder = QDir::cleanPath(QFileInfo(ANew).absoluteFilePath());
    if (!QFileInfo(newFolder).isDir()) {
        AFailures << QStringLiteral("Folder ") + newFolder + QStringLiteral(" bestaat niet.");
        return false;
    }
    if (Inside(newFolder, oldFolder) || Inside(oldFolder, newFolder)) {
        AFailures << QStringLiteral("Folder ") + newFolder + QStringLiteral(" ligt in of boven ") +
                         oldFolder + QLatin1Char('.');
        return false;
    }
    const QStringList names =
        QDir(oldFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Nothing moves while any entry has no free place.
    for (const QString& name : names) {
        const QString target = newFolder + QLatin1Char('/') + name;
        // exists() follows a link and is false for a dangling one, so the link itself is tested as
        // well.
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
            // An empty folder gives way only to a folder; a file of the same name is refused.
            if (!IsEmptyFolder(target) || !QFileInfo(oldFolder + QLatin1Char('/') + name).isDir()) {
                AFailures << target + QStringLiteral(" bestaat reeds.");
            }
        }
    }
    // AFailures must arrive empty, since an older entry would count as a failure here.
    if (!AFailures.isEmpty()) {
        return false;
    }
    QStringList moved;
    for (const QString& name : names) {
        const QString from = oldFolder + QLatin1Char('/') + name;
        const QString to = newFolder + QLatin1Char('/') + name;
        if (IsEmptyFolder(to)) {
            QDir().rmdir(to);
        }
        QString error;
        if (!AMove(from, to, error)) {
            AFailures << from + QStringLiteral(" kan niet worden verplaatst naar ") + newFolder +
                             QStringLiteral(": ") + error;
            break;
        }
        moved << name;
    }
    if (AFailures.isEmpty()) {
        return true;
    }
    // If b fails among a, b and c, only a is in moved and goes back; c was never touched. An entry
    // that can't return is reported and the others are still tried.
    for (const QString& name : moved) {
        QString error;
        if (!AMove(newFolder + QLatin1Char('/') + name, oldFolder + QLatin1Char('/') + name, error)) {
            AFailures << newFolder + QLatin1Char('/') + name +
                             QStringLiteral(" kan niet worden teruggezet: ") + error;
        }
    }
    return false;
}
