// The drawing tools on a painted chart model, driven through the pointer:
// each tool drawn, left out when released where it was pressed, selected,
// moved and erased, with the records of the other objects still naming
// their own items afterwards.
#include "charts/Newvqchartgraph.h"

#include "ta/Recsurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Bar i is stamped 60 * i seconds after this instant, so the hundred bars the fixture sets run
// minute by minute from 10:00 to 11:39.
constexpr time_t kChartdrawingTen = 1765677600; // 2025-12-14 10:00:00 in Hong Kong

// GoogleTest builds a new fixture for each test, so drawings, selection and recorded surface calls
// never carry over. The helpers turn a bar and value into a pixel, feed that to the mouse
// handlers, and the tests then read back both the plain items in sub-window 0 and the records that
// name them by position.
class ChartDrawingTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        graph.Init();
        // The close cycles from 100 to 109 while the range stays 90 to 110, so every test places
        // its points among known values. The sixth argument's time and the rising 10 + i make each
        // bar distinguishable.
        for (int32_t i = 0; i < 100; ++i)
            graph.SetBar(i, 100, 110, 90, 100 + (i % 10), 10 + i, ChartTimeToDate(kChartdrawingTen + 60 * i),
                         0);
        graph.ResizeBars(100);
        graph.DefaultIndicatorsPending = false;
        graph.AddBaseChart(0, 1);
        graph.AddVolumeChart(1, -1, 0xFF0000);
        graph.Graph.barSpacing = 6;
        // The data ends at bar 99, so this leaves empty room up to bar 105. Tests press at bar 102
        // to hit a line there without a bar underneath.
        graph.Graph.lastBar = 105;
        graph.SetSize(800, 600);
        // Tests convert chart positions to pixels right away, so the chart has been painted once
        // before any of them starts.
        Paint();
    }
    void Paint() { graph.Paint(&surface); }
    // The pixel of a bar and value of the price sub-window.
    std::pair<int32_t, int32_t> At(double bar, double value) const
    {
        int32_t x = 0, y = 0;
        // The answer is in whole pixels, so a point sent through the mouse comes back only near
        // the bar and value asked for. That is why drawn coordinates are compared with a
        // tolerance, and exactly only where no rounding can come between.
        fmGraphGetXYpos(&graph.Graph, 0, 0, bar, value, &x, &y);
        return {x, y};
    }
    // Press at a, drag to b, release.
    void Drag(double barA, double valueA, double barB, double valueB)
    {
        // Both pixels are worked out before the press, so the whole gesture uses one scale even if
        // the handlers change the view.
        const auto [xa, ya] = At(barA, valueA);
        const auto [xb, yb] = At(barB, valueB);
        graph.MouseDown(&surface, xa, ya);
        // The stop halfway makes the drag arrive in two moves, so a tool that added up its moves
        // wrongly would end away from the last point.
        graph.MouseMoved(&surface, (xa + xb) / 2, (ya + yb) / 2);
        graph.MouseMoved(&surface, xb, yb);
        graph.MouseUp();
        Paint();
    }
    // The mode has to be set before the press. A finished drawing falls back to select mode, so a
    // bare Drag after this one grabs existing objects instead of drawing.
    void Draw(int32_t mode, double barA, double valueA, double barB, double valueB)
    {
        graph.SetDrawMode(mode);
        Drag(barA, valueA, barB, valueB);
    }
    // Sets the selection directly, without a hit test. What the index counts depends on the kind:
    // tests pass a record position for a retracement or fan, and a position in the line list for a
    // horizontal line.
    void Select(int32_t kind, int32_t index)
    {
        graph.SelectedSubwin = 0;
        graph.SelectedKind = kind;
        graph.SelectedIndex = index;
    }
    // This is the live list, so a test that compares before and after copies the item first.
    const fmItemList<fmShape>& Shapes() const { return graph.Graph.subwins[0].shapes; }
    const fmItemList<fmLine>& GraphLines() const { return graph.Graph.subwins[0].lines; }

    TNewVQChartGraph graph{20000};
    // The same size as the one given to SetSize, so pixels from At fall on the surface. It keeps
    // its calls, which lets a test look for text that was painted.
    qm::RecordingSurface surface{800, 600};
};

TEST_F(ChartDrawingTest, SegmentToolsLeaveTheirShapeAndNothingWhenReleasedWherePressed)
{
    struct Case {
        int32_t mode;
        int32_t kind;
    } cases[] = {{kDrawSegment, 1}, {kDrawRectangle, 2}, {kDrawEllipse, 3}};
    // All three tools draw on one graph, so the shapes pile up and before is 0, 1 and 2 in turn. A
    // new shape is appended, which makes before its position.
    for (const Case& c : cases) {
        const int32_t before = Shapes().count;
        Draw(c.mode, 20, 95, 40, 105);
        ASSERT_EQ(Shapes().count, before + 1) << c.mode;
        const fmShape& s = Shapes().items[before];
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_NEAR(s.x1, 20, 1);
        EXPECT_NEAR(s.x2, 40, 1);
        EXPECT_NEAR(s.y1, 95, 0.5);
        EXPECT_NEAR(s.y2, 105, 0.5);
        EXPECT_EQ(graph.DrawMode, kDrawSelect) << "a finished drawing returns to select";

        // The tool must be chosen again because the finished drawing went back to select; without
        // this the press would test selecting, not drawing.
        graph.SetDrawMode(c.mode);
        const auto [x, y] = At(50, 100);
        graph.MouseDown(&surface, x, y);
        graph.MouseUp();
        // The press and release on one pixel leave the count where the real drawing put it: 1, 2
        // and 3 over the three cases.
        EXPECT_EQ(Shapes().count, before + 1) << c.mode;
    }
}

TEST_F(ChartDrawingTest, InfiniteLinesSpanTheViewAndFollowAMove)
{
    Draw(kDrawBeeline, 20, 100, 40, 100); // level: bar 0 to the view's end
    ASSERT_EQ(graph.Beelines(0).size(), 1u);
    EXPECT_EQ(Shapes().items[0].x1, 0);
    EXPECT_EQ(Shapes().items[0].x2, graph.Graph.lastBar);

    // Rises 10 over 20 bars, a slope of 0.5. Unlike the level line it is carried 100 bars past
    // both ends of the view, from -100 to 205 while lastBar is 105.
    Draw(kDrawBeeline, 10, 95, 30, 105);
    ASSERT_EQ(graph.Beelines(0).size(), 2u);
    const fmShape& s = Shapes().items[1];
    const double slope = (s.y2 - s.y1) / (s.x2 - s.x1);
    EXPECT_EQ(s.x1, -100);
    EXPECT_EQ(s.x2, graph.Graph.lastBar + 100);
    // The record keeps points on the line while the shape holds the extended ends, so the two must
    // agree in slope even though their coordinates differ.
    EXPECT_NEAR(slope,
                (graph.Beelines(0)[1].Y2 - graph.Beelines(0)[1].Y1) /
                    (graph.Beelines(0)[1].X2 - graph.Beelines(0)[1].X1),
                1e-9);

    // Zooming re-extends to the new end.
    graph.Graph.lastBar = 120;
    graph.ZoomIn();
    // Compared with lastBar as it stands after the zoom, since zooming may change the 120 set
    // above.
    EXPECT_EQ(Shapes().items[0].x2, graph.Graph.lastBar);

    // Grabbed away from its ends, the level line moves up by the drag.
    const auto [x, y] = At(60, 100);
    graph.SetDrawMode(kDrawSelect);
    // A return of 0 means the press took hold of an object. The sloped line has reached 120 at bar
    // 60, since 95 + 50 * 0.5 = 120, so only the level line lies under this pixel.
    ASSERT_EQ(graph.MouseDown(&surface, x, y), 0);
    EXPECT_EQ(graph.SelectedKind, kSelectBeeline);
    const auto [x2, y2] = At(60, 106);
    graph.MouseMoved(&surface, x2, y2);
    graph.MouseUp();
    Paint();
    EXPECT_NEAR(Shapes().items[0].y1, 106, 1);
    // Exact equality, because a move has to shift both ends by the same amount and keep the line
    // level.
    EXPECT_EQ(Shapes().items[0].y1, Shapes().items[0].y2);
}

TEST_F(ChartDrawingTest, AHorizontalLineFollowsThePointerUntilReleasedAndMovesWhenSelected)
{
    graph.SetDrawMode(kDrawHorLine);
    const auto [x, y] = At(50, 100);
    graph.MouseDown(&surface, x, y);
    const auto [x2, y2] = At(55, 104);
    graph.MouseMoved(&surface, x2, y2);
    graph.MouseUp();
    ASSERT_EQ(GraphLines().count, 1);
    // The line ends at the value of the last move, not of the press at 100.
    EXPECT_NEAR(GraphLines().items[0].value, 104, 0.5);
    EXPECT_EQ(GraphLines().items[0].color, graph.HorizontalLineColor);
    EXPECT_EQ(graph.Lines(0)[0].Kind, kDrawHorLine);
    Paint();

    const auto [x4, y4] = At(102, GraphLines().items[0].value); // right of the bars
    // No mode is set here: the press selects only because the finished line has returned the chart
    // to select mode.
    graph.MouseDown(&surface, x4, y4);
    EXPECT_EQ(graph.SelectedKind, kSelectHorLine);
    const auto [x3, y3] = At(102, 96);
    graph.MouseMoved(&surface, x3, y3);
    graph.MouseUp();
    EXPECT_NEAR(GraphLines().items[0].value, 96, 0.5);
    EXPECT_EQ(graph.EraseSelected(), 0);
    EXPECT_EQ(GraphLines().count, 0);
    // The line item and its record go together; a record left behind would name an item that no
    // longer exists.
    EXPECT_TRUE(graph.Lines(0).empty());
}

TEST_F(ChartDrawingTest, ASelectedSegmentMovesWholeOrByItsSecondPoint)
{
    Draw(kDrawSegment, 20, 95, 40, 105);
    const fmShape before = Shapes().items[0];
    // The segment passes through 95 + 10 * 0.5 = 100 at bar 30, so this press lies on it but far
    // from both ends. The drag is 5 bars and 2 in value, taking the ends to about 25 and 45.
    Drag(30, 100, 35, 102); // grabbed in the middle: both points move
    EXPECT_EQ(graph.SelectedKind, kSelectShape);
    EXPECT_NEAR(Shapes().items[0].x1 - before.x1, 5, 1);
    EXPECT_NEAR(Shapes().items[0].x2 - before.x2, 5, 1);
    EXPECT_NEAR(Shapes().items[0].y1 - before.y1, 2, 1);

    const fmShape moved = Shapes().items[0];
    Drag(moved.x2, moved.y2, 60, 90); // grabbed at the second point: only it moves
    // Exact, since a drag by the second point must not touch the first one at all.
    EXPECT_EQ(Shapes().items[0].x1, moved.x1);
    EXPECT_NEAR(Shapes().items[0].x2, 60, 1);
    EXPECT_NEAR(Shapes().items[0].y2, 90, 0.5);
}

TEST_F(ChartDrawingTest, AGannFanSpreadsFromItsAnchorToEitherSide)
{
    Draw(kDrawGannFan, 50, 100, 60, 105);
    ASSERT_EQ(graph.GannFans(0).size(), 1u);
    // Item 0 is the guide from the anchor to the release; the other items are the fan's lines, in
    // a fixed order of ratios.
    ASSERT_EQ(Shapes().count, kGannFanShapes);
    EXPECT_EQ(Shapes().items[0].penStyle, qm::kPenNull) << "the guide hides once drawn";
    const double e = graph.Graph.lastBar;
    const fmShape guide = Shapes().items[0];
    const double slope = (guide.y2 - guide.y1) / (guide.x2 - guide.x1);
    // With the anchor at 50, a slope of 0.5 and the view ending at 105, this line ends near 100 +
    // 0.5 * 55 = 127.5. The next one is eight times as steep and ends near 320.
    EXPECT_NEAR(Shapes().items[1].y2, guide.y1 + slope * (e - guide.x1),
                1e-6); // ratio 1 through the guide's end
    EXPECT_NEAR(Shapes().items[2].y2, guide.y1 + 8 * slope * (e - guide.x1), 1e-6);

    // Drawn to the left of its anchor the fan runs from bar 0 to the anchor.
    graph.UpdateGannFan(0, 0, 40, 110, 50, 100);
    // Starts at 1 to skip the guide. Ends are stored left to right, so for a fan opening leftwards
    // the anchor at bar 50 is the second point of each line.
    for (int32_t i = 1; i < kGannFanShapes; ++i) {
        EXPECT_EQ(Shapes().items[i].x1, 0);
        EXPECT_EQ(Shapes().items[i].x2, 50);
        EXPECT_EQ(Shapes().items[i].y2, 100);
    }
    EXPECT_NEAR(Shapes().items[1].y1, 100 + 50 * 1.0, 1e-9); // slope -1 per bar, 50 bars back

    Draw(kDrawGannFan, 70, 100, 70, 100);
    EXPECT_EQ(graph.GannFans(0).size(), 1u) << "a fan released where pressed is removed";
    EXPECT_EQ(Shapes().count, kGannFanShapes);
}

TEST_F(ChartDrawingTest, AFibonacciRetracementFromAHighToALaterLow)
{
    Draw(kDrawFibonacci, 20, 108, 40, 92);
    ASSERT_EQ(graph.Fibonaccis(0).size(), 1u);
    const TVQChartFibonacci& f = graph.Fibonaccis(0)[0];
    // The guide's own ends are used rather than 108 and 92, because the levels come from the
    // points after pixel rounding. Unrounded, the range is 16, level 4 is 100 and level 6 is 108 +
    // 0.618 * 16 = 117.888.
    const double high = Shapes().items[f.FirstShape].y1, low = Shapes().items[f.FirstShape].y2;
    const double range = high - low;
    EXPECT_EQ(f.Levels[0], low);  // 0%
    EXPECT_EQ(f.Levels[1], high); // 100%
    EXPECT_NEAR(f.Levels[6], high + 0.618 * range, 1e-9);
    EXPECT_NEAR(f.Levels[4], high - 0.5 * range, 1e-9);
    // Level i owns the line at FirstLine + i, so the lines of a retracement must stay consecutive
    // and in level order.
    for (int32_t i = 0; i < kFibonacciLevels; ++i)
        EXPECT_EQ(GraphLines().items[f.FirstLine + i].value, f.Levels[i]);
    EXPECT_EQ(Shapes().items[f.FirstShape].penStyle, qm::kPenNull);
}

TEST_F(ChartDrawingTest, TimeZonesStopAtTheLastBar)
{
    ASSERT_EQ(graph.AddFibTime(0, 96, kDrawColor), 3); // 96, 97, 98; the next at 100
    ASSERT_EQ(graph.AddFibTime(0, 0, kDrawColor), 10); // 0 1 2 4 7 12 20 33 54 88
    // The first set holds shapes 0 to 2, so the second begins at 3 and its tenth zone is shape 12.
    EXPECT_EQ(Shapes().items[3 + 9].x1, 88);
    // Bar 100 is already past the last bar with data, so no zone fits and no empty record is kept:
    // the count below stays at two.
    EXPECT_EQ(graph.AddFibTime(0, 100, kDrawColor), 0);
    EXPECT_EQ(graph.FibTimes(0).size(), 2u);
}

// Erasing an object lowers the item positions held by every other record,
// so the objects drawn after it still name their own items.
TEST_F(ChartDrawingTest, ErasingAnObjectKeepsTheOthersOnTheirOwnItems)
{
    Draw(kDrawHorLine, 30, 104, 30, 104);
    ASSERT_EQ(graph.AddFibTime(0, 90, kDrawColor), 5); // shapes 0..4
    Draw(kDrawGannFan, 50, 100, 60, 105);              // shapes 5..14
    Draw(kDrawFibonacci, 20, 108, 40, 92);             // shape 15, lines 1..9
    Draw(kDrawBeeline, 10, 95, 30, 105);               // shape 16
    // One set of 5 zones, 10 fan shapes, 1 retracement guide and 1 infinite line make 17; the
    // horizontal line is no shape.
    ASSERT_EQ(Shapes().count, 17);

    graph.SelectedSubwin = 0;
    graph.SelectedKind = kSelectFibTime;
    graph.SelectedIndex = 0;
    graph.EraseSelected();
    // Five shapes in front are gone, so 5, 15 and 16 become 0, 10 and 11.
    EXPECT_EQ(graph.GannFans(0)[0].FirstShape, 0);
    EXPECT_EQ(graph.Fibonaccis(0)[0].FirstShape, 10);
    EXPECT_EQ(graph.Beelines(0)[0].FirstShape, 11);

    graph.SelectedSubwin = 0;
    graph.SelectedKind = kSelectHorLine;
    graph.SelectedIndex = 0;
    graph.EraseSelected();
    const TVQChartFibonacci& f = graph.Fibonaccis(0)[0];
    EXPECT_EQ(f.FirstLine, 0);
    for (int32_t i = 0; i < kFibonacciLevels; ++i)
        EXPECT_EQ(GraphLines().items[f.FirstLine + i].value, f.Levels[i]);

    // Selecting the fan through one of its segments and erasing it.
    const fmShape& segment = Shapes().items[9]; // the flattest, right of the bars
    Paint();
    // Interpolates the segment's value at bar 102, so that the press lands on the line itself
    // where no bar can be hit.
    const auto [x, y] =
        At(102, segment.y1 + (segment.y2 - segment.y1) * (102 - segment.x1) / (segment.x2 - segment.x1));
    graph.SetDrawMode(kDrawSelect);
    ASSERT_EQ(graph.MouseDown(&surface, x, y), 0);
    graph.MouseUp();
    ASSERT_EQ(graph.SelectedKind, kSelectGannFan);
    graph.EraseSelected();
    EXPECT_TRUE(graph.GannFans(0).empty());
    // The fan held shapes 0 to 9, so the retracement guide drops from 10 to 0 and the infinite
    // line from 11 to 1.
    EXPECT_EQ(graph.Fibonaccis(0)[0].FirstShape, 0);
    EXPECT_EQ(graph.Beelines(0)[0].FirstShape, 1);
    EXPECT_EQ(Shapes().count, 2);

    graph.EraseAll();
    EXPECT_EQ(Shapes().count, 0);
    EXPECT_EQ(GraphLines().count, 0);
    EXPECT_TRUE(graph.Fibonaccis(0).empty());
    EXPECT_TRUE(graph.Beelines(0).empty());
}

TEST_F(ChartDrawingTest, TheLastPriceLineIsHiddenNotErased)
{
    graph.ShowTickLine = true;
    graph.ApplyTickLine();
    ASSERT_EQ(GraphLines().count, 1);
    graph.SelectedSubwin = 0;
    graph.SelectedIndex = 0;
    graph.SelectedKind = kSelectHorLine;
    // The index is right but the kind does not match the line found there, so erasing must leave
    // it alone.
    graph.EraseSelected();
    EXPECT_EQ(GraphLines().count, 1) << "refused as a horizontal line";
    graph.SelectedKind = kSelectTickLine;
    graph.EraseSelected();
    // Erasing under its own kind switches the setting off as well as removing the line; with the
    // setting still on, ApplyTickLine would put it back.
    EXPECT_FALSE(graph.ShowTickLine);
    EXPECT_EQ(GraphLines().count, 0);
}

TEST_F(ChartDrawingTest, MeasureAndRemarkTools)
{
    graph.SetDrawMode(kDrawMeasure);
    const auto [x, y] = At(10, 95);
    graph.MouseDown(&surface, x, y);
    const auto [x2, y2] = At(20, 105);
    graph.MouseMoved(&surface, x2, y2);
    EXPECT_TRUE(graph.Measuring);
    // Read while the button is still down, because the release ends the measuring and removes its
    // segment.
    const std::string text = graph.MeasureText();
    EXPECT_NE(text.find("Time Span: 10"), std::string::npos) << text;
    EXPECT_NE(text.find("Total Volume: " + std::to_string(graph.SumVolume(10, 20))), std::string::npos);
    graph.MouseUp();
    EXPECT_FALSE(graph.Measuring);
    EXPECT_EQ(Shapes().count, 0) << "the measure segment goes with the release";

    // Stands in for the prompt: it fills in the text and returns true to accept it.
    graph.OnAskRemark = [](std::string& t) {
        t = "note";
        return true;
    };
    graph.SetDrawMode(kDrawRemark);
    graph.MouseDown(&surface, x, y);
    // A remark needs only a point, so unlike the drawn shapes it stays when released where it was
    // pressed.
    graph.MouseUp();
    ASSERT_EQ(graph.Graph.subwins[0].texts.count, 1);
    EXPECT_STREQ(graph.Graph.subwins[0].texts.items[0].text, "note");
}

// The bars of the zones a combination shape adds from the bar of its release.
std::vector<int32_t> ZoneBars(int32_t released)
{
    // Bars after 99 get no zone. From a release on 30 the bars are 30, 31, 32, 34, 37, 42, 50, 63
    // and 84, while 30 + 88 = 118 is dropped, which leaves nine.
    std::vector<int32_t> bars;
    for (int32_t step : {0, 1, 2, 4, 7, 12, 20, 33, 54, 88})
        if (released + step <= 99)
            bars.push_back(released + step);
    return bars;
}

TEST_F(ChartDrawingTest, CombinationShapesAreMadeOfTheirPartsAndTheirTimeZones)
{
    struct Case {
        int32_t mode;
        bool fan, fibonacci, zones;
    } cases[] = {{kDrawGannFibonacci, true, true, false},
                 {kDrawGannFibTime, true, false, true},
                 {kDrawFibonacciFibTime, false, true, true},
                 {kDrawGannFibonacciFibTime, true, true, true}};
    for (const Case& c : cases) {
        // Each case starts from an empty chart, so its shapes and lines can be addressed from
        // position 0.
        graph.EraseAll();
        // The surface still holds the calls of earlier cases, so the label search below starts
        // here; otherwise a label from a previous case could satisfy it.
        const size_t paintedBefore = surface.Calls().size();
        Draw(c.mode, 20, 100, 30, 108);
        ASSERT_EQ(graph.Combinations(0).size(), 1u) << c.mode;
        const TVQChartCombinationShape& shape = graph.Combinations(0)[0];
        EXPECT_EQ(shape.Kind, c.mode);
        EXPECT_EQ(shape.FirstShape, 0);
        EXPECT_EQ(shape.ShapeCount, Shapes().count) << "the zones count as its shapes";
        EXPECT_EQ(shape.LineCount, c.fibonacci ? kFibonacciLevels : 0);
        EXPECT_EQ(GraphLines().count, shape.LineCount);
        EXPECT_TRUE(graph.GannFans(0).empty() && graph.Fibonaccis(0).empty() && graph.FibTimes(0).empty())
            << "the parts have no records of their own";
        EXPECT_EQ(graph.DrawMode, kDrawSelect);

        // Every guide ends at the release and is hidden.
        const int32_t released = static_cast<int32_t>(Shapes().items[0].x2);
        EXPECT_NEAR(released, 30, 1);
        EXPECT_EQ(Shapes().items[0].penStyle, qm::kPenNull);
        // The shapes in front of the zones: 10 for a fan, 1 for a retracement guide, 11 for both.
        // Zones begin at this position.
        const int32_t parts = (c.fan ? kGannFanShapes : 0) + (c.fibonacci ? 1 : 0);
        if (c.fan) {
            const fmShape& guide = Shapes().items[0];
            const double slope = (guide.y2 - guide.y1) / (guide.x2 - guide.x1);
            EXPECT_EQ(Shapes().items[1].color, kCombinationFanColor);
            EXPECT_NEAR(Shapes().items[1].y2, guide.y1 + slope * (graph.Graph.lastBar - guide.x1), 1e-6);
        }
        if (c.fibonacci) {
            // The retracement guide comes last before the zones: shape 10 behind a fan, shape 0
            // without one.
            const fmShape& guide = Shapes().items[parts - 1];
            EXPECT_EQ(guide.penStyle, qm::kPenNull);
            const double start = guide.y1, end = guide.y2; // drawn rightwards: the release is the end
            EXPECT_EQ(shape.Levels[0], end);
            EXPECT_EQ(shape.Levels[1], start);
            // With a start of 100 and an end of 108 the extension falls on the far side of the
            // start: 100 + 0.618 * (100 - 108) = 95.056.
            EXPECT_NEAR(shape.Levels[6], start + 0.618 * (start - end), 1e-9);
            for (int32_t i = 0; i < kFibonacciLevels; ++i) {
                EXPECT_EQ(GraphLines().items[i].value, shape.Levels[i]);
                EXPECT_EQ(GraphLines().items[i].color, kDrawColor);
            }
            bool labelled = false;
            for (size_t i = paintedBefore; i < surface.Calls().size(); ++i)
                labelled |= surface.Calls()[i].op == qm::SurfCall::kText &&
                            surface.Calls()[i].text == "100%" &&
                            surface.Calls()[i].color == kCombinationTextColor;
            EXPECT_TRUE(labelled) << c.mode;
        }
        std::vector<int32_t> zones;
        for (int32_t i = parts; i < Shapes().count; ++i) {
            zones.push_back(static_cast<int32_t>(Shapes().items[i].x1));
            EXPECT_EQ(Shapes().items[i].color, kCombinationZoneColor);
        }
        // Without time zones the collected list has to be empty, which also shows that the parts
        // left no extra shapes.
        EXPECT_EQ(zones, c.zones ? ZoneBars(released) : std::vector<int32_t>{}) << c.mode;
    }
}

TEST_F(ChartDrawingTest, ACombinationShapeReleasedWherePressedOrRefusedLeavesNothing)
{
    for (int32_t mode :
         {kDrawGannFibonacci, kDrawGannFibTime, kDrawFibonacciFibTime, kDrawGannFibonacciFibTime}) {
        Draw(mode, 50, 100, 50, 100);
        EXPECT_EQ(Shapes().count, 0) << mode;
        EXPECT_EQ(GraphLines().count, 0) << mode;
        EXPECT_TRUE(graph.Combinations(0).empty()) << mode;
    }

    // No room for nine more level lines: the fan made before them goes as
    // well, and the drag and release of that press reach no other object.
    for (int32_t i = 0; i < 5; ++i)
        Draw(kDrawFibonacci, 20 + i, 108, 40, 92);
    // These 45 lines leave too little room: nine more would make 54, and the line list refuses
    // them.
    ASSERT_EQ(GraphLines().count, 5 * kFibonacciLevels);
    // The fifth guide is the newest shape, the one a stray drag would alter if the refused drawing
    // left the gesture active.
    const fmShape lastGuide = Shapes().items[4];
    Draw(kDrawGannFibonacciFibTime, 60, 100, 70, 104);
    EXPECT_TRUE(graph.Combinations(0).empty());
    EXPECT_EQ(Shapes().count, 5);
    EXPECT_EQ(Shapes().items[4].x2, lastGuide.x2);
    EXPECT_EQ(Shapes().items[4].y2, lastGuide.y2);
}

TEST_F(ChartDrawingTest, ACombinationShapeIsSelectedWholeAndErasedWithoutMovingTheOthers)
{
    Draw(kDrawHorLine, 30, 92, 30, 92);                // line 0
    Draw(kDrawSegment, 5, 95, 10, 96);                 // shape 0
    Draw(kDrawGannFibonacciFibTime, 20, 100, 30, 108); // shapes 1.., lines 1..9
    ASSERT_EQ(graph.Combinations(0).size(), 1u);
    const TVQChartCombinationShape shape = graph.Combinations(0)[0];
    EXPECT_EQ(shape.FirstShape, 1);
    EXPECT_EQ(shape.FirstLine, 1);
    Draw(kDrawBeeline, 70, 95, 80, 96);
    ASSERT_EQ(graph.Beelines(0).size(), 1u);
    // Fan, guide and zones follow one another without a gap, so the next shape comes right after
    // them. A release on bar 30 gives 10 + 1 + 9 = 20 shapes, and the infinite line is then shape
    // 21.
    EXPECT_EQ(graph.Beelines(0)[0].FirstShape, shape.FirstShape + shape.ShapeCount);

    // Pressed on its 50% level right of the bars: the whole shape is
    // selected, and dragging does not move it.
    const double level = shape.Levels[4];
    // The 50% level lies near 104 at this bar, clear of the horizontal line at 92 and of the
    // infinite line, which has reached about 98.2.
    const auto [x, y] = At(102, level);
    graph.SetDrawMode(kDrawSelect);
    ASSERT_EQ(graph.MouseDown(&surface, x, y), 0);
    EXPECT_EQ(graph.SelectedKind, kSelectCombination);
    EXPECT_EQ(graph.SelectedIndex, 0);
    // One press has to mark every part, shapes and level lines alike, since the combination is a
    // single object to the user.
    for (int32_t i = shape.FirstShape; i < shape.FirstShape + shape.ShapeCount; ++i)
        EXPECT_EQ(Shapes().items[i].selected, 1) << i;
    for (int32_t i = shape.FirstLine; i < shape.FirstLine + shape.LineCount; ++i)
        EXPECT_EQ(GraphLines().items[i].selected, 1) << i;
    const auto [x2, y2] = At(102, level + 3);
    graph.MouseMoved(&surface, x2, y2);
    graph.MouseUp();
    EXPECT_EQ(GraphLines().items[shape.FirstLine + 4].value, level);

    graph.EraseSelected();
    EXPECT_TRUE(graph.Combinations(0).empty());
    EXPECT_EQ(Shapes().count, 2);
    EXPECT_EQ(GraphLines().count, 1);
    // The combination lay between the segment and this line, so the position drops by the full
    // shape count back to 1.
    EXPECT_EQ(graph.Beelines(0)[0].FirstShape, 1) << "the infinite line still names its own segment";
    EXPECT_EQ(graph.Lines(0)[0].Kind, kDrawHorLine);
}

// The settings page of a drawn object reads its look and points and hands
// them back changed.
TEST_F(ChartDrawingTest, TheSelectedObjectsStyleIsReadAndChanged)
{
    TObjectStyle style;
    EXPECT_EQ(graph.GetSelectedObjectStyle(style), -1) << "nothing selected";

    Draw(kDrawSegment, 20, 95, 40, 105);
    Select(kSelectShape, 0);
    ASSERT_EQ(graph.GetSelectedObjectStyle(style), 0);
    EXPECT_EQ(style.color, kDrawColor);
    EXPECT_EQ(style.width, 1);
    EXPECT_EQ(style.lastBar, graph.Graph.lastBar);
    EXPECT_NEAR(style.x2, 40, 1);
    // The points are given as x1, x2, y1, y2. They do not pass through pixels, so the shape must
    // carry exactly these numbers.
    style = {0x00FF00, 3, qm::kPenDash, 0, 10, 30, 96.5, 101.25};
    graph.SetSelectedObjectStyle(kSelectShape, style);
    const fmShape& s = Shapes().items[0];
    EXPECT_EQ(s.color, 0x00FF00);
    EXPECT_EQ(s.width, 3);
    EXPECT_EQ(s.penStyle, qm::kPenDash);
    EXPECT_EQ(s.x1, 10);
    EXPECT_EQ(s.y2, 101.25);

    // A retracement takes its new points with the second one moving.
    Draw(kDrawFibonacci, 50, 100, 60, 110);
    Select(kSelectFibonacci, 0);
    ASSERT_EQ(graph.GetSelectedObjectStyle(style), 0);
    // Drawn upwards from 100 to 110, the retracement now runs down to 90. The 0% level has to
    // follow the new second point and the 100% level stay on the first.
    style.x1 = 50, style.y1 = 100, style.x2 = 60, style.y2 = 90, style.color = 0xFF;
    graph.SetSelectedObjectStyle(kSelectFibonacci, style);
    const TVQChartFibonacci& f = graph.Fibonaccis(0)[0];
    EXPECT_EQ(f.Levels[0], 90);
    EXPECT_EQ(f.Levels[1], 100);
    EXPECT_EQ(f.Color, 0xFF);
    // Offset 8 is the last of the nine level lines, so the colour has reached the whole set.
    EXPECT_EQ(GraphLines().items[f.FirstLine + 8].color, 0xFF);

    // A Gann fan spreads again from its new anchor through its new end.
    Draw(kDrawGannFan, 70, 100, 75, 102);
    Select(kSelectGannFan, 0);
    ASSERT_EQ(graph.GetSelectedObjectStyle(style), 0);
    style.x1 = 70, style.y1 = 100, style.x2 = 80, style.y2 = 110, style.width = 2;
    graph.SetSelectedObjectStyle(kSelectGannFan, style);
    const int32_t first = graph.GannFans(0)[0].FirstShape;
    // The new slope is 10 over 10 bars, so with the view ending at 105 the line ends at 100 + 35 =
    // 135.
    EXPECT_NEAR(Shapes().items[first + 1].y2, 100 + (graph.Graph.lastBar - 70), 1e-9); // ratio 1
    EXPECT_EQ(Shapes().items[first + 9].width, 2);

    // A horizontal line's colour becomes that of the next ones.
    Draw(kDrawHorLine, 30, 104, 30, 104);
    // The new line sits behind the retracement's nine level lines, so it is picked by its place at
    // the end of the line list.
    Select(kSelectHorLine, GraphLines().count - 1);
    ASSERT_EQ(graph.GetSelectedObjectStyle(style), 0);
    EXPECT_NEAR(style.y1, 104, 0.5);
    style.y1 = 99, style.color = 0x123456;
    graph.SetSelectedObjectStyle(kSelectHorLine, style);
    EXPECT_EQ(GraphLines().items[GraphLines().count - 1].value, 99);
    EXPECT_EQ(graph.HorizontalLineColor, 0x123456);

    // A kind other than the selection's changes nothing.
    style.color = 0x777777;
    // The selection is still the horizontal line, so a style handed in for a shape is ignored and
    // the first segment keeps the colour set earlier.
    graph.SetSelectedObjectStyle(kSelectShape, style);
    EXPECT_EQ(Shapes().items[0].color, 0x00FF00);
}

} // namespace
