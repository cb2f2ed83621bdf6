// The value table of a DDE-mode classic chart: its rows from the numbered
// lines of a built chart, their texts and the search by number.
#include "charts/Chartddetbl.h"

#include "charts/Chartindicatorlist.h"
#include "charts/Classicanswer.h"
#include "charts/Classicindicators.h"
#include "charts/Fmfunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// A chart with made-up bars and a numbered list. A test picks the indicators with Show, then Build
// runs the chain from the settings to the filled table.
class ChartDdeTable : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(fmAllocBars(&data.bars, kClassicBarCapacity), fmOK);
        ASSERT_EQ(fmReSizeBars(&data.bars, 80), fmOK);
        for (int32_t i = 0; i < 80; ++i) {
            // Two cycles of unequal length, 11 and 4 bars, make the price rise and fall between
            // 197 and 210 instead of standing still, the same on each run.
            const double close = 200 + (i % 11) - (i % 4);
            // A date unit is a day, so 1/1440 puts the bars one minute apart.
            data.bars.date.data[i] = 46100 + i / 1440.0;
            data.bars.open.data[i] = close + 1;
            data.bars.high.data[i] = close + 3;
            data.bars.low.data[i] = close - 3;
            data.bars.close.data[i] = close;
            data.bars.volume.data[i] = 5 + i;
        }
        // Table values are written with two decimals more, so 4 here.
        data.decInPrice = 2;
        fmGraphInit(&data.graph);
        ASSERT_TRUE(AddGraphSubwin(&data.graph, 0));
        ASSERT_TRUE(AddPriceChart(&data.graph, 0, 0, &data.bars, 3, 255, 65280, 0, 1, 0));
        ASSERT_TRUE(AddPriceChart(&data.graph, 0, 1, &data.bars, 5, 0x80, 0x8000, 0xFF0000, 2, 0));
        // Every sub-window starts with two moving averages switched on, 5 and 10; the periods of 0
        // are off.
        for (TIndicatorParams& p : data.settings.ind)
            p.ma[0] = {{5, 10, 0, 0, 0}, {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}};
        // Numbers come from nextNo, so the first line registered gets 7. The callback holds the
        // fixture's address and is valid only as long as the fixture.
        list.nextNumber = [this] { return nextNo++; };
    }
    void Show(int32_t s, std::vector<int32_t> kinds)
    {
        // Clears the whole row first, so kinds from an earlier call cannot remain behind a shorter
        // list. The copy does not check the length, so the kinds must fit in the row.
        std::fill(std::begin(data.settings.chartnum[s]), std::end(data.settings.chartnum[s]), 0);
        std::copy(kinds.begin(), kinds.end(), data.settings.chartnum[s]);
    }
    void Build()
    {
        // The order matters: Register takes the number of charts in each sub-window from the built
        // graph, and the table is filled from the registered records and the built series.
        BuildIndicatorsFirstTime(data);
        for (int32_t s = 0; s < data.graph.subwinCount; ++s)
            list.Register(data.settings.chartnum, s, data.graph.subwins[s].charts.count, false);
        FillChartDdeTable(data, list, table);
    }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        // Starts at 1 to leave out the header. Cell takes the column first, then the row.
        for (int32_t row = 1; row < table.RowCount(); ++row)
            captions.push_back(table.Cell(0, row) + " " + table.Cell(1, row) + " " + table.Cell(2, row));
        return captions;
    }

    TClassicChartData data;
    TChartIndicatorManager list;
    TChartDdeTbl table;
    int32_t nextNo = 7;
};

TEST_F(ChartDdeTable, LinesAreNumberedAndCaptionedPerKindAndSubwindow)
{
    // With the first period off, the only line is the second one, so the caption must read SMA(10)
    // and not SMA(5) or SMA(0).
    data.settings.ind[0].ma[0].period[0] = 0;
    data.settings.ind[1].ma[0].period[0] = 30;
    data.settings.ind[1].ma[0].period[1] = 0;
    data.settings.ind[1].dmiperiod[0] = 14;
    data.settings.ind[2].dmiperiod[0] = 9;
    data.settings.ind[2].sarperiod[0] = 0.02;
    data.settings.ind[2].sarperiod[1] = 0.2;
    Show(0, {kKindPrice, kKindTradeMarks, kKindSma});
    // A kind is listed once for each of its lines, hence DMI three times. The next sub-window has
    // DMI as well, and its lines must start again at DI+ although the type did not change.
    Show(1, {kKindSma, kKindDmi, kKindDmi, kKindDmi});
    Show(2, {kKindDmi, kKindDmi, kKindDmi});
    Build();
    // One SMA line in each of the first two sub-windows, then DMI's three
    // lines twice over.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"7 SMA(10) 1", "8 SMA(30) 2", "9 DMI-DI+(14) 2",
                                                    "10 DMI-DI_(14) 2", "11 DMI-ADX(14) 2", "12 DMI-DI+(9) 3",
                                                    "13 DMI-DI_(9) 3", "14 DMI-ADX(9) 3"}));
    // A second refresh numbers nothing new.
    Build();
    EXPECT_EQ(list.Count(), 8);
}

// The spreadsheet reads what the chart's legend shows for the same line.
TEST_F(ChartDdeTable, ValuesAreTheLegendValuesOfTheSameLine)
{
    Show(0, {kKindPrice, kKindTradeMarks, kKindSma, kKindSma});
    Show(1, {kKindRsi, kKindBollinger, kKindBollinger, kKindBollinger});
    Build();
    // The legend is taken at the last bar, the same bar the table reads.
    CaptureLegendValues(data, data.bars.size - 1);
    std::map<std::string, std::string> legend;
    // The key begins with the window number, so equal captions in two sub-windows stay apart.
    for (int32_t s = 0; s < 2; ++s)
        for (const TLegendItem& item : data.legends[s])
            legend[std::to_string(s + 1) + item.text] = LegendCaption(item, data.decInPrice);
    const std::map<std::string, std::string> sameLine = {
        {"SMA(5)", "1SMA(5)"}, {"SMA(10)", "1SMA(10)"}, {"RSI(14)", "2RSI(14)"}};
    for (int32_t row = 1; row < table.RowCount(); ++row) {
        // Only captions named in the map are compared here; other rows are passed over.
        const auto found = sameLine.find(table.Cell(1, row));
        if (found == sameLine.end())
            continue;
        ASSERT_TRUE(legend.count(found->second)) << found->second;
        // The leading space makes the value match from its first digit, so 1.5 is not found inside
        // 201.5.
        EXPECT_NE(legend[found->second].find(" " + table.Cell(3, row)), std::string::npos)
            << table.Cell(1, row) << " reads " << table.Cell(3, row) << ", the legend "
            << legend[found->second];
    }
    // The upper band is the legend's first Bollinger item.
    const int32_t upper = table.FindRow(table.Cell(0, 4).empty() ? -1 : std::stoi(table.Cell(0, 4)));
    ASSERT_GT(upper, 0);
    EXPECT_EQ(table.Cell(1, upper).rfind("BOL(H ", 0), 0u);
    // Entry 0 of this legend belongs to the RSI, so the upper band is expected at 1.
    EXPECT_NE(legend["2" + data.legends[1][1].text].find(" " + table.Cell(3, upper)), std::string::npos);
}

TEST_F(ChartDdeTable, ALineWithoutItsSeriesShowsItsCaptionAndNoValue)
{
    Show(0, {kKindPrice, kKindTradeMarks, kKindSma});
    Build();
    // A listed RSI line of a sub-window that shows none.
    ASSERT_TRUE(list.Add(40, 1, 0, kKindRsi, false));
    // Filled directly, without another Build, so the chart still has no RSI series for the added
    // record.
    FillChartDdeTable(data, list, table);
    const int32_t row = table.FindRow(40);
    ASSERT_GT(row, 0);
    // The caption needs only the settings of the sub-window, which exist whether or not the
    // indicator is shown.
    EXPECT_EQ(table.Cell(1, row), "RSI(9)");
    EXPECT_EQ(table.Cell(3, row), "");
}

TEST(ChartDdeTableRows, TextsAndSearch)
{
    TChartDdeTbl table;
    table.SetRowCount(2);
    // Two data rows make rows 0 to 2, so this write to the header and the next one to row 3 must
    // both be ignored.
    table.SetRow(0, TIndicatorValueRow{"header", 0, 1, true}, 1, 2);
    table.SetRow(3, TIndicatorValueRow{"beyond", 0, 1, true}, 1, 2);
    table.SetRow(1, TIndicatorValueRow{"SAR(0.02,0.2)", 0, 1.5, true}, 12, 4);
    table.SetRow(2, TIndicatorValueRow{"OBV", 2, 0, false}, 13, 4);
    std::string text;
    ASSERT_EQ(table.GetRowText(0, text), 0);
    EXPECT_EQ(text, "12\tSAR(0.02,0.2)\t1\t1.5000");
    ASSERT_EQ(table.GetRowText(1, text), 0);
    EXPECT_EQ(text, "13\tOBV\t3\t");
    // Index 2 would be row 3, one beyond the last.
    EXPECT_EQ(table.GetRowText(2, text), -1);
    EXPECT_EQ(table.GetRowText(-1, text), -1);
    // Still empty: the write to row 0 was refused and no captions were set.
    EXPECT_EQ(table.Cell(1, 0), "");

    struct Case {
        int32_t number;
        int32_t row;
    };
    // 14 has no row and 0 is no number in the table; both give 0.
    for (const Case& c : {Case{12, 1}, Case{13, 2}, Case{14, 0}, Case{0, 0}})
        EXPECT_EQ(table.FindRow(c.number), c.row) << c.number;
    // No rows: one empty data row that no number finds.
    table.SetRowCount(0);
    EXPECT_EQ(table.RowCount(), 2);
    // Row 1 held 12 until the count became 0, so this proves that the row was blanked and not just
    // kept.
    EXPECT_EQ(table.FindRow(12), 0);
}

} // namespace
