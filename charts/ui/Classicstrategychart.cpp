#include "charts/ui/Classicstrategychart.h"

#include "charts/Classicchart.h"
#include "platform/gui/Dialogs.h"

#include <algorithm>

int32_t TClassicStrategyChart::BarCount() const
{
    return chart_.BarCount();
}

std::span<const double> TClassicStrategyChart::Bars(TBarField field) const
{
    const fmBars& bars = chart_.Data().bars;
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

std::span<double> TClassicStrategyChart::Sized(std::vector<double>& series)
{
    const size_t bars = static_cast<size_t>(std::max(0, chart_.BarCount()));
    if (series.size() != bars)
        series.resize(bars, 0.0);
    return series;
}

std::span<double> TClassicStrategyChart::BacktestSeries(TBacktestSeries series)
{
    if (series != TBacktestSeries::Signal)
        return Sized(backtest_[static_cast<size_t>(series)]);
    // The chart paints its signal series as arrows by the codes' bits: the
    // opening buy below the bar, the sell above it, and the closing ones
    // further out.
    fmArray& marks = chart_.Data().tradeMarks;
    if (marks.data == nullptr)
        return {};
    const int32_t bars = std::min(std::max(0, chart_.BarCount()), marks.max);
    marks.size = std::max(marks.size, bars);
    return {marks.data, static_cast<size_t>(bars)};
}

bool TClassicStrategyChart::UdfInUse(int32_t slot) const
{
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

void TClassicStrategyChart::ClearNewTicker()
{
    chart_.NewTrade = false;
}

void TClassicStrategyChart::ClearNewBar()
{
    chart_.NewBar = false;
}
