#pragma once
// What several benchmarks share: the mean time of their rounds, for their FIGURE lines.
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>

// Runs ARound once per iteration of AState and gives the mean time of one, in milliseconds.
template <class F> double MeanMs(benchmark::State& AState, F ARound) {
    double Ms = 0;
    for (auto _ : AState) {
        QElapsedTimer Timer;
        Timer.start();
        ARound();
        Ms += double(Timer.nsecsElapsed()) / 1e6;
    }
    return Ms / double(std::max<int64_t>(1, AState.iterations()));
}
