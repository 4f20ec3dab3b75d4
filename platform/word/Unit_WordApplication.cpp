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
#include <csignal>
#include <sys/types.h>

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

// What the helper answered for one request. Lost: the office or the helper is gone
// (ended, killed, no answer in time), and nothing more comes from it.
struct TOfficeReply {
    bool Lost = false;
    QStringList Fields;
};

// One running helper process with its office, answering the requests sent to it one
// per line, in order. The office starts in the background: the first answer waits
// for it.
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
    }
    ~TOfficeBridge() {
        FProcess.closeWriteChannel();
        if (!FProcess.waitForFinished(60000)) Kill();
    }
    TOfficeBridge(const TOfficeBridge&) = delete;
    TOfficeBridge& operator=(const TOfficeBridge&) = delete;

    void Send(const QStringList& AFields) { FProcess.write(AFields.join(QLatin1Char('\t')).toUtf8() + '\n'); }

    TOfficeReply Reply() {
        if (!FReady) {
            const TOfficeReply Ready = ReadReply(StartTimeoutMs);
            if (Ready.Lost) return Ready;
            if (Ready.Fields.value(0) != QLatin1String("ready")) {
                Kill();
                return {true,
                        {QStringLiteral("LibreOffice did not start: ") +
                         Ready.Fields.mid(1).join(QLatin1Char(' '))}};
            }
            FOfficeGroup = Ready.Fields.value(1).toLongLong();
            FReady = true;
        }
        TOfficeReply Answer = ReadReply(DocumentTimeoutMs);
        if (!Answer.Lost && Answer.Fields.value(0) == QLatin1String("gone")) {
            Kill();
            return {true, Answer.Fields.mid(1)};
        }
        return Answer;
    }

    // Ends the helper and the office with every process it started, at once.
    void Kill() {
        if (FOfficeGroup > 0) ::kill(pid_t(-FOfficeGroup), SIGKILL);
        FOfficeGroup = 0;
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

private:
    TOfficeReply ReadReply(int ATimeoutMs) {
        while (!FProcess.canReadLine()) {
            if (FProcess.state() == QProcess::NotRunning || !FProcess.waitForReadyRead(ATimeoutMs)) {
                if (FProcess.canReadLine()) break;
                const bool Ended = FProcess.state() == QProcess::NotRunning;
                Kill();
                return {true,
                        {Ended ? QStringLiteral("the LibreOffice bridge ended")
                               : QStringLiteral("LibreOffice did not answer in time")}};
            }
        }
        return {false, QString::fromUtf8(FProcess.readLine()).trimmed().split(QLatin1Char('\t'))};
    }

    QTemporaryDir FFolder;
    QProcess FProcess;
    bool FReady = false;
    qint64 FOfficeGroup = 0;
};

WordApplication::WordApplication() = default;
WordApplication::~WordApplication() {
    Quit();
}

void WordApplication::Quit() {
    // Nobody waits for the answers still to come: the office need not finish them.
    if (FBridge && !FPending.empty()) FBridge->Kill();
    FBridge.reset();
    for (const TPendingExport& Export : FPending)
        QDir(Export.Folder).removeRecursively();
    FPending.clear();
}

bool WordApplication::OfficeAvailable() {
    if (OfficeProgram().isEmpty() || PythonProgram().isEmpty()) return false;
    QProcess Probe;
    Probe.start(PythonProgram(), {QStringLiteral("-c"), QStringLiteral("import uno")});
    return Probe.waitForFinished(30000) && Probe.exitStatus() == QProcess::NormalExit &&
           Probe.exitCode() == 0;
}

void WordApplication::Prepare() {
    try {
        EnsureOffice();
    } catch (const EWordError&) {
        // The first export tries again and reports it.
    }
}

void WordApplication::EnsureOffice() {
    if (FBridge) return;
    FBridge = std::make_unique<TOfficeBridge>();
    for (const TPendingExport& Export : FPending)
        Send(Export);
}

void WordApplication::Send(const TPendingExport& AExport) {
    FBridge->Send(
        {QStringLiteral("pdf"), AExport.Source, AExport.Target, QString::number(AExport.BreakTable)});
}

TPdfResult WordApplication::ExportAsFixedFormat(Document& ADocument, const QString& APdfFileName,
                                                int ABreakTable) {
    // Its answer would come after theirs.
    if (!FPending.empty())
        throw EWordError(QStringLiteral("PDF exports are still waiting for their answers"));
    StartExport(ADocument, APdfFileName, ABreakTable);
    return WaitExport(ADocument);
}

void WordApplication::StartExport(Document& ADocument, const QString& APdfFileName, int ABreakTable) {
    EnsureOffice();
    if (!FWorkFolder) {
        FWorkFolder = std::make_unique<QTemporaryDir>();
        if (!FWorkFolder->isValid()) {
            FWorkFolder.reset();
            throw EWordError(QStringLiteral("cannot create a folder for LibreOffice"));
        }
    }
    // Each export in a folder of its own: whatever the office leaves there when it is
    // stopped halfway (its lock file, its temporary file) goes with the folder.
    TPendingExport Export;
    Export.Folder = FWorkFolder->filePath(QStringLiteral("export_%1").arg(++FCount));
    if (!QDir().mkpath(Export.Folder))
        throw EWordError(QStringLiteral("cannot create %1").arg(Export.Folder));
    Export.Source = Export.Folder + QStringLiteral("/document.docx");
    Export.Target = Export.Folder + QStringLiteral("/document.pdf");
    Export.PdfFileName = QFileInfo(APdfFileName).absoluteFilePath();
    Export.BreakTable = std::max(0, ABreakTable);
    try {
        ADocument.SaveAs(Export.Source);
    } catch (...) {
        QDir(Export.Folder).removeRecursively();
        throw;
    }
    QFile::remove(Export.PdfFileName);
    Send(Export);
    FPending.push_back(std::move(Export));
}

TPdfResult WordApplication::WaitExport(Document& ADocument) {
    if (FPending.empty()) throw EWordError(QStringLiteral("no PDF export was started"));
    TOfficeReply Reply;
    try {
        EnsureOffice();
        Reply = FBridge->Reply();
    } catch (const EWordError& AError) {
        Reply = {true, {AError.Message()}};
    }
    const TPendingExport Export = std::move(FPending.front());
    FPending.pop_front();
    struct TRemoveFolder {
        const QString& Folder;
        ~TRemoveFolder() { QDir(Folder).removeRecursively(); }
    } RemoveFolder{Export.Folder};
    if (Reply.Lost) {
        FBridge.reset();
        // This export was the office's when it went; the ones queued after it go to a
        // new office at once, so that it works while the caller handles this failure.
        if (!FPending.empty()) Prepare();
    }
    const bool Answered = !Reply.Lost && Reply.Fields.value(0) == QLatin1String("ok");
    QFile Pdf(Export.Target);
    const bool Written = Answered && Pdf.open(QIODevice::ReadOnly) && Pdf.read(5) == "%PDF-";
    Pdf.close();
    // The finished PDF moves to its name (a copy when the work folder lies on another
    // file system); a move that fails leaves nothing there.
    QString Reason;
    if (!Written) {
        Reason = Answered ? QStringLiteral("no PDF written")
                          : Reply.Fields.mid(Reply.Lost ? 0 : 1).join(QLatin1Char(' '));
    } else {
        QFile::remove(Export.PdfFileName);
        if (!QFile::rename(Export.Target, Export.PdfFileName))
            Reason = QStringLiteral("cannot move the PDF into place");
    }
    if (!Reason.isEmpty()) {
        QFile::remove(Export.PdfFileName);
        throw EPdfExportError(QStringLiteral("cannot export %1 as PDF: %2").arg(Export.PdfFileName, Reason),
                              Reason);
    }
    const TPdfResult Result{Reply.Fields.value(1).toInt(), Reply.Fields.value(2) == QLatin1String("1")};
    if (Result.Broken) ADocument.Tables(Export.BreakTable).PageBreakBefore();
    return Result;
}
