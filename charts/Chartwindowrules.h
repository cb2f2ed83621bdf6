// The rules the chart windows share that need no window: the number a
// title shows for a bar period, the title itself, and how many bars the
// RECORD grid holds.
#pragma once

#include "ta/Fmarray.h"

#include <cstdint>
#include <string>
#include <vector>

// The number a title shows for an interval in seconds: 0 for none, the
// seconds below a minute, else the whole minutes (a 2-hour chart reads 120).
int32_t PeriodNumber(int32_t interval);

// What a title is made of.
struct TChartTitleParts {
    int32_t interval = 0; // seconds; 0 gives no period part
    bool timeSharing = false;
    bool locked = false; // the product is locked: " * " instead of " - "
    std::string code{};
    std::string name{};
    // Characters of the name each format keeps (50 or 100); the tick chart
    // keeps 50 in every window.
    int32_t nameWidth = 100;
    // The chart's unique number after a period title, where the window
    // shows it and the chart settings ask for it.
    bool showUniqueNo = false;
    int32_t uniqueCode = 0;
};
// "<1 Min Chart-HSIZ6 Index Future Dec> - VQChart Analysis".
std::string ChartTitle(const TChartTitleParts& parts);
// The caption of a window that has loaded nothing yet:
// "VQ Chart Analysis-<1 Min Chart>".
std::string FreshChartCaption();

// The RECORD grid: one header row, then the bars oldest first. A rebuild
// shows every bar up to kRecordRowLimit, else the newest kRecordShownBars;
// a live row at the limit first trims kRecordTrim rows after the header.
inline constexpr int32_t kRecordRowLimit = 2000;
inline constexpr int32_t kRecordShownBars = 501;
inline constexpr int32_t kRecordTrim = 1500;

struct TRecordGridPlan {
    int32_t rows = 2;     // header included
    int32_t firstBar = 0; // the bar of row 1
    int32_t bars = 0;     // bars shown from firstBar
};
TRecordGridPlan PlanRecordGrid(int32_t barCount);
// Rows to remove from row 1 before a live row is added to a grid of `rows`.
int32_t RecordRowsToTrim(int32_t rows);

// Tick charts (interval 0 or 1) show price, volume and time; bar charts
// open, high, low, close, volume and time.
bool IsTickLayout(int32_t interval);
std::vector<std::string> RecordHeader(int32_t interval);
std::vector<std::string> RecordCells(const fmBars& bars, int32_t bar, int32_t interval, int32_t decimals);
