/*
 * Presents a classic chart to strategies as spans over the chart's own arrays, with the back-test
 * series other than the signal kept in this object. Spans are cut to the bars present and to the
 * array's capacity, and an absent series gives an empty span instead of an error. Since most spans
 * point into live storage, a write through a mutable one lands directly in what the chart holds.
 * User-defined signals are run here too, and their lines are stored in the chart by slot.
 */
#include "charts/ui/Classicstrategychart.h"

#include "charts/Classicchart.h"
#include "platform/gui/Dialogs.h"

#include <algorithm>

int32_t TClassicStrategyChart::BarCount() const
{
    return chart_.BarCount();
}

// The length is the smaller of the bar count and the array's capacity: 500 bars over a capacity of
// 300 give 300 values.
std::span<const double> TClassicStrategyChart::Bars(TBarField field) const
{
    const fmBars& bars = chart_.Data().bars;
    // Stays null for a field outside the cases below, which then yields an empty span.
    const fmArray* series = nullptr;
    switch (field) {
    case TBarField::Date:
        series = &bars.date;
        break;
    case TBarField::Open:
        series = &bars.open;
        break;
    case TBarField::High:
        series = &bars.high;
        break;
    case TBarField::Low:
        series = &bars.low;
        break;
    case TBarField::Close:
        series = &bars.close;
        break;
    case TBarField::Volume:
        series = &bars.volume;
        break;
    }
    if (series == nullptr || series->data == nullptr || bars.size <= 0)
        return {};
    return {series->data, static_cast<size_t>(std::min(bars.size, series->max))};
}

int32_t TClassicStrategyChart::SubWindowCount() const
{
    return chart_.Data().graph.subwinCount;
}

bool TClassicStrategyChart::ShowsIndicator(int32_t subWindow, TChartIndicator kind) const
{
    return SubwinShowsKind(chart_.Data(), subWindow, static_cast<int32_t>(kind));
}

// The indicator kinds are cast straight to the chart's own kind numbers, so both numberings must
// agree. If one of these four drifts apart, the build stops.
static_assert(static_cast<int32_t>(TChartIndicator::Sma) == kKindSma &&
              static_cast<int32_t>(TChartIndicator::Volume) == kKindVolume &&
              static_cast<int32_t>(TChartIndicator::Ri) == kKindRange &&
              static_cast<int32_t>(TChartIndicator::Sar) == kKindSar);

namespace {

// A line's place in its indicator's own order of output series; -1 for a
// line the indicator does not have.
int32_t LinePlace(TChartIndicator kind, TChartLine line)
{
    switch (kind) {
    case TChartIndicator::Dmi:
        return line == TChartLine::DiPlus    ? 0
               : line == TChartLine::DiMinus ? 1
               : line == TChartLine::Adx     ? 2
                                             : -1;
    case TChartIndicator::Bollinger:
        return line == TChartLine::Upper    ? 0
               : line == TChartLine::Middle ? 1
               : line == TChartLine::Lower  ? 2
                                            : -1;
    case TChartIndicator::Macd:
        return line == TChartLine::MacdLine ? 0
               : line == TChartLine::Dea    ? 1
               : line == TChartLine::Dif    ? 2
                                            : -1;
    case TChartIndicator::Kdj:
        return line == TChartLine::K ? 0 : line == TChartLine::D ? 1 : line == TChartLine::J ? 2 : -1;
    // Indicators with a single output have only the main line, at place 0.
    default:
        return line == TChartLine::Main ? 0 : -1;
    }
}

} // namespace

// Translates the line to its output place, then asks the chart for that series in the given
// sub-window. A line foreign to the indicator, such as Upper for Macd, gives an empty span.
std::span<const double> TClassicStrategyChart::IndicatorLine(int32_t subWindow, TChartIndicator kind,
                                                             TChartLine line, int32_t period) const
{
    const int32_t place = LinePlace(kind, line);
    if (place < 0)
        return {};
    const fmArray* series =
        IndicatorOutput(chart_.Data(), subWindow, static_cast<int32_t>(kind), place, period);
    if (series == nullptr || series->data == nullptr)
        return {};
    // The floor of 0 comes before the cast, since a negative count would turn into a huge size_t.
    return {series->data, static_cast<size_t>(std::max(0, std::min(chart_.BarCount(), series->max)))};
}

// Fits a series to the present bar count, keeping the old values: going from 100 to 101 bars adds
// one 0.0, and fewer bars cut the end off. Resizing can move the storage, so take the span anew
// after the bar count changes.
std::span<double> TClassicStrategyChart::Sized(std::vector<double>& series)
{
    const size_t bars = static_cast<size_t>(std::max(0, chart_.BarCount()));
    if (series.size() != bars)
        series.resize(bars, 0.0);
    return series;
}

std::span<double> TClassicStrategyChart::BacktestSeries(TBacktestSeries series)
{
    // The enum value indexes backtest_ directly; the signal series alone lives in the chart.
    if (series != TBacktestSeries::Signal)
        return Sized(backtest_[static_cast<size_t>(series)]);
    // The chart paints its signal series as arrows by the codes' bits: the
    // opening buy below the bar, the sell above it, and the closing ones
    // further out.
    fmArray& marks = chart_.Data().tradeMarks;
    if (marks.data == nullptr)
        return {};
    const int32_t bars = std::min(std::max(0, chart_.BarCount()), marks.max);
    // Only ever raised here, so marks already counted beyond the present bars stay counted.
    marks.size = std::max(marks.size, bars);
    return {marks.data, static_cast<size_t>(bars)};
}

bool TClassicStrategyChart::UdfInUse(int32_t slot) const
{
    // The range test comes first and keeps a bad slot from indexing the array.
    return slot >= 0 && slot < kUdfSlotCount && signals_.AddedFunction[slot];
}

bool TClassicStrategyChart::RunUdf(int32_t slot)
{
    std::string message;
    if (signals_.Run(slot, &message))
        return true;
    qm::gui::MessageBox(QString::fromStdString(message), QString());
    return false;
}

// A slot checked against one count also indexes the chart's lines, so the two counts must be
// equal.
static_assert(kUdfSlotCount == kClassicUdfLines);

std::span<double> TClassicStrategyChart::UdfLine(int32_t slot)
{
    if (slot < 0 || slot >= kUdfSlotCount)
        return {};
    fmArray& values = chart_.Data().udfLines[slot].values;
    if (values.data == nullptr)
        return {};
    const int32_t bars = std::min(std::max(0, chart_.BarCount()), values.max);
    return {values.data, static_cast<size_t>(bars)};
}

void TClassicStrategyChart::AddUdfChart(int32_t slot)
{
    // An unused slot adds no line, yet the chart is still repainted.
    if (UdfInUse(slot))
        ShowUdfLine(chart_.Data(), slot, signals_.FunctionName[slot]);
    repaint_();
}

bool TClassicStrategyChart::NewTicker() const
{
    return chart_.NewTrade;
}

bool TClassicStrategyChart::NewBar() const
{
    return chart_.NewBar;
}

// This is the chart's own flag, not a copy, so clearing it clears it for everything that reads the
// chart.
void TClassicStrategyChart::ClearNewTicker()
{
    chart_.NewTrade = false;
}

void TClassicStrategyChart::ClearNewBar()
{
    chart_.NewBar = false;
}
