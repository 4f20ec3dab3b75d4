// A Fortis statement through the import library's exports, callbacks included, in
// lines per second: fed by the tests' spreadsheet stand-in (the library alone), and
// end to end through the program's own spreadsheet engine, with the process's peak
// memory (the statement is written to its file in pieces, so the peak is the
// import's). Run the million-line case alone for its own peak:
//   bench_bankimport --benchmark_filter='RealEngine/1000000'

#include "FakeExcel.h"
#include "ImportRecorder.h"
#include "Unit_ExcelAutomation.h"
#include "Unit_PlugInAPI.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

int64_t FoundSum = 0;

uint8_t InYear(double) {
    return 1;
}
void OnProgress(int32_t, const char16_t*, TProgressKind) {}
void OnFound(double, const char16_t*, const char16_t*, int64_t ABedrag, const char16_t*, double,
             const char16_t*, const char16_t*, const char16_t*, int64_t) {
    FoundSum += ABedrag;
}

// Imports APath through AExcel once per iteration; every line must be valid.
void ImportEachIteration(benchmark::State& AState, IExcelApplication& AExcel, const QString& APath,
                         int ALines) {
    SetDateInBoekjaarCallBack(&InYear);
    SetProgressCallBack(&OnProgress);
    SetValidVerrichtingFoundCallBack(&OnFound);
    const QString bank = QStringLiteral("Fortis");
    const QString account = QStringLiteral("BE68 5390 0754 7034");
    for (auto _ : AState) {
        TImportResult result{};
        ImportBankFile(&result, reinterpret_cast<const char16_t*>(bank.utf16()), static_cast<void*>(&AExcel),
                       reinterpret_cast<const char16_t*>(APath.utf16()),
                       reinterpret_cast<const char16_t*>(account.utf16()));
        if (result.NumValid != ALines) {
            AState.SkipWithError("not every line was valid");
            break;
        }
        benchmark::DoNotOptimize(FoundSum);
    }
}

void BM_ImportFortisCsv(benchmark::State& AState) {
    const int lines = static_cast<int>(AState.range(0));
    QTemporaryDir dir;
    const QString path = WriteFixture(dir, "fortis.csv", FortisCsv(lines));
    fake::TFakeExcelApplication excel;
    excel.AddWorkbook(path, {{"fortis", *fake::ParseCsv(fake::DecodeWindows1252(FortisCsv(lines)))}});
    ImportEachIteration(AState, excel, path, lines);
    AState.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ImportFortisCsv)->Arg(12500)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The statement file opened, read and imported by the real engine, as the program runs it.
void BM_ImportFortisCsvRealEngine(benchmark::State& AState) {
    const int lines = static_cast<int>(AState.range(0));
    QTemporaryDir dir;
    const QString path = WriteFortisCsv(dir, "fortis.csv", lines);
    ExcelApplication excel;
    TExcelAutomation automation(excel);
    ImportEachIteration(AState, automation, path, lines);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    AState.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
    AState.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_ImportFortisCsvRealEngine)
    ->Name("RealEngine")
    ->Arg(50000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
