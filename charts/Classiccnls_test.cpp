// The candlestick search's marks on a classic chart and the report's hint.
#include "charts/Classiccnls.h"

#include "charts/Classicchartkit.h"
#include "charts/Classicdrawing.h"
#include "charts/Fmfunctions.h"

#include <gtest/gtest.h>

namespace {

// Works on 200 one-minute bars, enough to centre a bar both in the middle and near the end.
class ClassicCandleMarks : public ::testing::Test {
  protected:
    ClassicCandleMarks() : chart(std::make_unique<RecordingClassicPort>(port), TClassicChartView{})
    {
        chart.SetProduct("HSIZ6");
        port.done.back()(ModelAnswer(200));
    }
    fmGraph& Graph() { return chart.Data().graph; }
    int32_t Shapes() { return Graph().subwins[0].shapes.count; }

    PortRecord port;
    TClassicChart chart;
};

TEST_F(ClassicCandleMarks, TheChosenBarIsMarkedOnceAndCentred)
{
    struct Case {
        int32_t bar;
        int32_t lastBar;
    };
    // The view is 99 wide, so half is 49: bar 50 gives 99, while 190 + 49 = 239 is cut to 200 + 5.
    // The second case finds the first one's mark still there, so a count of 1 proves that it was
    // moved.
    for (const Case c : {Case{50, 99}, Case{190, 205}}) {
        // Set again for each case, because PlaceSelMark changes lastBar.
        Graph().firstBar = 100;
        Graph().lastBar = 199;
        PlaceSelMark(chart.Data(), c.bar);
        EXPECT_EQ(Graph().lastBar, c.lastBar) << "bar " << c.bar;
        ASSERT_EQ(Shapes(), 1) << "bar " << c.bar;
        const fmShape& mark = Graph().subwins[0].shapes.items[0];
        EXPECT_EQ(mark.x1, c.bar);
        EXPECT_EQ(mark.color, 0x800000);
        EXPECT_EQ(mark.width, 2);
        EXPECT_EQ(chart.Data().shapeTags[0][0], kTagSelectedBar);
    }
}

TEST_F(ClassicCandleMarks, MarkAllTakesTheChosenMarkAwayAndRemovingLeavesOtherDrawings)
{
    ASSERT_TRUE(AddGraphShape(&Graph(), 0, -1, 2, 1, 1, 2, 2, 0, 1, 0));
    // Adding a shape does not write its tag, so the plain drawing gets one here.
    SetShapeTag(chart.Data(), 0, 0, kTagPlain);
    PlaceSelMark(chart.Data(), 30);
    EXPECT_FALSE(MarkAllFound(chart.Data(), {}));
    EXPECT_EQ(Shapes(), 1) << "no bar found: the chosen mark went, nothing added";
    PlaceSelMark(chart.Data(), 30);
    ASSERT_TRUE(MarkAllFound(chart.Data(), {3, 17, 40}));
    // The plain drawing and three found bars; the chosen mark was taken away first, so item 2 is
    // the second found bar, 17.
    ASSERT_EQ(Shapes(), 4);
    EXPECT_EQ(chart.Data().shapeTags[0][1], kTagFoundBar);
    EXPECT_EQ(Graph().subwins[0].shapes.items[2].x1, 17);
    EXPECT_EQ(Graph().subwins[0].shapes.items[2].penStyle, qm::kPenDash);
    EXPECT_EQ(Graph().subwins[0].shapes.items[2].color, 0x8000);
    // Puts the chosen mark on a bar that is also a found one, so both kinds have to go.
    PlaceSelMark(chart.Data(), 17);
    RemoveCandleMarks(chart.Data(), true);
    EXPECT_EQ(Shapes(), 1);
    EXPECT_EQ(chart.Data().shapeTags[0][0], kTagPlain);
    // The freed place in the tag table must be 0 again, or the next shape there would inherit an
    // old tag.
    EXPECT_EQ(chart.Data().shapeTags[0][1], 0);
}

TEST_F(ClassicCandleMarks, TheHintShowsTheBarsIntegerParts)
{
    EXPECT_EQ(CandleBarHint(chart.Data().bars, 3), "O:20003 H:20010 L:19990 C:20005 V:100");
    // Bars count from 0, so 200 is the first index past the end.
    EXPECT_EQ(CandleBarHint(chart.Data().bars, 200), "");
}

} // namespace
