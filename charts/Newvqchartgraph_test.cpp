// The chart model: bars, work arrays and slots, live bar merge, indicators
// and their recomputation, the view.
#include "charts/Newvqchartgraph.h"

#include "ta/Fmaverage.h"
#include "ta/Fmoscil.h"
#include "ta/Fmtrend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// 2025-12-14 10:00:00 in Hong Kong (the tests run with TZ=Asia/Hong_Kong).
constexpr time_t kNewvqchartgraphTen = 1765677600;

// A model with `n` one-minute bars from 10:00, closes 100, 101, ...
class ChartGraphTest : public ::testing::Test {
  protected:
    // Builds a fresh set: bar i opens and closes at 100 + i with high 101 + i, low 99 + i and
    // volume 10, so tests can work out expected values by hand. Only bar 0 carries the session
    // flag.
    void Fill(int32_t n, int32_t interval = 60)
    {
        // Init comes first because a test may call Fill again, as the live-trade cases do, and
        // each call must start from an empty model.
        graph.Init();
        graph.Interval = interval;
        for (int32_t i = 0; i < n; ++i)
            graph.SetBar(i, 100 + i, 101 + i, 99 + i, 100 + i, 10,
                         ChartTimeToDate(kNewvqchartgraphTen + interval * i), i == 0);
        // SetBar stores values but leaves the count alone, so the bars exist for the model only
        // after this call.
        graph.ResizeBars(n);
        // Cleared before AddBaseChart, or the first price chart would bring its default volume,
        // MACD and averages and upset the chart counts the tests rely on.
        graph.DefaultIndicatorsPending = false;
        graph.AddBaseChart(2, 1);
    }
    // Needs at least one bar, since it reads index BarCount() - 1.
    time_t LastTime() const { return ChartDateToTime(graph.Bars.date.data[graph.BarCount() - 1]); }

    // The capacity of 20000 makes 19999 the last index SetBar accepts.
    TNewVQChartGraph graph{20000};
};

TEST_F(ChartGraphTest, BarsRefuseIndexesFromTheCapacityOnAndNamesAreReadWhole)
{
    EXPECT_EQ(graph.SetBar(19999, 1, 1, 1, 1, 1, 1, 0), 0);
    EXPECT_EQ(graph.SetBar(20000, 1, 1, 1, 1, 1, 1, 0), -1);
    // Writing at index 19999 has not raised the count; that takes ResizeBars.
    EXPECT_EQ(graph.BarCount(), 0);
    double v = 0;
    EXPECT_EQ(graph.GetBarValue(19999, &v, "vol"), 0);
    // A name that merely begins with a known one is refused: "vol" is found, "VOLUME" is not.
    EXPECT_EQ(graph.GetBarValue(19999, &v, "VOLUME"), -1);
    EXPECT_EQ(graph.GetBarValue(20000, &v, "CL"), -1);
}

TEST_F(ChartGraphTest, WorkArraysComeInOrderReturnForReuseAndAreNeverShared)
{
    EXPECT_EQ(graph.TakeWorkArray(-1), 0);
    EXPECT_EQ(graph.TakeWorkArray(-1), 1);
    EXPECT_EQ(graph.TakeWorkArray(-1), 2);
    // Array 1 goes back while 0 and 2 stay taken, so the next take must hand out 1 again and not
    // move on to 3.
    graph.ReturnWorkArray(1);
    EXPECT_EQ(graph.TakeWorkArray(-1), 1);
    // Ends only if each take lowers the free count; with none left the next take reports -1.
    while (graph.FreeWorkArrays() > 0)
        graph.TakeWorkArray(-1);
    EXPECT_EQ(graph.TakeWorkArray(-1), -1);
}

TEST_F(ChartGraphTest, SubwindowSlotsFollowTheFreeList)
{
    for (int32_t n = 0; n < 4; ++n)
        EXPECT_EQ(graph.GetSubwinSlot(n), n);
    // Slots 0 to 3 are taken and 4 is next, so 5 would leave a gap and is refused. This must be
    // asked before slot 4 is taken below.
    EXPECT_EQ(graph.GetSubwinSlot(5), -1);
    EXPECT_EQ(graph.GetSubwinSlot(-1), -1);
    EXPECT_EQ(graph.GetSubwinSlot(4), 4);
    // Asking for a slot already in use returns the same slot and takes no new one.
    EXPECT_EQ(graph.GetSubwinSlot(4), 4);
}

TEST_F(ChartGraphTest, TheFirstPriceChartBringsVolumeMacdAndFiveAverages)
{
    // Init is called directly because Fill would clear the pending flag that this test depends on.
    graph.Init();
    for (int32_t i = 0; i < 100; ++i)
        graph.SetBar(i, 100, 101, 99, 100 + std::sin(i), 10, ChartTimeToDate(kNewvqchartgraphTen + 60 * i),
                     0);
    graph.ResizeBars(100);
    ASSERT_EQ(graph.AddBaseChart(2, 1), 0);
    // The three are the price, volume and MACD subwindows.
    EXPECT_EQ(graph.SubwinCount(), 3);
    // Six charts are the price chart and its five averages. The caption list checked below starts
    // at the first average.
    EXPECT_EQ(graph.ChartData(0).size(), 6u);
    EXPECT_EQ(graph.ChartData(1).front().ChartType, kIndVolume);
    EXPECT_EQ(graph.ChartData(2).size(), 3u);
    EXPECT_STREQ(graph.IndTexts(0)[0].Caption, "SMA(5)");
    // Only once.
    graph.AddBaseChart(2, 1);
    EXPECT_EQ(graph.ChartData(0).size(), 6u);
}

TEST_F(ChartGraphTest, LiveTradesMergeIntoTheLastBarOrStartTheirOwnMinute)
{
    // Each case starts from a single bar at 10:00:00. A trade at +190 s falls in the minute that
    // starts at +180 s, and the two minutes between get no bars, so the count is 2 and not 4.
    const struct {
        const char* name;
        time_t trade;
        int32_t bars;
        time_t lastBar;
    } cases[] = {
        {"same minute merges", kNewvqchartgraphTen + 59, 1, kNewvqchartgraphTen},
        {"next minute opens a bar at its start", kNewvqchartgraphTen + 90, 2, kNewvqchartgraphTen + 60},
        {"empty minutes are skipped", kNewvqchartgraphTen + 190, 2, kNewvqchartgraphTen + 180},
    };
    for (const auto& c : cases) {
        Fill(1);
        graph.UpdateBarData(c.trade, 105, 105, 105, 105, 7, 2, 1, 60);
        EXPECT_EQ(graph.BarCount(), c.bars) << c.name;
        EXPECT_EQ(LastTime(), c.lastBar) << c.name;
        EXPECT_EQ(graph.Bars.close.data[graph.BarCount() - 1], 105) << c.name;
    }
    Fill(1);
    // Merging into the bar 100/101/99/100 with volume 10 takes the higher high (110) and the lower
    // low (90), keeps the open at 100 and adds the volumes: 10 + 7 = 17.
    graph.UpdateBarData(kNewvqchartgraphTen + 30, 90, 110, 90, 95, 7, 2, 1, 60);
    EXPECT_EQ(graph.Bars.high.data[0], 110);
    EXPECT_EQ(graph.Bars.low.data[0], 90);
    EXPECT_EQ(graph.Bars.open.data[0], 100);
    EXPECT_EQ(graph.Bars.volume.data[0], 17);
}

TEST_F(ChartGraphTest, TheFirstTradeOfAnEmptyChartStartsItsMinute)
{
    graph.Init();
    // A trade at 10:01:15 opens the bar 10:01:00. No price chart was added beforehand, so the flag
    // checked below must have been set by the update itself.
    graph.UpdateBarData(kNewvqchartgraphTen + 75, 5, 5, 5, 5, 1, 2, 1, 60);
    ASSERT_EQ(graph.BarCount(), 1);
    EXPECT_EQ(LastTime(), kNewvqchartgraphTen + 60);
    EXPECT_TRUE(graph.BaseChartAdded);
}

TEST_F(ChartGraphTest, TickChartTradesEachMakeABarSharingTheirSecond)
{
    // With an interval of 1 a trade does not merge even when its second equals the last bar's: one
    // filled bar and two trades make three bars.
    Fill(1, 1);
    graph.UpdateBarData(kNewvqchartgraphTen + 5, 1, 1, 1, 1, 1, 2, 1, 1);
    graph.UpdateBarData(kNewvqchartgraphTen + 5, 2, 2, 2, 2, 1, 2, 1, 1);
    ASSERT_EQ(graph.BarCount(), 3);
    EXPECT_EQ(graph.Bars.date.data[1], graph.Bars.date.data[2]);
}

TEST_F(ChartGraphTest, AFullSetShrinksToItsNewestBarsWithTheirSessionFlags)
{
    Fill(1000, 1);
    // Marks a bar inside the half that survives, to show that flags move along with their bars.
    graph.Bars.extra.data[600] = 1;
    graph.UpdateBarData(kNewvqchartgraphTen + 2000, 1, 1, 1, 1, 1, 2, 1, 1);
    // The trade finds 1000 bars, the newest 500 are kept and the trade's own bar follows: 501. Old
    // bar 500 becomes bar 0 with close 600, and the flag of old bar 600 lands at 600 - 500 = 100.
    ASSERT_EQ(graph.BarCount(), 501);
    EXPECT_EQ(graph.Bars.close.data[0], 100 + 500);
    EXPECT_EQ(graph.Bars.extra.data[100], 1.0);
    EXPECT_EQ(graph.Bars.extra.data[500], 0.0);
}

TEST_F(ChartGraphTest, AnIndicatorFollowsLiveBarsAndItsChangedPeriod)
{
    Fill(50);
    ASSERT_EQ(graph.AddIndicator({kIndSMA, 1, 5, 0, 0, 0, 0x80}, 0), 0);
    const TVQChartData record = graph.ChartData(0).back();
    const fmArray& values = graph.Graph.subwins[0].charts.items[record.ChartNo].series;
    // The last five closes are 145 to 149, whose mean is 147.
    EXPECT_DOUBLE_EQ(values.data[49], 147.0);

    graph.UpdateBarData(kNewvqchartgraphTen + 49 * 60 + 10, 200, 200, 200, 200, 1, 2, 1, 60); // merges
    // The merge changed the last close from 149 to 200, so the average of the unfinished bar has
    // to be recomputed: 786 / 5 = 157.2.
    EXPECT_DOUBLE_EQ(values.data[49], (145 + 146 + 147 + 148 + 200) / 5.0);
    graph.UpdateBarData(kNewvqchartgraphTen + 50 * 60, 300, 300, 300, 300, 1, 2, 1, 60); // a new bar
    const fmArray& grown = graph.Graph.subwins[0].charts.items[record.ChartNo].series;
    EXPECT_EQ(grown.size, 51);
    // The window moves on by one bar: 145 drops out and 300 comes in, giving 941 / 5 = 188.2.
    EXPECT_DOUBLE_EQ(grown.data[50], (146 + 147 + 148 + 200 + 300) / 5.0);

    // The change keeps the chart number and recomputes the series in place, which is why `grown`
    // can still be read: (200 + 300) / 2 = 250.
    ASSERT_EQ(graph.ChangeIndicator(0, record.ChartNo, {kIndSMA, 1, 2, 0, 0, 0, 0x80}), 0);
    EXPECT_DOUBLE_EQ(grown.data[50], 250.0);
    EXPECT_STREQ(graph.IndTexts(0).back().Caption, "SMA(2)");
    // A period of 0 has no bars to average and is refused.
    EXPECT_EQ(graph.ChangeIndicator(0, record.ChartNo, {kIndSMA, 1, 0}), -1);
}

TEST_F(ChartGraphTest, RemovingAnIndicatorFreesItsArraysAndAnEmptySubwindow)
{
    Fill(50);
    // Taken after the base chart and before the MACD lines, so it is the level to which the free
    // count must return.
    const int32_t free = graph.FreeWorkArrays();
    for (int32_t line = 1; line <= 3; ++line)
        ASSERT_EQ(graph.AddIndicator({kIndMACD, line, 12, 26, 9, 0, 0x80}, 1), 0);
    EXPECT_EQ(graph.SubwinCount(), 2);
    // Removing one MACD line takes all three: the subwindow is gone afterwards and the free count
    // is back at its starting level.
    EXPECT_EQ(graph.RemoveIndicator(1, 1), 1);
    EXPECT_EQ(graph.SubwinCount(), 1);
    EXPECT_EQ(graph.FreeWorkArrays(), free);
    // The price chart itself cannot be removed as an indicator.
    EXPECT_EQ(graph.RemoveIndicator(0, 0), -1);
}

// Each line of the directional, stochastic, range, detrended and stop-and-
// reverse indicators holds what the library computes for it, under its
// caption; the directional lines are drawn with their bars.
TEST_F(ChartGraphTest, MoreIndicatorsHoldTheLibrarysValuesUnderTheirCaptions)
{
    Fill(80);
    for (int32_t i = 0; i < 80; ++i) { // a wave, so that every indicator moves
        const double c = 100 + 10 * std::sin(i / 5.0);
        // Overwrites the filled bars in place and keeps their dates, before any indicator is
        // added. The close lies 1 from the open, inside the high and low: bar 0 is open 100, high
        // 102, low 98, close 99.
        graph.SetBar(i, c, c + 2 + i % 3, c - 2 - i % 2, c + (i % 2 ? 1 : -1), 10 + i,
                     graph.Bars.date.data[i], i == 0);
    }
    const fmBars& bars = graph.Bars;
    // `library` writes the expected line to `out`; `a` and `b` take the companion lines that some
    // library calls also produce, such as DI+ when DI- is wanted.
    struct Case {
        TIndicatorSpec spec;
        const char* name;
        const char* caption;
        std::function<void(fmArray& out, fmArray& a, fmArray& b)> library;
    };
    const Case cases[] = {
        {{.id = kIndDMI, .line = 1, .period1 = 14, .period2 = 14},
         "ADX",
         "ADX(14)",
         [&](fmArray& out, fmArray&, fmArray&) { fmADX(&bars, &out, 14, 14, 0); }},
        {{.id = kIndDMI, .line = 3, .period1 = 14, .period2 = 14},
         "DI-",
         "DI-",
         [&](fmArray& out, fmArray& a, fmArray&) { fmDI(&bars, &a, &out, 14, 0); }},
        {{.id = kIndKDJ, .line = 2, .period1 = 5, .period2 = 3, .period3 = 3},
         "D",
         "D",
         [&](fmArray& out, fmArray& a, fmArray&) { fmStochasticOscillator(&bars, &a, &out, 0, 5, 3, 3, 0); }},
        {{.id = kIndKDJ, .line = 3, .period1 = 5, .period2 = 3, .period3 = 3},
         "J",
         "J",
         [&](fmArray& out, fmArray& k, fmArray& d) {
             fmStochasticOscillator(&bars, &k, &d, 0, 5, 3, 3, 0);
             // J is worked out from the other two lines: K = 80 and D = 70 give 240 - 140 = 100.
             for (int32_t i = 0; i < bars.size; ++i)
                 out.data[i] = 3 * k.data[i] - 2 * d.data[i];
         }},
        {{.id = kIndRange, .period1 = 10, .period2 = 10},
         "RI",
         "Range Indicator(10,10)",
         [&](fmArray& out, fmArray&, fmArray&) { fmRangeIndicator(&bars, &out, 10, 10, 0); }},
        {{.id = kIndDPO, .period1 = 20},
         "DPO",
         "DPO(20)",
         [&](fmArray& out, fmArray&, fmArray&) { fmDPO(&bars.close, &out, 20, 0); }},
        {{.id = kIndSAR, .value1 = 0.02, .value2 = 0.2},
         "SAR",
         "SAR(0.020,0.20)",
         [&](fmArray& out, fmArray& a, fmArray&) { fmSAR(&bars, &out, &a, 0.02, 0.2, 0); }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(graph.AddIndicator(c.spec, 1), 0) << c.name;
        // Copied by value, so its chart number is still usable for the removal at the end of the
        // loop.
        const TVQChartData record = graph.ChartData(1).back();
        EXPECT_STREQ(record.ChartName, c.name);
        EXPECT_STREQ(graph.IndTexts(1).back().Caption, c.caption) << c.name;
        const fmChart& chart = graph.Graph.subwins[1].charts.items[record.ChartNo];
        EXPECT_EQ(chart.bars.size > 0, c.spec.id == kIndDMI) << c.name;
        fmArray expected{}, a{}, b{};
        fmAllocArray(&expected, bars.size), fmAllocArray(&a, bars.size), fmAllocArray(&b, bars.size);
        c.library(expected, a, b);
        // Samples bars 40, 53, 66 and 79. The start lies past the bars these periods need to warm
        // up, and the last sample is the newest bar.
        for (int32_t i = 40; i < bars.size; i += 13)
            EXPECT_DOUBLE_EQ(chart.series.data[i], expected.data[i]) << c.name << " bar " << i;
        fmFreeArray(&expected), fmFreeArray(&a), fmFreeArray(&b);
        // Removed so that the next case again starts with subwindow 1 empty.
        graph.RemoveIndicator(1, record.ChartNo);
    }
}

// Imported bars replace the set and every indicator follows them; plug-ins
// receive the four price series in blocks of a fixed size.
TEST_F(ChartGraphTest, ImportedBarsReplaceTheSetAndPluginsReadItsPrices)
{
    Fill(50);
    ASSERT_EQ(graph.AddIndicator({kIndSMA, 1, 5, 0, 0, 0, 0x80}, 0), 0);
    // Holds 30 bars against the model's 50, so the import has to shrink the set as well as replace
    // its values.
    fmBars imported{};
    ASSERT_EQ(fmAllocBars(&imported, 30), 0);
    for (int32_t i = 0; i < 30; ++i) {
        imported.open.data[i] = 199 + i, imported.high.data[i] = 201 + i;
        imported.low.data[i] = 198 + i, imported.close.data[i] = 200 + i;
        imported.date.data[i] = ChartTimeToDate(kNewvqchartgraphTen + 60 * i);
    }
    imported.size = 30;
    graph.SetBars(imported);
    // Freed before the checks, so they pass only if SetBars made its own copy.
    fmFreeBars(&imported);
    ASSERT_EQ(graph.BarCount(), 30);
    EXPECT_EQ(graph.Bars.close.data[29], 229);
    const TVQChartData record = graph.ChartData(0).back();
    const fmArray& average = graph.Graph.subwins[0].charts.items[record.ChartNo].series;
    // The average added before the import now covers closes 225 to 229, with mean 227.
    EXPECT_DOUBLE_EQ(average.data[29], (225 + 226 + 227 + 228 + 229) / 5.0);

    // Series k starts at k * kBarArrayBlock however few bars there are, so the buffer needs a full
    // block for each series. The -1 makes an unwritten element stand out.
    std::vector<double> blocks(3 * kBarArrayBlock, -1);
    int32_t count = 0;
    graph.CopyBarArrays(3, blocks.data(), count);
    EXPECT_EQ(count, 30);
    EXPECT_EQ(blocks[29], 228);                      // open
    EXPECT_EQ(blocks[kBarArrayBlock + 29], 230);     // high
    EXPECT_EQ(blocks[2 * kBarArrayBlock + 29], 227); // low
}

TEST_F(ChartGraphTest, TheViewStaysWithinTheBars)
{
    Fill(300);
    graph.Graph.lastBar = 400;
    graph.SetSize(800, 600);
    // The view may run five bars past the count: 300 + 5 = 305.
    EXPECT_EQ(graph.Graph.lastBar, 305);
    graph.Graph.firstBar = 200;
    // The window is 305 - 200 = 105 bars wide. Scrolling keeps that width and stops when the first
    // bar reaches 0, which leaves the last at 105.
    graph.ScrollBars(-1000);
    EXPECT_EQ(graph.Graph.lastBar, 105);
    graph.ScrollBars(1000);
    EXPECT_EQ(graph.Graph.lastBar, 305);

    // Spacing is held between 0 and 61: zooming beyond either end leaves it as it is.
    graph.Graph.barSpacing = 61;
    graph.ZoomIn();
    EXPECT_EQ(graph.Graph.barSpacing, 61);
    graph.Graph.barSpacing = 0;
    graph.ZoomOut();
    EXPECT_EQ(graph.Graph.barSpacing, 0);
    graph.ZoomIn();
    EXPECT_EQ(graph.Graph.barSpacing, 1);
}

TEST_F(ChartGraphTest, TheLastPriceLineAndLabelFollowTheLastClose)
{
    Fill(10);
    graph.ShowTickLine = true;
    graph.ApplyTickLine();
    ASSERT_EQ(graph.Graph.subwins[0].lines.count, 1);
    // Merges into the 10:09 bar and makes its close 120.5, the price the line has to follow.
    graph.UpdateBarData(kNewvqchartgraphTen + 9 * 60 + 5, 120.5, 120.5, 120.5, 120.5, 3, 2, 1, 60);
    graph.SetLastTrade(3, 120.5);
    graph.MoveTickLine();
    EXPECT_EQ(graph.Graph.subwins[0].lines.items[0].value, 120.5);
    EXPECT_EQ(graph.LastPriceLabel(), "120.50(3)");
    // A quantity of 0 drops the bracketed part of the label.
    graph.SetLastTrade(0, 120.5);
    EXPECT_EQ(graph.LastPriceLabel(), "120.50");
    // The setter takes colour, pen style, width, while the getter returns colour, width, pen
    // style; hence 2 comes back as the pen style and 3 as the width.
    graph.SetTickLineStyle(0x00FF00, 2, 3);
    int32_t color = 0, width = 0, penStyle = 0;
    ASSERT_EQ(graph.GetTickLineStyle(color, width, penStyle), 0);
    EXPECT_EQ(color, 0x00FF00);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(penStyle, 2);
    graph.ShowTickLine = false;
    graph.ApplyTickLine();
    EXPECT_EQ(graph.Graph.subwins[0].lines.count, 0);
    // A hidden line keeps its look: a change now is dropped.
    EXPECT_EQ(graph.GetTickLineStyle(color, width, penStyle), -1);
    graph.SetTickLineStyle(0x0000FF, 0, 1);
    graph.ShowTickLine = true;
    graph.ApplyTickLine();
    ASSERT_EQ(graph.Graph.subwins[0].lines.count, 1);
    EXPECT_EQ(graph.Graph.subwins[0].lines.items[0].color, 0x00FF00);
    EXPECT_EQ(graph.Graph.subwins[0].lines.items[0].width, 3);
}

TEST_F(ChartGraphTest, TheHeaderShowsTheBarsPrices)
{
    Fill(3);
    EXPECT_EQ(graph.HeaderText(2), "2025/12/14 10:02:00  O 102.00  H 103.00  L 101.00  C 102.00");
    graph.TickChart = true;
    // Index 9 lies past the three bars, and the header falls back to the last one, 10:02. A model
    // without bars gives an empty text.
    EXPECT_EQ(graph.HeaderText(9), "2025/12/14 10:02:00  Price 102.00");
    EXPECT_EQ(TNewVQChartGraph(10).HeaderText(0), "");
}

TEST(ChartHelpersTest, PeriodAlignmentAndMinuteText)
{
    EXPECT_EQ(AlignTimeToPeriod(kNewvqchartgraphTen + 7, 5), kNewvqchartgraphTen + 5);
    // A period of 60 yields 0 and not the start of the minute, so callers must be ready for 0.
    EXPECT_EQ(AlignTimeToPeriod(kNewvqchartgraphTen + 7, 60), 0);
    // 10:01:15 is cut down to its minute, and the seconds are written as 00.
    EXPECT_EQ(FormatChartMinute(kNewvqchartgraphTen + 75), "2025/12/14/10/01/00");
}

} // namespace
