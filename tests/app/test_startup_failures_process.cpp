/*
 * Runs the real executable on two broken installations and checks the texts it writes to its error
 * output. Each case gets its own root below one temporary folder; the helper points the program's
 * folders there, runs it under a time limit and returns the process result with the decoded
 * errors. The test then looks for the texts of the expected failure, for the absence of the other
 * case's text, and for a run that left no screenshot.
 */
#include "GTestQt.h"
#include "Processes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// The program itself on installations that cannot start. With --screenshot nobody answers
// the boxes: they go to the error output, and the program must end by itself.
struct TRun {
    TProcessResult Result;
    QString Errors;
};

TRun RunOnInstallation(const QString& AProgram, const QString& ARoot) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), ARoot + QStringLiteral("/run"));
    env.insert(QStringLiteral("MERVALO_INSTALL_DIR"), ARoot + QStringLiteral("/opt/Mervalo"));
    env.insert(QStringLiteral("MERVALO_PROGRAM_FILES"), ARoot + QStringLiteral("/opt"));
    env.insert(QStringLiteral("MERVALO_COMMON_APPDATA"), ARoot + QStringLiteral("/var"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), ARoot + QStringLiteral("/home"));
    // Only the runtime folder is created here, which also creates the root; the opt, var and home
    // folders are merely named in the environment. The owner-only permissions are what the XDG
    // convention asks of a runtime folder.
    QDir().mkpath(ARoot + QStringLiteral("/run"));
    QFile::setPermissions(ARoot + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const TProcessResult result =
        RunProgram(AProgram, {QStringLiteral("--screenshot"), ARoot + QStringLiteral("/shot.png")},
                   {.TimeoutMs = 20000, .Environment = env});
    return {result, QString::fromUtf8(result.Err)};
}

TEST(StartupFailuresOfTheProgram, EachShowsItsBoxAndEndsByItself) {
    const QString bin = qEnvironmentVariable("MERVALO_BIN_DIR");
    QTemporaryDir temp;
    // Without its library: the program copied alone into a folder of its own.
    const QString alone = temp.filePath(QStringLiteral("alone"));
    // The folder must exist before the copy, because QFile::copy creates no directories.
    QDir().mkpath(alone);
    ASSERT_TRUE(QFile::copy(bin + QStringLiteral("/mervalo"), alone + QStringLiteral("/mervalo")));
    QFile::setPermissions(alone + QStringLiteral("/mervalo"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    struct TCase {
        const char* Name;
        QString Program;
        QStringList Expected;
        // Texts that belong to the other failure; finding one means the program stopped at the
        // wrong check or went on past its own.
        QStringList Absent;
    };
    const QList<TCase> cases = {
        {"no library",
         alone + QStringLiteral("/mervalo"),
         {QStringLiteral("Could not load MVBankDLL.dll"), QStringLiteral("DLL verification")},
         {QStringLiteral("DataBase Check Failed")}},
        {"no data folder",
         bin + QStringLiteral("/mervalo"),
         {QStringLiteral("cannot be created"), QStringLiteral("DataBase Check Failed")},
         {QStringLiteral("DLL verification")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The case name becomes the folder name with underscores for spaces, so "no library" runs
        // in no_library. Separate roots keep one case's files from the next.
        const QString root =
            temp.filePath(QString::fromLatin1(c.Name).replace(QLatin1Char(' '), QLatin1Char('_')));
        const TRun run = RunOnInstallation(c.Program, root);
        EXPECT_TRUE(PeerSucceeded(run.Result));
        for (const QString& text : c.Expected) {
            EXPECT_TRUE(run.Errors.contains(text)) << run.Errors.toStdString();
        }
        for (const QString& text : c.Absent) {
            EXPECT_FALSE(run.Errors.contains(text)) << run.Errors.toStdString();
        }
        // The helper asked for this picture, so its absence shows the program ended before it took
        // one.
        EXPECT_FALSE(QFile::exists(root + QStringLiteral("/shot.png")));
    }
}
} // namespace
