// The indicator dialog's work on a loaded classic chart: targets, periods,
// OK in add and edit mode, defaults and the main chart's look.
#include "charts/Classicindpro.h"

#include "charts/Classicchartkit.h"
#include "ta/Fmgraph.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a chart that already holds data: the constructor names a product and then runs
// the callback the port recorded, by hand, so nothing has to be waited for. The helpers read
// counts afresh from the graph, since adding or removing an indicator changes them.
class ClassicIndPro : public ::testing::Test {
  protected:
    ClassicIndPro() : chart(std::make_unique<RecordingClassicPort>(port), TClassicChartView{})
    {
        // The product has to be set before the next line, because calling back() on done needs at
        // least one recorded callback.
        chart.SetProduct("HSIZ6");
        port.done.back()(ModelAnswer(60));
    }
    int32_t Subwins() { return chart.Data().graph.subwinCount; }
    int32_t Charts(int32_t subwin) { return chart.Data().graph.subwins[subwin].charts.count; }
    // Marks every chart of the kind in the sub-window as the selection does;
    // the index of the first.
    int32_t Select(int32_t subwin, int32_t kind)
    {
        // Stays -1 when the kind is absent. One indicator can own several charts, so all of its
        // charts are marked, not just the first. The same index i serves chartnum and
        // charts.items, which run in parallel.
        int32_t first = -1;
        for (int32_t i = 0; i < Charts(subwin); ++i)
            if (chart.Settings().chartnum[subwin][i] == kind) {
                chart.Data().graph.subwins[subwin].charts.items[i].selected = 1;
                first = first < 0 ? i : first;
            }
        return first;
    }

    // Declared before the chart so that it is constructed first and destroyed last, as the chart's
    // port works on this record.
    PortRecord port;
    TClassicChart chart;
};

TEST_F(ClassicIndPro, ANewIndicatorGoesToItsKindsPlaceOrTheNextSubwindow)
{
    const TClassicChartData& data = chart.Data();
    EXPECT_EQ(NewIndicatorTarget(data, kKindSma), 0);
    EXPECT_EQ(NewIndicatorTarget(data, kKindSar), 0);
    const int32_t next = Subwins();
    EXPECT_EQ(NewIndicatorTarget(data, kKindRsi), next);
    EXPECT_EQ(TargetOfEntry(data, 4), next) << "an entry past the last sub-window means the next new one";
    // Adding at index Subwins() opens a new sub-window, so the count rises by one each round and
    // the loop ends. The ASSERT leaves the test if an add fails, which would otherwise repeat
    // forever. The kind changes with the count.
    while (Subwins() < kClassicSubwins)
        ASSERT_TRUE(chart.AddIndicator(kKindObv + Subwins(), Subwins()));
    EXPECT_EQ(NewIndicatorTarget(data, kKindRsi), 1) << "all five hold charts";
}

TEST_F(ClassicIndPro, ThePeriodBoxShowsAndChoosesSecondsMinutesOrTicks)
{
    struct Case {
        int32_t period, shown;
        bool minutes;
    };
    // The cases cover both sides of the unit change: 30 stays in seconds, 300 becomes 5 minutes,
    // 3600 is exactly 60 minutes, and 7200, really 120 minutes, is held at 60.
    for (const Case& c : {Case{0, 0, false}, Case{30, 30, false}, Case{300, 5, true}, Case{3600, 60, true},
                          Case{7200, 60, true}}) {
        EXPECT_EQ(ShownPeriod(c.period), c.shown) << c.period;
        EXPECT_EQ(PeriodInMinutes(c.period), c.minutes) << c.period;
    }
    // Numbers beyond 60 are cut before the unit is applied: 75 seconds becomes 60, and 90 minutes
    // becomes 60 * 60 = 3600.
    EXPECT_EQ(ChosenPeriod(75, false), 60);
    EXPECT_EQ(ChosenPeriod(90, true), 3600);
    EXPECT_EQ(ChosenPeriod(0, true), 0) << "the ticker chart";
}

TEST_F(ClassicIndPro, OkAddsAnAbsentKindStoresThePageAndLeavesAPresentOneAlone)
{
    // The count is also the index of the first sub-window that does not exist yet, so OK has to
    // create it.
    const int32_t target = Subwins();
    TIndPageValues page = ReadIndicatorPage(chart.Settings(), kKindRsi, target);
    EXPECT_EQ(page.period[0], 9);
    page.period[0] = 12;
    page.price = 1;
    EXPECT_EQ(ApplyIndicatorOk(chart, kKindRsi, target, page, false, 0, 0), "");
    EXPECT_EQ(Subwins(), target + 1);
    EXPECT_EQ(chart.Settings().chartnum[target][0], kKindRsi);
    EXPECT_EQ(chart.Settings().ind[target].rsi.period, 12);
    EXPECT_EQ(chart.Settings().ind[target].priceitemindex[3], 1);
    EXPECT_EQ(chart.Data().legends[target][0].text, "RSI(12)");

    // A different period makes an unwanted second add visible, as either two charts or a legend
    // reading RSI(20).
    page.period[0] = 20;
    EXPECT_EQ(ApplyIndicatorOk(chart, kKindRsi, target, page, false, 0, 0), "");
    EXPECT_EQ(Charts(target), 1) << "the sub-window shows RSI already";
    EXPECT_EQ(chart.Data().legends[target][0].text, "RSI(12)");
}

TEST_F(ClassicIndPro, AnAverageWhoseBoxHoldsZeroIsStoredButNotDrawn)
{
    const int32_t before = Charts(0);
    TIndPageValues page = ReadIndicatorPage(chart.Settings(), kKindEma, 0);
    // One of the five period boxes is emptied, so four new lines are expected in the main window
    // rather than five.
    page.period[1] = 0;
    EXPECT_EQ(ApplyIndicatorOk(chart, kKindEma, 0, page, false, 0, 0), "");
    EXPECT_EQ(chart.Settings().ind[0].ma[2].period[1], 0);
    EXPECT_EQ(Charts(0), before + 4);
}

TEST_F(ClassicIndPro, EditingBollingerReAddsItWithTheNewDeviation)
{
    ASSERT_TRUE(chart.AddIndicator(kKindBollinger, 0));
    // Counted after the first add, so an equal count at the end means the old bands were removed
    // and the new ones drawn.
    const int32_t charts = Charts(0);
    TIndPageValues page = ReadIndicatorPage(chart.Settings(), kKindBollinger, 0);
    EXPECT_EQ(page.text[0], "2");
    page.text[0] = "2.5";
    // Select runs while the arguments are evaluated, so the bands are already marked when the edit
    // starts.
    EXPECT_EQ(ApplyIndicatorOk(chart, kKindBollinger, 0, page, true, 0, Select(0, kKindBollinger)), "");
    EXPECT_FLOAT_EQ(chart.Settings().ind[0].bollingerdevi, 2.5F);
    EXPECT_EQ(Charts(0), charts) << "the old bands went";
    bool named = false;
    // The legend is searched by text because the main window lists other entries too, and the
    // position of this one does not matter.
    for (const TLegendItem& item : chart.Data().legends[0])
        named = named || item.text == "BOL(20,2.5)(h)";
    EXPECT_TRUE(named);
}

TEST_F(ClassicIndPro, ATextThatDoesNotParseChangesNothingEvenWhenEditing)
{
    ASSERT_TRUE(chart.AddIndicator(kKindSar, 0));
    const int32_t charts = Charts(0);
    TIndPageValues page = ReadIndicatorPage(chart.Settings(), kKindSar, 0);
    EXPECT_EQ(page.text[0], "0.02");
    // The first text is valid and only the second is broken. Storing each text as it is read would
    // leave 0.05 in sarperiod[0], so finding 0.02 there shows that both are parsed first.
    page.text[0] = "0.05";
    page.text[1] = "1..2";
    EXPECT_EQ(ApplyIndicatorOk(chart, kKindSar, 0, page, true, 0, Select(0, kKindSar)),
              "'1..2' is not a valid floating point value");
    EXPECT_EQ(chart.Settings().ind[0].sarperiod[0], 0.02);
    EXPECT_EQ(Charts(0), charts) << "the indicator stays on the chart";
}

TEST_F(ClassicIndPro, TheColourPageWritesTheRightLineAndDefaultsResetStylesAndPrice)
{
    TClassicSettings& s = chart.Settings();
    const TIndLineStyle dea = IndicatorLineStyle(s, kKindMacd, 2, 1);
    // Stops the test before the null pointers a kind may have are written through below.
    ASSERT_TRUE(dea.color && dea.type && dea.width);
    EXPECT_EQ(dea.color, &s.ind[2].macdcolor[1]);
    EXPECT_EQ(IndicatorLineStyle(s, kKindMacd, 2, 2).width, nullptr) << "the difference keeps a colour only";
    EXPECT_EQ(IndicatorLineStyle(s, kKindVolume, 2, 0).type, nullptr);
    *dea.type = 2;
    *dea.width = 3;
    // Moved off its default of 3 so that the reset can be seen. The pen style and width were
    // changed above for the same reason.
    s.ind[2].priceitemindex[4] = 0;
    const TIndPageValues page = ResetIndicatorDefaults(s, kKindMacd, 2);
    EXPECT_EQ((std::vector<int32_t>{page.period[0], page.period[1], page.period[2]}),
              (std::vector<int32_t>{12, 26, 9}));
    EXPECT_EQ(s.ind[2].macdlinetype[1], 0);
    EXPECT_EQ(s.ind[2].macdlineweight[1], 1);
    EXPECT_EQ(s.ind[2].priceitemindex[4], 3);
}

TEST_F(ClassicIndPro, TheMainChartOkStylesThePriceChartAndABlackBackgroundWhitensTheTexts)
{
    TClassicSettings& s = chart.Settings();
    TMainChartValues values = ReadMainChart(s);
    EXPECT_EQ(values.style, 0) << "candlesticks";
    EXPECT_TRUE(values.outlineEnabled);
    // Applying what was just read must be neutral: box entry 0 stands for stored style 3, and it
    // has to come back as 3.
    ApplyMainChart(chart, values);
    EXPECT_EQ(s.chartstyle, 3) << "an untouched style box keeps the style";

    // Comes before the edits, because it replaces the colours and line in values with those of the
    // chosen style. Box entry 2 becomes stored style 5.
    ShowMainChartStyle(s, 2, values);
    values.lineType = 1;
    values.up = 0x123456;
    values.background = 0;
    values.flat = true;
    values.xGrid = false;
    ApplyMainChart(chart, values);
    const fmGraph& g = chart.Data().graph;
    const fmChart& price = g.subwins[0].charts.items[0];
    EXPECT_EQ(s.chartstyle, 5);
    EXPECT_EQ(price.style, 5);
    EXPECT_EQ(price.penStyle, 1);
    EXPECT_EQ(price.color1, 0x123456);
    // Colours are kept per style, so the new one lands in the row of style 5.
    EXPECT_EQ(s.ChartCol[5][0], 0x123456);
    EXPECT_EQ(g.valueFont.color, 0xFFFFFF);
    EXPECT_EQ(g.look3D, 0);
    // A grid that is switched off is stored as weight 0.
    EXPECT_EQ(s.xgridweight, 0);
}

} // namespace
