// The classic chart's model against a recording port: loads, the rebuild,
// live trades and the product hand-over.
#include "charts/Classicchart.h"

#include "charts/Classicchartkit.h"
#include "charts/Fmfunctions.h"
#include "charts/Newvqchartgraph.h"
#include "core/Textids.h"
#include "ta/Recsurface.h"
#include "tests/support/Recordingio.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The members are built in the order they are declared. The recording port keeps a reference to
// port, and the view's callbacks write to repaints and captions, so chart has to stay last or it
// would start with members that do not exist yet.
class ClassicChart : public ::testing::Test {
  protected:
    ClassicChart()
        : chart(std::make_unique<RecordingClassicPort>(port),
                TClassicChartView{.repaint = [this] { ++repaints; },
                                  .caption = [this](const std::string& text) { captions.push_back(text); }})
    {
    }
    // Switches to HSIZ6 and answers the newest request at once, so the chart has its bars when
    // this returns. A failed ASSERT leaves only this helper, and the calling test runs on.
    void Load(int bars)
    {
        chart.SetProduct("HSIZ6");
        ASSERT_FALSE(port.done.empty());
        port.done.back()(ModelAnswer(bars));
    }
    int32_t Charts(int32_t s) const { return chart.Data().graph.subwins[s].charts.count; }

    PortRecord port;
    int repaints = 0;
    std::vector<std::string> captions;
    TClassicChart chart;
};

TEST_F(ClassicChart, ALoadBuildsThePriceChartTradeMarksAndIndicators)
{
    Load(30);
    EXPECT_EQ(chart.LoadState(), kClassicLoadRead);
    EXPECT_FALSE(chart.Loading());
    EXPECT_TRUE(chart.ChartReady());
    EXPECT_EQ(chart.BarCount(), 30);
    ASSERT_EQ(chart.Data().graph.subwinCount, 2);
    // Two charts in the price sub-window are the prices and the trade marks. The marks come
    // second, which the style check on item 1 relies on.
    EXPECT_EQ(Charts(0), 2);
    EXPECT_EQ(chart.Data().graph.subwins[0].charts.items[1].style, fmStyleSignal);
    EXPECT_EQ(Charts(1), 1) << "the volume of sub-window 1";
    // The view ends five places past the bar count, 30 + 5 = 35, which leaves free room to the
    // right of the newest bar.
    EXPECT_EQ(chart.Data().graph.lastBar, 35);
    EXPECT_EQ(captions.back(), "VQ Chart Analysis-<1 Min Chart-HSIZ6 Index Future>");
    // The recording port fills in just the key and the token, so user_id and system_id stay empty
    // in the request. 60 seconds is the period of a chart that has not been told otherwise.
    EXPECT_NE(port.urls[0].find(
                  "&key=KEY&user_id=&system_id=&prod_code=HSIZ6&sso_token=TOKEN&sso_time=0&second=60"),
              std::string::npos);
    EXPECT_EQ(port.calls, (std::vector<std::string>{"+price HSIZ6", "+ticker HSIZ6"}));
}

TEST_F(ClassicChart, WithoutAChartLinkTheChartIsRebuiltEmptyWithoutARequest)
{
    // The port reads the link again at each call, so clearing it after the chart was built still
    // takes effect at SetProduct.
    port.link.clear();
    chart.SetProduct("HSIZ6");
    EXPECT_TRUE(port.urls.empty());
    EXPECT_EQ(chart.LoadState(), kClassicLoadNoLink);
    EXPECT_FALSE(chart.Loading());
    EXPECT_EQ(chart.BarCount(), 0);
    EXPECT_TRUE(chart.ChartBuilt());
    EXPECT_EQ(Charts(1), 1) << "only the volume";
}

TEST_F(ClassicChart, APlainHttpLinkIsRefused)
{
    port.link = "http://127.0.0.1:9/chart";
    chart.SetProduct("HSIZ6");
    // Tries a second way into a load, so both the product switch and the period change are shown
    // to send nothing.
    chart.ChangePeriod();
    EXPECT_TRUE(port.urls.empty());
    EXPECT_EQ(chart.LoadState(), kClassicLoadFailed);
    EXPECT_FALSE(chart.Loading()) << "live trades are not held back by a load that never started";
}

TEST_F(ClassicChart, ASecondLoadDropsTheFirstsAnswer)
{
    Load(30);
    chart.LoadPeriod(300);
    chart.LoadPeriod(60);
    // Request 0 is the answered load of 30 bars, request 1 the 300 second period and request 2 the
    // return to 60 seconds.
    ASSERT_EQ(port.done.size(), 3u);
    // The overtaken request answers late with 5 bars. The chart must keep its 30 bars and go on
    // loading, because request 2 is still open; taking this answer would show 300 second bars
    // under a 60 second setting.
    port.done[1](ModelAnswer(5));
    EXPECT_TRUE(chart.Loading());
    EXPECT_EQ(chart.BarCount(), 30);
    port.done[2](ModelAnswer(7));
    EXPECT_EQ(chart.BarCount(), 7);
    EXPECT_EQ(chart.Settings().charttime, 60);
}

TEST_F(ClassicChart, AReloadDuringAPeriodChangeKeepsTheNewPeriod)
{
    // The chart link becoming known, or a product switch, while a period
    // change is on its way.
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; the chart
        // comes in as the argument.
        void (*reload)(TClassicChart&);
    } cases[] = {
        {"chart link", [](TClassicChart& c) { c.ChangePeriod(); }},
        {"product", [](TClassicChart& c) { c.SetProduct("HHIZ6"); }},
    };
    for (const auto& c : cases) {
        // A new record and chart for each case keep the request numbers fixed: 0 is the first
        // load, 1 the change to 300 seconds and 2 the reload under test.
        PortRecord record;
        TClassicChart fresh(std::make_unique<RecordingClassicPort>(record), TClassicChartView{});
        fresh.SetProduct("HSIZ6");
        record.done.back()(ModelAnswer(30));
        fresh.ChangePeriodTo(300);
        c.reload(fresh);
        ASSERT_EQ(record.urls.size(), 3u) << c.name;
        // Request 1 has not been answered when the reload starts, so the reload has to carry the
        // wanted period of 300 and not the 60 of the bars still on show.
        EXPECT_NE(record.urls[2].find("&second=300"), std::string::npos) << c.name;
        record.done[2](ModelAnswer(7));
        EXPECT_EQ(fresh.Settings().charttime, 300) << c.name;
        EXPECT_EQ(fresh.BarCount(), 7) << c.name;
    }
}

TEST_F(ClassicChart, ARefusedOrFailedAnswerKeepsTheBars)
{
    Load(30);
    chart.ChangePeriod();
    // The head says 12 while the text is 14 bytes long, and the third field after it is 0 where
    // ModelAnswer writes 1. The chart reports a failed load and keeps what it had.
    port.done.back()("12:0:0:0:1,2,3");
    EXPECT_EQ(chart.LoadState(), kClassicLoadFailed);
    EXPECT_EQ(chart.BarCount(), 30);
    chart.ChangePeriod();
    // StartHttp stores both callbacks of a request together, so the last entry of failed belongs
    // to the same request as the last entry of done.
    port.failed.back()();
    EXPECT_FALSE(chart.Loading());
    EXPECT_EQ(chart.BarCount(), 30);
}

TEST_F(ClassicChart, LiveTradesMoveTheLastBarOrOpenOne)
{
    Load(10); // last bar 09:59
    // The rows run in order on one chart, so the bar counts build on each other. 09:59:30 still
    // falls into the 09:59 bar and 10:00:00 opens the next. The lower-case code in the last row
    // shows that case does not matter when codes are compared.
    const struct {
        const char* what;
        time_t time;
        const char* code;
        int32_t type;
        int32_t bars;
    } trades[] = {
        {"another product", kModelTen, "HHIZ6", kClassicTradeNormal, 10},
        {"another trade type", kModelTen, "HSIZ6", 3, 10},
        {"the last bar", kModelTen - 30, "HSIZ6", kClassicTradeNormal, 10},
        {"a new bar", kModelTen, "hsiz6", kClassicTradeAuction, 11},
    };
    for (const auto& t : trades) {
        chart.AddTicker(t.time, t.code, 20100, 3, t.type);
        EXPECT_EQ(chart.BarCount(), t.bars) << t.what;
    }
    EXPECT_TRUE(chart.NewBar);
    // Bar 9 closed at 20005 in the answer; the trade at 09:59:30 moved its close to 20100.
    EXPECT_EQ(chart.Data().bars.close.data[9], 20100);
    EXPECT_EQ(chart.Data().graph.subwins[0].lines.items[0].value, 20100) << "the ticker line";
    // Eleven bars and the five free places give 16, so the view moved on with the new bar.
    EXPECT_EQ(chart.Data().graph.lastBar, 16);
    EXPECT_EQ(Charts(1), 1);
    // This request is left unanswered on purpose, which keeps the chart loading. The trade at
    // 10:01 would otherwise open a twelfth bar.
    chart.LoadPeriod(60);
    chart.AddTicker(kModelTen + 60, "HSIZ6", 20100, 3, kClassicTradeNormal);
    EXPECT_EQ(chart.BarCount(), 11) << "no trade while a load runs";
}

TEST_F(ClassicChart, TheRecordPageStartsOverAfterALoadAndGrowsOnlyWithANewBar)
{
    // The callbacks hold references to traded and loads, so both are declared before the chart and
    // outlive it.
    std::vector<std::pair<int32_t, int32_t>> traded;
    int loads = 0;
    TClassicChart recorded(
        std::make_unique<RecordingClassicPort>(port),
        TClassicChartView{
            .barsLoaded = [&loads] { ++loads; },
            .barTraded = [&traded](int32_t rows, int32_t bar) { traded.emplace_back(rows, bar); }});
    recorded.SetProduct("HSIZ6");
    port.done.back()(ModelAnswer(10));
    EXPECT_EQ(loads, 1);
    recorded.AddTicker(kModelTen - 30, "HSIZ6", 20100, 3, kClassicTradeNormal);
    recorded.AddTicker(kModelTen, "HSIZ6", 20105, 2, kClassicTradeNormal);
    // The pairs are row count and bar. The first trade moves bar 9 and the count is still 0 after
    // the load; the second opens bar 10 and raises it to 1.
    EXPECT_EQ(traded, (std::vector<std::pair<int32_t, int32_t>>{{0, 9}, {1, 10}}));
}

TEST_F(ClassicChart, TheProductBoxTakesADigitCodeAndAsksBeforeTheDrawingsGo)
{
    std::vector<std::string> asked;
    qm::test::RecordingIo io(asked, qm::test::RecordingIo::kQuestions);
    // Declared after io, the token is destroyed first, so the recording dialog is still there when
    // the token goes.
    const qm::SeamToken token = qm::CommonioHost.Install(io);
    port.products.insert("0700.HK");
    port.tradeClasses.insert("0700.HK");
    // The bare digits 700 lead to the product listed as 0700.HK: filled up to four digits, with
    // the market ending added.
    chart.EnterProduct("700");
    EXPECT_EQ(chart.Settings().prod_code, "0700.HK") << "nothing built: no question";
    port.done.back()(ModelAnswer(10));
    // A line put straight into the graph stands for a user's drawing. It is what makes the next
    // product change ask first.
    ASSERT_TRUE(AddGraphLine(&chart.Data().graph, 0, -1, 20000, 0xFF, 1, 0));
    io.answer = kIdNo;
    chart.EnterProduct("HSIZ6");
    EXPECT_EQ(chart.Settings().prod_code, "0700.HK");
    // The exact list shows that one question was asked so far, so the first EnterProduct, made
    // before anything was drawn, asked none.
    EXPECT_EQ(asked, std::vector<std::string>{std::string(GetLangText(txt::ChangeRemovesLines)) + " ?"});
    io.answer = kIdYes;
    chart.EnterProduct("HSIZ6");
    EXPECT_EQ(chart.Settings().prod_code, "HSIZ6");
}

TEST_F(ClassicChart, AProductTheStoreLearnsLaterIsTakenThen)
{
    Load(10);
    // The load has already recorded its own subscriptions; they are cleared so that the exact
    // comparison further down sees the hand-over alone.
    port.calls.clear();
    chart.ShowProduct("HSIZ6");
    EXPECT_TRUE(port.calls.empty()) << "the product shown already";
    // MHIZ6 is not known yet, so the chart subscribes to its price, remembers it as pending and
    // goes on showing HSIZ6.
    chart.ShowProduct("MHIZ6");
    EXPECT_EQ(chart.PendingProduct(), "MHIZ6");
    EXPECT_EQ(chart.Settings().prod_code, "HSIZ6");
    // Checking before the product has arrived must change nothing; the second check, after it is
    // known, makes the switch.
    chart.CheckPendingProduct();
    EXPECT_EQ(chart.Settings().prod_code, "HSIZ6");
    port.products.insert("MHIZ6");
    port.tradeClasses.insert("MHIZ6");
    chart.CheckPendingProduct();
    EXPECT_EQ(chart.Settings().prod_code, "MHIZ6");
    // The new price subscription dates from ShowProduct and is not taken twice. The old ticker and
    // price are released before the new ticker is subscribed.
    EXPECT_EQ(port.calls,
              (std::vector<std::string>{"+price MHIZ6", "-ticker HSIZ6", "-price HSIZ6", "+ticker MHIZ6"}));
    // XX is a known product without a trade class, so its price subscription is taken and given
    // back at once, and the chart stays where it is.
    port.products.insert("XX");
    port.calls.clear();
    chart.ShowProduct("XX");
    EXPECT_EQ(port.calls, (std::vector<std::string>{"+price XX", "-price XX"})) << "no trade class";
    // Two separate guards: LockId stops ShowProduct, and with the lock off again a StrategyId of 1
    // stops FollowProduct. The one check after both would fail if either let HHIZ6 through.
    chart.LockId = true;
    chart.ShowProduct("HHIZ6");
    chart.StrategyId = 1;
    chart.LockId = false;
    chart.FollowProduct("HHIZ6");
    EXPECT_EQ(chart.Settings().prod_code, "MHIZ6");
    // StrategyId is still 1 here, yet SetProduct switches: the guard applies to following another
    // product, not to a direct choice.
    chart.SetProduct("HHIZ6");
    EXPECT_EQ(chart.Settings().prod_code, "HHIZ6");
}

TEST_F(ClassicChart, CaptionsZoomScaleAndTexts)
{
    Load(10);
    const struct {
        int32_t period;
        const char* caption;
    } captionCases[] = {
        {5, "VQ Chart Analysis-<5 Sec Chart-HSIZ6 Index Future>"},
        {7200, "VQ Chart Analysis-<60 Min Chart-HSIZ6 Index Future>"},
        {0, "VQ Chart Analysis-<Ticker Chart-HSIZ6 Index Future>"},
    };
    for (const auto& c : captionCases) {
        // The period is written without a load, because the caption is made from the settings
        // alone.
        chart.Settings().charttime = c.period;
        EXPECT_EQ(chart.Caption(), c.caption);
    }
    chart.Settings().charttime = 300;
    fmGraph& g = chart.Data().graph;
    // 61 and 0 are the ends of the bar spacing: zooming past either leaves it as it is, and one
    // step in from 0 gives 1.
    g.barSpacing = 61;
    chart.ZoomIn();
    EXPECT_EQ(g.barSpacing, 61);
    g.barSpacing = 0;
    chart.ZoomOut();
    EXPECT_EQ(g.barSpacing, 0);
    chart.ZoomIn();
    EXPECT_EQ(g.barSpacing, 1);

    chart.HighLowSpace = 10;
    chart.AddTicker(kModelTen, "HSIZ6", 200, 1, kClassicTradeNormal); // the lowest low is 200 now
    const fmChart& price = g.subwins[0].charts.items[0];
    EXPECT_EQ(price.autoMax, 0);
    // HighLowSpace is a percentage added beyond both extremes: 20010 * 1.1 = 22011 above, and 200
    // less ten percent = 180 below. The scale is then set by hand, so autoMax is 0.
    EXPECT_DOUBLE_EQ(price.maxValue, 20010 * 1.1);
    EXPECT_DOUBLE_EQ(price.minValue, 180);

    EXPECT_EQ(chart.BarTexts(0),
              (std::vector<std::string>{"T 2026-1-1-9:50:00", "O 20000", "H 20010", "L 19990", "C 20005"}));
    EXPECT_EQ(chart.DataBoxText(0),
              "Bar: 0\nT: 2026-1-1-9:50:0\n O: 20000\n H: 20010\n L: 19990\n C: 20005\nV: 100");
}

// The price sub-window's header line: the bar's time and prices, then the
// averages' captions. A two-digit month, day and hour make the time wider than
// its set room; each text still shows whole inside the chart and apart from
// the next, and texts that fit keep their set places.
TEST_F(ClassicChart, TheHeaderLineKeepsEachTextWholeAndApart)
{
    struct Case {
        const char* name;
        int64_t firstBar;
        int32_t width;
        bool setPlaces;
    };
    constexpr int64_t kDecember18 = kModelTen + 351 * 86400 + 3600; // 2026-12-18 11:00
    // The header shows the last of 30 one-minute bars, so the times are 09:29 in January and 11:29
    // in December. The December time is longer by three digits, and the 600 wide chart also leaves
    // less room to move the texts.
    for (const Case& c : {Case{"January, before ten", kModelTen - 3600, 800, true},
                          Case{"December, late morning", kDecember18, 800, false},
                          Case{"December, a narrower chart", kDecember18, 600, false}}) {
        SCOPED_TRACE(c.name);
        PortRecord record;
        TClassicChart shown(std::make_unique<RecordingClassicPort>(record), TClassicChartView{});
        shown.SetProduct("HSIZ6");
        ASSERT_FALSE(record.done.empty());
        record.done.back()(ModelAnswer(30, c.firstBar));
        // Without averages the line would hold the bar's texts alone, and the spacing to the
        // captions behind them would go untested.
        ASSERT_TRUE(shown.AddIndicator(kKindSma, 0));
        shown.Resize(c.width, 500);
        qm::RecordingSurface surface(c.width, 500);
        shown.Paint(surface);

        // Header texts are told from the other texts of the painting by their y, which is the top
        // edge of the price sub-window.
        const int32_t top = shown.Data().graph.subwins[0].rcSub.top;
        std::vector<const qm::SurfCall*> line;
        for (const qm::SurfCall& call : surface.Calls())
            if (call.op == qm::SurfCall::kText && call.points[0].y == top)
                line.push_back(&call);
        const std::vector<std::string> bar = shown.BarTexts(29);
        ASSERT_GE(line.size(), bar.size() + 2) << "the bar's texts and the averages' captions";
        for (size_t i = 0; i < bar.size(); ++i)
            EXPECT_EQ(line[i]->text, bar[i]);
        // The widths below are measured in the font set here, so it has to match the one the
        // header is painted with.
        surface.SetFont({.face = "Arial", .pixelHeight = 11});
        // Starting from 0 also asks that the first text stands clear of the left edge. Texts that
        // merely touch fail too, since each must start beyond the end of the one before.
        int32_t end = 0;
        for (const qm::SurfCall* text : line) {
            const int32_t left = text->points[0].x;
            EXPECT_GT(left, end) << "'" << text->text << "' runs into the text before it";
            end = left + surface.TextWidth(text->text);
        }
        // The right edge is checked for the close, the last of the bar's texts; the averages'
        // captions are not held to it.
        EXPECT_LE(line[bar.size() - 1]->points[0].x + surface.TextWidth(bar.back()), c.width)
            << "the bar's close inside the chart";
        if (c.setPlaces)
            EXPECT_EQ(line[1]->points[0].x, 120) << "'" << line[1]->text << "' at its set place";
    }
}

TEST_F(ClassicChart, TheIndicatorMenuAddsAKindOnceAndLiveTradesKeepIt)
{
    Load(30);
    EXPECT_EQ(chart.SubwinForKind(kKindSma), 0);
    // Averages belong over the prices in sub-window 0, while this kind gets the next free
    // sub-window after prices and volume, number 2.
    EXPECT_EQ(chart.SubwinForKind(kKindRsi), 2);
    ASSERT_TRUE(chart.AddIndicator(kKindSma, 0));
    EXPECT_FALSE(chart.AddIndicator(kKindSma, 0)) << "one set of averages per sub-window";
    ASSERT_TRUE(chart.AddIndicator(kKindMacd, 2));
    // Sub-windows 0 to 2 are in use, so 3 would be next and 4 would leave a gap.
    EXPECT_FALSE(chart.AddIndicator(kKindRsi, 4)) << "sub-windows come one after another";
    const TClassicSettings& s = chart.Settings();
    // Each average takes its own entry, so one menu choice writes five entries of kind 1; the 0
    // ends the list. The MACD likewise takes three entries of kind 9.
    EXPECT_EQ(std::vector<int32_t>(s.chartnum[0], s.chartnum[0] + 8),
              (std::vector<int32_t>{kKindPrice, kKindTradeMarks, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(std::vector<int32_t>(s.chartnum[2], s.chartnum[2] + 4), (std::vector<int32_t>{9, 9, 9, 0}));
    EXPECT_EQ(Charts(0), 7);
    // The 30 loaded bars start at 09:50 and end at 10:19, so a trade at 10:20 opens bar 30. The
    // charts and legends must come out the same after that.
    chart.AddTicker(kModelTen + 1200, "HSIZ6", 20100, 3, kClassicTradeNormal); // opens bar 30
    ASSERT_EQ(chart.BarCount(), 31);
    EXPECT_EQ(Charts(0), 7);
    EXPECT_EQ(Charts(2), 3);
    EXPECT_EQ(chart.Data().legends[0].size(), 5u);
    // Four closes of 20005 and the new one of 20100 give 20024.
    EXPECT_EQ(chart.Data().outputs[0][0].data[30], (20005 * 4 + 20100) / 5.0) << "SMA(5) of the new bar";
}

TEST_F(ClassicChart, AnAverageAddedOverAUserLineKeepsTheListInStep)
{
    Load(30);
    TClassicChartData& data = chart.Data();
    // The user line enters as the third chart, although the settings' list of kinds has no entry
    // for it. That is why the two can get out of step when averages are added.
    ASSERT_TRUE(ShowUdfLine(data, 0, "User Defined Signal 0"));
    ASSERT_EQ(Charts(0), 3);
    ASSERT_TRUE(chart.AddIndicator(kKindSma, 0));
    const TClassicSettings& s = chart.Settings();
    EXPECT_EQ(std::vector<int32_t>(s.chartnum[0], s.chartnum[0] + 8),
              (std::vector<int32_t>{kKindPrice, kKindTradeMarks, 1, 1, 1, 1, 1, 0}));
    ASSERT_EQ(Charts(0), 8);
    // Comparing the data pointers shows that item 7 draws the user line's own values, not another
    // series that happens to look alike.
    EXPECT_EQ(data.graph.subwins[0].charts.items[7].series.data, data.udfLines[0].values.data)
        << "the user line stays after the averages";
    ASSERT_FALSE(data.legends[0].empty());
    EXPECT_EQ(data.legends[0].back().udfSlot, 0);
    // The legend holds the chart's index, so it has to follow the line from place 2 to place 7.
    EXPECT_EQ(data.legends[0].back().chart, 7);
}

} // namespace
