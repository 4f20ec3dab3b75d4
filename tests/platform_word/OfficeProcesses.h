#pragma once
// Killing the LibreOffice this test program started, as a crash or the user would: every
// soffice.bin process below this one, or one office while it is on a document.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>
#include <csignal>
#include <unistd.h>

namespace OfficeProcesses {
// Field AField of /proc/<pid>/stat after "pid (comm)" (0: the state, 1: the parent, 2:
// the process group); empty when the process is gone. The name may hold blanks and
// brackets, so the fields are read after the last ')'.
inline QByteArray StatField(pid_t APid, int AField) {
    QFile Stat(QStringLiteral("/proc/%1/stat").arg(APid));
    if (!Stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray Line = Stat.readAll();
    return Line.mid(Line.lastIndexOf(')') + 2).split(' ').value(AField);
}

inline pid_t ParentOf(pid_t APid) {
    return pid_t(StatField(APid, 1).toInt());
}

inline pid_t GroupOf(pid_t APid) {
    return pid_t(StatField(APid, 2).toInt());
}

inline bool Ended(pid_t APid) {
    const QByteArray State = StatField(APid, 0);
    return State.isEmpty() || State == "Z";
}

inline bool Below(pid_t APid, pid_t AAncestor) {
    for (pid_t P = ParentOf(APid); P > 1; P = ParentOf(P))
        if (P == AAncestor) return true;
    return false;
}

// The folders QTemporaryDir made for this program, where its offices work.
inline QStringList TemporaryFolders() {
    const QString Name = QCoreApplication::applicationName();
    const QString Prefix = (Name.isEmpty() ? QStringLiteral("qt_temp") : Name) + QLatin1Char('-');
    const QDir Temp(QDir::tempPath());
    QStringList Folders;
    for (const QString& Root : Temp.entryList({Prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden))
        Folders << Temp.filePath(Root);
    return Folders;
}

// The lock files LibreOffice keeps beside the files it stores (".~lock.<name>#") in this
// program's temporary folders, outside the offices' profiles.
inline QStringList OfficeLockFiles() {
    QStringList Locks;
    for (const QString& Folder : TemporaryFolders()) {
        QDirIterator It(Folder, {QStringLiteral(".~lock.*#")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (It.hasNext()) {
            const QString Lock = It.next();
            if (!Lock.contains(QLatin1String("/profile/"))) Locks << Lock;
        }
    }
    return Locks;
}

// Waits until LibreOffice writes a PDF, found by its lock file, wherever it writes.
// Answers false when none appeared within ATimeoutMs.
inline bool WaitUntilOfficeWrites(int ATimeoutMs) {
    QElapsedTimer Clock;
    Clock.start();
    while (Clock.elapsed() < ATimeoutMs)
        if (!OfficeLockFiles().isEmpty()) return true;
    return false;
}

// The soffice.bin processes below this one, that run (not ended and waiting to be reaped).
inline QList<pid_t> Offices() {
    QList<pid_t> Found;
    for (const QString& Entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool Number = false;
        const pid_t Pid = pid_t(Entry.toInt(&Number));
        if (!Number) continue;
        QFile Comm(QStringLiteral("/proc/%1/comm").arg(Pid));
        if (!Comm.open(QIODevice::ReadOnly) || Comm.readAll().trimmed() != "soffice.bin") continue;
        if (Below(Pid, getpid()) && !Ended(Pid)) Found << Pid;
    }
    return Found;
}

// The processes of the process groups AGroups that still run, wherever they hang now: an
// office its starter left behind no longer stands below this program.
inline QList<pid_t> RunningInGroups(const QList<pid_t>& AGroups) {
    QList<pid_t> Found;
    for (const QString& Entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool Number = false;
        const pid_t Pid = pid_t(Entry.toInt(&Number));
        if (Number && AGroups.contains(GroupOf(Pid)) && !Ended(Pid)) Found << Pid;
    }
    return Found;
}

// Answers how many were killed.
inline int KillOffice() {
    int Killed = 0;
    for (const pid_t Pid : Offices())
        if (::kill(Pid, SIGKILL) == 0) ++Killed;
    return Killed;
}

// Waits until an office other than those of AExcept is on a document, reading it or
// writing its PDF: it holds a file of this program's temporary folders open, outside the
// offices' profiles. Answers that office, or 0 when none was within ATimeoutMs.
inline pid_t AnOfficeOnADocument(int ATimeoutMs, const QList<pid_t>& AExcept = {}) {
    QElapsedTimer Clock;
    Clock.start();
    while (Clock.elapsed() < ATimeoutMs) {
        const QStringList Folders = TemporaryFolders();
        for (const pid_t Pid : Offices()) {
            if (AExcept.contains(Pid)) continue;
            const QDir Fds(QStringLiteral("/proc/%1/fd").arg(Pid));
            for (const QString& Fd : Fds.entryList(QDir::Files | QDir::System)) {
                const QString File = QFile::symLinkTarget(Fds.filePath(Fd));
                if (File.contains(QLatin1String("/profile/"))) continue;
                for (const QString& Folder : Folders)
                    if (File.startsWith(Folder + QLatin1Char('/'))) return Pid;
            }
        }
        QThread::msleep(2);
    }
    return 0;
}

} // namespace OfficeProcesses
