/*
 * Folds each trade into parallel date, price and volume arrays and reports what kind of change it
 * made. A period of zero or less takes the tick path, which makes room when the set is full; other
 * periods take the bar path, which refuses the trade instead. Both move the extremes in the
 * caller's state before they resize, so a failed resize still reports scaleChanged. A new index is
 * written only after the resize that creates it has succeeded.
 */
#include "charts/Classiclive.h"

#include "charts/Classicanswer.h"
#include "charts/Newvqchartgraph.h"

#include <cstring>

namespace {

constexpr int32_t kTicksKeptWhenFull = 5000;

// A failure is shown to the user here, so callers just pass it on as ResizeFailed.
bool ResizeLiveBars(fmBars& bars, int32_t count)
{
    if (const int32_t status = fmReSizeBars(&bars, count); status != fmOK) {
        fmErrMessageBox(status, "Error in fmReSizeBars");
        return false;
    }
    return true;
}

void SetLiveBar(fmBars& bars, int32_t k, double date, double price, int64_t quantity)
{
    bars.date.data[k] = date;
    bars.open.data[k] = bars.high.data[k] = bars.low.data[k] = bars.close.data[k] = price;
    bars.volume.data[k] = static_cast<double>(quantity);
}

bool TakeExtremes(TClassicLiveState& state, double price)
{
    bool changed = false;
    if (price > state.maxHigh) {
        state.maxHigh = price;
        changed = true;
    }
    // A low of 0 means none is set yet; without that test no positive price could ever become the
    // low.
    if (price < state.minLow || state.minLow == 0) {
        state.minLow = price;
        changed = true;
    }
    return changed;
}

// Tick mode keeps the newest third of a full set.
void DropOldestTicks(fmBars& bars)
{
    // Moves data only: bars.size stays at the capacity until the caller shrinks it.
    const int32_t from = kClassicBarCapacity - kTicksKeptWhenFull;
    for (fmArray* series : {&bars.date, &bars.open, &bars.high, &bars.low, &bars.close, &bars.volume})
        std::memmove(series->data, series->data + from, sizeof(double) * kTicksKeptWhenFull);
}

TTradeMergeResult MergeTick(fmBars& bars, TClassicLiveState& state, double price, int64_t quantity,
                            time_t time)
{
    TTradeMergeResult result;
    const double date = ChartTimeToDate(time);
    result.scaleChanged = TakeExtremes(state, price);
    if (bars.size >= kClassicBarCapacity) {
        DropOldestTicks(bars);
        // The oldest kept tick now leads the set, so the first date must follow it.
        state.firstBarDate = bars.date.data[0];
        if (!ResizeLiveBars(bars, kTicksKeptWhenFull))
            return {TTradeMerge::ResizeFailed, result.scaleChanged, false};
    }
    // Read after the possible drop, so a full set continues at index 5000.
    const int32_t n = bars.size;
    if (!ResizeLiveBars(bars, n + 1))
        return {TTradeMerge::ResizeFailed, result.scaleChanged, false};
    SetLiveBar(bars, n, date, price, quantity);
    if (n == 0) {
        state.firstBarDate = state.lastBarDate = date;
        result.kind = TTradeMerge::FirstBar;
    } else if (date > state.lastBarDate) {
        state.lastBarDate = date;
        result.kind = TTradeMerge::LaterTick;
    } else {
        // An equal or earlier tick leaves lastBarDate alone, which therefore stays the latest date
        // seen.
        result.kind = TTradeMerge::Tick;
    }
    return result;
}

} // namespace

TTradeMergeResult MergeTrade(fmBars& bars, TClassicLiveState& state, int32_t period, double price,
                             int64_t quantity, time_t time)
{
    if (period <= 0)
        return MergeTick(bars, state, price, quantity, time);

    TTradeMergeResult result;
    const int32_t n = bars.size;
    if (n >= kClassicBarCapacity) {
        result.kind = TTradeMerge::Overflow;
        // Read before the flag is set, so only the first dropped trade asks for the message.
        result.showOverflow = !state.overflowShown;
        state.overflowShown = true;
        return result;
    }
    // A trade that finds room ends the episode, and the next overflow is announced again.
    state.overflowShown = false;
    result.scaleChanged = TakeExtremes(state, price);

    if (n == 0) {
        // Rounds down to the minute. The double remainder stays in 0..59 for negative times too:
        // -5 gives 55 and so starts at -60.
        const double date = ChartTimeToDate(time - ((time % 60) + 60) % 60);
        if (!ResizeLiveBars(bars, 1))
            return {TTradeMerge::ResizeFailed, result.scaleChanged, false};
        SetLiveBar(bars, 0, date, price, quantity);
        state.firstBarDate = state.lastBarDate = date;
        result.kind = TTradeMerge::FirstBar;
        return result;
    }

    const time_t lastStart = ChartDateToTime(bars.date.data[n - 1]);
    const int64_t elapsed = static_cast<int64_t>(time) - static_cast<int64_t>(lastStart);
    // A trade older than the last bar's start has a negative elapsed time and joins that bar too.
    if (elapsed < period) {
        const int32_t k = n - 1;
        bars.volume.data[k] += static_cast<double>(quantity);
        // The close already lies between low and high, so an equal price cannot move either.
        if (price == bars.close.data[k]) {
            result.kind = TTradeMerge::Volume;
            return result;
        }
        if (price > bars.high.data[k])
            bars.high.data[k] = price;
        if (price < bars.low.data[k])
            bars.low.data[k] = price;
        bars.close.data[k] = price;
        result.kind = TTradeMerge::LastBar;
        return result;
    }

    // With a period of 300, a trade 750 seconds after the last start gives 2 whole periods and a
    // bar 600 seconds on.
    const int64_t periods = elapsed / period;
    const double date = ChartTimeToDate(static_cast<time_t>(lastStart + periods * period));
    if (!ResizeLiveBars(bars, n + 1))
        return {TTradeMerge::ResizeFailed, result.scaleChanged, false};
    SetLiveBar(bars, n, date, price, quantity);
    state.lastBarDate = date;
    result.kind = TTradeMerge::NewBar;
    return result;
}
