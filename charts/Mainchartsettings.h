// What the settings dialog shows and applies for the main chart, without
// its widgets: the price chart's style, colours and line on one page, the
// bar interval on a second and the chart's background, grid lines, look
// and unique-number caption on a third. Only the page showing at Confirm is
// applied.
#pragma once

#include "core/Langtext.h"

#include <cstdint>
#include <string_view>

class TNewVQChart;

enum class TMainChartPage { Chart, Period, Property };

struct TMainChartSettings {
    // Page "Chart": 0 when the chart's style is none of the listed ones.
    int32_t style = 0;
    int32_t up = 0, down = 0, outline = 0;
    int32_t width = 1, penStyle = 0;
    // Page "Period": a number of seconds or of minutes.
    int32_t number = 0;
    bool seconds = false;
    // Page "Property": one colour, pen style and width for both grids.
    int32_t background = 0;
    int32_t gridColor = 0, gridPenStyle = 0, gridWidth = 1;
    bool xGrid = false, yGrid = false;
    bool flat = true;
    bool showUniqueNo = false;
};

// The styles of the page's list, in its order (candles, line, bars), and
// the text of each (txt::NoText for another style).
inline constexpr int32_t kMainChartStyleCount = 3;
int32_t MainChartStyleOfItem(int32_t item);
TextId MainChartStyleText(int32_t style);

// The pages as the chart stands now.
TMainChartSettings ReadMainChartSettings(const TNewVQChart& chart);

// The number typed on the page "Period": its leading digits, 0 without.
int32_t LeadingNumber(std::string_view text);

// Applies `page` and the unique-number choice; false with nothing applied
// when the period is outside 1..60.
bool ApplyMainChartSettings(TNewVQChart& chart, TMainChartPage page, const TMainChartSettings& settings);
