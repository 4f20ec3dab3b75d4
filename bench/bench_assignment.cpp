// "Update Balansen" over a generated current account: 200 owners with their account
// numbers and filter words, 300 suppliers with theirs, and transactions that the
// account numbers (and, for owners sharing an account, the filter words) settle, so
// that nothing is asked. Through the worker as the dialog runs it (what needs no question
// handed to the main thread in batches), and the same walk on the main thread alone. The
// time per transaction should stay flat as the account grows; at the end the worker's
// time is printed beside the walk's, with their ratio.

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
#include <cstdio>
#include <map>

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

// The mean seconds per run, by account size, of the worker (true) and of the walk alone.
std::map<std::pair<int, bool>, double>& Seconds() {
    static std::map<std::pair<int, bool>, double> seconds;
    return seconds;
}

// One run per iteration; building and tearing down the association is not timed.
template <class TWalk> void Measure(benchmark::State& AState, bool AWorker, TWalk AWalk) {
    const int n = int(AState.range(0));
    std::unique_ptr<TGeneratedAccount> account;
    std::unique_ptr<TAssignmentRun> run;
    TSilentView view;
    double seconds = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        run.reset();
        account.reset(); // one program context at a time
        account = std::make_unique<TGeneratedAccount>(n);
        run = std::make_unique<TAssignmentRun>(account->Context, view);
        view.Run = run.get();
        AState.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        AWalk(*run);
        seconds += clock.nsecsElapsed() / 1e9;
        AState.PauseTiming();
        if (view.Questions != 0 || run->AssignedCount() != n) {
            std::fprintf(stderr, "%d questions, %d of %d assigned\n", view.Questions, run->AssignedCount(),
                         n);
            AState.SkipWithError("the run asked or left transactions unassigned");
            break;
        }
        AState.ResumeTiming();
    }
    run.reset();
    account.reset();
    Seconds()[{n, AWorker}] = seconds / double(std::max<benchmark::IterationCount>(1, AState.iterations()));
    AState.counters["per transaction"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// As the dialog runs it: the worker hands every booking to the main thread's event loop.
void BM_AssignmentWorker(benchmark::State& AState) {
    Measure(AState, true, [](TAssignmentRun& ARun) {
        ARun.StartAssignmentRun();
        while (!ARun.Finished()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        ARun.Finish();
    });
}
BENCHMARK(BM_AssignmentWorker)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The walk alone, without the hand-over between the threads.
void BM_AssignmentWalkOnly(benchmark::State& AState) {
    Measure(AState, false, [](TAssignmentRun& ARun) { ARun.RunInThisThread(); });
}
BENCHMARK(BM_AssignmentWalkOnly)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [key, worker] : Seconds()) {
        const auto walk = Seconds().find({key.first, false});
        if (key.second && walk != Seconds().end() && walk->second > 0) {
            std::printf("%d transactions: worker %.3f s, walk alone %.3f s: %.2fx\n", key.first, worker,
                        walk->second, worker / walk->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
