// The chart windows under a live market: 1 or 20 plain chart windows, each
// on its own product with 2,000 one-minute bars, fed 500 trades a second
// spread over the products. One measured pass is what a quarter-second fold
// costs once its timer falls due: the program's data-change poll of the
// windows folds each window's queued trades into one bar update, and the
// event loop then repaints the charts it marked (the figure a trade waits
// beyond the fold timer, p50 and p99 over the passes). Only what shows is
// painted, as in the program: of 20 cascaded windows, the charts hidden
// behind others are not, and a pass that repaints no chart fails the run.
// The idle poll is the data-change poll over 0 or 20 windows when nothing
// changed.
#include "bench/Windowbench.h"
#include "charts/Newvqchart.h"
#include "charts/ui/Chartwidget.h"
#include "charts/ui/Chartwindows.h"
#include "charts/ui/Install.h"
#include "core/Clock.h"
#include "links/Clientlog.h"
#include "platform/gui/Registry.h"
#include "shell/ui/Fanout.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBars = 2000;
constexpr int64_t kStart = 1765677600; // 2025-12-14 10:00 in Hong Kong
constexpr int kTradesPerSecond = 500;
constexpr int kPassMs = 250;

// The MDI area of the whole run, on the run's one application.
QMdiArea& Area()
{
    qm::bench::OffscreenApp("bench_chartwindows");
    static QMdiArea* area = [] {
        auto* made = new QMdiArea;
        made->resize(1600, 900);
        made->show();
        qm::gui::SetMdiArea(made);
        return made;
    }();
    return *area;
}

std::string ProductOf(int window)
{
    return "BENCH" + std::to_string(window);
}

// Chart windows whose charts hold their product's bars, as after a load,
// with what the chart folder installs, removed with them: the installation
// connects to signals that end with the program's statics, so it must go
// before them.
class Market {
  public:
    explicit Market(int windows) : clock_(kStart)
    {
        Area();
        InstallChartsUi(program_);
        for (int w = 0; w < windows; ++w) {
            auto* window = new TfrmNewVQChart2(nullptr);
            window->Show();
            window->Frame().ShowCategoryPanel(false);
            window->Frame().HookChartEvents();
            LoadBars(*window->Frame().Chart(), ProductOf(w));
            window->Frame().ChartWidget()->installEventFilter(&paints_);
            windows_.push_back(window);
        }
        QApplication::processEvents();
    }
    ~Market()
    {
        for (TfrmNewVQChart2* window : windows_)
            delete window;
    }

    // A quarter second of the market: its trades reach every window, then
    // the clock moves on to the next fold.
    void Trade()
    {
        const int trades = kTradesPerSecond * kPassMs / 1000;
        for (int t = 0; t < trades; ++t) {
            TTickerData trade{};
            const std::string code = ProductOf(t % static_cast<int>(std::max<size_t>(windows_.size(), 1)));
            std::strncpy(trade.ProdCode, code.c_str(), sizeof trade.ProdCode);
            trade.Time = static_cast<int32_t>(clock_.Seconds());
            trade.Price = 10000 + (seq_++ % 40);
            trade.Qty = 1;
            trade.Value94 = 1;
            for (TfrmNewVQChart2* window : windows_)
                window->Frame().AddTicker2InfoBox(trade);
        }
        clock_.AdvanceMilliseconds(kPassMs);
    }
    // The program's data-change poll of the windows, then the event loop's
    // repaint of what it marked.
    void Fold()
    {
        PollWindowsDataChg();
        QApplication::processEvents();
    }
    // Chart repaints so far.
    int64_t Paints() const { return paints_.paints; }

    qm::FakeClock clock_;
    qm::ScopedClock scoped_{clock_};

  private:
    qm::Installation program_;
    qm::bench::PaintMark paints_;
    static void LoadBars(TNewVQChart& chart, const std::string& code)
    {
        TNewVQChartGraph& g = *chart.Graph;
        double prev = 100;
        for (int32_t i = 0; i < kBars; ++i) {
            const double close = 100 + 8 * std::sin(i / 90.0);
            g.SetBar(i, prev, std::max(prev, close) + 0.5, std::min(prev, close) - 0.5, close, 1000,
                     ChartTimeToDate(kStart - 60LL * (kBars - i)), 0);
            prev = close;
        }
        g.ResizeBars(kBars);
        g.DefaultIndicatorsPending = false;
        g.AddBaseChart(0, 1);
        g.Graph.lastBar = kBars + kRightMarginBars;
        chart.ProdCode = code;
        chart.Interval = 60;
    }

    std::vector<TfrmNewVQChart2*> windows_;
    int32_t seq_ = 0;
};

void BM_TradeToBarRepainted(benchmark::State& state)
{
    Market market(static_cast<int>(state.range(0)));
    std::vector<double> passes;
    for (auto _ : state) {
        state.PauseTiming();
        market.Trade();
        const int64_t paintsBefore = market.Paints();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        market.Fold();
        passes.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (market.Paints() == paintsBefore) {
            state.SkipWithError("a fold repainted no chart");
            break;
        }
    }
    if (passes.empty())
        return;
    std::sort(passes.begin(), passes.end());
    state.counters["p50_ms"] = passes[passes.size() / 2];
    state.counters["p99_ms"] = passes[std::min(passes.size() - 1, passes.size() * 99 / 100)];
}
BENCHMARK(BM_TradeToBarRepainted)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_IdleDataChangePoll(benchmark::State& state)
{
    Market market(static_cast<int>(state.range(0)));
    market.Fold(); // the first pass draws everything once
    for (auto _ : state)
        PollWindowsDataChg();
}
BENCHMARK(BM_IdleDataChangePoll)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
