#include "GTestQt.h"
#include "Processes.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
    QTemporaryDir home;
    // Deeper than a socket file's path may be.
    const QString runtime = home.filePath(QStringLiteral("run/") + QString(120, QLatin1Char('r')));
    // An installation that cannot start: the first copy stays in its error box.
    const QProcessEnvironment env = ProgramEnvironment(home, runtime);

    TPeer first(QStringLiteral("the first copy"), program, {}, {.Environment = env});
    ASSERT_TRUE(first.Start()) << first.Result().Failure;
    QElapsedTimer wait;
    wait.start();
    while (QDir(runtime).entryList(QDir::Files | QDir::System).isEmpty() && wait.elapsed() < 10000) {
        QThread::msleep(20);
    }
    ASSERT_FALSE(QDir(runtime).entryList(QDir::Files | QDir::System).isEmpty());

    const TProcessResult second =
        RunPeer(QStringLiteral("the second copy"), program, {}, {.TimeoutMs = 10000, .Environment = env});
    EXPECT_TRUE(PeerSucceeded(second));
    EXPECT_TRUE(first.Running());
    first.Stop();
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
    TPeer first(QStringLiteral("the first copy"), program, {},
                {.Environment = environment(home.filePath(QStringLiteral("run1")))});
    ASSERT_TRUE(first.Start()) << first.Result().Failure;
    const QString lock = database + QStringLiteral("/.Mervalo.lock");
    QElapsedTimer wait;
    wait.start();
    while (!QFile::exists(lock) && wait.elapsed() < 10000) {
        QThread::msleep(20);
    }
    ASSERT_TRUE(QFile::exists(lock));

    const TProcessResult second =
        RunPeer(QStringLiteral("the second copy"), program,
                {QStringLiteral("--screenshot"), home.filePath(QStringLiteral("shot.png"))},
                {.TimeoutMs = 20000, .Environment = environment(home.filePath(QStringLiteral("run2")))});
    const QString errors = QString::fromUtf8(second.Err);
    EXPECT_TRUE(PeerSucceeded(second));
    EXPECT_TRUE(errors.contains(QStringLiteral("Het programma draait al op deze gegevens")))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("Template Folder"))) << errors.toStdString();
    EXPECT_TRUE(first.Running());
    first.Stop();
}
} // namespace
