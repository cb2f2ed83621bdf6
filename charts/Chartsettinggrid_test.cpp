// The settings grid of an indicator: its default rows and what Confirm adds
// from them, the lines it lists and changes on a chart, the cells that may
// be edited, the pen style that forces a thin line, and the values empty or
// damaged cells stand for.
#include "charts/Chartsettinggrid.h"

#include "charts/Chartportkit.h"
#include "charts/Newvqchart.h"
#include "core/Langtext.h"
#include "core/Textids.h"

#include <gtest/gtest.h>

namespace {

constexpr time_t kChartsettinggridTen = 1765677600; // 2025-12-14 10:00:00 in Hong Kong

// The tests number sub-windows from 0, the main window with the price chart, so the first one
// added is 1. Inside a sub-window a line is found by its ChartNo, and in the main window the price
// chart already holds number 0.
class SettingGridTest : public ::testing::Test {
  protected:
    // Tests that loop over indicators call this again by hand to get back to one sub-window
    // holding only the price chart. The grid is not reset here; each Open builds its rows anew.
    void SetUp() override
    {
        chart.Init();
        TNewVQChartGraph& graph = *chart.Graph;
        // The bars lie one minute apart and their values vary: the fourth cycles from 100 to 109
        // and the fifth climbs from 10 to 109, so the indicators have changing input.
        for (int32_t i = 0; i < 100; ++i)
            graph.SetBar(i, 100, 110, 90, 100 + (i % 10), 10 + i,
                         ChartTimeToDate(kChartsettinggridTen + 60 * i), 0);
        graph.ResizeBars(100);
        graph.AddBaseChart(2, 5);
        graph.ClearIndicators(); // the price chart alone
    }
    int32_t Lines(int32_t id, int32_t subwin) const { return chart.Graph->CountIndicatorCharts(id, subwin); }
    // Stands for a click on a line. It has to come before an Open for changing, which lists the
    // lines of the selected sub-window.
    void Select(int32_t subwin, int32_t chartNo)
    {
        chart.Graph->SelectedKind = kSelectIndicator;
        chart.Graph->SelectedSubwin = subwin;
        chart.Graph->SelectedIndex = chartNo;
    }
    // Adds the indicator's default lines at `position`.
    void AddDefaults(int32_t id, int32_t position)
    {
        // A failed ASSERT here leaves only this helper, not the test that called it, so the
        // callers still check the number of lines afterwards.
        ASSERT_TRUE(grid.Open(chart, id, true));
        ASSERT_TRUE(grid.Apply(chart, position, 3));
    }
    // A line that is not there gives a record of zeros instead of a crash. An expected 0 would
    // also match that record, so the tests count the lines or compare a value that is not zero.
    const TVQChartData& Line(int32_t subwin, int32_t chartNo) const
    {
        for (const TVQChartData& r : chart.Graph->ChartData(subwin))
            if (r.ChartNo == chartNo)
                return r;
        // Static because the function returns a reference, which must outlive the call.
        static const TVQChartData none{};
        return none;
    }

    TNewVQChart chart{std::make_unique<qm::test::NoChartPort>()};
    TChartSettingGrid grid;
};

TEST_F(SettingGridTest, AddingASimpleAverageOffersFiveLinesAndARowOfZeroAddsNone)
{
    ASSERT_TRUE(grid.Open(chart, kIndSMA, true));
    using C = TSettingColumn;
    EXPECT_EQ(grid.Columns(),
              (std::vector<C>{C::Name, C::Parameter, C::Color, C::LineWeight, C::LinePattern, C::Hidden}));
    ASSERT_EQ(grid.RowCount(), 5);
    const int32_t periods[] = {5, 10, 15, 30, 60};
    for (int32_t row = 0; row < 5; ++row) {
        EXPECT_EQ(grid.Cell(row, C::Name), "SMA" + std::to_string(row + 1));
        EXPECT_EQ(grid.Cell(row, C::Parameter), std::to_string(periods[row]));
        // Rows being added have no line on the chart yet, and -1 in the hidden column says so.
        EXPECT_EQ(grid.Cell(row, C::Hidden), "-1");
    }
    // Colour cells hold decimal text, so 0xBA55D3 is shown as 12211667.
    EXPECT_EQ(grid.Cell(1, C::Color), std::to_string(0xBA55D3));
    EXPECT_EQ(grid.CaptionText(), txt::SimpleMa);
    EXPECT_EQ(grid.DefaultPosition(chart.Graph->SubwinCount()), 0);

    grid.SetCell(2, C::Parameter, "0");
    grid.SetCell(3, C::Parameter, "");        // the row's default, 30
    grid.SetCell(4, C::Parameter, "21 days"); // read as far as it is a number
    ASSERT_TRUE(grid.Apply(chart, 0, 1));
    ASSERT_EQ(Lines(kIndSMA, 0), 4);
    EXPECT_EQ(Line(0, 3).ChartPeriod, 30);
    EXPECT_EQ(Line(0, 4).ChartPeriod, 21);
    // The price field given to Apply reaches both the line's own record and the chart's setting.
    EXPECT_EQ(Line(0, 4).MAPriceType, 1);
    EXPECT_EQ(chart.MAPriceType, 1);
}

TEST_F(SettingGridTest, EveryIndicatorAddsItsDefaultLinesWhereChosen)
{
    struct Case {
        int32_t id;
        int32_t lines;
        int32_t position; // 1: a new sub-window below the price chart
        int32_t firstPeriod;
    };
    const Case cases[] = {
        {kIndVolume, 1, 1, 0},     {kIndWMA, 5, 0, 5},        {kIndEMA, 5, 1, 5},    {kIndRSI, 1, 1, 9},
        {kIndDMI, 3, 1, 14},       {kIndBollinger, 3, 0, 20}, {kIndOBV, 1, 1, 0},    {kIndMACD, 3, 1, 12},
        {kIndKDJ, 3, 1, 5},        {kIndPROC, 1, 1, 14},      {kIndRange, 1, 1, 10}, {kIndCCI, 1, 1, 14},
        {kIndWilliamsR, 1, 1, 14}, {kIndDPO, 1, 1, 20},       {kIndDX, 1, 1, 14},    {kIndSAR, 1, 1, 0},
        {kIndVWAP, 1, 1, 0},       {kIndBIAS, 3, 0, 6},
    };
    for (const Case& c : cases) {
        SetUp();
        AddDefaults(c.id, c.position);
        ASSERT_EQ(Lines(c.id, c.position), c.lines) << c.id;
        // In the main window the first added line comes after the price chart and has number 1; in
        // a new sub-window it has number 0.
        const TVQChartData& first = c.position == 0 ? Line(0, 1) : Line(1, 0);
        EXPECT_EQ(first.ChartType, c.id);
        if (c.id != kIndVolume) {
            EXPECT_EQ(first.ChartPeriod1, c.firstPeriod) << c.id;
        }
    }
    // The positions offered: the main window and at most four sub-windows,
    // the one after the last chosen.
    ASSERT_TRUE(grid.Open(chart, kIndRSI, true));
    // The count includes the main window, so with 2 sub-windows position 2 is the one still to be
    // made.
    EXPECT_EQ(grid.PositionItems(2),
              (std::vector<std::string>{GetLangText(txt::AddIndicatorMainWindow),
                                        GetLangText(txt::AddIndicatorSubWindow) + std::string(" 1"),
                                        GetLangText(txt::AddIndicatorSubWindow) + std::string(" 2")}));
    EXPECT_EQ(grid.DefaultPosition(2), 2);
    EXPECT_EQ(grid.PositionItems(5).size(), 5u);
    // With 5 sub-windows the next position would be 5, but the list ends at 4 and the choice stays
    // on its last item.
    EXPECT_EQ(grid.DefaultPosition(5), 4);
    // The rows of the RSI grid opened above must go when Open refuses an id, which the row count
    // of 0 below proves.
    EXPECT_FALSE(grid.Open(chart, kIndPrice, true));
    EXPECT_FALSE(grid.Open(chart, 23, false));
    EXPECT_EQ(grid.RowCount(), 0);
}

TEST_F(SettingGridTest, EmptyCellsTakeTheDefaultsOfTheirApplier)
{
    struct Case {
        int32_t id;
        int32_t period;
        int32_t color;
    };
    // The appliers' own defaults differ from the rows the grid first shows.
    const Case cases[] = {
        {kIndWilliamsR, 12, 0x008000},
        {kIndCCI, 14, 0x800000},
        {kIndDX, 12, 0x008000},
        {kIndPROC, 14, 0x800000},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_TRUE(grid.Open(chart, c.id, true));
        // Empty is not the same as 0. The untouched Williams %R row adds a line of period 14,
        // while the emptied cell gives 12.
        grid.SetCell(0, TSettingColumn::Parameter, "");
        grid.SetCell(0, TSettingColumn::Color, "");
        ASSERT_TRUE(grid.Apply(chart, 1, 3));
        EXPECT_EQ(Line(1, 0).ChartPeriod, c.period) << c.id;
        EXPECT_EQ(Line(1, 0).Color1, c.color) << c.id;
    }
}

TEST_F(SettingGridTest, ChangingListsTheSelectedLinesAndAppliesEveryRowOrTheFirst)
{
    AddDefaults(kIndMACD, 1);
    // The selection is on the second MACD line, yet the grid lists all three lines of the
    // sub-window from chart 0 on.
    Select(1, 1);
    ASSERT_TRUE(grid.Open(chart, kIndMACD, false));
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cell(0, TSettingColumn::Hidden), "0"); // the sub-window's first chart
    EXPECT_EQ(grid.Cell(0, TSettingColumn::Period), "12");
    EXPECT_EQ(grid.Cell(0, TSettingColumn::ExpMaPeriod1), "9");
    EXPECT_TRUE(grid.CanEdit(0, TSettingColumn::Period));
    // The three lines share one set of periods, which is typed in the first row only.
    EXPECT_FALSE(grid.CanEdit(1, TSettingColumn::Period));
    // CanEdit speaks for typing into the cell; SetCell still stores a colour, as the third row
    // shows below.
    EXPECT_FALSE(grid.CanEdit(0, TSettingColumn::Color));
    grid.SetCell(0, TSettingColumn::Period, "10");
    grid.SetCell(2, TSettingColumn::Color, "255");
    ASSERT_TRUE(grid.Apply(chart, -1, 3));
    // The period from row 0 reaches all three lines, whereas the colour changes only the line of
    // its own row.
    for (int32_t chartNo = 0; chartNo < 3; ++chartNo)
        EXPECT_EQ(Line(1, chartNo).ChartPeriod1, 10) << chartNo;
    EXPECT_EQ(Line(1, 2).Color1, 255);
    EXPECT_EQ(Lines(kIndMACD, 1), 3);

    // Of two CCI lines only the first row's changes.
    AddDefaults(kIndCCI, 2);
    // The first call makes sub-window 2 and the second joins it, giving the CCI lines the numbers
    // 0 and 1.
    AddDefaults(kIndCCI, 2);
    Select(2, 1);
    ASSERT_TRUE(grid.Open(chart, kIndCCI, false));
    ASSERT_EQ(grid.RowCount(), 2);
    grid.SetCell(0, TSettingColumn::Parameter, "20");
    grid.SetCell(1, TSettingColumn::Parameter, "30");
    ASSERT_TRUE(grid.Apply(chart, -1, 3));
    EXPECT_EQ(Line(2, 0).ChartPeriod, 20);
    // The 30 typed in the second row is not applied, and that line keeps its default of 14.
    EXPECT_EQ(Line(2, 1).ChartPeriod, 14);
}

TEST_F(SettingGridTest, ADashedLineIsThinAndItsWidthIsFixedUntilItIsSolid)
{
    ASSERT_TRUE(grid.Open(chart, kIndRSI, true));
    // Width 3 is picture 2, so the cell differs from the thin line's picture 0 before the dash is
    // chosen.
    grid.SetCell(0, TSettingColumn::LineWeight, std::to_string(WidthPicture(3)));
    ASSERT_TRUE(grid.CanPickWidth(0));
    grid.SetPenStylePicture(0, PenStylePicture(1)); // dash
    EXPECT_EQ(grid.Cell(0, TSettingColumn::LinePattern), "5");
    EXPECT_EQ(grid.Cell(0, TSettingColumn::LineWeight), "0");
    EXPECT_FALSE(grid.CanPickWidth(0));
    ASSERT_TRUE(grid.Apply(chart, 1, 3));
    // Apply turns pictures back into values: picture 5 becomes pen style 1 and picture 0 becomes
    // width 1.
    EXPECT_EQ(Line(1, 0).Pattern, 1);
    EXPECT_EQ(Line(1, 0).Weight, 1);
    grid.SetPenStylePicture(0, 0);
    EXPECT_TRUE(grid.CanPickWidth(0));
}

TEST_F(SettingGridTest, ASarStepThatIsNoNumberChangesNothing)
{
    ASSERT_TRUE(grid.Open(chart, kIndSAR, true));
    EXPECT_EQ(grid.Cell(0, TSettingColumn::Step), "0.02");
    // These are a number with a tail, plain text, and a word that strtod would accept as a number.
    // Unlike the period "21 days", a step is not read as far as it goes.
    for (const char* bad : {"0.02x", "abc", "nan"}) {
        grid.SetCell(0, TSettingColumn::Step, bad);
        EXPECT_FALSE(grid.Apply(chart, 1, 3)) << bad;
        EXPECT_EQ(chart.Graph->SubwinCount(), 1) << bad;
    }
    // Blanks around the number are allowed.
    grid.SetCell(0, TSettingColumn::Step, " 0.05 ");
    ASSERT_TRUE(grid.Apply(chart, 1, 3));
    EXPECT_DOUBLE_EQ(Line(1, 0).ChartValue1, 0.05);
    // The maximum step was not touched and comes from the row's default.
    EXPECT_DOUBLE_EQ(Line(1, 0).ChartValue2, 0.2);
}

TEST_F(SettingGridTest, AVolumeWithoutItsLineShowsOneBlankRowThatChangesNothing)
{
    ASSERT_TRUE(grid.Open(chart, kIndVolume, false));
    ASSERT_EQ(grid.RowCount(), 1);
    // The blank row names no chart number, so Apply succeeds without finding a line to change.
    EXPECT_EQ(grid.Cell(0, TSettingColumn::Hidden), "");
    ASSERT_TRUE(grid.Apply(chart, -1, 3));
    EXPECT_EQ(chart.Graph->SubwinCount(), 1);

    AddDefaults(kIndVolume, 1);
    Select(1, 0);
    ASSERT_TRUE(grid.Open(chart, kIndVolume, false));
    ASSERT_EQ(grid.RowCount(), 1);
    grid.SetCell(0, TSettingColumn::Color, std::to_string(0x123456));
    ASSERT_TRUE(grid.Apply(chart, -1, 3));
    // The new colour must reach the stored record and also the chart that is drawn, which are
    // separate copies.
    EXPECT_EQ(Line(1, 0).Color3, 0x123456);
    EXPECT_EQ(chart.Graph->Graph.subwins[1].charts.items[0].color3, 0x123456);
}

} // namespace
