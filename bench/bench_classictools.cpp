// Pointer moves over a classic chart at its drawing limit: 3,000 one-minute
// bars in five sub-windows, each holding 50 drawn shapes and 50 lines. With
// the cross-hair on, every move asks the graph what lies under the pointer,
// takes the legend values of the new bar and paints the picture again with
// the cross-hair and the Fibonacci labels; p50 and p99 of that beside the
// repaint alone.
#include "bench/Percentile.h"
#include "charts/Classicchartkit.h"
#include "charts/Classictools.h"
#include "charts/Fmfunctions.h"
#include "platform/chart/Qtsurface.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

constexpr int kToolsBenchBars = 3000;

void EnsureToolsApp()
{
    static int argc = 1;
    static char name[] = "bench_classictools";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

struct ToolsBench {
    PortRecord port;
    bool repaintAsked = false;
    TClassicChart chart{std::make_unique<RecordingClassicPort>(port), {}};
    TClassicTools tools{chart, TClassicToolsView{.repaint = [this] { repaintAsked = true; }}};
    QImage picture{1400, 800, QImage::Format_RGB32};

    ToolsBench()
    {
        EnsureToolsApp();
        chart.SetProduct("HSIZ6");
        port.done.back()(ModelAnswer(kToolsBenchBars));
        for (const auto& [kind, subwin] :
             {std::pair{kKindMacd, 2}, std::pair{kKindRsi, 3}, std::pair{kKindObv, 4}})
            chart.AddIndicator(kind, subwin);
        chart.Resize(picture.width(), picture.height());
        Paint();
        fmGraph& g = chart.Data().graph;
        for (int32_t s = 0; s < g.subwinCount; ++s) {
            const fmChart& scale = g.subwins[s].charts.items[0];
            const double low = scale.minValue;
            const double step = (scale.maxValue - scale.minValue) / kClassicDrawMax;
            for (int32_t i = g.subwins[s].shapes.count; i < kClassicDrawMax; ++i) {
                AddGraphShape(&g, s, -1, 1 + i % 3, kToolsBenchBars - 200 + 3 * i, low + step * i,
                              kToolsBenchBars - 150 + 3 * i, low + step * (i + 1), kDrawNewColor, 1,
                              qm::kPenSolid);
                SetShapeTag(chart.Data(), s, i, kTagPlain);
            }
            for (int32_t i = g.subwins[s].lines.count; i < kClassicDrawMax; ++i) {
                AddGraphLine(&g, s, -1, low + step * i, kDrawNewColor, 1, qm::kPenSolid);
                SetLineTag(chart.Data(), s, i, kTagPlain);
            }
        }
        tools.CrossoverClick();
        Paint();
    }
    void Paint()
    {
        qm::QtImageSurface surface(picture);
        chart.Paint(surface);
        tools.PaintOverlay(surface);
        repaintAsked = false;
    }
};

template <class Step> void MeasuredToolsStep(benchmark::State& state, Step step)
{
    std::vector<int64_t> ns;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        ns.push_back(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                .count());
    }
    state.counters["p50_ms"] = Percentile(ns, 0.5) / 1e6;
    state.counters["p99_ms"] = Percentile(ns, 0.99) / 1e6;
}

// The pointer sweeps the plot, one bar further at each move, over every
// sub-window in turn; the move's repaint is part of the measurement.
void BM_ClassicPointerMoveAtTheDrawingLimit(benchmark::State& state)
{
    ToolsBench bench;
    const fmGraph& g = bench.chart.Data().graph;
    int32_t x = g.rcPlot.left + 1;
    int32_t y = g.rcPlot.top + 20;
    MeasuredToolsStep(state, [&] {
        x = x + 9 < g.rcPlot.right - 1 ? x + 9 : g.rcPlot.left + 1;
        y = y + 7 < g.rcPlot.bottom - 1 ? y + 7 : g.rcPlot.top + 20;
        bench.tools.MouseMove({.x = x, .y = y});
        if (bench.repaintAsked)
            bench.Paint();
    });
}
BENCHMARK(BM_ClassicPointerMoveAtTheDrawingLimit)->Unit(benchmark::kMillisecond);

void BM_ClassicRepaintAtTheDrawingLimit(benchmark::State& state)
{
    ToolsBench bench;
    MeasuredToolsStep(state, [&] { bench.Paint(); });
}
BENCHMARK(BM_ClassicRepaintAtTheDrawingLimit)->Unit(benchmark::kMillisecond);

} // namespace
