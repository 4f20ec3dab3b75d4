#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

struct TProcessResult {
    // -1 when the program did not start, crashed or ran out of time (Err says which).
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

struct TProcessOptions {
    QByteArray Input;
    int TimeoutMs = 120000;
    // The test program's own environment unless given.
    std::optional<QProcessEnvironment> Environment;
    // The error output joined into Out, in the order written.
    bool MergeChannels = false;
};

// Runs AProgram with AArguments (no shell) and waits for it; a program still running at
// the time-out is killed.
TProcessResult RunProgram(const QString& AProgram, const QStringList& AArguments,
                          const TProcessOptions& AOptions = {});

// Debian's own interpreter, where the Python peers are installed (not one that a version
// manager puts first on PATH).
QString SystemPython();

// Runs a Python script with the given arguments.
TProcessResult RunPythonScript(const QString& AScript, const QStringList& AArguments = {},
                               const TProcessOptions& AOptions = {});

// The standard output of a Python script; a script that fails fails the test.
QByteArray RunPython(const QString& AScript, const QStringList& AArguments = {});
QJsonObject RunPythonJson(const QString& AScript, const QStringList& AArguments = {});
