// The settlements of every owner of an association of 200 owners, .docx and PDF, with
// one LibreOffice for the run; beside it LibreOffice's own time to convert the same
// 200 .docx files in one batch. The counter "ratio" is the run's time over the batch's.
#include "GeneratedYear.h"
#include "Unit_Dagboeken.h"
#include "Unit_ExcelJson.h"
#include "Unit_IndividueleAfrekening.h"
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

void GenerateAssociation(TProgramContext& AContext, int AOwners) {
    ExcelApplication Excel;
    QFile Form(qEnvironmentVariable("MERVALO_SOURCE_DIR", QStringLiteral(MERVALO_TREE_SOURCE_DIR)) +
               QStringLiteral("/templates/DB_VME_MainData_Template.json"));
    if (!Form.open(QIODevice::ReadOnly))
        throw EMervaloError(QStringLiteral("cannot read ") + Form.fileName());
    const Workbook MainData = WorkbookFromJson(Excel, QJsonDocument::fromJson(Form.readAll()).object());
    AddActiveAssociation(AContext, QStringLiteral("VME Benchmark"));
    GenerateYear(AContext, MainData, TYearSize{AOwners + AOwners / 2, AOwners, 20, 300, 4 * AOwners});
    for (int I = 0; I < AContext.Kavels().Count(); ++I)
        AContext.Kavels().KavelIndex(I)->VerkoopList().clear();
    AContext.KostKlassen().CalculateQuotiteiten();
}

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
    TDocumentHooks Hooks;
    double Program = 0, Batch = 0;
    for (auto _ : AState) {
        QElapsedTimer Timer;
        Timer.start();
        {
            WordApplication Word;
            TDocumentRun Run{Context, Sources, Hooks, Word};
            QStringList IDs;
            for (int I = 0; I < Context.Eigenaars().Count(); ++I)
                IDs << Context.Eigenaars().Eigenaar(I)->ID();
            GenerateIndividueleAfrekeningen(Run, IDs);
        }
        Program = Timer.nsecsElapsed() / 1e9;
        AState.SetIterationTime(Program);
    }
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
    for (const QString& Name : QDir(Folder).entryList({QStringLiteral("*.docx")}, QDir::Files))
        Args << QDir(Folder).filePath(Name);
    QElapsedTimer Timer;
    Timer.start();
    QProcess Office;
    Office.start(QStandardPaths::findExecutable(QStringLiteral("soffice")), Args);
    Office.waitForFinished(-1);
    Batch = Timer.nsecsElapsed() / 1e9;
    const int Converted =
        int(QDir(Dir.filePath(QStringLiteral("batch"))).entryList({QStringLiteral("*.pdf")}).size());
    AState.counters["documents"] = double(Context.Eigenaars().Count());
    AState.counters["libreoffice_batch_s"] = Batch;
    AState.counters["batch_pdfs"] = Converted;
    AState.counters["ratio"] = Batch > 0 ? Program / Batch : 0;
    std::printf(
        "settlements: %d documents (.docx + PDF) in %.2f s; LibreOffice batch of the same .docx: %.2f s "
        "(%d PDFs); ratio %.2f\n",
        Context.Eigenaars().Count(), Program, Batch, Converted, Batch > 0 ? Program / Batch : 0.0);
}
} // namespace

BENCHMARK(BM_Settlements200)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
