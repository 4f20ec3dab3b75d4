#include "Unit_SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

namespace {
const QByteArray kActivateMessage = QByteArrayLiteral("activate\n");

QString SafeName(const QString& AName) {
    QString s;
    for (QChar c : AName) {
        s += (c.isLetterOrNumber() || c == '.' || c == '_' || c == '-') ? c : QChar('_');
    }
    return s;
}
} // namespace

TSingleInstanceGuard::TSingleInstanceGuard(const QString& AName, const QString& AFolder)
    : FFolder(AFolder), FBaseName(SafeName(AName)) {
    if (FFolder.isEmpty()) {
        FFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    if (FFolder.isEmpty()) {
        FFolder = QDir::tempPath();
    }
}

TSingleInstanceGuard::~TSingleInstanceGuard() {
    if (FServer) {
        FServer->close();
    }
}

QString TSingleInstanceGuard::LockFileName() const {
    return QDir(FFolder).filePath(FBaseName + ".lock");
}

QString TSingleInstanceGuard::ServerName() const {
    // The socket lives beside the lock, so a test folder keeps its copies apart.
    return QDir(FFolder).filePath(FBaseName + ".socket");
}

bool TSingleInstanceGuard::CheckSingleInstance() {
    QDir().mkpath(FFolder);
    FLock = std::make_unique<QLockFile>(LockFileName());
    FLock->setStaleLockTime(0); // a lock is stale only when its process is gone
    if (FLock->tryLock(0)) {
        return true;
    }
    FLock.reset();
    // Another live copy holds the lock. It may still be starting and not listen yet:
    // keep asking for a moment, then end without a second window either way.
    SendActivate(3000);
    return false;
}

bool TSingleInstanceGuard::SendActivate(int ATimeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ATimeoutMs) {
        QLocalSocket socket;
        socket.connectToServer(ServerName());
        if (socket.waitForConnected(200)) {
            socket.write(kActivateMessage);
            socket.waitForBytesWritten(500);
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

bool TSingleInstanceGuard::Listen(std::function<void()> AOnActivate) {
    FOnActivate = std::move(AOnActivate);
    FServer = std::make_unique<QLocalServer>();
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(ServerName()); // we hold the lock: any socket there is stale
    if (!FServer->listen(ServerName())) {
        return false;
    }
    connect(FServer.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = FServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().startsWith(kActivateMessage.trimmed()) && FOnActivate) {
                    FOnActivate();
                }
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

TDataFolderLock::TDataFolderLock(const QString& AFolder) : FFolder(AFolder) {}

QString TDataFolderLock::LockFileName() const {
    return QDir(FFolder).filePath(QStringLiteral(".Mervalo.lock"));
}

bool TDataFolderLock::TryLock() {
    // The folder is made as the data check makes it, never its parents: a data folder
    // that cannot be made is the data check's to report.
    if (FFolder.isEmpty() || (!QDir(FFolder).exists() && !QDir().mkdir(FFolder))) {
        return true;
    }
    FLock = std::make_unique<QLockFile>(LockFileName());
    FLock->setStaleLockTime(0); // stale only when its process is gone
    if (FLock->tryLock(0)) {
        KeepLockFilePrivate();
        return true;
    }
    // A lock file that cannot be written (a read-only share) stops nobody.
    const bool held = FLock->error() == QLockFile::LockFailedError;
    FLock.reset();
    return !held;
}

std::optional<TLockHolder> TDataFolderLock::Holder() const {
    TLockHolder holder;
    QString application;
    if (!QLockFile(LockFileName()).getLockInfo(&holder.Pid, &holder.Host, &application)) {
        return std::nullopt;
    }
    // The lock file is written once, when the lock is taken.
    holder.Taken = QFileInfo(LockFileName()).lastModified();
    holder.ThisComputer = holder.Host.isEmpty() || holder.Host == QSysInfo::machineHostName();
    return holder;
}

bool TDataFolderLock::TakeOver() {
    FLock = std::make_unique<QLockFile>(LockFileName());
    FLock->setStaleLockTime(0);
    if (!FLock->removeStaleLockFile() || !FLock->tryLock(0)) {
        FLock.reset();
        return false;
    }
    KeepLockFilePrivate();
    return true;
}

void TDataFolderLock::KeepLockFilePrivate() const {
    // It names the computer and the process: the user's alone, like every file of the data.
    QFile::setPermissions(LockFileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
