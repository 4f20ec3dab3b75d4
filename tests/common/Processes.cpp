#include "Processes.h"
#include "GTestQt.h"

#include <QJsonDocument>
#include <QProcess>

TProcessResult RunProgram(const QString& AProgram, const QStringList& AArguments,
                          const TProcessOptions& AOptions) {
    QProcess process;
    if (AOptions.Environment) {
        process.setProcessEnvironment(*AOptions.Environment);
    }
    if (AOptions.MergeChannels) {
        process.setProcessChannelMode(QProcess::MergedChannels);
    }
    process.start(AProgram, AArguments);
    TProcessResult result;
    if (!process.waitForStarted(30000)) {
        result.Err = "cannot start " + AProgram.toUtf8();
        return result;
    }
    if (!AOptions.Input.isEmpty()) {
        process.write(AOptions.Input);
    }
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(AOptions.TimeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    result.Out = process.readAllStandardOutput();
    result.Err = process.readAllStandardError();
    if (!finished) {
        result.Err += "\n" + AProgram.toUtf8() + " timed out";
    } else if (process.exitStatus() == QProcess::NormalExit) {
        result.ExitCode = process.exitCode();
    }
    return result;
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
    return RunProgram(SystemPython(), QStringList{QStringLiteral("-c"), AScript} + AArguments, AOptions);
}

QByteArray RunPython(const QString& AScript, const QStringList& AArguments) {
    const TProcessResult result = RunPythonScript(AScript, AArguments);
    EXPECT_EQ(result.ExitCode, 0) << result.Err.constData();
    return result.Out;
}

QJsonObject RunPythonJson(const QString& AScript, const QStringList& AArguments) {
    return QJsonDocument::fromJson(RunPython(AScript, AArguments)).object();
}

QString BinDir() {
    return qEnvironmentVariable("MERVALO_BIN_DIR");
}
