#pragma once
// Killing the LibreOffice this test program started, as a crash or the user would: every
// soffice.bin process below this one.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <csignal>
#include <unistd.h>

namespace OfficeProcesses {
inline pid_t ParentOf(pid_t APid) {
    QFile Stat(QStringLiteral("/proc/%1/stat").arg(APid));
    if (!Stat.open(QIODevice::ReadOnly)) return 0;
    // "pid (comm) state ppid ...": the name may hold blanks and brackets, so read after the last ')'.
    const QByteArray Line = Stat.readAll();
    const QList<QByteArray> Fields = Line.mid(Line.lastIndexOf(')') + 2).split(' ');
    return Fields.size() > 1 ? pid_t(Fields[1].toInt()) : 0;
}

inline bool Below(pid_t APid, pid_t AAncestor) {
    for (pid_t P = ParentOf(APid); P > 1; P = ParentOf(P))
        if (P == AAncestor) return true;
    return false;
}

// Waits until LibreOffice writes a PDF, found by the lock file it keeps beside a file it
// stores (".~lock.<name>#"), wherever it writes: in this program's temporary folders.
// Answers false when none appeared within ATimeoutMs.
inline bool WaitUntilOfficeWrites(int ATimeoutMs) {
    // The names QTemporaryDir gives this program's folders.
    const QString Name = QCoreApplication::applicationName();
    const QString Prefix = (Name.isEmpty() ? QStringLiteral("qt_temp") : Name) + QLatin1Char('-');
    QElapsedTimer Clock;
    Clock.start();
    while (Clock.elapsed() < ATimeoutMs) {
        const QDir Temp(QDir::tempPath());
        for (const QString& Root : Temp.entryList({Prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden)) {
            QDirIterator It(Temp.filePath(Root), {QStringLiteral(".~lock.*#")}, QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (It.hasNext())
                if (!It.next().contains(QLatin1String("/profile/"))) return true;
        }
    }
    return false;
}

// Answers how many were killed.
inline int KillOffice() {
    int Killed = 0;
    for (const QString& Entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool Number = false;
        const pid_t Pid = pid_t(Entry.toInt(&Number));
        if (!Number) continue;
        QFile Comm(QStringLiteral("/proc/%1/comm").arg(Pid));
        if (!Comm.open(QIODevice::ReadOnly) || Comm.readAll().trimmed() != "soffice.bin") continue;
        if (Below(Pid, getpid()) && ::kill(Pid, SIGKILL) == 0) ++Killed;
    }
    return Killed;
}
} // namespace OfficeProcesses
