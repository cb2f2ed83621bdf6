/*
 * Checks the window-free chart commands on plain values, without making a chart or a window. Each
 * test holds a table of cases and walks it in a loop, and a failed expectation prints the interval
 * or control it concerns while the loop goes on. The period marks are also checked against the
 * clearing groups of the same window class, because an item ticked from outside its group would
 * stay ticked after the next period loads. The caption tables are checked for repeated rows and
 * missing English texts, and for controls that window 2 must not have.
 */
#include "charts/Chartwindowcommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace {

using Kind = TChartWindowKind;

TEST(ChartPeriodCycle, StepsWalkTheClosedCycleAndNothingElse)
{
    struct Case {
        int32_t interval, shorter, longer;
    };
    // In the first eight rows each `longer` is the next row's interval and each `shorter` the one
    // before, so a new step changes both neighbours' rows too. The ends join: 5 steps down to
    // 3600, and 3600 steps up to 5.
    const Case cases[] = {
        {5, 3600, 30},
        {30, 5, 60},
        {60, 30, 300},
        {300, 60, 600},
        {600, 300, 900},
        {900, 600, 1800},
        {1800, 900, 3600},
        {3600, 1800, 5},
        // The tick, daily and custom charts have no step.
        {1, 0, 0},
        {86400, 0, 0},
        {120, 0, 0},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShorterPeriod(c.interval), c.shorter) << c.interval;
        EXPECT_EQ(LongerPeriod(c.interval), c.longer) << c.interval;
    }
}

TEST(ChartTradeMarks, OnlyBarChartsOfFiveSecondsToAnHourAreMarked)
{
    struct Case {
        int32_t interval;
        bool timeSharing, due;
    };
    // The pairs 4 and 5, and 3600 and 3601, pin both ends of the range as included. The two rows
    // for 60 differ only in time-sharing, which alone turns the marks off.
    const Case cases[] = {
        {1, false, false}, {4, false, false},   {5, false, true},     {60, false, true},
        {60, true, false}, {3600, false, true}, {3601, false, false}, {86400, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TradeMarksDue(c.interval, c.timeSharing), c.due) << c.interval << " " << c.timeSharing;
}

TEST(ChartPeriodMarks, EachLoadedPeriodTicksItsTwoItemsAndBoldsItsButton)
{
    struct Case {
        int32_t interval;
        bool timeSharing;
        Kind kind;
        std::pair<std::string, std::string> items;
        std::string bold;
    };
    // An interval does not settle the marks alone: 60 seconds ticks other items when time-sharing,
    // and 86400 depends on the window class. An empty last field means that no button is bold, as
    // for 30 seconds or 10 minutes.
    const Case cases[] = {
        {1, false, Kind::Trading, {"mnuTickerChart", "pmnDoneTradeChart"}, "btnTickerChart"},
        {5, false, Kind::Plain, {"N5Sec1", "N5Sec2"}, "sbtnN5Sec"},
        {30, false, Kind::Pro, {"N30Sec1", "N30Sec2"}, ""},
        {60, true, Kind::Trading, {"mnuTimeSharing", "NTimeSMin1"}, "btnTimeSharing"},
        {60, false, Kind::Trading, {"MenuItem1", "N1Min1"}, "sbtnN1Min"},
        {300, false, Kind::Plain, {"MenuItem2", "N5Min1"}, "sbtnN5Min"},
        {600, false, Kind::Trading, {"MenuItem3", "N10Min1"}, ""},
        {900, false, Kind::Trading, {"MenuItem4", "N15Min1"}, "sbtnN15Min"},
        {1800, false, Kind::Pro, {"MenuItem5", "N30Min1"}, ""},
        {3600, false, Kind::Trading, {"MenuItem6", "N60Min1"}, "sbtnN60Min"},
        {86400, false, Kind::Trading, {"NDailyChart", "mnuDailyChart"}, ""},
        {86400, false, Kind::Pro, {"NDailyChart", "mnuDailyChart"}, ""},
        // Window 2 marks the daily chart as a custom period.
        {86400, false, Kind::Plain, {"pmnCustom", "Customize1"}, ""},
        {120, false, Kind::Trading, {"pmnCustom", "Customize1"}, ""},
    };
    for (const Case& c : cases) {
        const TPeriodMarks marks = PeriodMarksFor(c.interval, c.timeSharing, c.kind);
        EXPECT_EQ(std::string(marks.items[0]), c.items.first) << c.interval;
        EXPECT_EQ(std::string(marks.items[1]), c.items.second) << c.interval;
        EXPECT_EQ(std::string(marks.boldButton), c.bold) << c.interval;
        // What is ticked is cleared first by the window's clearing routine,
        // and what is bold is a period button.
        const auto group = PeriodItems(c.kind);
        for (std::string_view item : marks.items)
            EXPECT_NE(std::find(group.begin(), group.end(), item), group.end()) << item;
        if (!marks.boldButton.empty()) {
            // Both calls must view the same stored table, since iterators of two different ranges
            // cannot be compared.
            EXPECT_NE(std::find(PeriodButtons().begin(), PeriodButtons().end(), marks.boldButton),
                      PeriodButtons().end());
        }
    }
    // The sizes catch an item lost from a group when no case above ticks it.
    EXPECT_EQ(PeriodItems(Kind::Trading).size(), 24u);
    EXPECT_EQ(PeriodItems(Kind::Plain).size(), 22u);
}

TEST(ChartCaptionTables, EachClassSetsEachControlPropertyOnceWithAnEnglishText)
{
    for (Kind kind : {Kind::Pro, Kind::Plain, Kind::Trading}) {
        // The key is control and property together, so a control may have a caption row and a hint
        // row but not two captions, of which only the last one set would show. The set is new for
        // each window class, as the classes share control names.
        std::set<std::pair<std::string, int>> seen;
        for (const TCaptionRow& row : ChartCaptionTable(kind)) {
            EXPECT_TRUE(seen.emplace(std::string(row.control), int(row.property)).second)
                << row.control << " twice in window " << int(kind);
            EXPECT_STRNE(FindLangText(LANG_ENGLISH, row.text), "") << row.control << " " << row.text;
        }
    }
    // The window-3 indicators and sizes are not window 2's.
    const auto has = [](Kind kind, std::string_view control) {
        const auto rows = ChartCaptionTable(kind);
        return std::any_of(rows.begin(), rows.end(),
                           [&](const TCaptionRow& r) { return r.control == control; });
    };
    for (std::string_view control : {"pmnVWAP", "pmnBIAS", "pmnIndSmall", "NDailyChart"}) {
        EXPECT_FALSE(has(Kind::Plain, control)) << control;
        EXPECT_TRUE(has(Kind::Trading, control)) << control;
        EXPECT_TRUE(has(Kind::Pro, control)) << control;
    }
}

} // namespace
