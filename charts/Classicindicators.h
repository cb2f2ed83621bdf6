// The classic chart's graph data and its indicator set: the bar set, the
// graph, the output arrays of every indicator kind per sub-window, the
// legend (the caption line of each sub-window with one item per indicator
// chart) and the functions that build, recompute and remove indicators from
// the master list `chartnum` of the settings.
//
// Output arrays of sub-window s are numbered 0-36: SMA 0-4, WMA 5-9, EMA
// 10-14, RSI 15, DI+ 16, DI- 17, ADX 18, Bollinger 19-21, OBV 22, MACD 23,
// DEA 24, difference 25, K 26, D 27, J 28, price ROC 29, range 30, CCI 31,
// Williams %R 32, DPO 33, DX 34, SAR 35 and its second output 36. Volume
// charts show the bar set's volume series.
#pragma once

#include "charts/Classicsettings.h"
#include "ta/Fmarray.h"
#include "ta/Fmgraph.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int kClassicOutputArrays = 37;
// Items one sub-window's legend line holds; an indicator whose items do
// not fit is refused.
constexpr int kClassicLegendMax = 29;
// Drawn shapes and lines one sub-window holds; a drawing that would pass
// either is refused.
constexpr int32_t kClassicDrawMax = 50;
// User-defined signal lines a chart can show.
constexpr int32_t kClassicUdfLines = 5;

struct TLegendItem {
    int32_t chart = -1; // the chart of its sub-window it names
    int32_t color = 0;
    std::string text;
    double value = 0;
    int32_t udfSlot = -1; // the user-defined line it names, or -1
};

// A user-defined signal's line: one value per bar, written by its script,
// drawn over the prices once shown. Its buffer never moves, so the graph's
// chart may point into it.
struct TClassicUdfLine {
    bool shown = false;
    std::string name;
    fmArray values{};
};

struct TClassicChartData {
    TClassicChartData();
    ~TClassicChartData();
    TClassicChartData(const TClassicChartData&) = delete;
    TClassicChartData& operator=(const TClassicChartData&) = delete;

    TClassicSettings settings;
    fmGraph graph{};
    fmBars bars{};
    fmArray outputs[kClassicSubwins][kClassicOutputArrays]{};
    fmArray scratch{};
    fmArray tradeMarks{};
    // Item k of sub-window s is legend item k + 1.
    std::vector<TLegendItem> legends[kClassicSubwins];
    TClassicUdfLine udfLines[kClassicUdfLines];
    int32_t decInPrice = 0;
    // The group tag of each drawn shape and line, at the object's index
    // (charts/Classicdrawing); line 0 of sub-window 0 is the ticker line, -1.
    int32_t shapeTags[kClassicSubwins][kClassicDrawMax]{};
    int32_t lineTags[kClassicSubwins][kClassicDrawMax]{};
};

// Mode 1 adds the indicator (arrays, charts appended to the sub-window,
// legend items); any other mode recomputes the outputs of charts that exist.
// False when the indicator was refused for want of legend room.
bool BuildIndicator(TClassicChartData& data, int32_t kind, int32_t subwin, int32_t mode);
// Mode 1 removes and re-adds every indicator (keeping the drawn lines and
// shapes of sub-windows 1-4 when `keepDrawings`); mode 0 recomputes them.
void RebuildIndicators(TClassicChartData& data, int32_t mode, bool keepDrawings);
// The first build after the first load: the sub-windows the lists need,
// their heights, then every indicator.
void BuildIndicatorsFirstTime(TClassicChartData& data);
// The same for a load without bars: only the volume charts.
void BuildVolumeFirstTime(TClassicChartData& data);
void RebuildVolumeOnly(TClassicChartData& data);

// Shows user-defined line `slot` over the prices of sub-window 0 under
// `name`, after the indicators there, with its name in the legend; a line
// already shown takes the bars its values now cover. False for a slot out
// of range or when the legend has no room.
bool ShowUdfLine(TClassicChartData& data, int32_t slot, const std::string& name);
// Takes the shown user-defined lines off sub-window 0 and puts them back,
// so that an indicator added there keeps its place in the chart list.
void DetachUdfLines(TClassicChartData& data);
void AttachUdfLines(TClassicChartData& data);

// The slot of `priceitemindex` that holds the price field a kind reads
// (SMA 0, WMA 1, EMA 2, RSI 3, MACD 4, price ROC 6, DPO 7); -1 for kinds
// that read the bars themselves.
int32_t PriceItemSlot(int32_t kind);

// Whether the sub-window's chart list holds `kind`.
bool SubwinShowsKind(const TClassicChartData& data, int32_t subwin, int32_t kind);
// The output series a script reads: of `kind` in the sub-window, its line
// `line` in the kind's own order (DI+, DI-, ADX; upper, middle, lower;
// MACD, DEA, DIF; K, D, J), for the moving averages the line of `period`
// and for volume the bar set's volume. Null when the sub-window does not
// show the kind, the line does not exist or no average has that period.
const fmArray* IndicatorOutput(const TClassicChartData& data, int32_t subwin, int32_t kind, int32_t line,
                               int32_t period);

// Copies WinHeight into each existing sub-window; the count.
int32_t ApplyWinHeights(TClassicChartData& data);

bool AddLegendItem(TClassicChartData& data, int32_t color, const std::string& text, int32_t chart,
                   int32_t subwin);
void ClearSubwinLegends(TClassicChartData& data, int32_t subwin);
void ClearLegends(TClassicChartData& data);
// Every legend value becomes its indicator's value at the bar.
void CaptureLegendValues(TClassicChartData& data, int32_t bar);
// The text a legend item shows: "RSI(9) " with value 0, else
// "RSI(9) 55.5000" with `decInPrice` + 2 decimals.
std::string LegendCaption(const TLegendItem& item, int32_t decInPrice);
// Where item `number` (1..) of the sub-window's legend is written.
int32_t LegendX(int32_t subwin, int32_t number);

// Drops the entries of `kind` from the sub-window's list, keeping order.
void DropIndicatorKind(TClassicChartData& data, int32_t subwin, int32_t kind);
// Removes chart `index` of the sub-window with its legend item; items of
// later charts are renumbered as the graph renumbers its charts.
void RemoveIndicatorChart(TClassicChartData& data, int32_t subwin, int32_t index);
// Drops the kind of chart `index` from the list, then removes every
// selected chart of the sub-window with its legend item.
void RemoveSelectedIndicator(TClassicChartData& data, int32_t subwin, int32_t index);
