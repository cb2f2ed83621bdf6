#include "charts/Classicviews.h"

#include "charts/Classicdrawing.h"
#include "charts/Fmfunctions.h"
#include "ta/Fmdate.h"

#include <algorithm>
#include <cstdio>

namespace {

int32_t ChartsOf(const TClassicChartData& data, int32_t subwin)
{
    return subwin < data.graph.subwinCount ? data.graph.subwins[subwin].charts.count : 0;
}

void ClearDrawTags(TClassicChartData& data, int32_t subwin)
{
    std::fill(std::begin(data.shapeTags[subwin]), std::end(data.shapeTags[subwin]), 0);
    std::fill(std::begin(data.lineTags[subwin]), std::end(data.lineTags[subwin]), 0);
}

// Takes chart `index` of the sub-window off with its legend item and its
// chart-list entry, the later entries closing up.
void TakeChartOff(TClassicChartData& data, int32_t subwin, int32_t index, const TClassicChartGone& gone)
{
    int32_t(&row)[kClassicChartSlots] = data.settings.chartnum[subwin];
    const int32_t kind = index < kClassicChartSlots ? row[index] : 0;
    if (gone && kind > 0)
        gone(subwin, kind);
    if (index < kClassicChartSlots) {
        std::copy(row + index + 1, row + kClassicChartSlots, row + index);
        row[kClassicChartSlots - 1] = 0;
    }
    RemoveIndicatorChart(data, subwin, index);
}

// Local date and time of a Unix time as the graph's day number.
double KitDate(time_t time)
{
    char text[32];
    TimeToSlashText(time, text);
    return fmDateStrToDate(text, 0);
}

constexpr double kSecondsPerDay = 86400.0;

} // namespace

bool RemoveVolumeCharts(TClassicChartData& data, const TClassicChartGone& gone)
{
    bool removed = false;
    for (int32_t s = data.graph.subwinCount - 1; s >= 1; --s) {
        bool here = false;
        for (int32_t c = ChartsOf(data, s) - 1; c >= 0; --c)
            if (c < kClassicChartSlots && data.settings.chartnum[s][c] == kKindVolume) {
                TakeChartOff(data, s, c, gone);
                here = true;
            }
        if (here && ChartsOf(data, s) == 0)
            ClearDrawTags(data, s);
        removed = removed || here;
    }
    if (!removed)
        return false;
    for (int32_t s = data.graph.subwinCount - 1; s >= 1 && ChartsOf(data, s) == 0; --s) {
        ClearSubwinLegends(data, s);
        RemoveGraphSubwin(&data.graph, s);
    }
    return true;
}

void EmptySubwin(TClassicChartData& data, int32_t subwin, const TClassicChartGone& gone)
{
    if (subwin < 1 || subwin >= data.graph.subwinCount)
        return;
    fmSubwin& window = data.graph.subwins[subwin];
    for (int32_t i = window.lines.count - 1; i >= 0; --i)
        RemoveGraphLine(&data.graph, subwin, i);
    for (int32_t i = window.shapes.count - 1; i >= 0; --i)
        RemoveGraphShape(&data.graph, subwin, i);
    for (int32_t c = ChartsOf(data, subwin) - 1; c >= 0; --c)
        TakeChartOff(data, subwin, c, gone);
    ClearDrawTags(data, subwin);
    std::fill(std::begin(data.settings.chartnum[subwin]), std::end(data.settings.chartnum[subwin]), 0);
    ClearSubwinLegends(data, subwin);
    if (subwin == data.graph.subwinCount - 1)
        RemoveGraphSubwin(&data.graph, subwin);
}

std::string BarFileName(const std::string& code, time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    char day[40];
    std::snprintf(day, sizeof day, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return code + "_" + day + ".txt";
}

std::string BarFileText(const fmBars& bars, int32_t decimals)
{
    std::string text;
    for (int32_t i = 0; i < bars.size; ++i) {
        char date[40];
        fmFormatDate(bars.date.data[i], "yyyymmdd hhnnss", date);
        char line[256];
        std::snprintf(line, sizeof line, "%s; %.*f; %.*f; %.*f; %.*f; %.0f\r\n", date, decimals,
                      bars.open.data[i], decimals, bars.high.data[i], decimals, bars.low.data[i], decimals,
                      bars.close.data[i], bars.volume.data[i]);
        text += line;
    }
    return text;
}

int32_t DoneTradeMarkCode(char side, int64_t p, int64_t q)
{
    if (side == 'B')
        return p <= 0 ? 4 : p < q ? 5 : 1;
    if (p >= 0)
        return 8;
    return -p < q ? 10 : 2;
}

void MarkDoneTrades(fmArray& marks, const fmBars& bars, int32_t period,
                    const std::vector<TDoneTradeMark>& trades)
{
    if (marks.data == nullptr)
        return;
    std::fill(marks.data, marks.data + marks.max, 0.0);
    const int32_t n = std::min(bars.size, marks.max);
    marks.size = std::max(marks.size, n);
    const double span = period / kSecondsPerDay;
    std::vector<TDoneTradeMark> ordered = trades;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TDoneTradeMark& a, const TDoneTradeMark& b) { return a.time < b.time; });
    // Trades and bars both in time order: one walk over both.
    int32_t bar = 0;
    for (const TDoneTradeMark& trade : ordered) {
        const double when = KitDate(trade.time);
        while (bar + 1 < n && bars.date.data[bar + 1] <= when)
            ++bar;
        if (bar >= n || when < bars.date.data[bar] || when >= bars.date.data[bar] + span)
            continue;
        // The codes are arrow bits: two trades of one bar show both arrows.
        marks.data[bar] = static_cast<double>(static_cast<int32_t>(marks.data[bar]) |
                                              DoneTradeMarkCode(trade.side, trade.position, trade.quantity));
    }
}
