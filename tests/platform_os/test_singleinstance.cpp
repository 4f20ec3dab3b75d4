#include "GTestQt.h"
#include "Processes.h"
#include "Unit_SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

TEST(SingleInstance, TheLockDecidesAndTheRunningCopyIsWoken) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString guardName = "Global\\Mervalo.Mutex_2026";

    TSingleInstanceGuard first(guardName, dir.path());
    ASSERT_TRUE(first.CheckSingleInstance());
    int activations = 0;
    ASSERT_TRUE(first.Listen([&] { ++activations; }));

    // The second copy is another process: a lock only counts against another process.
    QProcess child;
    QProcessEnvironment env = ChildTestEnvironment();
    env.insert("MV_GUARD_DIR", dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceChild.*"});
    QElapsedTimer timer;
    timer.start();
    while (child.state() != QProcess::NotRunning && timer.elapsed() < 10000) {
        app.processEvents(QEventLoop::AllEvents, 50);
    }
    app.processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    EXPECT_EQ(activations, 1);
}

TEST(SingleInstanceChild, SecondCopyEnds) {
    const QByteArray folder = qgetenv("MV_GUARD_DIR");
    if (folder.isEmpty()) {
        GTEST_SKIP() << "runs only as the second copy";
    }
    TSingleInstanceGuard second("Global\\Mervalo.Mutex_2026", QString::fromLocal8Bit(folder));
    EXPECT_FALSE(second.CheckSingleInstance());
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
