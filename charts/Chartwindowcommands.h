// The chart windows' commands that need no window: the bar periods their
// menus and buttons ask for, the period cycle of the step keys, which menu
// items and speed button mark the loaded period, the choice groups the
// windows keep ticked, and each window class's caption table. The windows
// build their controls and run these against their chart.
#pragma once

#include "core/Langtext.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

class TNewVQChart;

// The three chart window classes: "VQ Chart Analysis (Pro)" (1), the plain
// chart window (2) and the chart page of the trading panel (3).
enum class TChartWindowKind : int32_t { Pro = 1, Plain = 2, Trading = 3 };

// --- Bar periods ------------------------------------------------------------

// What one period command asks of the chart.
struct TPeriodRequest {
    int32_t seconds = 60;
    bool timeSharing = false;
    // The fixed periods become the window's last chosen period; the
    // time-sharing commands leave it.
    bool keepsLastPeriod = false;
};

// The steps every period command runs: nothing without a chart or while it
// downloads (false); else the saved non-tick layout first when the tick
// chart shows, then the chart's interval (the chart itself ignores an
// unchanged one), then the last chosen period, written even when the chart
// ignored the call.
bool RunPeriodCommand(TNewVQChart* chart, const TPeriodRequest& request, int32_t& lastBarPeriod,
                      const std::function<void()>& restoreNonTickChart);

// The closed cycle of the step keys (F7 shorter, F8 longer): 5 s, 30 s,
// 1, 5, 10, 15, 30 and 60 minutes, shorter than 5 s being 60 minutes and
// longer than 60 minutes 5 s. 0 for an interval outside it (tick, daily or
// custom charts).
int32_t ShorterPeriod(int32_t interval);
int32_t LongerPeriod(int32_t interval);

// The period items ticked and the speed button shown bold for a loaded
// chart; an empty name marks nothing.
struct TPeriodMarks {
    std::array<std::string_view, 2> items;
    std::string_view boldButton;
};
TPeriodMarks PeriodMarksFor(int32_t interval, bool timeSharing, TChartWindowKind kind);
// The items one clearing unticks before the loaded period is marked; window
// 2's daily item stands outside (it marks the daily chart as a custom one).
std::span<const std::string_view> PeriodItems(TChartWindowKind kind);
// The period speed buttons, of which at most one is bold.
std::span<const std::string_view> PeriodButtons();

// The user's done trades are marked on bar charts of 5 seconds to 60
// minutes only: not on the tick, daily or time-sharing chart.
bool TradeMarksDue(int32_t interval, bool timeSharing);

// --- Choice groups ----------------------------------------------------------

std::span<const std::string_view> StyleItems();
std::span<const std::string_view> ScaleItems();
std::span<const std::string_view> IndicatorTextSizeItems();
// The colour styles of window 1: black, white and classic.
std::span<const std::string_view> ColourStyleItems();
// The drawing tools: menu items unticked and tool buttons raised together.
std::span<const std::string_view> DrawToolItems();
std::span<const std::string_view> DrawToolButtons();

// --- Captions ---------------------------------------------------------------

enum class TCaptionProperty : uint8_t {
    Caption, // a menu item's or a control's text
    Hint,    // a control's hint
    Panel1   // panel 1 of the status bar
};

struct TCaptionRow {
    std::string_view control;
    TCaptionProperty property;
    TextId text;
};

// Every fixed text a window class sets when it is made and again on each
// change of language.
std::span<const TCaptionRow> ChartCaptionTable(TChartWindowKind kind);

// Whether the chart-order menu item and the "BS" button show: in windows 2
// and 3 only with the test menu's option and the window's own
// "EnableChartOrder2" or "EnableChartOrder3"; always in window 1.
bool ChartOrderCommandsShown(TChartWindowKind kind);
// Named controls whose design caption stays in every language, or that
// show data rather than a fixed text.
std::span<const std::string_view> KeptCaptionControls();
