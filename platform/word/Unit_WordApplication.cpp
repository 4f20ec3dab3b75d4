#include "Unit_WordApplication.h"

#include "Unit_OfficeHelperScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
constexpr int StartTimeoutMs = 180000;
constexpr int DocumentTimeoutMs = 180000;

// Debian's own interpreter: the one that finds the office's Python bridge.
QString PythonProgram() {
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}
QString OfficeProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}
} // namespace

// One running helper process with its office, answering one request per line.
class TOfficeBridge {
public:
    TOfficeBridge() {
        if (!FFolder.isValid()) throw EWordError(QStringLiteral("cannot create a folder for LibreOffice"));
        const QString Script = FFolder.filePath(QStringLiteral("office_helper.py"));
        QFile File(Script);
        if (!File.open(QIODevice::WriteOnly) || File.write(OfficeHelperScript) < 0)
            throw EWordError(QStringLiteral("cannot write %1").arg(Script));
        File.close();
        const QString Office = OfficeProgram();
        const QString Python = PythonProgram();
        if (Office.isEmpty() || Python.isEmpty())
            throw EWordError(QStringLiteral("PDF export needs LibreOffice (soffice) and python3"));
        QDir().mkpath(FFolder.filePath(QStringLiteral("profile")));
        const QString Pipe = QStringLiteral("mervalo_%1_%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::global()->generate64(), 0, 16);
        FProcess.setProcessChannelMode(QProcess::SeparateChannels);
        FProcess.setStandardErrorFile(QProcess::nullDevice());
        FProcess.start(Python, {Script, FFolder.filePath(QStringLiteral("profile")), Pipe, Office});
        if (!FProcess.waitForStarted(StartTimeoutMs))
            throw EWordError(QStringLiteral("cannot start %1: %2").arg(Python, FProcess.errorString()));
        const QStringList Ready = ReadReply(StartTimeoutMs);
        if (Ready.value(0) != QLatin1String("ready"))
            throw EWordError(
                QStringLiteral("LibreOffice did not start: %1").arg(Ready.mid(1).join(QLatin1Char(' '))));
    }
    ~TOfficeBridge() {
        FProcess.closeWriteChannel();
        if (!FProcess.waitForFinished(60000)) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

    QString WorkFile(const QString& AName) const { return FFolder.filePath(AName); }

    QStringList Request(const QStringList& AFields) {
        Send(AFields);
        return ReadReply(DocumentTimeoutMs);
    }
    void Send(const QStringList& AFields) { FProcess.write(AFields.join(QLatin1Char('\t')).toUtf8() + '\n'); }
    QStringList Reply() { return ReadReply(DocumentTimeoutMs); }

private:
    QStringList ReadReply(int ATimeoutMs) {
        while (!FProcess.canReadLine()) {
            if (FProcess.state() == QProcess::NotRunning)
                return {QStringLiteral("error"), QStringLiteral("the LibreOffice bridge ended")};
            if (!FProcess.waitForReadyRead(ATimeoutMs) && !FProcess.canReadLine()) {
                if (FProcess.state() == QProcess::NotRunning)
                    return {QStringLiteral("error"), QStringLiteral("the LibreOffice bridge ended")};
                FProcess.kill();
                return {QStringLiteral("error"), QStringLiteral("LibreOffice did not answer in time")};
            }
        }
        return QString::fromUtf8(FProcess.readLine()).trimmed().split(QLatin1Char('\t'));
    }

    QTemporaryDir FFolder;
    QProcess FProcess;
};

WordApplication::WordApplication() = default;
WordApplication::~WordApplication() {
    Quit();
}

void WordApplication::Quit() {
    FBridge.reset();
}

bool WordApplication::OfficeAvailable() {
    if (OfficeProgram().isEmpty() || PythonProgram().isEmpty()) return false;
    QProcess Probe;
    Probe.start(PythonProgram(), {QStringLiteral("-c"), QStringLiteral("import uno")});
    return Probe.waitForFinished(30000) && Probe.exitStatus() == QProcess::NormalExit &&
           Probe.exitCode() == 0;
}

TPdfResult WordApplication::ExportAsFixedFormat(Document& ADocument, const QString& APdfFileName,
                                                int ABreakTable) {
    StartExport(ADocument, APdfFileName, ABreakTable);
    return WaitExport(ADocument);
}

void WordApplication::StartExport(Document& ADocument, const QString& APdfFileName, int ABreakTable) {
    if (FPending) {
        // Nobody waits for that answer any more; the bridge must be free for this one.
        try {
            Collect(nullptr);
        } catch (const std::exception&) {
        }
    }
    if (!FBridge) FBridge = std::make_unique<TOfficeBridge>();
    auto Pending = std::make_unique<TPendingExport>();
    Pending->Source = FBridge->WorkFile(QStringLiteral("document_%1.docx").arg(++FCount));
    ADocument.SaveAs(Pending->Source);
    Pending->Target = QFileInfo(APdfFileName).absoluteFilePath();
    Pending->PdfFileName = APdfFileName;
    Pending->BreakTable = std::max(0, ABreakTable);
    QFile::remove(Pending->Target);
    FBridge->Send(
        {QStringLiteral("pdf"), Pending->Source, Pending->Target, QString::number(Pending->BreakTable)});
    FPending = std::move(Pending);
}

TPdfResult WordApplication::WaitExport(Document& ADocument) {
    return Collect(&ADocument);
}

TPdfResult WordApplication::Collect(Document* ADocument) {
    if (!FPending || !FBridge) throw EWordError(QStringLiteral("no PDF export was started"));
    const std::unique_ptr<TPendingExport> Pending = std::move(FPending);
    const QStringList Reply = FBridge->Reply();
    QFile::remove(Pending->Source);
    QFile Pdf(Pending->Target);
    const bool Written = Pdf.open(QIODevice::ReadOnly) && Pdf.read(5) == "%PDF-";
    Pdf.close();
    if (Reply.value(0) != QLatin1String("ok") || !Written) {
        QFile::remove(Pending->Target);
        if (Reply.value(0) != QLatin1String("ok") &&
            (Reply.value(1).contains(QLatin1String("bridge ended")) ||
             Reply.value(1).contains(QLatin1String("in time"))))
            FBridge.reset();
        throw EWordError(QStringLiteral("cannot export %1 as PDF: %2")
                             .arg(Pending->PdfFileName, Reply.value(0) == QLatin1String("ok")
                                                            ? QStringLiteral("no PDF written")
                                                            : Reply.mid(1).join(QLatin1Char(' '))));
    }
    TPdfResult Result{Reply.value(1).toInt(), Reply.value(2) == QLatin1String("1")};
    if (Result.Broken && ADocument) ADocument->Tables(Pending->BreakTable).PageBreakBefore();
    return Result;
}
