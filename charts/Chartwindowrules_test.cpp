// The chart windows' title and RECORD grid rules.
#include "charts/Chartwindowrules.h"

#include "core/Langtext.h"

#include <gtest/gtest.h>

namespace {

TEST(ChartWindowRules, ThePeriodNumberIsSecondsBelowAMinuteElseWholeMinutes)
{
    // The values 59 and 60 lie on either side of the change from seconds to minutes; 7200 shows
    // that hours are still counted in minutes.
    const std::pair<int32_t, int32_t> cases[] = {{-5, 0},  {0, 0},     {1, 1},      {59, 59},    {60, 1},
                                                 {300, 5}, {3600, 60}, {7200, 120}, {14400, 240}};
    for (const auto& [interval, number] : cases)
        EXPECT_EQ(PeriodNumber(interval), number) << interval;
}

TEST(ChartWindowRules, TheTitleNamesThePeriodTheProductAndTheLock)
{
    struct Case {
        TChartTitleParts parts;
        std::string title;
    };
    // Most cases leave the name empty, which keeps the blank before the closing bracket. The daily
    // case that asks for the unique number expects none, and the name of 80 letters is cut to the
    // 50 its width allows.
    const Case cases[] = {
        {{.interval = 60, .code = "HSIZ6", .name = "Index Future Dec"},
         "<1 Min Chart-HSIZ6 Index Future Dec> - VQChart Analysis"},
        {{.interval = 300, .locked = true, .code = "HSIZ6", .name = "F"},
         "<5 Min Chart-HSIZ6 F> * VQChart Analysis"},
        {{.interval = 7200, .code = "HSIZ6"}, "<120 Min Chart-HSIZ6 > - VQChart Analysis"},
        {{.interval = 30, .code = "HSIZ6"}, "<30 Sec Chart-HSIZ6 > - VQChart Analysis"},
        {{.interval = 60, .timeSharing = true, .code = "HSIZ6"}, "<Time-Sharing-HSIZ6 > - VQChart Analysis"},
        // The tick and daily charts win over time-sharing.
        {{.interval = 1, .timeSharing = true, .code = "HSIZ6"}, "<Ticker Chart-HSIZ6 > - VQChart Analysis"},
        {{.interval = 86400, .timeSharing = true, .code = "HSIZ6"},
         "<Daily-Chart-HSIZ6 > - VQChart Analysis"},
        {{.interval = 0, .code = "HSIZ6"}, " - VQChart Analysis"},
        {{.interval = 300, .code = "HSIZ6", .name = "F", .showUniqueNo = true, .uniqueCode = 7},
         "<5 Min Chart-HSIZ6 F> -(7) - VQChart Analysis"},
        {{.interval = 86400, .code = "HSIZ6", .showUniqueNo = true, .uniqueCode = 7},
         "<Daily-Chart-HSIZ6 > - VQChart Analysis"},
        {{.interval = 60, .code = "X", .name = std::string(80, 'n'), .nameWidth = 50},
         "<1 Min Chart-X " + std::string(50, 'n') + "> - VQChart Analysis"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChartTitle(c.parts), c.title) << c.parts.interval;
    EXPECT_EQ(FreshChartCaption(), "VQ Chart Analysis-<1 Min Chart>");
}

TEST(ChartWindowRules, TheRecordGridShowsEveryBarBelowTheLimitElseTheNewest501)
{
    struct Case {
        int32_t bars;
        int32_t rows, firstBar, shown;
    };
    // The columns are bars given, then rows, first bar and bars shown. No bars still plans two
    // rows, the header and a blank one. The cases 1999 and 2000 lie on either side of the limit,
    // where the plan falls from all bars to the newest 501.
    const Case cases[] = {
        {0, 2, 0, 0}, {1, 2, 0, 1}, {1999, 2000, 0, 1999}, {2000, 502, 1499, 501}, {2500, 502, 1999, 501}};
    for (const Case& c : cases) {
        const TRecordGridPlan plan = PlanRecordGrid(c.bars);
        EXPECT_EQ(plan.rows, c.rows) << c.bars;
        EXPECT_EQ(plan.firstBar, c.firstBar) << c.bars;
        EXPECT_EQ(plan.bars, c.shown) << c.bars;
    }
    // The limit itself already trims, so a grid of 2000 rows never takes a further row first.
    EXPECT_EQ(RecordRowsToTrim(1999), 0);
    EXPECT_EQ(RecordRowsToTrim(2000), 1500);
}

TEST(ChartWindowRules, TickChartsListPriceVolumeAndTimeBarChartsTheWholeBar)
{
    // The expected words are the English ones, so this needs English as the current language.
    EXPECT_EQ(RecordHeader(1), (std::vector<std::string>{"Price", "Volume", "Time"}));
    EXPECT_EQ(RecordHeader(60), (std::vector<std::string>{"Open", "High", "Low", "Close", "Volume", "Time"}));

    // Dates count in days, so the hours are divided by 24 and the seconds by 86400.
    double date[] = {46023.0 + 10.0 / 24 + 30.0 / 86400}; // 2026-01-01 10:00:30
    double open[] = {1.5}, high[] = {2.25}, low[] = {1.0}, close[] = {2.0}, volume[] = {1234};
    // The bars only point at the local arrays above and own nothing, so they must not be freed
    // here.
    fmBars bars{};
    bars.date.data = date;
    bars.open.data = open;
    bars.high.data = high;
    bars.low.data = low;
    bars.close.data = close;
    bars.volume.data = volume;
    bars.size = 1;
    EXPECT_EQ(RecordCells(bars, 0, 60, 2),
              (std::vector<std::string>{"1.50", "2.25", "1.00", "2.00", "1234", "2026/01/01/10:00:00"}));
    // The tick layout takes its price from the close, 2.0, and not from the open, 1.5; one decimal
    // is asked for here and two above.
    EXPECT_EQ(RecordCells(bars, 0, 1, 1), (std::vector<std::string>{"2.0", "1234", "2026/01/01/10:00:30"}));
    // With one bar, index 1 is the first one outside the series.
    EXPECT_TRUE(RecordCells(bars, 1, 60, 2).empty());
}

} // namespace
