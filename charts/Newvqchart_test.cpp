// The chart controller's load cycle against a port double: products that
// appear late or never, answers that fail, arrive late or belong to a
// superseded request, and the subscriptions each path leaves.
#include "charts/Newvqchart.h"

#include "core/Langtext.h"
#include "core/Textids.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// 2025-12-14 10:00:00 in Hong Kong.
constexpr int64_t kNewvqchartTen = 1765677600;

// The count in front covers the whole text, its own digits and the colon included, so it is
// adjusted until it agrees with itself. For a rest of 8 characters the first guess is 10, but two
// digits, a colon and 8 make 11, which then holds.
std::string NewvqchartCounted(const std::string& rest)
{
    size_t total = rest.size() + 2;
    while (std::to_string(total).size() + 1 + rest.size() != total)
        total = std::to_string(total).size() + 1 + rest.size();
    return std::to_string(total) + ":" + rest;
}

// Builds a good answer with one bar a minute from 10:00, each closing at 10.25. The chart takes
// decimals 2 and price step 5 from the header; FakePort::ProductInfo gives 3 and 7, so a test can
// tell which source was used.
std::string BarAnswer(int bars)
{
    std::string rest = "0:2:5:";
    for (int i = 0; i < bars; ++i)
        rest += "10.0,10.5,9.5,10.25,100," + std::to_string(kNewvqchartTen + 60 * i) + ",0\n";
    return NewvqchartCounted(rest);
}

// Everything the port answers from or records. The fixture owns it and FakePort only refers to it,
// so a test can go on changing and reading it after the chart has taken the port.
struct PortState {
    std::string base = "https://127.0.0.1:1/chart";
    std::set<std::string> known{"HSIZ5"};
    std::set<std::string> disabled;
    std::map<std::string, int> refs; // subscriptions held
    std::vector<std::string> urls;
    std::vector<std::pair<std::string, std::string>> popups;
    TChartPort::DoneFn done;
    TChartPort::ErrorFn error;
    int64_t now = 0;
    int32_t businessDate = 20251214;
    std::vector<TChartDoneTrade> trades;
    std::map<std::string, std::vector<TChartTick>> ticks; // the local ticker list
};

// Answers from PortState without threads or delays. A test plays the server by calling the stored
// done or error, which belong to the latest request only, and time passes only when the test
// changes now.
class FakePort final : public TChartPort {
  public:
    explicit FakePort(PortState& s) : s_(s) {}
    std::string ChartDataUrl() override { return s_.base; }
    std::string SignQuery(const std::string& url) override { return url + "&sso_token=T&key=K"; }
    bool IsProductKnown(const std::string& code) override { return s_.known.count(code) > 0; }
    bool IsProductEnabled(const std::string& code) override { return s_.disabled.count(code) == 0; }
    bool ProductInfo(const std::string& code, int32_t& decimals, int32_t& tick, int32_t& mode) override
    {
        decimals = 3;
        tick = 7;
        mode = -1;
        return IsProductKnown(code);
    }
    void Subscribe(const std::string& code) override { ++s_.refs[code]; }
    void Release(const std::string& code) override
    {
        // A balanced release removes the entry, so an empty map means nothing is held. One release
        // too many leaves -1 in the map, which the comparisons of refs catch as well.
        if (--s_.refs[code] == 0)
            s_.refs.erase(code);
    }
    int StartHttp(const std::string& url, DoneFn done, ErrorFn error) override
    {
        s_.urls.push_back(url);
        s_.done = std::move(done);
        s_.error = std::move(error);
        return 0;
    }
    // Aborting leaves the stored callbacks usable, which lets a test deliver the answer of a
    // request the chart has given up.
    void AbortHttp() override {}
    void DeliverHttp() override {}
    void QueuePopup(const std::string& text, const std::string& title) override
    {
        s_.popups.emplace_back(text, title);
    }
    int64_t NowMs() override { return s_.now; }
    int32_t BusinessDate() override { return s_.businessDate; }
    int32_t DoneTradeCount() override { return int32_t(s_.trades.size()); }
    bool DoneTradesChanged() override { return false; }
    bool DoneTrade(int32_t index, TChartDoneTrade& trade) override
    {
        if (index < 0 || size_t(index) >= s_.trades.size())
            return false;
        trade = s_.trades[size_t(index)];
        return true;
    }

    std::vector<TChartTick> Ticks(const std::string& code) override
    {
        const auto found = s_.ticks.find(code);
        return found == s_.ticks.end() ? std::vector<TChartTick>{} : found->second;
    }

  private:
    PortState& s_;
};

class ChartLoadTest : public ::testing::Test {
  public:
    ChartLoadTest() : chart(std::make_unique<FakePort>(port), 20000)
    {
        chart.Init();
        chart.OnProductLoaded = [this] { ++loaded; };
    }
    // Moves the clock first and then polls once, so a time limit is seen as passed in that single
    // poll. Advance(0) lets the chart take its next step without any time passing.
    void Advance(int seconds)
    {
        port.now += seconds * 1000LL;
        chart.Poll();
    }
    // Loads the product to the sent request.
    void Request(const std::string& code)
    {
        ASSERT_EQ(chart.LoadProduct(code, false, true), 0);
        chart.Poll();
    }
    void ExpectFailedWithMessage()
    {
        EXPECT_EQ(chart.LoadState, ChartLoadState::Idle);
        EXPECT_TRUE(chart.ProdCode.empty());
        ASSERT_FALSE(port.popups.empty());
        EXPECT_EQ(port.popups.back().first, GetLangText(txt::LoadChartErrorCheckInput));
        EXPECT_EQ(port.popups.back().second, "VQChart");
    }

    // Declared before the chart so that it is destroyed after it: the port inside the chart keeps
    // a reference to this object.
    PortState port;
    TNewVQChart chart;
    int loaded = 0;
};

TEST_F(ChartLoadTest, AKnownProductLoadsItsBarsAndKeepsOneSubscription)
{
    Request("HSIZ5");
    ASSERT_EQ(chart.LoadState, ChartLoadState::Downloading);
    ASSERT_EQ(port.urls.size(), 1u);
    // The signing parameters stand between the action and the product: the address is signed
    // first, and product and period are appended after.
    EXPECT_NE(
        port.urls[0].find("/pserver/chartdata_query.php?&action=vqchart&sso_token=T&key=K&prod_code=HSIZ5"
                          "&second=60"),
        std::string::npos);
    port.done(BarAnswer(30));
    chart.Poll();
    EXPECT_EQ(chart.LoadState, ChartLoadState::Idle);
    EXPECT_EQ(chart.ProdCode, "HSIZ5");
    EXPECT_EQ(chart.Graph->BarCount(), 30);
    EXPECT_EQ(chart.Decimals, 2);
    EXPECT_EQ(chart.PriceStep, 5);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(port.refs, (std::map<std::string, int>{{"HSIZ5", 1}}));
    const auto range = chart.ScrollBarRange();
    // The view starts at its right end: 30 bars and 5 more places make 35 for both position and
    // maximum.
    EXPECT_EQ(range.position, 35);
    EXPECT_EQ(range.maximum, 35);

    // The same product again is refused unless forced; a reload keeps one
    // subscription.
    EXPECT_EQ(chart.LoadProduct("HSIZ5", false, true), -1);
    EXPECT_EQ(chart.LoadProduct("HSIZ5", true, true), 0);
    EXPECT_EQ(chart.LoadProduct("HSIZ5", true, true), -1); // not yet picked up
    chart.Poll();
    port.done(BarAnswer(31));
    chart.Poll();
    EXPECT_EQ(chart.Graph->BarCount(), 31);
    EXPECT_EQ(port.refs, (std::map<std::string, int>{{"HSIZ5", 1}}));
}

// Each case starts from a loaded HSIZ5 and lets the load of UNKNOWN fail at a different stage. The
// chart must end up empty, so the subscription and bars of HSIZ5 have to go along with anything
// taken for UNKNOWN.
TEST_F(ChartLoadTest, EveryFailureEndsInTheMessageAndReleasesWhatItHeld)
{
    const struct {
        const char* name;
        std::function<void(ChartLoadTest&)> fail;
    } cases[] = {
        {"unknown product for 20 s", [](ChartLoadTest& t) { t.Advance(20); }},
        {"never enabled for 10 s",
         [](ChartLoadTest& t) {
             t.port.known.insert("UNKNOWN");
             t.port.disabled.insert("UNKNOWN");
             // This poll moves the load past the product list, so the 10 seconds that follow are
             // spent waiting for the product to be enabled.
             t.Advance(0);
             t.Advance(10);
         }},
        {"no answer in 50 s",
         [](ChartLoadTest& t) {
             t.port.known.insert("UNKNOWN");
             t.Advance(0);
             t.Advance(50);
         }},
        {"byte count off by one",
         [](ChartLoadTest& t) {
             t.port.known.insert("UNKNOWN");
             t.Advance(0);
             const std::string good = BarAnswer(3);
             // BarAnswer(3) is 121 characters long and says so; here the count becomes 122 while
             // the text from the colon on is unchanged. The rest is valid, so only the count can
             // cause the failure.
             t.port.done(std::to_string(good.size() + 1) + good.substr(good.find(':')));
             t.chart.Poll();
         }},
        {"empty answer",
         [](ChartLoadTest& t) {
             t.port.known.insert("UNKNOWN");
             t.Advance(0);
             t.port.done("");
             t.chart.Poll();
         }},
        {"HTTP error",
         [](ChartLoadTest& t) {
             t.port.known.insert("UNKNOWN");
             t.Advance(0);
             t.port.error();
             t.chart.Poll();
         }},
    };
    for (const auto& c : cases) {
        // Assigning replaces the contents in place, so the reference in FakePort stays valid. It
        // also sets the clock back to 0, and Init has to follow because the same chart serves
        // every case.
        port = PortState{};
        chart.Init();
        Request("HSIZ5");
        port.done(BarAnswer(5));
        chart.Poll();
        ASSERT_EQ(chart.ProdCode, "HSIZ5") << c.name;

        SCOPED_TRACE(c.name);
        ASSERT_EQ(chart.LoadProduct("UNKNOWN", false, true), 0);
        chart.Poll();
        c.fail(*this);
        ExpectFailedWithMessage();
        EXPECT_TRUE(port.refs.empty()) << c.name;
        EXPECT_EQ(chart.Graph->BarCount(), 0) << c.name;
    }
}

TEST_F(ChartLoadTest, AnAnswerOfASupersededRequestIsDropped)
{
    port.known.insert("OTHER");
    Request("HSIZ5");
    // Copied now, because the next StartHttp overwrites port.done.
    const TChartPort::DoneFn first = port.done;
    ASSERT_EQ(chart.LoadProduct("OTHER", false, true), 0);
    first(BarAnswer(7)); // the old answer arrives while the new request waits
    chart.Poll();
    // Had the late answer been taken, 7 bars would be shown; instead this poll has sent the
    // request for OTHER and the chart waits for it.
    EXPECT_EQ(chart.LoadState, ChartLoadState::Downloading);
    EXPECT_EQ(port.urls.size(), 2u);
    port.done(BarAnswer(9));
    chart.Poll();
    EXPECT_EQ(chart.ProdCode, "OTHER");
    EXPECT_EQ(chart.Graph->BarCount(), 9);
    EXPECT_EQ(port.refs, (std::map<std::string, int>{{"OTHER", 1}}));
}

// The text sent is "9:-1:0:0:". With -1 where a good answer has 0, the load still counts as
// successful: the product stays on screen and the decimals come from ProductInfo, not from the
// header's 0.
TEST_F(ChartLoadTest, NoDataIsAnEmptyChartWithoutAMessage)
{
    Request("HSIZ5");
    port.done(NewvqchartCounted("-1:0:0:"));
    chart.Poll();
    EXPECT_EQ(chart.ProdCode, "HSIZ5");
    EXPECT_EQ(chart.Graph->BarCount(), 0);
    EXPECT_EQ(chart.Decimals, 3); // from the product list
    EXPECT_TRUE(port.popups.empty());
}

// An empty address and a plain http one are treated alike: the product is known and enabled, yet
// the load stays in the waiting stage, sends nothing and fails after 10 seconds.
TEST_F(ChartLoadTest, NoRequestWithoutAnHttpsAddress)
{
    for (const char* base : {"", "http://127.0.0.1:1/chart"}) {
        port = PortState{};
        port.base = base;
        chart.Init();
        Request("HSIZ5");
        EXPECT_EQ(chart.LoadState, ChartLoadState::WaitEnabled) << base;
        EXPECT_TRUE(port.urls.empty()) << base;
        Advance(10);
        ExpectFailedWithMessage();
    }
}

TEST_F(ChartLoadTest, IntervalsKeepTheirZoomAndTickChartsAskForTicks)
{
    Request("HSIZ5");
    port.done(BarAnswer(30));
    chart.Poll();
    EXPECT_EQ(chart.SetInterval(60, false, false), -1);
    ASSERT_EQ(chart.SetInterval(5, false, false), 0);
    chart.Poll();
    port.done(BarAnswer(30));
    chart.Poll();
    // Two steps from the starting spacing of 4 give 6 for the 5-second chart only: going back to
    // 60 finds 4, and returning to 5 finds 6 again.
    chart.ZoomIn();
    chart.ZoomIn();
    EXPECT_EQ(chart.Graph->Graph.barSpacing, 6);
    chart.SetInterval(60, false, false);
    chart.Poll();
    port.done(BarAnswer(30));
    chart.Poll();
    EXPECT_EQ(chart.Graph->Graph.barSpacing, 4);
    chart.SetInterval(5, false, false);
    chart.Poll();
    port.done(BarAnswer(30));
    chart.Poll();
    EXPECT_EQ(chart.Graph->Graph.barSpacing, 6);
    EXPECT_EQ(chart.GetSavedZoom(86400), 4);

    ASSERT_EQ(chart.SetInterval(1, false, false), 0);
    chart.Poll();
    // A tick request has the product inside the path and carries no signing parameters. Its answer
    // is plain lines with no byte count or header in front.
    EXPECT_EQ(port.urls.back(), "https://127.0.0.1:1/chart/ticker/query/HSIZ5/100");
    port.done("10.5,3," + std::to_string(kNewvqchartTen) + "\n");
    chart.Poll();
    EXPECT_EQ(chart.Interval, 1);
    EXPECT_EQ(chart.Graph->BarCount(), 1);
}

// A load that starts while a period change is under way (the reload when the
// chart data service becomes ready, a refresh, another product) asks for the
// new period, not for the one still on screen.
TEST_F(ChartLoadTest, ALoadDuringAPeriodChangeKeepsTheNewPeriod)
{
    const struct {
        const char* name;
        bool sent; // the period's request went out before the load
        std::function<int(TNewVQChart&)> load;
        const char* product;
    } cases[] = {
        {"reload of the same product while downloading", true,
         [](TNewVQChart& c) { return c.LoadProduct("HSIZ5", false, false); }, "HSIZ5"},
        {"refresh before the request goes out", false, [](TNewVQChart& c) { return c.Reload(); }, "HSIZ5"},
        {"refresh while downloading", true, [](TNewVQChart& c) { return c.Reload(); }, "HSIZ5"},
        {"another product while downloading", true,
         [](TNewVQChart& c) { return c.LoadProduct("OTHER", false, true); }, "OTHER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port = PortState{};
        port.known.insert("OTHER");
        chart.Init();
        Request("HSIZ5");
        port.done(BarAnswer(30));
        chart.Poll();
        // The case before ended at 300, so this also checks that Init goes back to 60; otherwise
        // the SetInterval below would be refused as no change.
        ASSERT_EQ(chart.Interval, 60);
        ASSERT_EQ(chart.SetInterval(300, false, false), 0);
        // Without this poll the period change is still pending and the load must pick it up; with
        // it, the load replaces a request already sent.
        if (c.sent)
            chart.Poll();
        ASSERT_EQ(c.load(chart), 0);
        chart.Poll();
        ASSERT_FALSE(port.urls.empty());
        EXPECT_NE(port.urls.back().find("&second=300"), std::string::npos) << port.urls.back();
        port.done(BarAnswer(30));
        chart.Poll();
        EXPECT_EQ(chart.LoadState, ChartLoadState::Idle);
        EXPECT_EQ(chart.ProdCode, c.product);
        EXPECT_EQ(chart.Interval, 300);
    }
}

TEST_F(ChartLoadTest, TradesOfTheProductOnScreenOnlyMoveTheBars)
{
    Request("HSIZ5");
    port.done(BarAnswer(3));
    chart.Poll();
    const time_t inLastMinute = kNewvqchartTen + 2 * 60 + 10;
    chart.AddTicker(inLastMinute, "HSIZ5", 11, 11, 11, 11, 1, 2); // ticker type 2
    chart.AddTicker(inLastMinute, "OTHER", 11, 11, 11, 11, 1, 1);
    EXPECT_EQ(chart.Graph->Bars.close.data[2], 10.25);
    // The code is compared without regard to case, and type 1 counts as a trade, unlike type 2
    // above.
    chart.AddTicker(inLastMinute, "hsiz5", 11, 11, 11, 11, 1, 1);
    EXPECT_EQ(chart.Graph->Bars.close.data[2], 11);
    // 10:03:01 is past the last bar's minute, so a fourth bar is opened; type 20 is accepted just
    // like type 1.
    chart.AddTicker(kNewvqchartTen + 3 * 60 + 1, "HSIZ5", 12, 12, 12, 12, 1, 20);
    EXPECT_EQ(chart.Graph->BarCount(), 4);

    ASSERT_EQ(chart.LoadProduct("HSIZ5", true, true), 0);
    // The old bars are still there while the load waits, but live trades no longer reach them: the
    // close stays 12, not 13.
    chart.AddTicker(kNewvqchartTen + 3 * 60 + 2, "HSIZ5", 13, 13, 13, 13, 1, 1); // during a load
    EXPECT_EQ(chart.Graph->Bars.close.data[3], 12);
}

// Marks of the user's done trades: on the bar whose slot holds the trade's
// time of day, from the business day's first bar; a trade later than the
// last bar waits for the live bars.
TEST_F(ChartLoadTest, DoneTradesAreMarkedOnTheBarsOfTheirTimeOfDay)
{
    Request("HSIZ5");
    port.done(BarAnswer(3)); // 10:00, 10:01, 10:02
    chart.Poll();
    const auto trade = [](int64_t at, const char* code, char side, int32_t quantity) {
        return TChartDoneTrade{time_t(at), code, side, quantity};
    };
    // The quantities differ, so the sums in the mark show which trades were taken: 2 bought and 3
    // sold, without the 9 or the 5.
    port.trades = {
        trade(kNewvqchartTen + 90, "HSIZ5", 'B', 2),  // 10:01:30
        trade(kNewvqchartTen - 60, "HSIZ5", 'S', 9),  // 09:59: before the day's first bar, dropped
        trade(kNewvqchartTen + 100, "OTHER", 'B', 5), // another product
        trade(kNewvqchartTen + 105, "hsiz5", 'S', 3), // 10:01:45, the same bar
        trade(kNewvqchartTen + 310, "HSIZ5", 'B', 1), // 10:05:10, no bar yet
    };
    chart.PollTradeLog();
    ASSERT_EQ(chart.GetTradeMarkCount(), 1);
    const fmTradeMark& mark = chart.Graph->Graph.subwins[0].tradeMarks.items[0];
    EXPECT_EQ(mark.bar, 1);
    EXPECT_EQ(mark.buyCount, 2);
    EXPECT_EQ(mark.sellCount, 3);
    // The position moves past trades that were dropped or belong to another product, and stops at
    // index 4, whose bar is yet to come.
    EXPECT_EQ(chart.TradeLogPos, 4) << "the trade after the last bar is tried again";
    EXPECT_EQ(chart.LastTradeMarkBar, 1);

    chart.AddTicker(kNewvqchartTen + 305, "HSIZ5", 12, 12, 12, 12, 1, 1); // the live bars reach 10:05
    chart.PollTradeLog();
    ASSERT_EQ(chart.GetTradeMarkCount(), 2);
    EXPECT_EQ(chart.Graph->Graph.subwins[0].tradeMarks.items[1].bar, chart.Graph->BarCount() - 1);
    EXPECT_EQ(chart.TradeLogPos, 5);

    // A new load starts the marks afresh.
    ASSERT_EQ(chart.LoadProduct("HSIZ5", true, true), 0);
    EXPECT_EQ(chart.GetTradeMarkCount(), 0);
    EXPECT_EQ(chart.TradeLogPos, 0);
}

TEST_F(ChartLoadTest, WithoutBarsOfTheBusinessDayTheScanStartsAtTheFirstBar)
{
    port.businessDate = 20251215; // the bars are all of the day before
    Request("HSIZ5");
    port.done(BarAnswer(3));
    chart.Poll();
    // With no bar dated on the business day the search falls back to bar 0, and 10:00:30 lies in
    // the slot of that bar.
    EXPECT_EQ(chart.FindTodayStartBar(), 0);
    port.trades = {TChartDoneTrade{time_t(kNewvqchartTen + 30), "HSIZ5", 'B', 1}};
    chart.PollTradeLog(); // only the time of day is compared: the first bar takes it
    EXPECT_EQ(chart.GetTradeMarkCount(), 1);
}

TEST_F(ChartLoadTest, TheVolumeToggleTakesItsSubWindowAwayAndAddsOneBack)
{
    EXPECT_EQ(chart.HasVolumeChart(), 0);
    chart.ToggleVolumeChart(); // no chart yet: nothing
    EXPECT_EQ(chart.HasVolumeChart(), 0);
    Request("HSIZ5");
    port.done(BarAnswer(30));
    chart.Poll();
    ASSERT_EQ(chart.HasVolumeChart(), 1);
    const int32_t subwins = chart.GetSubwinCount();
    chart.ToggleVolumeChart();
    EXPECT_EQ(chart.HasVolumeChart(), 0);
    EXPECT_EQ(chart.GetSubwinCount(), subwins - 1);
    chart.ToggleVolumeChart();
    EXPECT_EQ(chart.HasVolumeChart(), 1);
    EXPECT_EQ(chart.GetSubwinCount(), subwins);
    // With five sub-windows there is no room for one more.
    chart.ToggleVolumeChart();
    // The loop counts on ReplaceIndicator adding a sub-window here; the ASSERT leaves the test as
    // soon as a call is refused.
    while (chart.GetSubwinCount() < kMaxSubwins)
        ASSERT_EQ(chart.ReplaceIndicator(kIndRSI), 0);
    chart.ToggleVolumeChart();
    EXPECT_EQ(chart.HasVolumeChart(), 0);
    EXPECT_EQ(chart.GetSubwinCount(), kMaxSubwins);
}

TEST_F(ChartLoadTest, CandleMarksMoveOrAreAdded)
{
    Request("HSIZ5");
    port.done(BarAnswer(3));
    chart.Poll();
    EXPECT_EQ(chart.SetCandleMarkBar(0, 0, 2.0), -1);
    EXPECT_EQ(chart.GetCandleMarkCount(), 0);
    // The position may lie between bars and its fraction is dropped: 1.7 gives bar 1, where
    // rounding would give 2, and 2.9 below gives bar 2.
    chart.AddCandleMark(1.7);
    ASSERT_EQ(chart.GetCandleMarkCount(), 1);
    EXPECT_EQ(chart.Graph->Graph.subwins[0].marks.items[0].bar, 1);
    EXPECT_EQ(chart.SetCandleMarkBar(0, 0, 2.9), 0);
    EXPECT_EQ(chart.GetCandleMarkCount(), 1);
    EXPECT_EQ(chart.Graph->Graph.subwins[0].marks.items[0].bar, 2);
    EXPECT_EQ(chart.RemoveAllCandleMarks(), 0);
    EXPECT_EQ(chart.GetCandleMarkCount(), 0);
}

// Tick charts and the local ticker list: enough of the product's trades
// build the chart without a request; a failing tick request falls back to
// whatever the list holds. Either way one subscription is held.
TEST_F(ChartLoadTest, TickChartsComeFromTheTickerListWhenItHoldsEnoughOrTheServerFails)
{
    Request("HSIZ5");
    port.done(BarAnswer(3));
    chart.Poll();
    // Trade i comes i seconds after 10:00 with price 10 + i and volume i + 1, so of five trades
    // the last has price 14 and volume 5.
    const auto ticks = [](int count) {
        std::vector<TChartTick> list;
        for (int i = 0; i < count; ++i)
            list.push_back({time_t(kNewvqchartTen + i), 10.0 + i, i + 1});
        return list;
    };

    port.ticks["HSIZ5"] = ticks(5);
    const size_t sent = port.urls.size();
    ASSERT_EQ(chart.SetInterval(1, false, false), 0);
    chart.Poll();
    ASSERT_EQ(port.urls.size(), sent + 1) << "few trades: the server is asked";
    // The server fails with five trades in the list; they become the chart, and no message
    // appears, unlike after a failed bar request.
    port.error();
    chart.Poll();
    EXPECT_EQ(chart.LoadState, ChartLoadState::Idle);
    EXPECT_TRUE(port.popups.empty());
    EXPECT_EQ(chart.ProdCode, "HSIZ5");
    ASSERT_EQ(chart.Graph->BarCount(), 5) << "every trade of the list, the last one too";
    EXPECT_EQ(chart.Graph->Bars.close.data[4], 14.0);
    EXPECT_EQ(chart.Graph->Bars.volume.data[4], 5);
    EXPECT_EQ(port.refs, (std::map<std::string, int>{{"HSIZ5", 1}}));

    port.known.insert("MHIZ5");
    port.ticks["MHIZ5"] = ticks(100);
    // The interval is still 1, and with 100 trades the chart is complete when LoadProduct returns,
    // with no Poll needed. The subscription of HSIZ5 has been released by then too.
    ASSERT_EQ(chart.LoadProduct("MHIZ5", false, true), 0);
    EXPECT_EQ(port.urls.size(), sent + 1) << "enough trades: no request";
    EXPECT_EQ(chart.ProdCode, "MHIZ5");
    EXPECT_EQ(chart.Graph->BarCount(), 100);
    EXPECT_EQ(port.refs, (std::map<std::string, int>{{"MHIZ5", 1}}));
}

// A tick chart built from the local ticker list sends no request: the
// download it replaced must not stay "under way", or the window would refuse
// every period button after it.
TEST_F(ChartLoadTest, ADownloadReplacedByTheTickerListIsNoLongerUnderWay)
{
    Request("HSIZ5");
    port.done(BarAnswer(3));
    chart.Poll();
    // This request is left unanswered, so only the switch to the ticker list can end the download,
    // and it has to do so before SetInterval returns.
    ASSERT_EQ(chart.SetInterval(300, false, false), 0);
    chart.Poll();
    ASSERT_TRUE(chart.IsDownloading());
    for (int i = 0; i < 100; ++i)
        port.ticks["HSIZ5"].push_back({time_t(kNewvqchartTen + i), 10.0 + i, 1});
    const size_t sent = port.urls.size();
    ASSERT_EQ(chart.SetInterval(1, false, false), 0);
    ASSERT_EQ(port.urls.size(), sent) << "enough trades: no request";
    EXPECT_EQ(chart.Interval, 1);
    EXPECT_FALSE(chart.IsDownloading());
}

} // namespace
