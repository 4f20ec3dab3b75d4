#include "GTestQt.h"
#include "Processes.h"
#include "Unit_MessageService.h"
#include "Unit_SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <pwd.h>
#include <unistd.h>
#include <vector>

// A socket file's path holds 107 bytes: a lock folder deeper than that still wakes the
// running copy, as a build or runtime folder of a deep clone does.
TEST(SingleInstance, TheLockDecidesAndTheRunningCopyIsWoken) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString guardName = "Global\\Mervalo.Mutex_2026";
    const QString deep =
        dir.filePath(QString(60, QLatin1Char('d')) + QLatin1Char('/') + QString(60, QLatin1Char('e')) +
                     QLatin1Char('/') + QString(60, QLatin1Char('f')));
    for (const QString& folder : {dir.path(), deep}) {
        SCOPED_TRACE(folder.size());
        TSingleInstanceGuard first(guardName, folder);
        ASSERT_TRUE(first.CheckSingleInstance());
        EXPECT_FALSE(first.Unguarded());
        EXPECT_EQ(first.Problem(), QString());
        int activations = 0;
        ASSERT_TRUE(first.Listen([&] { ++activations; }));

        // The second copy is another process: a lock only counts against another process.
        QProcessEnvironment env = ChildTestEnvironment();
        env.insert("MV_GUARD_DIR", folder);
        TPeer child(QStringLiteral("the second copy"), QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=SingleInstanceChild.*"}, {.TimeoutMs = 10000, .Environment = env});
        ASSERT_TRUE(child.Start()) << child.Result().Failure;
        QElapsedTimer timer;
        timer.start();
        while (child.Running() && timer.elapsed() < 10000) {
            app.processEvents(QEventLoop::AllEvents, 50);
        }
        app.processEvents(QEventLoop::AllEvents, 200);
        EXPECT_TRUE(PeerSucceeded(child.Finish()));
        EXPECT_EQ(activations, 1);
    }
}

TEST(SingleInstanceChild, SecondCopyEnds) {
    const QByteArray folder = qgetenv("MV_GUARD_DIR");
    if (folder.isEmpty()) {
        GTEST_SKIP() << "runs only as the second copy";
    }
    TSingleInstanceGuard second("Global\\Mervalo.Mutex_2026", QString::fromLocal8Bit(folder));
    EXPECT_FALSE(second.CheckSingleInstance());
}

// A lock folder that cannot hold the lock stops nobody: the next folder serves, or start-up
// goes on unguarded with a box that names each folder and why it failed. The folder is left
// as it was.
TEST(SingleInstance, AFolderThatCannotHoldTheLockIsNamedWithItsReason) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("een-bestand"));
    {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    struct TCase {
        QString Folder;
        QString Reason;
    };
    const std::vector<TCase> cases = {
        {file, QStringLiteral("%1 is geen map: de vergrendeling van Mervalo kan er niet in.").arg(file)},
        {file + QStringLiteral("/run"),
         QStringLiteral("De map %1/run voor de vergrendeling van Mervalo bestaat niet en kan niet worden "
                        "aangemaakt.")
             .arg(file)},
        // A folder of another user's, or one that others may enter, is never used.
        {QStringLiteral("/proc"), QStringLiteral("De map /proc voor de vergrendeling van Mervalo is ")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Folder.toStdString());
        TScriptedMessageService messages;
        TSingleInstanceGuard guard(QStringLiteral("Global\\Mervalo.Mutex_2026"), c.Folder);
        EXPECT_TRUE(guard.CheckSingleInstance());
        EXPECT_TRUE(guard.Unguarded());
        EXPECT_TRUE(guard.Problem().startsWith(c.Reason)) << guard.Problem().toStdString();
        EXPECT_FALSE(guard.Listen([] {}));
        ReportSingleInstanceProblem(guard);
        ASSERT_EQ(messages.Requests().size(), 1);
        EXPECT_EQ(messages.Requests()[0].Kind, mtWarning);
        EXPECT_TRUE(messages.Requests()[0].Text.startsWith(guard.Problem()));
        EXPECT_TRUE(QFileInfo(file).isFile());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("een-bestand")});
    }
}
// The lock folder must be this user's own, closed to others and no link: a folder that
// another user made first (with a lock of his planted in it), one others may enter, or a
// link to a folder of ours are each named in the box, and the start goes on unguarded
// instead of ending without a word. Only a folder of ours holds the lock.
TEST(SingleInstance, OnlyAFolderOfTheUsersOwnHoldsTheLock) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString own = dir.filePath(QStringLiteral("eigen"));
    ASSERT_TRUE(QDir().mkdir(own));
    ASSERT_TRUE(
        QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString open = dir.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther));
    const QString link = dir.filePath(QStringLiteral("koppeling"));
    ASSERT_TRUE(QFile::link(own, link));
    struct TCase {
        QString Folder;
        QString Reason; // empty: the lock is taken there
    };
    std::vector<TCase> cases = {
        {own, QString()},
        {open, QStringLiteral("De map %1 voor de vergrendeling van Mervalo is ook voor andere gebruikers "
                              "toegankelijk: Mervalo gebruikt ze niet.")
                   .arg(open)},
        {link, QStringLiteral("De map %1 voor de vergrendeling van Mervalo is een symbolische koppeling: "
                              "Mervalo gebruikt ze niet.")
                   .arg(link)},
    };
    if (::geteuid() == 0) {
        // Made by "nobody", closed to others, with his lock naming a live process of his.
        const QString foreign = dir.filePath(QStringLiteral("vreemd"));
        ASSERT_TRUE(QDir().mkdir(foreign));
        ASSERT_TRUE(QFile::setPermissions(foreign, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner));
        QFile planted(QDir(foreign).filePath(QStringLiteral("Global_Mervalo.Mutex_2026.lock")));
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write(QByteArray::number(QCoreApplication::applicationPid()) + "\nmervalo\n" +
                      QSysInfo::machineHostName().toUtf8() + "\n");
        planted.close();
        ASSERT_EQ(::chown(QFile::encodeName(planted.fileName()).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        const passwd* nobody = ::getpwuid(65534);
        cases.push_back(
            {foreign,
             QStringLiteral("De map %1 voor de vergrendeling van Mervalo is van gebruiker %2, "
                            "niet van u: Mervalo gebruikt ze niet.")
                 .arg(foreign, nobody ? QString::fromLocal8Bit(nobody->pw_name) : QStringLiteral("65534"))});
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Folder.toStdString());
        TScriptedMessageService messages;
        TSingleInstanceGuard guard(QStringLiteral("Global\\Mervalo.Mutex_2026"), c.Folder);
        EXPECT_TRUE(guard.CheckSingleInstance()) << "a start never ends on another user's folder";
        EXPECT_EQ(guard.Unguarded(), !c.Reason.isEmpty());
        EXPECT_EQ(guard.Problem(), c.Reason);
        ReportSingleInstanceProblem(guard);
        if (c.Reason.isEmpty()) {
            EXPECT_TRUE(messages.Requests().empty());
            EXPECT_TRUE(QFileInfo::exists(guard.LockFileName()));
        } else {
            ASSERT_EQ(messages.Requests().size(), 1u);
            EXPECT_TRUE(messages.Requests()[0].Text.startsWith(c.Reason));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(open).filePath(QStringLiteral("Global_Mervalo.Mutex_2026.lock"))));
}

// A copy that holds the lock but does not answer (hung, or not listening yet after the wait):
// the second start says so in a box, with the process that holds the lock.
TEST(SingleInstance, AnUnansweredHandOverIsSaid) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSingleInstanceGuard first(QStringLiteral("Global\\Mervalo.Mutex_2026"), dir.path());
    ASSERT_TRUE(first.CheckSingleInstance()); // holds the lock, never listens
    TSingleInstanceGuard second(QStringLiteral("Global\\Mervalo.Mutex_2026"), dir.path());
    EXPECT_FALSE(second.CheckSingleInstance());
    EXPECT_FALSE(second.HandedOver());
    TScriptedMessageService messages;
    ReportUnansweredHandOver(second);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].Title, QStringLiteral("Mervalo draait al maar antwoordt niet"));
    EXPECT_TRUE(messages.Requests()[0].Text.contains(QString::number(QCoreApplication::applicationPid())));
}

namespace {
void WriteLock(const QString& APath, const QByteArray& AContent) {
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AContent);
}
} // namespace

// A lock left by a copy that is gone: on this computer it is taken over at once; one of
// another computer is named with its time and taken over only on request.
TEST(DataFolderLock, ALeftLockIsTakenOverHereAndNamedFromElsewhere) {
    QTemporaryDir dir;
    const QString host = QSysInfo::machineHostName();
    const qint64 gone = 999999999; // no such process
    TDataFolderLock stale(dir.path());
    WriteLock(stale.LockFileName(), QByteArray::number(gone) + "\nmervalo\n" + host.toUtf8() + "\n");
    EXPECT_TRUE(stale.TryLock());
    stale = TDataFolderLock(dir.path());

    const QDateTime taken = QDateTime::currentDateTime().addDays(-3);
    TDataFolderLock lock(dir.path());
    WriteLock(lock.LockFileName(), "4242\nmervalo\nkantoor-pc\n");
    {
        QFile file(lock.LockFileName());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(taken, QFileDevice::FileModificationTime));
    }
    EXPECT_FALSE(lock.TryLock());
    const std::optional<TLockHolder> holder = lock.Holder();
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->Host, QStringLiteral("kantoor-pc"));
    EXPECT_EQ(holder->Pid, 4242);
    EXPECT_FALSE(holder->ThisComputer);
    EXPECT_EQ(holder->Taken.toSecsSinceEpoch(), taken.toSecsSinceEpoch());
    // Refused, the foreign lock stays as it was.
    EXPECT_FALSE(lock.TryLock());
    ASSERT_TRUE(lock.TakeOver());
    const std::optional<TLockHolder> now = lock.Holder();
    ASSERT_TRUE(now.has_value());
    EXPECT_TRUE(now->ThisComputer);
    EXPECT_EQ(now->Pid, QCoreApplication::applicationPid());
    // Held now: another copy is stopped by it.
    EXPECT_FALSE(TDataFolderLock(dir.path()).TryLock());
}
