/*
 * Runs other programs beside a test and turns each outcome into a TProcessResult. The one-call
 * runners build a TPeer, call Start and then Finish, and hand back a copy of the result; a test
 * that works with a program while it runs holds the TPeer itself and ends it with Finish or Stop.
 * Both gather output and verdict through Collect. FStartedAt at zero or a text in FResult.Failure
 * tells them there is nothing to gather.
 */
#include "Processes.h"
#include "GTestQt.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
// The time a peer asked to end is given before it is killed: enough for a Python script
// to stop the office it started.
constexpr int cGraceMs = 10000;

// One decimal is kept: 1540 ms reads "1.5 s".
QString Seconds(qint64 AMs) {
    return QString::number(double(AMs) / 1000.0, 'f', 1) + QStringLiteral(" s");
}

std::string WithErrors(const QString& AText, const QByteArray& AErr) {
    const QByteArray err = AErr.trimmed();
    return (AText + (err.isEmpty() ? QStringLiteral("; it wrote no error output")
                                   : QStringLiteral("; its error output:\n") + QString::fromUtf8(err)))
        .toStdString();
}
} // namespace

std::string TProcessResult::ExitMessage() const {
    return WithErrors(
        QStringLiteral("%1 ended with exit code %2 after %3").arg(Peer).arg(ExitCode).arg(Seconds(WaitedMs)),
        Err);
}

TPeer::TPeer(QString APeer, QString AProgram, QStringList AArguments, TProcessOptions AOptions)
    : FProgram(std::move(AProgram)), FArguments(std::move(AArguments)), FOptions(std::move(AOptions)),
      FProcess(std::make_unique<QProcess>()) {
    // FProgram is read here because AProgram has already been moved from. An unnamed
    // /usr/bin/python3 is called "python3".
    FResult.Peer = APeer.isEmpty() ? QFileInfo(FProgram).fileName() : std::move(APeer);
}

TPeer::~TPeer() {
    // QProcess's own destructor would kill the leader alone, so the group is stopped while
    // FProcess still exists.
    if (Running()) StopGroup();
}

bool TPeer::Start() {
    if (FOptions.Environment) FProcess->setProcessEnvironment(*FOptions.Environment);
    if (FOptions.MergeChannels) FProcess->setProcessChannelMode(QProcess::MergedChannels);
    if (!FOptions.WorkingDirectory.isEmpty()) FProcess->setWorkingDirectory(FOptions.WorkingDirectory);
    // Runs in the child between fork and exec, so only async-signal-safe calls belong in it.
    FProcess->setChildProcessModifier([] {
        // A group of its own, which a stop ends whole; and asked to end when the test
        // program dies before it.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    // Taken before the launch, so the time-out covers the launch as well.
    FStartedAt = QDateTime::currentMSecsSinceEpoch();
    FProcess->start(FProgram, FArguments);
    if (!FProcess->waitForStarted(30000)) {
        FResult.Failure = QStringLiteral("%1 (%2) did not start: %3")
                              .arg(FResult.Peer, FProgram, FProcess->errorString())
                              .toStdString();
        return false;
    }
    if (!FOptions.Input.isEmpty()) FProcess->write(FOptions.Input);
    // The channel closes once the pending input is written; a program that reads to the end of its
    // input would otherwise wait on.
    if (!FOptions.KeepInputOpen) FProcess->closeWriteChannel();
    return true;
}

bool TPeer::Running() const {
    return FProcess->state() != QProcess::NotRunning;
}

void TPeer::StopGroup() {
    // Read first, since the id is 0 once the process has ended, and kill() on group 0 would signal
    // the test program's own group. The child's setpgid makes its process id the group's id too.
    const pid_t group = pid_t(FProcess->processId());
    if (FOptions.KeepInputOpen) {
        FProcess->closeWriteChannel();
        // With the input kept open the waits can add up to 10 + 10 + 5 = 25 seconds; otherwise to
        // 15.
        if (FProcess->waitForFinished(cGraceMs)) return;
    }
    if (group > 0) ::kill(-group, SIGTERM);
    if (!FProcess->waitForFinished(cGraceMs) && group > 0) ::kill(-group, SIGKILL);
    FProcess->waitForFinished(5000);
    // What the group's leader left behind dies with it.
    if (group > 0) ::kill(-group, SIGKILL);
}

void TPeer::Collect(bool AFinished) {
    FResult.WaitedMs = QDateTime::currentMSecsSinceEpoch() - FStartedAt;
    // Holds only what the test has not already read through Process().
    FResult.Out += FProcess->readAllStandardOutput();
    FResult.Err += FProcess->readAllStandardError();
    // Asked before the exit status, because a process stopped for its time-out may have ended by a
    // signal and would read as a crash. ExitCode keeps its -1 in both cases.
    if (!AFinished) {
        FResult.Failure = WithErrors(QStringLiteral("%1 did not end within %2 and was stopped")
                                         .arg(FResult.Peer, Seconds(FResult.WaitedMs)),
                                     FResult.Err);
    } else if (FProcess->exitStatus() != QProcess::NormalExit) {
        FResult.Crashed = true;
        FResult.Failure = WithErrors(
            QStringLiteral("%1 crashed after %2").arg(FResult.Peer, Seconds(FResult.WaitedMs)), FResult.Err);
    } else {
        FResult.ExitCode = FProcess->exitCode();
    }
}

const TProcessResult& TPeer::Finish() {
    if (!FResult.Failure.empty() || FStartedAt == 0) return FResult;
    // Counted from Start, not from this call: of 120000 ms with 50000 already spent, 70000 remain.
    // The floor of 1 keeps a used-up time from reaching waitForFinished as -1, which means no
    // limit.
    const qint64 left = FOptions.TimeoutMs - (QDateTime::currentMSecsSinceEpoch() - FStartedAt);
    const bool finished = !Running() || FProcess->waitForFinished(int(std::max<qint64>(left, 1)));
    if (!finished) StopGroup();
    Collect(finished);
    return FResult;
}

const TProcessResult& TPeer::Stop() {
    if (!FResult.Failure.empty() || FStartedAt == 0) return FResult;
    const bool ended = !Running();
    if (!ended) StopGroup();
    // Passed as finished, so that a program that crashed before the stop is still reported as
    // crashed.
    Collect(true);
    // An end brought about here is no failure, whatever the signal made of it. The code is -1 even
    // after a clean exit, so PeerSucceeded with its default code does not pass on it.
    if (!ended) {
        FResult.Crashed = false;
        FResult.Failure.clear();
        FResult.ExitCode = -1;
    }
    return FResult;
}

TProcessResult RunPeer(const QString& APeer, const QString& AProgram, const QStringList& AArguments,
                       const TProcessOptions& AOptions) {
    TPeer peer(APeer, AProgram, AArguments, AOptions);
    if (!peer.Start()) return peer.Result();
    return peer.Finish();
}

TProcessResult RunProgram(const QString& AProgram, const QStringList& AArguments,
                          const TProcessOptions& AOptions) {
    return RunPeer(QString(), AProgram, AArguments, AOptions);
}

testing::AssertionResult PeerSucceeded(const TProcessResult& AResult, int AExitCode) {
    // Comes first because a failed run also has ExitCode -1, and its Failure text says more than
    // the code.
    if (!AResult.Failure.empty()) return testing::AssertionFailure() << AResult.Failure;
    if (AResult.ExitCode != AExitCode)
        return testing::AssertionFailure()
               << AResult.ExitMessage() << "\n(expected exit code " << AExitCode << ")";
    return testing::AssertionSuccess();
}

QProcessEnvironment ChildTestEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"}) {
        env.remove(QLatin1String(name));
    }
    return env;
}

std::vector<std::string> ChildTestEnvironmentLines() {
    std::vector<std::string> lines;
    for (const QString& line : ChildTestEnvironment().toStringList()) {
        lines.push_back(line.toStdString());
    }
    return lines;
}

QString SystemPython() {
    return QStringLiteral("/usr/bin/python3");
}

TProcessResult RunPythonScript(const QString& AScript, const QStringList& AArguments,
                               const TProcessOptions& AOptions) {
    // Named by the script's first line, which says what it reads.
    QString first = AScript.trimmed().section(QLatin1Char('\n'), 0, 0).left(60);
    // With -c the script sees AArguments from sys.argv[1] on.
    return RunPeer(QStringLiteral("python3 (") + first + QLatin1Char(')'), SystemPython(),
                   QStringList{QStringLiteral("-c"), AScript} + AArguments, AOptions);
}

TProcessResult RunPythonFile(const QString& APeer, const QString& AFile, const QStringList& AArguments,
                             const TProcessOptions& AOptions) {
    return RunPeer(APeer, SystemPython(),
                   QStringList{qEnvironmentVariable("MERVALO_SOURCE_DIR") + QLatin1Char('/') + AFile} +
                       AArguments,
                   AOptions);
}

QByteArray RunPython(const QString& AScript, const QStringList& AArguments) {
    const TProcessResult result = RunPythonScript(AScript, AArguments);
    EXPECT_TRUE(PeerSucceeded(result));
    // Reached after a failed expectation too, so the caller gets whatever was written.
    return result.Out;
}

QJsonObject RunPythonJson(const QString& AScript, const QStringList& AArguments) {
    return QJsonDocument::fromJson(RunPython(AScript, AArguments)).object();
}

QString BinDir() {
    return qEnvironmentVariable("MERVALO_BIN_DIR");
}

QString PdfLayoutText(const QString& APdf) {
    // The closing "-" sends the text to standard output.
    const TProcessResult text =
        RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), APdf, QStringLiteral("-")},
                   {.TimeoutMs = 60000});
    EXPECT_TRUE(PeerSucceeded(text));
    return QString::fromUtf8(text.Out).replace(QChar(0xA0), QLatin1Char(' '));
}
