// The geometry of the classic chart's drawings and the tag tables that tie
// graph objects into drawings.
#include "charts/Classicdrawing.h"

#include "charts/Fmfunctions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ClassicDrawingGeometry, FibonacciLevelsAreTheSameWhicheverPointComesFirst)
{
    const std::vector<double> expected{200, 100, 176.4, 138.2, 150, 161.8, 38.2, -61.8, -223.6};
    for (const auto& [a, b, c, d] :
         {std::tuple{10.0, 100.0, 20.0, 200.0}, std::tuple{20.0, 200.0, 10.0, 100.0}}) {
        const std::vector<double> levels = FibLevels(a, b, c, d);
        ASSERT_EQ(levels.size(), expected.size());
        for (size_t i = 0; i < levels.size(); ++i)
            EXPECT_NEAR(levels[i], expected[i], 1e-9) << "level " << i << " from bar " << a;
    }
}

class ClassicDrawingGraph : public ::testing::Test {
  protected:
    // The graph has to be initialised before a sub-window can be added; each test starts with the
    // empty sub-window 0.
    ClassicDrawingGraph()
    {
        fmGraphInit(&data.graph);
        AddGraphSubwin(&data.graph, 0);
    }
    fmShape& Shape(int32_t i) { return data.graph.subwins[0].shapes.items[i]; }
    fmLine& Line(int32_t i) { return data.graph.subwins[0].lines.items[i]; }
    void AddShapes(int32_t n, int32_t tag)
    {
        // An ASSERT that fails here leaves only this helper, not the test that called it. The tag
        // goes to index count - 1 because the new shape was appended last.
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_TRUE(AddGraphShape(&data.graph, 0, -1, 1, 0, 0, 0, 0, 0, 1, 0));
            SetShapeTag(data, 0, data.graph.subwins[0].shapes.count - 1, tag);
        }
    }
    // Reads the raw table, so n may run past the shapes in the graph and show the zeros behind the
    // last tag.
    std::vector<int32_t> Tags(int32_t n) const
    {
        return std::vector<int32_t>(data.shapeTags[0], data.shapeTags[0] + n);
    }

    TClassicChartData data;
};

TEST_F(ClassicDrawingGraph, FibonacciGeometryPlacesTheDiagonalByModeAndTheLevelsOnTheLines)
{
    AddShapes(1, kTagFibonacci);
    for (int i = 0; i < kFibLevels; ++i)
        ASSERT_TRUE(AddGraphLine(&data.graph, 0, -1, 0, 0, 1, 0));
    // Mode 4 makes (c, d) the first point, so the later bar 20 is passed first and still ends up
    // as the diagonal's second point.
    SetFibGeometry(data.graph, 0, 0, 8, 20, 200, 10, 100, 4);
    EXPECT_EQ(Shape(0).x1, 10);
    EXPECT_EQ(Shape(0).y1, 100);
    EXPECT_EQ(Shape(0).x2, 20);
    EXPECT_EQ(Shape(0).y2, 200);
    EXPECT_NEAR(Line(2).value, 176.4, 1e-9);
    EXPECT_NEAR(Line(8).value, -223.6, 1e-9);
    // Only 110 and 210 are taken, the bars 12 and 20 are ignored. The range stays 100, so the 23.6
    // % line moves to 210 - 23.6 = 186.4, which the labels below show.
    SetFibGeometry(data.graph, 0, 0, 8, 12, 110, 20, 210, 3);
    EXPECT_EQ(Shape(0).x1, 10) << "mode 3 keeps the bars";
    EXPECT_EQ(Shape(0).y1, 110);
    EXPECT_EQ(Shape(0).y2, 210);

    const std::vector<TFibLabel> labels = FibLevelLabels(data.graph, 0, 0, 1);
    ASSERT_EQ(labels.size(), 9u);
    EXPECT_EQ(labels[0].line, 2);
    EXPECT_EQ(labels[0].text, "186.4(23.6%)") << "written first, on the third line";
    EXPECT_EQ(labels[7].text, "210.0(0.0%)");
    EXPECT_EQ(labels[8].text, "110.0(100%)");
    EXPECT_TRUE(FibLevelLabels(data.graph, 0, 1, 1).empty()) << "fewer than nine lines from the first";
}

TEST_F(ClassicDrawingGraph, GannFanRaysFollowTheOriginAndFarPointInBothDirections)
{
    AddShapes(kFanShapes, kTagGannFan);
    // The slope from (100, 50) to (110, 60) is 1 and the rays end 3010 bars from the origin. Ray 0
    // reaches 50 + 3010 = 3060; the others use 8, 4, 3, 2, 1/2, 1/3, 1/4 and 1/8 of the slope,
    // such as 50 + 3010 / 8 = 426.25.
    SetFanGeometry(data.graph, 0, 0, 110, 60, 100, 50);
    const double forward[] = {3060, 24130, 12090, 9080, 6070, 1555, 1053.3333333333333, 802.5, 426.25};
    EXPECT_EQ(Shape(0).x2, 110);
    EXPECT_EQ(Shape(0).y2, 60);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Shape(i + 1).x1, 100);
        EXPECT_EQ(Shape(i + 1).x2, 3110);
        EXPECT_NEAR(Shape(i + 1).y2, forward[i], 1e-9) << "ray " << i;
    }
    EXPECT_EQ(FanOrigin(data.graph, 0, 0), 1);

    // The origin is now (110, 60) and the rays start 210 bars before it, at bar -100: ray 0 at 60
    // - 210 = -150, ray 8 at 60 - 210 / 8 = 33.75.
    SetFanGeometry(data.graph, 0, 0, 100, 50, 110, 60);
    const double backward[] = {-150, -1620, -780, -570, -360, -45, -10, 7.5, 33.75};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Shape(i + 1).x1, -100.0);
        EXPECT_EQ(Shape(i + 1).x2, 110);
        EXPECT_NEAR(Shape(i + 1).y1, backward[i], 1e-9) << "ray " << i;
    }
    EXPECT_EQ(Shape(0).x1, 100);
    EXPECT_EQ(FanOrigin(data.graph, 0, 0), 2) << "the first ray no longer starts at the frame's first point";

    const fmShape before = Shape(3);
    SetFanGeometry(data.graph, 0, 0, 110, 70, 110, 60);
    EXPECT_EQ(Shape(3).y1, before.y1) << "origin and far point on one bar change nothing";
}

TEST(ClassicDrawingGeometry, TimeZonesStepByFibonacciNumbersUpToTheLastBar)
{
    // The gaps are 1, 1, 2, 3, 5 and 8; the next zone would be 25 + 13 = 38, past the last bar 29.
    EXPECT_EQ(TimeZoneBars(5, 30), (std::vector<int32_t>{5, 6, 7, 9, 12, 17, 25}));
    EXPECT_EQ(TimeZoneBars(29, 30), (std::vector<int32_t>{29}));
    EXPECT_TRUE(TimeZoneBars(30, 30).empty());
}

TEST(ClassicDrawingGeometry, ABeelineSpansTheChartOrStandsUprightOnOneBar)
{
    // The slope is 10, so bar -1000 gives 100 - 10 * 1010 = -10000 and bar 16000 gives 100 + 10 *
    // 15990 = 160000.
    const TBeelineEnds through = BeelineThrough(10, 100, 20, 200, 300);
    EXPECT_EQ(through.x1, -1000);
    EXPECT_DOUBLE_EQ(through.y1, -10000);
    EXPECT_EQ(through.x2, 16000);
    EXPECT_DOUBLE_EQ(through.y2, 160000);
    const TBeelineEnds upright = BeelineThrough(7, 100, 7, 150, 300);
    EXPECT_EQ(upright.x1, 7);
    EXPECT_EQ(upright.y1, 600);
    EXPECT_EQ(upright.x2, 7);
    EXPECT_EQ(upright.y2, 0);
}

TEST(ClassicDrawingGeometry, TheRulerCutsEverySumAndItsRise)
{
    fmBars bars{};
    ASSERT_EQ(fmAllocBars(&bars, 4), fmOK);
    fmReSizeBars(&bars, 4);
    for (int i = 0; i < 4; ++i)
        bars.volume.data[i] = 1.6;
    EXPECT_EQ(TotalVolume(bars, 3, 3), 0);
    // The sum is cut after each bar: 0 + 1.6 becomes 1, then 1 + 1.6 becomes 2, where one cut at
    // the end would give 3.
    EXPECT_EQ(TotalVolume(bars, 0, 2), 2) << "1 after the first bar, then 2";
    EXPECT_EQ(TotalVolume(bars, 3, 1), 0);
    fmFreeBars(&bars);
    EXPECT_EQ(RulerText(12.3456, 4, 250), "Up and Down: 12.34\r\nTime Span:  4\r\nTotal Volume: 250");
    EXPECT_EQ(RulerText(-3, 0, 0), "Up and Down: -3\r\nTime Span:  0\r\nTotal Volume: 0");
}

TEST_F(ClassicDrawingGraph, DroppingATagTakesTheWholeGroupOrOnlyItsOwnEntry)
{
    AddShapes(1, kTagPlain);
    AddShapes(3, 401);
    AddShapes(1, kTagBeeline);
    // Index 2 lies in the middle of the group at 1 to 3, so any member can stand for the whole
    // group.
    EXPECT_EQ(FindShapeOfGroup(data, 0, 2, 1), 1);
    EXPECT_EQ(FindShapeOfGroup(data, 0, 2, -1), 3);
    EXPECT_EQ(FindShapeOfGroup(data, 0, 2, 4), -1) << "the group has three members";
    EXPECT_EQ(FindGroupMember(data, 0, 401, 1, 2), 2);
    EXPECT_EQ(FindGroupMember(data, 0, 401, 2, 1), -1) << "no line carries the tag";

    DropShapeTag(data, 0, 2);
    // The three entries tagged 401 go together and the beeline's tag moves from index 4 to 1.
    EXPECT_EQ(Tags(5), (std::vector<int32_t>{kTagPlain, kTagBeeline, 0, 0, 0}));
    DropShapeTag(data, 0, 0);
    EXPECT_EQ(Tags(5), (std::vector<int32_t>{kTagBeeline, 0, 0, 0, 0}));
}

TEST_F(ClassicDrawingGraph, ASubwindowTakesFiftyShapesAndFiftyLines)
{
    AddShapes(45, kTagPlain);
    // 45 + 5 just reaches the limit of 50, while a fan's ten shapes would make 55.
    EXPECT_TRUE(DrawingFits(data, 0, 5, 0));
    EXPECT_FALSE(DrawingFits(data, 0, kFanShapes, 0));
    EXPECT_FALSE(DrawingFits(data, 1, 1, 0)) << "no such sub-window";
}

} // namespace
