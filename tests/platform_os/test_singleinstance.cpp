#include "Unit_SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>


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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
