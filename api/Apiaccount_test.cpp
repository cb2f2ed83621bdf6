/*
 * Feeds request lines to an order port that runs on a fake core and a fake clock, and compares the
 * text lines it sends back. The fixture logs a client in first, so each test starts with a served
 * connection and no replies left over. Feed returns what was sent by the end of its call, while
 * lines caused by Poll or LinkStatus are read from sent directly. Position answers appear only
 * after the clock has moved on and Poll has run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/Apitestkit.h"
#include "api/Traderapisvr.h"
#include "core/Clock.h"

namespace {

using namespace qm::apitest;
using Replies = std::vector<std::string>;

// Numbers follow from the sequence: 3 gives order 6103 and trade 700000000003. The price 6235
// reads as 62.35 because the decimals are set to 2 after StoredOrder has filled the order.
TTradeLogData ListedTrade(int32_t sequence, const char* account)
{
    TTradeLogData t{};
    t.Sequence = sequence;
    t.TradeNo = 700000000000 + sequence;
    t.Time = 1718000100;
    std::strcpy(t.AccNo, account);
    t.Order = StoredOrder(6100 + sequence, "00005", 'S', 6235, 400);
    t.Order.DecInPrice = 2;
    t.Order.Status = 9;
    return t;
}

// A logged-in client of the order port; what the port sends is kept by line.
class ApiAccountDataTest : public ::testing::Test {
  protected:
    // The send callback reports the full length back, so the port sees each line as sent
    // completely.
    ApiAccountDataTest()
        : port(
              core,
              [this](int, const char* bytes, int32_t length) {
                  sent.emplace_back(bytes, static_cast<size_t>(length));
                  return length;
              },
              nullptr)
    {
        // The port is marked as started before the client is accepted and logs in.
        port.State().started = true;
        EXPECT_TRUE(port.OnAccepted(3, 0x7F000001));
        Feed("3101,0,DEMO1,demo1,\r\n");
        // Drops the login's own replies, which would otherwise show up in the first Feed.
        sent.clear();
    }
    // The swap empties sent, so no reply is returned twice; lines left by an earlier Poll would be
    // returned as well.
    Replies Feed(const std::string& line)
    {
        port.OnReceived(3, line.data(), static_cast<int32_t>(line.size()));
        Replies out;
        out.swap(sent);
        return out;
    }

    // Order matters: the port is built last and destroyed first, so the clock, the core and sent
    // outlive it.
    qm::FakeClock clock;
    qm::ScopedClock scopedClock{clock};
    FakeApiCore core;
    Replies sent;
    TTraderAPISvr port;
};

TEST_F(ApiAccountDataTest, ListQueries)
{
    core.orders[5001] = StoredOrder(5001, "00700", 'B', 3502, 100);
    core.doneTrades = {ListedTrade(3, "ACC00001"), ListedTrade(5, "ACC00001")};
    core.buyingPower = 1250000.5;
    struct Case {
        const char* name;
        const char* line;
        bool ordersLoaded;
        Replies replies;
    };
    // The short line with only a first bound checks that a missing last bound leaves the range
    // open. Mask 5 is 4 + 1, and its position header comes first.
    const Case cases[] = {
        {"orders",
         "3186,0\r\n",
         true,
         {"3186,3,ACC00001,1,0\r\n",
          "3119,0,0,ACC00001,5001,00700,B,350.2,100,,0,0,0,,0,,0,,0,,0,0,0,0,0,0\r\n"}},
        {"orders not loaded", "3186,0\r\n", false, {"3186,3,ACC00001,0,-1\r\n"}},
        {"every trade",
         "3181,0,0,0\r\n",
         true,
         {"3181,3,ACC00001,2\r\n",
          "3109,0,3,ACC00001,6103,00005,S,62.35,400,,,,0,700000000003,9,0,1718000100,0,0,0\r\n",
          "3109,0,5,ACC00001,6105,00005,S,62.35,400,,,,0,700000000005,9,0,1718000100,0,0,0\r\n"}},
        {"trades from 4 on",
         "3181,0,4\r\n",
         true,
         {"3181,3,ACC00001,1\r\n",
          "3109,0,5,ACC00001,6105,00005,S,62.35,400,,,,0,700000000005,9,0,1718000100,0,0,0\r\n"}},
        {"first above last", "3181,0,5,3\r\n", true, {"3181,3,ACC00001,0\r\n"}},
        {"balance", "3187,0,1\r\n", true, {"3187,3,1,ACC00001,1,0\r\n", "9902,3,ACC00001,1250000.5\r\n"}},
        {"positions then balance",
         "3187,0,5\r\n",
         true,
         {"3187,3,4,ACC00001,0,0\r\n", "3187,3,1,ACC00001,1,0\r\n", "9902,3,ACC00001,1250000.5\r\n"}},
    };
    for (const Case& c : cases) {
        core.ordersLoaded = c.ordersLoaded;
        EXPECT_EQ(Feed(c.line), c.replies) << c.name;
    }
}

TEST_F(ApiAccountDataTest, PositionsAreAnsweredTogetherAtTheNextStep)
{
    TAccPos held{};
    std::strcpy(held.ProdCode, "00700");
    held.DecInPrice = 1;
    held.InOutSide = 'B';
    held.InOutQty = 100;
    held.InOutAmt = 348500;
    held.DayLong = 200;
    held.DayLongAmt = 698200;
    core.positions = {held};
    // An idle step that restarts the interval, so the requests fed next have to wait for the
    // following one.
    clock.AdvanceMilliseconds(TTraderAPISvr::kPositionStepMs);
    port.Poll();
    EXPECT_TRUE(Feed("9901,0,ACC00001,00700\r\n9901,0,ACC00001,00700\r\n9901,0,ACC00001,00388\r\n").empty());
    clock.AdvanceMilliseconds(TTraderAPISvr::kPositionStepMs);
    port.Poll();
    // The net figure joins both holdings: 348500 + 698200 = 1046700, which with 1 decimal over 300
    // shares is 348.9.
    EXPECT_EQ(sent, (Replies{"9901,3,ACC00001,00700,100,348.5,200,349.1,0,0,300,348.9\r\n"}))
        << "one answer for the twice-asked product, none for a product without position";
    sent.clear();
    Feed("9901,0,ACC00001,all\r\n");
    clock.AdvanceMilliseconds(TTraderAPISvr::kPositionStepMs);
    port.Poll();
    EXPECT_EQ(sent.size(), 1u) << "lower-case all is ALL";
}

TEST_F(ApiAccountDataTest, AeListsNeedTheAeRightAndAValidIndex)
{
    EXPECT_EQ(Feed("9081,0\r\n"), Replies{"9081,3,-1,Invalid Request !\r\n"});
    core.rights = {kRightAeMode};
    // With the right granted but no snapshot taken, even index 0 is refused.
    EXPECT_EQ(Feed("9181,0,0\r\n"), Replies{"9181,3,-1,No AETrades !\r\n"});
    core.aeTrades = {ListedTrade(1, "ACC00007"), ListedTrade(2, "ACC00008")};
    // This count request takes the snapshot that the cases below read.
    EXPECT_EQ(Feed("9081,0\r\n"), Replies{"9081,3,2\r\n"});
    struct Case {
        const char* line;
        Replies replies;
    };
    const Case cases[] = {
        {"9181,0,2\r\n",
         {"9181,3,0\r\n", "9109,0,2,ACC00008,6102,00005,S,62.35,400,,,,0,700000000002,9,1718000100\r\n"}},
        {"9181,0,3\r\n", {"9181,3,-1,Invalid AETrade Index !\r\n"}},
        {"9181,0,-1\r\n", {"9181,3,-1,Invalid AETrade Index !\r\n"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Feed(c.line), c.replies) << c.line;
    // One header and both trades.
    EXPECT_EQ(Feed("9181,0,0\r\n").size(), 3u);
    EXPECT_EQ(Feed("9186,0,0\r\n"), Replies{"9186,3,-1,No AEOrders !\r\n"});
    TAccOrder order = StoredOrder(6101, "00005", 'B', 6230, 400);
    order.DecInPrice = 2;
    order.Status = 1;
    std::strcpy(order.Ref, "AEREF");
    core.aeOrders = {{"ACC00007", order}};
    EXPECT_EQ(Feed("9086,0\r\n"), Replies{"9086,3,1\r\n"});
    EXPECT_EQ(Feed("9186,0,1\r\n"),
              (Replies{"9186,3,0\r\n", "9119,0,1,ACC00007,6101,00005,B,62.3,400,,0,0,0,AEREF\r\n"}));
}

TEST_F(ApiAccountDataTest, LinkControls)
{
    core.linkStates = {{'S', 5}};
    // 83 is the code of S, while the letter itself reads as 0. 70 is none of the three accepted
    // links and leaves no call.
    Feed("9011,0,0\r\n9012,0,0\r\n9012,0,83\r\n9012,0,S\r\n9012,0,70\r\n");
    EXPECT_EQ(core.calls, (Replies{"addresses", "rotate all", "rotate S", "rotate all"}))
        << "a letter reads as 0 and rotates every price link";
    // 80 is P and gives the login status, though linkStates holds only S; 66 has no state and
    // stays unanswered.
    EXPECT_EQ(Feed("9013,0,83\r\n9013,0,80\r\n9013,0,66\r\n"),
              (Replies{"9014,0,83,5\r\n", "9014,0,80,5\r\n"}));
    // Called outside Feed, so the pushed line is still in sent.
    port.LinkStatus('S');
    EXPECT_EQ(sent, Replies{"9014,0,83,5\r\n"});
}

// No request is fed: one Poll sends the ready notice and, behind it, the order list header. Its
// final 0 marks the list as loaded, though empty.
TEST_F(ApiAccountDataTest, ReadyNoticeBringsTheOrdersWithAutoLoad)
{
    port.State().autoLoadOrder = true;
    core.listsLoaded = true;
    port.Poll();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "9003,0,ACC00001,1\r\n");
    EXPECT_EQ(sent[1], "3186,3,ACC00001,0,0\r\n");
}

} // namespace
