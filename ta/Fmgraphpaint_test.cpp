/*
 * Paints charts with fmGraphPaint onto a RecordingSurface, which stores the drawing calls, and
 * compares those calls and the fields written back into the graph with hand-computed values. A
 * test fills a TestArray or TestBars, adds it as a chart, sets graph fields, paints, and only then
 * reads rectangles, bar ranges, chart bounds or recorded lines and texts. The GraphPaint fixture
 * shares one graph and one surface between its helpers. The robustness tests at the end build
 * their own and feed in extreme values, tiny surfaces and chart indexes that match no chart.
 */
#include "ta/Fmgraph.h"
#include "ta/Graphfixture.h"
#include "ta/Recsurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using qm::RecordingSurface;
using qm::SurfCall;
using qm::testing::kJan2nd2024;
using qm::testing::TestArray;
using qm::testing::TestBars;
using qm::testing::TestGraph;

namespace {

// googletest constructs a new fixture for each TEST_F, so graph settings and recorded calls do not
// leak from one test into the next.
class GraphPaint : public ::testing::Test {
  protected:
    // The size fixes the expected numbers below: with the default 3-D frame of 2 px the plot runs
    // from 2 to 998 across and from 2 to 800 down when there are no axes or footer.
    GraphPaint() : dc_(1000, 802) {}

    // With autoMin or autoMax at 0 the matching min or max is used as a fixed bound; at 1 the
    // bound comes from the visible bars. The result is that of fmGraphChartAdd, which the tests
    // require to be 0.
    int32_t AddSeriesChart(int32_t subwin, const fmArray& series, int32_t style = fmStyleLine,
                           int32_t autoMin = 1, int32_t autoMax = 1, double min = 0, double max = 0,
                           int32_t flags = 0)
    {
        // A plain series has no bars, so a zeroed fmBars fills that parameter.
        fmBars none{};
        return fmGraphChartAdd(&g_.graph, subwin, -1, flags, autoMin, autoMax, min, max, 0, &series, &none,
                               style, 0x0000FF, 0x00FF00, 0xFF0000, 1, 0, 0);
    }
    int32_t AddBarChart(int32_t subwin, const fmBars& bars, int32_t style = fmStyleCandle)
    {
        // The date array goes in as the chart's series and the whole bar set beside it, which lets
        // the date axis tests check times and dates.
        return fmGraphChartAdd(&g_.graph, subwin, -1, 0, 1, 1, 0, 0, 0, &bars.date, &bars, style, 0x0000FF,
                               0x00FF00, 0xFF0000, 1, 0, 0);
    }
    void Paint()
    {
        // Without this, a second Paint in the same test would add to the first one's calls, and
        // counts of lines or fills would be too high.
        dc_.Clear();
        fmGraphPaint(&g_.graph, &dc_);
    }
    fmGraph& G() { return g_.graph; }
    fmSubwin& Sub(int32_t i) { return g_.Sub(i); }

    // Vertical lines across the whole plot: the vertical grid.
    std::vector<int32_t> GridXs() const
    {
        // Reads rcPlot and vGridStyle as the last paint left them, so Paint must come first. The x
        // values keep drawing order, which the spacing check relies on.
        std::vector<int32_t> xs;
        for (const SurfCall& c : dc_.Calls())
            if (c.op == SurfCall::kLine && c.pen.style == g_.graph.vGridStyle &&
                c.points[0].x == c.points[1].x && c.points[0].y == g_.graph.rcPlot.top &&
                c.points[1].y == g_.graph.rcPlot.bottom)
                xs.push_back(c.points[0].x);
        return xs;
    }

    TestGraph g_;
    RecordingSurface dc_;
};

TEST_F(GraphPaint, WithoutChartsOnlyTheBackgroundIsFilled)
{
    ASSERT_EQ(fmGraphSubwinAdd(&G(), 1), 0);
    G().backColor = 0x112233;
    Paint();
    EXPECT_EQ(G().rcPlot.left, 2);
    EXPECT_EQ(G().rcPlot.bottom, 800);
    // Without charts both axes collapse to zero size instead of keeping reserved space.
    EXPECT_EQ(G().rcDateAxis.top, G().rcDateAxis.bottom);
    EXPECT_EQ(G().rcLeftAxis.left, G().rcLeftAxis.right);
    std::vector<const SurfCall*> fills;
    for (const SurfCall& c : dc_.Calls())
        if (c.op == SurfCall::kFill && c.color == 0x112233)
            fills.push_back(&c);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->points[0].x, 2);
    EXPECT_EQ(fills[0]->points[1].y, 800);
    EXPECT_TRUE(dc_.Texts().empty());
    // A depth of 0 means that each saved surface state was restored by the time painting ended.
    EXPECT_EQ(dc_.SavedDepth(), 0u);
}

TEST_F(GraphPaint, SubwinHeightsShareThePlotBottomAndBecomePixels)
{
    TestArray series(100);
    for (int32_t i = 0; i < 100; ++i)
        series.array.data[i] = i;
    for (int32_t s = 0; s < 3; ++s)
        ASSERT_EQ(AddSeriesChart(s, series.array), 0);
    // The weights add up to 800, the same as rcPlot.bottom, so scaling them to pixels must leave
    // them unchanged.
    Sub(0).heightWeight = 400;
    Sub(1).heightWeight = 200;
    Sub(2).heightWeight = 200;
    Paint();
    ASSERT_EQ(G().rcPlot.bottom, 800);
    EXPECT_EQ(Sub(0).heightWeight, 400);
    EXPECT_EQ(Sub(1).heightWeight, 200);
    EXPECT_EQ(Sub(2).heightWeight, 200);
    EXPECT_EQ(Sub(0).rcSub.top, 2);
    EXPECT_EQ(Sub(0).rcSub.bottom, 2 + 400 - 5); // separator 2 + 3 for the 3-D look
    EXPECT_EQ(Sub(1).rcSub.top, 402);
    // From 402, two weights of 200 would reach 802. The last subwindow ends at the plot bottom
    // instead, so it absorbs the difference.
    EXPECT_EQ(Sub(2).rcSub.bottom, 800);
    // Painted again, the pixel weights give the same layout.
    Paint();
    EXPECT_EQ(Sub(1).rcSub.top, 402);
    EXPECT_EQ(Sub(2).rcSub.bottom, 800);
    EXPECT_EQ(dc_.SavedDepth(), 0u);
}

TEST_F(GraphPaint, VisibleBarsAndAxisSpace)
{
    TestArray series(30);
    ASSERT_EQ(AddSeriesChart(0, series.array), 0);
    G().axisFlags = 3;
    // A spacing of 0 would put every bar on the same pixel; painting raises it to 1.
    G().barSpacing = 0;
    G().lastBar = 20;
    Paint();
    // Value font 8 pt = 11 px: "0" is 6 px wide; 6 digits, dx = 2.
    EXPECT_EQ(G().rcLeftAxis.right, 2 + 36 + 2 + 2);
    EXPECT_EQ(G().rcRightAxis.left, 998 - 36 - 2 - 4);
    EXPECT_EQ(G().barSpacing, 1);
    const int32_t width = G().rcPlot.right - G().rcPlot.left;
    // At 1 px per bar the plot holds width bars. Bar 20 is too early to fill it, so lastBar moves
    // up until the range is 0 to width - 1.
    EXPECT_EQ(G().lastBar, width - 1);
    EXPECT_EQ(G().firstBar, 0);
    G().lastBar = 5000;
    Paint();
    // A lastBar beyond the 30 values is kept, and firstBar follows from it: the range still covers
    // exactly width bars.
    EXPECT_EQ(G().firstBar, 5000 - width + 1);
}

TEST_F(GraphPaint, AutoScaleGetsItsMarginOnTheRightAxis)
{
    TestArray series(50);
    for (int32_t i = 0; i < 50; ++i)
        series.array.data[i] = i < 40 ? 50 : 100 + (i % 11);
    ASSERT_EQ(AddSeriesChart(0, series.array), 0);
    G().barSpacing = 100; // 9 bars visible: 41..49, values 100..110
    Paint();
    EXPECT_EQ(G().firstBar, 41);
    const fmChart& c = Sub(0).charts.items[0];
    // The visible range is 110 - 100 = 10, and a tenth of it is added at each end, giving 99 and
    // 111.
    EXPECT_DOUBLE_EQ(c.minValue, 99);
    EXPECT_DOUBLE_EQ(c.maxValue, 111);
    // Over all bars (mode 2) the low of 50 counts.
    Sub(0).charts.items[0].autoMin = 2;
    Paint();
    // The maximum still comes from the visible bars, so the range is 110 - 50 = 60 and the margin
    // 6, which puts the minimum at 44.
    EXPECT_DOUBLE_EQ(Sub(0).charts.items[0].minValue, 50 - 6.0);
}

TEST_F(GraphPaint, ScaleFlags)
{
    TestArray series(10);
    for (int32_t i = 0; i < 10; ++i)
        series.array.data[i] = -2 + i;
    struct Case {
        const char* name;
        int32_t flags;
        double ref;
        double min, max; // before the right axis margin, which fixed bounds do not get
        int32_t flagsAfter;
    };
    // The values run from -2 to 7. About zero the larger distance is 7, giving -7 to 7. About the
    // reference price 1 the distances are 3 and 6, so the bounds are 1 - 6 = -5 and 1 + 6 = 7.
    const Case cases[] = {
        {"negative values clear the log flag for good", fmScaleLog, 0, -2, 7, 0},
        {"symmetric about zero", fmScaleZeroSym, 0, -7, 7, fmScaleZeroSym},
        {"symmetric about the reference price", fmScaleRefSym, 1, -5, 7, fmScaleRefSym},
    };
    for (const Case& c : cases) {
        TestGraph g;
        fmBars none{};
        ASSERT_EQ(fmGraphChartAdd(&g.graph, 0, -1, c.flags, 1, 1, 0, 0, 0, &series.array, &none, fmStyleLine,
                                  0, 0, 0, 1, 0, 0),
                  0);
        g.Sub(0).charts.items[0].refPrice = c.ref;
        // The subwindow holds only chart 0, so index 1 selects none.
        g.Sub(0).rightAxisChart = 1; // no axis chart: no margin
        fmGraphPaint(&g.graph, &dc_);
        const fmChart& chart = g.Sub(0).charts.items[0];
        EXPECT_DOUBLE_EQ(chart.minValue, c.min) << c.name;
        EXPECT_DOUBLE_EQ(chart.maxValue, c.max) << c.name;
        EXPECT_EQ(chart.scaleFlags, c.flagsAfter) << c.name;
    }
    // A fixed minimum above the maximum is put in order.
    TestGraph g;
    fmBars none{};
    // The fixed minimum is 50 while the automatic maximum comes out as 7, so the two have to
    // change places.
    ASSERT_EQ(fmGraphChartAdd(&g.graph, 0, -1, 0, 0, 1, 50, 0, 0, &series.array, &none, fmStyleLine, 0, 0, 0,
                              1, 0, 0),
              0);
    g.Sub(0).rightAxisChart = 1;
    fmGraphPaint(&g.graph, &dc_);
    EXPECT_DOUBLE_EQ(g.Sub(0).charts.items[0].minValue, 7);
    EXPECT_DOUBLE_EQ(g.Sub(0).charts.items[0].maxValue, 50);
}

TEST_F(GraphPaint, LargeValuesAreLabelledInHundreds)
{
    TestArray volume(20);
    for (int32_t i = 0; i < 20; ++i)
        volume.array.data[i] = 12345678.0 * (i + 1) / 20;
    // The minimum is fixed at 0 and only the maximum is automatic, so the scale starts at zero.
    ASSERT_EQ(AddSeriesChart(0, volume.array, fmStyleHistogram, 0, 1, 0, 0), 0);
    Paint();
    const std::vector<std::string> labels = dc_.Texts();
    ASSERT_FALSE(labels.empty());
    for (const std::string& label : labels) {
        EXPECT_LE(label.size(), 6u) << label;
        // std::stol throws on text that does not start with a number, so this also fails if
        // anything but value labels is drawn.
        EXPECT_EQ(std::stol(label) % 5000, 0) << label; // steps of 500,000 shown as 5000
    }
    // The grid value 10,000,000 divided by 100.
    EXPECT_NE(std::find(labels.begin(), labels.end(), "100000"), labels.end());
}

TEST_F(GraphPaint, ReferencePriceGridAndPercentLabels)
{
    TestArray ticks(50);
    for (int32_t i = 0; i < 50; ++i)
        ticks.array.data[i] = 100 + (i % 5) * 0.1;
    // Both bounds are fixed and lie 2.5 either side of the reference price, so the grid step of
    // 0.5 puts its fifth value, 97.5 + 5 * 0.5, exactly on 100.
    ASSERT_EQ(AddSeriesChart(0, ticks.array, fmStyleLine, 0, 0, 97.5, 102.5, fmScaleRefSym), 0);
    ASSERT_EQ(fmGraphChartSetPrecision(&G(), 0, 0, 2, 1), 0);
    ASSERT_EQ(fmGraphChartSetRefPrice(&G(), 0, 0, 100), 0);
    G().axisFlags = 3;
    Paint();
    // Nine grid values 98.0 .. 102.0; widths alternate 0, 1; the fifth is solid.
    std::vector<const SurfCall*> grid;
    // Requiring both ends on the subwindow's edges keeps out the segments of the series line and
    // other short strokes.
    for (const SurfCall& c : dc_.Calls())
        if (c.op == SurfCall::kLine && c.points[0].x == Sub(0).rcSub.left &&
            c.points[1].x == Sub(0).rcSub.right)
            grid.push_back(&c);
    ASSERT_EQ(grid.size(), 2u * 5u); // k = 2, 4, 5, 6, 8 on the right and on the left axis
    const int32_t y100 = fmGraphValueToY(100, Sub(0).rcSub.top, Sub(0).rcSub.bottom, 0, 97.5, 102.5);
    int32_t solid = 0;
    for (const SurfCall* c : grid)
        if (c->pen.style == qm::kPenSolid) {
            ++solid;
            EXPECT_EQ(c->points[0].y, y100);
        }
    // One solid line for each of the two axes, both at the reference price.
    EXPECT_EQ(solid, 2);
    // Percentages are relative to 100: the grid value 98.00 reads -2.00% and 98.5 reads -1.50%.
    // Both forms must appear, as one axis shows prices and the other percentages.
    for (const char* label : {"-2.00%", "-1.50%", "0.00%", "2.00%", "100.00", "98.00"})
        EXPECT_NE(dc_.FindText(label), nullptr) << label;
}

TEST_F(GraphPaint, OneMinuteBarsAreGriddedEveryFiveMinutes)
{
    TestBars bars(120);
    // Dates are in days, so 9.5 / 24 starts the bars at 9:30 and 1.0 / 1440 spaces them one minute
    // apart.
    bars.FillWave(kJan2nd2024 + 9.5 / 24, 1.0 / 1440);
    ASSERT_EQ(AddBarChart(0, bars.bars), 0);
    G().dateFont.size = 6.0f; // 8 px: ":00 " is 16 px wide, below 5 bars of 4 px
    G().lastBar = 119;
    Paint();
    ASSERT_EQ(G().firstBar, 0);
    const std::vector<int32_t> xs = GridXs();
    // The loop below checks nothing when the list is empty, so that case must fail here.
    ASSERT_FALSE(xs.empty());
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_EQ(xs[i] - xs[i - 1], 5 * 4);
    // The first day starts with its date; a time every fifth tick.
    EXPECT_NE(dc_.FindText("2024-1-2"), nullptr);
    EXPECT_NE(dc_.FindText("9:30"), nullptr);
    EXPECT_NE(dc_.FindText("9:55"), nullptr);
    // 9:35 is a grid tick, but only each fifth tick gets a time: 5 * 5 = 25 minutes after 9:30 is
    // 9:55.
    EXPECT_EQ(dc_.FindText("9:35"), nullptr);
}

TEST_F(GraphPaint, DailyBarsOverTwoYearsAreLabelledByMonth)
{
    TestBars bars(730);
    bars.FillWave(kJan2nd2024, 1);
    ASSERT_EQ(AddBarChart(0, bars.bars), 0);
    // One pixel per day lets all 730 bars fit in the plot, so both Januaries are visible.
    G().barSpacing = 1;
    Paint();
    ASSERT_EQ(G().firstBar, 0);
    // January carries the year after the month number; other months, such as July below, show the
    // number alone.
    EXPECT_NE(dc_.FindText("1 2024"), nullptr);
    EXPECT_NE(dc_.FindText("1 2025"), nullptr);
    EXPECT_NE(dc_.FindText("7"), nullptr);
    EXPECT_EQ(dc_.FindText("2024-2"), nullptr);
}

TEST_F(GraphPaint, DayDividersStayInsideThePlot)
{
    TestBars bars(400);
    bars.FillWave(kJan2nd2024, 1.0 / 24);
    // The bars are hourly, so a mark in extra on every 24th bar starts a new day.
    for (int32_t i = 0; i < 400; i += 24)
        bars.bars.extra.data[i] = 1;
    ASSERT_EQ(AddBarChart(0, bars.bars), 0);
    G().dayDividers = 1;
    G().lastBar = 300; // scrolled back: bars after 300 are off the plot
    Paint();
    ASSERT_GT(G().firstBar, 24);
    int32_t dividers = 0;
    for (const SurfCall& c : dc_.Calls())
        if (c.op == SurfCall::kLine && c.pen.color == 0x800080) {
            ++dividers;
            EXPECT_LT(c.points[0].x, G().rcPlot.right);
            EXPECT_EQ(c.pen.style, qm::kPenDashDotDot);
        }
    // (288 - 72) / 24 + 1 = 10. The marks at 0, 24 and 48 lie left of the plot, and those from 312
    // on come after lastBar.
    EXPECT_EQ(dividers, 10); // bars 72, 96, ... 288
}

TEST_F(GraphPaint, FooterTitlesAndFlatFrames)
{
    TestArray series(10);
    ASSERT_EQ(AddSeriesChart(0, series.array), 0);
    Sub(0).showTitle = 1;
    std::snprintf(Sub(0).title, sizeof Sub(0).title, "%s", "HSI   ");
    std::snprintf(G().footerText, sizeof G().footerText, "%s", "foot");
    G().footer = 1;
    // With the flat look there is no 2 px frame, so the footer reaches the surface's full height
    // of 802.
    G().look3D = 0;
    Paint();
    const int32_t textHeight = 11 + 2; // recording metrics of an 11 px font
    EXPECT_EQ(G().rcFooter.bottom, 802);
    EXPECT_EQ(G().rcFooter.top, 802 - textHeight - 2);
    EXPECT_EQ(G().rcPlot.bottom, 802 - textHeight - 1 - 1);
    EXPECT_EQ(G().titleHeight, textHeight + 2);
    // The title was stored with trailing spaces but is looked up without them.
    EXPECT_NE(dc_.FindText("HSI"), nullptr);
    EXPECT_NE(dc_.FindText("foot"), nullptr);
}

} // namespace

namespace {

// Prices of any size (an imported bar file may hold them) and indicators
// over them that overflow: every point drawn stays on the device, and the
// value labels are the values' leading digits with their sign (the axis of
// an indicator may reach 0).
TEST(GraphPaintRobustness, ValuesOfAnySizeStayOnTheDeviceWithTheirLeadingDigits)
{
    struct Case {
        const char* name;
        double low, high;
    };
    // HUGE_VAL is infinity under IEEE arithmetic, so the last case has no finite range to scale.
    for (const Case& c : {Case{"huge", 1e51, 4e51}, Case{"negative huge", -4e51, -1e51},
                          Case{"overflowing", -HUGE_VAL, HUGE_VAL}}) {
        TestBars bars(50);
        TestArray indicator(50);
        for (int32_t i = 0; i < 50; ++i) {
            // Low on even bars and high on odd ones, so neighbouring points span the whole range.
            const double value = i % 2 ? c.high : c.low;
            bars.Set(i, kJan2nd2024 + i / 1440.0, c.low, c.high, c.low, value, 1);
            indicator.array.data[i] = value;
        }
        TestGraph g;
        ASSERT_EQ(fmGraphChartAdd(&g.graph, 0, -1, 0, 1, 1, 0, 0, 5, &bars.bars.date, &bars.bars,
                                  fmStyleCandle, 1, 2, 3, 1, 0, 0),
                  0);
        fmBars none{};
        ASSERT_EQ(fmGraphChartAdd(&g.graph, 1, -1, 0, 1, 1, 0, 0, 0, &indicator.array, &none, fmStyleLine, 1,
                                  2, 3, 1, 0, 0),
                  0);
        g.graph.axisFlags = 3;
        RecordingSurface dc(800, 600);
        fmGraphPaint(&g.graph, &dc);
        // The limit is far outside the 800 by 600 surface: points may fall off it, but must not be
        // wild results of converting huge doubles. Widening to 64 bits first keeps std::abs
        // defined for the smallest 32-bit value.
        for (const SurfCall& call : dc.Calls())
            for (const qm::SurfPoint& p : call.points)
                ASSERT_TRUE(std::abs(int64_t{p.x}) <= 100000000 && std::abs(int64_t{p.y}) <= 100000000)
                    << c.name;
        for (const SurfCall& call : dc.Calls())
            if (call.op == SurfCall::kText && call.points[0].x >= g.graph.rcRightAxis.left) {
                EXPECT_LE(call.text.size(), 7u) << c.name << ": " << call.text;
                // Zero has no sign, so it is exempt; otherwise a minus is expected only when the
                // whole range is negative.
                if (call.text != "0") {
                    EXPECT_EQ(call.text[0] == '-', c.high < 0) << c.name << ": " << call.text;
                }
            }
    }
}

TEST(GraphPaintRobustness, TinySurfacesAndDanglingChartIndexes)
{
    TestBars bars(50);
    bars.FillWave(kJan2nd2024, 1.0 / 1440);
    TestGraph g;
    ASSERT_EQ(fmGraphChartAdd(&g.graph, 0, -1, 0, 1, 1, 0, 0, 5, &bars.bars.date, &bars.bars, fmStyleCandle,
                              1, 2, 3, 1, 0, 0),
              0);
    ASSERT_EQ(fmGraphLineAdd(&g.graph, 0, -1, 7, 100, 0, 1, 0, 0, 1), 0);
    ASSERT_EQ(fmGraphOrderLineAdd(&g.graph, 0, -1, -1, 100, 0, 1, 0, 0, 0, 'B', 1, 1), 0);
    ASSERT_EQ(fmGraphTextAdd(&g.graph, 0, -1, 3, 0, 10, 100, "x", 0), 0);
    // Only chart 0 exists, so neither axis index matches a chart, one being too high and the other
    // negative.
    g.Sub(0).rightAxisChart = 9;
    g.Sub(0).leftAxisChart = -4;
    g.graph.axisFlags = 3;
    for (const auto& size : {std::pair{1, 1}, std::pair{5, 300}, std::pair{300, 5}, std::pair{300, 300}}) {
        RecordingSurface dc(size.first, size.second);
        // Emptied for each size so that the rectangle of the previous surface is not carried over.
        g.graph.rcGraph = {};
        fmGraphPaint(&g.graph, &dc);
        EXPECT_EQ(dc.SavedDepth(), 0u);
        fmXYInfo info;
        // Looking up the middle point must also work when painting left almost no room; on the 1
        // by 1 surface that point is (0, 0).
        fmGraphGetXYinfo(&g.graph, &dc, size.first / 2, size.second / 2, &info);
    }
}

} // namespace
