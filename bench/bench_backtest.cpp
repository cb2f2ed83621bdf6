// A strategy's back-test on the GUI thread: 20,000 and 50,000 bars replayed
// with a 100-line script (chart reads, conditions, a small loop and the trading
// wishes), timed whole beside the replay of an empty script on the same
// bars (the ratio is the script's share), with the longest single bar; the
// whole back-test holds the GUI thread, so its total is the longest hold.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "base/basic/Basic.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "strategy/Scriptapi.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/Strategybacktest.h"
#include "strategy/Strategychart.h"

namespace {

using Clock = std::chrono::steady_clock;

// Bars of a slow wave with their five back-test series.
class BacktestBenchChart : public TStrategyChart {
  public:
    explicit BacktestBenchChart(int32_t bars) : bars_(bars)
    {
        // Takes the bar count once and sizes every series by it, so the spans handed out later
        // stay valid for the chart's lifetime.
        for (int i = 0; i < bars; ++i) {
            // 37 shares no factor with 400, so each run of 400 bars visits every offset from 0 to
            // 399 once, and every second run sits 200 lower. Bar 0 closes at 20000, bar 11 at
            // 20007 (407 mod 400) and bar 400 at 19800, so closes stay within 19800 to 20399.
            const double close = 20000 + (i * 37) % 400 - ((i / 400) % 2) * 200;
            date_.push_back(46000 + i / 100.0);
            open_.push_back(close - 3);
            // High less low is 20 on every bar, which is what the script's spread conditions are
            // measured against.
            high_.push_back(close + 10);
            low_.push_back(close - 10);
            close_.push_back(close);
        }
        for (auto& s : series_)
            s.assign(static_cast<size_t>(bars), 0);
    }
    int32_t BarCount() const override { return bars_; }
    std::span<const double> Bars(TBarField field) const override
    {
        switch (field) {
        case TBarField::Open:
            return open_;
        case TBarField::High:
            return high_;
        case TBarField::Low:
            return low_;
        case TBarField::Close:
            return close_;
        // Any field other than the four prices gets the dates.
        default:
            return date_;
        }
    }
    int32_t SubWindowCount() const override { return 0; }
    bool ShowsIndicator(int32_t, TChartIndicator) const override { return false; }
    std::span<const double> IndicatorLine(int32_t, TChartIndicator, TChartLine, int32_t) const override
    {
        return {};
    }
    // The enumerator is the index, so it must be below kBacktestSeriesCount. The span is writable
    // and points into the chart: what a replay stores stays there.
    std::span<double> BacktestSeries(TBacktestSeries s) override { return series_[static_cast<size_t>(s)]; }
    // From here on the chart reports no user lines, ticks or new bars, and RunUdf succeeds without
    // doing anything, so chart work adds next to nothing to the timings.
    bool UdfInUse(int32_t) const override { return false; }
    std::span<double> UdfLine(int32_t) override { return {}; }
    bool NewTicker() const override { return false; }
    bool NewBar() const override { return false; }
    void ClearNewTicker() override {}
    void ClearNewBar() override {}
    bool RunUdf(int32_t) override { return true; }
    void AddUdfChart(int32_t) override {}
    void Repaint() override {}

  private:
    int32_t bars_;
    std::vector<double> date_, open_, high_, low_, close_;
    std::vector<double> series_[kBacktestSeriesCount];
};

// The strategy's script window and its chart, as the back-test reaches them.
class BacktestBench : public TStrategyHost, public TStrategyChartWindows, public TScriptWindowLink {
  public:
    BacktestBench(const std::string& source, int32_t bars) : chart_(bars)
    {
        InitPriceData();
        InitClientLogData();
        ScripterCommonDataInit();
        // Number 1 is the key by which Run and Trades find this record again.
        TScriptOrder s = MakeScriptOrder(1, "HSIF6");
        s.PosLimit = 1;
        s.DoAction = 1;
        ScriptOrderList->AddRecord(s);
        host_ = StrategyHost.Install(*this);
        charts_ = StrategyChartWindows.Install(*this);
        RegisterScriptApi(engine_, *this, {true, 1});
        engine_.SetSource(source);
        compiled_ = engine_.Compile();
    }
    ~BacktestBench() override
    {
        // Released by hand because the tokens' own destructors run only after this body, when the
        // lists would already be freed.
        charts_.Release();
        host_.Release();
        ScripterCommonDataFree();
        FreeClientLogData();
        FreePriceData();
    }
    bool Compiled() const { return compiled_; }
    // One back-test; the longest bar in *longest.
    Clock::duration Run(Clock::duration* longest)
    {
        // Cleared for each run; ExecuteStrategyScripts raises it while RunBacktest replays the
        // bars.
        longest_ = {};
        TScriptOrder& r = *FindScriptOrder(1);
        const auto start = Clock::now();
        r.Backtesting = 1;
        RunBacktest(r);
        // Finds the record afresh, so clearing the flag does not depend on the earlier reference
        // outliving the replay.
        FindScriptOrder(1)->Backtesting = 0;
        *longest = longest_;
        return Clock::now() - start;
    }
    int32_t Trades() const { return FindScriptOrder(1)->BtStats.Trades[kBtAll]; }

    // Both lookups ignore the number asked for, as there is just one chart.
    TStrategyChart* Find(int32_t) override { return &chart_; }
    TStrategyChart* FindStrategyChart(int32_t) override { return &chart_; }
    // Times the script alone for one bar; the replay's own work around it shows only in Run's
    // total.
    bool ExecuteStrategyScripts(int32_t) override
    {
        const auto start = Clock::now();
        const bool ok = engine_.ExecuteMain();
        longest_ = std::max(longest_, Clock::now() - start);
        return ok;
    }

  private:
    BacktestBenchChart chart_;
    qm::basic::Engine engine_;
    qm::SeamToken host_, charts_;
    bool compiled_ = false;
    Clock::duration longest_{};
};

// 100 lines: the bar's prices, a short average by a loop, conditions and
// the trading wishes on a crossing.
std::string HundredLineScript()
{
    std::string s;
    s += "Dim c, o, h, l, avg, i, total, spread, signal\n";
    s += "c = GetChartBarData(\"C\", 0): o = GetChartBarData(\"O\", 0)\n";
    s += "h = GetChartBarData(\"H\", 0): l = GetChartBarData(\"L\", 0)\n";
    s += "total = 0\nFor i = 0 To 4\n  total = total + GetChartBarData(\"C\", i)\nNext\navg = total / 5\n";
    s += "spread = h - l\n";
    for (int block = 0; std::count(s.begin(), s.end(), '\n') + 9 <= 90; ++block) {
        // Thresholds run from 10 to 16, all below the chart's spread of 20.
        s += "If spread > " + std::to_string(block % 7 + 10) + " Then\n";
        s += "  signal = signal + 1\n";
        s += "ElseIf c > o Then\n";
        s += "  signal = signal - " + std::to_string(block % 3) + "\n";
        s += "Else\n";
        s += "  signal = 0\n";
        s += "End If\n";
    }
    // Wishes come only when the close is more than 5 from the average. Closes of 20148, 20111,
    // 20074, 20037 and 20000 average 20074, so 20148 passes 20079 and opens long.
    s += "If c > avg + 5 Then\n  OpenLong 0, 1\nElseIf c < avg - 5 Then\n  OpenShort 0, 1\nEnd If\n";
    // The five lines above bring the count to 91; nine fillers make it 100.
    while (std::count(s.begin(), s.end(), '\n') < 100)
        s += "signal = signal * 1\n";
    return s;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_Backtest(benchmark::State& state)
{
    const auto bars = static_cast<int32_t>(state.range(0));
    const std::string script = HundredLineScript();
    Clock::duration longest{}, emptyLongest{};
    Clock::duration total{}, emptyTotal{};
    int32_t trades = 0;
    for (auto _ : state) {
        // One at a time: each installs itself as the strategy's windows.
        {
            BacktestBench withScript(script, bars);
            if (!withScript.Compiled()) {
                // Leaves before any counter is set, so a failed compile reports no figures.
                state.SkipWithError("the script does not compile");
                return;
            }
            total = withScript.Run(&longest);
            trades = withScript.Trades();
        }
        // The same bars and set-up with nothing to execute, giving the cost of the replay itself.
        BacktestBench empty("", bars);
        emptyTotal = empty.Run(&emptyLongest);
    }
    state.counters["lines"] = static_cast<double>(std::count(script.begin(), script.end(), '\n'));
    state.counters["trades"] = trades;
    state.counters["total_ms"] = Ms(total);
    state.counters["empty_ms"] = Ms(emptyTotal);
    // The floor keeps a zero time from dividing. 300 ms against 100 ms gives 3: the whole run as a
    // multiple of the empty one.
    state.counters["ratio"] = Ms(total) / std::max(Ms(emptyTotal), 1e-6);
    state.counters["longest_bar_us"] = Ms(longest) * 1000;
    state.counters["gui_hold_ms"] = Ms(total);
}
// The argument is the bar count. The benchmark's own time also covers building both fixtures, so
// read the replay times from the counters.
BENCHMARK(BM_Backtest)->Arg(20000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
