// The classic chart's indicator set: what each kind adds to the graph and
// its legend, the rebuild from the chart lists, removal and the legend room.
#include "charts/Classicindicators.h"

#include "charts/Classicanswer.h"
#include "charts/Fmfunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Each test starts with 120 bars and a graph that has one sub-window and two price charts. Tests
// fill a chart list with SetRow and run a build or rebuild, then compare the graph, the legend and
// `errors`.
class ClassicIndicators : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The handler holds `this`, so it must not outlive the fixture. The one it replaces is
        // kept for TearDown.
        previous_ = qm::SetTaErrorHandler([this](const char* text, const char*, int32_t) {
            errors.emplace_back(text);
            return 1;
        });
        // The bars are allocated at full capacity and then cut to 120, which lets a test grow them
        // to 121 by a resize alone.
        ASSERT_EQ(fmAllocBars(&data.bars, kClassicBarCapacity), fmOK);
        ASSERT_EQ(fmReSizeBars(&data.bars, 120), fmOK);
        for (int32_t i = 0; i < 120; ++i) {
            // The closes run from 98 (bar 14: 0 and 2) to 106 (bar 6: 6 and 0) and repeat every 21
            // bars. Bar 100 closes at 100 + 2 - 1 = 101.
            const double close = 100 + (i % 7) - (i % 3);
            data.bars.date.data[i] = 46000 + i / 1440.0;
            data.bars.open.data[i] = close - 1;
            data.bars.high.data[i] = close + 2;
            data.bars.low.data[i] = close - 2;
            data.bars.close.data[i] = close;
            // A volume tells its bar: bar 100 holds 110, which the legend test expects.
            data.bars.volume.data[i] = 10 + i;
        }
        fmGraphInit(&data.graph);
        ASSERT_TRUE(AddGraphSubwin(&data.graph, 0));
        ASSERT_TRUE(AddPriceChart(&data.graph, 0, 0, &data.bars, 3, 255, 65280, 0, 1, 0));
        fmGraphChartSetPrecision(&data.graph, 0, 0, 1, 1);
        ASSERT_TRUE(AddPriceChart(&data.graph, 0, 1, &data.bars, 5, 0x80, 0x8000, 0xFF0000, 2, 0));
    }
    // Without this, a later failed computation would call a lambda whose fixture is gone.
    void TearDown() override { qm::SetTaErrorHandler(previous_); }

    // Clears the whole row before writing, because a zero ends the list and leftovers of an
    // earlier row would be read as further entries. `kinds` must fit the row.
    void SetRow(int32_t s, std::vector<int32_t> kinds)
    {
        std::fill(std::begin(data.settings.chartnum[s]), std::end(data.settings.chartnum[s]), 0);
        for (size_t i = 0; i < kinds.size(); ++i)
            data.settings.chartnum[s][i] = kinds[i];
    }
    // The items in legend order, which need not be chart order. Colour, value and `udfSlot` are
    // left out of the comparison.
    std::vector<std::pair<std::string, int32_t>> Legend(int32_t s) const
    {
        std::vector<std::pair<std::string, int32_t>> items;
        for (const TLegendItem& item : data.legends[s])
            items.emplace_back(item.text, item.chart);
        return items;
    }
    // The indexes are not checked, so a test asserts the chart count before it calls this.
    const fmChart& Chart(int32_t s, int32_t c) const { return data.graph.subwins[s].charts.items[c]; }
    int32_t Charts(int32_t s) const { return data.graph.subwins[s].charts.count; }

    TClassicChartData data;
    // Texts the error handler received, in order; empty while no computation has failed.
    std::vector<std::string> errors;

  private:
    qm::TaErrorHandler previous_;
};

using Items = std::vector<std::pair<std::string, int32_t>>;

// The number beside each text is the chart it names. MACD shows why both are checked: its first
// item, DEA, names chart 2, while DIF comes last and names chart 0.
TEST_F(ClassicIndicators, EachKindNamesItsChartsInItsLegend)
{
    data.settings.ind[2].bollingerdevi = 2.5F;
    const struct {
        int32_t kind;
        Items items;
    } cases[] = {
        {kKindMacd, {{"DEA(12,26,9)", 2}, {"MACD", 1}, {"DIF", 0}}},
        {kKindBollinger, {{"BOL(20,2.5)(h)", 0}, {"BOL(m)", 1}, {"BOL(l)", 2}}},
        {kKindSar, {{"SAR(0.020,0.20)", 0}}},
        {kKindDmi, {{"ADX(14)", 2}, {"DI+", 0}, {"DI-", 1}}},
        {kKindKdj, {{"KDJ(5,3,3) K", 0}, {"D", 1}, {"J", 2}}},
        {kKindVolume, {{"Volume", 0}}},
        {kKindRange, {{"Range Indicator(10,10)", 0}}},
        {kKindWilliamsR, {{"Williams R(14)", 0}}},
    };
    for (const auto& c : cases) {
        SetRow(2, {c.kind});
        RebuildIndicators(data, 1, false);
        // SetUp leaves one sub-window, so the first pass has to build the ones the lists need
        // before sub-window 2 can be read.
        if (data.graph.subwinCount < 3)
            BuildIndicatorsFirstTime(data);
        EXPECT_EQ(Legend(2), c.items) << c.kind;
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A list has one entry per chart, but a run of equal entries is one indicator. Three MACD entries
// give three charts and not nine. Of the five averages, periods 1, 3 and 4 are zero, which leaves
// SMA(5) and SMA(20), so 3 + 2 = 5 charts.
TEST_F(ClassicIndicators, TheListBuildsEachRunOnceAndSkipsSwitchedOffAverages)
{
    data.settings.ind[1].ma[0].period[1] = 0;
    data.settings.ind[1].ma[0].period[3] = 0;
    data.settings.ind[1].ma[0].period[4] = 0;
    SetRow(1, {kKindMacd, kKindMacd, kKindMacd, kKindSma, kKindSma});
    BuildIndicatorsFirstTime(data);
    ASSERT_EQ(data.graph.subwinCount, 2);
    EXPECT_EQ(Charts(1), 5);
    EXPECT_EQ(Legend(1),
              (Items{{"DEA(12,26,9)", 2}, {"MACD", 1}, {"DIF", 0}, {"SMA(5)", 3}, {"SMA(20)", 4}}));
}

TEST_F(ClassicIndicators, ChartsTakeTheLookOfTheirKind)
{
    SetRow(1, {kKindRsi, kKindObv, kKindVolume, kKindMacd, kKindMacd, kKindMacd});
    BuildIndicatorsFirstTime(data);
    ASSERT_EQ(Charts(1), 6);
    const fmChart& rsi = Chart(1, 0);
    // RSI has a fixed scale: both automatic limits are off and the range is 0 to 100.
    EXPECT_EQ((std::vector<double>{double(rsi.autoMin), double(rsi.autoMax), rsi.minValue, rsi.maxValue}),
              (std::vector<double>{0, 0, 0, 100}));
    EXPECT_EQ(rsi.decimals, 2) << "one decimal more than the prices";
    EXPECT_EQ(Chart(1, 1).scaleFlags, fmScaleZeroSym);
    const fmChart& volume = Chart(1, 2);
    EXPECT_EQ(volume.style, fmStyleHistogram);
    EXPECT_EQ(volume.penStyle, 0xFFFF);
    EXPECT_EQ(volume.autoMin, 0);
    EXPECT_EQ(volume.color1, 0xFF0000);
    // The MACD run takes charts 3 to 5, after the RSI, OBV and volume charts.
    const fmChart& difference = Chart(1, 3);
    EXPECT_EQ(difference.style, fmStyleHistogram) << "the MACD difference comes first";
    EXPECT_EQ(difference.color2, 0xFFFFFF);
    EXPECT_EQ(Chart(1, 4).color1, 0x808000);
    EXPECT_EQ(data.graph.subwins[1].showTitle, 1);
}

TEST_F(ClassicIndicators, AFailedComputationIsReportedAndAddsNothing)
{
    const int32_t before = Charts(0);
    // Period -1 makes the computation fail. The last argument is 1, so a chart would have been
    // added had it succeeded.
    EXPECT_FALSE(CalcRSI(&data.graph, &data.bars.close, &data.outputs[0][15], -1, 0, -1, 0x8000, 1, 0, 1));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Error in fmRSI"), std::string::npos);
    EXPECT_EQ(Charts(0), before);
    // CalcRSI is called directly here, so the test itself gives the output array room for the bars
    // before the valid call.
    fmReAllocArray(&data.outputs[0][15], data.bars.max);
    EXPECT_TRUE(CalcRSI(&data.graph, &data.bars.close, &data.outputs[0][15], 9, 0, -1, 0x8000, 1, 0, 0));
    EXPECT_EQ(Charts(0), before) << "recompute only";
}

TEST_F(ClassicIndicators, AnIndicatorWithoutLegendRoomIsRefused)
{
    // Every kind needs 36 items; the line holds 29.
    std::vector<int32_t> all;
    for (int32_t kind = 1; kind <= kClassicKinds; ++kind)
        all.push_back(kind);
    // One entry per kind, in ascending order, so the legend fills up before the list ends.
    SetRow(1, all);
    BuildIndicatorsFirstTime(data);
    EXPECT_LE(data.legends[1].size(), static_cast<size_t>(kClassicLegendMax));
    int32_t listed = 0;
    // Counts the entries up to the zero that ends the list.
    while (data.settings.chartnum[1][listed] != 0)
        ++listed;
    EXPECT_LT(listed, kClassicKinds) << "the refused kinds leave the list";
    // An item left behind by a refused indicator would name a chart past the end.
    for (const TLegendItem& item : data.legends[1])
        EXPECT_LT(item.chart, Charts(1));
}

// MACD has charts 0 to 2 and RSI chart 3. Once the three are gone, the RSI item must name chart 0,
// and the list must shrink from four entries to one.
TEST_F(ClassicIndicators, RemovingAnIndicatorRenumbersTheLaterItems)
{
    SetRow(1, {kKindMacd, kKindMacd, kKindMacd, kKindRsi});
    BuildIndicatorsFirstTime(data);
    // Removal takes the charts that are marked selected, while the list loses every MACD entry.
    // All three charts are marked so that graph and list still agree.
    for (int32_t c = 0; c < 3; ++c)
        data.graph.subwins[1].charts.items[c].selected = 1;
    RemoveSelectedIndicator(data, 1, 0);
    EXPECT_EQ(Charts(1), 1);
    EXPECT_EQ(Legend(1), (Items{{"RSI(9)", 0}}));
    EXPECT_EQ(data.settings.chartnum[1][0], kKindRsi);
    EXPECT_EQ(data.settings.chartnum[1][1], 0);
}

TEST_F(ClassicIndicators, LegendValuesFollowTheirOutputs)
{
    // 2.25 is exact in a float, so the caption shows it without rounding.
    data.settings.ind[1].bollingerdevi = 2.25F;
    SetRow(1, {kKindRsi, kKindBollinger, kKindBollinger, kKindBollinger, kKindVolume});
    BuildIndicatorsFirstTime(data);
    CaptureLegendValues(data, 100);
    ASSERT_EQ(data.legends[1].size(), 5u);
    EXPECT_EQ(data.legends[1][1].text, "BOL(20,2.25)(h)");
    // Item 0 reads output 15 (RSI), item 1 output 19 (upper Bollinger band), and item 4 the volume
    // of bar 100, 10 + 100.
    EXPECT_EQ(data.legends[1][0].value, data.outputs[1][15].data[100]);
    EXPECT_EQ(data.legends[1][1].value, data.outputs[1][19].data[100]);
    EXPECT_EQ(data.legends[1][4].value, 110);
    // A zero value leaves the number out but keeps the space. With 2 price decimals, 55.5 gets 2 +
    // 2 = 4.
    EXPECT_EQ(LegendCaption({0, 0, "RSI(9)", 0.0}, 2), "RSI(9) ");
    EXPECT_EQ(LegendCaption({0, 0, "RSI(9)", 55.5}, 2), "RSI(9) 55.5000");
    EXPECT_EQ(LegendX(0, 1), 365);
    EXPECT_EQ(LegendX(2, 1), 5);
}

TEST_F(ClassicIndicators, ScriptsReadTheOutputOfAShownLineOnly)
{
    SetRow(0, {kKindPrice, kKindPrice, kKindSma});
    SetRow(1, {kKindDmi, kKindDmi, kKindDmi, kKindVolume});
    BuildIndicatorsFirstTime(data);
    // Period slot 1 belongs to output array 1. It must not be zero, since a zero period marks a
    // line that is switched off.
    const int32_t smaPeriod = data.settings.ind[0].ma[0].period[1];
    ASSERT_GT(smaPeriod, 0);
    const struct {
        int32_t subwin, kind, line, period;
        const fmArray* expected;
    } cases[] = {
        {0, kKindSma, 0, smaPeriod, &data.outputs[0][1]},
        {0, kKindSma, 0, 999, nullptr},       // no average of that period
        {0, kKindSma, 0, 0, nullptr},         // a switched-off line's period
        {0, kKindSma, 1, smaPeriod, nullptr}, // averages have one line each
        {1, kKindSma, 0, smaPeriod, nullptr}, // not in that sub-window
        {1, kKindDmi, 0, 0, &data.outputs[1][16]},
        {1, kKindDmi, 2, 0, &data.outputs[1][18]},
        {1, kKindDmi, 3, 0, nullptr},
        {1, kKindVolume, 0, 0, &data.bars.volume},
        {1, kKindRsi, 0, 0, nullptr},
        {5, kKindDmi, 0, 0, nullptr},
        {-1, kKindDmi, 0, 0, nullptr},
    };
    // The pointers are compared, not the contents: the result must be the chart's own array.
    for (const auto& c : cases)
        EXPECT_EQ(IndicatorOutput(data, c.subwin, c.kind, c.line, c.period), c.expected)
            << c.subwin << " " << c.kind << " " << c.line << " " << c.period;
    EXPECT_TRUE(SubwinShowsKind(data, 1, kKindVolume));
    // Kind 0 marks the end of a list, so it never counts as shown.
    EXPECT_FALSE(SubwinShowsKind(data, 0, 0));
}

TEST_F(ClassicIndicators, AUserLineIsDrawnOverThePricesNamedInTheLegend)
{
    TClassicUdfLine& line = data.udfLines[1];
    // Allocated once at full capacity, because the chart will point into this buffer and it must
    // not move when bars are added.
    ASSERT_EQ(fmAllocArray(&line.values, kClassicBarCapacity), fmOK);
    std::copy(data.bars.close.data, data.bars.close.data + 120, line.values.data);
    SetRow(0, {kKindPrice, kKindTradeMarks, kKindSma});
    BuildIndicatorsFirstTime(data);
    // The chart count before the line is shown is also the index the line will get.
    const int32_t averages = Charts(0);
    EXPECT_FALSE(ShowUdfLine(data, kClassicUdfLines, "out of range"));
    ASSERT_TRUE(ShowUdfLine(data, 1, "User Defined Signal 1"));

    const auto userItems = [this] {
        Items items;
        for (const TLegendItem& item : data.legends[0])
            if (item.udfSlot >= 0)
                items.emplace_back(item.text, item.chart);
        return items;
    };
    // ASSERT_EQ returns from the function it stands in, so the lambda returns nothing and a
    // failure ends only that check.
    const auto checkDrawn = [&](int32_t bars) {
        ASSERT_EQ(Charts(0), averages + 1);
        const fmChart& drawn = Chart(0, averages);
        EXPECT_EQ(drawn.style, fmStyleLine);
        EXPECT_EQ(drawn.scaleChart, 0) << "on the prices' scale";
        // Equal pointers prove that the chart draws the script's buffer and not a copy.
        EXPECT_EQ(drawn.series.data, line.values.data);
        EXPECT_EQ(drawn.series.size, bars);
        EXPECT_EQ(userItems(), (Items{{"User Defined Signal 1", averages}}));
    };
    checkDrawn(120);
    CaptureLegendValues(data, 100);
    EXPECT_EQ(data.legends[0].back().value, data.bars.close.data[100]);

    // A rebuild (a new load, a period change) draws it again, once.
    RebuildIndicators(data, 1, false);
    checkDrawn(120);
    // Shown again over more bars: the same line takes them.
    ASSERT_EQ(fmReSizeBars(&data.bars, 121), fmOK);
    ASSERT_TRUE(ShowUdfLine(data, 1, "User Defined Signal 1"));
    checkDrawn(121);

    // Removed by the user, it stays away after a rebuild.
    data.graph.subwins[0].charts.items[averages].selected = 1;
    // Removal also clears `shown`; otherwise the next rebuild would attach the line again.
    RemoveSelectedIndicator(data, 0, averages);
    EXPECT_FALSE(line.shown);
    RebuildIndicators(data, 1, false);
    EXPECT_EQ(Charts(0), averages);
    EXPECT_TRUE(userItems().empty());
}

// The keeping rebuild comes first, since the other one deletes the line it needs.
TEST_F(ClassicIndicators, ARebuildKeepsDrawnLinesOnlyWhenAsked)
{
    SetRow(1, {kKindVolume});
    BuildIndicatorsFirstTime(data);
    ASSERT_TRUE(AddGraphLine(&data.graph, 1, -1, 50, 0, 1, 0));
    RebuildIndicators(data, 1, true);
    EXPECT_EQ(data.graph.subwins[1].lines.count, 1);
    RebuildIndicators(data, 1, false);
    EXPECT_EQ(data.graph.subwins[1].lines.count, 0);
}

// With true, the product, bar period and chart lists survive while indicator periods and the chart
// style are reset (21 to 9, 5 to 3). With false, the bar period and lists are reset too.
TEST_F(ClassicIndicators, RestoringDefaultsKeepsTheProductPeriodAndLists)
{
    data.settings.prod_code = "HSIZ6";
    data.settings.charttime = 300;
    data.settings.chartnum[1][0] = kKindRsi;
    data.settings.ind[1].rsi.period = 21;
    data.settings.chartstyle = 5;
    SetChartDefaults(data.settings, true);
    EXPECT_EQ(data.settings.prod_code, "HSIZ6");
    EXPECT_EQ(data.settings.charttime, 300);
    EXPECT_EQ(data.settings.chartnum[1][0], kKindRsi);
    EXPECT_EQ(data.settings.ind[1].rsi.period, 9);
    EXPECT_EQ(data.settings.chartstyle, 3);
    SetChartDefaults(data.settings, false);
    EXPECT_EQ(data.settings.charttime, 60);
    EXPECT_EQ(data.settings.chartnum[1][0], kKindVolume);
    EXPECT_EQ(data.settings.ChartCol[3][0], 255);
    EXPECT_EQ(data.settings.WinHeight[0], 400);
}

} // namespace
