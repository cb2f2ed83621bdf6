// The chart model's layout and pointer: sub-windows removed and reset,
// remembered heights, separators that keep a least height, the selection a
// double-click opens, the cross-hair's price and the background's colours.
#include "charts/Chartgraphkit.h"
#include "charts/Newvqchartgraph.h"

#include "ta/Recsurface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test starts from the default chart, already painted once, because the mouse tests take
// their coordinates from the sub-windows' rectangles. The tests below rely on its 120 bars, whose
// volumes run 10, 11, 12 and so on.
class ChartLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        qm::test::FillDefaultChart(graph);
        Paint();
    }
    void Paint() { graph.Paint(&surface); }

    TNewVQChartGraph graph{20000};
    qm::RecordingSurface surface{800, 600};
};

TEST_F(ChartLayoutTest, RemovingASubwindowFreesItsArraysAndResetBuildsTheDefaultLayout)
{
    // Taken before the removal, so the test depends on the difference and not on how many arrays
    // the default chart uses.
    const int32_t free = graph.FreeWorkArrays();
    ASSERT_EQ(graph.SubwinCount(), 3);
    EXPECT_EQ(graph.RemoveSubwin(0), -1);
    ASSERT_EQ(graph.RemoveSubwin(2), 0); // MACD
    EXPECT_EQ(graph.SubwinCount(), 2);
    // The MACD has three lines, each with a work array of its own, hence three more free.
    EXPECT_EQ(graph.FreeWorkArrays(), free + 3);

    // The line exists only to show that ResetCharts removes drawings; its success is asserted so
    // that the empty list below proves something.
    ASSERT_GE(graph.AddLine(0, 100, 0xFF, 1, 0, 1, kDrawHorLine), 0);
    graph.ResetCharts(false);
    EXPECT_TRUE(graph.Lines(0).empty()) << "a reset takes the drawings away";
    EXPECT_EQ(graph.SubwinCount(), 2);
    EXPECT_EQ(graph.ChartData(0).size(), 1u);
    // Without indicators the price and volume charts hold no work array, so the full number is
    // free.
    EXPECT_EQ(graph.FreeWorkArrays(), kWorkArrayCount);
    graph.ResetCharts(true);
    EXPECT_EQ(graph.SubwinCount(), 3);
    EXPECT_EQ(graph.CountIndicatorCharts(kIndSMA, 0), 5);
    EXPECT_EQ(graph.CountIndicatorCharts(kIndMACD, 2), 3);
    EXPECT_EQ(graph.Graph.subwins[0].heightWeight, 400);
    // A sub-window number out of range must give false and not reach the records. Chart 1 of
    // sub-window 0 is the first SMA, as chart 0 is the price chart.
    EXPECT_FALSE(graph.IsChartOfIndicator(kIndSMA, 6, 1));
    EXPECT_TRUE(graph.IsChartOfIndicator(kIndSMA, 0, 1));
}

TEST_F(ChartLayoutTest, ASeparatorDragKeepsBothHeightsAboveTheLeast)
{
    // The lower edge of the first sub-window is where its separator can be grabbed.
    const int32_t y = graph.Graph.subwins[0].rcSub.bottom;
    const int32_t total = graph.Graph.subwins[0].heightWeight + graph.Graph.subwins[1].heightWeight;
    ASSERT_EQ(graph.MouseDown(&surface, 100, y), 0);
    ASSERT_EQ(graph.SelectedKind, kSelectSeparator);
    // Both targets lie outside the 600 pixel surface, one above and one below, so each drag pushes
    // one of the two sub-windows to its limit. The sum must not change, as height only passes from
    // one to the other.
    for (const int32_t to : {-500, 5000}) {
        graph.MouseMoved(&surface, 100, to);
        EXPECT_GE(graph.Graph.subwins[0].heightWeight, 20) << to;
        EXPECT_GE(graph.Graph.subwins[1].heightWeight, 20) << to;
        EXPECT_EQ(graph.Graph.subwins[0].heightWeight + graph.Graph.subwins[1].heightWeight, total);
    }
    graph.MouseUp();
    // Releasing the button stores the dragged heights. Spoiling one by hand and restoring it then
    // shows that the stored value is the one used.
    EXPECT_EQ(graph.SubwinHeight[1], graph.Graph.subwins[1].heightWeight);
    graph.Graph.subwins[1].heightWeight = 1;
    graph.RestoreSubwinHeights();
    EXPECT_EQ(graph.Graph.subwins[1].heightWeight, graph.SubwinHeight[1]);
}

TEST_F(ChartLayoutTest, PressingAnIndicatorSelectsItsLinesForTheSettings)
{
    int32_t id = 0, field = 0;
    EXPECT_EQ(graph.GetSelection(id, field), -1);
    const fmSubwin& macd = graph.Graph.subwins[2];
    const int32_t x = (macd.rcSub.left + macd.rcSub.right) / 2;
    bool selected = false;
    // Where the lines run depends on the data, so the middle column is tried from top to bottom
    // until a press selects an indicator.
    for (int32_t y = macd.rcSub.top; y < macd.rcSub.bottom && !selected; ++y)
        selected = graph.MouseDown(&surface, x, y) == 0 && graph.SelectedKind == kSelectIndicator;
    ASSERT_TRUE(selected);
    ASSERT_EQ(graph.GetSelection(id, field), 0);
    EXPECT_EQ(id, kIndMACD);
    // A press hits one line, yet every line of the MACD must be marked, since the settings apply
    // to the indicator as a whole.
    for (int32_t c = 0; c < macd.charts.count; ++c)
        EXPECT_EQ(macd.charts.items[c].selected, 1);
}

TEST_F(ChartLayoutTest, TheCrossHairPriceLiesOnThePriceStep)
{
    double price = 0;
    // With the cross-hair off there is no price to report.
    EXPECT_EQ(graph.GetCrossHairPrice(&price), -1);
    graph.SetCrossHair(true);
    const fmSubwin& main = graph.Graph.subwins[0];
    ASSERT_EQ(graph.MouseMoved(&surface, 300, (main.rcSub.top + main.rcSub.bottom) / 2), 0);
    ASSERT_EQ(graph.GetCrossHairPrice(&price), 0);
    // The default chart has two decimals and a step of 5, so prices move by 0.05: 10.10 gives 202
    // units. The tolerance allows for prices without an exact binary form.
    const double units = price * 100 / 5;
    EXPECT_NEAR(units, std::round(units), 1e-9);
    EXPECT_GT(graph.GetCrossHairBar(), 0);
    Paint(); // the lines and the value label
    // 10.12 is 202.4 steps and drops to 202, which is 10.10. 10.15 is already on a step and must
    // not slip to the one below through rounding error.
    EXPECT_DOUBLE_EQ(graph.TruncateToPriceStep(10.12), 10.10);
    EXPECT_DOUBLE_EQ(graph.TruncateToPriceStep(10.15), 10.15);
}

TEST_F(ChartLayoutTest, ALightBackgroundTakesDarkTextsAndGridsFollowTheirSettings)
{
    graph.SetBackgroundColor(0xFFFFFF);
    EXPECT_EQ(graph.Graph.valueFont.color, fmSysWindowText);
    // The third colour has to turn from white to black here and back again below, so both
    // directions of the flip are covered.
    EXPECT_EQ(graph.ThirdColor, 0);
    EXPECT_EQ(graph.Graph.subwins[1].backColor, 0xFFFFFF);
    graph.SetBackgroundColor(0);
    EXPECT_EQ(graph.Graph.valueFont.color, 0xFFFFFF);
    EXPECT_EQ(graph.ThirdColor, 0xFFFFFF);

    // The X grid gets colour 0x00FF00 with weight 2, the Y grid has weight 0, and the last value
    // is the 3D look.
    graph.SetGridStyle({0x00FF00, 2, 0, 0x0000FF, 0, 1, 1});
    EXPECT_EQ(graph.Graph.vGridWidth, 2);
    EXPECT_EQ(graph.Graph.vGridColor, 0x00FF00);
    for (int32_t i = 0; i < graph.SubwinCount(); ++i)
        EXPECT_EQ(graph.Graph.subwins[i].leftGridWidth, 0);
    EXPECT_EQ(graph.Graph.look3D, 1);
    TChartSettings settings;
    // Chart 1 is the first SMA line, which has period 5.
    ASSERT_EQ(graph.GetChartSettings(0, 1, settings), 0);
    EXPECT_EQ(settings.name, "SMA");
    EXPECT_EQ(settings.period, 5);
    settings.name = "kept";
    // A chart number that does not exist must fail and leave the caller's settings as they were.
    EXPECT_EQ(graph.GetChartSettings(0, 40, settings), -1);
    EXPECT_EQ(settings.name, "kept");
}

TEST_F(ChartLayoutTest, HollowBarsAndVolumeSums)
{
    // The default chart starts in mode -1, so two zeros lead to 1 and back.
    EXPECT_EQ(graph.GetHollowBar(), -1);
    graph.SetHollowBar(0);
    EXPECT_EQ(graph.GetHollowBar(), 1);
    graph.SetHollowBar(0);
    EXPECT_EQ(graph.GetHollowBar(), -1);
    EXPECT_EQ(graph.SumVolume(0, 3), 10 + 11 + 12);
    // The end lies far past the 120 bars, so only bars 118 and 119 count, with volumes 128 and
    // 129.
    EXPECT_EQ(graph.SumVolume(118, 500), 128 + 129);
}

TEST_F(ChartLayoutTest, ThePriceChartTakesItsKeptLookOrOneColourInTimeSharingAndTickCharts)
{
    // One row holds the chart's mode, its background and saved colours, then the expected look. A
    // saved colour of -1 means none was chosen; the saved 5s in the last two rows must be ignored.
    struct Case {
        bool timeSharing, tick;
        int32_t background;
        int32_t savedUp, savedDown, savedThird;
        int32_t style, up, down, third;
    };
    const Case cases[] = {
        {false, false, 0, 0x123456, 0x654321, 0x111111, fmStyleCandle, 0x123456, 0x654321, 0x111111},
        {false, false, 0, -1, -1, -1, fmStyleCandle, 255, 65280, 0xFFFFFF},
        {false, false, 0xFFFFFF, -1, -1, -1, fmStyleCandle, 255, 65280, 0},
        {true, false, 0, 5, 5, 5, fmStyleLine, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {false, true, 0xFFFFFF, 5, 5, 5, fmStyleLine, 0x008000, 0x008000, 0},
    };
    for (const Case& c : cases) {
        graph.TimeSharing = c.timeSharing;
        graph.TickChart = c.tick;
        // Set directly in the graph, because ApplyBaseChartStyle reads the background there.
        // SetBackgroundColor would repaint the price chart first.
        graph.Graph.backColor = c.background;
        graph.SavedUpColor = c.savedUp;
        graph.SavedDownColor = c.savedDown;
        graph.SavedThirdColor = c.savedThird;
        graph.ApplyBaseChartStyle();
        const fmChart& base = graph.Graph.subwins[0].charts.items[0];
        EXPECT_EQ(base.style, c.style) << c.savedUp << " " << c.tick;
        EXPECT_EQ(base.color1, c.up) << c.savedUp << " " << c.tick;
        EXPECT_EQ(base.color2, c.down) << c.savedUp << " " << c.tick;
        EXPECT_EQ(base.color3, c.third) << c.savedUp << " " << c.tick;
        // The record must follow the drawing, as the settings are stored there too.
        EXPECT_EQ(graph.ChartData(0).front().Color1, c.up);
    }
    // Only the price chart's own colours are kept.
    EXPECT_EQ(graph.UpColor, 255);
    // The last two rows forced a line style and other colours, yet the ordinary chart's candle
    // style is still remembered.
    EXPECT_EQ(graph.MainChartStyle2, fmStyleCandle);

    // A view wider than the bars and the margin is narrowed to them.
    graph.Graph.firstBar = 0;
    // The chart is still in tick mode here; the view is narrowed in every mode.
    graph.Graph.lastBar = 400;
    graph.ApplyBaseChartStyle();
    EXPECT_EQ(graph.Graph.lastBar, 120 + kRightMarginBars);
}

} // namespace
