#pragma once
#include "Unit_Excel.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Readable failures for JSON values.
inline void PrintTo(const QJsonValue& AValue, std::ostream* AOut) {
    QJsonArray Wrapper;
    Wrapper.append(AValue);
    *AOut << QJsonDocument(Wrapper).toJson(QJsonDocument::Compact).toStdString();
}
inline void PrintTo(const QJsonArray& AValue, std::ostream* AOut) {
    PrintTo(QJsonValue(AValue), AOut);
}

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& AValue, std::ostream* AOut) {
    *AOut << '"' << AValue.toStdString() << '"';
}
QT_END_NAMESPACE

// Debian's own interpreter, where python3-openpyxl is installed.
inline QString SystemPython() {
    return QStringLiteral("/usr/bin/python3");
}

struct TProcessResult {
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

inline TProcessResult RunProgram(const QString& AProgram, const QStringList& AArguments,
                                 int ATimeoutMs = 120000) {
    QProcess Process;
    Process.start(AProgram, AArguments);
    TProcessResult Result;
    if (!Process.waitForStarted(10000)) {
        Result.Err = "cannot start " + AProgram.toUtf8();
        return Result;
    }
    Process.closeWriteChannel();
    if (!Process.waitForFinished(ATimeoutMs)) {
        Process.kill();
        Process.waitForFinished();
        Result.Err = "timed out";
        return Result;
    }
    Result.ExitCode = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    Result.Out = Process.readAllStandardOutput();
    Result.Err = Process.readAllStandardError();
    return Result;
}

// Runs a Python script with the given arguments and gives its standard output;
// a failing script fails the test.
inline QByteArray RunPython(const QString& AScript, const QStringList& AArguments = {}) {
    const TProcessResult R =
        RunProgram(SystemPython(), QStringList{QStringLiteral("-c"), AScript} + AArguments);
    EXPECT_EQ(R.ExitCode, 0) << R.Err.constData();
    return R.Out;
}

inline QJsonObject RunPythonJson(const QString& AScript, const QStringList& AArguments = {}) {
    return QJsonDocument::fromJson(RunPython(AScript, AArguments)).object();
}

inline QString ToolPath(const QString& AName) {
    const QByteArray Dir = qgetenv("MERVALO_TOOLS_DIR");
    return QDir(QString::fromLocal8Bit(Dir.isEmpty() ? QByteArray("../../build/tools") : Dir))
        .filePath(AName);
}

inline QString SourcePath(const QString& ARelative) {
    const QByteArray Dir = qgetenv("MERVALO_SOURCE_DIR");
    return QDir(QString::fromLocal8Bit(Dir.isEmpty() ? QByteArray("../..") : Dir)).filePath(ARelative);
}

inline QByteArray ReadAll(const QString& APath) {
    QFile File(APath);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

inline void WriteAll(const QString& APath, const QByteArray& AData) {
    QFile File(APath);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(AData);
}

// The uncompressed bytes of one package part, read by Python's zipfile (a second opinion).
inline QByteArray ZipPart(const QString& AZip, const QString& APart) {
    return QByteArray::fromBase64(
        RunPython(QStringLiteral("import sys,zipfile,base64\n"
                                 "z=zipfile.ZipFile(sys.argv[1])\n"
                                 "print(base64.b64encode(z.read(sys.argv[2])).decode() if sys.argv[2] in "
                                 "z.namelist() else '')\n"),
                  {AZip, APart})
            .trimmed());
}

// A block of values written row by row: MakeRows({{"ID", 1}, {"K2", 2}}).
inline VariantArray MakeRows(std::initializer_list<std::initializer_list<Variant>> ARows) {
    VariantArray Result(int(ARows.size()), int(ARows.begin()->size()));
    int R = 1;
    for (const auto& Row : ARows) {
        int C = 1;
        for (const Variant& V : Row)
            Result(R, C++) = V;
        ++R;
    }
    return Result;
}
