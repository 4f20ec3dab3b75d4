#pragma once
// Running a program from a test, and the environment a copy of the test program runs in.
#include <QByteArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

QT_FORWARD_DECLARE_CLASS(QProcess)

struct TProcessResult {
    // -1 when the program did not start, crashed or ran out of time (Failure says which).
    int ExitCode = -1;
    // It was killed by a signal or crashed (a crash test's child ends so).
    bool Crashed = false;
    QByteArray Out;
    QByteArray Err;
    // Empty when the program started and ended by itself within its time; otherwise what
    // went wrong, naming the program, the time waited and its error output.
    std::string Failure;
    // The program's name in a message, and how long it was waited for.
    QString Peer;
    qint64 WaitedMs = 0;
    // What to say when the program ended with another code than the test expected.
    std::string ExitMessage() const;
};

struct TProcessOptions {
    QByteArray Input{};
    int TimeoutMs = 120000;
    // The test program's own environment unless given.
    std::optional<QProcessEnvironment> Environment{};
    // The error output joined into Out, in the order written.
    bool MergeChannels = false;
    QString WorkingDirectory{};
    // The input stays open after Input: a server that runs until its input closes, which
    // a stop closes first.
    bool KeepInputOpen = false;
};

// A program a test runs beside itself: a Python reader, LibreOffice, a tool, a copy of
// the program. It runs in a process group of its own, so that a time-out or the end of the
// test stops what it started too (the office a Python script drives): the group is asked
// to end, then killed.
class TPeer {
public:
    // APeer names it in a failure ("openpyxl", "LibreOffice").
    TPeer(QString APeer, QString AProgram, QStringList AArguments, TProcessOptions AOptions = {});
    ~TPeer();
    TPeer(const TPeer&) = delete;
    TPeer& operator=(const TPeer&) = delete;

    // Starts it and hands it its input; false when it did not start (Result() says why).
    bool Start();
    bool Running() const;
    // The running process, for a test that reads what it writes while it runs.
    QProcess& Process() { return *FProcess; }
    // Waits until it ends, at most the options' time-out; a peer still running then is
    // stopped with its group. What it wrote is in the result.
    const TProcessResult& Finish();
    // Stops it now with its group (a program a test leaves running until it has seen enough).
    const TProcessResult& Stop();
    const TProcessResult& Result() const { return FResult; }

private:
    void StopGroup();
    void Collect(bool AFinished);
    QString FProgram;
    QStringList FArguments;
    TProcessOptions FOptions;
    std::unique_ptr<QProcess> FProcess;
    qint64 FStartedAt = 0;
    TProcessResult FResult;
};

// Runs AProgram with AArguments (no shell) and waits for it; a program still running at
// the time-out is stopped with everything it started.
TProcessResult RunProgram(const QString& AProgram, const QStringList& AArguments,
                          const TProcessOptions& AOptions = {});
// The same, named APeer in its failure.
TProcessResult RunPeer(const QString& APeer, const QString& AProgram, const QStringList& AArguments,
                       const TProcessOptions& AOptions = {});

// Passes when the program started, ended by itself within its time and with AExitCode;
// otherwise fails with the program's name, the time waited and its error output.
testing::AssertionResult PeerSucceeded(const TProcessResult& AResult, int AExitCode = 0);

// The text of a PDF as pdftotext lays it out, blanks made plain; a failing pdftotext fails the test.
QString PdfLayoutText(const QString& APdf);

// This test program's environment for a copy of itself that runs the one test its
// --gtest_filter names: without gtest's sharding, which would leave the copy's test to
// another shard (a run of zero tests) when the program itself runs as one shard of many.
QProcessEnvironment ChildTestEnvironment();
// The same as "NAME=value" lines, for a copy started with posix_spawn.
std::vector<std::string> ChildTestEnvironmentLines();

// The folder of the built program, its library and templates (given by CTest).
QString BinDir();

// Debian's own interpreter, where the Python peers are installed (not one that a version
// manager puts first on PATH).
QString SystemPython();

// Runs a Python script with the given arguments.
TProcessResult RunPythonScript(const QString& AScript, const QStringList& AArguments = {},
                               const TProcessOptions& AOptions = {});
// Runs the Python script file AFile of the source tree (tests/...) as the peer APeer.
TProcessResult RunPythonFile(const QString& APeer, const QString& AFile, const QStringList& AArguments = {},
                             const TProcessOptions& AOptions = {});

// The standard output of a Python script; a script that fails fails the test.
QByteArray RunPython(const QString& AScript, const QStringList& AArguments = {});
QJsonObject RunPythonJson(const QString& AScript, const QStringList& AArguments = {});
