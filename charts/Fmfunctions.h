// The classic chart's indicator wrappers: one function per indicator that
// computes it into output arrays with the technical-analysis library and,
// with the add flag 1, adds the outputs as charts to one sub-window with the
// style, scale rule and colour roles of that indicator; and thin wrappers of
// the graph's add and remove operations.
//
// A failing library call is reported at once through the library's error
// box with "Error in " and the library function's name, and the function
// returns false: later computations and charts of the call do not happen.
// Any add flag other than 1 only refills the outputs.
#pragma once

#include "ta/Fmarray.h"
#include "ta/Fmgraph.h"

#include <cstdint>

bool AddPriceChart(fmGraph* graph, int32_t subwin, int32_t index, const fmBars* bars, int32_t style,
                   double upColor, double downColor, int32_t outlineColor, int32_t width, int32_t penStyle);
bool AddVolumeChart(fmGraph* graph, const fmArray* volume, int32_t subwin, int32_t index, double color);
// A line of values over the scale of the sub-window's first chart, appended.
bool AddUserLineChart(fmGraph* graph, int32_t subwin, const fmArray* values, int32_t color);
bool AddGraphLine(fmGraph* graph, int32_t subwin, int32_t index, double value, int32_t color, int32_t width,
                  int32_t penStyle);
bool AddGraphShape(fmGraph* graph, int32_t subwin, int32_t index, int32_t kind, double x1, double y1,
                   double x2, double y2, int32_t color, int32_t width, int32_t penStyle);
bool RemoveGraphChart(fmGraph* graph, int32_t subwin, int32_t index);
bool RemoveGraphLine(fmGraph* graph, int32_t subwin, int32_t index);
bool RemoveGraphShape(fmGraph* graph, int32_t subwin, int32_t index);
bool AddGraphSubwin(fmGraph* graph, int32_t subwin);
void RemoveGraphSubwin(fmGraph* graph, int32_t subwin);

// kind 1 simple, 2 weighted, 3 exponential; any other computes nothing.
bool CalcMovingAverage(fmGraph* graph, const fmArray* input, fmArray* output, int32_t period, int32_t subwin,
                       int32_t index, double color, double color2, int32_t width, int32_t penStyle,
                       int32_t kind, int32_t add);
bool CalcRSI(fmGraph* graph, const fmArray* input, fmArray* output, int32_t period, int32_t subwin,
             int32_t index, double color, int32_t width, int32_t penStyle, int32_t add);
bool CalcDMI(fmGraph* graph, const fmBars* bars, fmArray* plusDI, fmArray* minusDI, fmArray* adx,
             int32_t adxPeriod, int32_t dxPeriod, int32_t subwin, int32_t index, const int32_t colors[3],
             const int32_t widths[3], const int32_t penStyles[3], int32_t add);
bool CalcBollinger(fmGraph* graph, const fmBars* bars, fmArray* upper, fmArray* middle, fmArray* lower,
                   int32_t period, float deviations, int32_t subwin, int32_t index, const int32_t colors[3],
                   const int32_t widths[3], const int32_t penStyles[3], int32_t add);
bool CalcOBV(fmGraph* graph, const fmBars* bars, fmArray* output, int32_t subwin, int32_t index,
             int32_t color, int32_t width, int32_t penStyle, int32_t add);
bool CalcMACD(fmGraph* graph, const fmArray* input, fmArray* macd, fmArray* dea, fmArray* difference,
              const int32_t periods[3], int32_t subwin, int32_t index, const int32_t colors[3],
              const int32_t widths[2], const int32_t penStyles[2], int32_t add);
bool CalcKDJ(fmGraph* graph, const fmBars* bars, fmArray* k, fmArray* d, fmArray* j, const int32_t periods[3],
             int32_t subwin, int32_t index, const int32_t colors[3], const int32_t widths[3],
             const int32_t penStyles[3], int32_t add);
bool CalcPriceROC(fmGraph* graph, const fmArray* input, fmArray* output, int32_t period, int32_t subwin,
                  int32_t index, double color, int32_t width, int32_t penStyle, int32_t add);
bool CalcRangeIndicator(fmGraph* graph, const fmBars* bars, fmArray* output, const int32_t periods[2],
                        int32_t subwin, int32_t index, double color, int32_t width, int32_t penStyle,
                        int32_t add);
bool CalcCCI(fmGraph* graph, const fmBars* bars, fmArray* output, int32_t period, int32_t subwin,
             int32_t index, double color, int32_t width, int32_t penStyle, int32_t add);
bool CalcWilliamsR(fmGraph* graph, const fmBars* bars, fmArray* output, int32_t period, int32_t subwin,
                   int32_t index, double color, int32_t width, int32_t penStyle, int32_t add);
bool CalcDPO(fmGraph* graph, const fmArray* input, fmArray* output, int32_t period, int32_t subwin,
             int32_t index, double color, int32_t width, int32_t penStyle, int32_t add);
bool CalcDX(fmGraph* graph, const fmBars* bars, fmArray* output, int32_t period, int32_t subwin,
            int32_t index, double color, int32_t width, int32_t penStyle, int32_t add);
bool CalcSAR(fmGraph* graph, const fmBars* bars, fmArray* sar, fmArray* second, const double steps[2],
             int32_t subwin, int32_t index, const int32_t colors[2], const int32_t widths[2],
             const int32_t penStyles[2], int32_t add);
