#pragma once
// One running copy per user, and the lock on the data folder.
#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

QT_FORWARD_DECLARE_CLASS(QLocalServer)

// One running copy per user. A lock file taken before any data is opened decides
// which copy runs; the running copy listens on a local socket for the "come to
// the front" request that a later start sends before it ends.
//
// The socket has a name of the abstract namespace derived from the lock file's path: a
// socket file's path holds at most 107 bytes, which a deep runtime or temporary folder
// passes, and an abstract name leaves no file behind when its copy ends.
class TSingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    // AName is the guard's name ("Global\Mervalo.Mutex_2026"); AFolder the folder of
    // the lock file (empty: the user's runtime folder, else a folder of the user's own in
    // the temporary folder).
    explicit TSingleInstanceGuard(const QString& AName, const QString& AFolder = QString());
    ~TSingleInstanceGuard() override;

    // True when this copy holds the lock and start-up goes on. False when another live
    // copy holds it; that copy has then been asked to come to the front (when it listens).
    // A folder where no lock can be taken stops nobody: the next one is tried, and when
    // none serves, start-up goes on without the guard and Problem() says why.
    bool CheckSingleInstance();

    // Starts listening for activation requests; AOnActivate runs on this thread.
    bool Listen(std::function<void()> AOnActivate);

    // Each folder that could not hold the lock and why, one line each; empty when the
    // first one served.
    QString Problem() const { return FProblem; }
    // True when no folder could hold the lock: this copy runs unguarded.
    bool Unguarded() const { return FUnguarded; }
    // After CheckSingleInstance gave false: whether the running copy took the request.
    bool HandedOver() const { return FHandedOver; }

    QString LockFileName() const;
    QString ServerName() const;

private:
    bool SendActivate(int ATimeoutMs);
    // Takes the lock in AFolder: 1 taken, 0 held by another copy, -1 the folder cannot
    // hold it (FProblem says why).
    int TryFolder(const QString& AFolder);
    QStringList FFolders;
    QString FFolder;
    QString FBaseName;
    QString FProblem;
    bool FUnguarded = false;
    bool FHandedOver = false;
    std::unique_ptr<QLockFile> FLock;
    std::unique_ptr<QLocalServer> FServer;
    std::function<void()> FOnActivate;
};

// Tells the user what the guard could not do: a box when this copy runs unguarded, the
// error output when only a folder before the one that serves failed.
void ReportSingleInstanceProblem(const TSingleInstanceGuard& AGuard);
// Tells the user that another copy holds the lock but did not answer the request to come to
// the front, so that a start never ends without a word.
void ReportUnansweredHandOver(const TSingleInstanceGuard& AGuard);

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
