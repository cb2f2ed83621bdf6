// The classic chart window as the strategies see it: the chart bound to a
// strategy implements this, and the script functions, the strategy runner
// and the back-test read and write the chart through it. No Qt.
//
// Series hold one double per bar, index 0 the oldest bar; a series may be
// shorter than the bar set (an indicator that starts late).
#pragma once

#include "base/seam/Seam.h"

#include <cstdint>
#include <span>
#include <string>

class TRegIniFile;
class UserDefinedFunction;

// The indicator kinds a sub-window shows.
enum class TChartIndicator : int32_t {
    Sma = 1,
    Wma = 2,
    Ema = 3,
    Volume = 4,
    Rsi = 5,
    Dmi = 6,
    Bollinger = 7,
    Obv = 8,
    Macd = 9,
    Kdj = 10,
    Roc = 11,
    Ri = 12,
    Cci = 13,
    WilliamsR = 14,
    Dpo = 15,
    Dx = 16,
    Sar = 17,
};

// The output lines of an indicator; Main for the one-line indicators and
// for each moving average (chosen by its period).
enum class TChartLine : int32_t {
    Main,
    Adx,
    DiPlus,
    DiMinus,
    Upper,
    Middle,
    Lower,
    MacdLine,
    Dea,
    Dif,
    K,
    D,
    J
};

// The bar set's series.
enum class TBarField : int32_t { Date, Open, High, Low, Close, Volume };

// The back-test's per-bar series, painted by the chart.
enum class TBacktestSeries : int32_t { Signal, Favourable, Adverse, Profit, Position };
constexpr int32_t kBacktestSeriesCount = 5;
constexpr int32_t kUdfSlotCount = 5;

class TStrategyChart {
  public:
    virtual ~TStrategyChart() = default;

    virtual int32_t BarCount() const = 0;
    // Dates are library dates (days since 1899-12-30, the time as the fraction).
    virtual std::span<const double> Bars(TBarField field) const = 0;

    virtual int32_t SubWindowCount() const = 0;
    virtual bool ShowsIndicator(int32_t subWindow, TChartIndicator kind) const = 0;
    // The line of an indicator shown in the sub-window; for the moving
    // averages the line of that period (one of up to five shown). Empty when
    // the sub-window does not show it.
    virtual std::span<const double> IndicatorLine(int32_t subWindow, TChartIndicator kind, TChartLine line,
                                                  int32_t period) const = 0;

    virtual std::span<double> BacktestSeries(TBacktestSeries series) = 0;

    // The user-defined signal slots 0..4: a line each and whether it is in use.
    virtual bool UdfInUse(int32_t slot) const = 0;
    virtual std::span<double> UdfLine(int32_t slot) = 0;

    // Set for every ticker of the chart's product and when a new bar starts;
    // the script window clears them.
    virtual bool NewTicker() const = 0;
    virtual bool NewBar() const = 0;
    virtual void ClearNewTicker() = 0;
    virtual void ClearNewBar() = 0;

    // Runs the slot's signal script for the current bar; false when it failed.
    virtual bool RunUdf(int32_t slot) = 0;
    // Shows the slot's line.
    virtual void AddUdfChart(int32_t slot) = 0;

    virtual void Repaint() = 0;
    // The window's five user-defined signals; null for a chart without them.
    virtual UserDefinedFunction* Signals() { return nullptr; }
};

// The classic chart windows as the strategy manager and the back-test reach
// them: each is bound to at most one strategy by its number.
class TStrategyChartWindows {
  public:
    virtual ~TStrategyChartWindows() = default;
    // The open chart window bound to the strategy, or null.
    virtual TStrategyChart* Find(int32_t /*no*/) { return nullptr; }
    // A new chart window bound to the strategy, named by it and coloured by
    // its slot; it loads the product when one is given.
    virtual void Create(int32_t /*no*/, const std::string& /*name*/, const std::string& /*prodCode*/,
                        int32_t /*colorSlot*/)
    {
    }
    // Restores and shows the strategy's chart window; false without one.
    virtual bool Show(int32_t /*no*/) { return false; }
    virtual void Close(int32_t /*no*/) {}
    // The window's state in a section of the settings, and back.
    virtual void Save(int32_t /*no*/, TRegIniFile& /*ini*/, const std::string& /*section*/) {}
    virtual void Load(int32_t /*no*/, TRegIniFile& /*ini*/, const std::string& /*section*/,
                      const std::string& /*prodCode*/)
    {
    }
};
inline qm::Seam<TStrategyChartWindows> StrategyChartWindows{"StrategyChartWindows"};
