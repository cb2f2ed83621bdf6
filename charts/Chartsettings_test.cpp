// The chart's settings written and read back: a drawn trend line, a
// horizontal line and the indicators come back on a new chart once it has
// bars; damaged or stale values read as their defaults.
#include "charts/Newvqchartgraph.h"

#include "base/registry/Reginifile.h"
#include "base/registry/Regtestdir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr time_t kChartsettingsTen = 1765677600; // 2025-12-14 10:00:00 in Hong Kong
const std::string kSection = "DesktopDEFNEWCHARTFORM\\Chart";

// Bars are written one minute apart from 10:00, so bar 99 stands at 11:39; ResizeBars then sets
// how many of them count. The prices run from 90 to 110, which takes in the trend line and the
// horizontal line drawn below.
void FillBars(TNewVQChartGraph& graph)
{
    for (int32_t i = 0; i < 100; ++i)
        graph.SetBar(i, 100, 110, 90, 100 + (i % 10), 10 + i, ChartTimeToDate(kChartsettingsTen + 60 * i), 0);
    graph.ResizeBars(100);
}

class ChartSettingsTest : public ::testing::Test {
  protected:
    // Members are built in the order they stand and destroyed in reverse, so the temporary
    // directory exists before ini is constructed and outlives it. Swapping the two lines would
    // break that.
    qm::testing::TempSettingsDir temp_;
    TRegIniFile ini{"Software\\quelmont\\User\\U1"};
};

TEST_F(ChartSettingsTest, DrawnObjectsAndIndicatorsSurviveASaveAndRestore)
{
    TNewVQChartGraph graph{20000};
    graph.Init();
    FillBars(graph);
    graph.AddBaseChart(2, 1); // five averages, volume and MACD
    // The base layout fills sub-windows 0 to 2, so index 3 opens a fourth. A band width of 2.7
    // would come back as 2 if it passed through a whole number.
    graph.AddIndicator({kIndBollinger, 1, 20, 0, 0, 2.7, 0x00FF00}, 3);
    graph.AddShape(0, 1, 12.7, 105.25, 40, 98.5, 0x123456, 2, 1); // a trend line
    graph.AddLine(0, 103.5, 0x0000FF, 1, 0, 1, kDrawHorLine);
    for (int32_t i = 0; i < kFibonacciLevels; ++i) // retracement levels are not kept
        graph.AddLine(0, 101 + i, kDrawColor, 1, 0, 0, kDrawFibonacci);
    // A width of 0 is not saved as it stands: period 3 is stored as 4 and period 8 as 1. The reads
    // below fall back to 0, so a missing key fails them too.
    graph.ChartPeriodWidth[3] = 0;
    graph.ChartPeriodWidth[8] = 0;
    graph.HorizontalLineColor = 0x00FFFF;
    graph.SaveChartSettings(ini, kSection);

    // The stored count is 10 although only the horizontal line comes back, so it also takes in
    // lines that a restore leaves out.
    EXPECT_EQ(ini.ReadInteger(kSection + "\\LineList\\0", "LineCount", -1), 10);
    EXPECT_EQ(ini.ReadString(kSection + "\\ShapeList\\0\\0", "LineValue", ""),
              "12.700000,105.250000,40.000000,98.500000");
    EXPECT_EQ(ini.ReadInteger(kSection, "ChartPeriodWidth3", 0), 4);
    EXPECT_EQ(ini.ReadInteger(kSection, "ChartPeriodWidth8", 0), 1);

    TNewVQChartGraph restored{20000};
    restored.Init();
    // Loading comes before there are bars. The line colour is in force at once, while the drawn
    // objects wait for ApplyLoadedObjects, which is called once the bars and the base chart are
    // there.
    restored.LoadChartSettings(ini, kSection);
    EXPECT_EQ(restored.HorizontalLineColor, 0x00FFFF);
    FillBars(restored);
    restored.AddBaseChart(2, 1);
    restored.ApplyLoadedObjects();

    ASSERT_EQ(restored.SubwinCount(), 4);
    for (int32_t sub = 0; sub < 4; ++sub) {
        // The sizes are asserted first because the inner loop indexes both lists with the same j.
        ASSERT_EQ(restored.ChartData(sub).size(), graph.ChartData(sub).size()) << sub;
        for (size_t j = 0; j < graph.ChartData(sub).size(); ++j) {
            EXPECT_STREQ(restored.ChartData(sub)[j].ChartName, graph.ChartData(sub)[j].ChartName);
            EXPECT_EQ(restored.ChartData(sub)[j].ChartPeriod1, graph.ChartData(sub)[j].ChartPeriod1);
        }
    }
    EXPECT_EQ(restored.ChartData(3)[0].ChartValue1, 2.7) << "the band width stays a real number";

    const fmSubwin& price = restored.Graph.subwins[0];
    ASSERT_EQ(price.shapes.count, 1);
    const fmShape& trend = price.shapes.items[0];
    EXPECT_EQ(trend.kind, 1);
    EXPECT_EQ(trend.x1, 12); // bar positions come back whole
    EXPECT_EQ(trend.y1, 105.25);
    EXPECT_EQ(trend.x2, 40);
    EXPECT_EQ(trend.y2, 98.5);
    EXPECT_EQ(trend.color, 0x123456);
    EXPECT_EQ(trend.width, 2);
    EXPECT_EQ(trend.penStyle, 1);
    ASSERT_EQ(price.lines.count, 1);
    EXPECT_EQ(price.lines.items[0].value, 103.5);
    EXPECT_EQ(restored.Lines(0)[0].Kind, kDrawHorLine);
}

// The keys are written by hand, as a damaged settings store would hold them. A chart record stands
// under ChartDataList, then its sub-window, then its position, and its ChartNo has to agree with
// that position; a record at position 0 may leave ChartNo out.
TEST_F(ChartSettingsTest, DamagedAndStaleValuesReadAsDefaults)
{
    const std::string list = kSection + "\\ChartDataList\\";
    ini.WriteInteger(kSection, "SubWinCount", 2);
    ini.WriteInteger(list + "0", "IndCountOfSub", 2);
    ini.WriteInteger(list + "0\\0", "ChartType", kIndPrice);
    ini.WriteInteger(list + "0\\1", "ChartNo", 1);
    ini.WriteInteger(list + "0\\1", "ChartType", kIndSMA);
    ini.WriteInteger(list + "0\\1", "ChartPeriod1", 7);
    ini.WriteString(list + "0\\1", "Color1", "green"); // not a number
    // Text after the number spoils the whole value: it reads as 0, not as 1.5.
    ini.WriteString(list + "0\\1", "ChartValue1", "1.5x");
    ini.WriteInteger(list + "1", "IndCountOfSub", 2);
    // The stored name does not come back: the chart restored from this DMI record is called ADX.
    ini.WriteString(list + "1\\0", "ChartName", "dmi-");
    ini.WriteInteger(list + "1\\0", "ChartType", kIndDMI);
    ini.WriteInteger(list + "1\\0", "ChartPeriod1", 14);
    ini.WriteInteger(list + "1\\1", "ChartNo", 0); // not its position: dropped
    ini.WriteInteger(list + "1\\1", "ChartType", kIndRSI);
    // A stored height weight of 0 would leave the sub-window no share of the height; it reads as
    // 200.
    ini.WriteInteger(kSection + "\\Subwin", "Subwin1", 0);
    // A sub-window removed since an earlier save.
    ini.WriteInteger(list + "2", "IndCountOfSub", 1);
    ini.WriteInteger(list + "2\\0", "ChartType", kIndRSI);
    // SubWinCount is 2, so the groups in use are 0 and 1. This one must stay unread, whatever type
    // and array number it holds.
    ini.WriteInteger(list + "2\\0", "ArrayNum", 4000);
    // Three shapes are announced: the first has too few numbers, the second has four but an
    // unknown kind, and the third has no keys at all. None of them may end up on the chart.
    ini.WriteInteger(kSection + "\\ShapeList\\0", "LineCount", 3);
    ini.WriteString(kSection + "\\ShapeList\\0\\0", "LineValue", "1,2,3");
    ini.WriteString(kSection + "\\ShapeList\\0\\1", "LineValue", "1,2,3,4");
    ini.WriteInteger(kSection + "\\ShapeList\\0\\1", "LineType", 7);

    TNewVQChartGraph graph{20000};
    graph.Init();
    graph.LoadChartSettings(ini, kSection);
    FillBars(graph);
    graph.AddBaseChart(0, 1);
    graph.ApplyLoadedObjects();

    ASSERT_EQ(graph.SubwinCount(), 2);
    ASSERT_EQ(graph.ChartData(0).size(), 2u);
    EXPECT_EQ(graph.ChartData(0)[1].ChartPeriod1, 7);
    EXPECT_EQ(graph.ChartData(0)[1].Color1, fmSysGrayText);
    EXPECT_EQ(graph.ChartData(0)[1].ChartValue1, 0);
    ASSERT_EQ(graph.ChartData(1).size(), 1u);
    EXPECT_STREQ(graph.ChartData(1)[0].ChartName, "ADX");
    EXPECT_EQ(graph.Graph.subwins[1].heightWeight, 200);
    EXPECT_EQ(graph.Graph.subwins[0].shapes.count, 0) << "three parts and an unknown kind are skipped";
}

// Plug-in charts are put between and after the built-in ones, so the restore has to drop them and
// also close the gaps they leave.
TEST_F(ChartSettingsTest, APluginsChartsDoNotComeBackWithoutItsPlugin)
{
    TNewVQChartGraph graph{20000};
    graph.Init();
    FillBars(graph);
    graph.AddBaseChart(2, 1); // five averages, volume and MACD
    const std::vector<double> values(100, 1);
    ASSERT_EQ(graph.AddTradeChart(-1, values, 0xFF, 0xFF00, 0xFF0000), 0);
    ASSERT_EQ(graph.AddUserDefineChart(-1, 0, -1, 0x80, values, 0, 0), 0);
    // Sub-window 3 is new and holds this plug-in line alone, so it has to vanish with it: three
    // sub-windows are left after the restore.
    ASSERT_EQ(graph.AddUserDefineChart(-1, 3, -1, 0x80, values, 0, 1), 0);
    // The RSI stands behind the trade-signal chart and a plug-in line, so it moves up two
    // positions when they are dropped.
    graph.AddIndicator({kIndRSI, 1, 14, 0, 0, 0, 0x00FF00}, 0);
    graph.SaveChartSettings(ini, kSection);

    TNewVQChartGraph restored{20000};
    restored.Init();
    restored.LoadChartSettings(ini, kSection);
    FillBars(restored);
    restored.AddBaseChart(2, 1);
    EXPECT_EQ(restored.SubwinCount(), 3);
    EXPECT_EQ(restored.GetLastAddedChart(), -1);
    for (int32_t sub = 0; sub < restored.SubwinCount(); ++sub) {
        const auto& records = restored.ChartData(sub);
        ASSERT_EQ(static_cast<int32_t>(records.size()), restored.Graph.subwins[sub].charts.count) << sub;
        for (size_t j = 0; j < records.size(); ++j) {
            // Records are looked up by ChartNo, so the numbers must run on from 0 without the
            // holes of the dropped charts.
            EXPECT_EQ(records[j].ChartNo, static_cast<int32_t>(j)) << sub;
            EXPECT_NE(records[j].ChartType, kIndUserDefined) << sub;
            EXPECT_NE(records[j].ChartType, kIndTradeSignal) << sub;
        }
    }
    EXPECT_STREQ(restored.ChartData(0).back().ChartName, "RSI");
}

} // namespace
