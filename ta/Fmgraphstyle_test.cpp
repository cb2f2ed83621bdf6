/*
 * Checks the chart painting functions by drawing onto a recording surface and inspecting the calls
 * it logged, with no pixels compared. Most chart tests set a few bars or series values, paint
 * through the fixture and read back the lines, rectangles or polylines with their pens and
 * brushes. The simple scale lets expected rows be worked out by hand. Drawn lines and shapes are
 * tested without the fixture, on surfaces of their own.
 */
#include "ta/Fmgraph.h"
#include "ta/Graphfixture.h"
#include "ta/Recsurface.h"

#include <gtest/gtest.h>

using qm::RecordingSurface;
using qm::SurfCall;
using qm::testing::TestArray;
using qm::testing::TestBars;

namespace {

// A band 0..400 x 0..200 at 10 pixels per bar: bars 0..39 visible, hw 4, bar
// i centred at 1 + 10 i + 4. The scale 0..200 maps value v to row 200 - v.
constexpr int32_t kLeft = 0, kTop = 0, kRight = 400, kBottom = 200, kSpacing = 10;
// Here these are colours, chosen distinct so that a recorded pen or brush shows which colour
// argument it came from.
constexpr int32_t kUp = 0x0000FF, kDown = 0x00FF00, kOutline = 0xFF0000;

int32_t X(int32_t bar)
{
    return 1 + 10 * bar + 4;
}

// Each test gets a fresh surface and 40 bars, as many as the band shows at the default spacing.
class ChartStyles : public ::testing::Test {
  protected:
    ChartStyles() : dc_(400, 200), bars_(40) {}

    // Clears the recording first, so the calls found afterwards belong to this paint alone. A null
    // series is replaced by the closes, which means missing series data has to be tested with an
    // empty fmArray.
    int32_t Paint(int32_t style, const fmArray* series, int32_t candleMode = 1, int32_t penStyle = 0,
                  int32_t selected = 0, int32_t spacing = kSpacing)
    {
        dc_.Clear();
        return fmGraphPaintChart(&dc_, candleMode, kLeft, kTop, kRight, kBottom, 0, 0, 200, 0, spacing,
                                 series ? series : &bars_.bars.close, &bars_.bars, style, kUp, kDown,
                                 kOutline, 1, penStyle, selected);
    }
    // Leaves out XOR calls, so selection marks do not disturb the counts. The pointers refer to
    // the surface's own recording and must be fetched again after each Paint, which clears it.
    std::vector<const SurfCall*> Calls(SurfCall::Op op) const
    {
        std::vector<const SurfCall*> found;
        for (const SurfCall& c : dc_.Calls())
            if (c.op == op && !c.xorMode)
                found.push_back(&c);
        return found;
    }

    RecordingSurface dc_;
    TestBars bars_;
};

TEST(BarDirection, UnchangedBarsTakeTheDirectionOfTheLastChangedOne)
{
    TestBars bars(7);
    // Pairs of open and close. Bar 0 falls, yet up is expected because the walk back never reads
    // bar 0. Bars 3 and 4 are unchanged and inherit down from bar 2; bar 6 inherits up from bar 5.
    const double oc[][2] = {{10, 5}, {5, 6}, {6, 4}, {4, 4}, {4, 4}, {4, 9}, {9, 9}};
    for (int32_t i = 0; i < 7; ++i)
        bars.Set(i, 1 + i, oc[i][0], 10, 1, oc[i][1]);
    const int32_t expected[] = {1, 1, 2, 2, 2, 1, 1};
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(fmGraphBarDirection(&bars.bars, i), expected[i]) << i;
}

TEST_F(ChartStyles, RefusesUnknownStylesAndMissingData)
{
    // 0 and 9 lie just outside the valid style range.
    EXPECT_EQ(Paint(0, nullptr), -1);
    EXPECT_EQ(Paint(9, nullptr), -1);
    fmArray none{};
    EXPECT_EQ(Paint(fmStyleSignal, &none), -1);
    EXPECT_EQ(Paint(fmStyleLine, &none), -1);
    fmBars noBars{};
    // A bars structure that exists but holds no arrays must fail just like a null pointer.
    EXPECT_EQ(fmGraphPaintChart(&dc_, 1, 0, 0, 400, 200, 0, 0, 200, 0, 10, &bars_.bars.close, &noBars,
                                fmStyleCandle, 0, 0, 0, 1, 0, 0),
              -1);
    // Refusal has to happen before the surface is touched, so not even a clip or colour call may
    // be recorded.
    EXPECT_TRUE(dc_.Calls().empty());
    EXPECT_EQ(fmGraphPaintChart(&dc_, 1, 0, 0, 400, 200, 0, 100, 100, 0, 10, &bars_.bars.close, &bars_.bars,
                                fmStyleLine, 0, 0, 0, 1, 0, 0),
              0); // no range: nothing drawn
    EXPECT_TRUE(dc_.Calls().empty());
}

TEST_F(ChartStyles, CandleWithoutBodyIsAFlatLineAcrossTheBodyWidth)
{
    // Open and close are equal, so only the high-low line and the flat body line are expected. The
    // count of two also shows that the other 39 bars draw nothing.
    bars_.Set(0, 1, 100, 120, 80, 100);
    ASSERT_EQ(Paint(fmStyleCandle, nullptr), 0);
    const auto lines = Calls(SurfCall::kLine);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->points[0].x, X(0));
    EXPECT_EQ(lines[0]->points[0].y, 120);
    EXPECT_EQ(lines[0]->points[1].y, 80);
    EXPECT_EQ(lines[1]->points[0].x, X(0) - 4);
    // Line ends are exclusive, so ending at +5 paints columns -4 to +4, the width of a body.
    EXPECT_EQ(lines[1]->points[1].x, X(0) + 5);
    EXPECT_EQ(lines[1]->points[0].y, 100);
    EXPECT_TRUE(Calls(SurfCall::kRectangle).empty());
}

TEST_F(ChartStyles, HollowCandles)
{
    bars_.Set(0, 1, 100, 120, 80, 110); // up
    bars_.Set(1, 2, 110, 120, 80, 90);  // down
    // Has to be set before painting, as the hollow fill is taken from the surface's background
    // colour.
    dc_.SetBkColor(0x445566);
    ASSERT_EQ(Paint(fmStyleCandle, nullptr, -1), 0);
    const auto bodies = Calls(SurfCall::kRectangle);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0]->pen.color, kUp);
    EXPECT_EQ(bodies[0]->brush.color, 0x445566);
    EXPECT_EQ(bodies[1]->pen.color, kDown);
    EXPECT_EQ(bodies[1]->brush.color, kDown);
    // The body covers the close row 90 through the open row 100.
    EXPECT_EQ(bodies[0]->points[0].y, 90);
    // The open row is 100; the bottom edge is exclusive, hence 101.
    EXPECT_EQ(bodies[0]->points[1].y, 101);
    EXPECT_EQ(bodies[0]->points[0].x, X(0) - 4);
    EXPECT_EQ(bodies[0]->points[1].x, X(0) + 5);
    // Filled candles: outline colour for both, up filled with the up colour.
    ASSERT_EQ(Paint(fmStyleCandle, nullptr, 1), 0);
    // Fetched anew because the second Paint cleared the calls that `bodies` points to.
    EXPECT_EQ(Calls(SurfCall::kRectangle)[0]->pen.color, kOutline);
    EXPECT_EQ(Calls(SurfCall::kRectangle)[0]->brush.color, kUp);
}

TEST_F(ChartStyles, VolumeHistogramFollowsThePriceBars)
{
    // Up, down, unchanged, up: the third bar must take over the second one's direction.
    const double oc[][2] = {{10, 12}, {12, 11}, {11, 11}, {11, 13}};
    TestArray volume(4);
    for (int32_t i = 0; i < 4; ++i) {
        bars_.Set(i, 1 + i, oc[i][0], 20, 5, oc[i][1]);
        volume.array.data[i] = 50;
    }
    bars_.bars.size = 4;
    dc_.SetBkColor(0x445566);
    ASSERT_EQ(Paint(fmStyleHistogram, &volume.array), 0);
    const auto bars = Calls(SurfCall::kRectangle);
    ASSERT_EQ(bars.size(), 4u);
    // Rising bars are hollow and show the background; falling ones, and the unchanged one after
    // them, are filled.
    const int32_t fills[] = {0x445566, kDown, kDown, 0x445566};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(bars[i]->brush.color, fills[i]) << i;
    // Volume 50 maps to row 200 - 50 = 150.
    EXPECT_EQ(bars[0]->points[0].y, 150);
    EXPECT_EQ(bars[0]->points[1].y, 201); // down to and including the zero row
}

TEST_F(ChartStyles, HistogramFillPatterns)
{
    TestArray values(3);
    for (int32_t i = 0; i < 3; ++i)
        values.array.data[i] = 20;
    // Without price arrays the histogram falls back to the pattern brush, which bars with a
    // direction would bypass.
    fmBars noBars{};
    auto paint = [&](int32_t pattern) {
        dc_.Clear();
        EXPECT_EQ(fmGraphPaintChart(&dc_, 1, 0, 0, 400, 200, 0, 0, 200, 0, 10, &values.array, &noBars,
                                    fmStyleHistogram, kUp, kDown, kOutline, 1, pattern, 0),
                  0);
        // Returns the brush by value, so it outlives the Clear of the next call.
        return Calls(SurfCall::kRectangle).front()->brush;
    };
    qm::SurfBrush solid = paint(0xFFFF);
    EXPECT_EQ(solid.kind, qm::SurfBrush::kSolid);
    EXPECT_EQ(solid.color, kUp);
    EXPECT_EQ(paint(0).color, kDown);
    qm::SurfBrush chequer = paint(0x5A5A);
    EXPECT_EQ(chequer.kind, qm::SurfBrush::kPattern);
    EXPECT_EQ(chequer.pattern, 0x5A5A);
    EXPECT_EQ(chequer.color, kUp);
    EXPECT_EQ(chequer.color2, kDown);
}

TEST_F(ChartStyles, SignalThreeDrawsBothArrows)
{
    TestArray signals(40);
    bars_.Set(5, 6, 100, 120, 80, 110);
    // The fraction must be dropped: 3.7 becomes 3, which sets bits 1 and 2.
    signals.array.data[5] = 3.7;
    ASSERT_EQ(Paint(fmStyleSignal, &signals.array), 0);
    const auto lines = Calls(SurfCall::kLine);
    // Three lines for each arrow, a shaft and two barbs; the plain arrows have no crossbar.
    ASSERT_EQ(lines.size(), 6u);
    // Up arrow below the low (row 120, tip 2 below), then the down arrow above the high.
    EXPECT_EQ(lines[0]->pen.color, kUp);
    EXPECT_EQ(lines[0]->points[0].y, 122);
    EXPECT_GT(lines[0]->points[1].y, 122);
    EXPECT_EQ(lines[3]->pen.color, kDown);
    EXPECT_EQ(lines[3]->points[0].y, 78);
    EXPECT_LT(lines[3]->points[1].y, 78);
    // All strokes start at the tip, which lies on the bar's centre column.
    for (const SurfCall* line : lines)
        EXPECT_EQ(line->points[0].x, X(5));
}

TEST_F(ChartStyles, LineStartsAtTheFirstValidValueAndRunsOnePastTheView)
{
    TestArray values(60);
    for (int32_t i = 0; i < 60; ++i)
        values.array.data[i] = 50 + i;
    // The first 20 values must be ignored although they lie in the view.
    values.array.firstValid = 20;
    ASSERT_EQ(Paint(fmStyleLine, &values.array), 0);
    const auto runs = Calls(SurfCall::kPolyline);
    ASSERT_EQ(runs.size(), 1u); // always rising: one pen
    EXPECT_EQ(runs[0]->points.front().x, X(20));
    // Bar 39 is the last visible one; bar 40 is centred at 405, beyond the band's right edge at
    // 400.
    EXPECT_EQ(runs[0]->points.back().x, X(40));
    EXPECT_EQ(runs[0]->pen.color, kUp);
}

TEST_F(ChartStyles, SelectionMarksEvenAtWideSpacing)
{
    TestArray values(10);
    for (int32_t i = 0; i < 10; ++i)
        values.array.data[i] = 50;
    // Spacing 100 makes 64 / spacing zero, the case in which the mark interval must be raised to
    // 1.
    ASSERT_EQ(Paint(fmStyleLine, &values.array, 1, 0, 1, 100), 0);
    int32_t marks = 0;
    for (const SurfCall& c : dc_.Calls())
        marks += c.op == SurfCall::kRectangle && c.xorMode && c.pen.color == 0xFFFFFF;
    // The line itself runs on to bar 4, which must not get a mark.
    EXPECT_EQ(marks, 4); // bars 0..3 of a 400-pixel band
}

TEST(DrawnLines, AboveTheScaleNothingIsDrawnButYIsReturned)
{
    RecordingSurface dc(400, 200);
    // 150 lies above a scale of 0 to 100, so its row is negative: 200 - 299 - 1 = -100.
    const int32_t y = fmGraphPaintLine(&dc, 0, 0, 400, 200, 0, 0, 100, 150, 0, 1, 0, 0, 1, 2);
    EXPECT_LT(y, 0);
    EXPECT_TRUE(dc.Calls().empty());
    const int32_t mid = fmGraphPaintLine(&dc, 0, 0, 400, 200, 0, 0, 100, 50, 0x00FF, 1, 0, 1, 1, 2);
    EXPECT_EQ(mid, 99); // 200 - floor(50 x 199 / 100 + 0.5) - 1
    const SurfCall* label = dc.FindText("50.00");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->color, 0x00FF);
    // Five characters of 7 pixels each end at 398, two pixels inside the right edge.
    EXPECT_EQ(label->points[0].x + 5 * 7, 398);
    int32_t marks = 0;
    for (const SurfCall& c : dc.Calls())
        marks += c.xorMode;
    EXPECT_EQ(marks, 6); // every 64 pixels from 64 while before 397
}

TEST(DrawnShapes, SegmentIncludesItsLastPixelAndBoxesTheirLastRowAndColumn)
{
    // The scale 0 to 299 on 300 rows gives one row per unit, so rounding cannot blur the expected
    // rows.
    RecordingSurface dc(400, 300);
    // Spacing 10 on a 400-pixel band: bar p maps to floor(4 + 1.5 + 10 p).
    ASSERT_EQ(fmGraphPaintShape(&dc, 0, 0, 400, 300, 0, 0, 299, 0, 10, 1, 10, 100, 20, 200, 0, 1, 0, 0), 0);
    ASSERT_EQ(dc.Calls().size(), 1u);
    const SurfCall& seg = dc.Calls()[0];
    const int32_t y100 = fmGraphValueToY(100, 0, 300, 0, 0, 299),
                  y200 = fmGraphValueToY(200, 0, 300, 0, 0, 299);
    EXPECT_EQ(seg.points[0].x, 105);
    EXPECT_EQ(seg.points[0].y, y100);
    // Position 20 maps to 205, and the extra pixel in the direction of travel makes it 206. The
    // segment climbs the screen, so its last row is y200 - 1.
    EXPECT_EQ(seg.points[1].x, 206);
    EXPECT_EQ(seg.points[1].y, y200 - 1);
    dc.Clear();
    // An ellipse 3 pixels wide with pen style 2, selected.
    ASSERT_EQ(fmGraphPaintShape(&dc, 0, 0, 400, 300, 0, 0, 299, 0, 10, 3, 10, 100, 20, 200, 0, 3, 2, 1), 0);
    const SurfCall& ellipse = dc.Calls()[0];
    EXPECT_EQ(ellipse.op, SurfCall::kEllipse);
    EXPECT_EQ(ellipse.pen.style, qm::kPenSolid); // styled pens draw solid when wider than 1
    EXPECT_EQ(ellipse.points[1].x, 206);
    // The value 100 lies lower on the screen than 200, so its row is the bottom edge, plus 1 for
    // the exclusive bound.
    EXPECT_EQ(ellipse.points[1].y, y100 + 1);
    EXPECT_EQ(dc.Calls().size(), 1u + 4u); // four corner marks when selected
    EXPECT_EQ(fmGraphPaintShape(&dc, 0, 0, 400, 300, 0, 0, 299, 0, 10, 4, 1, 1, 2, 2, 0, 1, 0, 0), -1);
}

} // namespace
