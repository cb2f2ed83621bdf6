// The chart windows' quote panels under a price burst, offscreen: ten
// "VQ Chart Analysis (Pro)" windows, each showing the quote panel of its own
// product, while 2,000 price updates a second fall on 50 products (so one in
// five concerns a shown panel). A 1 ms tick writes the updates due by the
// clock into the price store, then runs the windows' data-change poll, which
// refills each panel whose product is marked updated. The latency runs from
// an update written to the first paint of its panel after it: the windows'
// share of update-to-screen, the figure BM_PriceListBurst gives for the
// Price Info list. Reported: p50 and p99 of that latency, the GUI thread's
// CPU per second, the updates written per second and the panel paints per
// second (QM_BENCH_SECONDS for a longer run). The run with no updates gives
// what the ten windows' polls cost on their own.
//
// Needs the GUI: it builds only in a bench configuration with QM_GUI on,
//   cmake -S . -B build/bench-gui -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQM_TESTS=OFF -DQM_GUI=ON -DQM_BENCH=ON
//   cmake --build build/bench-gui --target bench_chartquote
//   QT_QPA_PLATFORM=offscreen build/bench-gui/bench/bench_chartquote
#include "bench/Percentile.h"
#include "charts/Newvqchart.h"
#include "charts/ui/Chartframe.h"
#include "charts/ui/Chartquotepanel.h"
#include "charts/ui/Chartwindows.h"
#include "charts/ui/Install.h"
#include "links/Pricedata.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "shell/ui/Fanout.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWindows = 10;
constexpr int kQuoteProducts = 50;

int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

int QuoteBenchSeconds()
{
    const char* text = std::getenv("QM_BENCH_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 10;
}

std::string QuoteCode(int index)
{
    return "Q" + std::to_string(100 + index);
}

QApplication& QuoteApp()
{
    static int argc = 1;
    static char name[] = "bench_chartquote";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Counts the paints of one window's quote panel: its first paint after an
// update of its product gives the latency.
class PanelPaints : public QObject {
  public:
    PanelPaints(std::vector<int64_t>& latencies, const int64_t& changedNs, const bool& measuring)
        : latencies_(latencies), changedNs_(changedNs), measuring_(measuring)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && measuring_) {
            ++paints;
            if (changedNs_ > paintedNs_) {
                latencies_.push_back(SteadyNs() - changedNs_);
                paintedNs_ = changedNs_;
            }
        }
        return false;
    }
    int64_t paints = 0;

  private:
    std::vector<int64_t>& latencies_;
    const int64_t& changedNs_;
    const bool& measuring_;
    int64_t paintedNs_ = 0;
};

class QuoteDesk {
  public:
    explicit QuoteDesk(int updatesPerSecond)
        : updatesPerSecond_(updatesPerSecond), changedNs_(kQuoteProducts, 0)
    {
        QuoteApp();
        MakeProducts();
        area_ = std::make_unique<QMdiArea>();
        area_->resize(3000, 2000);
        area_->show();
        qm::gui::SetMdiArea(area_.get());
        InstallChartsUi(program_);
        for (int w = 0; w < kWindows; ++w) {
            auto* window = new TfrmNewVQChart(nullptr);
            window->Show();
            TChartFrame& frame = window->Frame();
            frame.ShowCategoryPanel(false);
            frame.HookChartEvents();
            frame.Chart()->ProdCode = QuoteCode(ShownIndex(w));
            frame.QuotePanel()->ShowPriceInfo(frame.Chart()->ProdCode);
            paints_.push_back(
                std::make_unique<PanelPaints>(latenciesNs, changedNs_[size_t(ShownIndex(w))], measuring_));
            for (qm::gui::Grid* grid : frame.QuotePanel()->findChildren<qm::gui::Grid*>())
                grid->viewport()->installEventFilter(paints_.back().get());
            windows_.push_back(window);
        }
        area_->tileSubWindows();
        Run(300); // first paint of everything
    }
    ~QuoteDesk()
    {
        paints_.clear();
        area_.reset();
        qm::gui::SetMdiArea(nullptr);
        FreePriceData();
    }

    // The event loop for `ms`, a 1 ms tick writing the updates due by the
    // clock before the windows' data-change poll.
    void Run(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        const int64_t startNs = SteadyNs();
        int64_t written = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const int64_t due = (SteadyNs() - startNs) * updatesPerSecond_ / 1000000000;
            for (int64_t i = 0; i < std::min<int64_t>(due - written, updatesPerSecond_); ++i)
                WriteUpdate();
            written = due;
            PollWindowsDataChg();
            PriceList->ClearAllFlags();
        });
        tick.start();
        loop.exec();
    }

    void StartMeasuring()
    {
        measuring_ = true;
        updates_ = 0;
        for (auto& counter : paints_)
            counter->paints = 0;
    }
    int64_t Updates() const { return updates_; }
    int64_t Paints() const
    {
        int64_t all = 0;
        for (const auto& counter : paints_)
            all += counter->paints;
        return all;
    }

    std::vector<int64_t> latenciesNs;

  private:
    static int ShownIndex(int window) { return window * (kQuoteProducts / kWindows); }

    static void MakeProducts()
    {
        InitPriceData();
        TTradeClassData tradeClass{};
        qm::CopyCode(tradeClass.InstrumentCode, "HSI");
        TradeClassList->AddRecord(tradeClass);
        for (int i = 0; i < kQuoteProducts; ++i) {
            TProduct p{};
            qm::CopyCode(p.ProductCode, QuoteCode(i).c_str());
            qm::CopyCode(p.InstrumentCode, "HSI");
            p.ProductType = kProdFuture;
            p.TickSize = 1;
            p.LotSize = 1;
            p.StaticLoaded = 1;
            p.PrevClose = 20000;
            p.BidLevels = 10;
            p.AskLevels = 10;
            for (int level = 0; level < 10; ++level) {
                p.BidPrice[level] = 20000 - level;
                p.AskPrice[level] = 20001 + level;
                p.BidQty[level] = 10 + level;
                p.AskQty[level] = 10 + level;
            }
            PriceList->AddRecord(p);
        }
        PriceList->ClearAllFlags();
    }

    // A trade at the touch: the best quantities, the last price and the
    // volume move.
    void WriteUpdate()
    {
        const int index = int(random_() % kQuoteProducts);
        char key[kCodeSize];
        qm::CopyCode(key, QuoteCode(index).c_str());
        TProduct* p = PriceList->FindRecordForUpdate(key);
        const int32_t step = int32_t(random_() % 3) - 1;
        for (int level = 0; level < 10; ++level) {
            p->BidPrice[level] += step;
            p->AskPrice[level] += step;
        }
        p->BidQty[0] = 1 + int32_t(random_() % 50);
        p->AskQty[0] = 1 + int32_t(random_() % 50);
        p->TradePrice[0] = p->BidPrice[0];
        p->TradeQty[0] = 1;
        p->Volume += 1;
        changedNs_[size_t(index)] = SteadyNs();
        updates_ += measuring_ ? 1 : 0;
    }

    const int updatesPerSecond_;
    qm::Installation program_;
    std::unique_ptr<QMdiArea> area_;
    std::vector<TfrmNewVQChart*> windows_;
    std::vector<std::unique_ptr<PanelPaints>> paints_;
    std::vector<int64_t> changedNs_;
    bool measuring_ = false;
    int64_t updates_ = 0;
    std::mt19937 random_{42};
};

// One iteration is one second of the burst; the argument is the updates a
// second (0: the windows' polls alone).
void BM_QuotePanelsBurst(benchmark::State& state)
{
    QuoteDesk desk(static_cast<int>(state.range(0)));
    desk.Run(2000); // warm up: caches, fonts, allocator
    desk.latenciesNs.reserve(size_t(state.max_iterations) * 1000);
    desk.StartMeasuring();
    double cpu = 0;
    for (auto _ : state) {
        const double before = ThreadCpuSeconds();
        desk.Run(1000);
        cpu += ThreadCpuSeconds() - before;
    }
    const double seconds = double(state.iterations());
    state.counters["cpu_ms_per_s"] = cpu * 1000 / seconds;
    state.counters["paint_p50_ms"] = Percentile(desk.latenciesNs, 0.50) / 1e6;
    state.counters["paint_p99_ms"] = Percentile(desk.latenciesNs, 0.99) / 1e6;
    state.counters["updates_per_s"] = double(desk.Updates()) / seconds;
    state.counters["panel_paints_per_s"] = double(desk.Paints()) / seconds;
}
BENCHMARK(BM_QuotePanelsBurst)
    ->Arg(2000)
    ->Arg(0)
    ->Iterations(QuoteBenchSeconds())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
