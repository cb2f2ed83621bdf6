// The classic chart's mouse and drawing tools driven by synthetic mouse
// events over a painted chart of the model answer's bars.
#include "charts/Classictools.h"

#include "charts/Classicchartkit.h"
#include "ta/Recsurface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture that drives the tools without a window. Members are built in declaration order, which
// matters: chart takes the port's record, and tools holds a reference to chart, so each has to
// stand before its user. The model answer gives 30 bars, numbered 0 to 29, and the tests count on
// that where they go past the last bar or cut to the one before it.
class ClassicTools : public ::testing::Test {
  protected:
    // Only edit, ask and message are given; the remaining view callbacks are empty std::functions,
    // and calling one of those would throw. Every question put through ask gets a yes, so no test
    // can be stopped by a confirmation.
    ClassicTools()
        : chart(std::make_unique<RecordingClassicPort>(port), TClassicChartView{}),
          tools(chart, TClassicToolsView{
                           .edit = [this](TClassicEdit mode) { edits.push_back(mode); },
                           .ask = [](const std::string&) { return true; },
                           .message = [this](const std::string& text) { messages.push_back(text); },
                       })
    {
        // SetProduct has to come first: the newest callback in port.done is then fed the bars by
        // hand, as if the answer had arrived. Size and painting follow, so that pixel positions
        // can be worked out for loaded data.
        chart.SetProduct("HSIZ6");
        port.done.back()(ModelAnswer(30));
        chart.Resize(800, 500);
        Paint();
    }
    // The recorded drawing is dropped; only what painting leaves behind in the chart counts. Tests
    // paint again after drawing and before they press on a drawn object.
    void Paint()
    {
        qm::RecordingSurface surface(800, 500);
        chart.Paint(surface);
    }
    // The pixel of a bar and value in a sub-window.
    TClassicMouse At(int32_t bar, double value, int32_t subwin = 0) const
    {
        // The event keeps right at false, so each point made here is a left-button event. Pixels
        // are whole numbers, so a value read back from one can differ slightly from the value
        // passed in.
        TClassicMouse event;
        fmGraphGetXYpos(&Graph(), subwin, 0, bar, value, &event.x, &event.y);
        return event;
    }
    // One press, one move and one release. With equal points the move still happens, which makes
    // it a click with a move on the spot.
    void Drag(const TClassicMouse& from, const TClassicMouse& to)
    {
        tools.MouseDown(from);
        tools.MouseMove(to);
        tools.MouseUp(to);
    }
    const fmGraph& Graph() const { return chart.Data().graph; }
    int32_t Shapes(int32_t s = 0) const { return Graph().subwins[s].shapes.count; }
    int32_t Lines(int32_t s = 0) const { return Graph().subwins[s].lines.count; }
    const fmShape& Shape(int32_t i, int32_t s = 0) const { return Graph().subwins[s].shapes.items[i]; }
    const fmLine& Line(int32_t i, int32_t s = 0) const { return Graph().subwins[s].lines.items[i]; }
    // Copies the first n tag slots whatever the number of shapes, so asking for one more than
    // there are shows whether the slot behind the last object was cleared to 0. The caller keeps n
    // inside the tag array.
    std::vector<int32_t> ShapeTags(int32_t n, int32_t s = 0) const
    {
        return {chart.Data().shapeTags[s], chart.Data().shapeTags[s] + n};
    }
    std::vector<int32_t> LineTags(int32_t n, int32_t s = 0) const
    {
        return {chart.Data().lineTags[s], chart.Data().lineTags[s] + n};
    }
    // Values away from the candles, inside the price scale.
    double Low() const { return Graph().subwins[0].charts.items[0].minValue + 2; }
    double High() const { return Graph().subwins[0].charts.items[0].maxValue - 2; }

    PortRecord port;
    TClassicChart chart;
    std::vector<TClassicEdit> edits;
    std::vector<std::string> messages;
    TClassicTools tools;
};

TEST_F(ClassicTools, APressAndReleaseOnOnePointLeavesNothingButAHorizontalLine)
{
    struct Case {
        int32_t tool;
        int32_t shapes;
        int32_t lines;
    };
    const Case cases[] = {{kToolLine, 0, 1},    {kToolRect, 0, 1},      {kToolEllipse, 0, 1},
                          {kToolBeeline, 0, 1}, {kToolFibonacci, 0, 1}, {kToolGannFan, 0, 1},
                          {kToolRuler, 0, 1},   {kToolHorLine, 0, 2}};
    for (const Case& c : cases) {
        tools.ToolButtonClick(c.tool);
        const TClassicMouse point = At(10, Low());
        Drag(point, point);
        EXPECT_EQ(Shapes(), c.shapes) << "tool " << c.tool;
        EXPECT_EQ(Lines(), c.lines) << "tool " << c.tool;
        EXPECT_EQ(ShapeTags(1), std::vector<int32_t>{0}) << "tool " << c.tool;
        tools.EraseAll();
    }
    // After the last EraseAll the ticker line still holds slot 0, and the horizontal line's slot
    // is empty again.
    EXPECT_EQ(LineTags(2), (std::vector<int32_t>{kTagTicker, 0}));
}

TEST_F(ClassicTools, EachToolDrawsItsObjectsWithTheirTagsAndColours)
{
    struct Case {
        int32_t tool;
        int32_t shapes;
        int32_t lines;
        int32_t tag;
        bool selectAfter;
    };
    // The lines column counts on top of the ticker line: a Fibonacci drawing has one diagonal and
    // nine levels, so the graph then holds ten lines. The ruler leaves no object, hence its unused
    // tag. The last column is false for the tools that do not hand over to the select tool after
    // one drawing.
    const Case cases[] = {
        {kToolLine, 1, 0, kTagPlain, true},
        {kToolRect, 1, 0, kTagPlain, true},
        {kToolEllipse, 1, 0, kTagPlain, true},
        {kToolBeeline, 1, 0, kTagBeeline, true},
        {kToolHorLine, 0, 1, kTagPlain, true},
        {kToolFibonacci, 1, 9, kTagFibonacci, false},
        {kToolGannFan, 10, 0, kTagGannFan, false},
        {kToolTimeZones, 7, 0, kTagTimeZones, true},
        {kToolRuler, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        tools.ToolButtonClick(c.tool);
        Drag(At(5, Low()), At(12, High()));
        EXPECT_EQ(Shapes(), c.shapes) << "tool " << c.tool;
        EXPECT_EQ(Lines(), 1 + c.lines) << "tool " << c.tool;
        if (c.shapes) {
            EXPECT_EQ(ShapeTags(1)[0], c.tag) << "tool " << c.tool;
        }
        if (c.lines) {
            EXPECT_EQ(LineTags(2)[1], c.tag) << "tool " << c.tool;
        }
        EXPECT_EQ(tools.SelectToolOn, c.selectAfter) << "tool " << c.tool;
        tools.EraseAll();
        // Clears the tool, so that SelectToolOn in the next pass is not left over from this one.
        tools.SelectTool(kToolNone);
    }
    tools.ToolButtonClick(kToolRect);
    Drag(At(5, Low()), At(12, High()));
    EXPECT_EQ(Shape(0).color, kDrawNewColor);
    EXPECT_EQ(Shape(0).kind, 2);
    EXPECT_EQ(Shape(0).x1, 5);
    EXPECT_EQ(Shape(0).x2, 12);
    EXPECT_TRUE(tools.Eraser2Enabled);

    tools.ToolButtonClick(kToolBeeline);
    Drag(At(5, Low()), At(5, High()));
    EXPECT_EQ(Shape(1).x1, 5) << "released on its own bar the beeline stands upright";
    EXPECT_EQ(Shape(1).y2, 0);
    // An upright beeline is stored from twice the scale's maximum down to 0; with a maximum of
    // 20000 it runs from 40000 to 0 and so passes the top of the visible scale.
    EXPECT_EQ(Shape(1).y1, 2 * Graph().subwins[0].charts.items[0].maxValue);
}

TEST_F(ClassicTools, AFibonacciGroupIsSelectedByALevelMovedWholeAndDeletedWithItsTags)
{
    tools.ToolButtonClick(kToolHorLine);
    Drag(At(3, Low()), At(3, Low()));
    tools.ToolButtonClick(kToolFibonacci);
    Drag(At(20, Low()), At(28, High()));
    // Index 0 is the ticker line, 1 the horizontal line and 2 to 10 the nine levels; index 6, read
    // below, is the middle level.
    ASSERT_EQ(Lines(), 11);
    ASSERT_EQ(Shapes(), 1);
    EXPECT_EQ(Shape(0).penStyle, qm::kPenNull) << "the diagonal hides once drawn";
    const double top = Line(2).value;
    const double half = Line(6).value;

    tools.ToolButtonClick(kToolSelect);
    Paint();
    // Bar 33 lies right of the last bar, 29, so the press meets the level and no candle.
    const TClassicMouse grab = At(33, half);
    tools.MouseDown(grab);
    EXPECT_EQ(tools.HiFibSubwin, 0);
    for (int i = 2; i < 11; ++i)
        EXPECT_EQ(Line(i).color, kDrawHighlight) << "level " << i;
    TClassicMouse lower = grab;
    // Pixel rows grow downwards, so adding 20 lowers the value.
    lower.y += 20;
    tools.MouseMove(lower);
    tools.MouseUp(lower);
    EXPECT_LT(Line(2).value, top) << "every level moves with the grabbed one";
    EXPECT_LT(Line(6).value, half);
    // The grab keeps the diagonal's first value as a whole number.
    EXPECT_NEAR(Line(2).value - top, Line(6).value - half, 1.0);

    tools.DeleteSelected();
    EXPECT_EQ(Lines(), 2) << "the ticker line and the horizontal line stay";
    EXPECT_EQ(Shapes(), 0);
    // The nine level tags are gone and the slot behind the horizontal line is 0, so tags and lines
    // still match by index.
    EXPECT_EQ(LineTags(3), (std::vector<int32_t>{kTagTicker, kTagPlain, 0}));
    EXPECT_TRUE(tools.Eraser2Enabled) << "the horizontal line is left";
}

TEST_F(ClassicTools, AKeyCombinationReleasedOnItsStartGoesWholeAndOtherwiseStaysTagged)
{
    for (const int32_t kind : {5, 7}) {
        tools.ComboKind = kind;
        tools.SelectTool(kToolCombination);
        Drag(At(10, Low()), At(10, Low()));
        EXPECT_EQ(Shapes(), 0) << "kind " << kind;
        EXPECT_EQ(Lines(), 1) << "kind " << kind;
        EXPECT_EQ(ShapeTags(11), std::vector<int32_t>(11, 0)) << "kind " << kind;
    }
    tools.ComboKind = 7;
    tools.SelectTool(kToolCombination);
    Drag(At(10, Low()), At(20, High()));
    // ComboCount has already moved on when the drawing is finished, so the group just drawn
    // carries the number before it.
    const int32_t tag = kTagCombination + tools.ComboCount - 1;
    EXPECT_EQ(Lines(), 10);
    // One diagonal and ten fan shapes make 11; anything above that must be time zones.
    EXPECT_GT(Shapes(), 11) << "the retracement, the fan and the time zones";
    for (int32_t i = 0; i < Shapes(); ++i)
        EXPECT_EQ(ShapeTags(Shapes())[static_cast<size_t>(i)], tag) << "shape " << i;
    EXPECT_EQ(Shape(Shapes() - 1).color, kDrawComboZoneColor);
}

// Each group adds nine lines to the ticker line: 1 + 5 * 9 = 46. A sixth would make 55, so it is
// refused whole, without even its diagonal.
TEST_F(ClassicTools, ADrawingThatWouldPassFiftyLinesIsRefusedWithAMessage)
{
    for (int i = 0; i < 5; ++i) {
        tools.ToolButtonClick(kToolFibonacci);
        Drag(At(10, Low()), At(20 - i, High()));
    }
    ASSERT_EQ(Lines(), 46);
    EXPECT_TRUE(messages.empty());
    tools.ToolButtonClick(kToolFibonacci);
    Drag(At(10, Low()), At(20, High()));
    EXPECT_EQ(Lines(), 46);
    EXPECT_EQ(Shapes(), 5);
    // Drag still sends the move and the release after the refused press; a single message shows
    // that they do not repeat the warning, and DrawSubwin at -1 that no drawing was left open.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(tools.DrawSubwin, -1);
}

TEST_F(ClassicTools, DeletingAPlainShapeKeepsTheOtherTagsAtTheirObjects)
{
    tools.ToolButtonClick(kToolTimeZones);
    Drag(At(25, Low()), At(25, Low()));
    tools.ToolButtonClick(kToolLine);
    Drag(At(2, Low()), At(8, High()));
    ASSERT_EQ(ShapeTags(5),
              (std::vector<int32_t>{kTagTimeZones, kTagTimeZones, kTagTimeZones, kTagTimeZones, kTagPlain}))
        << "zones at bars 25, 26, 27 and 29";
    ASSERT_TRUE(tools.SelectToolOn) << "the line hands over to the select tool";
    Paint();
    // A vertical segment is hit on its own pixel column, one right of the bar's centre.
    TClassicMouse onZone = At(25, (Low() + High()) / 2);
    ++onZone.x;
    tools.MouseDown(onZone);
    ASSERT_TRUE(tools.ShapeSelected);
    tools.MouseUp(onZone);
    tools.DeleteSelected();
    EXPECT_EQ(Shapes(), 1) << "the whole time-zone group goes";
    // The plain line moves from slot 4 to slot 0 and its tag has to move with it; the end bar 8
    // below proves that it is the same line.
    EXPECT_EQ(ShapeTags(2), (std::vector<int32_t>{kTagPlain, 0}));
    EXPECT_EQ(Shape(0).x2, 8);
}

TEST_F(ClassicTools, TheTickerLineIsSelectedNotMovedAndDeletingItHidesIt)
{
    ASSERT_NE(Line(0).penStyle, qm::kPenNull) << "a load shows the ticker line";
    const double last = Line(0).value;
    Paint();
    tools.ToolButtonClick(kToolSelect);
    const TClassicMouse on = At(33, last);
    tools.MouseDown(on);
    ASSERT_TRUE(tools.LineSelected);
    TClassicMouse below = on;
    below.y += 30;
    tools.MouseMove(below);
    tools.MouseUp(below);
    EXPECT_EQ(Line(0).value, last);
    // A double click carries no position, so it works on what the press before it selected.
    tools.DoubleClick();
    EXPECT_EQ(edits, std::vector<TClassicEdit>{TClassicEdit::TickerLine});
    tools.DeleteSelected();
    EXPECT_EQ(Lines(), 1);
    // Deleting only gives the line a null pen. It keeps index 0 and its tag, so the toggle below
    // can show it again.
    EXPECT_EQ(Line(0).penStyle, qm::kPenNull);
    EXPECT_EQ(LineTags(1), std::vector<int32_t>{kTagTicker});
    tools.ToggleTickerLine();
    EXPECT_EQ(Line(0).value, last) << "shown again at the last close";
}

TEST_F(ClassicTools, ADoubleClickEditsTheLineUnderThePointerNotTheTickerLineBesideIt)
{
    const TClassicMouse ticker = At(33, Line(0).value); // right of the bars
    TClassicMouse beside = ticker;
    beside.y += 4; // within both lines' reach
    tools.ToolButtonClick(kToolHorLine);
    Drag(beside, beside);
    ASSERT_EQ(Lines(), 2);
    Paint();
    ASSERT_TRUE(tools.SelectToolOn) << "a drawn line hands back to the select tool";
    struct Case {
        TClassicMouse at;
        int32_t line;
        TClassicEdit edit;
    };
    // Both lines are in reach of either press. A search that stopped at the first line in reach
    // would return index 0 twice; the two cases together demand the nearer one.
    const Case cases[] = {{beside, 1, TClassicEdit::HorLine}, {ticker, 0, TClassicEdit::TickerLine}};
    for (const Case& c : cases) {
        edits.clear();
        tools.MouseDown(c.at);
        tools.MouseUp(c.at);
        tools.DoubleClick();
        EXPECT_EQ(tools.SelIndex, c.line);
        EXPECT_EQ(edits, std::vector<TClassicEdit>{c.edit}) << "line " << c.line;
    }
}

TEST_F(ClassicTools, ASubwindowBorderDragKeepsBothHeightsAtLeastTenPixels)
{
    const fmSubwin& price = Graph().subwins[0];
    TClassicMouse border{.x = 100, .y = price.rcSub.bottom};
    // Presses on up to four rows from the sub-window's bottom edge until one of them takes hold of
    // the border, so the test does not depend on the exact row.
    for (int dy = 0; dy < 4 && !tools.ResizingSubwin; ++dy) {
        border.y = price.rcSub.bottom + dy;
        tools.MouseDown(border);
    }
    ASSERT_TRUE(tools.ResizingSubwin);
    const int32_t pair = chart.Settings().WinHeight[0] + chart.Settings().WinHeight[1];
    // Row 0 would squeeze the upper window to nothing, and row 2000, far below the 500-pixel
    // picture, the lower one. The sum has to stay fixed: with a pair of 400, neither height may
    // pass 390.
    for (const int32_t y : {0, 2000}) {
        tools.MouseMove({.x = 100, .y = y});
        EXPECT_GE(chart.Settings().WinHeight[0], 10) << "y " << y;
        EXPECT_GE(chart.Settings().WinHeight[1], 10) << "y " << y;
        EXPECT_EQ(chart.Settings().WinHeight[0] + chart.Settings().WinHeight[1], pair);
    }
    tools.MouseUp({.x = 100, .y = 2000});
    EXPECT_FALSE(tools.ResizingSubwin);
}

TEST_F(ClassicTools, TheCrossHairStepsByKeyWithinTheBars)
{
    tools.CrossoverClick();
    ASSERT_TRUE(chart.CrossHair);
    tools.MouseMove(At(0, Low()));
    EXPECT_EQ(tools.CrossBar, 0);
    // The key counts as handled even when there is no bar to step to.
    EXPECT_TRUE(tools.CrossHairKey(37));
    EXPECT_EQ(tools.CrossBar, 0) << "no step left of bar 0";
    EXPECT_TRUE(tools.CrossHairKey(39));
    EXPECT_EQ(tools.CrossBar, 1);
    EXPECT_TRUE(tools.KeyMovedCursor);
    const int32_t value = tools.CrossValue;
    tools.CrossHairKey(38);
    EXPECT_EQ(tools.CrossValue, value + 1);
    // The key steps set KeyMovedCursor, so the first of these equal moves may be taken as the echo
    // of a key; the second brings the cross-hair to bar 29 in either case.
    tools.MouseMove(At(29, Low()));
    tools.MouseMove(At(29, Low()));
    EXPECT_EQ(tools.CrossBar, 29);
    tools.CrossHairKey(39);
    EXPECT_EQ(tools.CrossBar, 29) << "no step past the last bar";
    tools.ToolButtonClick(kToolLine);
    EXPECT_FALSE(chart.CrossHair) << "choosing a tool turns the cross-hair off";
}

TEST_F(ClassicTools, StylesChangeOnlyOtherStylesOfBarsAndScalesOnlyOtherSides)
{
    EXPECT_FALSE(tools.SetChartStyle(chart.Settings().chartstyle)) << "the style shown";
    ASSERT_TRUE(tools.SetChartStyle(fmStyleOHLC));
    EXPECT_EQ(Graph().subwins[0].charts.items[0].style, fmStyleOHLC);
    EXPECT_EQ(chart.Settings().chartstyle, fmStyleOHLC);
    // Only the setting is switched to ticks and the loaded bars stay, so the refusal comes from
    // the setting alone.
    chart.Settings().charttime = 0;
    EXPECT_FALSE(tools.SetChartStyle(fmStyleLine)) << "no styles on ticks";
    EXPECT_EQ(Graph().subwins[0].charts.items[0].style, fmStyleOHLC);

    EXPECT_FALSE(tools.SetScaleSide(Graph().axisFlags));
    ASSERT_TRUE(tools.SetScaleSide(3));
    EXPECT_EQ(Graph().axisFlags, 3);
    EXPECT_EQ(chart.Settings().scalepos, 3);
}

} // namespace

namespace {

// Stands in for the program-wide mouse bar, with a public field so that a test can put the mouse
// on any bar without a mouse event.
class RecordedMouseBar final : public TClassicMouseBar {
  public:
    int32_t Bar() override { return bar; }
    void SetBar(int32_t value) override { bar = value; }
    int32_t bar = 0;
};

TEST_F(ClassicTools, BacktestMarkersStayInOrderAndMoveToTheMouseBar)
{
    RecordedMouseBar mouse;
    // Declared after mouse, so the token is destroyed before the object it was installed for.
    const qm::SeamToken token = ClassicMouseBar.Install(mouse);
    int32_t bar = -1;
    // Sets the mouse bar, then places the marker there; returns the warning, or an empty text on
    // success.
    const auto place = [&](bool start, int32_t at) {
        mouse.bar = at;
        return tools.PlaceBacktestMarker(start, bar);
    };
    // With no start marker yet, there is nothing to compare the end with.
    EXPECT_EQ(place(false, 10), "");
    EXPECT_EQ(bar, 10);
    // Equal bars are refused in both directions: start 10 against end 10 here, and end 6 against
    // start 6 below.
    EXPECT_EQ(place(true, 10), "The StartBar should be in front of the EndBar!");
    EXPECT_EQ(Shapes(), 1) << "a refused start draws nothing";
    EXPECT_EQ(place(true, 4), "");
    EXPECT_EQ(place(true, 6), "");
    ASSERT_EQ(Shapes(), 2) << "the start marker moved";
    // Slots follow the order of drawing, so the end marker is shape 0 and the start marker shape
    // 1. Moving the start from bar 4 to 6 changes both of its x values, which keeps it upright.
    EXPECT_EQ(ShapeTags(2), (std::vector<int32_t>{kTagBacktestEnd, kTagBacktestStart}));
    EXPECT_EQ(Shape(1).x1, 6);
    EXPECT_EQ(Shape(1).x2, 6);
    EXPECT_EQ(place(false, 6), "The EndBar should be in back of the StartBar!");
    EXPECT_EQ(place(false, 500), "");
    EXPECT_EQ(bar, 28) << "cut to the bar before the last";
    EXPECT_EQ(Shape(0).x1, 28);
}

} // namespace
