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

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

int64_t FoundSum = 0;
bool gFailed = false;
// Lines per second by figure name, in the order the benchmarks ran (a benchmark that runs
// again for its measurement replaces its figure), and the peak memory of the largest statement.
std::vector<std::pair<std::string, double>> gLinesPerSecond;
void SetRate(const std::string& AName, double ALinesPerSecond) {
    const auto same = std::find_if(gLinesPerSecond.begin(), gLinesPerSecond.end(),
                                   [&](const auto& AFigure) { return AFigure.first == AName; });
    if (same == gLinesPerSecond.end()) {
        gLinesPerSecond.emplace_back(AName, ALinesPerSecond);
    } else {
        same->second = ALinesPerSecond;
    }
}
double gPeakMiB = 0;

uint8_t InYear(double) {
    return 1;
}
void OnProgress(int32_t, const char16_t*, TProgressKind) {}
void OnFound(double, const char16_t*, const char16_t*, int64_t ABedrag, const char16_t*, double,
             const char16_t*, const char16_t*, const char16_t*, int64_t) {
    FoundSum += ABedrag;
}

// Imports APath through AExcel once per iteration; every line must be valid. Answers the
// lines imported per second.
double ImportEachIteration(benchmark::State& AState, IExcelApplication& AExcel, const QString& APath,
                           int ALines) {
    SetDateInBoekjaarCallBack(&InYear);
    SetProgressCallBack(&OnProgress);
    SetValidVerrichtingFoundCallBack(&OnFound);
    const QString bank = QStringLiteral("Fortis");
    const QString account = QStringLiteral("BE68 5390 0754 7034");
    double seconds = 0;
    for (auto _ : AState) {
        QElapsedTimer timer;
        timer.start();
        TImportResult result{};
        ImportBankFile(&result, reinterpret_cast<const char16_t*>(bank.utf16()), static_cast<void*>(&AExcel),
                       reinterpret_cast<const char16_t*>(APath.utf16()),
                       reinterpret_cast<const char16_t*>(account.utf16()));
        seconds += timer.nsecsElapsed() / 1e9;
        if (result.NumValid != ALines) {
            gFailed = true;
            AState.SkipWithError("not every line was valid");
            return 0;
        }
        benchmark::DoNotOptimize(FoundSum);
    }
    return seconds > 0 ? double(ALines) * double(AState.iterations()) / seconds : 0;
}

void BM_ImportFortisCsv(benchmark::State& AState) {
    const int lines = static_cast<int>(AState.range(0));
    QTemporaryDir dir;
    const QString path = WriteFixture(dir, "fortis.csv", FortisCsv(lines));
    fake::TFakeExcelApplication excel;
    excel.AddWorkbook(path, {{"fortis", *fake::ParseCsv(fake::DecodeWindows1252(FortisCsv(lines)))}});
    SetRate("bankimport_library_" + std::to_string(lines) + "_lines",
            ImportEachIteration(AState, excel, path, lines));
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
    SetRate("bankimport_engine_" + std::to_string(lines) + "_lines",
            ImportEachIteration(AState, automation, path, lines));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    gPeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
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

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gFailed) {
        return 1;
    }
    for (const auto& [name, rate] : gLinesPerSecond) {
        std::printf("FIGURE %s %.0f lines/s\n", name.c_str(), rate);
    }
    // The process's peak after the last (the largest) statement.
    if (gPeakMiB > 0) {
        std::printf("FIGURE bankimport_peak_memory %.0f MiB\n", gPeakMiB);
    }
    return 0;
}
