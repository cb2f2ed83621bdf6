/*
 * Calculates technical indicators with the ta library and, on request, puts them into a pane of a
 * graph. The Calc functions share one pattern: fill the caller's output arrays, stop with false if
 * the library reports an error, and add charts only when add is 1, so the same call can also just
 * recalculate. Errors are shown to the user where they occur. The price chart has to be the first
 * chart of pane 0, because the indicators derive their decimals from it.
 */
#include "charts/Fmfunctions.h"

#include "ta/Fmaverage.h"
#include "ta/Fmbands.h"
#include "ta/Fmoscil.h"
#include "ta/Fmtrend.h"

#include <algorithm>

namespace {

// fmGraphChartAdd takes both a series and bars; these empty objects fill whichever of the two a
// chart does not use.
const fmBars kNoIndicatorBars{};
const fmArray kNoIndicatorArray{};
constexpr int32_t kNavy = 0x800000;
constexpr int32_t kLime = 0xFF00;
constexpr int32_t kSolidFill = 0xFFFF;

// True means failure, and the message has then already been shown. Callers joining two calls with
// || therefore skip the second after a failed first and show one message.
bool Reported(int32_t status, const char* text)
{
    if (status == fmOK)
        return false;
    fmErrMessageBox(status, text);
    return true;
}

// A colour that travelled as a real: every value up to 0xFFFFFF survives.
int32_t Colour(double color)
{
    return static_cast<int32_t>(color);
}

// The axis settings that differ between indicators. The defaults leave both limits automatic, so
// minValue and maxValue are given where an automatic limit is switched off.
struct ChartLook {
    int32_t style = fmStyleLine;
    int32_t scaleFlags = 0;
    int32_t autoMin = 1;
    int32_t autoMax = 1;
    double minValue = 0;
    double maxValue = 0;
};

constexpr ChartLook kPlainLine{};
constexpr ChartLook kZeroCentredLine{.scaleFlags = fmScaleZeroSym};
// Both automatic limits are off, so the axis keeps 0 to 100 and readings stay comparable while the
// values move.
constexpr ChartLook kPercentLine{.autoMin = 0, .autoMax = 0, .minValue = 0, .maxValue = 100};

// Turns the result round: true means the chart was added. An index of -1 appends it to the pane.
bool AddSeriesChart(fmGraph* graph, int32_t subwin, int32_t index, const fmArray* series,
                    const ChartLook& look, int32_t color1, int32_t color2, int32_t color3, int32_t width,
                    int32_t penStyle)
{
    return !Reported(fmGraphChartAdd(graph, subwin, index, look.scaleFlags, look.autoMin, look.autoMax,
                                     look.minValue, look.maxValue, 0, series, &kNoIndicatorBars, look.style,
                                     color1, color2, color3, width, penStyle, 0),
                     "Error in fmGraphChartAdd");
}

void ShowLegendRow(fmGraph* graph, int32_t subwin)
{
    // A pane number outside the graph is ignored, as it would otherwise index past the panes.
    if (subwin >= 0 && subwin < graph->subwinCount)
        graph->subwins[subwin].showTitle = 1;
}

// An indicator's values show one decimal more than the prices.
void TakePricePrecision(fmGraph* graph, int32_t subwin, int32_t index)
{
    // Without a chart in pane 0 there are no price decimals to follow, and the indicator keeps the
    // precision it has.
    if (graph->subwinCount < 1 || graph->subwins[0].charts.count < 1)
        return;
    const int32_t decimals = graph->subwins[0].charts.items[0].decimals;
    // After an append the new chart is the last one: with three charts in the pane, -1 becomes 2.
    // This holds only until the next chart is added, so callers must set the precision straight
    // after the add.
    if (index == -1 && subwin >= 0 && subwin < graph->subwinCount)
        index = graph->subwins[subwin].charts.count - 1;
    // Prices with 1 decimal give indicator values with 2.
    fmGraphChartSetPrecision(graph, subwin, index, decimals + 1, 0);
}

// For indicators with one line. The first two colours are the same, so the line does not change
// colour; legend and precision follow only after the add has succeeded.
bool AddSingleLine(fmGraph* graph, int32_t subwin, int32_t index, const fmArray* series,
                   const ChartLook& look, int32_t color, int32_t color3, int32_t width, int32_t penStyle)
{
    if (!AddSeriesChart(graph, subwin, index, series, look, color, color, color3, width, penStyle))
        return false;
    ShowLegendRow(graph, subwin);
    TakePricePrecision(graph, subwin, index);
    return true;
}

} // namespace

// Passes the bars with an empty series, the reverse of the indicator charts. It takes no precision
// from pane 0, since this chart is where the others read it.
bool AddPriceChart(fmGraph* graph, int32_t subwin, int32_t index, const fmBars* bars, int32_t style,
                   double upColor, double downColor, int32_t outlineColor, int32_t width, int32_t penStyle)
{
    if (Reported(fmGraphChartAdd(graph, subwin, index, 0, 1, 1, 0, 0, 0, &kNoIndicatorArray, bars, style,
                                 Colour(upColor), Colour(downColor), outlineColor, width, penStyle, 0),
                 "Error in fmGraphChartAdd"))
        return false;
    ShowLegendRow(graph, subwin);
    return true;
}

bool AddVolumeChart(fmGraph* graph, const fmArray* volume, int32_t subwin, int32_t index, double color)
{
    // Only the lower limit is fixed, at the default minValue of 0, so the columns stand on zero
    // while the top follows the largest volume.
    const ChartLook look{.style = fmStyleHistogram, .autoMin = 0};
    // The precision is not taken from the prices afterwards, since volumes are quantities.
    if (!AddSeriesChart(graph, subwin, index, volume, look, Colour(color), 0, Colour(color), 1, kSolidFill))
        return false;
    ShowLegendRow(graph, subwin);
    return true;
}

bool AddUserLineChart(fmGraph* graph, int32_t subwin, const fmArray* values, int32_t color)
{
    return AddSingleLine(graph, subwin, -1, values, kPlainLine, color, color, 1, 0);
}

bool AddGraphLine(fmGraph* graph, int32_t subwin, int32_t index, double value, int32_t color, int32_t width,
                  int32_t penStyle)
{
    return !Reported(fmGraphLineAdd(graph, subwin, index, 0, value, color, width, penStyle, 0, 0),
                     "Error in fmGraphLineAdd");
}

bool AddGraphShape(fmGraph* graph, int32_t subwin, int32_t index, int32_t kind, double x1, double y1,
                   double x2, double y2, int32_t color, int32_t width, int32_t penStyle)
{
    return !Reported(
        fmGraphShapeAdd(graph, subwin, index, 0, kind, x1, y1, x2, y2, color, width, penStyle, 0, 0, 0),
        "Error in fmGraphShapeAdd");
}

bool RemoveGraphChart(fmGraph* graph, int32_t subwin, int32_t index)
{
    return !Reported(fmGraphChartRemove(graph, subwin, index), "Error in fmGraphChartRemove");
}

bool RemoveGraphLine(fmGraph* graph, int32_t subwin, int32_t index)
{
    return !Reported(fmGraphLineRemove(graph, subwin, index), "Error in fmGraphLineRemove");
}

bool RemoveGraphShape(fmGraph* graph, int32_t subwin, int32_t index)
{
    return !Reported(fmGraphShapeRemove(graph, subwin, index), "Error in fmGraphShapeRemove");
}

bool AddGraphSubwin(fmGraph* graph, int32_t subwin)
{
    return !Reported(fmGraphSubwinAdd(graph, subwin), "Error in fmGraphSubwinAdd");
}

// The only removal without a result: a failure is shown, but the caller does not learn of it.
void RemoveGraphSubwin(fmGraph* graph, int32_t subwin)
{
    Reported(fmGraphSubwinRemove(graph, subwin), "Error in fmGraphSubwinRemove");
}

bool CalcMovingAverage(fmGraph* graph, const fmArray* input, fmArray* output, int32_t period, int32_t subwin,
                       int32_t index, double color, double color2, int32_t width, int32_t penStyle,
                       int32_t kind, int32_t add)
{
    // 1 is simple, 2 weighted and 3 exponential. With another kind nothing is calculated, and the
    // output is used as the caller passed it.
    if (kind == 1 && Reported(fmSimpleMA(input, output, period, 0), "Error in fmSimpleMA"))
        return false;
    if (kind == 2 && Reported(fmWeightedMA(input, output, period, 0), "Error in fmWeightedMA"))
        return false;
    if (kind == 3 && Reported(fmExpMA(input, output, period, 0), "Error in fmExpMA"))
        return false;
    if (add != 1)
        return true;
    // Not done through AddSingleLine because the average can have two different colours.
    if (!AddSeriesChart(graph, subwin, index, output, kPlainLine, Colour(color), Colour(color2), kNavy, width,
                        penStyle))
        return false;
    ShowLegendRow(graph, subwin);
    TakePricePrecision(graph, subwin, index);
    return true;
}

bool CalcRSI(fmGraph* graph, const fmArray* input, fmArray* output, int32_t period, int32_t subwin,
             int32_t index, double color, int32_t width, int32_t penStyle, int32_t add)
{
    if (Reported(fmRSI(input, output, period, 0), "Error in fmRSI"))
        return false;
    // When only a recalculation is wanted, the left side is already true and the graph is not
    // touched; otherwise the result is that of the add. Other single-line functions below end the
    // same way.
    return add != 1 ||
           AddSingleLine(graph, subwin, index, output, kPercentLine, Colour(color), kNavy, width, penStyle);
}

bool CalcDMI(fmGraph* graph, const fmBars* bars, fmArray* plusDI, fmArray* minusDI, fmArray* adx,
             int32_t adxPeriod, int32_t dxPeriod, int32_t subwin, int32_t index, const int32_t colors[3],
             const int32_t widths[3], const int32_t penStyles[3], int32_t add)
{
    // Both calls report under the same text, so the message does not tell which one failed. Note
    // the order: fmADX takes dxPeriod before adxPeriod, the reverse of this function's parameters.
    if (Reported(fmDI(bars, plusDI, minusDI, dxPeriod, 0), "Error in fmDMI") ||
        Reported(fmADX(bars, adx, dxPeriod, adxPeriod, 0), "Error in fmDMI"))
        return false;
    if (add != 1)
        return true;
    const fmArray* outputs[3] = {plusDI, minusDI, adx};
    for (int i = 0; i < 3; ++i) {
        // Only the first line goes to the requested index; the other two are appended. If one of
        // them fails, the lines added before it stay in the pane.
        if (!AddSeriesChart(graph, subwin, i == 0 ? index : -1, outputs[i], kPlainLine, colors[i], colors[i],
                            colors[i], widths[i], penStyles[i]))
            return false;
        // Done inside the loop because an index of -1 means the last chart, which is the first
        // line only until the second is added.
        if (i == 0)
            TakePricePrecision(graph, subwin, index);
    }
    ShowLegendRow(graph, subwin);
    return true;
}

bool CalcBollinger(fmGraph* graph, const fmBars* bars, fmArray* upper, fmArray* middle, fmArray* lower,
                   int32_t period, float deviations, int32_t subwin, int32_t index, const int32_t colors[3],
                   const int32_t widths[3], const int32_t penStyles[3], int32_t add)
{
    // The library takes the deviations before the period, the other way round from this function.
    if (Reported(fmBollinger(bars, upper, middle, lower, deviations, period, 0), "Error in fmBollinger"))
        return false;
    if (add != 1)
        return true;
    // The order must match the caller's colours, widths and pen styles, which are read by the same
    // position.
    const fmArray* outputs[3] = {upper, middle, lower};
    const int32_t thirds[3] = {0xFF0000, 0x8000, 0xFF0000};
    for (int i = 0; i < 3; ++i) {
        if (!AddSeriesChart(graph, subwin, i == 0 ? index : -1, outputs[i], kPlainLine, colors[i], colors[i],
                            thirds[i], widths[i], penStyles[i]))
            return false;
        if (i == 0)
            TakePricePrecision(graph, subwin, index);
    }
    ShowLegendRow(graph, subwin);
    return true;
}

// On-balance volume is a running sum that can fall below zero, hence the axis centred on zero.
bool CalcOBV(fmGraph* graph, const fmBars* bars, fmArray* output, int32_t subwin, int32_t index,
             int32_t color, int32_t width, int32_t penStyle, int32_t add)
{
    if (Reported(fmOBV(bars, output, 0), "Error in fmOBV"))
        return false;
    return add != 1 ||
           AddSingleLine(graph, subwin, index, output, kZeroCentredLine, color, 128, width, penStyle);
}

bool CalcMACD(fmGraph* graph, const fmArray* input, fmArray* macd, fmArray* dea, fmArray* difference,
              const int32_t periods[3], int32_t subwin, int32_t index, const int32_t colors[3],
              const int32_t widths[2], const int32_t penStyles[2], int32_t add)
{
    // macd is the oscillator of the first two periods, and dea is the exponential average of macd
    // over the third, so macd has to be complete before dea is calculated.
    if (Reported(fmPriceOscillator(input, macd, periods[0], periods[1], 0, 0),
                 "Error in fmPriceOscillator") ||
        Reported(fmExpMA(macd, dea, periods[2], 0), "Error in fmExpMA"))
        return false;
    // The library did not size this array, so it gets macd's capacity before the loop writes to
    // it.
    if (const int32_t status = fmReAllocArray(difference, macd->max);
        Reported(status, "Error in fmReAllocArray"))
        return false;
    // Runs over the capacity, not just the used size. Where dea is shorter, 0 is subtracted: with
    // macd 5 and dea 3 the result is 2, and past dea's end it is 5.
    for (int32_t i = 0; i < macd->max; ++i)
        difference->data[i] = macd->data[i] - (i < dea->max ? dea->data[i] : 0);
    difference->size = macd->size;
    // A difference needs both values: with macd valid from 25 and dea from 33, it is valid from
    // 33.
    difference->firstValid = std::max(macd->firstValid, dea->firstValid);
    if (add != 1)
        return true;
    const ChartLook histogram{.style = fmStyleHistogram, .scaleFlags = fmScaleZeroSym};
    // The histogram goes in first and takes the requested index and colours[2]; the two lines are
    // appended with colours 0 and 1. This is why there are three colours but only two widths and
    // pen styles.
    if (!AddSeriesChart(graph, subwin, index, difference, histogram, colors[2], 0xFFFFFF, 0xFFFFFF, 1, 0))
        return false;
    // Must come before the two lines are added, or an index of -1 would point to the wrong chart.
    TakePricePrecision(graph, subwin, index);
    if (!AddSeriesChart(graph, subwin, -1, macd, kZeroCentredLine, colors[0], colors[0], kLime, widths[0],
                        penStyles[0]) ||
        !AddSeriesChart(graph, subwin, -1, dea, kZeroCentredLine, colors[1], colors[1], kLime, widths[1],
                        penStyles[1]))
        return false;
    ShowLegendRow(graph, subwin);
    return true;
}

bool CalcKDJ(fmGraph* graph, const fmBars* bars, fmArray* k, fmArray* d, fmArray* j, const int32_t periods[3],
             int32_t subwin, int32_t index, const int32_t colors[3], const int32_t widths[3],
             const int32_t penStyles[3], int32_t add)
{
    if (Reported(fmStochasticOscillator(bars, k, d, 0, periods[0], periods[1], periods[2], 0),
                 "Error in fmStochasticOscillator"))
        return false;
    // j is calculated here and not by the library, so it needs k's capacity first.
    if (const int32_t status = fmReAllocArray(j, k->max); Reported(status, "Error in fmReAllocArray"))
        return false;
    // j is 3d - 2k: k = 40 and d = 50 give 150 - 80 = 70, while k = 90 and d = 50 give -30. As j
    // can leave 0 to 100, the three lines use automatic limits.
    for (int32_t i = 0; i < k->max; ++i)
        j->data[i] = 3 * (i < d->max ? d->data[i] : 0) - 2 * k->data[i];
    j->size = k->size;
    // j counts only from where both k and d are valid.
    j->firstValid = std::max(k->firstValid, d->firstValid);
    if (add != 1)
        return true;
    const fmArray* outputs[3] = {k, d, j};
    for (int i = 0; i < 3; ++i) {
        if (!AddSeriesChart(graph, subwin, i == 0 ? index : -1, outputs[i], kPlainLine, colors[i], colors[i],
                            kLime, widths[i], penStyles[i]))
            return false;
        if (i == 0)
            TakePricePrecision(graph, subwin, index);
    }
    ShowLegendRow(graph, subwin);
    return true;
}

bool CalcPriceROC(fmGraph* graph, const fmArray* input, fmArray* output, int32_t period, int32_t subwin,
                  int32_t index, double color, int32_t width, int32_t penStyle, int32_t add)
{
    if (Reported(fmRateOfChange(input, output, 100.0, period, 0), "Error in fmRateOfChange"))
        return false;
    return add != 1 || AddSingleLine(graph, subwin, index, output, kZeroCentredLine, Colour(color), kNavy,
                                     width, penStyle);
}

bool CalcRangeIndicator(fmGraph* graph, const fmBars* bars, fmArray* output, const int32_t periods[2],
                        int32_t subwin, int32_t index, double color, int32_t width, int32_t penStyle,
                        int32_t add)
{
    if (Reported(fmRangeIndicator(bars, output, periods[0], periods[1], 0), "Error in fmRangeIndicator"))
        return false;
    return add != 1 ||
           AddSingleLine(graph, subwin, index, output, kPlainLine, Colour(color), kNavy, width, penStyle);
}

bool CalcCCI(fmGraph* graph, const fmBars* bars, fmArray* output, int32_t period, int32_t subwin,
             int32_t index, double color, int32_t width, int32_t penStyle, int32_t add)
{
    if (Reported(fmCCI(bars, output, period, 0), "Error in fmCCI"))
        return false;
    // The index has no fixed range, so both axis limits follow the values.
    return add != 1 ||
           AddSingleLine(graph, subwin, index, output, kPlainLine, Colour(color), kNavy, width, penStyle);
}

bool CalcWilliamsR(fmGraph* graph, const fmBars* bars, fmArray* output, int32_t period, int32_t subwin,
                   int32_t index, double color, int32_t width, int32_t penStyle, int32_t add)
{
    if (Reported(fmWilliamsR(bars, output, period, 0), "Error in fmWilliamsR"))
        return false;
    return add != 1 ||
           AddSingleLine(graph, subwin, index, output, kPercentLine, Colour(color), kNavy, width, penStyle);
}

bool CalcDPO(fmGraph* graph, const fmArray* input, fmArray* output, int32_t period, int32_t subwin,
             int32_t index, double color, int32_t width, int32_t penStyle, int32_t add)
{
    if (Reported(fmDPO(input, output, period, 0), "Error in fmDPO"))
        return false;
    // The detrended price lies above or below zero, so the axis is centred there.
    return add != 1 || AddSingleLine(graph, subwin, index, output, kZeroCentredLine, Colour(color), kNavy,
                                     width, penStyle);
}

bool CalcDX(fmGraph* graph, const fmBars* bars, fmArray* output, int32_t period, int32_t subwin,
            int32_t index, double color, int32_t width, int32_t penStyle, int32_t add)
{
    if (Reported(fmDX(bars, output, period, 0), "Error in fmDX"))
        return false;
    // Unlike the RSI, this line has automatic limits and fills the pane whatever its range.
    return add != 1 ||
           AddSingleLine(graph, subwin, index, output, kPlainLine, Colour(color), kNavy, width, penStyle);
}

bool CalcSAR(fmGraph* graph, const fmBars* bars, fmArray* sar, fmArray* second, const double steps[2],
             int32_t subwin, int32_t index, const int32_t colors[2], const int32_t widths[2],
             const int32_t penStyles[2], int32_t add)
{
    if (Reported(fmSAR(bars, sar, second, steps[0], steps[1], 0), "Error in fmSAR"))
        return false;
    // Both arrays are calculated, but only sar becomes a line, drawn with the first colour, width
    // and pen style.
    return add != 1 ||
           AddSingleLine(graph, subwin, index, sar, kPlainLine, colors[0], kNavy, widths[0], penStyles[0]);
}
