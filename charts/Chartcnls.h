// The candlestick pattern search of the chart windows: the patterns the
// search dialog lists, the search over a chart's bars, and the time text of
// a found bar in the dialog's report.
#pragma once

#include "core/Langtext.h"
#include "ta/Fmarray.h"

#include <cstdint>
#include <string>
#include <vector>

// List items: 0 is "None", 1 .. kCnlsPatternCount the patterns.
constexpr int32_t kCnlsPatternCount = 42;

// The text of list item `item` (1 .. 42); txt::None ("None") for item 0 and
// any index outside the list.
TextId CnlsPatternTextId(int32_t item);
// The library name of list item `item` ("fm" and the English list text);
// empty for "None" and any index outside the list.
std::string CnlsPatternName(int32_t item);

// The bars, from the first to the second last, where the named pattern ends:
// the last bar is never tested, since live trades are still forming it. A
// failure of the library is reported through fmErrMessageBox; the bars found
// before it are still returned.
std::vector<int32_t> FindCandlePattern(const fmBars& bars, const std::string& name);

// "year-month-day-hour:minute:second" without leading zeros, as the report
// shows a found bar's time.
std::string CnlsBarTime(double date);
