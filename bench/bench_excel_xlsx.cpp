// Load and save of a 20 000 x 20 workbook of mixed values, compared with openpyxl and
// SheetJS loading the same file; and the cost of recomputing formula columns of a table.
#include "BenchRounds.h"
#include "Unit_Excel.h"
#include "Unit_XlsxModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <valgrind/callgrind.h>

namespace {

constexpr int Rows = 20000;
constexpr int Columns = 20;
const char* ProgramPath = "";

// The figures for scripts/bench: the mean time of one round, in milliseconds.
double gLoadMs = 0, gSaveRewrittenMs = 0, gSaveUnchangedMs = 0;
bool gFailed = false;

QString WorkbookPath() {
    static QTemporaryDir Dir;
    static QString Path;
    if (Path.isEmpty()) {
        Path = Dir.filePath(QStringLiteral("big.xlsx"));
        ExcelApplication Excel;
        Workbook Book = Excel.Workbooks().Add();
        VariantArray Block(Rows, Columns);
        for (int R = 1; R <= Rows; ++R)
            for (int C = 1; C <= Columns; ++C)
                switch (C % 5) {
                case 0:
                    Block(R, C) = Variant(QStringLiteral("Tekst %1").arg((R * 7 + C) % 5000));
                    break;
                case 1:
                    Block(R, C) = Variant(R * 1.25 + C);
                    break;
                case 2:
                    Block(R, C) = Variant(R + C);
                    break;
                case 3:
                    Block(R, C) = Variant::FromDate(45000 + R % 365);
                    break;
                default:
                    Block(R, C) = Variant(R % 2 == 0);
                    break;
                }
        Book.Worksheets(1).Range(1, 1, Rows, Columns).SetValues(Block);
        Book.SaveCopyAs(Path);
    }
    return Path;
}

void BM_LoadWorkbook(benchmark::State& AState) {
    const QString Path = WorkbookPath();
    ExcelApplication Excel;
    gLoadMs = MeanMs(AState, [&] {
        Workbook Book = Excel.Workbooks().Open(Path, QString(), true);
        // The last cell of the block: column 20 is a text "Tekst <n>".
        const Variant Last = Book.Worksheets(1).Cells(Rows, Columns).Value();
        if (Last.ToString() != QStringLiteral("Tekst %1").arg((Rows * 7 + Columns) % 5000)) gFailed = true;
        Book.Close();
    });
    if (gFailed) AState.SkipWithError("the workbook read back differs from the one written");
}
BENCHMARK(BM_LoadWorkbook)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveRewritten(benchmark::State& AState) {
    const QString Path = WorkbookPath();
    ExcelApplication Excel;
    Workbook Book = Excel.Workbooks().Open(Path, QString(), true);
    QByteArray Saved;
    gSaveRewrittenMs = MeanMs(AState, [&] {
        Book.Worksheets(1).Cells(1, 1).SetValue(Variant(QStringLiteral("changed"))); // forces a full rewrite
        Saved = Book.SaveToBytes();
    });
    // What was saved reads back with the change and the rest of the block.
    Workbook Again = Excel.Workbooks().OpenFromBytes(Saved, QStringLiteral("saved.xlsx"));
    if (Again.Worksheets(1).Cells(1, 1).Value().ToString() != QStringLiteral("changed") ||
        Again.Worksheets(1).Cells(Rows, 1).Value().ToDouble() != Rows * 1.25 + 1 ||
        Again.Worksheets(1).Cells(Rows, Columns).Value().ToString() !=
            QStringLiteral("Tekst %1").arg((Rows * 7 + Columns) % 5000)) {
        gFailed = true;
        AState.SkipWithError("the saved workbook reads back otherwise");
    }
}
BENCHMARK(BM_SaveRewritten)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveUnchanged(benchmark::State& AState) {
    ExcelApplication Excel;
    Workbook Book = Excel.Workbooks().Open(WorkbookPath(), QString(), true);
    QByteArray Saved;
    gSaveUnchangedMs = MeanMs(AState, [&] { Saved = Book.SaveToBytes(); });
    if (Saved.size() < 1000) {
        gFailed = true;
        AState.SkipWithError("nothing was saved");
    }
}
BENCHMARK(BM_SaveUnchanged)->Unit(benchmark::kMillisecond)->Iterations(5);

void ReportOpenpyxlAndMemory() {
    const QString Path = WorkbookPath();
    // Memory: resident growth while the workbook is open, against its unpacked XML.
    qint64 Unpacked = 0;
    {
        QProcess Unzip;
        Unzip.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import sys,zipfile\nprint(sum(i.file_size for i in "
                                    "zipfile.ZipFile(sys.argv[1]).infolist()))"),
                     Path});
        Unzip.waitForFinished(60000);
        Unpacked = Unzip.readAllStandardOutput().trimmed().toLongLong();
    }
    QProcess Probe;
    Probe.start(QString::fromLocal8Bit(ProgramPath), {QStringLiteral("--memory-probe"), Path});
    Probe.waitForFinished(60000);
    const double PeakMb = Probe.readAllStandardOutput().trimmed().toDouble() / 1024;
    std::printf("unpacked XML: %.1f MB; peak memory of a load: %.1f MB (%.1fx)\n", double(Unpacked) / 1e6,
                PeakMb, PeakMb * 1e6 / 1024 / 1024 * 1024 * 1024 / double(std::max<qint64>(Unpacked, 1)));
    // The peer's mean of three loads in one process against the engine's mean of the
    // benchmark's rounds: one cold open each would compare two samples of the noise.
    const double EngineMs = gLoadMs;
    QProcess Python;
    Python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys,time,openpyxl\nts=[]\nfor _ in range(3):\n"
                                 "    t=time.perf_counter()\n    wb=openpyxl.load_workbook(sys.argv[1])\n"
                                 "    ts.append((time.perf_counter()-t)*1000)\n    del wb\n"
                                 "print(sum(ts)/len(ts))"),
                  Path});
    if (EngineMs <= 0 || !Python.waitForFinished(600000) || Python.exitCode() != 0) {
        std::printf("openpyxl: could not run\n");
        return;
    }
    const double PythonMs = Python.readAllStandardOutput().trimmed().toDouble();
    std::printf("load %dx%d: engine %.1f ms (mean), openpyxl %.0f ms (mean of 3), ratio %.1fx\n", Rows,
                Columns, EngineMs, PythonMs, PythonMs / EngineMs);
    std::printf("FIGURE excel_xlsx_load_peak_memory %.1f MB\n", PeakMb);
    std::printf("FIGURE excel_xlsx_openpyxl_load %.1f ms\n", PythonMs);
    std::printf("FIGURE excel_xlsx_openpyxl_ratio %.1f x\n", PythonMs / EngineMs);
}

// SheetJS's readFile of the same workbook, timed inside one node process (its start and
// the library's own load left out), against the engine's mean. The package is installed
// into the build tree by scripts/sheetjs when it is not there yet; without node or npm
// the peer is left out, not failed.
void ReportSheetJs() {
    constexpr int Rounds = 3;
    const double EngineMs = gLoadMs;
    const QString Node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (Node.isEmpty()) {
        std::printf("SheetJS: node is not installed, left out\n");
        return;
    }
    const QString Folder = QDir::cleanPath(QFileInfo(QString::fromLocal8Bit(ProgramPath)).absolutePath() +
                                           QStringLiteral("/../peers/sheetjs"));
    QProcess Install;
    Install.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Install.start(QStringLiteral(MERVALO_SOURCE_ROOT "/scripts/sheetjs"), {Folder});
    if (!Install.waitForFinished(600000) || Install.exitStatus() != QProcess::NormalExit ||
        Install.exitCode() != 0) {
        std::printf("SheetJS: could not be installed (scripts/sheetjs), left out\n");
        return;
    }
    // The mean of the rounds, and the text of the block's last cell as SheetJS read it.
    QProcess Peer;
    Peer.start(Node, {QStringLiteral("-e"),
                      QStringLiteral("const XLSX = require(process.argv[1]);\n"
                                     "let Total = 0, Book;\n"
                                     "for (let I = 0; I < +process.argv[3]; ++I) {\n"
                                     "  const T = process.hrtime.bigint();\n"
                                     "  Book = XLSX.readFile(process.argv[2]);\n"
                                     "  Total += Number(process.hrtime.bigint() - T) / 1e6;\n"
                                     "}\n"
                                     "const Last = Book.Sheets[Book.SheetNames[0]][process.argv[4]];\n"
                                     "console.log(Total / +process.argv[3]);\n"
                                     "console.log(Last ? String(Last.v) : '');\n"),
                      Folder + QStringLiteral("/node_modules/xlsx"), WorkbookPath(), QString::number(Rounds),
                      QStringLiteral("T%1").arg(Rows)});
    if (EngineMs <= 0 || !Peer.waitForFinished(600000) || Peer.exitCode() != 0) {
        std::printf("SheetJS: could not run: %s\n", Peer.readAllStandardError().constData());
        return;
    }
    const QList<QByteArray> Lines = Peer.readAllStandardOutput().trimmed().split('\n');
    // A peer that reads the block otherwise gives no figure to compare with.
    if (Lines.size() != 2 ||
        Lines[1].trimmed() != QStringLiteral("Tekst %1").arg((Rows * 7 + Columns) % 5000).toUtf8()) {
        std::printf("SheetJS: read the workbook otherwise, left out\n");
        return;
    }
    const double PeerMs = Lines[0].toDouble();
    std::printf("load %dx%d: engine %.1f ms (mean), SheetJS %.0f ms (mean of %d), ratio %.1fx\n", Rows,
                Columns, EngineMs, PeerMs, Rounds, PeerMs / EngineMs);
    std::printf("FIGURE excel_xlsx_sheetjs_load %.1f ms\n", PeerMs);
    std::printf("FIGURE excel_xlsx_sheetjs_ratio %.1f x\n", PeerMs / EngineMs);
}

// Instructions of one load, counted by callgrind in a child that dumps what it counted
// while it opened the workbook, on every thread: a figure the machine's load does not
// move. 0 without valgrind.
double LoadInstructions() {
    QTemporaryDir Dir;
    const QString Out = Dir.filePath(QStringLiteral("callgrind.out"));
    QProcess Valgrind;
    Valgrind.start(QStringLiteral("valgrind"),
                   {QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=") + Out,
                    QString::fromLocal8Bit(ProgramPath), QStringLiteral("--load-once"), WorkbookPath()});
    if (!Valgrind.waitForFinished(600000) || Valgrind.exitCode() != 0) return 0;
    QFile File(Out + QStringLiteral(".1")); // the first dump: the load
    if (!File.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& Line : File.readAll().split('\n'))
        if (Line.startsWith("summary:") || Line.startsWith("totals:"))
            return Line.mid(Line.indexOf(':') + 1).trimmed().split(' ').first().toDouble();
    return 0;
}

} // namespace

// Microseconds a row of a recalculation, by the table's rows.
std::map<int, double>& RecalculateUsPerRow() {
    static std::map<int, double> Figures;
    return Figures;
}

// A table of ARows rows with three formula columns: a VLOOKUP into a 500-row table,
// a sum of two columns, and an IF over the result; plus a SUM over a whole column.
void BM_RecalculateTable(benchmark::State& AState) {
    const int N = int(AState.range(0));
    ExcelApplication Excel;
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Lookup = Book.Worksheets(1);
    Lookup.SetName(QStringLiteral("Lookup"));
    VariantArray Keys(501, 2);
    Keys(1, 1) = Variant("Key");
    Keys(1, 2) = Variant("Rate");
    for (int R = 2; R <= 501; ++R) {
        Keys(R, 1) = Variant(QStringLiteral("K%1").arg(R - 1));
        Keys(R, 2) = Variant(R * 0.5);
    }
    Lookup.Range(1, 1, 501, 2).SetValues(Keys);
    Lookup.ListObjects().Add(Lookup.Range(1, 1, 501, 2), QStringLiteral("tbl_Lookup"));
    Worksheet Data = Book.Worksheets().Add(0, QStringLiteral("Data"));
    VariantArray Block(N + 1, 6);
    const char* Headers[] = {"Key", "A", "B", "Rate", "Total", "Sign"};
    for (int C = 1; C <= 6; ++C)
        Block(1, C) = Variant(Headers[C - 1]);
    for (int R = 2; R <= N + 1; ++R) {
        Block(R, 1) = Variant(QStringLiteral("K%1").arg((R * 37) % 500 + 1));
        Block(R, 2) = Variant(R * 1.5);
        Block(R, 3) = Variant(-R * 0.75);
    }
    Data.Range(1, 1, N + 1, 6).SetValues(Block);
    ListObject Table = Data.ListObjects().Add(Data.Range(1, 1, N + 1, 6), QStringLiteral("tbl_Data"));
    Table.ListColumns().Item(4).DataBodyRange().SetFormula(
        QStringLiteral("=IFERROR(VLOOKUP([@Key],tbl_Lookup[[Key]:[Rate]],2,FALSE),\"\")"));
    Table.ListColumns().Item(5).DataBodyRange().SetFormula(QStringLiteral("=[@A]+[@B]+[@Rate]"));
    Table.ListColumns().Item(6).DataBodyRange().SetFormula(QStringLiteral("=IF([@Total]<0,\"C\",\"D\")"));
    Data.Range(QStringLiteral("H1")).SetFormula(QStringLiteral("=SUM(tbl_Data[Total])"));
    double Seconds = 0;
    for (auto _ : AState) {
        QElapsedTimer Timer;
        Timer.start();
        Book.Calculate();
        Seconds += double(Timer.nsecsElapsed()) / 1e9;
    }
    AState.counters["rows"] = N;
    AState.counters["us_per_row"] = Seconds * 1e6 / double(AState.iterations()) / N;
    RecalculateUsPerRow()[N] = Seconds * 1e6 / double(AState.iterations()) / N;
}
BENCHMARK(BM_RecalculateTable)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Peak resident memory of this process in kB.
long PeakKb() {
    long Result = 0;
    QFile Status(QStringLiteral("/proc/self/status"));
    if (Status.open(QIODevice::ReadOnly))
        for (const QByteArray& Line : Status.readAll().split('\n'))
            if (Line.startsWith("VmHWM:")) Result = Line.mid(6).trimmed().split(' ').first().toLong();
    return Result;
}

int main(int argc, char** argv) {
    // A child run that only opens the file, so its peak memory is the load's alone.
    if (argc == 3 && std::string(argv[1]) == "--memory-probe") {
        const long Base = PeakKb();
        ExcelApplication Excel;
        Workbook Book = Excel.Workbooks().Open(QString::fromLocal8Bit(argv[2]), QString(), true);
        std::printf("%ld\n", PeakKb() - Base);
        return 0;
    }
    // The child of LoadInstructions: one load, counted.
    if (argc == 3 && std::string(argv[1]) == "--load-once") {
        ExcelApplication Excel;
        CALLGRIND_ZERO_STATS;
        Workbook Book = Excel.Workbooks().Open(QString::fromLocal8Bit(argv[2]), QString(), true);
        CALLGRIND_DUMP_STATS_AT("load");
        return Book.Worksheets(1).Cells(Rows, Columns).Value().ToString().isEmpty() ? 1 : 0;
    }
    // The workbook written to a file of one's choice, for profiling a load by hand:
    // valgrind --tool=callgrind bench_excel_xlsx --load-once FILE
    if (argc == 3 && std::string(argv[1]) == "--write-workbook")
        return QFile::copy(WorkbookPath(), QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    ProgramPath = argv[0];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("FIGURE excel_xlsx_load %.1f ms\n", gLoadMs);
    std::printf("FIGURE excel_xlsx_save_rewritten %.1f ms\n", gSaveRewrittenMs);
    std::printf("FIGURE excel_xlsx_save_unchanged %.1f ms\n", gSaveUnchangedMs);
    for (const auto& [Rows, Us] : RecalculateUsPerRow())
        std::printf("FIGURE excel_xlsx_recalculate_%d_rows %.2f us/row\n", Rows, Us);
    ReportOpenpyxlAndMemory();
    ReportSheetJs();
    if (const double Instructions = LoadInstructions(); Instructions > 0)
        std::printf("FIGURE excel_xlsx_load_instructions %.1f M\n", Instructions / 1e6);
    if (gFailed) {
        std::fprintf(stderr, "a result check failed\n");
        return 1;
    }
    return 0;
}
