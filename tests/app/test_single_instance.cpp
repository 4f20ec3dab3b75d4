#include "GTestQt.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {
// The program's environment on an installation under AHome, with its own runtime folder.
QProcessEnvironment ProgramEnvironment(const QTemporaryDir& AHome, const QString& ARuntime) {
    QDir().mkpath(ARuntime);
    QFile::setPermissions(ARuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), ARuntime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MERVALO_INSTALL_DIR"), AHome.filePath(QStringLiteral("opt/Mervalo")));
    env.insert(QStringLiteral("MERVALO_PROGRAM_FILES"), AHome.filePath(QStringLiteral("opt")));
    env.insert(QStringLiteral("MERVALO_COMMON_APPDATA"), AHome.filePath(QStringLiteral("var")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), AHome.filePath(QStringLiteral("home")));
    return env;
}

// The program itself, twice, in a runtime folder of its own: the second copy hands over
// to the first and ends without a window.
TEST(SingleInstance, ASecondCopyHandsOverAndEnds) {
    const QString program = qEnvironmentVariable("MERVALO_BIN_DIR") + QStringLiteral("/mervalo");
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    QTemporaryDir runtime;
    QTemporaryDir home;
    // An installation that cannot start: the first copy stays in its error box.
    const QProcessEnvironment env = ProgramEnvironment(home, runtime.path());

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

namespace {
// Two copies of another login (each its own runtime folder) on the same data: the data
// folder has one writer, and the second copy says so and ends before it touches a file.
TEST(SingleInstance, ASecondCopyFromAnotherLoginStopsOnTheSharedData) {
    const QString program = qEnvironmentVariable("MERVALO_BIN_DIR") + QStringLiteral("/mervalo");
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    QTemporaryDir home;
    const QString database = home.filePath(QStringLiteral("var/Mervalo/Database"));
    ASSERT_TRUE(QDir().mkpath(database));
    auto environment = [&](const QString& ARuntime) { return ProgramEnvironment(home, ARuntime); };
    // The first copy takes the data and then stays in the box of its missing templates.
    QProcess first;
    first.setProcessEnvironment(environment(home.filePath(QStringLiteral("run1"))));
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(5000));
    const QString lock = database + QStringLiteral("/.Mervalo.lock");
    QElapsedTimer wait;
    wait.start();
    while (!QFile::exists(lock) && wait.elapsed() < 10000) {
        QThread::msleep(20);
    }
    ASSERT_TRUE(QFile::exists(lock));

    QProcess second;
    second.setProcessEnvironment(environment(home.filePath(QStringLiteral("run2"))));
    second.start(program, {QStringLiteral("--screenshot"), home.filePath(QStringLiteral("shot.png"))});
    ASSERT_TRUE(second.waitForFinished(20000));
    const QString errors = QString::fromUtf8(second.readAllStandardError());
    EXPECT_EQ(second.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Het programma draait al op deze gegevens")))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("Template Folder"))) << errors.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(5000);
}
} // namespace
