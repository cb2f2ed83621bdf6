// Live trades merged into the classic chart's bars at once. In bar mode a
// trade joins the last bar while it is within one period of that bar's
// start, else it opens a bar on the grid of the first bar (empty periods get
// no bar); in tick mode every trade is a bar. Times are compared in whole
// seconds, so a trade exactly one period after a bar's start opens the next.
#pragma once

#include "ta/Fmarray.h"

#include <cstdint>
#include <ctime>

// What the chart keeps beside its bars between trades.
struct TClassicLiveState {
    double maxHigh = 0;
    double minLow = 0;
    double firstBarDate = 0;
    double lastBarDate = 0;
    bool overflowShown = false; // the "Data overflow" message of this episode was shown
};

enum class TTradeMerge {
    Overflow,     // bar mode, the bars are full: the trade is dropped
    ResizeFailed, // reported; the trade goes no further
    Volume,       // the last bar took the quantity only (same price)
    LastBar,      // the last bar's prices changed
    FirstBar,     // the trade made the first bar
    NewBar,       // the trade opened a bar after the last
    Tick,         // tick mode: one more bar, dated no later than the last
    LaterTick,    // tick mode: one more bar with a later date
};

struct TTradeMergeResult {
    TTradeMerge kind = TTradeMerge::Volume;
    bool scaleChanged = false; // the highest high or lowest low moved
    bool showOverflow = false; // the first overflow of an episode: tell the user once
};

// Merges one trade (price, quantity, time in seconds since 1970 UTC) into
// bars of `period` seconds (0 ticks).
TTradeMergeResult MergeTrade(fmBars& bars, TClassicLiveState& state, int32_t period, double price,
                             int64_t quantity, time_t time);
