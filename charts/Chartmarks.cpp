// The marks the controller keeps on the price sub-window: the user's own done
// trades of the product as buy and sell marks, candle marks (pattern hits)
// and order-detail lines, and their reset with each load.
#include "charts/Newvqchart.h"

#include "ta/Fmdate.h"

#include <strings.h>

#include <ctime>

namespace {

constexpr int32_t kBaseSubwin = 0;
constexpr double kMarkValue = 100;

int32_t SecondOfDay(int32_t hour, int32_t minute, int32_t second)
{
    return hour * 3600 + minute * 60 + second;
}

// The local time of day of a trade, in seconds.
int32_t TradeSecondOfDay(time_t time)
{
    // The struct starts zeroed and is filled by the reentrant localtime_r, so no shared static
    // buffer is involved.
    tm local{};
    // A time that cannot be converted counts as midnight, second 0 of the day.
    if (!localtime_r(&time, &local))
        return 0;
    return SecondOfDay(local.tm_hour, local.tm_min, local.tm_sec);
}

} // namespace

// Turns newly reported trades into marks. TradeLogPos is the index of the first trade not yet
// settled. It moves past a trade that got a mark, belongs to another product or lies before the
// searched bars, and it stays on one later than the last bar, so repeated calls do not mark a
// trade twice.
void TNewVQChart::PollTradeLog()
{
    // Against a partly loaded series a trade could look earlier than the first bar and be passed
    // over for good.
    if (DownloadState != ChartDownloadState::Done)
        return;
    const int32_t count = port_->DoneTradeCount();
    // A trade waiting for its bar keeps TradeLogPos below count, so it is looked at again even
    // when the port reports no change.
    if (!port_->DoneTradesChanged() && TradeLogPos >= count)
        return;
    const fmBars& bars = Graph->Bars;
    for (int32_t i = TradeLogPos; i < count; ++i) {
        TChartDoneTrade trade;
        // The trades before i are settled by now, so the next call resumes at the one that could
        // not be read.
        if (!port_->DoneTrade(i, trade))
            return;
        // Codes match without regard to case and on their first 16 characters at most.
        if (strncasecmp(trade.code.c_str(), ProdCode.c_str(), 16) != 0) {
            TradeLogPos = i + 1;
            continue;
        }
        const int32_t t = TradeSecondOfDay(trade.time);
        bool placed = false;
        for (int32_t j = FindTodayStartBar(); j < bars.size && !placed; ++j) {
            int32_t hour = 0, minute = 0, second = 0;
            fmDateToYMD(bars.date.data[j], nullptr, nullptr, nullptr, &hour, &minute, &second);
            // The bar's time rounded down to a multiple of Interval. With Interval 300 a bar
            // stamped 09:32:10 (34330) gives slot 34200; a trade at 09:33:20 (34400) then has d =
            // 200 and belongs to it.
            const int32_t slot = Interval > 0 ? Interval * (SecondOfDay(hour, minute, second) / Interval) : 0;
            const int32_t d = t - slot;
            if (d < 0) { // before this bar's slot: no mark, never retried
                TradeLogPos = i + 1;
                // Set although no mark was added: it ends the scan and keeps the trade out of the
                // waiting branch below.
                placed = true;
            } else if (d < Interval) {
                AddTradeMark(j, trade.side == 'B' ? 1 : 2, trade.quantity);
                TradeLogPos = i + 1;
                LastTradeMarkBar = j;
                placed = true;
            }
        }
        if (!placed) { // later than the last bar: tried again once the live bars catch up
            TradeLogPos = i;
            return;
        }
    }
}

// Gives the bar where the search for a trade's slot starts: the first bar of the business date, or
// bar 0 if no bar has that date. A later bar that already got a mark takes precedence, which
// shortens the scan but relies on trades arriving in time order.
int32_t TNewVQChart::FindTodayStartBar() const
{
    const int32_t today = port_->BusinessDate();
    const fmBars& bars = Graph->Bars;
    int32_t start = 0;
    for (int32_t j = 0; j < bars.size; ++j) {
        int32_t year = 0, month = 0, day = 0;
        fmDateToYMD(bars.date.data[j], &year, &month, &day, nullptr, nullptr, nullptr);
        // The date is compared as one number: 5 March 2024 becomes 20240305.
        if (year * 10000 + month * 100 + day == today) {
            start = j;
            break;
        }
    }
    // Bar 0 doubles as "no mark yet", and the size test discards an index beyond the present bars.
    if (LastTradeMarkBar != 0 && LastTradeMarkBar > start && LastTradeMarkBar < bars.size)
        return LastTradeMarkBar;
    return start;
}

// Both values go back together: a leftover mark bar would start the search too late, and the
// trades before it would get no mark.
void TNewVQChart::ResetTradeLogPos()
{
    TradeLogPos = 0;
    LastTradeMarkBar = 0;
}

void TNewVQChart::ResetMarkers(bool all)
{
    if (all) {
        // The position and the marks are reset as a pair. Marks left in place would be doubled by
        // the next PollTradeLog, and a position left in place would keep them from coming back.
        ResetTradeLogPos();
        RemoveAllTradeMarks();
    }
    OrderLinesShown = 0;
    fmGraph& graph = Graph->Graph;
    if (!graph.tradeButtons || graph.subwinCount <= kBaseSubwin)
        return;
    Graph->RemoveAllOrderLines();
    fmChart base{};
    // The chart is read into a local copy, set back to automatic scaling and written back, which
    // undoes a range widened by ShowBuySell.
    if (fmGraphGetChart(&graph, &base, kBaseSubwin, 0) == 0) {
        base.minValue = base.maxValue = 0;
        base.autoMin = base.autoMax = 1;
        fmGraphSetChart(&graph, &base, kBaseSubwin, 0);
    }
}

void TNewVQChart::AddTradeMark(int32_t bar, int32_t side, int32_t quantity)
{
    fmGraphTradeMarkAdd(&Graph->Graph, kBaseSubwin, -1, 0, 0, bar, kMarkValue, side, quantity);
}

int32_t TNewVQChart::GetTradeMarkCount() const
{
    const fmGraph& graph = Graph->Graph;
    return graph.subwinCount > kBaseSubwin ? graph.subwins[kBaseSubwin].tradeMarks.count : 0;
}

int TNewVQChart::RemoveAllTradeMarks()
{
    // Back to front, so that a removal does not shift the indexes still to be visited.
    for (int32_t i = GetTradeMarkCount() - 1; i >= 0; --i)
        fmGraphTradeMarkRemove(&Graph->Graph, kBaseSubwin, i);
    return 0;
}

void TNewVQChart::AddCandleMark(double bar)
{
    fmGraphMarkAdd(&Graph->Graph, kBaseSubwin, -1, 0, 0, bar, kMarkValue);
}

int32_t TNewVQChart::GetCandleMarkCount() const
{
    const fmGraph& graph = Graph->Graph;
    return graph.subwinCount > kBaseSubwin ? graph.subwins[kBaseSubwin].marks.count : 0;
}

// Moves an existing mark and returns 0, or returns -1 when the sub-window or the mark does not
// exist. SignCandle uses that -1 to decide that a mark must be added.
int TNewVQChart::SetCandleMarkBar(int32_t subwin, int32_t index, double bar)
{
    fmGraph& graph = Graph->Graph;
    if (subwin < 0 || subwin >= graph.subwinCount || graph.subwins[subwin].marks.count == 0)
        return -1;
    fmItemList<fmMark>& marks = graph.subwins[subwin].marks;
    if (index < 0 || index >= marks.count)
        return -1;
    marks.items[index].bar = static_cast<int32_t>(bar);
    return 0;
}

// Reuses mark 0 if there is one, so repeated calls move a single mark instead of collecting them.
void TNewVQChart::SignCandle(int32_t bar)
{
    if (SetCandleMarkBar(kBaseSubwin, 0, bar) != 0)
        AddCandleMark(bar);
    const fmGraph& graph = Graph->Graph;
    // Half the visible span is added to the bar: with bars 100 to 200 in view and bar 500 signed,
    // the chart is asked to scroll to 550.
    ScrollTo(bar + (graph.lastBar - graph.firstBar) / 2);
    Refresh(true);
}

int TNewVQChart::RemoveAllCandleMarks()
{
    for (int32_t i = GetCandleMarkCount() - 1; i >= 0; --i)
        fmGraphMarkRemove(&Graph->Graph, kBaseSubwin, i);
    return 0;
}

int TNewVQChart::RemoveAllOrderDetails()
{
    fmGraph& graph = Graph->Graph;
    if (graph.subwinCount <= kBaseSubwin)
        return 0;
    for (int32_t i = graph.subwins[kBaseSubwin].orderDetails.count - 1; i >= 0; --i)
        fmGraphOrderRemove(&graph, kBaseSubwin, i);
    return 0;
}
