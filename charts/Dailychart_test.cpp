/*
 * Runs the chart model against a scripted web side, with a fixed day and no network or window. The
 * chart asks its port for rights, link, product and trades, and the port answers from a state
 * object that the tests fill and read. StartHttp merely stores the address and the two callbacks,
 * so a query stays pending until a test plays the server through Answer or the stored error
 * callback. Live trades go in through AddTicker and take effect at the next Poll.
 */
#include "charts/Dailychart.h"

#include "core/Debuglines.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Kept apart from the port because the chart takes ownership of the port; through this object a
// test can still change the answers and read the calls afterwards.
struct FakeWeb {
    std::vector<std::string> urls;
    TDailyChartPort::DoneFn done;
    TDailyChartPort::ErrorFn error;
    int startResult = 0;
    int aborts = 0;
    bool fullRight = true;
    bool secondRight = false;
    bool productKnown = true;
    std::string link = "https://charts.test";
    std::vector<std::string> subscribed;
    std::vector<TTickerData> trades;
};

class FakeDailyPort final : public TDailyChartPort {
  public:
    explicit FakeDailyPort(FakeWeb& web) : web_(web) {}
    bool HasFullChartRight() override { return web_.fullRight; }
    bool HasSecondChartRight() override { return web_.secondRight; }
    std::string ChartLink() override { return web_.link; }
    std::string WebQuery() override { return "&lang=0&sso_token=SECRET&time=7&key=KEYVALUE&user_id=ACC1"; }
    int StartHttp(const std::string& url, DoneFn done, ErrorFn error) override
    {
        // Address and callbacks are stored before the result is returned, so they are recorded
        // even when startResult reports a failed start.
        web_.urls.push_back(url);
        web_.done = std::move(done);
        web_.error = std::move(error);
        return web_.startResult;
    }
    void AbortHttp() override { ++web_.aborts; }
    void SubscribeTicker(const std::string& code) override { web_.subscribed.push_back(code); }
    bool FindProduct(const std::string&, Product& product) override
    {
        product.decimals = 1;
        product.lastPrice = 101.5;
        product.lastQuantity = 2;
        return web_.productKnown;
    }
    std::vector<TTickerData> TickerTrades() override { return web_.trades; }
    time_t Today() override { return 86400 * 20000; }

  private:
    FakeWeb& web_;
};

TTickerData Trade(const char* code, int32_t time, int32_t price, int32_t qty, uint8_t type = 1)
{
    TTickerData t{};
    t.Time = time;
    t.Price = price;
    t.Qty = qty;
    // The codes used here are shorter than the field, and strncpy fills the rest with zeros. With
    // DecInPrice at 1, a raw price of 1305 means 130.5.
    std::strncpy(t.ProdCode, code, sizeof t.ProdCode);
    t.DecInPrice = 1;
    t.TickerType = type;
    return t;
}

class DailyChartTest : public ::testing::Test {
  protected:
    // The view has no callbacks set. Calling an empty std::function throws, so the chart has to
    // test each one before use for these tests to pass.
    DailyChartTest() : chart_(std::make_unique<FakeDailyPort>(web_), {}) {}

    void Answer(const std::string& body)
    {
        ASSERT_TRUE(web_.done);
        // The callback is moved out and the member cleared before the call, so a query started
        // from inside the callback can store its own. A second Answer without a new query then
        // fails the assertion above.
        auto done = std::move(web_.done);
        web_.done = nullptr;
        done(body);
    }

    const int32_t today_ = 86400 * 20000;
    // Must stay declared before chart_: the port holds a reference to it, and members are
    // destroyed in reverse order, so it outlives the chart.
    FakeWeb web_;
    TDailyChart chart_;
};

TEST_F(DailyChartTest, AProductLoadsItsBarsAndTheLogShowsNoSecret)
{
    DebugLines().ShowDebug();
    chart_.SetProduct("HSIZ6");
    // The lines are copied before the debug display is switched off again, so the checks below
    // work on a snapshot.
    const std::vector<std::string> lines = DebugLines().Lines();
    DebugLines().HideDebug();
    ASSERT_EQ(web_.urls.size(), 1u);
    // The full right asks for one day before today, hence today_ - 86400; the one-minute period
    // gives second=60.
    EXPECT_EQ(web_.urls[0], "https://charts.test/pserver/ticker_query.php?prod_code=HSIZ6&query=0"
                            "&lang=0&sso_token=SECRET&time=7&key=KEYVALUE&user_id=ACC1&second=60&from_time=" +
                                std::to_string(today_ - 86400));
    EXPECT_TRUE(chart_.LockId());
    EXPECT_TRUE(chart_.QueryPending());
    EXPECT_EQ(chart_.Annotation(), "Loading...");
    ASSERT_FALSE(lines.empty());
    bool shown = false;
    for (const std::string& line : lines) {
        // Both markers come from the fake WebQuery and are part of the requested address, so
        // finding neither proves that the logged address is cut or masked.
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
        EXPECT_EQ(line.find("KEYVALUE"), std::string::npos) << line;
        shown = shown ||
                line.find("DailyChart:https://charts.test/pserver/ticker_query.php?prod_code=HSIZ6") == 0;
    }
    EXPECT_TRUE(shown);

    // The first row carries two more fields than the second, and both must become bars.
    Answer("10,12,9,11,5," + std::to_string(today_ + 60) + ",x,1\n11,13,10,12,6," +
           std::to_string(today_ + 120));
    EXPECT_FALSE(chart_.QueryPending());
    ASSERT_EQ(chart_.Bars().size(), 2u);
    // The label comes from the product's last trade in the price list, 101.5 with quantity 2, and
    // not from the bars, whose highest price is 13.
    EXPECT_EQ(chart_.LastPriceLabel(), "101.5(2)");
    EXPECT_EQ(chart_.Functions().ma1.size(), 2u);
    EXPECT_EQ(chart_.Annotation().rfind("Time=", 0), 0u);
}

TEST_F(DailyChartTest, ErrorsEndThePendingQuerySoTheNextPeriodLoads)
{
    struct Case {
        const char* name;
        int code;
    };
    for (const Case& c :
         {Case{"certificate", -60}, Case{"unreadable certificate", -51}, Case{"timeout", -28}}) {
        // One chart serves all three cases, so the addresses are cleared to make the counts below
        // hold per case.
        web_.urls.clear();
        chart_.SetProduct(std::string("P") + c.name);
        ASSERT_TRUE(chart_.QueryPending()) << c.name;
        // A period button while pending does nothing.
        chart_.SetPeriodKind(kDailyPeriodFiveMinutes);
        EXPECT_EQ(web_.urls.size(), 1u) << c.name;
        web_.error(c.code);
        EXPECT_FALSE(chart_.QueryPending()) << c.name;
        EXPECT_TRUE(chart_.Bars().empty()) << c.name;
        chart_.SetPeriodKind(kDailyPeriodFiveMinutes);
        ASSERT_EQ(web_.urls.size(), 2u) << c.name;
        EXPECT_NE(web_.urls[1].find("&second=300"), std::string::npos) << c.name;
        // The empty answer ends the five-minute query. Without it the change back to one minute
        // would be ignored, and the next case would start in the wrong period.
        Answer("");
        chart_.SetPeriodKind(kDailyPeriodMinute);
    }
}

TEST_F(DailyChartTest, ALinkThatIsNotHttpsIsNeverAsked)
{
    web_.link = "http://charts.test";
    chart_.SetProduct("HSIZ6");
    EXPECT_TRUE(web_.urls.empty());
    EXPECT_FALSE(chart_.QueryPending());
    EXPECT_TRUE(chart_.ShowCandle());
}

TEST_F(DailyChartTest, AFailedStartLeavesNothingPending)
{
    // Any result other than 0 means that no transfer runs and no callback will come, so the chart
    // must not wait for one.
    web_.startResult = -2;
    chart_.SetProduct("HSIZ6");
    EXPECT_FALSE(chart_.QueryPending());
}

TEST_F(DailyChartTest, WithoutAChartRightNothingLoads)
{
    web_.fullRight = false;
    chart_.SetProduct("HSIZ6");
    EXPECT_TRUE(web_.urls.empty());
    EXPECT_TRUE(web_.subscribed.empty());
    // The second right loads one day of history.
    web_.secondRight = true;
    chart_.SelectProduct("HSIZ6", false);
    ASSERT_EQ(web_.urls.size(), 1u);
    // The range starts at today's midnight, one day later than with the full right.
    EXPECT_NE(web_.urls[0].find("&from_time=" + std::to_string(today_)), std::string::npos);
}

TEST_F(DailyChartTest, LiveTradesExtendTheBarsAfterTheAnswer)
{
    chart_.SetProduct("HSIZ6");
    // today_ is a multiple of 86400, so adding 600 gives an exact minute and therefore the start
    // of a one-minute bar.
    const int32_t bar = today_ + 600;
    // A trade while the query is pending waits for the answer's bars.
    chart_.AddTicker(Trade("HSIZ6", bar + 5, 1000, 1));
    chart_.Poll();
    EXPECT_EQ(chart_.PendingTicks(), 1u);
    Answer("10,12,9,11,5," + std::to_string(bar - 60) + "\n10,12,9,11,5," + std::to_string(bar));
    // 30 seconds into the answered bar, so it extends that bar: 1305 is 130.5, the new high. The
    // next two trades must leave no trace, one for its product and one for its type.
    chart_.AddTicker(Trade("HSIZ6", bar + 30, 1305, 4));
    chart_.AddTicker(Trade("OTHER", bar + 30, 1, 4));
    chart_.AddTicker(Trade("HSIZ6", bar + 31, 1400, 4, 5)); // not a bar trade
    // Exactly 60 seconds after the bar's start, so it opens the third bar at 99.5; type 20 counts
    // as a bar trade.
    chart_.AddTicker(Trade("HSIZ6", bar + 60, 995, 2, 20));
    chart_.Poll();
    ASSERT_EQ(chart_.Bars().size(), 3u);
    EXPECT_DOUBLE_EQ(chart_.Bars()[1].high, 130.5);
    EXPECT_DOUBLE_EQ(chart_.Bars()[1].volume, 10) << "5 answered, 1 while pending, 4 after";
    EXPECT_DOUBLE_EQ(chart_.Bars()[2].open, 99.5);
    EXPECT_EQ(chart_.Bars()[2].time, bar + 60);
    EXPECT_EQ(chart_.LastPriceLabel(), "99.5(2)");
    EXPECT_EQ(chart_.Functions().ma1.size(), 3u);
}

TEST_F(DailyChartTest, AThousandPendingTradesAreCutToTheLastThousand)
{
    chart_.SelectProduct("HSIZ6", false);
    // An empty answer ends the query without bars, so the bars checked below come from the trades
    // alone.
    Answer("");
    for (int i = 0; i < 1500; ++i)
        chart_.AddTicker(Trade("HSIZ6", today_ + i, 1000 + i, 1));
    // AddTicker queues without limit; the cut to 1000 happens in Poll.
    EXPECT_EQ(chart_.PendingTicks(), 1500u);
    chart_.Poll();
    EXPECT_EQ(chart_.PendingTicks(), 0u);
    ASSERT_EQ(chart_.Ticks().size(), 1000u);
    EXPECT_EQ(chart_.Ticks().front().Time, today_ + 500);
    // One-minute bars of trades 500 .. 1499 seconds after midnight.
    EXPECT_EQ(chart_.Bars().front().time, today_ + 480);
    // The oldest trade kept is number 500, at raw price 1000 + 500 = 1500. It falls into the
    // minute from 480 to 539, and the dropped trades of seconds 480 to 499 do not count for the
    // open.
    EXPECT_DOUBLE_EQ(chart_.Bars().front().open, 150);
}

TEST_F(DailyChartTest, TheTickerLineKeepsItsLast501Points)
{
    for (int i = 0; i < 600; ++i)
        web_.trades.push_back(Trade(i % 2 ? "HSIZ6" : "OTHER", today_ + i, 1000 + i, 1, i % 3 == 0 ? 5 : 1));
    chart_.SetDataSet(kDailyTicker);
    chart_.SetProduct("HSIZ6");
    EXPECT_TRUE(web_.urls.empty());
    EXPECT_TRUE(chart_.ShowTicker());
    // Half of the 600 trades belong to the product. Those of type 5 are points too, although they
    // would not count for a bar.
    EXPECT_EQ(chart_.TickerPoints().size(), 300u);
    chart_.Poll(); // the first poll loads the product once more
    for (int i = 0; i < 300; ++i)
        chart_.AddTicker(Trade("HSIZ6", today_ + 1000 + i, 1000, 1));
    chart_.Poll();
    EXPECT_EQ(chart_.TickerPoints().size(), 501u);
    // The reload numbers its 300 points from 0 again and the live trades go on from 300 to 599.
    // Dropping old points does not renumber the rest, so the oldest of the 501 sits at 599 - 500 =
    // 99.
    EXPECT_DOUBLE_EQ(chart_.TickerPoints().back().x, 599);
    ASSERT_EQ(chart_.BottomLabels().size(), 2u);
    EXPECT_DOUBLE_EQ(chart_.BottomLabels()[1].first, 99);

    // The readout names the deal source of a point: i = 3 (type 5) is x = 1.
    chart_.SetDataSet(kDailyTicker);
    chart_.SelectProduct("OTHER", false);
    // Switching away and back rebuilds the line from the port's trades alone. The x values count
    // this product's trades, so i = 1, 3, 5 become x = 0, 1, 2.
    chart_.SelectProduct("HSIZ6", false);
    chart_.ShowCursorValues(1);
    EXPECT_NE(chart_.Annotation().find("(INT)"), std::string::npos) << chart_.Annotation();
    EXPECT_NE(chart_.Annotation().find("Price=100.3"), std::string::npos) << chart_.Annotation();
}

TEST_F(DailyChartTest, CaptionsFollowLockAndDataSet)
{
    // Declared before the chart, whose callback writes to it by reference.
    std::string caption;
    TDailyChart chart(std::make_unique<FakeDailyPort>(web_),
                      {.caption = [&](const std::string& c) { caption = c; }});
    chart.SetDataSet(kDailyVolatility);
    chart.SetProduct("HSIZ6");
    EXPECT_EQ(caption, "1 Minute Chart - HSIZ6 *(Volatility)");
    // SetProduct locked the chart, which the star shows; selecting without the lock removes it,
    // and ShowProduct can then change the product.
    chart.SelectProduct("HSIZ6", false);
    EXPECT_EQ(caption, "1 Minute Chart - HSIZ6(Volatility)");
    chart.ShowProduct("HHIZ6");
    EXPECT_EQ(chart.Product(), "HHIZ6");
}

} // namespace
