/*
 * Checks hit testing, selection and the conversion between rows and values on a graph that has
 * been painted. The fixture adds two charts and paints once on a recording surface; a test then
 * adds or alters objects, paints again where needed and asks what lies under a point. That second
 * paint matters wherever the answer rests on rectangles or ranges that painting stores in the
 * graph. Points on charts and objects are derived from the graph's own rectangles and the
 * value-to-row function, not from fixed coordinates.
 */
#include "ta/Fmgraph.h"
#include "ta/Graphfixture.h"
#include "ta/Recsurface.h"

#include <gtest/gtest.h>

#include <cstring>

using qm::RecordingSurface;
using qm::testing::kJan2nd2024;
using qm::testing::TestArray;
using qm::testing::TestBars;
using qm::testing::TestGraph;

namespace {

// Daily candles in sub-window 0 and a flat line chart at 10 on a fixed
// 0..100 scale in sub-window 1, painted on a 1000 x 802 surface.
class HitTest : public ::testing::Test {
  protected:
    HitTest() : dc_(1000, 802), bars_(300), flat_(300)
    {
        bars_.FillWave(kJan2nd2024, 1);
        for (int32_t i = 0; i < 300; ++i)
            flat_.array.data[i] = 10;
        fmGraph& g = g_.graph;
        fmBars none{};
        EXPECT_EQ(fmGraphChartAdd(&g, 0, -1, 0, 1, 1, 0, 0, 0, &bars_.bars.date, &bars_.bars, fmStyleCandle,
                                  1, 2, 3, 1, 0, 0),
                  0);
        EXPECT_EQ(fmGraphChartAdd(&g, 1, -1, 0, 0, 0, 0, 100, 0, &flat_.array, &none, fmStyleLine, 1, 2, 3, 1,
                                  0, 0),
                  0);
        std::strcpy(g.buyText, "B");
        std::strcpy(g.sellText, "S");
        Paint();
    }
    void Paint() { fmGraphPaint(&g_.graph, &dc_); }
    fmXYInfo At(int32_t x, int32_t y)
    {
        // Not initialised here: fmGraphGetXYinfo clears the whole record before it fills it.
        fmXYInfo info;
        fmGraphGetXYinfo(&g_.graph, &dc_, x, y, &info);
        return info;
    }
    fmGraph& G() { return g_.graph; }
    fmSubwin& Sub(int32_t i) { return g_.Sub(i); }
    int32_t Y1(double value)
    {
        // Repeats the flat chart's fixed scale, 0 to 100 and linear, so the row is right only
        // while that chart keeps it.
        return fmGraphValueToY(value, Sub(1).rcSub.top, Sub(1).rcSub.bottom, 0, 0, 100);
    }
    int32_t MidX() { return (G().rcPlot.left + G().rcPlot.right) / 2; }

    TestGraph g_;
    RecordingSurface dc_;
    TestBars bars_;
    TestArray flat_;
};

TEST_F(HitTest, AreasOfTheGraph)
{
    const fmXYInfo date = At(MidX(), G().rcDateAxis.top + 3);
    EXPECT_EQ(date.kind, fmObjDateAxis);
    EXPECT_GT(date.barPos, G().firstBar);
    // A point on the date axis is not matched to a sub-window, so the axis values stay at zero.
    EXPECT_EQ(date.leftValue, 0);
    EXPECT_EQ(date.rightValue, 0);
    const fmXYInfo gap = At(MidX(), Sub(0).rcSub.bottom + 1);
    EXPECT_EQ(gap.kind, fmObjSeparator);
    EXPECT_EQ(gap.subwin, 0);
    const fmXYInfo right = At(G().rcRightAxis.left + 2, Y1(50));
    EXPECT_EQ(right.kind, fmObjRightAxis);
    EXPECT_EQ(right.subwin, 1);
    EXPECT_NEAR(right.rightValue, 50, 0.5);
    EXPECT_EQ(At(-1, 5).kind, fmObjNone);
    EXPECT_EQ(At(0, 0).kind, fmObjNone); // the border belongs to no area
    Sub(1).showTitle = 1;
    Paint();
    EXPECT_EQ(At(MidX(), Sub(1).rcSub.top + 1).kind, fmObjTitle);
}

TEST_F(HitTest, BarPositionUnderThePoint)
{
    G().barSpacing = 8;
    const int32_t visible = (G().rcPlot.right - G().rcPlot.left) / 8;
    // The window ends at lastBar and holds `visible` bars, so its first bar is 100 + visible - 1 -
    // (visible - 1) = 100.
    G().lastBar = 100 + visible - 1;
    Paint();
    ASSERT_EQ(G().firstBar, 100);
    const fmXYInfo info = At(G().rcPlot.left + 21, Y1(50));
    // (21 - 1) / 8 is 2.5 bars past bar 100. The centre column uses only the whole part: 2 * 8,
    // then the half width 3 and 1.
    EXPECT_DOUBLE_EQ(info.barPos, 102.5);
    EXPECT_EQ(info.x, G().rcPlot.left + 2 * 8 + 3 + 1);
    int32_t x = 0, y = 0;
    ASSERT_EQ(fmGraphGetXYpos(&G(), 1, 0, 102, 50, &x, &y), 0);
    EXPECT_EQ(x, info.x);
    EXPECT_EQ(y, Y1(50));
    // Bar 99 lies one before the first visible bar and adds 1; 150 lies above the top of the scale
    // and adds 2. Chart 1 and sub-window 2 do not exist, hence -1 below.
    EXPECT_EQ(fmGraphGetXYpos(&G(), 1, 0, 99, 50, &x, &y), 1);
    EXPECT_EQ(fmGraphGetXYpos(&G(), 1, 0, 102, 150, &x, &y), 2);
    EXPECT_EQ(fmGraphGetXYpos(&G(), 1, 0, 99, 150, &x, &y), 3);
    EXPECT_EQ(fmGraphGetXYpos(&G(), 1, 1, 99, 150, &x, &y), -1);
    EXPECT_EQ(fmGraphGetXYpos(&G(), 2, 0, 99, 150, &x, &y), -1);
}

TEST_F(HitTest, LinesAreHitSevenPixelsAwayAndOrderLinesOne)
{
    ASSERT_EQ(fmGraphLineAdd(&G(), 1, -1, 0, 50, 0, 1, 0, 0, 0), 0);
    ASSERT_EQ(fmGraphOrderLineAdd(&G(), 1, -1, 0, 80, 0, 1, 0, 0, 0, 'B', 1, 1), 0);
    Paint();
    const int32_t line = Y1(50), order = Y1(80);
    // Eight rows each way include the first miss of the 7-row reach at dy = 8, and the misses of
    // the order line from 2 on.
    for (int32_t dy = -8; dy <= 8; ++dy) {
        const fmXYInfo info = At(MidX(), line + dy);
        EXPECT_EQ(info.kind, std::abs(dy) <= 7 ? fmObjLine : fmObjPlot) << dy;
        const fmXYInfo o = At(MidX(), order + dy);
        EXPECT_EQ(o.kind, std::abs(dy) <= 1 ? fmObjOrderLine : fmObjPlot) << dy;
    }
    EXPECT_EQ(At(MidX(), line).index, 0);
    EXPECT_EQ(At(MidX(), Y1(10)).kind, fmObjChart);
}

TEST_F(HitTest, OrderLineBoxesAndTradeButtons)
{
    ASSERT_EQ(fmGraphOrderLineAdd(&G(), 1, -1, 0, 60, 0, 1, 0, 0, 4, 'B', 1, 1), 0);
    // Kind 1 is what makes the paint below lay out the trigger, delete and count boxes, so it has
    // to be set first.
    Sub(1).orderLines.items[0].kind = 1;
    G().tradeButtons = 1;
    Paint();
    const fmOrderLine& o = Sub(1).orderLines.items[0];
    EXPECT_EQ(At(o.rcTriggerBox.left + 2, o.rcTriggerBox.top + 2).kind, fmObjTriggerBox);
    EXPECT_EQ(At(o.rcDeleteBox.left + 2, o.rcDeleteBox.top + 2).kind, fmObjDeleteBox);
    EXPECT_EQ(At(o.rcCountBox.left + 2, o.rcCountBox.top + 2).kind, fmObjCountBox);
    EXPECT_EQ(At(o.rcLabel.left + 2, o.rcLabel.top + 2).kind, fmObjOrderLine);
    const int32_t r = Sub(0).rcSub.right, b = Sub(0).rcSub.bottom;
    const fmXYInfo buy = At(r - 180, b - 30);
    EXPECT_EQ(buy.kind, fmObjBuyButton);
    EXPECT_EQ(buy.subwin, 0);
    EXPECT_EQ(At(r - 130, b - 30).kind, fmObjSellButton);
    // The trigger acts only on a new line.
    EXPECT_EQ(fmGraphSelectObject(&G(), 1, 0, fmObjTriggerBox, 0), 0);
    Sub(1).orderLines.items[0].kind = 0;
    EXPECT_EQ(fmGraphSelectObject(&G(), 1, 0, fmObjTriggerBox, 0), 1);
    EXPECT_EQ(fmGraphSelectObject(&G(), 1, 0, fmObjDeleteBox, 0), 1);
    // Index 5 is out of range and nothing was selected to clear, so there is nothing to report.
    EXPECT_EQ(fmGraphSelectObject(&G(), 1, 5, fmObjCountBox, 0), 0);
    EXPECT_EQ(fmGraphSelectObject(&G(), 0, 0, fmObjBuyButton, 0), 1);
}

TEST_F(HitTest, RectangleIsHitOnItsOutlineOnly)
{
    const double from = G().firstBar + 10, to = G().firstBar + 60;
    ASSERT_EQ(fmGraphShapeAdd(&G(), 1, -1, 0, 2, from, 30, to, 90, 0, 1, 0, 0, 0, 0), 0);
    // The segment at 40 lies inside the rectangle's 30 to 90: it can be hit only because the
    // rectangle's interior does not count.
    ASSERT_EQ(fmGraphShapeAdd(&G(), 1, -1, 0, 1, from, 40, to, 40, 0, 1, 0, 0, 0, 0), 0);
    Paint();
    int32_t left = 0, top = 0, x2 = 0, y2 = 0;
    fmGraphGetXYpos(&G(), 1, 0, from, 90, &left, &top);
    fmGraphGetXYpos(&G(), 1, 0, to, 30, &x2, &y2);
    const int32_t midX = (left + x2) / 2;
    const fmXYInfo edge = At(midX, top + 1);
    EXPECT_EQ(edge.kind, fmObjShape);
    EXPECT_EQ(edge.index, 0);
    // Ten rows above the middle value of 60, clear of the outline and of the segment.
    EXPECT_EQ(At(midX, (top + y2) / 2 - 10).kind, fmObjPlot);
    const fmXYInfo segment = At(midX, Y1(40));
    EXPECT_EQ(segment.kind, fmObjShape);
    EXPECT_EQ(segment.index, 1);
    EXPECT_EQ(At(midX, Y1(40) - 3).kind, fmObjPlot);
}

TEST_F(HitTest, TheChartAddedLaterIsHit)
{
    fmBars none{};
    ASSERT_EQ(
        fmGraphChartAdd(&G(), 1, -1, 0, 0, 0, 0, 100, 0, &flat_.array, &none, fmStyleLine, 1, 2, 3, 1, 0, 0),
        0);
    Paint();
    const fmXYInfo info = At(MidX(), Y1(10));
    EXPECT_EQ(info.kind, fmObjChart);
    EXPECT_EQ(info.index, 1);
    // Signal arrows and charts without a pen are never hit.
    Sub(1).charts.items[1].width = 0;
    // Width is read from the chart at hit time, so no repaint is needed for the search to fall
    // through to chart 0.
    EXPECT_EQ(At(MidX(), Y1(10)).index, 0);
}

TEST_F(HitTest, SelectionClearsOthersAndSaysWhetherThePictureChanged)
{
    ASSERT_EQ(fmGraphLineAdd(&G(), 1, -1, 0, 50, 0, 1, 0, 0, 0), 0);
    // Selected in the other sub-window, which shows that clearing covers more than the target's
    // own.
    Sub(0).charts.items[0].selected = 1;
    EXPECT_EQ(fmGraphSelectObject(&G(), 1, 0, fmObjLine, 0), 1);
    EXPECT_EQ(Sub(0).charts.items[0].selected, 0);
    EXPECT_EQ(Sub(1).lines.items[0].selected, 1);
    EXPECT_EQ(fmGraphSelectObject(&G(), 1, 0, fmObjLine, 0), 1); // cleared the line itself
    EXPECT_EQ(Sub(1).lines.items[0].selected, 1);
    EXPECT_EQ(fmGraphSelectObject(&G(), 1, 0, fmObjLine, 1), 0); // kept and already selected
    EXPECT_EQ(fmGraphSelectObject(&G(), 1, 0, fmObjPlot, 0), 1); // clears it
    EXPECT_EQ(fmGraphSelectObject(&G(), 1, 0, fmObjPlot, 0), 0); // nothing left to clear
    EXPECT_EQ(fmGraphSelectObject(&G(), 1, 9, fmObjLine, 0), 0); // no such line
    EXPECT_EQ(fmGraphSelectObject(&G(), 4, 0, fmObjLine, 0), 0); // no such sub-window
    ASSERT_EQ(fmGraphOrderAdd(&G(), 0, -1, 0, 100, 0, 1, 0, 0, 1, 'B', 1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(fmGraphSelectObject(&G(), 0, 0, fmObjOrderDetail, 0), 1);
    EXPECT_EQ(Sub(0).orderDetails.items[0].selected, 0);
}

TEST_F(HitTest, ValueAtY)
{
    EXPECT_NEAR(fmGraphYToValue(&G(), 1, 0, Sub(1).rcSub.bottom - 1), 0, 1e-9);
    EXPECT_NEAR(fmGraphYToValue(&G(), 1, 0, Sub(1).rcSub.top), 100, 1e-9);
    // A value read at a row is painted on that row again.
    for (int32_t y = Sub(1).rcSub.top; y < Sub(1).rcSub.bottom; ++y)
        EXPECT_EQ(Y1(fmGraphYToValue(&G(), 1, 0, y)), y);
    // Log and reversed: the minimum 1 now belongs to the top row and 1000 to the lowest. No paint
    // follows because the conversion reads the chart's fields directly.
    Sub(1).charts.items[0].scaleFlags = fmScaleLog | fmScaleDown;
    Sub(1).charts.items[0].minValue = 1;
    Sub(1).charts.items[0].maxValue = 1000;
    EXPECT_NEAR(fmGraphYToValue(&G(), 1, 0, Sub(1).rcSub.top), 1, 1e-9);
    EXPECT_NEAR(fmGraphYToValue(&G(), 1, 0, Sub(1).rcSub.bottom - 1), 1000, 1e-6);
    // A zeroed graph is not initialised, so both calls must give up early and still leave defined
    // results.
    fmGraph empty{};
    fmXYInfo info;
    fmGraphGetXYinfo(&empty, &dc_, 5, 5, &info);
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(fmGraphYToValue(&empty, 0, 0, 5), 0);
}

} // namespace
