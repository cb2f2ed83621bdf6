/*
 * Runs the feed against a real loopback socket and checks the bytes that arrive and the
 * subscriptions left over. A listener plays the chart program, recording ports stand in for
 * starting it and for subscribing, and a fake clock moves the reconnect timer without real
 * waiting. Both ends run on the test's own thread, so waiting means polling the feed and the
 * listener in turn. A sentinel trade closes each exchange, which makes it possible to check that
 * nothing was sent.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "charts/Chartapi.h"
#include "core/Clock.h"
#include "links/Clientlog.h"
#include "links/Pricetestkit.h"
#include "tests/support/Pollwait.h"

namespace {

using qm::testsupport::PollUntil;

// The chart program's side: listens on 127.0.0.1, takes each new
// connection in place of the last, and keeps what arrives.
class LineListener {
  public:
    LineListener()
    {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // The zeroed address leaves the port at 0, so the system picks a free one. getsockname
        // reads it back for the feed's port setting, and parallel test runs do not collide.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listen_, 4), 0);
        EXPECT_EQ(getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port_ = ntohs(address.sin_port);
    }
    ~LineListener()
    {
        DropConnection();
        close(listen_);
    }
    // The object owns its descriptors, so a copy would close them a second time.
    LineListener(const LineListener&) = delete;
    LineListener& operator=(const LineListener&) = delete;

    uint16_t Port() const { return port_; }
    int Accepted() const { return accepted_; }
    std::string& Received() { return received_; }
    void Poll()
    {
        // The listening socket does not block, so this returns -1 at once when nobody is
        // connecting.
        const int conn = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (conn >= 0) {
            DropConnection();
            conn_ = conn;
            ++accepted_;
        }
        char buffer[4096];
        ssize_t n = 0;
        // Reads until nothing is waiting or the other end has closed. Neither case drops the
        // connection here; only DropConnection or a newer connection does.
        while (conn_ >= 0 && (n = recv(conn_, buffer, sizeof buffer, 0)) > 0)
            received_.append(buffer, static_cast<size_t>(n));
    }
    void DropConnection()
    {
        if (conn_ >= 0)
            close(conn_);
        // Resetting to -1 keeps a second call from closing a descriptor number that may have been
        // reused since.
        conn_ = -1;
    }

  private:
    int listen_ = -1;
    int conn_ = -1;
    uint16_t port_ = 0;
    int accepted_ = 0;
    std::string received_;
};

// A price of 38130 with 2 decimals stands for 381.30. The zeroed struct and strncpy leave the rest
// of the code field zero.
TTickerData Trade(const char* product, int32_t price, int32_t qty, uint8_t decimals)
{
    TTickerData trade{};
    std::strncpy(trade.ProdCode, product, sizeof trade.ProdCode);
    trade.Price = price;
    trade.Qty = qty;
    trade.DecInPrice = decimals;
    return trade;
}

// Joins the feed to recording ports and a listener on top of the price store fixture. Nothing is
// started for real, and each subscribe or release is logged as "+code" or "-code".
class ChartFeedTest : public qm::test::PriceStoreTest {
  protected:
    TChartFeedPorts Ports()
    {
        // The lambdas refer to the fixture's members, so those members must exist for as long as
        // the feed does.
        return {.subscribe = [this](const char* code) { subscriptions_.push_back(std::string("+") + code); },
                .release = [this](const char* code) { subscriptions_.push_back(std::string("-") + code); },
                .programPath = [] { return std::string("/opt/chart/vezuz-er.exe"); },
                .startProgram =
                    [this](const std::string& path, std::string& error) {
                        started_.push_back(path);
                        // Set even when the start succeeds; the feed reads it only after a
                        // non-zero result.
                        error = "refused for the test";
                        // Read at the time of the call, so a test can change the result after the
                        // feed has been built.
                        return startResult_;
                    },
                .port = listener_.Port()};
    }
    // The references the feed holds, by product.
    std::map<std::string, int> HeldReferences() const
    {
        // Replays the log, adding 1 for "+" and taking 1 off for "-", and erases a product that
        // returns to 0. An empty map therefore means every subscription was given back, while a
        // release too many would show as -1.
        std::map<std::string, int> held;
        for (const std::string& change : subscriptions_)
            if ((held[change.substr(1)] += change[0] == '+' ? 1 : -1) == 0)
                held.erase(change.substr(1));
        return held;
    }
    void PollBoth()
    {
        // The feed goes first, so that what it writes can be read in the same round.
        feed_.Poll();
        listener_.Poll();
    }
    void StartAndConnect(const char* product)
    {
        feed_.StartChartProgram(product);
        // Both ends are awaited because the feed can see its connection established before the
        // listener has accepted it. A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(PollUntil([&] { return feed_.Link().IsConnected() && listener_.Accepted() > 0; },
                              [&] { PollBoth(); }));
    }
    // What the listener received up to and including the sentinel trade.
    std::string ReceivedThroughSentinel()
    {
        // The stream keeps its order, so once this line arrives everything sent earlier has
        // arrived too. The trade has price 0 and therefore yields the quantity line alone, and no
        // case uses 99999 itself. The link must be connected, or the sentinel is dropped and the
        // wait fails.
        const std::string sentinel = "I " + feed_.Symbol() + " 190 99999\n";
        feed_.OnTicker(Trade(feed_.Product().c_str(), 0, 99999, 0));
        std::string& received = listener_.Received();
        EXPECT_TRUE(
            PollUntil([&] { return received.find(sentinel) != std::string::npos; }, [&] { PollBoth(); }));
        // The returned text stops just before the sentinel, so an empty string means nothing was
        // sent ahead of it.
        std::string lines = received.substr(0, received.find(sentinel));
        received.clear();
        return lines;
    }

    // The clock members come before the feed, so the fake clock is in place when the feed is made
    // and outlasts it.
    qm::FakeClock clock_;
    qm::ScopedClock scopedClock_{clock_};
    LineListener listener_;
    std::vector<std::string> subscriptions_;
    std::vector<std::string> started_;
    int startResult_ = 0;
    // Must stay the last member: Ports() reads the listener's port, and the feed's destructor may
    // still call the release port, which writes to subscriptions_.
    TChartFeed feed_{Ports()};
};

TEST_F(ChartFeedTest, TheChartProgramReadsExactlyTheLinesOfTheValuesPresent)
{
    TProduct& hsi = Add(qm::test::MakeProduct("HSIZ6", 0));
    TProduct& tencent = Add(qm::test::MakeProduct("0700.HK", 2));
    StartAndConnect("HSIZ6");
    // The cases run in order on one feed and the same two quotes, so they build on each other. The
    // unchanged-quote case, for example, needs the values left by the one before it.
    const struct {
        const char* what;
        const char* symbol;
        const char* product;
        std::function<void()> act;
        const char* lines;
    } cases[] = {
        {"a whole quote in the fixed order", "HSIZ6", "HSIZ6",
         [&] {
             hsi.TradePrice[0] = 20150;
             hsi.BidPrice[0] = 20149;
             hsi.AskPrice[0] = 20151;
             hsi.HighPrice = 20300;
             hsi.LowPrice = 20000;
             hsi.OpenPrice = 20100;
             hsi.PrevClose = 20080;
             PriceList->MarkUpdatedByKey(qm::test::Key("HSIZ6"));
             feed_.SendSnapshot();
         },
         "I HSIZ6 133 20150\nI HSIZ6 129 20149\nI HSIZ6 130 20151\nI HSIZ6 144 20300\n"
         "I HSIZ6 145 20000\nI HSIZ6 154 20100\nI HSIZ6 153 20080\n"},
        {"no-value marks and zeros are left out", "HSIZ6", "HSIZ6",
         [&] {
             hsi.TradePrice[0] = 0;
             // The largest and smallest 32-bit values mean no bid and no ask, so the high is the
             // only value left to send.
             hsi.BidPrice[0] = 2147483647;
             hsi.AskPrice[0] = -2147483647 - 1;
             hsi.HighPrice = 20310;
             hsi.LowPrice = hsi.OpenPrice = hsi.PrevClose = 0;
             PriceList->MarkUpdatedByKey(qm::test::Key("HSIZ6"));
             feed_.SendSnapshot();
         },
         "I HSIZ6 144 20310\n"},
        {"an unchanged quote sends nothing", "HSIZ6", "HSIZ6", [&] { feed_.SendSnapshot(); }, ""},
        {"a trade: price, then quantity", "HSIZ6", "HSIZ6",
         [&] { feed_.OnTicker(Trade("HSIZ6", 20152, 3, 0)); }, "I HSIZ6 133 20152\nI HSIZ6 190 3\n"},
        {"a trade of quantity 0 sends its price only", "HSIZ6", "HSIZ6",
         [&] { feed_.OnTicker(Trade("HSIZ6", 20153, 0, 0)); }, "I HSIZ6 133 20153\n"},
        {"another product's trade is not sent", "HSIZ6", "HSIZ6",
         [&] { feed_.OnTicker(Trade("HSIF7", 20160, 1, 0)); }, ""},
        {"a symbol unlike its product names the lines", "TENCENT", "0700.HK",
         [&] {
             // With 2 decimals 38120 is written as 381.20. The lines carry TENCENT although the
             // quote and the trade are found by 0700.HK.
             tencent.BidPrice[0] = 38120;
             tencent.AskPrice[0] = 38140;
             PriceList->MarkUpdatedByKey(qm::test::Key("0700.HK"));
             feed_.SendSnapshot();
             feed_.OnTicker(Trade("0700.HK", 38130, 100, 2));
         },
         "I TENCENT 129 381.20\nI TENCENT 130 381.40\nI TENCENT 133 381.30\nI TENCENT 190 100\n"},
        {"a full 16-character symbol", "ABCDEFGHIJKLMNOP", "0700.HK",
         [&] { feed_.OnTicker(Trade("0700.HK", 38150, 0, 2)); }, "I ABCDEFGHIJKLMNOP 133 381.50\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        feed_.SetChartSymbol(c.symbol, c.product);
        c.act();
        EXPECT_EQ(ReceivedThroughSentinel(), c.lines);
        // Clears the updated marks; otherwise the next snapshot would send the same quote again.
        PriceList->ClearAllFlags();
    }
}

TEST_F(ChartFeedTest, StartTwiceAndStopOnceLeaveNoSubscriptionAndMovesFollowTheProduct)
{
    feed_.StartChartProgram("HSIZ6");
    // The second start releases and retakes the product, then finds it already subscribed when
    // connecting. The log reads "+", "-", "+", which leaves one reference.
    feed_.StartChartProgram("HSIZ6");
    EXPECT_EQ(HeldReferences(), (std::map<std::string, int>{{"HSIZ6", 1}}));
    // Moving while subscribed must release the old product and take the new one, so only HSIF7
    // remains.
    feed_.SetChartSymbol("HSI", "HSIF7");
    EXPECT_EQ(HeldReferences(), (std::map<std::string, int>{{"HSIF7", 1}}));
    feed_.DisconnectChartProgram();
    EXPECT_TRUE(HeldReferences().empty());
    EXPECT_FALSE(feed_.FeedConnected());
    // With the feed switched off first, Stop still drops the connection and the subscription.
    feed_.ConnectChartProgram();
    feed_.SetFeedEnabled(false);
    feed_.DisconnectChartProgram();
    EXPECT_TRUE(HeldReferences().empty());
    // Goes past the five-second reconnect delay, so a link that was still wanted would try again.
    clock_.AdvanceSeconds(6);
    EXPECT_TRUE(PollUntil([&] { return feed_.Link().IsClosed(); }, [&] { PollBoth(); }));
    // A product set while nothing is held subscribes nothing.
    feed_.SetChartSymbol("X", "HSIG7");
    EXPECT_TRUE(HeldReferences().empty());
}

TEST_F(ChartFeedTest, StartRunsTheProgramByItsPathAndConnectsEvenWhenTheStartFails)
{
    // Makes the start port report a failure; the connection must come up all the same.
    startResult_ = -1;
    StartAndConnect("HSIZ6");
    // One start leads to exactly one launch, with the path taken from the programPath port.
    EXPECT_EQ(started_, (std::vector<std::string>{"/opt/chart/vezuz-er.exe"}));
    EXPECT_TRUE(feed_.FeedEnabled());
    EXPECT_TRUE(feed_.FeedConnected());
    EXPECT_EQ(feed_.Symbol(), "HSIZ6");
    EXPECT_EQ(feed_.Product(), "HSIZ6");
}

TEST_F(ChartFeedTest, ALostProgramIsReconnectedFiveSecondsLaterAndNothingPilesUpMeanwhile)
{
    StartAndConnect("HSIZ6");
    // Closing the listener's end is what the feed sees when the chart program goes away.
    listener_.DropConnection();
    ASSERT_TRUE(PollUntil([&] { return feed_.Link().IsClosed(); }, [&] { PollBoth(); }));
    PollBoth();
    // While the link is down the trades are dropped, not queued.
    feed_.OnTicker(Trade("HSIZ6", 20150, 1, 0));
    EXPECT_EQ(feed_.Link().SendQueueLength(), 0);
    clock_.AdvanceSeconds(5);
    // The second accept proves that this is a new connection and not the old one still reported as
    // up.
    ASSERT_TRUE(PollUntil([&] { return feed_.Link().IsConnected() && listener_.Accepted() == 2; },
                          [&] { PollBoth(); }));
    // The trade made while the link was down must not turn up ahead of the sentinel.
    EXPECT_EQ(ReceivedThroughSentinel(), "");
    // Stopped, the link stays down.
    feed_.DisconnectChartProgram();
    clock_.AdvanceSeconds(30);
    // There is no event to wait for when nothing should happen, so a fixed number of rounds gives
    // a wrong reconnect the chance to show. The 30 seconds are six times the retry delay.
    for (int i = 0; i < 20; ++i)
        PollBoth();
    EXPECT_EQ(listener_.Accepted(), 2);
}

} // namespace
