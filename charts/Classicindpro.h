// The classic chart's indicator dialog at work on one chart: where a new
// indicator goes, what each kind's pages show of the chart's settings, the
// line styles the colour page edits at once, the defaults, and OK, which adds
// or re-adds an indicator, restyles the main chart or picks a period. The
// window (charts/ui) shows the boxes; everything here is the chart's.
#pragma once

#include "charts/Classicchart.h"

#include <cstdint>
#include <string>
#include <vector>

// What a use of the dialog was opened for.
enum class TIndRequest { None, Indicator, MainChart, Period, UserIndicator };

// One line of a kind's line list: where its colour, pen style and width are
// kept; null where the kind keeps none (Volume's style, MACD's third line).
struct TIndLineStyle {
    int32_t* color = nullptr;
    int32_t* type = nullptr;
    int32_t* width = nullptr;
};

std::vector<std::string> IndicatorLineNames(int32_t kind);
TIndLineStyle IndicatorLineStyle(TClassicSettings& settings, int32_t kind, int32_t subwin, int32_t line);
// How many period boxes a kind's page has (0 for Volume and OBV), and the
// texts (Bollinger's deviation; SAR's step and maximum).
int32_t IndicatorPeriodBoxes(int32_t kind);
int32_t IndicatorTextBoxes(int32_t kind);

// The sub-window a new indicator goes to: the main window for the averages,
// Bollinger and SAR; otherwise a new sub-window while there is room, else
// the first of sub-windows 1 to 4 without a chart, else 1.
int32_t NewIndicatorTarget(const TClassicChartData& data, int32_t kind);
// The target box's entry as a sub-window: at most the next new one.
int32_t TargetOfEntry(const TClassicChartData& data, int32_t entry);

// The period box: the number and unit a period shows, and the period the
// box and unit choose (seconds up to 60, minutes up to 60; 0 ticks).
int32_t ShownPeriod(int32_t period);
bool PeriodInMinutes(int32_t period);
int32_t ChosenPeriod(int32_t number, bool minutes);

// A kind's property page as its boxes show it.
struct TIndPageValues {
    int32_t period[5] = {};
    int32_t price = 3; // 0 open .. 4 volume
    std::string text[2];
};
TIndPageValues ReadIndicatorPage(const TClassicSettings& settings, int32_t kind, int32_t subwin);
// The default button: the page's boxes as they start, while the kind's pen
// styles, widths and price item in the sub-window are reset at once.
TIndPageValues ResetIndicatorDefaults(TClassicSettings& settings, int32_t kind, int32_t subwin);

// OK of an indicator use. Every text is read before anything is stored; one
// that does not parse gives its message and changes nothing. Then the page
// is stored into the target's settings and the indicator is added when the
// target does not show the kind yet, or, when `editing`, the selected
// chart's indicator is taken off first and added again with the new values.
std::string ApplyIndicatorOk(TClassicChart& chart, int32_t kind, int32_t target, const TIndPageValues& page,
                             bool editing, int32_t selSubwin, int32_t selIndex);

// The main chart's pages.
struct TMainChartValues {
    int32_t style = 0; // the style box: 0 candlestick, 1 bars, 2 line
    bool styleEnabled = true;
    int32_t up = 0;
    int32_t down = 0;
    int32_t outline = 0;
    bool outlineEnabled = true;
    int32_t lineType = 0;
    bool lineTypeEnabled = false;
    int32_t lineWidth = 0; // width - 1
    int32_t background = 0;
    bool flat = false;
    bool xGrid = false;
    bool yGrid = false;
    int32_t gridType = 0;
    int32_t gridWidth = 0; // width - 1
    int32_t gridColor = 0;
    int32_t periodNumber = 0;
    bool minutes = true;
};
TMainChartValues ReadMainChart(const TClassicSettings& settings);
// A change of the style box shows that style's colours and line.
void ShowMainChartStyle(const TClassicSettings& settings, int32_t style, TMainChartValues& values);
// The default button: the look starts over and the price widths are 1 at once.
void ResetMainChartDefaults(TClassicSettings& settings, TMainChartValues& values, int32_t windowColor,
                            int32_t greyTextColor);
// Stores the look into the settings, the graph and the price chart (the
// period is the window's to change).
void ApplyMainChart(TClassicChart& chart, const TMainChartValues& values);
