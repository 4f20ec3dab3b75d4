#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
// The program itself, twice, in a runtime folder of its own: the second copy hands over
// to the first and ends without a window.
TEST(SingleInstance, ASecondCopyHandsOverAndEnds) {
    const QString program = qEnvironmentVariable("MERVALO_BIN_DIR") + QStringLiteral("/mervalo");
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // An installation that cannot start: the first copy stays in its error box.
    env.insert(QStringLiteral("MERVALO_INSTALL_DIR"), home.filePath(QStringLiteral("opt/Mervalo")));
    env.insert(QStringLiteral("MERVALO_PROGRAM_FILES"), home.filePath(QStringLiteral("opt")));
    env.insert(QStringLiteral("MERVALO_COMMON_APPDATA"), home.filePath(QStringLiteral("var")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("home")));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(5000));
    QElapsedTimer wait;
    wait.start();
    while (QDir(runtime.path()).entryList(QDir::Files | QDir::System).isEmpty() && wait.elapsed() < 10000) {
        QThread::msleep(20);
    }
    ASSERT_FALSE(QDir(runtime.path()).entryList(QDir::Files | QDir::System).isEmpty());

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished(5000);
}
} // namespace
