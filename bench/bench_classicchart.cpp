// The classic chart under a live market: 15,000 one-minute bars, five
// sub-windows and ten indicators (averages, Bollinger bands and SAR over the
// prices; volume; MACD and RSI; KDJ and DMI; OBV and CCI). A measured trade
// is merged into the bars, the indicators are recomputed (a changed last
// bar) or rebuilt (a new bar) and the picture is painted again; p50 and p99
// of that beside the repaint alone.
#include "charts/Classicchart.h"
#include "platform/chart/Qtsurface.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBenchBars = 14999;      // the most one answer brings; a new bar makes 15,000
constexpr time_t kBenchStart = 1765677600; // 2025-12-14 10:00 in Hong Kong

void EnsureClassicApp()
{
    static int argc = 1;
    static char name[] = "bench_classicchart";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

class BenchClassicPort final : public TClassicChartPort {
  public:
    explicit BenchClassicPort(DoneFn& done) : done_(done) {}
    std::string ChartLink() override { return "https://127.0.0.1/chart"; }
    int StartHttp(const std::string&, DoneFn done, ErrorFn) override
    {
        done_ = std::move(done);
        return 0;
    }
    bool ProductKnown(const std::string&) override { return true; }
    bool TradeClassKnown(const std::string&) override { return true; }
    bool ProductInfo(const std::string&, int32_t& decimals, int32_t& tick, std::string& name) override
    {
        decimals = 0;
        tick = 1;
        name = "Bench";
        return true;
    }

  private:
    DoneFn& done_;
};

std::string BenchAnswer()
{
    std::string rest = "0:0:1:";
    rest.reserve(kBenchBars * 48);
    for (int32_t i = 0; i < kBenchBars; ++i) {
        const int64_t close = 20000 + (i * 37) % 200 - 100;
        rest += (i ? "\n" : "") + std::to_string(close - 5) + "," + std::to_string(close + 20) + "," +
                std::to_string(close - 20) + "," + std::to_string(close) + "," +
                std::to_string(100 + i % 50) + "," + std::to_string(kBenchStart + 60 * int64_t{i});
    }
    size_t total = rest.size() + 2;
    for (;;) {
        const std::string head = std::to_string(total) + ":";
        if (head.size() + rest.size() == total)
            return head + rest;
        total = head.size() + rest.size();
    }
}

struct BenchChart {
    TClassicChartPort::DoneFn done;
    TClassicChart chart{std::make_unique<BenchClassicPort>(done), {}};
    QImage picture{1400, 800, QImage::Format_RGB32};

    BenchChart()
    {
        EnsureClassicApp();
        chart.SetProduct("BENCH");
        done(BenchAnswer());
        const std::pair<int32_t, int32_t> indicators[] = {{kKindSma, 0},  {kKindBollinger, 0}, {kKindSar, 0},
                                                          {kKindMacd, 2}, {kKindRsi, 2},       {kKindKdj, 3},
                                                          {kKindDmi, 3},  {kKindObv, 4},       {kKindCci, 4}};
        for (const auto& [kind, subwin] : indicators)
            chart.AddIndicator(kind, subwin);
        chart.Resize(picture.width(), picture.height());
        Paint();
    }
    void Paint()
    {
        qm::QtImageSurface surface(picture);
        chart.Paint(surface);
    }
    time_t LastBarTime() const { return kBenchStart + 60 * int64_t{chart.BarCount() - 1}; }
};

void Report(benchmark::State& state, std::vector<double>& ms)
{
    std::sort(ms.begin(), ms.end());
    if (ms.empty())
        return;
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

template <class Step> void Measured(benchmark::State& state, Step step)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    Report(state, ms);
}

// A trade inside the last bar at a new price: merge, recompute, repaint.
void BM_ClassicTradeOnLastBar(benchmark::State& state)
{
    BenchChart bench;
    double price = 20000;
    Measured(state, [&] {
        price = price == 20000 ? 20001 : 20000;
        bench.chart.AddTicker(bench.LastBarTime() + 30, "BENCH", price, 1, kClassicTradeNormal);
        bench.Paint();
    });
}
BENCHMARK(BM_ClassicTradeOnLastBar)->Unit(benchmark::kMillisecond);

// A trade that opens the 15,000th bar: merge, rebuild, repaint. The bar is
// taken away again outside the measurement.
void BM_ClassicTradeOpensABar(benchmark::State& state)
{
    BenchChart bench;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bench.chart.AddTicker(bench.LastBarTime() + 60, "BENCH", 20002, 1, kClassicTradeNormal);
        bench.Paint();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        fmReSizeBars(&bench.chart.Data().bars, kBenchBars);
        state.ResumeTiming();
    }
    Report(state, ms);
}
BENCHMARK(BM_ClassicTradeOpensABar)->Unit(benchmark::kMillisecond);

void BM_ClassicRepaint(benchmark::State& state)
{
    BenchChart bench;
    Measured(state, [&] { bench.Paint(); });
}
BENCHMARK(BM_ClassicRepaint)->Unit(benchmark::kMillisecond);

} // namespace
