// The candlestick search's marks on a classic chart: the found bars marked
// with dashed green lines (tag 7), the one bar chosen in the report with a
// dark blue line (tag 8) brought to the middle of the view.
#pragma once

#include "charts/Classicchart.h"

#include <cstdint>
#include <vector>

// Places (or moves) the chosen-bar mark at `bar` and centres the view on it.
void PlaceSelMark(TClassicChartData& data, int32_t bar);
// Marks every found bar; false when there is none.
bool MarkAllFound(TClassicChartData& data, const std::vector<int32_t>& bars);
// Takes the found-bar marks (when `found`) and the chosen-bar mark away.
void RemoveCandleMarks(TClassicChartData& data, bool found);
// The report row's hint: "O:.. H:.. L:.. C:.. V:.." of the bar, integer parts.
std::string CandleBarHint(const fmBars& bars, int32_t bar);
