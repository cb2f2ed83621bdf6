// The window manager's fan-out under a price burst, offscreen: 5,000 price
// changes a second reach 50 open watch lists of 100 products each through the
// 1 ms data-change poll. Reports the CPU time spent per second of such a
// burst and the time from a change to the repaint of its row (p50, p99), and
// the cost of one poll over 200 open windows when nothing changed.
//
// Needs the GUI: it builds only in a bench configuration with QM_GUI on,
//   cmake -S . -B build/bench-gui -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQM_TESTS=OFF -DQM_GUI=ON -DQM_BENCH=ON
//   cmake --build build/bench-gui --target bench_fanout
//   QT_QPA_PLATFORM=offscreen build/bench-gui/bench/bench_fanout
#include "bench/Percentile.h"
#include "platform/gui/Form.h"
#include "shell/Datachg.h"
#include "shell/Datachgtestkit.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Windowfactory.h"
#include "tests/support/Keptinstallation.h"
#include "tests/watchwin/Install.h"
#include "tests/watchwin/Watchwin.h"

#include <QApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kProducts = 1000;
constexpr int kRowsPerWindow = 100;
constexpr int kChangesPerTick = 5; // 1 ms ticks: 5,000 changes a second

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_fanout";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* application = new QApplication(argc, argv);
        InstallWatchWindows(qm::testsupport::KeptInstallation());
        return application;
    }();
    return *app;
}

// An MDI area with `windows` watch lists tiled so that every one is painted,
// each watching `rows` products of a shared list of kProducts.
class Desk {
  public:
    Desk(int windows, int rows) : quotes_(kProducts, 0)
    {
        App();
        for (int i = 0; i < kProducts; ++i) {
            TWatchQuote* quote = quotes_.AppendEmpty();
            std::snprintf(quote->code, sizeof(quote->code), "%05d", i + 1);
            quote->last = 1000 + i;
        }
        quotes_.ClearAllFlags();
        TfrmWatchList::SetQuotes(&quotes_);
        area_ = std::make_unique<QMdiArea>();
        area_->resize(3000, 2000);
        area_->show();
        qm::gui::SetMdiArea(area_.get());
        qm::gui::SetMainForm(area_.get());
        for (int w = 0; w < windows; ++w) {
            auto* window = qm::wm::OpenWindow<TfrmWatchList>();
            std::vector<int32_t> records;
            for (int r = 0; r < rows; ++r)
                records.push_back((w * 20 + r) % kProducts);
            window->Watch(std::move(records));
            // The first paint of a row after its quote changed; later paints
            // of the same change (a neighbour's repaint) are not counted.
            window->onRowPainted =
                [this, seen = std::vector<int64_t>(rows + 1)](int row, const TWatchQuote& quote) mutable {
                    int64_t& last = seen[static_cast<size_t>(row)];
                    if (measuring && quote.changedNs > last)
                        latenciesNs.push_back(NowNs() - quote.changedNs);
                    last = std::max(last, quote.changedNs);
                };
            windows_.push_back(window);
        }
        area_->tileSubWindows();
        Run(200); // first paint of everything
        qm::testing::ClearDataChgSteps();
        walk_.Install(PollWindowsDataChg);
        // The quote list stands in for the product store.
        AddDataChgSharedStep(qm::testsupport::KeptInstallation(), "ClearPriceList", {},
                             [this] { quotes_.ClearAllFlags(); });
    }
    ~Desk()
    {
        area_.reset();
        qm::gui::SetMdiArea(nullptr);
        qm::gui::SetMainForm(nullptr);
        TfrmWatchList::SetQuotes(nullptr);
    }

    // Runs the event loop for `ms` with the 1 ms poll, `changesPerTick`
    // price changes before each poll.
    void Run(int ms, int changesPerTick = 0)
    {
        QTimer poll;
        poll.setTimerType(Qt::PreciseTimer);
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (int i = 0; i < changesPerTick; ++i) {
                TWatchQuote* quote = quotes_.AtForUpdate(static_cast<int32_t>(random_() % kProducts));
                quote->last += 1;
                quote->changedNs = NowNs();
            }
            PollDataChg();
        });
        poll.start();
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    bool measuring = false;
    std::vector<int64_t> latenciesNs;

  private:
    TWatchQuoteList quotes_;
    qm::testing::DataChgWalk walk_;
    std::unique_ptr<QMdiArea> area_;
    std::vector<TfrmWatchList*> windows_;
    std::mt19937 random_{42};
};

// One iteration is one second of the burst.
void BM_PriceBurstTo50Windows(benchmark::State& state)
{
    Desk desk(50, kRowsPerWindow);
    desk.measuring = true;
    double cpu = 0;
    for (auto _ : state) {
        const double before = CpuSeconds();
        desk.Run(1000, kChangesPerTick);
        cpu += CpuSeconds() - before;
    }
    const auto seconds = static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_s"] = cpu * 1000 / seconds;
    state.counters["repaint_p50_ms"] = Percentile(desk.latenciesNs, 0.50) / 1e6;
    state.counters["repaint_p99_ms"] = Percentile(desk.latenciesNs, 0.99) / 1e6;
    state.counters["rows_repainted"] = static_cast<double>(desk.latenciesNs.size()) / seconds;
}
BENCHMARK(BM_PriceBurstTo50Windows)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The data-change poll over 200 open windows when nothing changed.
void BM_IdlePollOf200Windows(benchmark::State& state)
{
    Desk desk(200, kRowsPerWindow);
    for (auto _ : state)
        PollDataChg();
}
BENCHMARK(BM_IdlePollOf200Windows)->Unit(benchmark::kMicrosecond);

} // namespace
