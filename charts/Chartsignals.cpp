// The charts of user plug-ins: their output lines, each in a work array of
// its own, and the trade-signal chart of the price sub-window, whose values
// live in the last scratch array so that a rebuild draws them again.
#include "charts/Newvqchartgraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The signal colours of a rebuilt trade-signal chart: buy, sell, second arrows.
constexpr int32_t kRebuiltSignalColors[3] = {0x000080, 0x008000, 0x00FFFF};

const fmBars kLineWithoutBars{};

// Copies a plug-in's values into the array, as many as the array holds
// and zeros after them. The painter turns values into pixel rows and
// signals into whole numbers: a value that is no number (a plug-in's
// division by zero), and a signal beyond the whole numbers, reads as 0.
void CopyPluginValues(std::span<const double> values, size_t count, fmArray& out, bool signal)
{
    constexpr double kLimit = 2147483647.0;
    for (size_t i = 0; i < count; ++i) {
        const double v = values[i];
        out.data[i] = std::isfinite(v) && (!signal || std::fabs(v) <= kLimit) ? v : 0.0;
    }
    std::fill(out.data + count, out.data + out.max, 0.0);
}

} // namespace

int TNewVQChartGraph::AddUserDefineChart(int32_t arrayNum, int32_t subwin, int32_t position, int32_t color,
                                         std::span<const double> values, int32_t firstValid, int32_t output)
{
    // The library would make every sub-window up to the one named, without
    // slots for those between: a plug-in's sub-window beyond the last is
    // the next new one.
    if (!BaseChartAdded || subwin < 0)
        return -1;
    subwin = std::min(subwin, Graph.subwinCount);
    if (subwin >= kMaxSubwins || (position >= 0 && subwin >= Graph.subwinCount))
        return -1;
    const int32_t taken = TakeWorkArray(arrayNum);
    if (taken < 0) {
        fmErrMessageBox(fmErrInvalidParm, "Error in AddUserDefineChart: no free work array");
        return -1;
    }
    Slot* slot = position < 0 ? SlotOf(subwin) : nullptr;
    if (position < 0 && (!slot || slot->charts.size() >= kSlotListCapacity)) {
        ReturnWorkArray(taken);
        return -1;
    }
    fmArray& out = workArrays_[taken];
    const size_t count = std::min(values.size(), static_cast<size_t>(out.max));
    CopyPluginValues(values, count, out, false);
    out.size = static_cast<int32_t>(count);
    out.firstValid = std::clamp(firstValid, 0, out.size);
    int32_t rc = fmGraphChartAdd(&Graph, subwin, position, 0, 1, 1, 0, 0, 0, &out, &kLineWithoutBars,
                                 fmStyleLine, color, color, color, 1, 0, 0);
    if (rc != 0) {
        if (position < 0)
            ReturnWorkArray(taken);
        fmErrMessageBox(rc, "Error in fmGraphChartAdd UserDefine Chart");
        return rc;
    }
    Graph.subwins[subwin].showTitle = 1;
    const int32_t chart = position < 0 ? Graph.subwins[subwin].charts.count - 1 : position;
    fmGraphChartSetPrecision(&Graph, subwin, chart, Decimals + 1, 0);
    if (position >= 0)
        return 0;
    SetYGrid(Grid.yWeight, Grid.yColor, Grid.yPattern);
    TVQChartData record{};
    record.ChartNo = chart;
    std::snprintf(record.ChartName, sizeof record.ChartName, "UserDefined_%d", output);
    record.ChartPeriod = output;
    record.ChartType = kIndUserDefined;
    record.Color1 = record.Color2 = record.Color3 = color;
    record.ArrayNum = taken;
    record.Weight = 1;
    slot->charts.push_back(record);
    return 0;
}

int TNewVQChartGraph::AddUserDefineCharts(int32_t count, std::span<const int32_t> subwins,
                                          std::span<const int32_t> colors, std::span<const double> blocks,
                                          int32_t barCount, int32_t firstValid)
{
    const size_t values = static_cast<size_t>(std::clamp(barCount, 0, kBarArrayBlock));
    int rc = 0;
    for (int32_t i = 0; i < count && size_t(i) < subwins.size() && size_t(i) < colors.size(); ++i) {
        const size_t start = size_t(i) * kBarArrayBlock;
        if (start + values > blocks.size())
            break;
        rc = AddUserDefineChart(-1, subwins[size_t(i)], -1, colors[size_t(i)], blocks.subspan(start, values),
                                firstValid, i);
    }
    return rc;
}

int TNewVQChartGraph::AddTradeChart(int32_t chart, std::span<const double> tradeSignals, int32_t color1,
                                    int32_t color2, int32_t color3)
{
    if (!BaseChartAdded || Graph.subwinCount < 1)
        return -1;
    Slot* slot = SlotOf(0);
    if (!slot)
        return -1;
    if (chart < 0 && slot->charts.size() >= kSlotListCapacity)
        return -1;
    if (chart >= 0) {
        const TVQChartData* record = FindChartData(0, chart);
        if (!record || record->ChartType != kIndTradeSignal)
            return -1;
    }
    fmArray& values = scratch_[kSignalScratch];
    const size_t count = std::min(
        {tradeSignals.size(), static_cast<size_t>(std::max(Bars.size, 0)), static_cast<size_t>(values.max)});
    CopyPluginValues(tradeSignals, count, values, true);
    values.firstValid = 0;
    values.size = Bars.size;
    // Arrows own no scale: they stand at their bars on the price scale.
    const int32_t rc = fmGraphChartAdd(&Graph, 0, chart, 0, 1, 1, 0, 0, 0, &values, &Bars, fmStyleSignal,
                                       color1, color2, color3, 1, 0, 0);
    if (rc != 0) {
        fmErrMessageBox(rc, "Error in AddTradeChart");
        return rc;
    }
    if (chart >= 0) {
        TradeSignalChart = chart;
        return 0;
    }
    TradeSignalChart = Graph.subwins[0].charts.count - 1;
    TVQChartData record{};
    record.ChartNo = TradeSignalChart;
    std::snprintf(record.ChartName, sizeof record.ChartName, "TradeSignal");
    record.ChartPeriod = -1;
    record.ChartType = kIndTradeSignal;
    record.Color1 = color1;
    record.Color2 = color2;
    record.Color3 = color3;
    record.ArrayNum = -1;
    record.Weight = 1;
    slot->charts.push_back(record);
    return 0;
}

int TNewVQChartGraph::AddTradeChartByNo(int32_t chart)
{
    fmArray& values = scratch_[kSignalScratch];
    values.firstValid = 0;
    values.size = Bars.size;
    const int32_t rc =
        fmGraphChartAdd(&Graph, 0, chart, 0, 1, 1, 0, 0, 0, &values, &Bars, fmStyleSignal,
                        kRebuiltSignalColors[0], kRebuiltSignalColors[1], kRebuiltSignalColors[2], 1, 0, 0);
    if (rc != 0)
        fmErrMessageBox(rc, "Error in AddTradeChartByNo");
    return rc;
}
