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
#include "bench/Quotestream.h"
#include "charts/Newvqchart.h"
#include "charts/ui/Chartframe.h"
#include "charts/ui/Chartquotepanel.h"
#include "charts/ui/Chartwindows.h"
#include "charts/ui/Install.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWindows = 10;
constexpr int kQuoteProducts = 50;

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

class QuoteDesk {
  public:
    explicit QuoteDesk(int updatesPerSecond)
        : updatesPerSecond_(updatesPerSecond), changedNs_(kQuoteProducts, 0)
    {
        QuoteApp();
        qm::bench::MakeQuoteProducts(kQuoteProducts, QuoteCode);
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
            paints_.push_back(std::make_unique<qm::bench::FirstPaints>(
                latenciesNs, changedNs_[size_t(ShownIndex(w))], measuring_));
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
        qm::bench::RunQuoteTicks(ms, updatesPerSecond_, [this] { WriteUpdate(); });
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

    void WriteUpdate()
    {
        const int index = int(random_() % kQuoteProducts);
        qm::bench::WriteTouchTrade(QuoteCode(index), random_);
        changedNs_[size_t(index)] = BenchNowNs();
        updates_ += measuring_ ? 1 : 0;
    }

    const int updatesPerSecond_;
    qm::Installation program_;
    std::unique_ptr<QMdiArea> area_;
    std::vector<TfrmNewVQChart*> windows_;
    std::vector<std::unique_ptr<qm::bench::FirstPaints>> paints_;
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
    qm::bench::MeasureQuoteBurst(state, desk, "panel_paints_per_s");
}
BENCHMARK(BM_QuotePanelsBurst)
    ->Arg(2000)
    ->Arg(0)
    ->Iterations(qm::bench::QuoteBenchSeconds())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
