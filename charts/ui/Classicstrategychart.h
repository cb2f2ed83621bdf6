// The classic chart window as a strategy sees it: its bars, the five
// back-test series (the signal series is the chart's own signal chart,
// painted as arrows) and the user-defined signal lines, sized to the bars
// when read, and the new-trade and new-bar flags of its chart.
#pragma once

#include "strategy/Functionscripter.h"
#include "strategy/Strategychart.h"

#include <functional>
#include <vector>

class TClassicChart;

class TClassicStrategyChart : public TStrategyChart {
  public:
    TClassicStrategyChart(TClassicChart& chart, std::function<void()> repaint)
        : chart_(chart), repaint_(std::move(repaint)), signals_(-1)
    {
    }
    // The five user-defined signals of the window.
    UserDefinedFunction* Signals() override { return &signals_; }

    int32_t BarCount() const override;
    std::span<const double> Bars(TBarField field) const override;
    int32_t SubWindowCount() const override;
    bool ShowsIndicator(int32_t subWindow, TChartIndicator kind) const override;
    std::span<const double> IndicatorLine(int32_t subWindow, TChartIndicator kind, TChartLine line,
                                          int32_t period) const override;
    std::span<double> BacktestSeries(TBacktestSeries series) override;
    bool UdfInUse(int32_t slot) const override;
    std::span<double> UdfLine(int32_t slot) override;
    bool NewTicker() const override;
    bool NewBar() const override;
    void ClearNewTicker() override;
    void ClearNewBar() override;
    // A failing signal tells the user once and ends its replay.
    bool RunUdf(int32_t slot) override;
    // Draws the slot's line over the prices, named in the legend.
    void AddUdfChart(int32_t slot) override;
    void Repaint() override { repaint_(); }

  private:
    std::span<double> Sized(std::vector<double>& series);

    TClassicChart& chart_;
    std::function<void()> repaint_;
    std::vector<double> backtest_[kBacktestSeriesCount];
    UserDefinedFunction signals_;
};
