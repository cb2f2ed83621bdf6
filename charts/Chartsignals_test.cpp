// The charts of user plug-ins in the chart model: the trade-signal chart of
// the price sub-window (added, replaced, renumbered with removals, drawn as
// arrows on the price scale, redrawn over new bars) and the plug-in's
// output lines with their work arrays.
#include "charts/Chartgraphkit.h"
#include "charts/Newvqchartgraph.h"

#include "ta/Recsurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Colours no other chart of the layout draws with.
constexpr int32_t kBuy = 0x123456, kSell = 0x654321, kSecond = 0x0F0F0F;

// The kit's chart: the price chart and five averages at positions 0..5.
class ChartSignalsTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so charts and signals never carry over from
    // one to the next. The signals start as zeros, one for each bar, and a test sets the few it
    // needs.
    void SetUp() override
    {
        qm::test::FillDefaultChart(graph);
        signals.assign(qm::test::kChartKitBars, 0);
    }
    // The position is not checked, so it must name an existing chart. The reference points into
    // the graph itself: after a removal the same place can hold another chart.
    const fmChart& LibraryChart(int32_t subwin, int32_t position) const
    {
        return graph.Graph.subwins[subwin].charts.items[position];
    }
    // The pointers lead to the graph's own records. Adding a chart appends to that list and may
    // move it, so use them before the next add or copy the record.
    std::vector<const TVQChartData*> Records(int32_t type, int32_t subwin) const
    {
        std::vector<const TVQChartData*> found;
        for (const TVQChartData& r : graph.ChartData(subwin))
            if (r.ChartType == type)
                found.push_back(&r);
        return found;
    }
    // Every record names the library chart at its own position.
    void ExpectRecordsMatchCharts() const
    {
        for (int32_t sub = 0; sub < graph.SubwinCount(); ++sub) {
            const auto& records = graph.ChartData(sub);
            // A failed assertion in a helper ends only the helper, and the calling test goes on.
            // Here it keeps the loop below from comparing lists of different lengths.
            ASSERT_EQ(static_cast<int32_t>(records.size()), graph.Graph.subwins[sub].charts.count) << sub;
            for (size_t i = 0; i < records.size(); ++i)
                EXPECT_EQ(records[i].ChartNo, static_cast<int32_t>(i)) << sub;
        }
    }

    // The 20000 is also the number of values one work array holds, which the cut-off test at the
    // end counts on.
    TNewVQChartGraph graph{20000};
    std::vector<double> signals;
};

TEST_F(ChartSignalsTest, TradeSignalChartsAreAddedReplacedAndFollowRemovals)
{
    signals[100] = 1;
    // An index of -1 appends. The price chart and the averages take positions 0 to 5, so the new
    // chart lands on 6.
    ASSERT_EQ(graph.AddTradeChart(-1, signals, kBuy, kSell, kSecond), 0);
    EXPECT_EQ(graph.GetLastAddedChart(), 6);
    ASSERT_EQ(Records(kIndTradeSignal, 0).size(), 1u);
    const TVQChartData& record = *Records(kIndTradeSignal, 0)[0];
    EXPECT_STREQ(record.ChartName, "TradeSignal");
    EXPECT_EQ(record.ChartNo, 6);
    EXPECT_EQ(record.ChartPeriod, -1);
    // The signals live in a scratch array and not in a numbered work array, so the record has none
    // to name or give back.
    EXPECT_EQ(record.ArrayNum, -1);
    EXPECT_EQ(record.Weight, 1);
    EXPECT_EQ(record.Color1, kBuy);
    EXPECT_EQ(record.Color2, kSell);
    EXPECT_EQ(record.Color3, kSecond);
    const fmChart& chart = LibraryChart(0, 6);
    EXPECT_EQ(chart.style, fmStyleSignal);
    EXPECT_EQ(chart.scaleChart, 0);
    // The series is as long as the bars, 120 here, whatever the number of signals passed in.
    EXPECT_EQ(chart.series.size, 120);
    EXPECT_EQ(chart.series.data[100], 1);

    // A second one is a chart of its own; a known index only takes new
    // values and colours; any other chart is refused.
    ASSERT_EQ(graph.AddTradeChart(-1, signals, kBuy, kSell, kSecond), 0);
    EXPECT_EQ(graph.GetLastAddedChart(), 7);
    signals[100] = 0;
    signals[110] = 2;
    // Replacing chart 6 also makes it the last added chart again, though 7 was added later. No
    // record is appended, so there are still two.
    ASSERT_EQ(graph.AddTradeChart(6, signals, kSecond, kBuy, kSell), 0);
    EXPECT_EQ(graph.GetLastAddedChart(), 6);
    EXPECT_EQ(Records(kIndTradeSignal, 0).size(), 2u);
    EXPECT_EQ(LibraryChart(0, 6).color1, kSecond);
    EXPECT_EQ(LibraryChart(0, 6).series.data[110], 2);
    EXPECT_EQ(LibraryChart(0, 6).series.data[100], 0);
    // The index is checked against the records before the library is called: 1 has a record of
    // another type and 9 has none. The average must therefore still be a plain line afterwards.
    EXPECT_EQ(graph.AddTradeChart(1, signals, kBuy, kSell, kSecond), -1); // an average
    EXPECT_EQ(graph.AddTradeChart(9, signals, kBuy, kSell, kSecond), -1);
    EXPECT_EQ(LibraryChart(0, 1).style, fmStyleLine);

    // The averages before it go: the signal chart's position follows.
    ASSERT_EQ(graph.RemoveIndicator(0, 1), 1);
    EXPECT_EQ(graph.GetLastAddedChart(), 1);
    EXPECT_EQ(LibraryChart(0, 1).style, fmStyleSignal);
    ExpectRecordsMatchCharts();
    ASSERT_EQ(graph.RemoveIndicator(0, 1), 1); // every trade-signal chart
    EXPECT_EQ(graph.GetLastAddedChart(), -1);
    EXPECT_TRUE(Records(kIndTradeSignal, 0).empty());

    graph.AddTradeChart(-1, signals, kBuy, kSell, kSecond);
    graph.ClearIndicators();
    EXPECT_EQ(graph.GetLastAddedChart(), -1);
}

// Without a base chart the add must fail before it reaches the library, which would otherwise
// create the sub-window. The count of 0 shows that nothing was left behind.
TEST_F(ChartSignalsTest, NoTradeSignalChartWithoutThePriceChart)
{
    TNewVQChartGraph empty{20000};
    empty.Init();
    EXPECT_EQ(empty.AddTradeChart(-1, signals, kBuy, kSell, kSecond), -1);
    EXPECT_EQ(empty.SubwinCount(), 0);
}

TEST_F(ChartSignalsTest, SignalsAreArrowsAtTheirBarsThatLeaveThePriceScaleAlone)
{
    qm::RecordingSurface surface{800, 600};
    // The first paint settles the price scale without signals, which gives the limits to compare
    // with after the second.
    graph.Paint(&surface);
    const double low = LibraryChart(0, 0).minValue, high = LibraryChart(0, 0).maxValue;
    signals[100] = 1;   // buy
    signals[110] = 2;   // sell
    signals[115] = 0.9; // not a whole signal
    ASSERT_EQ(graph.AddTradeChart(-1, signals, kBuy, kSell, kSecond), 0);
    // Dropping the calls of the first paint leaves only strokes made with the signals in place.
    surface.Clear();
    graph.Paint(&surface);
    EXPECT_EQ(LibraryChart(0, 0).minValue, low);
    EXPECT_EQ(LibraryChart(0, 0).maxValue, high);
    auto strokes = [&](int32_t color) {
        // Arrows are told apart by pen colour alone, which works because no other chart here uses
        // these three. The number of strokes in an arrow is left open, so the checks ask only for
        // some or none.
        return std::count_if(surface.Calls().begin(), surface.Calls().end(), [&](const qm::SurfCall& c) {
            return c.op == qm::SurfCall::kLine && c.pen.color == color;
        });
    };
    EXPECT_GT(strokes(kBuy), 0);
    EXPECT_GT(strokes(kSell), 0);
    EXPECT_EQ(strokes(kSecond), 0);
}

TEST_F(ChartSignalsTest, ARebuildOverNewBarsKeepsTheSignalsInTheDefaultColours)
{
    signals[100] = 1;
    ASSERT_EQ(graph.AddTradeChart(-1, signals, kBuy, kSell, kSecond), 0);
    // With true the chart keeps the colours it was added with; the call with false further down
    // rebuilds it in the fixed default colours.
    graph.UpdateIndicatorCharts(true);
    EXPECT_EQ(LibraryChart(0, 6).color1, kBuy);

    // The kit's bars are 0 to 119, so this is the next one, two hours after the first. It counts
    // only once ResizeBars has raised the size to 121.
    graph.SetBar(120, 100, 102, 98, 101, 10, ChartTimeToDate(qm::test::kChartKitTen + 60 * 120), 0);
    graph.ResizeBars(121);
    graph.UpdateIndicatorCharts(false);
    const fmChart& chart = LibraryChart(0, 6);
    EXPECT_EQ(chart.style, fmStyleSignal);
    EXPECT_EQ(chart.series.size, 121);
    // The rebuild gets no signals passed in. It reads the scratch array again, where the signal of
    // bar 100 still stands and the places past the copied signals were filled with zeros.
    EXPECT_EQ(chart.series.data[100], 1);
    EXPECT_EQ(chart.bars.size, 121);
    EXPECT_EQ(chart.color1, 0x000080);
    EXPECT_EQ(chart.color2, 0x008000);
    EXPECT_EQ(chart.color3, 0x00FFFF);
    ExpectRecordsMatchCharts();
}

TEST_F(ChartSignalsTest, PluginOutputsTakeWorkArraysAndKeepTheirValuesThroughUpdates)
{
    const int32_t free = graph.FreeWorkArrays();
    std::vector<double> values(120);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 1000 + double(i);
    ASSERT_EQ(graph.AddUserDefineChart(-1, 1, -1, 0x112233, values, 0, 4), 0);
    EXPECT_EQ(graph.FreeWorkArrays(), free - 1);
    const auto outputs = Records(kIndUserDefined, 1);
    ASSERT_EQ(outputs.size(), 1u);
    // This is a copy, because its array number and position are needed again after the updates and
    // the second run.
    const TVQChartData record = *outputs[0];
    EXPECT_STREQ(record.ChartName, "UserDefined_4");
    // ChartPeriod holds the plug-in's output number. RerunUserDll uses it to find the values and
    // colour for this chart.
    EXPECT_EQ(record.ChartPeriod, 4);
    EXPECT_EQ(record.Color1, 0x112233);
    EXPECT_EQ(record.Color3, 0x112233);
    EXPECT_EQ(record.Weight, 1);
    EXPECT_EQ(record.Pattern, 0);
    EXPECT_EQ(LibraryChart(1, record.ChartNo).style, fmStyleLine);
    EXPECT_EQ(LibraryChart(1, record.ChartNo).series.data[119], 1119);
    EXPECT_EQ(graph.IndTexts(1).size(), 1u); // the volume caption only

    // Updates of the indicators leave a plug-in's values as they are.
    graph.UpdateIndicatorCharts(true);
    graph.UpdateIndicatorCharts(false);
    EXPECT_EQ(LibraryChart(1, record.ChartNo).series.data[119], 1119);

    // A run again writes into the same array at the same place.
    values.assign(120, 7);
    // Given its old array and position, the add overwrites the line and returns before a record is
    // appended. That is why neither the free arrays nor the records change.
    ASSERT_EQ(graph.AddUserDefineChart(record.ArrayNum, 1, record.ChartNo, 0x445566, values, 0, 4), 0);
    EXPECT_EQ(graph.FreeWorkArrays(), free - 1);
    EXPECT_EQ(LibraryChart(1, record.ChartNo).series.data[119], 7);
    EXPECT_EQ(LibraryChart(1, record.ChartNo).color1, 0x445566);
    EXPECT_EQ(Records(kIndUserDefined, 1).size(), 1u);
    ExpectRecordsMatchCharts();
}

TEST_F(ChartSignalsTest, PluginSubwindowsBeyondTheLastBecomeTheNextNewOne)
{
    const std::vector<double> values(120, 1);
    // The rows run in order on one graph, each starting from the sub-windows the row before left.
    // Asking for 9 with three present is cut to index 3; asking for 7 with five present is cut to
    // 5, which is past the limit and refused.
    const struct {
        int32_t asked;
        int32_t rc;
        int32_t subwins; // after the add
    } cases[] = {
        {-1, -1, 3}, // no such sub-window
        {9, 0, 4},   // the next new one: 3
        {4, 0, 5},   // the next new one: 4
        {7, -1, 5},  // a sixth
    };
    for (const auto& c : cases) {
        EXPECT_EQ(graph.AddUserDefineChart(-1, c.asked, -1, 0x1, values, 0, 0), c.rc) << c.asked;
        EXPECT_EQ(graph.SubwinCount(), c.subwins) << c.asked;
    }
    ExpectRecordsMatchCharts();
}

TEST_F(ChartSignalsTest, ValuesThePainterCannotPlaceReadAsZero)
{
    std::vector<double> values(25000, 3);
    values[5] = std::numeric_limits<double>::quiet_NaN();
    values[6] = -std::numeric_limits<double>::infinity();
    // The 25000 values are cut to 20000, and the first valid index of 30000 is then held to that
    // size, so the line counts as having no valid value.
    ASSERT_EQ(graph.AddUserDefineChart(-1, 0, -1, 0x1, values, 30000, 0), 0);
    const fmChart& line = LibraryChart(0, graph.Graph.subwins[0].charts.count - 1);
    EXPECT_EQ(line.series.size, 20000); // no more than an array holds
    EXPECT_EQ(line.series.firstValid, 20000);
    EXPECT_EQ(line.series.data[5], 0);
    EXPECT_EQ(line.series.data[6], 0);
    EXPECT_EQ(line.series.data[7], 3);

    // 1e300 is finite and would pass in an output line, but a signal must also fit a 32-bit whole
    // number. The limit applies to the size without the sign, so -2 is kept.
    signals[10] = 1e300;
    signals[11] = std::numeric_limits<double>::quiet_NaN();
    signals[12] = -2;
    ASSERT_EQ(graph.AddTradeChart(-1, signals, kBuy, kSell, kSecond), 0);
    const fmChart& arrows = LibraryChart(0, graph.GetLastAddedChart());
    EXPECT_EQ(arrows.series.data[10], 0);
    EXPECT_EQ(arrows.series.data[11], 0);
    EXPECT_EQ(arrows.series.data[12], -2);
}

} // namespace
