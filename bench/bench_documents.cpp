// The settlements of every owner of an association of 200 owners, .docx and PDF, as the
// user's "all owners" command makes them (the run asks, makes every owner's settlement
// through its offices, two side by side on a machine with the cores, and reports); beside
// it LibreOffice's own time to convert the same 200 .docx files in one batch. Every PDF is
// then read back with pdftotext: it must name its owner and his amounts, or the benchmark
// fails.
#include "GeneratedYear.h"
#include "Unit_AfrekeningRuns.h"
#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_ExcelJson.h"
#include "Unit_Helpers.h"
#include "Unit_IndividueleAfrekening.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramContext.h"
#include "Unit_RekeningList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
// Generates an association in memory, times the making of its settlements without a window, checks
// the files, then times soffice on the same .docx files. The structs here stand in for what the
// run asks of its surroundings: the sources give it paths and fixed sender details, and the host
// passes document requests on to the free routines. The benchmark notes each owner's number before
// the run and compares it afterwards, so the order of those steps matters. Times, document count
// and complaints reach main through file-level variables, and main turns them into figures and an
// exit code.
struct TBenchSources : TDocumentSources {
    QString Folder;
    QString TemplateFile(const QString& AName) const override {
        return qEnvironmentVariable("MERVALO_BIN_DIR", QStringLiteral(MERVALO_TREE_BIN_DIR)) +
               QStringLiteral("/Templates/") + AName;
    }
    QString YearFolder() const override { return Folder; }
    TAgent Agent() const override {
        return {QStringLiteral("Syndicus Kantoor"), QStringLiteral("Syndicus"),
                QStringLiteral("Kouter 1"),         QStringLiteral("9000 Gent"),
                QStringLiteral("09 000 00 00"),     QStringLiteral("info@example.org")};
    }
    std::unique_ptr<TRekeningList> NextYearSavings() override { return nullptr; }
    int UpdateAfrekening(const TEigenaar&) override { return 1; }
};

// What the main window gives the run, without the window: no progress dialog, and the
// document routines with one Word instance for the whole run, as the window does.
class TBenchRunHost : public TAfrekeningRunHost {
public:
    TBenchRunHost(TProgramContext& AContext, TDocumentSources& ASources)
        : FRun{AContext, ASources, FHooks, FWord} {}
    void OpenProgress(const TRunProgress&) override {}
    void DialogInfo(const QString&) override {}
    void ProgressPosition(int, const QString&) override {}
    void TimeInfo(TDateTime, int, int) override {}
    void CloseProgress() override {}
    bool Aborted() const override { return false; }
    // The leading :: is needed here and below: inside the class the bare name finds this member,
    // which takes no run.
    void GenerateIndividueleAfrekening(const QString& AEigenaarID) override {
        ::GenerateIndividueleAfrekening(FRun, AEigenaarID);
    }
    void GenerateIndividueleAfrekeningen(const QStringList& AEigenaarIDs,
                                         TAfrekeningRunEvents& AEvents) override {
        ::GenerateIndividueleAfrekeningen(FRun, AEigenaarIDs, AEvents);
    }
    void GenerateEindAfrekening(const QString&, int) override {}
    std::optional<QStringList> EigenaarsNextBoekjaar() override { return std::nullopt; }
    void TransferAfrekeningToLastBoekjaar(TEigenaar&) override {}
    void TransferAfrekeningenToLastBoekjaar(const QStringList&) override {}

private:
    // Members are constructed in the order they are declared, and FRun is built from the hooks and
    // the Word instance, so both must stay above it.
    TDocumentHooks FHooks;
    WordApplication FWord;
    TDocumentRun FRun;
};

void GenerateAssociation(TProgramContext& AContext, int AOwners) {
    ExcelApplication Excel;
    QFile Form(qEnvironmentVariable("MERVALO_SOURCE_DIR", QStringLiteral(MERVALO_TREE_SOURCE_DIR)) +
               QStringLiteral("/templates/DB_VME_MainData_Template.json"));
    if (!Form.open(QIODevice::ReadOnly))
        throw EMervaloError(QStringLiteral("cannot read ") + Form.fileName());
    const Workbook MainData = WorkbookFromJson(Excel, QJsonDocument::fromJson(Form.readAll()).object());
    AddActiveAssociation(AContext, QStringLiteral("VME Benchmark"));
    // For 200 owners this asks for 300 lots and 300 invoices, and the last value comes to 800.
    GenerateYear(AContext, MainData, TYearSize{AOwners + AOwners / 2, AOwners, 20, 300, 4 * AOwners});
    // Emptying every lot's list of sales leaves no seller on any lot, so costs fall to the present
    // owners alone.
    for (int I = 0; I < AContext.Kavels().Count(); ++I)
        AContext.Kavels().KavelIndex(I)->VerkoopList().clear();
    AContext.KostKlassen().CalculateQuotiteiten();
}

// Both sides of a comparison go through this, because text read back from a PDF may break a name
// over two lines or space an amount differently. The parameter is a copy, so the caller's text
// stays as it was.
QString WithoutSpaces(QString AText) {
    AText.remove(QRegularExpression(QStringLiteral("\\s")));
    return AText;
}

// Every current owner's settlement stands at its names, was recorded once, and its PDF
// opens with pdftotext and holds his name and cost total. Answers what is wrong.
QStringList CheckSettlements(TProgramContext& AContext, const QString& AFolder,
                             const QList<int>& AVolgNrBefore) {
    QStringList Wrong;
    for (int I = 0; I < AContext.Eigenaars().Count(); ++I) {
        const TEigenaar& Owner = *AContext.Eigenaars().Eigenaar(I);
        if (Owner.IsExEigenaar()) continue;
        const QString Base =
            FileNameIndividueleAfrekening(AFolder, *AContext.ActiveBoekjaar(), AContext.Eigenaars(), Owner);
        if (!QFile::exists(Base + QStringLiteral(".docx")))
            Wrong << Owner.ID() + QStringLiteral(": no .docx");
        // The number must have risen by exactly one: an owner who stood at 0 must now stand at 1,
        // and both 0 and 2 are reported.
        if (Owner.Afrekening().VolgNr() != AVolgNrBefore.value(I) + 1)
            Wrong << Owner.ID() + QStringLiteral(": not recorded once");
        QProcess Text;
        Text.start(QStringLiteral("pdftotext"), {Base + QStringLiteral(".pdf"), QStringLiteral("-")});
        // A pdftotext that is not installed, runs longer than a minute, crashes or exits with an
        // error ends up here, and the text checks are skipped for that owner.
        if (!Text.waitForFinished(60000) || Text.exitStatus() != QProcess::NormalExit ||
            Text.exitCode() != 0) {
            Wrong << Owner.ID() + QStringLiteral(": the PDF does not open");
            continue;
        }
        const QString Shown = WithoutSpaces(QString::fromUtf8(Text.readAllStandardOutput()));
        for (const QString& Expected : {Owner.Titel(), BedragToCurrStr(Owner.ActualCost())})
            if (!Shown.contains(WithoutSpaces(Expected)))
                Wrong << Owner.ID() + QStringLiteral(": the PDF lacks ") + Expected;
    }
    return Wrong;
}

// Seconds taken by the run and by the batch.
double gRun = 0, gBatch = 0;
int gDocuments = 0;
// One line per complaint; a single entry makes the program fail.
QStringList gWrong;

void BM_Settlements200(benchmark::State& AState) {
    const int Owners = 200;
    TProgramContext Context;
    GenerateAssociation(Context, Owners);
    QTemporaryDir Dir;
    if (qEnvironmentVariableIsSet("MERVALO_KEEP_DOCUMENTS")) {
        Dir.setAutoRemove(false);
        std::printf("documents in %s\n", qPrintable(Dir.path()));
    }
    TBenchSources Sources;
    Sources.Folder = Dir.path();
    TScriptedMessageService Messages;
    QList<int> VolgNrBefore;
    for (int I = 0; I < Context.Eigenaars().Count(); ++I)
        VolgNrBefore << Context.Eigenaars().Eigenaar(I)->Afrekening().VolgNr();
    for (auto _ : AState) {
        Messages.Answer(mrYes); // "Individual Kostoverzicht voor ALLE eigenaars Genereren?"
        QElapsedTimer Timer;
        Timer.start();
        {
            // The block destroys the run and its host, with the host's Word instance, before the
            // timer is read, so their closing down counts in the measured time.
            TBenchRunHost Host(Context, Sources);
            TAfrekeningRuns Runs(Context, Host);
            if (!Runs.AfrekeningenVanAlleEigenaarsAanmaken()) gWrong << QStringLiteral("the run did not go");
            for (const QString& Failure : Runs.Failures())
                gWrong << Failure;
        }
        gRun = Timer.nsecsElapsed() / 1e9;
        // The benchmark is registered with manual time, so this is the time it reports; the checks
        // and the batch below stay out of it.
        AState.SetIterationTime(gRun);
    }
    gWrong << CheckSettlements(Context, Dir.path(), VolgNrBefore);

    // LibreOffice alone: the same .docx files, one batch, a fresh profile.
    const QString Folder = Dir.filePath(QStringLiteral("Afrekeningen"));
    QStringList Args = {QStringLiteral("-env:UserInstallation=file://") +
                            Dir.filePath(QStringLiteral("profile")),
                        QStringLiteral("--headless"),
                        QStringLiteral("--norestore"),
                        QStringLiteral("--convert-to"),
                        QStringLiteral("pdf"),
                        QStringLiteral("--outdir"),
                        Dir.filePath(QStringLiteral("batch"))};
    const QStringList Docx = QDir(Folder).entryList({QStringLiteral("*.docx")}, QDir::Files);
    for (const QString& Name : Docx)
        Args << QDir(Folder).filePath(Name);
    gDocuments = int(Docx.size());
    QElapsedTimer Timer;
    Timer.start();
    QProcess Office;
    Office.start(QStandardPaths::findExecutable(QStringLiteral("soffice")), Args);
    // No time limit, since the default of 30 seconds could cut a long batch short. If soffice
    // cannot be started this returns at once, and the count below reports the absent PDFs.
    Office.waitForFinished(-1);
    gBatch = Timer.nsecsElapsed() / 1e9;
    const int Converted =
        int(QDir(Dir.filePath(QStringLiteral("batch"))).entryList({QStringLiteral("*.pdf")}).size());
    if (Converted != gDocuments)
        gWrong << QStringLiteral("LibreOffice's batch converted %1 of %2 documents")
                      .arg(Converted)
                      .arg(gDocuments);
    AState.counters["documents"] = gDocuments;
    AState.counters["libreoffice_batch_s"] = gBatch;
    // Above 1 the run took longer than the batch: 60 s against 40 s gives 1.5.
    AState.counters["ratio"] = gBatch > 0 ? gRun / gBatch : 0;
}
} // namespace

// One iteration is part of the check, since a second run over the same association could raise the
// owners' numbers again, while exactly one step is expected.
BENCHMARK(BM_Settlements200)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const QString& Wrong : gWrong)
        std::fprintf(stderr, "wrong: %s\n", qPrintable(Wrong));
    std::printf("settlements: %d documents (.docx + PDF) in %.2f s; LibreOffice batch of the same .docx: "
                "%.2f s; ratio %.2f\n",
                gDocuments, gRun, gBatch, gBatch > 0 ? gRun / gBatch : 0.0);
    std::printf("FIGURE documents_settlements_200 %.2f s\n", gRun);
    std::printf("FIGURE documents_libreoffice_batch_200 %.2f s\n", gBatch);
    if (gBatch > 0) std::printf("FIGURE documents_libreoffice_ratio %.2f x\n", gRun / gBatch);
    // The count guards against an empty success: with a filter that matches no benchmark nothing
    // is wrong, yet no document was made, and the program answers 1.
    return gWrong.isEmpty() && gDocuments > 0 ? 0 : 1;
}
