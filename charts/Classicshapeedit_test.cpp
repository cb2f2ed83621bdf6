// The shape and line dialog's fields and OK on drawings of a loaded chart.
#include "charts/Classicshapeedit.h"

#include "charts/Classicchartkit.h"
#include "charts/Fmfunctions.h"
#include "core/Textids.h"

#include <gtest/gtest.h>

namespace {

// The fixture wires a chart to a recording port and tools to that chart, so a test can select a
// drawing and run the dialog's show and OK steps directly, without a window.
class ClassicShapeEdit : public ::testing::Test {
  protected:
    ClassicShapeEdit()
        : chart(std::make_unique<RecordingClassicPort>(port), TClassicChartView{}),
          tools(chart, TClassicToolsView{})
    {
        // SetProduct must come first: it leaves the callback in port.done that the next line
        // answers, and back() on an empty list is undefined. The answer of 30 gives bars 0 .. 29,
        // which is why maxBar reads "29" later.
        chart.SetProduct("HSIZ6");
        port.done.back()(ModelAnswer(30));
    }
    // Adds a drawing as the tools would and selects it.
    fmShape& AddShape(int32_t kind, double x1, double y1, double x2, double y2, int32_t tag)
    {
        fmGraph& g = chart.Data().graph;
        // EXPECT_TRUE is used because the ASSERT macros return without a value and do not compile
        // in a function that returns a reference.
        EXPECT_TRUE(AddGraphShape(&g, 0, -1, kind, x1, y1, x2, y2, 0xFF, 2, 0));
        const int32_t index = g.subwins[0].shapes.count - 1;
        SetShapeTag(chart.Data(), 0, index, tag);
        tools.SelSubwin = 0;
        tools.SelIndex = index;
        return g.subwins[0].shapes.items[index];
    }

    // Members are built in this order and destroyed in reverse. The chart's constructor needs the
    // port and the tools' constructor needs the chart, so the order must stay.
    PortRecord port;
    TClassicChart chart;
    TClassicTools tools;
};

TEST_F(ClassicShapeEdit, ARectangleShowsWholeValuesAndStoresThemAsShown)
{
    // Both values have fractions on purpose: 100.5 shows as "100" and 120.25 as "120", and OK
    // stores the shown text, so the rectangle ends up on whole values even though only the colour
    // was edited.
    fmShape& rect = AddShape(2, 10, 100.5, 20, 120.25, kTagPlain);
    TShapeEditFields f = ShapeEditShow(chart, tools, TClassicEdit::Shape);
    EXPECT_EQ(f.caption, txt::ShapeCaption);
    EXPECT_TRUE(f.positionPage);
    EXPECT_EQ(f.maxBar, "29");
    EXPECT_EQ((std::vector<std::string>{f.startBar, f.startValue, f.endBar, f.endValue}),
              (std::vector<std::string>{"10", "100", "20", "120"}));
    // The field holds pen width minus one: the width 2 given by AddShape shows as 1, and OK turns
    // it back into 2.
    EXPECT_EQ(f.lineWidth, 1);
    f.color = 0x123456;
    EXPECT_EQ(ShapeEditApply(chart, tools, TClassicEdit::Shape, f), "");
    EXPECT_EQ(rect.y1, 100);
    EXPECT_EQ(rect.y2, 120);
    EXPECT_EQ(rect.color, 0x123456);
    EXPECT_EQ(rect.width, 2);
}

TEST_F(ClassicShapeEdit, AFieldThatDoesNotParseChangesNothing)
{
    fmShape& rect = AddShape(2, 10, 100, 20, 120, kTagPlain);
    struct Case {
        const char* startBar;
        const char* endValue;
        const char* message;
    };
    // The first case has good fields ahead of the bad one, which would expose an OK that stores as
    // it parses. The other two show that bars are read as integers, so a fraction or an empty text
    // is refused.
    const Case cases[] = {
        {"12", "1x", "'1x' is not a valid floating point value"},
        {"12.5", "130", "'12.5' is not a valid integer value"},
        {"", "130", "'' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        TShapeEditFields f = ShapeEditShow(chart, tools, TClassicEdit::Shape);
        f.startBar = c.startBar;
        f.startValue = "101";
        f.endValue = c.endValue;
        f.color = 0x654321;
        EXPECT_EQ(ShapeEditApply(chart, tools, TClassicEdit::Shape, f), c.message);
        EXPECT_EQ(rect.x1, 10) << "the fields before the bad one stay unstored";
        EXPECT_EQ(rect.y1, 100);
        EXPECT_EQ(rect.color, 0xFF);
    }
}

TEST_F(ClassicShapeEdit, AHorizontalLineMovesToTheWholeValue)
{
    fmGraph& g = chart.Data().graph;
    // The new line is found at index 1, not 0, because the loaded chart already has a line in
    // sub-window 0.
    ASSERT_TRUE(AddGraphLine(&g, 0, -1, 23456.5, 0xFF, 1, 0));
    tools.SelSubwin = 0;
    tools.SelIndex = 1;
    TShapeEditFields f = ShapeEditShow(chart, tools, TClassicEdit::HorLine);
    EXPECT_TRUE(f.linePage);
    EXPECT_EQ(f.lineValue, "23456");
    f.lineType = 1;
    EXPECT_EQ(ShapeEditApply(chart, tools, TClassicEdit::HorLine, f), "");
    EXPECT_EQ(g.subwins[0].lines.items[1].value, 23456);
    EXPECT_EQ(g.subwins[0].lines.items[1].penStyle, 1);
    // A line's value is read as an integer, unlike a shape's values, which are read as real
    // numbers; so a fraction is an error here and is not cut.
    f.lineValue = "23456.5";
    EXPECT_EQ(ShapeEditApply(chart, tools, TClassicEdit::HorLine, f),
              "'23456.5' is not a valid integer value");
}

TEST_F(ClassicShapeEdit, AGannFanOnOneBarChangesOnlyTheRaysPens)
{
    // A fan is one frame of kind 2 followed by nine rays of kind 1, all sharing tag 500. The frame
    // gets index 0 and the rays 1 .. 9.
    AddShape(2, 5, 100, 5, 100, 500);
    for (int i = 0; i < 9; ++i)
        AddShape(1, 5, 100, 5, 100, 500);
    SetFanGeometry(chart.Data().graph, 0, 0, 10, 110, 5, 100);
    // Selecting a ray in the middle shows that the dialog reaches the whole fan from one of its
    // members; the checks below look at ray 4, not the selected 3.
    tools.SelIndex = 3;
    TShapeEditFields f = ShapeEditShow(chart, tools, TClassicEdit::Fan);
    EXPECT_EQ(f.startBar, "5");
    EXPECT_EQ(f.endBar, "10");
    // This must be a copy: a reference would follow the change and make the later comparison of y2
    // meaningless.
    const fmShape ray = chart.Data().graph.subwins[0].shapes.items[4];
    // Start and end on bar 5 leave the fan no width, so OK keeps the old geometry and applies only
    // colour and line type.
    f.endBar = "5";
    f.color = 0x00AA00;
    f.lineType = 2;
    EXPECT_EQ(ShapeEditApply(chart, tools, TClassicEdit::Fan, f), "");
    const fmShape& after = chart.Data().graph.subwins[0].shapes.items[4];
    EXPECT_EQ(after.y2, ray.y2);
    EXPECT_EQ(after.color, 0x00AA00);
    EXPECT_EQ(after.penStyle, 2);
    EXPECT_EQ(chart.Data().graph.subwins[0].shapes.items[0].color, 0xFF) << "the frame keeps its own";
}

TEST_F(ClassicShapeEdit, ADashedPenShowsWidthOneAndTheToolBoxesMakeTheCombination)
{
    fmShape& line = AddShape(1, 1, 100, 2, 110, kTagPlain);
    // The stored width is still 2, which would show as 1; the dashed style makes the dialog show
    // 0, that is width 1.
    line.penStyle = 1;
    EXPECT_EQ(ShapeEditShow(chart, tools, TClassicEdit::Shape).lineWidth, 0);
    const TShapeEditFields combo = ShapeEditShow(chart, tools, TClassicEdit::Combination);
    EXPECT_TRUE(combo.toolsPage);
    EXPECT_FALSE(combo.colorPage);
    // The boxes add up as bits: 1 for Fibonacci plus 4 for the Gann fan gives 5.
    EXPECT_EQ(ComboKindOf(true, false, true), 5);
    EXPECT_EQ(ComboKindOf(true, true, true), 7);
    EXPECT_EQ(ComboKindOf(false, false, false), 0);
}

} // namespace
