// The script engine on the strategy poll: one execution of a 200-line
// strategy body that makes 20 calls of the script functions (prices,
// position, chart bars and averages, the value table, the trade size and a
// trading wish), followed by the strategy engine's poll step, timed over
// 10,000 runs (p50, p99) beside the same poll step without a script; and the
// compile time of a 2,000-line script.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/basic/Basic.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "strategy/Scriptapi.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/Strategychart.h"

namespace {

// Number of timed poll steps behind each percentile. The constant sizes the sample vectors, so
// raising it adds samples and leaves the work of a single step alone.
constexpr int kRuns = 10000;
constexpr int kBars = 500;

using Clock = std::chrono::steady_clock;

// A chart of kBars bars with two averages in sub-window 0.
class BenchChart : public TStrategyChart {
  public:
    // Both series are computed from the bar index, so each run reads the same data. The closes
    // stay within 20000 to 20199: bar 5 gives 20185, and bar 6 wraps, 222 % 200, to 20022. The
    // averages stay within 20000 to 20099 in the same way.
    BenchChart()
    {
        for (int i = 0; i < kBars; ++i) {
            close_.push_back(20000 + (i * 37) % 200);
            sma_.push_back(20000 + (i * 11) % 100);
        }
    }
    int32_t BarCount() const override { return kBars; }
    // The field asked for is ignored: highs, lows and closes are all answered with the one close
    // series.
    std::span<const double> Bars(TBarField) const override { return close_; }
    int32_t SubWindowCount() const override { return 1; }
    bool ShowsIndicator(int32_t, TChartIndicator kind) const override { return kind == TChartIndicator::Sma; }
    std::span<const double> IndicatorLine(int32_t, TChartIndicator, TChartLine, int32_t period) const override
    {
        // Periods 5 and 20 share one series, so the two averages are equal at the same bar and a
        // test such as fast > slow in the script fails. Another period gets an empty span.
        return period == 5 || period == 20 ? std::span<const double>(sma_) : std::span<const double>();
    }
    std::span<double> BacktestSeries(TBacktestSeries) override { return {}; }
    bool UdfInUse(int32_t) const override { return false; }
    std::span<double> UdfLine(int32_t) override { return {}; }
    // Stays true because ClearNewTicker does nothing, so each poll that asks finds a new tick.
    // NewBar is its opposite and never reports one.
    bool NewTicker() const override { return true; }
    bool NewBar() const override { return false; }
    void ClearNewTicker() override {}
    void ClearNewBar() override {}
    void Repaint() override {}
    bool RunUdf(int32_t) override { return true; }
    void AddUdfChart(int32_t) override {}

  private:
    // The spans handed out above point into these vectors. They are filled in the constructor and
    // must not grow afterwards, as a reallocation would leave those spans dangling.
    std::vector<double> close_, sma_;
};

// Gives the script functions a value table and a chart without a window. The same chart is
// returned whatever number is asked for, and both pointers refer to members, so they are valid
// only while this object lives.
class BenchLink : public TScriptWindowLink {
  public:
    TMessageList* OwnValues() override { return &values_.List(); }
    TStrategyChart* FindStrategyChart(int32_t) override { return &chart_; }

  private:
    TMessageCtrl values_;
    BenchChart chart_;
};

// The current account and the market-data store with HSIF6, the strategy
// lists with strategy 1 on HSIF6, and a strategy script engine.
class Strategy {
  public:
    // The order matters: the price store and the strategy lists must exist before records are
    // added to them, and the script functions are registered last, once the data is in place.
    // These stores are global, so two objects of this class must not be alive at the same time.
    Strategy()
    {
        InitPriceData();
        TProduct product{};
        qm::CopyCode(product.ProductCode, "HSIF6");
        product.LotSize = 1;
        product.TickSize = 1;
        // Five price levels: bids run from 20000 down to 19996, asks from 20001 up to 20005, and
        // the quantities on both sides from 10 to 14. The best ask less the best bid is therefore
        // 1.
        for (int i = 0; i < 5; ++i) {
            product.BidPrice[i] = 20000 - i;
            product.AskPrice[i] = 20001 + i;
            product.BidQty[i] = product.AskQty[i] = 10 + i;
            product.TradePrice[i] = 20000;
        }
        PriceList->AddRecord(product);
        ClientAcc.CreateLists(10, 10, 100);
        std::memcpy(ClientAcc.AccNo, "ACC1", 4);
        AccLoginStatus = AccStatus::Accessed;
        InitClientLogData();
        ScripterCommonDataInit();
        TScriptOrder s = MakeScriptOrder(1, "HSIF6");
        s.PosLimit = 1;
        ScriptOrderList->AddRecord(s);
        RegisterScriptApi(engine_, link_, {true, 1});
    }
    ~Strategy()
    {
        // Frees the stores in the reverse of the order in which the constructor set them up. The
        // engine and the link are still alive here, since members are destroyed after this body.
        ScripterCommonDataFree();
        FreeClientLogData();
        ClientAcc.FreeLists();
        AccLoginStatus = AccStatus::Released;
        FreePriceData();
    }
    qm::basic::Engine& Engine() { return engine_; }

  private:
    // Declared before the engine so that it is destroyed after it: the script functions are
    // registered on the engine with this link.
    BenchLink link_;
    qm::basic::Engine engine_;
};

// A strategy body of 200 lines: 20 script function calls on every run (the
// trading wishes' conditions do not hold, as on most runs) among the
// arithmetic, conditions and small loops a strategy script is made of.
std::string StrategyBody()
{
    std::string s;
    s += "Dim runs, highest, lowest, spread, signal, total, i, fast, slow, lastPrice\n";
    s += "runs = runs + 1\n";
    s += "lastPrice = GetProductPrice(\"HSIF6\", \"L1\")\n";
    s += "spread = GetProductPrice(\"HSIF6\", \"A1\") - GetProductPrice(\"HSIF6\", \"B1\")\n";
    s += "total = GetProductPrice(\"HSIF6\", \"BQ1\") + GetProductPrice(\"HSIF6\", \"AQ1\")\n";
    s += "fast = GetChartSma(0, 0, 5)\n";
    s += "slow = GetChartSma(0, 0, 20)\n";
    s += "highest = GetChartBarData(\"H\", 0): lowest = GetChartBarData(\"L\", 0)\n";
    s += "If GetChartBarData(\"C\", 1) > GetChartBarData(\"C\", 2) Then signal = 1 Else signal = -1\n";
    // Captures the text by reference, so each call counts the lines written so far.
    auto lines = [&s] { return std::count(s.begin(), s.end(), '\n'); };
    // A block is 12 lines and the tail after the loops is 7, hence the limit of 193. The opening
    // has 9 lines, so 15 blocks bring the text to 189, the filler loop adds 4 and the tail makes
    // 200. Changing the lines of a block or of the tail means changing these numbers too.
    for (int block = 0; lines() + 12 <= 193; ++block) {
        // The threshold cycles through 0, 1 and 2 so that the blocks do not all take the same
        // branch. With a spread of 1, block 0 enters the first branch, while blocks 1 and 2 go on
        // to the ElseIf.
        s += "If spread > " + std::to_string(block % 3) + " Then\n";
        s += "  total = total + spread * " + std::to_string(block + 1) + "\n";
        s += "ElseIf total > 100 Then\n";
        s += "  total = total - " + std::to_string(block) + "\n";
        s += "Else\n";
        s += "  total = total + 1\n";
        s += "End If\n";
        s += "For i = 1 To 3: highest = highest + i * 0.5: Next\n";
        s += "Select Case signal\nCase 1: lowest = lowest - 1\nCase Else: lowest = lowest + 1\nEnd Select\n";
    }
    while (lines() < 193)
        s += "total = total * 0.5 + highest - lowest\n";
    s += "ShowDataByNo 1, \"Fast\", fast, 0\n";
    s += "ShowDataByNo 2, \"Slow\", slow, 0\n";
    s += "ShowDataByNo 3, \"Total\", Format(total, \"#,##0.00\"), 0\n";
    s += "If GetPosInfo(\"HSIF6\", \"QTY\") = 0 And fast > slow And GetTradeSize() > 0 Then OpenLong 0, 1\n";
    s += "If GetPosInfo(\"HSIF6\", \"OPL\") < -1000 Then CloseLong 0\n";
    // Signal can be overwritten here because the last Select Case has already read it, and the
    // next run sets it again before its first block.
    s += "signal = Now() - Int(Now())\n";
    // Multiplying by 0 keeps the cost of the call in the run without changing the total.
    s += "total = total + GetVQAccInfo(\"BPR\") * 0\n";
    return s;
}

// A script of 2,000 lines: procedures, declarations and expressions.
std::string LongScript()
{
    std::string s = "Dim total, count\n";
    // Each function takes 19 lines, so 100 of them and the Dim line make 1,901. The loop after
    // this one adds 99 more to reach 2,000, calling Score7, which is among the functions written
    // here.
    for (int p = 0; p < 100; ++p) {
        const std::string n = std::to_string(p);
        s += "Function Score" + n + "(a, b)\n";
        s += "  Dim x As Double, y\n";
        s += "  x = a * " + n + " + b / 3 - (a Mod 7) ^ 2\n";
        s += "  If x > 100 Then\n    y = Left(\"abcdef\", 3) & x\n  ElseIf x < 0 Then\n    y = -x\n  Else\n";
        s += "    y = Round(Sqr(Abs(x)), 2)\n  End If\n";
        s += "  For i = 1 To 10 Step 2\n    x = x + i * 1.5\n  Next\n";
        s += "  Select Case a\n  Case 1 To 5: x = x + 1\n  Case Is > 10: x = x - 1\n  End Select\n";
        s += "  Score" + n + " = x + Len(y)\n";
        s += "End Function\n";
    }
    while (std::count(s.begin(), s.end(), '\n') < 2000)
        s += "total = total + Score7(count, 3) * 2: count = count + 1\n";
    return s;
}

// Sorts the caller's samples in place and picks by truncated rank: with 10,000 samples p50 is
// index 4999, p99 is 9899 and the maximum is 9999. The vector must not be empty, because size() -
// 1 is unsigned and would wrap.
void Report(benchmark::State& state, std::vector<Clock::duration>& times)
{
    std::sort(times.begin(), times.end());
    auto at = [&](double q) {
        const auto t = times[static_cast<size_t>(q * static_cast<double>(times.size() - 1))];
        // Counting in nanoseconds first keeps the fraction: 1,250 ns is reported as 1.25 us.
        return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(t).count()) / 1e3;
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = at(1.0);
}

// The poll step of a running strategy: its script's run, then the engine.
void BM_PollStepWithScript(benchmark::State& state)
{
    for (auto _ : state) {
        Strategy strategy;
        qm::basic::Engine& engine = strategy.Engine();
        engine.SetSource(StrategyBody());
        // Compiled ahead of the timed loop, so the samples hold execution and polling but no
        // compile time.
        if (!engine.Compile()) {
            state.SkipWithError(engine.LastError().message.c_str());
            return;
        }
        std::vector<Clock::duration> times;
        times.reserve(kRuns);
        for (int i = 0; i < kRuns; ++i) {
            const auto start = Clock::now();
            if (!engine.ExecuteMain())
                std::abort();
            ScripterCommonDataPoll();
            // The difference is computed before push_back runs, so storing a sample is not part of
            // it. The reserve above avoids reallocation between steps.
            times.push_back(Clock::now() - start);
        }
        Report(state, times);
        const std::string body = StrategyBody();
        state.counters["lines"] = static_cast<double>(std::count(body.begin(), body.end(), '\n'));
    }
}
// One iteration already holds all kRuns steps as well as the setup, so the counters are the
// figures to read, not the iteration time.
BENCHMARK(BM_PollStepWithScript)->Iterations(1)->Unit(benchmark::kMillisecond);

// Uses the same setup as the run with a script, so the difference between the two reports is the
// cost of executing the script.
void BM_PollStepWithoutScript(benchmark::State& state)
{
    for (auto _ : state) {
        Strategy strategy;
        std::vector<Clock::duration> times;
        times.reserve(kRuns);
        for (int i = 0; i < kRuns; ++i) {
            const auto start = Clock::now();
            ScripterCommonDataPoll();
            times.push_back(Clock::now() - start);
        }
        Report(state, times);
    }
}
BENCHMARK(BM_PollStepWithoutScript)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Compile2000Lines(benchmark::State& state)
{
    Strategy strategy;
    qm::basic::Engine& engine = strategy.Engine();
    // The setup and the source text stay outside the loop, which times Compile alone.
    engine.SetSource(LongScript());
    for (auto _ : state)
        if (!engine.Compile())
            state.SkipWithError(engine.LastError().message.c_str());
}
BENCHMARK(BM_Compile2000Lines)->Unit(benchmark::kMillisecond);

} // namespace
