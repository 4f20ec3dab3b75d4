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
        // The office keeps its temporary files (lu*.tmp) in TMPDIR and, ended at once as it
        // is, never removes them: in the bridge's own folder they go when the bridge ends,
        // not one more folder in the user's temporary folder each run.
        const QString Temp = FFolder.filePath(QStringLiteral("tmp"));
        if (!QDir().mkpath(Temp)) throw EWordError(QStringLiteral("cannot create %1").arg(Temp));
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("TMPDIR"), Temp);
        FProcess.setProcessEnvironment(Environment);
        FProcess.setProcessChannelMode(QProcess::SeparateChannels);
        FProcess.setStandardErrorFile(QProcess::nullDevice());
        FProcess.start(Python, {Script, FFolder.filePath(QStringLiteral("profile")), Pipe, Office});
        if (!FProcess.waitForStarted(StartTimeoutMs))
            throw EWordError(QStringLiteral("cannot start %1: %2").arg(Python, FProcess.errorString()));
    }
    ~TOfficeBridge() {
        CloseInput();
        if (!FProcess.waitForFinished(60000)) Kill();
    }
    TOfficeBridge(const TOfficeBridge&) = delete;
    TOfficeBridge& operator=(const TOfficeBridge&) = delete;

    // The end of the requests: the helper ends the office and then itself.
    void CloseInput() {
        if (FProcess.state() != QProcess::NotRunning) FProcess.closeWriteChannel();
    }

    // The request goes down the pipe now, not when the caller next waits for an answer:
    // the office starts on it while the caller makes the next document.
    void Send(const QStringList& AFields) {
        FProcess.write(AFields.join(QLatin1Char('\t')).toUtf8() + '\n');
        while (FProcess.bytesToWrite() > 0 && FProcess.waitForBytesWritten(DocumentTimeoutMs)) {
        }
    }

    TOfficeReply Reply() {
        if (!FReady) {
            TOfficeReply Ready = ReadReply(StartTimeoutMs);
            if (!Ready.Lost && TakeOfficeGroup(Ready.Fields) &&
                Ready.Fields.value(0) == QLatin1String("started"))
                Ready = ReadReply(StartTimeoutMs);
            if (Ready.Lost) return Ready;
            if (Ready.Fields.value(0) != QLatin1String("ready")) {
                Kill();
                return {true,
                        {QStringLiteral("LibreOffice did not start: ") +
                         Ready.Fields.mid(1).join(QLatin1Char(' '))}};
            }
            FReady = true;
        }
        TOfficeReply Answer = ReadReply(DocumentTimeoutMs);
        if (!Answer.Lost && Answer.Fields.value(0) == QLatin1String("gone")) {
            Kill();
            return {true, Answer.Fields.mid(1)};
        }
        return Answer;
    }

    // Ends the helper and the office with every process it started, at once; also an
    // office still starting, whose group the helper told before it was ready.
    void Kill() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
        while (!FReady && FOfficeGroup == 0 && FProcess.canReadLine())
            TakeOfficeGroup(QString::fromUtf8(FProcess.readLine()).trimmed().split(QLatin1Char('\t')));
        if (FOfficeGroup > 0) ::kill(pid_t(-FOfficeGroup), SIGKILL);
        FOfficeGroup = 0;
    }

private:
    // "started <TAB> group" and "ready <TAB> group" name the office's process group.
    bool TakeOfficeGroup(const QStringList& AFields) {
        const QString& Kind = AFields.value(0);
        if (Kind != QLatin1String("started") && Kind != QLatin1String("ready")) return false;
        FOfficeGroup = AFields.value(1).toLongLong();
        return true;
    }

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
    // Nobody waits for the answers still to come: the offices need not finish them.
    for (const TPendingExport& Export : FPending)
        if (Export.Office < FOffices.size() && FOffices[Export.Office]) FOffices[Export.Office]->Kill();
    // Every office is told to end before any is waited for, so that they end side by side.
    for (const auto& Bridge : FOffices)
        if (Bridge) Bridge->CloseInput();
    FOffices.clear();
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

int WordApplication::OfficesFor(int ADocuments, int ACores) {
    // An office's cold start costs about as much as 15 documents' conversion; below
    // twice that the second office would finish its start-up with little left to do.
    constexpr int DocumentsForASecondOffice = 32;
    return ADocuments >= DocumentsForASecondOffice && ACores >= 4 ? 2 : 1;
}

void WordApplication::Prepare(int AOffices) {
    if (size_t(AOffices) > FOffices.size()) FOffices.resize(size_t(AOffices));
    for (size_t I = 0; I < std::max<size_t>(1, FOffices.size()); ++I) {
        try {
            EnsureOffice(I);
        } catch (const EWordError&) {
            // The first export on it tries again and reports it.
        }
    }
}

TOfficeBridge& WordApplication::EnsureOffice(size_t AOffice) {
    if (AOffice >= FOffices.size()) FOffices.resize(AOffice + 1);
    std::unique_ptr<TOfficeBridge>& Bridge = FOffices[AOffice];
    if (!Bridge) {
        Bridge = std::make_unique<TOfficeBridge>();
        for (const TPendingExport& Export : FPending)
            if (Export.Office == AOffice) Send(*Bridge, Export);
    }
    return *Bridge;
}

size_t WordApplication::LeastBusyOffice() const {
    const size_t Count = std::max<size_t>(1, FOffices.size());
    std::vector<int> Waiting(Count, 0);
    for (const TPendingExport& Export : FPending)
        if (Export.Office < Count) ++Waiting[Export.Office];
    // Equal queues go in turn, starting after the office handed the last export: the
    // caller waits for the oldest export, and while it waits on one office the other
    // then still has its own queue to work on.
    size_t Best = (FLastOffice + 1) % Count;
    for (size_t Step = 1; Step < Count; ++Step) {
        const size_t Office = (FLastOffice + 1 + Step) % Count;
        if (Waiting[Office] < Waiting[Best]) Best = Office;
    }
    return Best;
}

void WordApplication::Send(TOfficeBridge& ABridge, const TPendingExport& AExport) {
    ABridge.Send({QStringLiteral("pdf"), AExport.Source, AExport.Target, QString::number(AExport.BreakTable),
                  QString::number(AExport.MainTables)});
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
    const size_t Office = LeastBusyOffice();
    TOfficeBridge& Bridge = EnsureOffice(Office);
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
    Export.MainTables = ADocument.TablesCount();
    Export.Office = Office;
    FLastOffice = Office;
    try {
        ADocument.SaveAs(Export.Source);
    } catch (...) {
        QDir(Export.Folder).removeRecursively();
        throw;
    }
    QFile::remove(Export.PdfFileName);
    Send(Bridge, Export);
    FPending.push_back(std::move(Export));
}

TPdfResult WordApplication::WaitExport(Document& ADocument) {
    if (FPending.empty()) throw EWordError(QStringLiteral("no PDF export was started"));
    // Each office answers its exports in the order they were handed to it, so the
    // oldest export of all is also the oldest of its office.
    const size_t Office = FPending.front().Office;
    TOfficeReply Reply;
    try {
        Reply = EnsureOffice(Office).Reply();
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
        FOffices[Office].reset();
        // This export was that office's when it went; the ones queued on it after this
        // one go to a new office at once, so that it works while the caller handles
        // this failure. The other offices' exports are theirs still.
        if (std::any_of(FPending.begin(), FPending.end(),
                        [&](const TPendingExport& AOther) { return AOther.Office == Office; })) {
            try {
                EnsureOffice(Office);
            } catch (const EWordError&) {
                // The next wait on it tries again and reports it.
            }
        }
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
