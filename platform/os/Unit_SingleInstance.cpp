#include "Unit_SingleInstance.h"
#include "Unit_MessageService.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray kActivateMessage = QByteArrayLiteral("activate\n");

QString SafeName(const QString& AName) {
    QString s;
    for (QChar c : AName) {
        s += (c.isLetterOrNumber() || c == '.' || c == '_' || c == '-') ? c : QChar('_');
    }
    return s;
}

// An abstract socket has no file whose rights keep other users out: the peer's own
// credentials do.
bool SameUser(const QLocalSocket& ASocket) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(int(ASocket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}
// Why AFolder may not hold this user's lock, empty when it may: it must be a folder of this
// user's own that nobody else can enter, never a link. Another user who made the folder
// first could otherwise plant a lock that stops every start, or read and remove ours.
QString ForeignFolderProblem(const QString& AFolder) {
    const QString shown = QDir::toNativeSeparators(AFolder);
    struct stat info {};
    if (::lstat(QFile::encodeName(AFolder).constData(), &info) != 0) {
        return QString();
    }
    const QString start = QStringLiteral("De map %1 voor de vergrendeling van Mervalo ").arg(shown);
    if (S_ISLNK(info.st_mode)) {
        return start + QStringLiteral("is een symbolische koppeling: Mervalo gebruikt ze niet.\n");
    }
    if (info.st_uid != ::geteuid()) {
        const passwd* owner = ::getpwuid(info.st_uid);
        const QString name = owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(info.st_uid);
        return start +
               QStringLiteral("is van gebruiker %1, niet van u: Mervalo gebruikt ze niet.\n").arg(name);
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return start +
               QStringLiteral("is ook voor andere gebruikers toegankelijk: Mervalo gebruikt ze niet.\n");
    }
    return QString();
}
} // namespace

TSingleInstanceGuard::TSingleInstanceGuard(const QString& AName, const QString& AFolder)
    : FBaseName(SafeName(AName)) {
    if (!AFolder.isEmpty()) {
        FFolders << AFolder;
    } else {
        // The temporary folder is shared by every user: the lock goes in a folder of the
        // user's own there, or another user's copy would stop this one.
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty()) FFolders << runtime;
        FFolders << QDir(QDir::tempPath()).filePath(QStringLiteral("mervalo-%1").arg(::geteuid()));
        // Where another user holds that name, the user's own cache folder serves.
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (!cache.isEmpty()) FFolders << QDir(cache).filePath(QStringLiteral("mervalo-lock"));
    }
    FFolder = FFolders.value(0);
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
    // Derived from the lock's path, so that a test folder keeps its copies apart and the
    // same user's copies meet; short whatever the folder's length.
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(LockFileName())),
                                                     QCryptographicHash::Sha256);
    return FBaseName + QLatin1Char('-') + QString::fromLatin1(hash.toHex().left(16));
}

int TSingleInstanceGuard::TryFolder(const QString& AFolder) {
    FFolder = AFolder;
    const QString shown = QDir::toNativeSeparators(AFolder);
    const QFileInfo info(AFolder);
    if (info.exists() && !info.isDir() && !info.isSymLink()) {
        FProblem +=
            QStringLiteral("%1 is geen map: de vergrendeling van Mervalo kan er niet in.\n").arg(shown);
        return -1;
    }
    if (!info.exists()) {
        if (!QDir().mkpath(AFolder)) {
            FProblem += QStringLiteral("De map %1 voor de vergrendeling van Mervalo bestaat niet en kan niet "
                                       "worden aangemaakt.\n")
                            .arg(shown);
            return -1;
        }
        QFile::setPermissions(AFolder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Checked after it was made too: another user may have made it in between.
    if (const QString foreign = ForeignFolderProblem(AFolder); !foreign.isEmpty()) {
        FProblem += foreign;
        return -1;
    }
    FLock = std::make_unique<QLockFile>(LockFileName());
    FLock->setStaleLockTime(0); // a lock is stale only when its process is gone
    if (FLock->tryLock(0)) {
        return 1;
    }
    const QLockFile::LockError error = FLock->error();
    FLock.reset();
    if (error == QLockFile::LockFailedError) {
        return 0;
    }
    // The system's own reason, from a file of our own that the folder refuses as well.
    QString reason;
    QFile probe(LockFileName());
    if (!probe.exists() && !probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        reason = QStringLiteral(" (%1)").arg(probe.errorString());
    } else if (probe.isOpen()) {
        probe.remove();
    }
    FProblem += (error == QLockFile::PermissionError
                     ? QStringLiteral("In de map %1 mag Mervalo niet schrijven: de vergrendeling kan er "
                                      "niet in%2.\n")
                     : QStringLiteral("In de map %1 kon de vergrendeling van Mervalo niet worden "
                                      "geschreven%2.\n"))
                    .arg(shown, reason);
    return -1;
}

bool TSingleInstanceGuard::CheckSingleInstance() {
    FProblem.clear();
    FUnguarded = false;
    for (const QString& folder : FFolders) {
        const int taken = TryFolder(folder);
        if (taken == 1) {
            return true;
        }
        if (taken == 0) {
            // Another live copy holds the lock. It may still be starting and not listen
            // yet: keep asking for a moment, then end without a second window either way.
            FHandedOver = SendActivate(3000);
            return false;
        }
    }
    FProblem = FProblem.trimmed();
    FUnguarded = true;
    return true;
}

bool TSingleInstanceGuard::SendActivate(int ATimeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ATimeoutMs) {
        QLocalSocket socket;
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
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
    if (!FLock) {
        return false; // unguarded: nobody is told to look here
    }
    FServer = std::make_unique<QLocalServer>();
    FServer->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!FServer->listen(ServerName())) {
        return false;
    }
    connect(FServer.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = FServer->nextPendingConnection()) {
            if (!SameUser(*socket)) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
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

void ReportSingleInstanceProblem(const TSingleInstanceGuard& AGuard) {
    if (AGuard.Problem().isEmpty()) {
        return;
    }
    if (!AGuard.Unguarded()) {
        qWarning().noquote() << AGuard.Problem();
        return;
    }
    TMessageRequest request;
    request.Caption = QStringLiteral("Mervalo");
    request.Title = QStringLiteral("Mervalo kan niet nagaan of het al draait");
    request.Text = AGuard.Problem() +
                   QStringLiteral("\n\nMervalo start toch. Een tweede kopie op dezelfde gegevens wordt "
                                  "nog altijd tegengehouden door de vergrendeling van de databasemap.");
    request.Kind = mtWarning;
    request.Buttons = Btn(mbOK);
    AskMessage(request);
}

void ReportUnansweredHandOver(const TSingleInstanceGuard& AGuard) {
    qint64 pid = 0;
    QString host, application;
    QLockFile(AGuard.LockFileName()).getLockInfo(&pid, &host, &application);
    TMessageRequest request;
    request.Caption = QStringLiteral("Mervalo");
    request.Title = QStringLiteral("Mervalo draait al maar antwoordt niet");
    request.Text =
        QStringLiteral("Mervalo draait al (proces %1, vergrendeling %2), maar dat venster antwoordde "
                       "niet toen het naar voren werd gevraagd.\n\nZoek het andere Mervalo-venster, "
                       "of beëindig dat proces wanneer het vastzit, en start dan opnieuw.")
            .arg(pid)
            .arg(QDir::toNativeSeparators(AGuard.LockFileName()));
    request.Kind = mtWarning;
    request.Buttons = Btn(mbOK);
    AskMessage(request);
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
