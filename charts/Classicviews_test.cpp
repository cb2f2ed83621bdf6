// The classic chart's view commands on a loaded model: the volume switch,
// a sub-window emptied, the bar file and the done-trade marks.
#include "charts/Classicviews.h"

#include "charts/Classicchartkit.h"
#include "charts/Fmfunctions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class ClassicViews : public ::testing::Test {
  protected:
    ClassicViews() : chart(std::make_unique<RecordingClassicPort>(port), TClassicChartView{}) {}
    // Bars of 09:50, 09:51 ... with the volume in sub-window 1.
    void Load(int bars)
    {
        chart.SetProduct("HSIZ6");
        ASSERT_FALSE(port.done.empty());
        port.done.back()(ModelAnswer(bars));
        ASSERT_TRUE(chart.ChartReady());
    }
    TClassicChartData& Data() { return chart.Data(); }
    int32_t Subwins() { return Data().graph.subwinCount; }
    int32_t Charts(int32_t s) { return Data().graph.subwins[s].charts.count; }
    TClassicChartGone Recorder()
    {
        return [this](int32_t subwin, int32_t kind) { gone.emplace_back(subwin, kind); };
    }

    PortRecord port;
    TClassicChart chart;
    std::vector<std::pair<int32_t, int32_t>> gone;
};

TEST_F(ClassicViews, TheVolumeSwitchTakesTheVolumeOffWithItsEmptySubwindowAndTheChartAddsItBack)
{
    Load(30);
    ASSERT_EQ(Subwins(), 2);
    Data().shapeTags[1][0] = 1;
    EXPECT_TRUE(RemoveVolumeCharts(Data(), Recorder()));
    EXPECT_EQ(Subwins(), 1) << "the volume's sub-window was the last";
    EXPECT_EQ(gone, (std::vector<std::pair<int32_t, int32_t>>{{1, kKindVolume}}));
    EXPECT_EQ(Data().shapeTags[1][0], 0);
    EXPECT_EQ(Data().settings.chartnum[1][0], 0);
    EXPECT_FALSE(RemoveVolumeCharts(Data(), Recorder())) << "none left";

    // The second press: the chart adds it in a new last sub-window.
    ASSERT_TRUE(chart.AddIndicator(kKindVolume, Subwins()));
    EXPECT_EQ(Subwins(), 2);
    EXPECT_EQ(Data().settings.chartnum[1][0], kKindVolume);
    ASSERT_EQ(Data().legends[1].size(), 1u);
    EXPECT_EQ(Data().legends[1][0].text, "Volume");
}

TEST_F(ClassicViews, AVolumeSubwindowBeforeAnIndicatorStaysEmpty)
{
    Load(30);
    ASSERT_TRUE(chart.AddIndicator(kKindRsi, 2));
    ASSERT_TRUE(RemoveVolumeCharts(Data(), Recorder()));
    EXPECT_EQ(Subwins(), 3);
    EXPECT_EQ(Charts(1), 0);
    EXPECT_EQ(Charts(2), 1);
    EXPECT_EQ(Data().settings.chartnum[2][0], kKindRsi);
}

TEST_F(ClassicViews, EmptyingAMiddleSubwindowKeepsItAndTheLastGoes)
{
    Load(30);
    ASSERT_TRUE(chart.AddIndicator(kKindRsi, 2));
    ASSERT_TRUE(chart.AddIndicator(kKindMacd, 3));
    ASSERT_TRUE(AddGraphLine(&Data().graph, 2, -1, 50, 0, 1, 0));
    Data().lineTags[2][0] = 1;
    ASSERT_EQ(Subwins(), 4);

    EmptySubwin(Data(), 2, Recorder());
    EXPECT_EQ(Subwins(), 4);
    EXPECT_EQ(Charts(2), 0);
    EXPECT_EQ(Data().graph.subwins[2].lines.count, 0);
    EXPECT_EQ(Data().lineTags[2][0], 0);
    EXPECT_TRUE(Data().legends[2].empty());
    EXPECT_EQ(gone, (std::vector<std::pair<int32_t, int32_t>>{{2, kKindRsi}}));

    gone.clear();
    EmptySubwin(Data(), 3, Recorder());
    EXPECT_EQ(Subwins(), 3);
    EXPECT_EQ(gone.size(), 3u) << "MACD's three charts";
    EmptySubwin(Data(), 0, Recorder());
    EXPECT_EQ(Charts(0), 2) << "the prices stay";
}

TEST_F(ClassicViews, TheBarFileHoldsOneCrLfLinePerBar)
{
    Load(2);
    const std::string text = BarFileText(Data().bars, 1);
    EXPECT_EQ(text, "20260101 095000; 20000.0; 20010.0; 19990.0; 20005.0; 100\r\n"
                    "20260101 095100; 20001.0; 20010.0; 19990.0; 20005.0; 100\r\n");
    EXPECT_EQ(BarFileName("HSIZ6", kModelTen), "HSIZ6_20260101.txt");
}

TEST(ClassicDoneTrades, CodesBySideAndRunningPosition)
{
    struct Case {
        char side;
        int64_t position, quantity;
        int32_t code;
    };
    const Case cases[] = {
        {'B', 0, 2, 4}, {'B', -1, 2, 4}, {'B', 1, 2, 5},   {'B', 2, 2, 1},  {'B', 5, 2, 1},
        {'S', 0, 2, 8}, {'S', 3, 2, 8},  {'S', -1, 2, 10}, {'S', -2, 2, 2}, {'S', -5, 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DoneTradeMarkCode(c.side, c.position, c.quantity), c.code)
            << c.side << " " << c.position << " " << c.quantity;
}

TEST_F(ClassicViews, DoneTradesMarkTheirBarsAfterTheOldMarksGo)
{
    Load(5);
    fmArray& marks = Data().tradeMarks;
    marks.data[4] = 1; // an earlier pass's mark
    const time_t first = kModelTen - 600;
    MarkDoneTrades(
        marks, Data().bars, 60,
        {{.time = first + 70, .side = 'B', .position = 1, .quantity = 1},
         {.time = first + 10, .side = 'B', .position = 2, .quantity = 1},
         {.time = first + 80, .side = 'S', .position = 0, .quantity = 1},
         {.time = first + 5 * 60 + 10, .side = 'S', .position = -1, .quantity = 1}, // after the last bar
         {.time = first - 30, .side = 'B', .position = 1, .quantity = 1}});         // before the first
    EXPECT_EQ(marks.data[0], 1);
    EXPECT_EQ(marks.data[1], 1 | 8) << "both of the bar's trades";
    EXPECT_EQ(marks.data[2], 0);
    EXPECT_EQ(marks.data[4], 0) << "cleared first; the later trade is past the bar";
}

} // namespace
