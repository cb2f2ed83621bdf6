// Painting a chart window's graph: 50,000 one-minute bars with volume and
// three indicator lines on a 1600 x 900 picture at one bar per pixel (the
// smallest bar spacing), a full paint and a repaint after one new bar. The
// goal is a full paint within one frame (16 ms).
#include "platform/chart/Qtsurface.h"
#include "ta/Fmgraph.h"
#include "ta/Graphfixture.h"

#include <QtGui/QGuiApplication>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

constexpr int32_t kBars = 50000;

void EnsureApp()
{
    static int argc = 1;
    static char name[] = "bench_chartpaint";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// A simple moving average of the closes, written here so the benchmark
// measures painting only.
void Average(const fmBars& bars, int32_t period, fmArray& out)
{
    double sum = 0;
    for (int32_t i = 0; i < bars.size; ++i) {
        sum += bars.close.data[i];
        if (i >= period)
            sum -= bars.close.data[i - period];
        out.data[i] = i + 1 >= period ? sum / period : 0.0;
    }
    out.firstValid = period - 1;
}

class ChartScene {
  public:
    ChartScene() : bars_(kBars + 1)
    {
        bars_.FillWave(45293.0 + 9.5 / 24, 1.0 / 1440);
        for (int32_t i = 0; i < 3; ++i) {
            lines_[i] = std::make_unique<qm::testing::TestArray>(kBars + 1);
            Average(bars_.bars, 5 + 15 * i, lines_[i]->array);
        }
        fmGraph& g = graph_.graph;
        g.axisFlags = 3;
        g.barSpacing = 1;
        g.dayDividers = 1;
        SetCount(kBars);
        graph_.Sub(1).heightWeight = 30;
    }

    // Shows the first `n` bars, following the newest.
    void SetCount(int32_t n)
    {
        fmGraph& g = graph_.graph;
        fmBars view = bars_.bars;
        view.size = n;
        for (fmArray* s = &view.date; s <= &view.extra; ++s)
            s->size = n;
        fmGraphChartAdd(&g, 0, 0, 0, 1, 1, 0, 0, 0, &view.date, &view, fmStyleCandle, 0x00A000, 0x0000D0, 0,
                        1, 0, 0);
        const int32_t colours[] = {0xC06000, 0x008080, 0x800080};
        for (int32_t i = 0; i < 3; ++i) {
            fmArray line = lines_[i]->array;
            line.size = n;
            fmGraphChartAdd(&g, 0, 1 + i, 0, 1, 1, 0, 0, 0, &line, &view, fmStyleLine, colours[i], colours[i],
                            0, 1, 0, 0);
        }
        fmGraphChartAdd(&g, 1, 0, 0, 0, 1, 0, 0, 0, &view.volume, &view, fmStyleHistogram, 0x00A000, 0x0000D0,
                        0, 1, 0xFFFF, 0);
        g.lastBar = n - 1;
    }
    fmGraph& Graph() { return graph_.graph; }

  private:
    qm::testing::TestBars bars_;
    std::array<std::unique_ptr<qm::testing::TestArray>, 3> lines_;
    qm::testing::TestGraph graph_;
};

QImage Picture()
{
    QImage image(1600, 900, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

void BM_FullPaint(benchmark::State& state)
{
    EnsureApp();
    ChartScene scene;
    QImage image = Picture();
    for (auto _ : state) {
        qm::QtImageSurface dc(image);
        fmGraphPaint(&scene.Graph(), &dc);
    }
    state.counters["firstBar"] = scene.Graph().firstBar;
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMillisecond);

void BM_RepaintAfterNewBar(benchmark::State& state)
{
    EnsureApp();
    ChartScene scene;
    QImage image = Picture();
    int32_t n = kBars;
    for (auto _ : state) {
        n = n == kBars ? kBars + 1 : kBars;
        scene.SetCount(n);
        qm::QtImageSurface dc(image);
        fmGraphPaint(&scene.Graph(), &dc);
    }
}
BENCHMARK(BM_RepaintAfterNewBar)->Unit(benchmark::kMillisecond);

} // namespace
