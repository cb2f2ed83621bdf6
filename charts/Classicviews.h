// The classic chart's view commands on its graph data: the volume charts
// taken off (the caller adds one back through the chart when none was
// there), a sub-window emptied, the bars as lines of a text file, and the
// done-trade marks of the user's trades at their bars.
#pragma once

#include "charts/Classicindicators.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// Told of every indicator chart before it goes, so that the window's DDE
// list drops its line.
using TClassicChartGone = std::function<void(int32_t subwin, int32_t kind)>;

// Takes every volume chart of sub-windows 1 and up off, with its legend item
// and chart-list entry; a sub-window left without charts loses its drawing
// tags, and the empty sub-windows at the end go (never sub-window 0). False
// when there was none.
bool RemoveVolumeCharts(TClassicChartData& data, const TClassicChartGone& gone);
// Removes the lines, shapes and charts of the sub-window, last first, and
// clears its legend; the last sub-window goes too, a middle one stays empty.
// Nothing for sub-window 0 or one that does not exist.
void EmptySubwin(TClassicChartData& data, int32_t subwin, const TClassicChartGone& gone);

// "<code>_<yyyymmdd>.txt" for the day of `now` (local time).
std::string BarFileName(const std::string& code, time_t now);
// One line per bar: "yyyymmdd hhnnss; open; high; low; close; volume" with
// `decimals` decimals for the prices and none for the volume, each ended by
// CR LF.
std::string BarFileText(const fmBars& bars, int32_t decimals);

// The mark of a done trade: side 'B' or 'S', `position` the account's net
// position in the product after the trade, `quantity` the trade's.
int32_t DoneTradeMarkCode(char side, int64_t position, int64_t quantity);
struct TDoneTradeMark {
    time_t time = 0; // when the trade was done
    char side = 0;
    int64_t position = 0;
    int64_t quantity = 0;
};
// Clears the marks, then marks each trade at the bar whose period holds it
// (a bar of date d and `period` seconds holds the times from d up to
// d + period), its code joined to the codes already there. A trade outside
// every bar's period is skipped.
void MarkDoneTrades(fmArray& marks, const fmBars& bars, int32_t period,
                    const std::vector<TDoneTradeMark>& trades);
