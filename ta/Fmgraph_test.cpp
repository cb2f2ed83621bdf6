/*
 * Checks the graph's record keeping on in-memory bars: sub-windows and the charts, lines, shapes,
 * texts, marks and order records in them, followed by the rounding, string and font helpers. A
 * record test usually adds items with index -1, which appends, then reads the stored records back
 * through Sub() and compares them with the arguments. Return code 0 means accepted and -1 refused.
 * Records refer to one another by index, so the removal tests also check that such references are
 * renumbered. The helper tests need no graph.
 */
#include "ta/Fmgraph.h"
#include "ta/Graphfixture.h"

#include <gtest/gtest.h>

#include <cstring>

using qm::testing::TestArray;
using qm::testing::TestBars;
using qm::testing::TestGraph;

namespace {

// The test framework builds a new fixture object for each test, so records added by one test are
// not there in the next and the counts can be checked as absolute numbers.
class GraphRecords : public ::testing::Test {
  protected:
    // Bars and series have the same length, 500, so the newest bar is index 499; the test of the
    // opening view relies on that.
    GraphRecords() : bars_(500), series_(500) { bars_.FillWave(45000, 1); }

    // scaleChart is the index of the chart whose scale draws this one. With the default 0, the
    // first chart owns its scale and later ones are drawn on it; a chart passing its own index
    // gets its own.
    int32_t AddChart(int32_t subwin, int32_t index, int32_t style = fmStyleCandle, int32_t scaleChart = 0)
    {
        return fmGraphChartAdd(&g_.graph, subwin, index, 0, 1, 1, 0, 0, scaleChart, &series_.array,
                               &bars_.bars, style, 1, 2, 3, 1, 0, 0);
    }
    fmSubwin& Sub(int32_t i) { return g_.Sub(i); }

    TestGraph g_;
    TestBars bars_;
    TestArray series_;
};

TEST_F(GraphRecords, InitSetsTheDefaults)
{
    fmGraph g;
    // Filling the record with 0x5A first means that a zero or null found later was written by
    // fmGraphInit and was not there by luck.
    std::memset(&g, 0x5A, sizeof g);
    fmGraphInit(&g);
    EXPECT_EQ(g.initialised, 1);
    EXPECT_EQ(g.barSpacing, 4);
    EXPECT_EQ(g.axisFlags, 2);
    EXPECT_EQ(g.valueDigits, 6);
    EXPECT_STREQ(g.valueFont.name, "Arial");
    EXPECT_FLOAT_EQ(g.valueFont.size, 8.0f);
    EXPECT_EQ(g.vGridStyle, 2);
    EXPECT_EQ(g.subwins, nullptr);
    EXPECT_EQ(g.candleMode, 1);
    EXPECT_EQ(g.tradeMarks, 1);
    EXPECT_EQ(g.buyText[0], '\0');
}

TEST_F(GraphRecords, SubwinAddCreatesEveryMissingSubwinCopyingTheOneBefore)
{
    g_.graph.backColor = 0x123456;
    ASSERT_EQ(fmGraphSubwinAdd(&g_.graph, 2), 0);
    ASSERT_EQ(g_.graph.subwinCount, 3);
    // Room grows ahead of the count: three records sit in a block of four.
    EXPECT_EQ(g_.graph.subwinCapacity, 4);
    EXPECT_EQ(Sub(0).heightWeight, 100);
    EXPECT_EQ(Sub(0).backColor, 0x123456);
    EXPECT_EQ(Sub(0).rightGridColor, fmSysGrayText);
    EXPECT_EQ(Sub(0).leftGridStyle, 2);
    Sub(1).heightWeight = 0; // not copied back: sub-window 2 was made from the first
    for (int32_t i : {1, 2}) {
        EXPECT_EQ(Sub(i).backColor, 0x123456);
        EXPECT_EQ(Sub(i).rightGridWidth, 1);
    }
    EXPECT_EQ(Sub(2).heightWeight, 100);
    // Asking for an index that already exists succeeds and leaves the count at 3.
    EXPECT_EQ(fmGraphSubwinAdd(&g_.graph, 1), 0);
    EXPECT_EQ(g_.graph.subwinCount, 3);
}

// Order takes the old index and the new one, and the records between them close up. From w0 w1 w2
// w3, moving 0 to 2 gives w1 w2 w0 w3; moving 3 to 0 then gives w3 w1 w2 w0; removing index 1
// leaves w3 w2 w0.
TEST_F(GraphRecords, SubwinRemoveAndOrderMoveWholeRecords)
{
    ASSERT_EQ(fmGraphSubwinAdd(&g_.graph, 3), 0);
    for (int32_t i = 0; i < 4; ++i)
        std::snprintf(Sub(i).title, sizeof Sub(i).title, "w%d", i);
    // Gives w1 a chart, so that a record owning an item block takes part in the moves. It is also
    // the one at index 1 when the removal comes.
    ASSERT_EQ(AddChart(1, -1), 0);
    ASSERT_EQ(fmGraphSubwinOrder(&g_.graph, 0, 2), 0);
    EXPECT_STREQ(Sub(0).title, "w1");
    EXPECT_STREQ(Sub(1).title, "w2");
    EXPECT_STREQ(Sub(2).title, "w0");
    ASSERT_EQ(fmGraphSubwinOrder(&g_.graph, 3, 0), 0);
    EXPECT_STREQ(Sub(0).title, "w3");
    EXPECT_STREQ(Sub(1).title, "w1");
    // The target must be an existing index: with four sub-windows, 4 is one past the end.
    EXPECT_EQ(fmGraphSubwinOrder(&g_.graph, 0, 4), -1);
    ASSERT_EQ(fmGraphSubwinRemove(&g_.graph, 1), 0);
    EXPECT_EQ(g_.graph.subwinCount, 3);
    EXPECT_STREQ(Sub(1).title, "w2");
    EXPECT_EQ(Sub(3).charts.items, nullptr); // the freed last slot is zeroed
    EXPECT_EQ(fmGraphSubwinRemove(&g_.graph, 3), -1);
    fmGraph empty{};
    EXPECT_EQ(fmGraphSubwinRemove(&empty, 0), -1);
    EXPECT_EQ(fmGraphSubwinOrder(&empty, 0, 0), -1);
}

TEST_F(GraphRecords, ChartAddAppendsReplacesAndRefusesGaps)
{
    ASSERT_EQ(AddChart(0, -1), 0);
    ASSERT_EQ(AddChart(0, -1), 0);
    // With two charts the next free index is 2; index 3 would leave a hole and is refused. Index 0
    // below replaces in place, and index 2 appends just as -1 does.
    EXPECT_EQ(AddChart(0, 3), -1);
    EXPECT_EQ(Sub(0).charts.count, 2);
    EXPECT_EQ(AddChart(0, 0, fmStyleLine), 0);
    EXPECT_EQ(Sub(0).charts.count, 2);
    EXPECT_EQ(Sub(0).charts.items[0].style, fmStyleLine);
    EXPECT_EQ(AddChart(0, 2), 0);
    EXPECT_EQ(Sub(0).charts.count, 3);
    EXPECT_EQ(AddChart(-1, -1), 0); // a new sub-window
    EXPECT_EQ(g_.graph.subwinCount, 2);
}

TEST_F(GraphRecords, ChartAddNeedsData)
{
    TestArray none(0);
    // Leaves an array without values, which the cases below combine with bars that have dates and
    // bars that have none.
    fmFreeArray(&none.array);
    fmBars noBars{};
    struct Case {
        const char* name;
        const fmArray* series;
        const fmBars* bars;
        int32_t style;
        int32_t rc;
    };
    // The rows run in order against one graph, and the last one must stay last: the check after
    // the loop takes the newest chart to be the one it added.
    const Case cases[] = {
        {"null series pointer", nullptr, &bars_.bars, fmStyleLine, -1},
        {"null bars pointer", &series_.array, nullptr, fmStyleLine, -1},
        {"neither values nor dates", &none.array, &noBars, fmStyleLine, -1},
        {"signals need values", &none.array, &bars_.bars, fmStyleSignal, -1},
        {"candles need dates", &series_.array, &noBars, fmStyleCandle, -1},
        {"a line of values needs no bars", &series_.array, &noBars, fmStyleLine, 0},
        {"a line without values draws the closes", &none.array, &bars_.bars, fmStyleLine, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            fmGraphChartAdd(&g_.graph, 0, -1, 0, 1, 1, 0, 0, 0, c.series, c.bars, c.style, 0, 0, 0, 1, 0, 0),
            c.rc)
            << c.name;
    }
    const fmChart& closes = Sub(0).charts.items[Sub(0).charts.count - 1];
    // Equal pointers show that the chart refers to the bars' own closes and holds no copy, so the
    // bars must outlive its use.
    EXPECT_EQ(closes.series.data, bars_.bars.close.data);
}

TEST_F(GraphRecords, ChartAddClampsTheSeriesAndOpensOnTheNewestBars)
{
    // 900 lies beyond the 500 values, so it is cut to 500, one past the last index: no value
    // counts as valid.
    series_.array.firstValid = 900;
    ASSERT_EQ(AddChart(0, -1, fmStyleLine), 0);
    EXPECT_EQ(Sub(0).charts.items[0].series.firstValid, 500);
    EXPECT_EQ(g_.graph.lastBar, 499);
    g_.graph.firstBar = 100; // scrolled: a later add leaves the view alone
    ASSERT_EQ(AddChart(0, -1, fmStyleLine), 0);
    EXPECT_EQ(g_.graph.lastBar, 499);
}

// Chart 2 inherits the scale when chart 0 goes, and the indices above the gap drop by one: chart 1
// becomes 0 and the heir becomes 1. The heir now names itself as scale owner, lines of chart 0
// move to 1, the line of chart 1 to 0, the text of chart 2 to 1, and the two axis indices follow
// in the same way.
TEST_F(GraphRecords, ChartRemoveWithAnHeirKeepsTheObjectsOnItsScale)
{
    ASSERT_EQ(AddChart(0, -1, fmStyleCandle, 0), 0); // 0 owns its scale
    ASSERT_EQ(AddChart(0, -1, fmStyleLine, 1), 0);   // 1 owns its scale
    ASSERT_EQ(AddChart(0, -1, fmStyleLine, 0), 0);   // 2 drawn on chart 0's scale
    // Set on chart 0 alone, so finding the flag on the heir later proves that it was handed over
    // with the scale.
    Sub(0).charts.items[0].scaleFlags = fmScaleLog;
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_EQ(fmGraphLineAdd(&g_.graph, 0, -1, 0, 100 + i, 0, 1, 0, 0, 0), 0);
    ASSERT_EQ(fmGraphLineAdd(&g_.graph, 0, -1, 1, 50, 0, 1, 0, 0, 0), 0);
    ASSERT_EQ(fmGraphTextAdd(&g_.graph, 0, -1, 2, 0, 5, 5, "t", 0), 0);
    Sub(0).rightAxisChart = 0;
    Sub(0).leftAxisChart = 1;
    ASSERT_EQ(fmGraphChartRemove(&g_.graph, 0, 0), 0);
    ASSERT_EQ(Sub(0).charts.count, 2);
    const fmChart& heir = Sub(0).charts.items[1]; // was chart 2
    EXPECT_EQ(heir.scaleChart, 1);
    EXPECT_EQ(heir.scaleFlags, fmScaleLog);
    ASSERT_EQ(Sub(0).lines.count, 4);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Sub(0).lines.items[i].chart, 1) << i;
    EXPECT_EQ(Sub(0).lines.items[3].chart, 0);
    EXPECT_EQ(Sub(0).texts.items[0].chart, 1);
    EXPECT_EQ(Sub(0).rightAxisChart, 1);
    EXPECT_EQ(Sub(0).leftAxisChart, 0);
}

TEST_F(GraphRecords, ChartRemoveOfTheOnlyChartRemovesItsLinesAndShapes)
{
    ASSERT_EQ(AddChart(0, -1), 0);
    ASSERT_EQ(fmGraphLineAdd(&g_.graph, 0, -1, 0, 100, 0, 1, 0, 0, 0), 0);
    ASSERT_EQ(fmGraphShapeAdd(&g_.graph, 0, -1, 0, 1, 1, 1, 2, 2, 0, 1, 0, 0, 0, 0), 0);
    Sub(0).rightAxisChart = Sub(0).leftAxisChart = 0;
    // For a removal, -1 means the last record. No other chart is left to take over the scale, so
    // the lines and shapes tied to it go too, while the axis indices rest at 0.
    ASSERT_EQ(fmGraphChartRemove(&g_.graph, 0, -1), 0);
    EXPECT_EQ(Sub(0).charts.count, 0);
    EXPECT_EQ(Sub(0).lines.count, 0);
    EXPECT_EQ(Sub(0).shapes.count, 0);
    EXPECT_EQ(Sub(0).rightAxisChart, 0);
    EXPECT_EQ(fmGraphChartRemove(&g_.graph, 0, 0), -1);
}

TEST_F(GraphRecords, ItemAddsAndRemoves)
{
    // The corners are passed right to left, 50 before 10. They are stored with the smaller x
    // first, and each y travels with its x.
    ASSERT_EQ(fmGraphShapeAdd(&g_.graph, 0, -1, 0, 2, 50, 1.5, 10, 2.5, 0, 1, 0, 0, 7, 8), 0);
    const fmShape& shape = Sub(0).shapes.items[0];
    EXPECT_EQ(shape.x1, 10);
    EXPECT_EQ(shape.y1, 2.5);
    EXPECT_EQ(shape.x2, 50);
    EXPECT_EQ(shape.y2, 1.5);
    const std::string long300(300, 'x');
    // Bar and value are cut toward zero: 12.9 becomes 12 and -3.7 becomes -3, where rounding down
    // would give -4. The 300 characters are cut to 255.
    ASSERT_EQ(fmGraphTextAdd(&g_.graph, 0, -1, 0, 0xFF, 12.9, -3.7, long300.c_str(), 1), 0);
    EXPECT_EQ(Sub(0).texts.items[0].bar, 12);
    EXPECT_EQ(Sub(0).texts.items[0].value, -3);
    EXPECT_EQ(std::strlen(Sub(0).texts.items[0].text), 255u);
    EXPECT_EQ(fmGraphMarkAdd(&g_.graph, 0, 5, 0, 0, 1, 1), -1);
    ASSERT_EQ(fmGraphMarkAdd(&g_.graph, 0, -1, 0, 0, 3.9, 4.2), 0);
    EXPECT_EQ(Sub(0).marks.items[0].bar, 3);
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_EQ(fmGraphLineAdd(&g_.graph, 0, -1, 0, i, 0, 1, 0, 0, 0), 0);
    EXPECT_EQ(Sub(0).lines.capacity, 4);
    // Later records shift down by one, so the values 0, 1, 2 become 1, 2.
    ASSERT_EQ(fmGraphLineRemove(&g_.graph, 0, 0), 0);
    ASSERT_EQ(Sub(0).lines.count, 2);
    EXPECT_EQ(Sub(0).lines.items[0].value, 1);
    EXPECT_EQ(Sub(0).lines.items[2].value, 2); // the vacated slot keeps its contents
    ASSERT_EQ(fmGraphLineRemove(&g_.graph, 0, -1), 0);
    EXPECT_EQ(Sub(0).lines.count, 1);
    EXPECT_EQ(fmGraphLineRemove(&g_.graph, 0, 1), -1);
    EXPECT_EQ(fmGraphLineRemove(&g_.graph, 3, 0), -1);
}

// Marks on the same whole bar share one record: 120.7 is cut to 120 and meets the two later marks
// at 120, while 121 gets its own. Buys and sells are counted apart.
TEST_F(GraphRecords, TradeMarksAccumulatePerBar)
{
    ASSERT_EQ(fmGraphTradeMarkAdd(&g_.graph, 0, -1, 0, 0, 120.7, 99, 1, 2), 0);
    ASSERT_EQ(fmGraphTradeMarkAdd(&g_.graph, 0, -1, 0, 0, 121, 98, 2, 3), 0);
    ASSERT_EQ(fmGraphTradeMarkAdd(&g_.graph, 0, -1, 0, 0, 120, 97, 2, 1), 0);
    // Side 7 is neither buy nor sell: the counts stay at 2 and 1, yet the value still moves to 96,
    // the latest one given.
    ASSERT_EQ(fmGraphTradeMarkAdd(&g_.graph, 0, -1, 0, 0, 120, 96, 7, 5), 0);
    ASSERT_EQ(Sub(0).tradeMarks.count, 2);
    const fmTradeMark& mark = Sub(0).tradeMarks.items[0];
    EXPECT_EQ(mark.bar, 120);
    EXPECT_EQ(mark.value, 96);
    EXPECT_EQ(mark.buyCount, 2);
    EXPECT_EQ(mark.sellCount, 1);
}

TEST_F(GraphRecords, OrderLineAddResetsKindAndStateButKeepsQty)
{
    ASSERT_EQ(fmGraphOrderLineAdd(&g_.graph, 0, -1, 0, 10.5, 0xFF, 1, 0, 0, 3, 'B', 11, 22), 0);
    // The reference stays usable across the second call because index 0 replaces the record in
    // place.
    fmOrderLine& line = Sub(0).orderLines.items[0];
    line.kind = 1;
    line.state = 6;
    line.qty = 5;
    ASSERT_EQ(fmGraphOrderLineAdd(&g_.graph, 0, 0, 0, 11.0, 0xFF, 1, 0, 0, 4, 'S', 12, 23), 0);
    EXPECT_EQ(line.kind, 0);
    EXPECT_EQ(line.state, 0);
    EXPECT_EQ(line.qty, 5);
    EXPECT_EQ(line.side, 'S');
    EXPECT_EQ(line.orderKey, 23);
}

// The list holds a single order. A call with the same key updates that record, and a call with
// another key takes its place, even though the index passed is -1.
TEST_F(GraphRecords, OrderDetailsShowOneOrder)
{
    auto add = [&](int32_t key, double price, int32_t updateCode, int32_t selected) {
        return fmGraphOrderAdd(&g_.graph, 0, -1, 0, price, 1, 1, 0, selected, 2, 'B', 3, key, 0, 0, 0, 0, 0,
                               0, 0, updateCode, 0);
    };
    ASSERT_EQ(add(7, 100, 0, 0), 0);
    ASSERT_EQ(add(7, 101, 0, 0), 0);
    EXPECT_EQ(Sub(0).orderDetails.count, 1);
    Sub(0).orderDetails.items[0].selected = 1;
    // Passes price 150 and selected 0, but with this code the record keeps 101 and its selection.
    ASSERT_EQ(add(7, 150, 5, 0), 0);
    EXPECT_EQ(Sub(0).orderDetails.items[0].price, 101); // update code 5 keeps the price
    EXPECT_EQ(Sub(0).orderDetails.items[0].updateCode, 5);
    EXPECT_EQ(Sub(0).orderDetails.items[0].selected, 1);
    // A new key starts a fresh record: code 4 is passed, yet 0 is stored.
    ASSERT_EQ(add(8, 90, 4, 1), 0);
    ASSERT_EQ(Sub(0).orderDetails.count, 1);
    EXPECT_EQ(Sub(0).orderDetails.items[0].orderKey, 8);
    EXPECT_EQ(Sub(0).orderDetails.items[0].updateCode, 0);
    EXPECT_EQ(Sub(0).orderDetails.items[0].selected, 1);
}

TEST_F(GraphRecords, RecordCopies)
{
    fmLine line;
    // Garbage in the target shows that a failed read clears the caller's record instead of leaving
    // it untouched.
    std::memset(&line, 0x7F, sizeof line);
    EXPECT_EQ(fmGraphGetLine(&g_.graph, &line, 0, -1), -1);
    fmLine zero{};
    EXPECT_EQ(std::memcmp(&line, &zero, sizeof line), 0);
    ASSERT_EQ(fmGraphLineAdd(&g_.graph, 0, -1, 0, 1, 0, 1, 0, 0, 0), 0);
    ASSERT_EQ(fmGraphLineAdd(&g_.graph, 0, -1, 0, 2, 0, 1, 0, 0, 0), 0);
    ASSERT_EQ(fmGraphGetLine(&g_.graph, &line, 0, -1), 0);
    EXPECT_EQ(line.value, 2);
    EXPECT_EQ(fmGraphGetLine(&g_.graph, &line, 0, -2), -1);
    line.value = 9;
    ASSERT_EQ(fmGraphSetLine(&g_.graph, &line, 0, 0), 0);
    EXPECT_EQ(Sub(0).lines.items[0].value, 9);
    // Unlike an add, a set does not append: with two lines, index 2 is refused.
    EXPECT_EQ(fmGraphSetLine(&g_.graph, &line, 0, 2), -1);
    ASSERT_EQ(AddChart(0, -1), 0);
    fmChart chart;
    ASSERT_EQ(fmGraphSubwinGetChart(&Sub(0), &chart, 0), 0);
    chart.color1 = 0x42;
    ASSERT_EQ(fmGraphSetChart(&g_.graph, &chart, 0, -1), 0);
    EXPECT_EQ(Sub(0).charts.items[0].color1, 0x42);
    fmSubwin sub;
    ASSERT_EQ(fmGraphGetSubwin(&g_.graph, &sub, 0), 0);
    // The copy shares the item block with the graph's record, so changing an item through one
    // shows in the other.
    EXPECT_EQ(sub.charts.items, Sub(0).charts.items);
    EXPECT_EQ(fmGraphGetSubwin(&g_.graph, &sub, 1), -1);
    EXPECT_EQ(sub.charts.items, nullptr);
}

TEST(GraphUtilities, RoundToStepKeepsPricesOnTheGrid)
{
    struct Case {
        double value;
        int32_t decimals, step;
        double expected;
    };
    // The value is taken to whole units, then aligned down to the step: 10.13 is 1013 units, step
    // 5 gives 1010, hence 10.10.
    const Case cases[] = {
        {10.12, 2, 1, 10.12},   // 1011.999... units: rounding keeps it on the grid
        {0.29, 2, 1, 0.29},     // 28.999...
        {10.13, 2, 5, 10.10},   // aligned down to the step
        {10.15, 2, 5, 10.15},   //
        {1234, 0, 10, 1230},    //
        {10.123, 2, 0, 10.123}, // no step: unchanged
        {-0.57, 2, 1, -0.57},   //
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(fmRoundToStep(c.value, c.decimals, c.step), c.expected) << c.value;
    // Painted over and over, a price stays where it is.
    double price = 10.12;
    for (int i = 0; i < 100; ++i)
        price = fmRoundToStep(price, 2, 1);
    EXPECT_DOUBLE_EQ(price, 10.12);
}

TEST(GraphUtilities, Pow10)
{
    EXPECT_EQ(fmPow10(0), 1.0);
    EXPECT_EQ(fmPow10(10), 1e10);
    EXPECT_EQ(fmPow10(-3), 1e-3);
    // From here on the comparison allows a few units in the last place; the smaller powers above
    // must match exactly.
    EXPECT_DOUBLE_EQ(fmPow10(12), 1e12);
    EXPECT_DOUBLE_EQ(fmPow10(-12), 1e-12);
}

TEST(GraphUtilities, StringHelpers)
{
    EXPECT_EQ(fmStrCountChar("a,b,,c", ','), 3);
    // The comma stands twice in the set and is counted twice: two for the comma and one for the
    // semicolon.
    EXPECT_EQ(fmStrCountChars("a,b;c", ",;,"), 3);
    char text[32] = "  ab c  ";
    EXPECT_STREQ(fmStrTrim(text), "ab c");
    char target[32];
    EXPECT_EQ(fmStrCopyUntil(target, "key=value", '='), 3);
    EXPECT_STREQ(target, "key");
    EXPECT_EQ(fmStrFindNth("a/b/c", '/', 2), 3);
    // Asking for more separators than there are gives 4, the index of the last character, not -1;
    // a count of 0 gives -1.
    EXPECT_EQ(fmStrFindNth("a/b/c", '/', 5), 4);
    EXPECT_EQ(fmStrFindNth("a/b/c", '/', 0), -1);
    // The limit applies before the trim: five characters are taken, then the two trailing blanks
    // go.
    EXPECT_STREQ(fmStrCopyTrim(target, "abc   def", 5), "abc");
    char path[16];
    // The joined path has 16 characters and needs a 17th byte for the terminator, so in 16 bytes
    // the final t is lost. Blanks and tabs around both parts are dropped first.
    EXPECT_STREQ(fmStrJoinPath(" C:\\data \t", "  file.txt ", path, sizeof path), "C:\\data\\file.tx");
    // No backslash is put in after a colon.
    EXPECT_STREQ(fmStrJoinPath("C:", "f", path, sizeof path), "C:f");
}

TEST(GraphUtilities, FontHeightFollowsTheResolution)
{
    fmFont font{};
    // The trailing blanks must not reach the face name.
    std::snprintf(font.name, sizeof font.name, "%s", "Arial   ");
    font.size = 8.0f;
    font.bold = 1;
    qm::SurfFont f = fmGraphCreateFont(&font, 96);
    EXPECT_EQ(f.face, "Arial");
    EXPECT_EQ(f.pixelHeight, 11); // 800 x 96 / 7200 = 10.67
    EXPECT_TRUE(f.bold);
    font.size = 9.0f;
    EXPECT_EQ(fmGraphCreateFont(&font, 96).pixelHeight, 12);
    EXPECT_EQ(fmGraphCreateFont(&font, 192).pixelHeight, 24);
}

} // namespace
