// "Update Balansen" over a generated current account: 200 owners with their account
// numbers and filter words, 300 suppliers with theirs, and transactions that the
// account numbers (and, for owners sharing an account, the filter words) settle, so
// that nothing is asked. Through the worker as the dialog runs it (what needs no question
// handed to the main thread in batches), and the same walk on the main thread alone, in
// rounds that run both. At the end the medians of the worker's and the walk's times are
// printed side by side, with their ratio; the time per transaction should stay flat as the
// account grows.

#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_Leveranciers.h"
#include "Unit_ProgramContext.h"
#include "Unit_RekeningList.h"
#include "Unit_UpdateBetalingsoverzicht.h"
#include "Unit_VME.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {
constexpr int cOwners = 200;
constexpr int cSuppliers = 300;

QString Iban(int AGroup, int ANumber) {
    return QStringLiteral("BE%1%2")
        .arg(AGroup, 2, 10, QLatin1Char('0'))
        .arg(ANumber, 12, 10, QLatin1Char('0'));
}

// Nothing may be asked: a question would stop the measurement.
struct TSilentView : TAssignmentView {
    TAssignmentRun* Run = nullptr;
    int Questions = 0;
    void ShowTransactionToAssign(const TVerrichting&, int, int) override {
        ++Questions;
        Run->Abort();
    }
    void ShowWarning(const QString&) override {}
    void UpdateProgress(int, int) override {}
    void SetClosingView() override {}
};

// The association: owners in pairs sharing one account, told apart by their filter
// words; suppliers each with their own account.
class TGeneratedAccount {
public:
    explicit TGeneratedAccount(int ATransactions) {
        TVME* vme = Context.VMEList().Add(std::make_unique<TVME>(1));
        auto year = std::make_unique<TBoekjaar>();
        year->SetBoekjaarID(1);
        year->SetPeriod(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        vme->SetActiveBoekjaar(vme->AddBoekjaar(std::move(year)));
        Context.SetActiveVME(vme);
        for (auto [id, code] : {std::pair{4, "DV"}, {3, "ZICHT"}, {3, "SPAAR"}, {2, "FA"}}) {
            auto d = std::make_unique<TDagboek>();
            d->SetID(uint8_t(id));
            d->SetDagboek(QString::fromLatin1(code));
            Context.Dagboeken().AddObject(QString::fromLatin1(code), std::move(d));
        }
        for (int i = 0; i < cOwners; ++i) {
            auto e = std::make_unique<TEigenaar>(QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')));
            e->SetTitel(QStringLiteral("Eigenaar %1").arg(i));
            e->SetRekeningNummer(1, Iban(10, i / 2));
            e->SetMededeling(QStringLiteral("app%1 kelder%1").arg(i));
            Context.Eigenaars().AddEigenaar(std::move(e));
        }
        for (int i = 0; i < cSuppliers; ++i) {
            auto l = std::make_unique<TLeverancier>(QString::number(i + 1), QStringLiteral("LEV%1").arg(i));
            l->SetNaam(QStringLiteral("Leverancier %1").arg(i));
            l->SetRekeningNummer(1, Iban(20, i));
            Context.Leveranciers().AddLeverancier(std::move(l));
        }
        TRekeningList& account = Context.ZichtRekening();
        for (int n = 0; n < ATransactions; ++n) {
            auto v = std::make_unique<TVerrichting>(n + 1);
            v->SetReferentie(QStringLiteral("2025-%1").arg(n + 1, 5, 10, QLatin1Char('0')));
            v->SetBoekDatum(EncodeDate(2025, 1, 1) + n % 360);
            v->SetTypeVerrichting(tBankImport);
            if (n % 2 == 0) {
                const int owner = (n / 2) % cOwners;
                v->SetBedrag(Currency::FromCents(10000 + n % 997));
                v->SetRekeningNr(Iban(10, owner / 2));
                v->SetMededeling(QStringLiteral("voorschot APP%1").arg(owner));
            } else {
                v->SetBedrag(Currency::FromCents(-(5000 + n % 991)));
                v->SetRekeningNr(Iban(20, (n / 2) % cSuppliers));
            }
            account.AddVerrichting(std::move(v));
        }
    }
    TProgramContext Context;
};

// One run of the walk over a fresh association: building and tearing it down is not
// timed. False (with the reason on stderr) when it asked or left a transaction unassigned.
template <class TWalk> bool TimeRun(int ATransactions, TWalk AWalk, double& ASeconds) {
    TGeneratedAccount account(ATransactions);
    TSilentView view;
    TAssignmentRun run(account.Context, view);
    view.Run = &run;
    QElapsedTimer clock;
    clock.start();
    AWalk(run);
    ASeconds = clock.nsecsElapsed() / 1e9;
    if (view.Questions != 0 || run.AssignedCount() != ATransactions) {
        std::fprintf(stderr, "%d questions, %d of %d assigned\n", view.Questions, run.AssignedCount(),
                     ATransactions);
        return false;
    }
    return true;
}

// As the dialog runs it: the worker hands what it settles to the main thread's event loop.
void WorkerRun(TAssignmentRun& ARun) {
    ARun.StartAssignmentRun();
    while (!ARun.Finished()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    ARun.Finish();
}

// The walk alone, without the hand-over between the threads.
void WalkRun(TAssignmentRun& ARun) {
    ARun.RunInThisThread();
}

double Median(std::vector<double> AValues) {
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

struct TFigures {
    double Worker = 0;
    double Walk = 0;
};
// By account size: the medians of the runs.
std::map<int, TFigures> gFigures;
bool gFailed = false;

// Each iteration runs the worker and the walk once each, one after the other, taking turns
// at going first: a machine that gets busier or quieter during the benchmark then moves
// both alike, and the medians of several rounds leave a round that met a burst out.
void BM_WorkerAgainstWalk(benchmark::State& AState) {
    const int n = int(AState.range(0));
    std::vector<double> worker;
    std::vector<double> walk;
    for (auto _ : AState) {
        const bool workerFirst = worker.size() % 2 == 0;
        double seconds[2] = {0, 0};
        bool ok = true;
        for (int turn = 0; turn < 2 && ok; ++turn) {
            const bool isWorker = (turn == 0) == workerFirst;
            ok = isWorker ? TimeRun(n, WorkerRun, seconds[0]) : TimeRun(n, WalkRun, seconds[1]);
        }
        if (!ok) {
            gFailed = true;
            AState.SkipWithError("the run asked or left transactions unassigned");
            return;
        }
        worker.push_back(seconds[0]);
        walk.push_back(seconds[1]);
        AState.SetIterationTime(seconds[0] + seconds[1]);
    }
    const TFigures figures{Median(worker), Median(walk)};
    gFigures[n] = figures;
    AState.counters["worker_s"] = figures.Worker;
    AState.counters["walk_s"] = figures.Walk;
    AState.counters["ratio"] = figures.Worker / figures.Walk;
}
BENCHMARK(BM_WorkerAgainstWalk)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [n, f] : gFigures) {
        std::printf("%d transactions, median of the rounds: worker %.3f s, walk alone %.3f s: %.2fx\n", n,
                    f.Worker, f.Walk, f.Worker / f.Walk);
    }
    const auto largest = gFigures.find(20000);
    if (largest != gFigures.end()) {
        std::printf("FIGURE assignment_20000_worker %.3f s\n", largest->second.Worker);
        std::printf("FIGURE assignment_20000_walk %.3f s\n", largest->second.Walk);
        std::printf("FIGURE assignment_20000_worker_to_walk %.2f x\n",
                    largest->second.Worker / largest->second.Walk);
    }
    return gFailed ? 1 : 0;
}
