// The daily chart under a live market: 10,000 one-minute bars with all six
// functions shown (three moving averages, Bollinger bands, RSI and MACD) and
// volume. A measured trade reaches the window's poll, is folded into the
// last bar (or opens a bar), the functions are recomputed, the series are
// filled again and the chart widget paints into an image; p50 and p99 of
// that beside the repaint alone.
#include "charts/ui/Dailychartform.h"
#include "platform/chart/Serieschart.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kDailyBenchBars = 10000;
constexpr int32_t kDailyBenchStart = 1765677600; // 2025-12-14 10:00 in Hong Kong

void EnsureDailyApp()
{
    static int argc = 1;
    static char name[] = "bench_dailychart";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

class BenchDailyPort final : public TDailyChartPort {
  public:
    explicit BenchDailyPort(DoneFn& done) : done_(done) {}
    bool HasFullChartRight() override { return true; }
    std::string ChartLink() override { return "https://127.0.0.1/chart"; }
    int StartHttp(const std::string&, DoneFn done, ErrorFn) override
    {
        done_ = std::move(done);
        return 0;
    }
    bool FindProduct(const std::string&, Product& product) override
    {
        product.lastPrice = 20000;
        product.lastQuantity = 1;
        return true;
    }
    time_t Today() override { return kDailyBenchStart; }

  private:
    DoneFn& done_;
};

std::string DailyBenchAnswer()
{
    std::string body;
    body.reserve(kDailyBenchBars * 48);
    for (int32_t i = 0; i < kDailyBenchBars; ++i) {
        const int32_t close = 20000 + (i * 37) % 200 - 100;
        body += std::to_string(close - 5) + "," + std::to_string(close + 20) + "," +
                std::to_string(close - 20) + "," + std::to_string(close) + "," +
                std::to_string(100 + i % 50) + "," + std::to_string(kDailyBenchStart + 60 * i) + ",0,1\n";
    }
    return body;
}

struct DailyBench {
    TDailyChartPort::DoneFn done;
    TfrmDailyChart* window = nullptr;
    QImage picture{1400, 800, QImage::Format_RGB32};

    DailyBench()
    {
        EnsureDailyApp();
        window = new TfrmDailyChart(std::make_unique<BenchDailyPort>(done), nullptr);
        window->ChartWidget()->resize(picture.size());
        TDailySettings& s = window->Chart().Settings();
        s.ShowMa1 = s.ShowMa2 = s.ShowMa3 = s.ShowBb = s.ShowRsi = s.ShowMacd = s.ShowVolume = true;
        window->SetProduct("BENCH");
        done(DailyBenchAnswer());
        window->Chart().ApplyAndRefresh();
        Paint();
    }
    ~DailyBench() { delete window; }
    void Paint() { window->ChartWidget()->render(&picture); }
    int32_t LastBarTime() const { return window->Chart().Bars().back().time; }
    void Trade(int32_t time, int32_t price)
    {
        TTickerData trade{};
        trade.Time = time;
        trade.Price = price;
        trade.Qty = 1;
        std::memcpy(trade.ProdCode, "BENCH", 5);
        trade.TickerType = kDailyTradeNormal;
        window->AddTicker(trade);
        window->Poll();
    }
};

void DailyReport(benchmark::State& state, std::vector<double>& ms)
{
    std::sort(ms.begin(), ms.end());
    if (ms.empty())
        return;
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

template <class Step> void DailyMeasured(benchmark::State& state, Step step)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    DailyReport(state, ms);
}

// A trade inside the last bar at a new price: fold, recompute, fill, repaint.
void BM_DailyTradeOnLastBar(benchmark::State& state)
{
    DailyBench bench;
    int32_t price = 20000;
    DailyMeasured(state, [&] {
        price = price == 20000 ? 20001 : 20000;
        bench.Trade(bench.LastBarTime() + 30, price);
        bench.Paint();
    });
}
BENCHMARK(BM_DailyTradeOnLastBar)->Unit(benchmark::kMillisecond);

// A trade that opens the next bar each time (the bars grow by one a run).
void BM_DailyTradeOpensABar(benchmark::State& state)
{
    DailyBench bench;
    DailyMeasured(state, [&] {
        bench.Trade(bench.LastBarTime() + 60, 20002);
        bench.Paint();
    });
}
BENCHMARK(BM_DailyTradeOpensABar)->Unit(benchmark::kMillisecond);

void BM_DailyRepaint(benchmark::State& state)
{
    DailyBench bench;
    DailyMeasured(state, [&] { bench.Paint(); });
}
BENCHMARK(BM_DailyRepaint)->Unit(benchmark::kMillisecond);

} // namespace
