#pragma once
// Running a program from a test, and the environment a copy of the test program runs in.
#include <QByteArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

struct TProcessResult {
    // -1 when the program did not start, crashed or ran out of time (Err says which).
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

struct TProcessOptions {
    QByteArray Input{};
    int TimeoutMs = 120000;
    // The test program's own environment unless given.
    std::optional<QProcessEnvironment> Environment{};
    // The error output joined into Out, in the order written.
    bool MergeChannels = false;
};

// Runs AProgram with AArguments (no shell) and waits for it; a program still running at
// the time-out is killed.
TProcessResult RunProgram(const QString& AProgram, const QStringList& AArguments,
                          const TProcessOptions& AOptions = {});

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

// The standard output of a Python script; a script that fails fails the test.
QByteArray RunPython(const QString& AScript, const QStringList& AArguments = {});
QJsonObject RunPythonJson(const QString& AScript, const QStringList& AArguments = {});
