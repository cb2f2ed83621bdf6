// A bar file as the chart window's import reads it, and the chart that then
// shows it: any bytes as the file, read into a bar set, handed to a chart in
// the default layout (the price chart with its averages, volume, MACD) and
// painted. What is read must be usable as it stands: no more bars than
// lines, every number finite, the set's first and last dates those of its
// first and last bar.
//
// Working out and painting the default layout's indicators takes some ten
// times as long as reading a small file, so the chart takes one input in
// eight (those whose length is a multiple of eight) and the reader every
// input: the time goes to the reader's cases, and the chart still meets
// every kind of bar set the reader makes. The seeds are small files, one
// case of the reader each (line ends, separators, numbers and dates that
// read 0, a line cut at its limit, a short line that ends the bars), so
// that the inputs made from them stay small too.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "charts/Barfile.h"
#include "charts/Chartgraphkit.h"
#include "charts/Chartportkit.h"
#include "charts/Newvqchart.h"
#include "fuzz/Fuzzkit.h"
#include "ta/Recsurface.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The chart window's chart with a product on screen: its base chart and
// default indicators over bars of its own.
TNewVQChart& Chart()
{
    static TNewVQChart* const chart = [] {
        auto* made = new TNewVQChart(std::make_unique<qm::test::NoChartPort>());
        made->Init();
        qm::test::FillDefaultChart(*made->Graph);
        made->Resize(800, 600);
        return made;
    }();
    return *chart;
}

double InfoDate(const fmBars& bars, int slot)
{
    double date = 0;
    std::memcpy(&date, &bars.infoValues[slot], sizeof date);
    return date;
}

void CheckBars(const fmBars& bars, const uint8_t* data, size_t size)
{
    // A bar needs a line, and a line a line end unless it is the last.
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n' || data[i] == '\r';
    Check(bars.size >= 0 && static_cast<size_t>(bars.size) <= lines);
    for (int32_t i = 0; i < bars.size; ++i)
        for (const fmArray* series :
             {&bars.date, &bars.open, &bars.high, &bars.low, &bars.close, &bars.volume})
            Check(std::isfinite(series->data[i]));
    Check(InfoDate(bars, 0) == (bars.size > 0 ? bars.date.data[0] : 0));
    Check(InfoDate(bars, 2) == (bars.size > 0 ? bars.date.data[bars.size - 1] : 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = qm::fuzz::FuzzHome("barfile") + "/bars.txt";
    static TNewVQChart& chart = Chart();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Check(file.good());
    }
    fmBars bars{};
    std::string error;
    Check(ReadBarFile(path, bars, error) == 0);
    CheckBars(bars, data, size);
    if (size % 8 == 0) {
        chart.SetBars(bars);
        qm::RecordingSurface surface(800, 600);
        chart.Paint(&surface);
    }
    fmFreeBars(&bars);
    return 0;
}
