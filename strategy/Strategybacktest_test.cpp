/*
 * Runs the simulated back-test and the signal replay against a hand-made chart and checks the bar
 * series, statistics and report pages they yield. The fixture installs itself as strategy host and
 * chart provider, so a replay finds `chart` here and calls ExecuteStrategyScripts for each bar,
 * where onBar acts through the trading functions or a compiled script. Results land in the chart's
 * series and in strategy 1's record, which the tests then read. The expected tables are worked out
 * from kTenBars with 2 units per trade, so changing those bars or PosLimit changes the figures
 * throughout.
 */
#include "strategy/Strategybacktest.h"

#include "links/Clientlog.h"
#include "links/Multireq.h"
#include "links/Tcctestkit.h"
#include "strategy/Btreporttbl.h"
#include "strategy/Functionscripter.h"
#include "strategy/Scriptapi.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/Strategychart.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A chart of bars given as open, high, low, close, with its five back-test
// series and a signal slot whose runs are recorded.
class BacktestChart : public TStrategyChart {
  public:
    struct Bar {
        double open, high, low, close;
    };
    // Can be called again within a test with another number of bars, down to none. The series and
    // the signal line are resized along with the bars because the replay writes them by bar index;
    // spans handed out earlier may dangle afterwards.
    void SetBars(const std::vector<Bar>& bars)
    {
        for (auto* s : {&date, &open, &high, &low, &close, &volume})
            s->clear();
        for (size_t i = 0; i < bars.size(); ++i) {
            // Bars lie one whole day apart: bar 0 reads as 2025/12/09 at midnight and bar 3 as
            // 2025/12/12.
            date.push_back(46000 + static_cast<double>(i));
            open.push_back(bars[i].open);
            high.push_back(bars[i].high);
            low.push_back(bars[i].low);
            close.push_back(bars[i].close);
            volume.push_back(1);
        }
        // 99 occurs in no expected series, so a bar that is not reset shows up. That includes the
        // end bar, which is not replayed but must still read 0.
        for (auto& s : series)
            s.assign(bars.size(), 99); // a former back-test's leftovers
        udf.assign(bars.size(), 0);
    }
    const std::vector<double>& Series(TBacktestSeries which) const
    {
        return series[static_cast<size_t>(which)];
    }

    // The count comes from the closes alone, so the other bar vectors must keep the same length,
    // as SetBars ensures.
    int32_t BarCount() const override { return static_cast<int32_t>(close.size()); }
    std::span<const double> Bars(TBarField field) const override
    {
        switch (field) {
        case TBarField::Date:
            return date;
        case TBarField::Open:
            return open;
        case TBarField::High:
            return high;
        case TBarField::Low:
            return low;
        case TBarField::Close:
            return close;
        case TBarField::Volume:
            return volume;
        }
        return {};
    }
    int32_t SubWindowCount() const override { return 0; }
    bool ShowsIndicator(int32_t, TChartIndicator) const override { return false; }
    std::span<const double> IndicatorLine(int32_t, TChartIndicator, TChartLine, int32_t) const override
    {
        return {};
    }
    // A writable view of the same vector that Series returns, so the tests read exactly what the
    // replay stored.
    std::span<double> BacktestSeries(TBacktestSeries which) override
    {
        return series[static_cast<size_t>(which)];
    }
    bool UdfInUse(int32_t slot) const override { return slot == 0; }
    // All slots share this one line: a value written by slot 3 is overwritten when slot 1 runs for
    // the same bar.
    std::span<double> UdfLine(int32_t) override { return udf; }
    bool NewTicker() const override { return false; }
    bool NewBar() const override { return false; }
    void ClearNewTicker() override {}
    void ClearNewBar() override {}
    // Without a runUdf the run counts as successful, so a replay is not cut short; a false from
    // runUdf ends it.
    bool RunUdf(int32_t slot) override { return runUdf ? runUdf(slot) : true; }
    void AddUdfChart(int32_t slot) override { shownLines.push_back(slot); }
    void Repaint() override { ++repaints; }

    std::vector<double> date, open, high, low, close, volume, udf;
    std::vector<double> series[kBacktestSeriesCount];
    std::function<bool(int32_t)> runUdf;
    std::vector<int32_t> shownLines;
    int repaints = 0;
};

// The ten bars that the tables below are worked on.
const std::vector<BacktestChart::Bar> kTenBars = {
    {10, 11, 9, 10}, {10, 12, 9, 11}, {11, 13, 10, 12}, {12, 14, 11, 13}, {13, 13, 10, 11},
    {11, 12, 8, 9},  {9, 10, 7, 8},   {8, 11, 8, 10},   {10, 12, 6, 7},   {11, 12, 10, 11},
};

// Strategy 1 on FUT1 trading 2 with the chart above; it stands for the
// strategy's script windows: every replayed bar runs `onBar` with the bar,
// or the script given to UseScript, which reaches the script functions.
class BacktestTest : public qm::test::AccountTest,
                     public TStrategyHost,
                     public TStrategyChartWindows,
                     public TScriptWindowLink {
  protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        ASSERT_EQ(InitClientLogData(), 0);
        ASSERT_EQ(ScripterCommonDataInit(), 0);
        TProduct product = qm::test::MakeProduct("FUT1", 0);
        product.ContractSize = 50;
        std::memcpy(product.Currency, "HKD", 4);
        Add(product);
        TScriptOrder s = MakeScriptOrder(1, "FUT1");
        // The size of each simulated trade, so a move of 3 points books a profit of 6.
        s.PosLimit = 2;
        // 1 executes an action at the close of the bar that asked for it; the next-open test sets
        // 2 instead.
        s.DoAction = 1;
        ASSERT_EQ(ScriptOrderList->AddRecord(s), 0);
        chart.SetBars(kTenBars);
        // The hooks go in last, once strategy 1 is in the list and the chart has its bars, so a
        // lookup through them finds a complete set-up.
        hostToken_ = StrategyHost.Install(*this);
        chartsToken_ = StrategyChartWindows.Install(*this);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the hooks are released before the strategy records are freed, so
        // nothing reaches this fixture through them during the clean-up.
        chartsToken_.Release();
        hostToken_.Release();
        ScripterCommonDataFree();
        FreeClientLogData();
        AccountTest::TearDown();
    }
    static TScriptOrder& Record() { return *FindScriptOrder(1); }

    // The script's actions by bar, as the trading functions hand them over.
    void ActOn(std::map<int32_t, uint8_t> actions)
    {
        // The table is captured by copy because onBar outlives this call. A bar without an entry
        // succeeds without acting, so the replay goes on.
        onBar = [actions](int32_t bar) {
            const auto it = actions.find(bar);
            if (it == actions.end())
                return true;
            switch (it->second) {
            case kActionOpenLong:
                // The 5 does not show up in the simulated position, which stays at the 2 of
                // PosLimit.
                StrategyOpenLong(1, 0, 5);
                break;
            case kActionOpenShort:
                StrategyOpenShort(1, 0, 5);
                break;
            case kActionCloseLong:
                StrategyCloseLong(1, 0);
                break;
            // Stands for kActionCloseShort, the one action left.
            default:
                StrategyCloseShort(1, 0);
            }
            return true;
        };
    }
    void UseScript(const std::string& source)
    {
        engine_ = std::make_unique<qm::basic::Engine>();
        RegisterScriptApi(*engine_, *this, {true, 1});
        // Gives the script a way to report values as text: each call of Out appends its argument
        // to `out`.
        engine_->DefineFunction("Out", 1, qm::basic::ResultKind::None,
                                [this](qm::basic::CallContext& c) { out.push_back(c.ArgText(0)); });
        engine_->SetSource(source);
        // A failed assertion here leaves only this helper, not the calling test, which would go on
        // with its former onBar.
        ASSERT_TRUE(engine_->Compile()) << engine_->LastError().message;
        // The script is compiled once and its main part is executed for every bar. A runtime error
        // makes ExecuteMain return false, which ends the replay.
        onBar = [this](int32_t) { return engine_->ExecuteMain(); };
    }
    void Backtest()
    {
        // RunBacktest expects its caller to hold this flag for the whole run; it is what turns the
        // trading functions into simulated actions.
        Record().Backtesting = 1;
        RunBacktest(Record());
        Record().Backtesting = 0;
    }

    // --- TStrategyHost / TStrategyChartWindows / TScriptWindowLink ------------
    TStrategyChart* Find(int32_t no) override { return no == 1 && withChart ? &chart : nullptr; }
    // Both lookup interfaces answer through Find, so withChart = false hides the chart from either
    // of them.
    TStrategyChart* FindStrategyChart(int32_t no) override { return Find(no); }
    bool ExecuteStrategyScripts(int32_t no) override
    {
        // Noted before the script runs, so a bar whose script fails is listed too.
        replayed.push_back(FindScriptOrder(no)->CurBar);
        return onBar ? onBar(FindScriptOrder(no)->CurBar) : true;
    }
    // Only a request: the current bar is finished and the replay ends before the next one.
    void StopRunning() override { RequestReplayStop(1); }

    qm::SeamToken hostToken_;
    qm::SeamToken chartsToken_;
    BacktestChart chart;
    bool withChart = true;
    std::function<bool(int32_t)> onBar;
    std::unique_ptr<qm::basic::Engine> engine_;
    // Neither this list nor `out` is emptied by Backtest, so a test that replays more than once
    // clears it in between.
    std::vector<int32_t> replayed;
    std::vector<std::string> out;
};

// One column of BtStats.
struct Column {
    // The order matters, as the tables fill these fields by position. Losing figures are negative,
    // consecLosers included: a longest losing run of one trade is -1.
    double net, gross, loss;
    int32_t trades;
    double percent;
    int32_t winners, losers, even;
    double largestWin, largestLoss, avgWin, avgLoss, ratio, avgTrade;
    int32_t consecWinners, consecLosers;
    double barsWinners, barsLosers, drawdown, factor;
};

void ExpectColumn(const TBtStats& st, int32_t col, const Column& c)
{
    SCOPED_TRACE(col == kBtAll ? "all trades" : col == kBtLong ? "long trades" : "short trades");
    EXPECT_DOUBLE_EQ(st.NetProfit[col], c.net);
    EXPECT_DOUBLE_EQ(st.GrossProfit[col], c.gross);
    EXPECT_DOUBLE_EQ(st.GrossLoss[col], c.loss);
    EXPECT_EQ(st.Trades[col], c.trades);
    EXPECT_DOUBLE_EQ(st.PercentProfitable[col], c.percent);
    EXPECT_EQ(st.Winners[col], c.winners);
    EXPECT_EQ(st.Losers[col], c.losers);
    EXPECT_EQ(st.EvenTrades[col], c.even);
    EXPECT_DOUBLE_EQ(st.LargestWin[col], c.largestWin);
    EXPECT_DOUBLE_EQ(st.LargestLoss[col], c.largestLoss);
    EXPECT_DOUBLE_EQ(st.AvgWin[col], c.avgWin);
    EXPECT_DOUBLE_EQ(st.AvgLoss[col], c.avgLoss);
    EXPECT_DOUBLE_EQ(st.WinLossRatio[col], c.ratio);
    EXPECT_DOUBLE_EQ(st.AvgTrade[col], c.avgTrade);
    EXPECT_EQ(st.MaxConsecWinners[col], c.consecWinners);
    EXPECT_EQ(st.MaxConsecLosers[col], c.consecLosers);
    EXPECT_DOUBLE_EQ(st.AvgBarsWinners[col], c.barsWinners);
    EXPECT_DOUBLE_EQ(st.AvgBarsLosers[col], c.barsLosers);
    EXPECT_DOUBLE_EQ(st.MaxDrawdown[col], c.drawdown);
    EXPECT_DOUBLE_EQ(st.ProfitFactor[col], c.factor);
}

using Series = std::vector<double>;

} // namespace

// At the bar's close: long at 0, reversed short at 3 (+6), reversed long at
// 6 (+10), a second open long at 7 ignored, closed at 8 (-2); bar 9 is the
// end bar and is not replayed.
TEST_F(BacktestTest, ActionsAtTheCloseReverseAndBookEachTrade)
{
    ActOn({{0, kActionOpenLong},
           {3, kActionOpenShort},
           {6, kActionOpenLong},
           {7, kActionOpenLong},
           {8, kActionCloseLong}});
    Backtest();

    EXPECT_EQ(replayed, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // A reversal adds the codes of its two halves: 10 at bar 3 is close long 8 plus open short 2,
    // and 5 at bar 6 is close short 4 plus open long 1.
    EXPECT_EQ(chart.Series(TBacktestSeries::Signal), (Series{1, 0, 0, 10, 0, 0, 5, 0, 8, 0}));
    // Profit is booked on the exit bar from the closes: (13 - 10) * 2 = 6 at bar 3, (13 - 8) * 2 =
    // 10 at bar 6 and (7 - 8) * 2 = -2 at bar 8.
    EXPECT_EQ(chart.Series(TBacktestSeries::Profit), (Series{0, 0, 0, 6, 0, 0, 10, 0, -2, 0}));
    // A plain open or close at the bar's close leaves the position held during the bar, so bar 0
    // shows 0 and bar 8 still shows 2; a reversal already shows the new side.
    EXPECT_EQ(chart.Series(TBacktestSeries::Position), (Series{0, 2, 2, -2, -2, -2, 2, 2, 2, 0}));
    // The bar's best price against the entry. On a reversal bar the trade being left is measured:
    // bar 3 gives (14 - 10) * 2 = 8 for the long, and bar 4 gives (13 - 10) * 2 = 6 for the short.
    EXPECT_EQ(chart.Series(TBacktestSeries::Favourable), (Series{0, 4, 6, 8, 6, 10, 12, 6, 8, 0}));
    // The bar's worst price against the entry, positive when even that is in profit: bar 6 gives
    // (13 - 10) * 2 = 6 for the short, bar 8 gives (6 - 8) * 2 = -4 for the long.
    EXPECT_EQ(chart.Series(TBacktestSeries::Adverse), (Series{0, -2, 0, 2, 0, 2, 6, 0, -4, 0}));
    const TScriptOrder& r = Record();
    EXPECT_EQ(r.BtPosition, 0);
    // Totals count units, not trades: two long trades of 2 give 4, one short trade gives 2.
    EXPECT_EQ(r.BtLongTotal, 4);
    EXPECT_EQ(r.BtShortTotal, 2);
    // The entry bar does not count and the exit bar does: long over bars 1 to 3 and 7 to 8, short
    // over bars 4 to 6.
    EXPECT_EQ(r.BtBarsLong, 5);
    EXPECT_EQ(r.BtBarsShort, 3);
    EXPECT_EQ(r.BtBarsInMarket, 8);
    EXPECT_EQ(chart.repaints, 1);
    // Win/loss ratio is 8 / 2 = 4 from the averages, profit factor 16 / 2 = 8 from the sums. The
    // drawdown of -4 is the adverse excursion of bar 8.
    ExpectColumn(r.BtStats, kBtAll,
                 {14, 16, -2, 3, 200.0 / 3, 2, 1, 0, 10, -2, 8, -2, 4, 14.0 / 3, 2, -1, 1.5, 2, -4, 8});
    ExpectColumn(r.BtStats, kBtLong, {4, 6, -2, 2, 50, 1, 1, 0, 6, -2, 6, -2, 3, 2, 1, -1, 1, 2, -4, 3});
    // No losing short trade: profit factor 1, win/loss ratio 0.
    ExpectColumn(r.BtStats, kBtShort, {10, 10, 0, 1, 100, 1, 0, 0, 10, 0, 10, 0, 0, 10, 1, 0, 2, 0, 0, 1});
}

// "Next Bar On Open": each action runs at the next bar's open, and the
// close asked on the last replayed bar never runs.
TEST_F(BacktestTest, ActionsAtTheNextOpenLeaveTheLastBarsSignalUnexecuted)
{
    Record().DoAction = 2;
    ActOn({{0, kActionOpenLong},
           {3, kActionOpenShort},
           {6, kActionOpenLong},
           {7, kActionOpenLong},
           {8, kActionCloseLong}});
    Backtest();

    EXPECT_EQ(chart.Series(TBacktestSeries::Signal), (Series{0, 1, 0, 0, 10, 0, 0, 5, 0, 0}));
    // The opens give the same profits one bar later: (13 - 10) * 2 = 6 at bar 4 and (13 - 8) * 2 =
    // 10 at bar 7.
    EXPECT_EQ(chart.Series(TBacktestSeries::Profit), (Series{0, 0, 0, 0, 6, 0, 0, 10, 0, 0}));
    EXPECT_EQ(chart.Series(TBacktestSeries::Position), (Series{0, 2, 2, 2, -2, -2, -2, 2, 2, 0}));
    EXPECT_EQ(Record().BtPosition, 2);
    EXPECT_EQ(Record().BtPendingAction, kActionCloseLong);
    const TBtStats& st = Record().BtStats;
    // The long from bar 7 is never closed, so it is missing from the trade count, yet its -4 at
    // bar 8 is the drawdown: (6 - 8) * 2.
    ExpectColumn(st, kBtAll, {16, 16, 0, 2, 100, 2, 0, 0, 10, 0, 8, 0, 0, 8, 2, 0, 2, 0, -4, 1});
    ExpectColumn(st, kBtLong, {6, 6, 0, 1, 100, 1, 0, 0, 6, 0, 6, 0, 0, 6, 1, 0, 2, 0, -4, 1});
    ExpectColumn(st, kBtShort, {10, 10, 0, 1, 100, 1, 0, 0, 10, 0, 10, 0, 0, 10, 1, 0, 2, 0, 0, 1});
}

// Without a trade, without bars or without a chart nothing is booked and
// every figure stays 0, whatever a former back-test left.
TEST_F(BacktestTest, NoTradeLeavesEveryStatisticZero)
{
    struct Case {
        const char* name;
        bool chart;
        size_t bars;
        std::map<int32_t, uint8_t> actions;
        size_t replayed;
    };
    const Case cases[] = {
        {"no trade", true, 10, {}, 9},
        {"only opened", true, 10, {{2, kActionOpenShort}}, 9},
        {"a chart without bars", true, 0, {{0, kActionOpenLong}}, 0},
        {"no chart", false, 10, {{0, kActionOpenLong}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        withChart = c.chart;
        chart.SetBars({kTenBars.begin(), kTenBars.begin() + static_cast<ptrdiff_t>(c.bars)});
        // Fills the record with rubbish, so a path that returns early without clearing the
        // statistics fails.
        std::memset(&Record().BtStats, 0x7f, sizeof(TBtStats));
        replayed.clear();
        ActOn(c.actions);
        Backtest();
        EXPECT_EQ(replayed.size(), c.replayed);
        const TBtStats zero{};
        // Compares bytes, so even a negative zero would fail. In the "only opened" case the short
        // from 12 meets a high of 14 at bar 3, but without a closed trade the drawdown stays 0 as
        // well.
        EXPECT_EQ(std::memcmp(&Record().BtStats, &zero, sizeof zero), 0);
    }
}

// The replayed bars run from StartBar to the bar before the end bar; an end
// bar of -1 or past the bars is the last bar, a start bar outside them 0.
TEST_F(BacktestTest, ReplaysFromTheStartBarToTheBarBeforeTheEndBar)
{
    struct Case {
        int32_t startBar, endBar;
        // endIndex is exclusive, one past the last replayed bar.
        int32_t first, last, endIndex;
    };
    const Case cases[] = {
        {5, -1, 5, 98, 99}, {5, 250, 5, 98, 99}, {5, 50, 5, 49, 50}, {-3, 10, 0, 9, 10}, {100, 10, 0, 9, 10},
    };
    std::vector<BacktestChart::Bar> bars(100, {10, 11, 9, 10});
    chart.SetBars(bars);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.startBar << ".." << c.endBar);
        Record().StartBar = c.startBar;
        Record().EndBar = c.endBar;
        replayed.clear();
        Backtest();
        ASSERT_FALSE(replayed.empty());
        EXPECT_EQ(replayed.front(), c.first);
        EXPECT_EQ(replayed.back(), c.last);
        EXPECT_EQ(replayed.size(), static_cast<size_t>(c.last - c.first + 1));
        EXPECT_EQ(Record().EndIndex, c.endIndex);
    }
}

// The order functions of a replayed script reach neither the market nor a
// slot, while its trading wishes become simulated trades.
TEST_F(BacktestTest, AScriptCallingEveryOrderFunctionSendsNothing)
{
    // The eight Out lines each call one order function. OpenLong, OpenShort and CloseShort further
    // down are trading functions, which must still work in the simulation.
    UseScript("Out PlaceOrder(7, \"FUT1\", \"B\", 20, 1, False)\n"
              "Out DeleteOrderByNo(1)\n"
              "Out DeleteOrderByRef(\"FUT1\", \"\")\n"
              "Out DeleteAllOrder()\n"
              "Out AddCtpOrder(\"IF2501\", 3500, 1, \"B\", \"r\", 0)\n"
              "Out DeleteCtpOrderByNo(1)\n"
              "Out DeleteCtpOrderByRef(\"r\")\n"
              "Out DeleteAllCtpOrder()\n"
              "If GetChartBarData(\"C\", 0) > GetChartBarData(\"C\", 1) Then OpenLong 0, 1\n"
              "If GetChartBarData(\"C\", 0) < GetChartBarData(\"C\", 1) Then OpenShort 0, 1\n"
              "If GetChartBarData(\"C\", 0) = 7 Then CloseShort 0\n");
    Backtest();

    // Nine replayed bars times eight order functions; a call that raised an error would have ended
    // the replay and left fewer values.
    ASSERT_EQ(out.size(), 9u * 8u);
    for (const std::string& value : out)
        EXPECT_EQ(value, "-999999999");
    EXPECT_EQ(MRList->Count(), 0);
    // Slot 7 is the one PlaceOrder names; it must stay without an owner.
    EXPECT_EQ(FindSlot(7)->Owner, -1);
    // At bar 8 the close of 7 asks for OpenShort and then CloseShort. The reversal is still
    // pending and the position still long, so CloseShort does not fit and the signal stays 10.
    EXPECT_EQ(chart.Series(TBacktestSeries::Signal), (Series{1, 0, 0, 0, 10, 0, 0, 5, 10, 0}));
    // The reversals at bars 4, 7 and 8 each complete a trade; the short opened at bar 8 is not
    // counted.
    EXPECT_EQ(Record().BtStats.Trades[kBtAll], 3);
}

// A failing bar or "StopRunning" ends the replay there; the statistics
// cover what was replayed.
TEST_F(BacktestTest, AnErrorOrAStopEndsTheReplayAtItsBar)
{
    // The close is 13 at bar 3, where index 5 lies outside the array and raises a runtime error.
    UseScript("Dim a(2)\nOpenShort 0, 1\nIf GetChartBarData(\"C\", 0) = 13 Then a(5) = 1\n");
    Backtest();
    EXPECT_EQ(replayed, (std::vector<int32_t>{0, 1, 2, 3}));
    // An aborted replay does not close the open trade: the short from bar 0 remains.
    EXPECT_EQ(Record().BtPosition, -2);

    replayed.clear();
    // The close is first 12 at bar 2, so that is the last bar to run.
    UseScript("OpenShort 0, 1\nIf GetChartBarData(\"C\", 0) = 12 Then StopRunning\n");
    Backtest();
    EXPECT_EQ(replayed, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(chart.Series(TBacktestSeries::Signal)[0], 2);
    // One repaint per replay, the failed one included.
    EXPECT_EQ(chart.repaints, 2);
}

// Number 2 has neither a record nor a chart here. Setters and bar times answer kNoBar for it, the
// bar count answers 0 and the time text is empty.
TEST_F(BacktestTest, MarkersAndBarTimesNeedTheRecordAndTheChart)
{
    EXPECT_EQ(SetBacktestStartBar(1, 4), 4);
    EXPECT_EQ(SetBacktestEndBar(1, 8), 8);
    EXPECT_EQ(Record().StartBar, 4);
    EXPECT_EQ(Record().EndBar, 8);
    EXPECT_EQ(SetBacktestStartBar(2, 4), kNoBar);
    EXPECT_EQ(GetChartBarCount(1), 10);
    EXPECT_EQ(GetChartBarCount(2), 0);
    EXPECT_EQ(GetBarTime(1, 2), 46002);
    // Index 40 lies past the ten bars and gives the date of the last one, bar 9.
    EXPECT_EQ(GetBarTime(1, 40), 46009);
    EXPECT_EQ(GetBarTime(2, 2), kNoBar);
    EXPECT_EQ(GetBarTimeText(1, 0), "2025/12/09/00:00:00");
    EXPECT_EQ(GetBarTimeText(2, 0), "");
}

// A signal replay runs the slot once per bar with Replaying set, then shows
// its line; a failing bar ends it there.
TEST_F(BacktestTest, SignalReplayRunsTheSlotOverEveryBar)
{
    std::vector<int32_t> bars;
    chart.runUdf = [&](int32_t slot) {
        EXPECT_EQ(slot, 3);
        EXPECT_EQ(Record().Replaying, 1);
        bars.push_back(Record().CurBar);
        return true;
    };
    RunUdfOverBars(1, 3);
    EXPECT_EQ(bars.size(), 10u);
    // Unlike the strategy replay, the signal replay includes the last bar.
    EXPECT_EQ(bars.back(), 9);
    EXPECT_EQ(Record().Replaying, 0);
    EXPECT_EQ(chart.shownLines, (std::vector<int32_t>{3}));

    bars.clear();
    chart.runUdf = [&](int32_t) {
        bars.push_back(Record().CurBar);
        // False on the third call, so the replay must stop after three bars and still reset
        // Replaying.
        return bars.size() < 3;
    };
    RunUdfOverBars(1, 3);
    EXPECT_EQ(bars.size(), 3u);
    EXPECT_EQ(Record().Replaying, 0);
    // Slot 5 is past the last slot and strategy 2 does not exist; neither call may run a bar.
    RunUdfOverBars(1, 5);
    RunUdfOverBars(2, 0);
    EXPECT_EQ(bars.size(), 3u);
}

namespace {

// The width follows the page on show: four cells on the summary, six on the trade pages.
std::vector<std::string> ReportRow(const TBTReportTbl& tbl, int32_t row)
{
    std::vector<std::string> cells;
    for (int32_t col = 0; col < tbl.ColumnCount(); ++col)
        cells.push_back(tbl.Cell(row, col));
    return cells;
}

using Cells = std::vector<std::string>;

} // namespace

// The report of the run at the close above, with a contract size of 50:
// money is the figure times 50 with the product's currency.
TEST_F(BacktestTest, ReportShowsTheSummaryAndTheTradesByPage)
{
    ActOn({{0, kActionOpenLong},
           {3, kActionOpenShort},
           {6, kActionOpenLong},
           {7, kActionOpenLong},
           {8, kActionCloseLong}});
    Backtest();
    TBTReportTbl tbl;
    tbl.ShowPage(kReportSummary, 1);
    ASSERT_EQ(tbl.RowCount(), 21);
    EXPECT_EQ(ReportRow(tbl, 0), (Cells{"", "All Trades", "Long Trades", "Short Trades"}));
    EXPECT_EQ(ReportRow(tbl, 1), (Cells{"Trades", "3", "2", "1"}));
    // The net profits of 14, 4 and 10 times the contract size of 50.
    EXPECT_EQ(ReportRow(tbl, 2), (Cells{"Net Profit", "700.00 HKD", "200.00 HKD", "500.00 HKD"}));
    EXPECT_EQ(ReportRow(tbl, 10), (Cells{"Percent Profitable", "66.67%", "50.00%", "100.00%"}));
    // The record holds the longest losing run as -1; the report shows it without the sign.
    EXPECT_EQ(ReportRow(tbl, 16), (Cells{"Max Consec.Losers", "1", "1", "0"}));
    EXPECT_EQ(ReportRow(tbl, 17), (Cells{"Avg #bars in Winners", "1.5", "1.0", "2.0"}));
    EXPECT_EQ(ReportRow(tbl, 19), (Cells{"Max Drawdown", "-200.00 HKD", "-200.00 HKD", "0.00 HKD"}));
    EXPECT_EQ(ReportRow(tbl, 20), (Cells{"Profit Factor", "8.00", "3.00", "1.00"}));

    const std::string t0 = "2025/12/09/00:00:00", t3 = "2025/12/12/00:00:00", t6 = "2025/12/15/00:00:00",
                      t8 = "2025/12/17/00:00:00";
    tbl.ShowPage(kReportAllTrades, 1);
    // A header and two rows per trade, entry then exit. The P&L stands in the entry row: 6 * 50 =
    // 300 for the first trade.
    ASSERT_EQ(tbl.RowCount(), 7);
    EXPECT_EQ(ReportRow(tbl, 0), (Cells{"Trades No.", "Bar No.", "Buy Sell", "Date Time", "Price", "P&L"}));
    EXPECT_EQ(ReportRow(tbl, 1), (Cells{"1", "0", "Buy", t0, "10", "300.00 HKD"}));
    EXPECT_EQ(ReportRow(tbl, 2), (Cells{"", "3", "Sell", t3, "13", ""}));
    // The reversal's bar is the exit of one trade and the entry of the next.
    EXPECT_EQ(ReportRow(tbl, 3), (Cells{"2", "3", "Sell", t3, "13", "500.00 HKD"}));
    EXPECT_EQ(ReportRow(tbl, 4), (Cells{"", "6", "Buy", t6, "8", ""}));
    EXPECT_EQ(ReportRow(tbl, 5), (Cells{"3", "6", "Buy", t6, "8", "-100.00 HKD"}));
    EXPECT_EQ(ReportRow(tbl, 6), (Cells{"", "8", "Sell", t8, "7", ""}));
    // The first row of each pair of trade rows.
    EXPECT_EQ(tbl.MergedRows(), (std::vector<int32_t>{1, 3, 5}));

    tbl.ShowPage(kReportWinning, 1);
    ASSERT_EQ(tbl.RowCount(), 5);
    EXPECT_EQ(ReportRow(tbl, 3), (Cells{"2", "3", "Sell", t3, "13", "500.00 HKD"}));

    // A winner's entry row is overwritten by the next trade's entry.
    tbl.ShowPage(kReportLosing, 1);
    ASSERT_EQ(tbl.RowCount(), 3);
    // Numbering restarts on each page: the third trade of the run is number 1 among the losers.
    EXPECT_EQ(ReportRow(tbl, 1), (Cells{"1", "6", "Buy", t6, "8", "-100.00 HKD"}));
    EXPECT_EQ(ReportRow(tbl, 2), (Cells{"", "8", "Sell", t8, "7", ""}));

    // Without trades every figure shows 0; without a record nothing.
    ActOn({});
    Backtest();
    tbl.ShowPage(kReportSummary, 1);
    EXPECT_EQ(ReportRow(tbl, 2), (Cells{"Net Profit", "0", "0", "0"}));
    tbl.ShowPage(kReportAllTrades, 1);
    EXPECT_EQ(tbl.RowCount(), 1);
    // There is no strategy 7: the row labels remain and the figures are blank.
    tbl.ShowPage(kReportSummary, 7);
    EXPECT_EQ(ReportRow(tbl, 1), (Cells{"Trades", "", "", ""}));
}

// Five signals of one chart run in engines of their own, each reading the
// bar it is run for and writing its own value; the value-table functions
// are accepted and do nothing; an unbound signal reads no chart.
TEST_F(BacktestTest, SignalsRunInFiveEnginesOfTheirOwn)
{
    UserDefinedFunction signals(1);
    // Each slot puts its own number into x, so a variable or source shared between the engines
    // would change the hundreds of the result.
    for (int32_t slot = 0; slot < kUdfSlotCount; ++slot)
        signals.SetSource("x = " + std::to_string(slot) +
                              "\ny = SetUDFData(0, 0, x * 100 + GetChartBarData(\"C\", 0))",
                          slot);
    std::string message;
    ASSERT_TRUE(signals.Run(3, &message)) << message;
    // Outside a replay, offset 0 is the last bar, whose close is 11: 3 * 100 + 11 = 311.
    EXPECT_EQ(chart.udf[9], 311);
    ASSERT_TRUE(signals.Run(1, &message)) << message;
    EXPECT_EQ(chart.udf[9], 111);
    EXPECT_EQ(signals.GetSource(2).substr(0, 5), "x = 2");
    EXPECT_EQ(signals.GetSource(5), "");
    EXPECT_FALSE(signals.Run(5, &message));

    signals.SetSource("ShowDataByNo 1, \"a\", \"b\"\nShowDataByLabel \"a\", \"b\"\n"
                      "y = GetDataByNo(1) & GetDataByLabel(\"a\")\nz = SetUDFData(0, 0, Len(y) + 5)",
                      0);
    ASSERT_TRUE(signals.Run(0, &message)) << message;
    // Both lookups yield text of length 0, so Len(y) + 5 is 5.
    EXPECT_EQ(chart.udf[9], 5);

    UserDefinedFunction unbound(-1);
    unbound.SetSource("y = SetUDFData(0, 0, GetChartBarData(\"C\", 0))", 0);
    ASSERT_TRUE(unbound.Run(0, &message)) << message;
    // Still the 5 of the previous signal: the unbound one succeeds but writes nothing to the chart
    // either.
    EXPECT_EQ(chart.udf[9], 5);

    signals.SetSource("If", 4);
    EXPECT_FALSE(signals.Run(4, &message));
    // rfind from position 0 can match only at the start, so this checks the prefix of the message.
    EXPECT_EQ(message.rfind("Compile Error: ", 0), 0u) << message;
    // Compiles, but fails when run because index 3 lies outside the array, which leads to the
    // other message prefix.
    signals.SetSource("Dim a(1)\na(3) = 1", 4);
    EXPECT_FALSE(signals.Run(4, &message));
    EXPECT_EQ(message.rfind("RuntimeError:", 0), 0u) << message;
}

// A signal added to the chart is replayed over every bar, so its line holds
// a value per bar.
TEST_F(BacktestTest, BacktestSignalFillsTheLineOverAllBars)
{
    UserDefinedFunction signals(1);
    signals.SetSource("y = SetUDFData(0, 0, GetChartBarData(\"C\", 0) * 2)", 0);
    chart.runUdf = [&](int32_t slot) {
        std::string message;
        return signals.Run(slot, &message);
    };
    // With -1 there is no strategy to replay, so no line is shown.
    BacktestSignal(-1, 0);
    EXPECT_TRUE(chart.shownLines.empty());
    BacktestSignal(1, 0);
    // Twice the close of each bar. During the replay, offset 0 follows the replayed bar; were it
    // fixed at the last bar, the line would not hold these ten values.
    EXPECT_EQ(chart.udf, (Series{20, 22, 24, 26, 22, 18, 16, 20, 14, 22}));
    EXPECT_EQ(chart.shownLines, (std::vector<int32_t>{0}));
}
