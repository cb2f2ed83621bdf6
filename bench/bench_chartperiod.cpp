// A period change on a chart of 20,000 bars (19,999 loaded): from the command (the period
// button's click) through the request, the answer of 20,000 bars in the
// chart service's text format, read into the chart with its price chart,
// volume and default indicators, to the repainted 1600 x 900 picture. Beside
// it the chart's first load of the same product. Each pass is timed on its
// own; p50 and p99 of the passes are the figures (goal: a period change
// within 500 ms at p99).
#include "charts/Chartwindowcommands.h"
#include "charts/Newvqchart.h"
#include "platform/chart/Qtsurface.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The chart holds 20,000 bars; an answer that fills it is cut to its newest
// 3,000, so the answer brings one bar fewer.
constexpr int32_t kCapacity = 20000;
constexpr int32_t kBars = kCapacity - 1;
constexpr int64_t kStart = 1765677600; // 2025-12-14 10:00 in Hong Kong

void EnsureApp()
{
    static int argc = 1;
    static char name[] = "bench_chartperiod";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// The chart service's answer: "<length>:0:2:5:" and one bar a line.
std::string BarAnswer(int32_t interval)
{
    std::string rest = "0:2:5:";
    rest.reserve(kBars * 48);
    double previous = 20000;
    for (int32_t i = 0; i < kBars; ++i) {
        const double close = 20000 + 80 * std::sin(i / 90.0) + 30 * std::sin(i / 7.0);
        const double high = std::max(previous, close) + 5;
        const double low = std::min(previous, close) - 5;
        rest += std::to_string(previous) + "," + std::to_string(high) + "," + std::to_string(low) + "," +
                std::to_string(close) + "," + std::to_string(100 + i % 500) + "," +
                std::to_string(kStart + static_cast<int64_t>(interval) * i) + ",0\n";
        previous = close;
    }
    size_t total = rest.size() + 2;
    while (std::to_string(total).size() + 1 + rest.size() != total)
        total = std::to_string(total).size() + 1 + rest.size();
    return std::to_string(total) + ":" + rest;
}

// The chart data service in the process: each request is answered on the
// next poll with the bars of the interval it asks for.
class ServicePort final : public TChartPort {
  public:
    std::string ChartDataUrl() override { return "https://127.0.0.1:1/chart"; }
    std::string SignQuery(const std::string& url) override { return url; }
    bool IsProductKnown(const std::string&) override { return true; }
    bool IsProductEnabled(const std::string&) override { return true; }
    bool ProductInfo(const std::string&, int32_t& decimals, int32_t& tick, int32_t& mode) override
    {
        decimals = 0;
        tick = 1;
        mode = -1;
        return true;
    }
    void Subscribe(const std::string&) override {}
    void Release(const std::string&) override {}
    int StartHttp(const std::string& url, DoneFn done, ErrorFn) override
    {
        const size_t at = url.find("second=");
        interval_ = at == std::string::npos ? 60 : std::atoi(url.c_str() + at + 7);
        done_ = std::move(done);
        return 0;
    }
    void AbortHttp() override { done_ = nullptr; }
    void DeliverHttp() override
    {
        if (!done_)
            return;
        DoneFn done = std::move(done_);
        done_ = nullptr;
        done(BarAnswer(interval_ > 0 ? interval_ : 60));
    }
    void QueuePopup(const std::string&, const std::string&) override {}
    int64_t NowMs() override { return 0; }

  private:
    DoneFn done_;
    int32_t interval_ = 60;
};

class Scene {
  public:
    Scene() : chart_(std::make_unique<ServicePort>(), kCapacity), image_(1600, 900, QImage::Format_RGB32)
    {
        chart_.Init();
        chart_.Resize(1600, 900);
    }
    // Polls the chart until the asked load has ended, then paints.
    bool LoadAndPaint(int32_t interval)
    {
        for (int i = 0; i < 100 && chart_.LoadState != ChartLoadState::Idle; ++i)
            chart_.Poll();
        qm::QtImageSurface dc(image_);
        chart_.Paint(&dc);
        return chart_.Interval == interval && chart_.Graph->BarCount() == kBars;
    }
    TNewVQChart chart_;
    QImage image_;
};

void ReportPercentiles(benchmark::State& state, std::vector<double>& ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_FirstLoad20000Bars(benchmark::State& state)
{
    EnsureApp();
    std::vector<double> ms;
    for (auto _ : state) {
        Scene scene;
        const auto start = std::chrono::steady_clock::now();
        scene.chart_.LoadProduct("HSIZ6", false, true);
        if (!scene.LoadAndPaint(60))
            state.SkipWithError("the first load did not end with its bars");
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    ReportPercentiles(state, ms);
}
BENCHMARK(BM_FirstLoad20000Bars)->Unit(benchmark::kMillisecond)->Iterations(30);

// The period buttons alternate 1 and 5 minutes: each pass is one click to
// the repainted chart.
void BM_PeriodChange20000Bars(benchmark::State& state)
{
    EnsureApp();
    Scene scene;
    scene.chart_.LoadProduct("HSIZ6", false, true);
    if (!scene.LoadAndPaint(60)) {
        state.SkipWithError("the first load did not end with its bars");
        return;
    }
    int32_t lastBarPeriod = 60;
    std::vector<double> ms;
    for (auto _ : state) {
        const int32_t next = scene.chart_.Interval == 60 ? 300 : 60;
        const auto start = std::chrono::steady_clock::now();
        RunPeriodCommand(&scene.chart_, {.seconds = next}, lastBarPeriod, nullptr);
        if (!scene.LoadAndPaint(next))
            state.SkipWithError("the period change did not end with its bars");
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    ReportPercentiles(state, ms);
}
BENCHMARK(BM_PeriodChange20000Bars)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace
