// The chart engine with 50,000 one-minute bars and five indicators on a
// 1600 x 900 picture: a live price merged into the last bar and repainted
// (goal: one frame, 16 ms), a live price that starts a new bar (every chart
// re-added), and one zoom step with its repaint (goal: 50 ms).
#include "charts/Newvqchart.h"
#include "platform/chart/Qtsurface.h"

#include <QtGui/QGuiApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// One-minute bars, so the history spans 50,000 minutes, about 34.7 days without gaps.
constexpr int32_t kBars = 50000;
constexpr time_t kStart = 1765677600; // 2025-12-14 10:00 in Hong Kong

void EnsureApp()
{
    // The argument count and list are static because Qt keeps a reference to them for as long as
    // the application object lives.
    static int argc = 1;
    static char name[] = "bench_chartengine";
    static char* argv[] = {name, nullptr};
    // The last argument 0 keeps a platform already set in the environment. The call has to come
    // before the application is built, since Qt picks its platform plugin there.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// A port with nothing behind it: the bars are put in directly.
class NoPort final : public TChartPort {
  public:
    std::string ChartDataUrl() override { return ""; }
    std::string SignQuery(const std::string& url) override { return url; }
    bool IsProductKnown(const std::string&) override { return true; }
    bool IsProductEnabled(const std::string&) override { return true; }
    bool ProductInfo(const std::string&, int32_t&, int32_t&, int32_t&) override { return true; }
    void Subscribe(const std::string&) override {}
    void Release(const std::string&) override {}
    int StartHttp(const std::string&, DoneFn, ErrorFn) override { return -1; }
    void AbortHttp() override {}
    void DeliverHttp() override {}
    void QueuePopup(const std::string&, const std::string&) override {}
    int64_t NowMs() override { return 0; }
};

class Scene {
  public:
    // The 2,000 bars of room beyond the history are for the benchmark that adds a bar on each
    // pass.
    Scene() : chart_(std::make_unique<NoPort>(), kBars + 2000), image_(1600, 900, QImage::Format_RGB32)
    {
        // 3780 dots per metre is 96 dots per inch (3780 x 0.0254 = 96.01).
        image_.setDotsPerMeterX(3780);
        image_.setDotsPerMeterY(3780);
        chart_.Init();
        TNewVQChartGraph& g = *chart_.Graph;
        double prev = 100;
        for (int32_t i = 0; i < kBars; ++i) {
            // A slow wave of about 565 bars and a fast one of about 44 keep the close between 89
            // and 111, the same on every run.
            const double close = 100 + 8 * std::sin(i / 90.0) + 3 * std::sin(i / 7.0);
            // Each bar opens at the previous close, so high and low are taken around both. Bar 0
            // has open and close 100, high 100.5, low 99.5 and volume 1000.
            g.SetBar(i, prev, std::max(prev, close) + 0.5, std::min(prev, close) - 0.5, close, 1000 + i % 500,
                     ChartTimeToDate(kStart + 60 * i), 0);
            prev = close;
        }
        g.ResizeBars(kBars);
        g.DefaultIndicatorsPending = false;
        g.AddBaseChart(2, 1);
        g.AddVolumeChart(1, -1, 0xFF0000);
        g.AddIndicator({kIndSMA, 1, 10, 0, 0, 0, 0x000080}, 0);
        g.AddIndicator({kIndEMA, 1, 30, 0, 0, 0, 0xBA55D3}, 0);
        g.AddIndicator({kIndBollinger, 1, 20, 0, 0, 2.0, 0x008080}, 0);
        g.AddIndicator({kIndRSI, 1, 14, 0, 0, 0, 0x008000}, 2);
        g.AddIndicator({kIndMACD, 2, 12, 26, 9, 0, 0x000080}, 3);
        g.Graph.barSpacing = 4;
        // The newest bar has index kBars - 1, so this right edge leaves empty space after it.
        g.Graph.lastBar = kBars + kRightMarginBars;
        g.SetSize(1600, 900);
        chart_.ProdCode = "HSIZ5";
        chart_.Decimals = 2;
        // The start of the last bar's minute. The benchmarks build their ticker times from it, so
        // it has to agree with the times given to SetBar.
        lastTime_ = kStart + 60LL * (kBars - 1);
    }

    void Paint()
    {
        qm::QtImageSurface dc(image_);
        chart_.Paint(&dc);
    }

    TNewVQChart chart_;
    QImage image_;
    time_t lastTime_ = 0;
};

void BM_LivePriceMergeAndRepaint(benchmark::State& state)
{
    EnsureApp();
    Scene scene;
    int32_t i = 0;
    for (auto _ : state) {
        // Steps through 100.0 to 100.6 and starts again, so two passes in a row never bring the
        // same price.
        const double price = 100 + (i++ % 7) * 0.1;
        // 30 seconds into the last bar's minute, and lastTime_ stays put, so the history does not
        // grow however many passes are run.
        scene.chart_.AddTicker(scene.lastTime_ + 30, "HSIZ5", price, price, price, price, 1, 1);
        scene.Paint();
    }
}
BENCHMARK(BM_LivePriceMergeAndRepaint)->Unit(benchmark::kMillisecond);

void BM_LivePriceNewBarAndRepaint(benchmark::State& state)
{
    EnsureApp();
    Scene scene;
    for (auto _ : state) {
        // Moved on before the call, so each ticker falls exactly on the start of the next minute.
        scene.lastTime_ += 60;
        scene.chart_.AddTicker(scene.lastTime_, "HSIZ5", 100, 100, 100, 100, 1, 1);
        scene.Paint();
    }
}
// The count is fixed because every pass uses up a bar of the chart's room: 500 passes stay well
// inside the spare 2,000.
BENCHMARK(BM_LivePriceNewBarAndRepaint)->Unit(benchmark::kMillisecond)->Iterations(500);

void BM_ZoomStepAndRepaint(benchmark::State& state)
{
    EnsureApp();
    Scene scene;
    bool in = true;
    for (auto _ : state) {
        TNewVQChartGraph& g = *scene.chart_.Graph;
        // The direction turns only at the ends and holds in between. From spacing 4 the chart
        // zooms in until 12 or more, then out until 1 or less, so the passes cover the whole range
        // both ways.
        if (g.Graph.barSpacing >= 12)
            in = false;
        else if (g.Graph.barSpacing <= 1)
            in = true;
        in ? scene.chart_.ZoomIn() : scene.chart_.ZoomOut();
        scene.Paint();
    }
}
BENCHMARK(BM_ZoomStepAndRepaint)->Unit(benchmark::kMillisecond);

} // namespace
