// One full paint of a 100 x 30 grid whose every cell has colours of its own,
// offscreen. Reports the time of a paint and how often the grid asked for a
// cell's style per painted cell (1 when the style is worked out once per
// cell and paint, not once per colour and font).
//
// Needs the GUI: it builds only in a bench configuration with QM_GUI on,
//   cmake -S . -B build/bench-gui -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQM_TESTS=OFF -DQM_GUI=ON -DQM_BENCH=ON
//   cmake --build build/bench-gui --target bench_gridpaint
//   QT_QPA_PLATFORM=offscreen build/bench-gui/bench/bench_gridpaint
#include "platform/gui/Grid.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100;
constexpr int kCols = 30;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_gridpaint";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

void BM_PaintGridWithCellColours(benchmark::State& state)
{
    App();
    qm::gui::Grid grid;
    grid.SetColCount(kCols);
    grid.SetRowCount(kRows + 1);
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    for (int row = 0; row <= kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            grid.SetCell(col, row, QString::number(row * 1000 + col));
    int64_t styleCalls = 0;
    grid.OnGetCellColor = [&styleCalls](int col, int row, qm::gui::CellStyle& style) {
        ++styleCalls;
        style.fontColor = (row * 7 + col) % 2 ? 0x0000FF : 0xFF0000;
        style.background = (row + col) % 3 ? 0xFFFFFF : 0xE0E0E0;
    };
    for (int col = 0; col < kCols; ++col)
        grid.SetColWidth(col, 60);
    for (int row = 0; row <= kRows; ++row)
        grid.SetRowHeight(row, 18);
    grid.resize(kCols * 60 + 40, (kRows + 1) * 18 + 40);
    grid.show();
    QApplication::processEvents();
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    styleCalls = 0;
    for (auto _ : state) {
        grid.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    const double cells = double(kRows + 1) * kCols * double(state.iterations());
    state.counters["style_calls_per_cell"] = double(styleCalls) / cells;
}
BENCHMARK(BM_PaintGridWithCellColours)->Unit(benchmark::kMillisecond);

} // namespace
