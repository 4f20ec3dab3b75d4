#pragma once
// A test of this test program run in a copy of itself, as the crash tests run the real main
// window in a process they may kill.
#include "GTestQt.h"
#include "Processes.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// Runs the (disabled) test ATest in a copy of this program with AVariables added to its
// environment; true when the copy was killed. A copy that ends by itself must have passed.
inline bool RunTestInAChild(const char* ATest, const QProcessEnvironment& AVariables,
                            int ATimeoutMs = 180000) {
    QProcess child;
    QProcessEnvironment env = ChildTestEnvironment();
    env.insert(AVariables);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + QLatin1String(ATest),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    EXPECT_TRUE(child.waitForFinished(ATimeoutMs));
    const QByteArray output = child.readAll();
    const bool killed = child.exitStatus() == QProcess::CrashExit;
    if (!killed) {
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
    return killed;
}
