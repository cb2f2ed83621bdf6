// The back-test of a strategy: its script replayed bar by bar over the bars
// of the classic chart bound to it, from its StartBar to its EndBar, with
// simulated trades of PosLimit instead of orders, executed at the bar's
// close or at the next bar's open. Every bar's simulated signal,
// excursions, realised profit and position go into the chart's five
// back-test series, and the run's statistics into the record's BtStats.
// The same replay runs a user-defined signal over all bars. No Qt; GUI
// thread only.
#pragma once

#include "strategy/Scriptercommonddata.h"

#include <cstdint>
#include <string>

class TStrategyChart;

// Answered when there is no chart, no bar or no record.
constexpr int32_t kNoBar = -999999999;

// Signal codes of the simulated actions, added to the bar's signal.
enum : int32_t {
    kBtOpenLong = 1,
    kBtOpenShort = 2,
    kBtCloseShort = 4,
    kBtReverseToLong = 5,
    kBtCloseLong = 8,
    kBtReverseToShort = 10,
};

TStrategyChart* FindStrategyChart(int32_t no);
// 0 without chart.
int32_t GetChartBarCount(int32_t no);
// The date value of the bar (an index outside the bars gives the last bar);
// kNoBar without chart or bars.
double GetBarTime(int32_t no, int32_t index);
// GetBarTime as "yyyy/mm/dd/hh:mm:ss", or no text for kNoBar.
std::string GetBarTimeText(int32_t no, int32_t index);
// The chart's markers: store and return the bar; kNoBar without record.
int32_t SetBacktestStartBar(int32_t no, int32_t bar);
int32_t SetBacktestEndBar(int32_t no, int32_t bar);
void RefreshStrategyChart(int32_t no);

// A trading function of the script while the record back-tests: the action
// (kAction*) becomes pending when it fits the simulated position.
void BacktestAction(uint8_t action, TScriptOrder& record);
// Replays the strategy (Backtesting set by the caller around the call). A
// script error or "StopRunning" ends the replay before the next bar; the
// statistics cover the bars replayed.
void RunBacktest(TScriptOrder& record);
// The statistics of the record's back-test from the chart's series (null:
// none), bars StartBar .. EndIndex - 1.
void ComputeBacktestStats(TScriptOrder& record, TStrategyChart* chart);
// Runs the signal script of slot 0..4 once per bar with Replaying set, then
// shows its line. Nothing without record or chart.
void RunUdfOverBars(int32_t no, int32_t slot);
