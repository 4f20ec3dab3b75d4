#pragma once
// A test of this test program run in a copy of itself, as the crash tests run the real main
// window in a process they may kill.
#include "GTestQt.h"
#include "Processes.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QString>

// Runs the (disabled) test ATest in a copy of this program with AVariables added to its
// environment; true when the copy was killed. A copy that ends by itself must have passed.
inline bool RunTestInAChild(const char* ATest, const QProcessEnvironment& AVariables,
                            int ATimeoutMs = 180000) {
    QProcessEnvironment env = ChildTestEnvironment();
    env.insert(AVariables);
    const TProcessResult child = RunPeer(
        QStringLiteral("the copy running ") + QLatin1String(ATest), QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=") + QLatin1String(ATest),
         QStringLiteral("--gtest_also_run_disabled_tests")},
        {.TimeoutMs = ATimeoutMs, .Environment = env, .MergeChannels = true});
    if (!child.Crashed) {
        EXPECT_TRUE(PeerSucceeded(child)) << child.Out.toStdString();
        EXPECT_TRUE(child.Out.contains("[  PASSED  ] 1 test")) << child.Out.toStdString();
    }
    return child.Crashed;
}
