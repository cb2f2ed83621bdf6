/*
 * Replays a strategy's scripts over its chart's bars and turns the result into trade statistics.
 * BacktestAction notes one pending action in the record; RunBacktest fills it at the bar's close
 * or at the next bar's open, depending on DoAction, and the fills and open positions are written
 * into the chart's backtest series. ComputeBacktestStats reads those series back, so they have to
 * be cleared before a run and filled before the figures are taken. Records and charts are found by
 * strategy number, and looked up again after a script has run.
 */
#include "strategy/Strategybacktest.h"

#include "strategy/Strategychart.h"
#include "ta/Fmdate.h"

#include <algorithm>
#include <cmath>

namespace {

// The bar's value of a series, 0 past its end.
double SeriesAt(TStrategyChart& chart, TBacktestSeries which, int32_t bar)
{
    const std::span<double> series = chart.BacktestSeries(which);
    return bar >= 0 && static_cast<size_t>(bar) < series.size() ? series[static_cast<size_t>(bar)] : 0.0;
}

void SeriesSet(TStrategyChart& chart, TBacktestSeries which, int32_t bar, double value)
{
    const std::span<double> series = chart.BacktestSeries(which);
    if (bar >= 0 && static_cast<size_t>(bar) < series.size())
        series[static_cast<size_t>(bar)] = value;
}

double BarAt(const TStrategyChart& chart, TBarField field, int32_t bar)
{
    const std::span<const double> series = chart.Bars(field);
    return bar >= 0 && static_cast<size_t>(bar) < series.size() ? series[static_cast<size_t>(bar)] : 0.0;
}

// Needed before a run: fills add their code to Signal and flat bars write no excursions, so values
// of an earlier run would be counted in this one.
void ClearBacktestSeries(TStrategyChart& chart)
{
    for (int32_t s = 0; s < kBacktestSeriesCount; ++s)
        std::ranges::fill(chart.BacktestSeries(static_cast<TBacktestSeries>(s)), 0.0);
}

// The pending simulated action at price p of the bar.
void ExecutePendingAction(TScriptOrder& r, TStrategyChart& chart, int32_t bar, double p)
{
    const uint8_t pending = r.BtPendingAction;
    // Cleared before the checks, so an action that no longer fits the position is dropped and not
    // tried again on a later bar.
    r.BtPendingAction = 0;
    const double a = r.PosLimit;
    int32_t code = 0;
    switch (pending) {
    case kActionOpenLong:
        if (r.BtPosition > 0)
            return;
        code = kBtOpenLong;
        if (r.BtPosition < 0) {
            code = kBtReverseToLong;
            // Books the short that ends here, before BtEntryPrice takes the new price: with a
            // limit of 2, an entry at 100 and p at 95 the profit is 2 * (100 - 95) = 10.
            SeriesSet(chart, TBacktestSeries::Profit, bar, a * (r.BtEntryPrice - p));
            // A fill at the close comes after WriteExcursions has put the old short into the
            // series, so the new position replaces it here.
            SeriesSet(chart, TBacktestSeries::Position, bar, a);
        }
        r.BtLongTotal += r.PosLimit;
        r.BtPosition = r.PosLimit;
        r.BtEntryPrice = p;
        break;
    case kActionOpenShort:
        if (r.BtPosition < 0)
            return;
        code = kBtOpenShort;
        if (r.BtPosition > 0) {
            code = kBtReverseToShort;
            SeriesSet(chart, TBacktestSeries::Profit, bar, a * (p - r.BtEntryPrice));
            SeriesSet(chart, TBacktestSeries::Position, bar, -a);
        }
        r.BtShortTotal += r.PosLimit;
        r.BtPosition = -r.PosLimit;
        r.BtEntryPrice = p;
        break;
    case kActionCloseLong:
        if (r.BtPosition <= 0)
            return;
        SeriesSet(chart, TBacktestSeries::Profit, bar, a * (p - r.BtEntryPrice));
        r.BtPosition = 0;
        code = kBtCloseLong;
        break;
    case kActionCloseShort:
        if (r.BtPosition >= 0)
            return;
        SeriesSet(chart, TBacktestSeries::Profit, bar, a * (r.BtEntryPrice - p));
        r.BtPosition = 0;
        code = kBtCloseShort;
        break;
    default:
        return;
    }
    // The series starts at 0, so a bar with one fill holds exactly its code, which
    // ComputeBacktestStats compares. Actions that did not fit have returned and leave no mark.
    SeriesSet(chart, TBacktestSeries::Signal, bar, SeriesAt(chart, TBacktestSeries::Signal, bar) + code);
}

// The excursions of the open simulated position at the bar's high and low.
void WriteExcursions(const TScriptOrder& r, TStrategyChart& chart, int32_t bar)
{
    const double q = r.BtPosition;
    if (q == 0)
        return;
    const double high = BarAt(chart, TBarField::High, bar);
    const double low = BarAt(chart, TBarField::Low, bar);
    if (q > 0) {
        SeriesSet(chart, TBacktestSeries::Favourable, bar, (high - r.BtEntryPrice) * q);
        SeriesSet(chart, TBacktestSeries::Adverse, bar, (low - r.BtEntryPrice) * q);
    } else {
        // The size of a short is -q. With q = -2, entry 100, high 103 and low 96 the adverse value
        // is 2 * (100 - 103) = -6 and the favourable one 2 * (100 - 96) = 8.
        SeriesSet(chart, TBacktestSeries::Adverse, bar, -q * (r.BtEntryPrice - high));
        SeriesSet(chart, TBacktestSeries::Favourable, bar, -q * (r.BtEntryPrice - low));
    }
    SeriesSet(chart, TBacktestSeries::Position, bar, q);
}

// One column's running figures while the bars are read.
struct BtColumnRun {
    int32_t streak = 0;
    double barsWinners = 0;
    double barsLosers = 0;
};

void CountTrade(TBtStats& st, BtColumnRun& run, int32_t col, double result, int32_t held)
{
    st.Trades[col] += 1;
    if (result > 0) {
        st.GrossProfit[col] += result;
        st.Winners[col] += 1;
        st.LargestWin[col] = std::max(st.LargestWin[col], result);
        run.barsWinners += held;
        run.streak = std::max(run.streak, 0) + 1;
        st.MaxConsecWinners[col] = std::max(st.MaxConsecWinners[col], run.streak);
    } else if (result < 0) {
        st.GrossLoss[col] += result;
        st.Losers[col] += 1;
        st.LargestLoss[col] = std::min(st.LargestLoss[col], result);
        run.barsLosers += held;
        // A loss after a run of wins restarts the count: from 3 it goes to min(3, 0) - 1 = -1.
        // MaxConsecLosers keeps the sign, so three losses in a row are stored as -3.
        run.streak = std::min(run.streak, 0) - 1;
        st.MaxConsecLosers[col] = std::min(st.MaxConsecLosers[col], run.streak);
    } else {
        st.EvenTrades[col] += 1;
        run.streak = 0;
    }
}

void DeriveFigures(TBtStats& st, const BtColumnRun& run, int32_t col)
{
    if (st.Trades[col] == 0) {
        // A column without trades keeps every figure 0, its drawdown too.
        st.MaxDrawdown[col] = 0;
        return;
    }
    // GrossLoss is a sum of negative results, so it is added: 300 and -120 give 180.
    st.NetProfit[col] = st.GrossProfit[col] + st.GrossLoss[col];
    st.PercentProfitable[col] = st.Winners[col] * 100.0 / st.Trades[col];
    st.AvgWin[col] = st.Winners[col] > 0 ? st.GrossProfit[col] / st.Winners[col] : 0;
    st.AvgLoss[col] = st.Losers[col] > 0 ? st.GrossLoss[col] / st.Losers[col] : 0;
    st.WinLossRatio[col] = st.AvgLoss[col] != 0 ? std::fabs(st.AvgWin[col] / st.AvgLoss[col]) : 0;
    st.AvgTrade[col] = st.NetProfit[col] / st.Trades[col];
    st.AvgBarsWinners[col] = st.Winners[col] > 0 ? run.barsWinners / st.Winners[col] : 0;
    st.AvgBarsLosers[col] = st.Losers[col] > 0 ? run.barsLosers / st.Losers[col] : 0;
    // The minus makes the factor positive, -300 / -120 = 2.5; without losses it is set to 1, which
    // avoids dividing by 0.
    st.ProfitFactor[col] = st.GrossLoss[col] != 0 ? -st.GrossProfit[col] / st.GrossLoss[col] : 1;
}

// Whether the bar's adverse excursion counts for the long or short column.
bool CountsForSide(const TScriptOrder& r, int32_t code, double position, bool longSide)
{
    // With DoAction 2 a fill comes before the bar's excursions, so the stored position tells whose
    // they are. With DoAction 1 they are written before the fill at the close: on a bar that
    // reverses long to short the position already reads short while the excursion belongs to the
    // long, so the code decides. With other values neither side counts.
    const int32_t closing = longSide ? kBtReverseToShort : kBtReverseToLong;
    const int32_t closed = longSide ? kBtCloseLong : kBtCloseShort;
    const bool held = longSide ? position > 0 : position < 0;
    if (r.DoAction == 2)
        return held;
    if (r.DoAction == 1)
        return code == closing || code == closed || (code == 0 && held);
    return false;
}

} // namespace

TStrategyChart* FindStrategyChart(int32_t no)
{
    return StrategyChartWindows->Find(no);
}

int32_t GetChartBarCount(int32_t no)
{
    const TStrategyChart* chart = FindStrategyChart(no);
    return chart != nullptr ? chart->BarCount() : 0;
}

double GetBarTime(int32_t no, int32_t index)
{
    const TStrategyChart* chart = FindStrategyChart(no);
    if (chart == nullptr)
        return kNoBar;
    const std::span<const double> dates = chart->Bars(TBarField::Date);
    const int32_t count = std::min<int32_t>(chart->BarCount(), static_cast<int32_t>(dates.size()));
    if (count <= 0)
        return kNoBar;
    // An index outside the bars means the last one: -1 with 50 bars reads bar 49.
    if (index < 0 || index >= count)
        index = count - 1;
    return dates[static_cast<size_t>(index)];
}

std::string GetBarTimeText(int32_t no, int32_t index)
{
    const double time = GetBarTime(no, index);
    if (time == kNoBar)
        return {};
    static constexpr char kPicture[] = "yyyy/mm/dd/hh:nn:ss";
    char text[2 * sizeof kPicture + 1];
    fmFormatDate(time, kPicture, text);
    return text;
}

int32_t SetBacktestStartBar(int32_t no, int32_t bar)
{
    TScriptOrder* r = FindScriptOrder(no);
    if (r == nullptr)
        return kNoBar;
    r->StartBar = bar;
    return bar;
}

int32_t SetBacktestEndBar(int32_t no, int32_t bar)
{
    TScriptOrder* r = FindScriptOrder(no);
    if (r == nullptr)
        return kNoBar;
    r->EndBar = bar;
    return bar;
}

void RefreshStrategyChart(int32_t no)
{
    if (TStrategyChart* chart = FindStrategyChart(no))
        chart->Repaint();
}

void BacktestAction(uint8_t action, TScriptOrder& record)
{
    const int32_t q = record.BtPosition;
    // An open fits while flat or against the present position, where it becomes a reversal; a
    // close needs a position on its side. A later action that fits replaces one still pending, and
    // one that does not fit leaves it in place.
    const bool fits = (action == kActionOpenLong && q <= 0) || (action == kActionOpenShort && q >= 0) ||
                      (action == kActionCloseLong && q > 0) || (action == kActionCloseShort && q < 0);
    if (fits)
        record.BtPendingAction = action;
}

void RunBacktest(TScriptOrder& record)
{
    // Copied now, as record may be gone once a script has run; from the loop on, the number is
    // used to find it again.
    const int32_t no = record.StrategyNo;
    TStrategyChart* chart = FindStrategyChart(no);
    const int32_t n = chart != nullptr ? chart->BarCount() : 0;
    if (record.StartBar < 0 || record.StartBar >= n)
        record.StartBar = 0;
    // EndBar stays as set. Without bars n is 0 and this gives -1, so the loop below does not run.
    record.EndIndex = record.EndBar >= 0 && record.EndBar < n ? record.EndBar : n - 1;
    record.CurBar = record.StartBar;
    record.BtPosition = 0;
    record.BtLongTotal = 0;
    record.BtShortTotal = 0;
    record.BtEntryPrice = 0;
    record.BtBarsLong = 0;
    record.BtBarsShort = 0;
    record.BtBarsInMarket = 0;
    record.BtPendingAction = 0;
    record.ReplayStop = 0;
    record.BtStats = {};
    if (chart == nullptr) {
        ComputeBacktestStats(record, nullptr);
        return;
    }
    ClearBacktestSeries(*chart);
    // The bar at EndIndex is left out: from 10 to 49 there are 39 replays, bars 10 to 48, the same
    // range ComputeBacktestStats reads.
    const int32_t replays = record.EndIndex - record.StartBar;
    for (int32_t i = 0; i < replays; ++i) {
        // The script may close windows: the record is looked up again.
        TScriptOrder* r = FindScriptOrder(no);
        if (r == nullptr || r->ReplayStop)
            break;
        const int32_t bar = r->CurBar;
        // An action noted on bar 10 fills at the open of bar 11, ahead of WriteExcursions, so the
        // whole range of bar 11 counts for the new position.
        if (i > 0 && r->DoAction == 2)
            ExecutePendingAction(*r, *chart, bar, BarAt(*chart, TBarField::Open, bar));
        WriteExcursions(*r, *chart, bar);
        // The old chart pointer is compared and not followed, so a chart closed by the script ends
        // the loop before it is touched again.
        if (!StrategyHost->ExecuteStrategyScripts(no) || FindStrategyChart(no) != chart)
            break;
        r = FindScriptOrder(no);
        if (r == nullptr)
            return;
        if (r->DoAction == 1)
            ExecutePendingAction(*r, *chart, bar, BarAt(*chart, TBarField::Close, bar));
        r->CurBar += 1;
        if (r->BtPosition > 0)
            r->BtBarsLong += 1;
        else if (r->BtPosition < 0)
            r->BtBarsShort += 1;
    }
    TScriptOrder* r = FindScriptOrder(no);
    if (r == nullptr)
        return;
    chart = FindStrategyChart(no);
    if (chart != nullptr)
        chart->Repaint();
    ComputeBacktestStats(*r, chart);
}

void ComputeBacktestStats(TScriptOrder& record, TStrategyChart* chart)
{
    TBtStats& st = record.BtStats;
    st = {};
    record.BtBarsInMarket = record.BtBarsLong + record.BtBarsShort;
    if (chart == nullptr)
        return;
    BtColumnRun runs[kBtColumns];
    double previous = 0;
    int32_t runLength = 0;
    int32_t held = 0;
    for (int32_t k = record.StartBar; k < record.EndIndex; ++k) {
        const double position = SeriesAt(*chart, TBacktestSeries::Position, k);
        if (position != previous) {
            // A change of position ends a run. For fills at the open, a position held on bars 6 to
            // 9 and closed on bar 10 gives 3, because the entry bar restarts the count at 0.
            held = runLength;
            runLength = 0;
            previous = position;
        } else if (position != 0) {
            runLength += 1;
        }
        const int32_t code = static_cast<int32_t>(SeriesAt(*chart, TBacktestSeries::Signal, k));
        if (code == kBtReverseToLong || code == kBtReverseToShort || code == kBtCloseShort ||
            code == kBtCloseLong) {
            const double result = SeriesAt(*chart, TBacktestSeries::Profit, k);
            // A reversal to long ends a short, so its profit goes to the short column. The
            // combined column takes the trade too, and its streaks run across both sides.
            const int32_t side = code == kBtReverseToLong || code == kBtCloseShort ? kBtShort : kBtLong;
            CountTrade(st, runs[kBtAll], kBtAll, result, held);
            CountTrade(st, runs[side], side, result, held);
        }
        const double adverse = SeriesAt(*chart, TBacktestSeries::Adverse, k);
        st.MaxDrawdown[kBtAll] = std::min(st.MaxDrawdown[kBtAll], adverse);
        if (CountsForSide(record, code, position, false))
            st.MaxDrawdown[kBtShort] = std::min(st.MaxDrawdown[kBtShort], adverse);
        if (CountsForSide(record, code, position, true))
            st.MaxDrawdown[kBtLong] = std::min(st.MaxDrawdown[kBtLong], adverse);
    }
    for (int32_t col = 0; col < kBtColumns; ++col)
        DeriveFigures(st, runs[col], col);
}

void RunUdfOverBars(int32_t no, int32_t slot)
{
    TScriptOrder* r = FindScriptOrder(no);
    TStrategyChart* chart = FindStrategyChart(no);
    if (r == nullptr || chart == nullptr || slot < 0 || slot >= kUdfSlotCount)
        return;
    r->Replaying = 1;
    r->CurBar = 0;
    const int32_t bars = chart->BarCount();
    for (int32_t i = 0; i < bars; ++i) {
        // One failing bar stops the replay: its error is shown once.
        if (!chart->RunUdf(slot))
            break;
        r = FindScriptOrder(no);
        // Checked after the run and before CurBar is advanced, since either the record or the
        // chart may have gone meanwhile.
        if (r == nullptr || FindStrategyChart(no) != chart)
            return;
        r->CurBar += 1;
    }
    r->Replaying = 0;
    chart->AddUdfChart(slot);
}
