/*
 * Paints order lines, order details, trade marks, texts and candle marks onto a recording surface,
 * then checks the kept calls for position, colour, font and text. Apart from the candle mark test,
 * which runs a whole fmGraphPaint, the tests call one painter directly with a fixed band and
 * scale, so expected pixels can be worked out by hand. Expected heights come from fmGraphValueToY,
 * so these tests check placement relative to a price and not the mapping itself. The recorder
 * keeps its calls until Clear, so a test that paints repeatedly must clear between paints.
 */
#include "ta/Fmgraph.h"
#include "ta/Graphfixture.h"
#include "ta/Recsurface.h"

#include <gtest/gtest.h>

#include <cstring>

using qm::RecordingSurface;
using qm::SurfCall;
using qm::testing::kJan2nd2024;
using qm::testing::TestBars;
using qm::testing::TestGraph;

namespace {

// A band 0..400 x 0..200 with the scale 0..200; the surface font is 13 px
// (7 px a character, text height 16).
class Markers : public ::testing::Test {
  protected:
    Markers() : dc_(500, 300) { qm::testing::SetEnglishWords(g_.graph); }
    // Clears the recorder first, so each call leaves just its own drawing to look at. The four
    // rectangles are fixture members and keep their contents between calls, which lets a test see
    // whether a paint wrote to them.
    int32_t OrderLine(double price, int32_t kind, char side = 'B')
    {
        dc_.Clear();
        return fmGraphPaintOrderLine(&g_.graph, &dc_, 0, 0, 400, 200, 0, 0, 200, price, 0x0080FF, 1, 0, 0, 12,
                                     5, side, kind, 2, &trigger_, &delete_, &count_, &label_);
    }
    // For 123.45 the offset is floor(123.45 * 199 / 200 + 0.5) = 123, so the row is 200 - 123 - 1
    // = 76.
    static int32_t Y(double v) { return fmGraphValueToY(v, 0, 200, 0, 0, 200); }

    TestGraph g_;
    RecordingSurface dc_;
    // The boxes start as non-empty rectangles, so a paint that empties them can be told from one
    // that leaves them alone.
    fmRect trigger_{1, 1, 1, 1}, delete_{1, 1, 1, 1}, count_{1, 1, 1, 1}, label_{};
};

bool SameRect(const fmRect& a, const fmRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(Markers, WorkingOrderLineShowsItsLabelAndThreeBoxes)
{
    ASSERT_EQ(OrderLine(123.45, 1), 0);
    // With y = 76 the label lies above the line and the three boxes lie below it, from row 77 to
    // 97.
    const int32_t y = Y(123.45);
    const SurfCall* label = dc_.FindText("B (5) 123.45");
    ASSERT_NE(label, nullptr);
    // The label has 12 characters of 7 px, hence 84, and ends 2 px short of the band's right edge.
    EXPECT_EQ(label->points[0].x, 400 - 84 - 2);
    EXPECT_EQ(label->points[0].y, y - 16 - 1);
    EXPECT_TRUE(SameRect(label_, {400 - 84 - 4, y - 18, 399, y}));
    EXPECT_TRUE(SameRect(trigger_, {300, y + 1, 330, y + 21}));
    EXPECT_TRUE(SameRect(delete_, {332, y + 1, 367, y + 21}));
    EXPECT_TRUE(SameRect(count_, {369, y + 1, 399, y + 21}));
    const SurfCall* t = dc_.FindText("T");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->color, 0xFFFFFF);
    // 11 * 96 / 72 is 14.67, which rounds to 15.
    EXPECT_EQ(t->font.pixelHeight, 15); // 11 pt at 96 dpi
    EXPECT_TRUE(t->font.bold);
    ASSERT_NE(dc_.FindText("DEL"), nullptr);
    const SurfCall* count = dc_.FindText("12");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->points[0].x, 400 - 25);
    EXPECT_EQ(count->color, 0x800000);
}

TEST_F(Markers, OrderLineKinds)
{
    // The side is passed in lower case but the label must show a capital S.
    ASSERT_EQ(OrderLine(100, 4, 's'), 0);
    EXPECT_TRUE(SameRect(trigger_, {345, Y(100) + 1, 400, Y(100) + 21}));
    const SurfCall* traded = dc_.FindText("Traded   ");
    ASSERT_NE(traded, nullptr);
    EXPECT_EQ(traded->color, 0x0000FF);
    EXPECT_NE(dc_.FindText("S (5) 100.00"), nullptr);
    // Kind 2 must overwrite the boxes that the kind 4 paint above has just filled.
    ASSERT_EQ(OrderLine(100, 2), 0);
    EXPECT_TRUE(SameRect(trigger_, {}));
    EXPECT_TRUE(SameRect(delete_, {}));
    EXPECT_TRUE(SameRect(count_, {}));
    trigger_ = {1, 2, 3, 4};
    ASSERT_EQ(OrderLine(100, 0), 0); // a new line keeps the boxes of its last paint
    EXPECT_TRUE(SameRect(trigger_, {1, 2, 3, 4}));
    EXPECT_EQ(OrderLine(100, 1, 'X'), -1);
    // OrderLine cleared the recorder before painting, so an empty list proves that the refused
    // side drew nothing at all.
    EXPECT_TRUE(dc_.Calls().empty());
}

TEST_F(Markers, SellBracketOrderDetails)
{
    fmRect label{};
    // A sell at 100 with its loss exit at 105, triggered at 104, and its profit exit at 95. The
    // loss is 105 - 100 = 5, the trigger offset 104 - 105 = -1 and the profit 100 - 95 = 5.
    ASSERT_EQ(fmGraphPaintOrders(&g_.graph, &dc_, 0, 0, 400, 200, 0, 0, 200, 100, 1, 0, 0, 5, 'S', 0, &label,
                                 7, 0, 0, 104, 105, 0, 95),
              0);
    std::vector<int32_t> ys;
    for (const SurfCall& c : dc_.Calls())
        if (c.op == SurfCall::kLine)
            ys.push_back(c.points[0].y);
    // The loss line sits at its trigger price 104 and not at 105; the order's own line comes last.
    EXPECT_EQ(ys, (std::vector<int32_t>{Y(104), Y(95), Y(100)}));
    const SurfCall* loss = dc_.FindText(" Bear S L:5(T:-1) #7 ");
    const SurfCall* profit = dc_.FindText(" Bear S P:5 #7 ");
    const SurfCall* main = dc_.FindText(" Bear S #7 ");
    ASSERT_TRUE(loss && profit && main);
    // The loss label ends 40 px from the right edge. Its 21 characters take 147 px, so it starts
    // at 360 - 147 = 213, and the other two labels step further left.
    EXPECT_EQ(loss->points[0].x + static_cast<int32_t>(std::strlen(" Bear S L:5(T:-1) #7 ")) * 7, 400 - 40);
    EXPECT_LT(profit->points[0].x, loss->points[0].x);
    EXPECT_LT(main->points[0].x, profit->points[0].x);
    EXPECT_EQ(label.right, main->points[0].x + 11 * 7 + 1); // the last box drawn
    EXPECT_NE(dc_.FindText("(5)104"), nullptr);
}

TEST_F(Markers, OrderDetailKinds)
{
    // Each row is one order at price 1.00 on a scale of 0 to 2, with the box labels expected in
    // drawing order and the expected return code.
    struct Case {
        int32_t kind;
        char side;
        double stop, upperTrigger, upperPrice, lowerTrigger, lowerPrice;
        std::vector<std::string> labels;
        int32_t rc;
    };
    // The amounts are distances between prices: a stop at 0.5 or 1.5 is 0.50 from the order, the
    // OCO gives 1.4 - 1.25 = 0.15, and the bull bracket gives 1 - 0.8 = 0.20 with a trigger offset
    // of 0.8 - 0.7 = 0.10.
    const Case cases[] = {
        {0, 'b', 0, 0, 0, 0, 0, {" Limit B #3 "}, 0},
        {0, 'X', 0, 0, 0, 0, 0, {}, 255},
        {1, 'B', 0.5, 0, 0, 0, 0, {" Stop Order B (SL:0.50) #3 "}, 0},
        {1, 'S', 1.5, 0, 0, 0, 0, {" Stop Order S (SL:0.50) #3 "}, 0},
        {4, 'B', 0, 1.4, 1.25, 0, 0, {" OCO B #3 ", " OCO B (SL:0.15) #3 "}, 0},
        {0, 'B', 0, 0, 1.5, 0.7, 0.8, {" Bull B L:0.20(T:0.10) #3 ", " Bull B P:0.50 #3 ", " Bull B #3 "}, 0},
        {3, 'B', 0, 0, 0, 0, 0, {}, 0},
    };
    for (const Case& c : cases) {
        dc_.Clear();
        fmRect label{};
        EXPECT_EQ(fmGraphPaintOrders(&g_.graph, &dc_, 0, 0, 400, 200, 0, 0, 2, 1.0, 1, 0, 0, 2, c.side, 2,
                                     &label, 3, c.kind, c.stop, c.upperTrigger, c.upperPrice, c.lowerTrigger,
                                     c.lowerPrice),
                  c.rc);
        std::vector<std::string> labels;
        // Box labels begin with a space while price labels begin with a bracket, so the first
        // character separates them.
        for (const std::string& text : dc_.Texts())
            if (text[0] == ' ')
                labels.push_back(text);
        EXPECT_EQ(labels, c.labels) << c.kind << c.side;
    }
    // Prices below 1 keep their price label.
    dc_.Clear();
    fmRect label{};
    fmGraphPaintOrders(&g_.graph, &dc_, 0, 0, 400, 200, 0, 0, 2, 0.5, 1, 0, 0, 2, 'B', 2, &label, 3, 0, 0, 0,
                       0, 0, 0);
    EXPECT_NE(dc_.FindText("(2)0.50"), nullptr);
}

TEST_F(Markers, TradeMarkSizeAndLetter)
{
    TestBars bars(30);
    bars.Set(10, 1, 100, 150, 50, 120);
    fmTradeMark mark{0, 10, 0, 1, 0};
    struct Case {
        int32_t spacing;
        int32_t box;
        int32_t pixelHeight;
    };
    // The box follows the bar spacing but not in proportion: 4 gives 2 px, 9 gives 9 px and 20
    // gives 16 px.
    for (const Case& c : {Case{4, 2, 1}, Case{20, 16, 12}, Case{9, 9, 5}}) {
        dc_.Clear();
        fmGraphPaintTradeMark(&dc_, 0, 0, 400, 200, 0, 0, 200, 0, c.spacing, 10, &mark, &bars.bars);
        ASSERT_EQ(dc_.Calls().size(), 2u);
        const SurfCall& box = dc_.Calls()[0];
        EXPECT_EQ(box.points[1].y - box.points[0].y, c.box) << c.spacing;
        // Y(50) is 149, so the box starts at row 153.
        EXPECT_EQ(box.points[0].y, Y(50) + 4) << "a buy sits below the low";
        EXPECT_EQ(dc_.Calls()[1].text, "B");
        EXPECT_EQ(dc_.Calls()[1].font.pixelHeight, c.pixelHeight) << c.spacing;
    }
    // Adding a sell to the buy changes the letter to T and moves the box above the high: Y(150) is
    // 50, so its top is 50 - 16 - 3 = 31.
    mark.sellCount = 1;
    dc_.Clear();
    fmGraphPaintTradeMark(&dc_, 0, 0, 400, 200, 0, 0, 200, 0, 20, 10, &mark, &bars.bars);
    EXPECT_EQ(dc_.Calls()[0].points[0].y, Y(150) - 16 - 3);
    EXPECT_EQ(dc_.Calls()[0].brush.color, 0x0084FF);
    EXPECT_EQ(dc_.Calls()[1].text, "T");
}

TEST_F(Markers, TextsShowThirtyCharacters)
{
    const std::string forty(40, 'n');
    fmGraphPaintText(&dc_, 0, 0, 400, 200, 0, 0, 200, 0, 10, 100, 3, forty.c_str(), 0);
    ASSERT_EQ(dc_.Calls().size(), 1u);
    EXPECT_EQ(dc_.Calls()[0].text, std::string(30, 'n'));
    // Bar 3 at 10 px a bar accounts for the 30.
    EXPECT_EQ(dc_.Calls()[0].points[0].x, 1 + 30 + 4);
    EXPECT_EQ(dc_.Calls()[0].points[0].y, Y(100));
    EXPECT_EQ(dc_.Calls()[0].color, 0x7B7A00);
}

TEST_F(Markers, CandleMarksSitAtOneHeightAboveTheLowestLow)
{
    TestBars bars(100);
    bars.FillWave(kJan2nd2024, 1);
    fmGraph& g = g_.graph;
    ASSERT_EQ(fmGraphChartAdd(&g, 0, -1, 0, 0, 0, 80, 120, 0, &bars.bars.date, &bars.bars, fmStyleCandle, 1,
                              2, 3, 1, 0, 0),
              0);
    // The value 999 lies far outside the scale of 80 to 120; the marks must still show, since
    // their height comes from the visible bars.
    for (double bar : {20.0, 55.0, 90.0})
        ASSERT_EQ(fmGraphMarkAdd(&g, 0, -1, 0, 0, bar, 999), 0);
    g.tradeButtons = 1;
    g.buttonQty = 10;
    fmGraphPaint(&g, &dc_);
    double lo = 1e9, hi = -1e9;
    // Painting can raise lastBar past the data to fill the plot, so the loop stops at the last of
    // the 100 bars.
    for (int32_t i = g.firstBar; i <= std::min(g.lastBar, 99); ++i) {
        lo = std::min(lo, bars.bars.low.data[i]);
        hi = std::max(hi, bars.bars.high.data[i]);
    }
    const fmSubwin& sub = g_.Sub(0);
    const int32_t level = fmGraphValueToY(lo + 0.1 * (hi - lo), sub.rcSub.top, sub.rcSub.bottom, 0, 80, 120);
    int32_t triangles = 0;
    // The fill colour singles out the mark triangles from other polygons. Point 0 is the tip at
    // the common level and point 1 lies 10 px below it.
    for (const SurfCall& c : dc_.Calls())
        if (c.op == SurfCall::kPolygon && c.brush.color == 0x00D7FF) {
            ++triangles;
            EXPECT_EQ(c.points[0].y, level);
            EXPECT_EQ(c.points[1].y, level + 10);
        }
    EXPECT_EQ(triangles, 3);
    EXPECT_TRUE(SameRect(g.rcBuyButton, {sub.rcSub.right - 200, sub.rcSub.bottom - 40, sub.rcSub.right - 155,
                                         sub.rcSub.bottom - 15}));
    EXPECT_NE(dc_.FindText("B(10)"), nullptr);
}

} // namespace
