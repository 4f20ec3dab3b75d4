#pragma once
// One running copy per user, and the lock on the data folder.
#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

QT_FORWARD_DECLARE_CLASS(QLocalServer)

// One running copy per user. A lock file taken before any data is opened decides
// which copy runs; the running copy listens on a local socket for the "come to
// the front" request that a later start sends before it ends.
class TSingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    // AName is the guard's name ("Global\Mervalo.Mutex_2026"); AFolder the folder of
    // the lock file (empty: the user's runtime folder).
    explicit TSingleInstanceGuard(const QString& AName, const QString& AFolder = QString());
    ~TSingleInstanceGuard() override;

    // True when this copy holds the lock and start-up goes on. False when another live
    // copy holds it; that copy has then been asked to come to the front (when it listens).
    bool CheckSingleInstance();

    // Starts listening for activation requests; AOnActivate runs on this thread.
    bool Listen(std::function<void()> AOnActivate);

    QString LockFileName() const;
    QString ServerName() const;

private:
    bool SendActivate(int ATimeoutMs);
    QString FFolder;
    QString FBaseName;
    std::unique_ptr<QLockFile> FLock;
    std::unique_ptr<QLocalServer> FServer;
    std::function<void()> FOnActivate;
};

// Who holds a data folder's lock: the computer, its process and when it took the lock.
struct TLockHolder {
    QString Host;
    qint64 Pid = 0;
    QDateTime Taken;
    // The lock was taken on this computer; its process is then known to live.
    bool ThisComputer = false;
};

// One writer per data folder, whoever runs it: a lock file in the folder itself, so a
// copy started from another login or by another user on the same data is stopped as
// well as one of the same user. Held for the lifetime of the object.
class TDataFolderLock {
public:
    explicit TDataFolderLock(const QString& AFolder);
    // True when this copy now holds the folder (also when the folder could not be made:
    // the data check reports that); false when another live copy holds it. A lock of this
    // computer whose process is gone is taken over here.
    bool TryLock();
    QString LockFileName() const;
    // The holder of the lock this copy could not take; empty when the lock file names none.
    std::optional<TLockHolder> Holder() const;
    // Takes the lock from its holder. Whether a copy on another computer still runs cannot
    // be seen from here, so only the user may decide it is gone (after a crash there).
    bool TakeOver();

private:
    void KeepLockFilePrivate() const;
    QString FFolder;
    std::unique_ptr<QLockFile> FLock;
};
