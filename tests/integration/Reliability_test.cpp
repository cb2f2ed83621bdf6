// Reliability against the loopback broker with automatic relogin on: the
// trade server drops while orders work, a price server goes away and comes
// back, and random drops of random links during a run of orders and price
// updates. Each ends with the account equal to the broker's own record,
// every order, trade and position exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/seam/Installation.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Qpclink.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "session/Linkcheck.h"
#include "session/Loginhooks.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Pricelogin.h"
#include "session/Relogincount.h"
#include "sim/Pricesim.h"
#include "sim/Simfaults.h"
#include "sim/Simserver.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Pollwait.h"

namespace {

// Bounds each PollUntil call on its own, not a whole test: the random-drop run waits once in every
// round.
constexpr int kReliabilityWaitSeconds = 60;

// The order prices in the tests hang on last_price 20000: a buy at 20100 or a sell at 19900 fills,
// while a buy at 19000 or a sell at 21000 keeps working. Moving last_price means moving those
// prices too. The login opens ACC1; ACC2 stays closed until a test asks for it.
constexpr const char* kReliabilitySimData = R"(
[server]
system_id = SYSREL
[user TRADER1]
password = secret01
rights = 0x18600000, 0, 0x04000000
accounts = ACC1, ACC2
open_account = ACC1
[account ACC1]
name = Reliability
cash = 10000000
orders = 500
[account ACC2]
name = Reliability Two
cash = 10000000
[product HSIZ6]
name = Index Future Dec
instrument = HSI
market = FUTX
type = 1
decimals = 0
last_price = 20000
)";

// Runs the terminal and the simulated servers side by side: nothing moves on either end unless a
// test goes through Poll(), directly or by PollUntil() or Settle(). The fixture also counts trade
// deliveries and relogin requests, which the tests compare with the broker's book.
class ReliabilityTest : public ::testing::Test {
  protected:
    // Shared by InstallLoginReq and InstallLinkCheck. As the first member it is destroyed last,
    // after the price servers and the broker.
    qm::Installation loginReq_;
    void SetUp() override
    {
        // The broker has to run first: the price servers are built on its data and TLS options,
        // and their ports are then registered with its trade server.
        ASSERT_EQ(broker_.Start("reliability", kReliabilitySimData), "");
        StartPriceServers();

        WindowOptions.ReloginIntv = 1; // also the pause before a single-host price link is tried again
        // Answers the relogin question without a user: the count-down runs to its end inside the
        // call and the answer is yes.
        LinkCheckHooks.askRelogin = [this] { return CountDown(); };
        InstallLoginReq(loginReq_);
        InstallPriceLogin();
        InstallLinkCheck(loginReq_);
        ASSERT_EQ(InitPriceData(), 0);
        ASSERT_EQ(CliCallInit(), 0);
        ASSERT_EQ(InitUpdateAcc(), 0);
        ASSERT_EQ(InitMultiReq(), 0);
        SetOrderLink(TccLink);
        // The deliveries since the last trade reset, as the done-trade list keeps them.
        TccLink->Data().addClearTrade.Connect(
            [this](const TTradeLogData& trade) { ++tradeDeliveries_[trade.TradeNo]; });
        // Emptying the map at a reset makes a trade delivered once before it and once after it
        // count as 1, not 2, so a reload of the account is not taken for a duplicate.
        TccLink->Data().clearTradeLists = [this](const char*) { tradeDeliveries_.clear(); };
        // Builds the account's lists whenever a login loads an account, sized by the counts that
        // come with it. Freeing the old lists first means a second load starts from empty lists
        // instead of adding to those of the first. The token is kept so that TearDown can take out
        // this one handler.
        loadToken_ = LoginAccountHooks.loadAccount.Connect(
            [](const char*, uint16_t balances, uint16_t positions, uint16_t orders, uint8_t, int32_t) {
                char account[sizeof ClientAcc.AccNo];
                std::memcpy(account, ClientAcc.AccNo, sizeof account); // the lists' release forgets it
                ClientAcc.FreeLists();
                ASSERT_EQ(ClientAcc.CreateLists(balances, positions, orders), 0);
                std::memcpy(ClientAcc.AccNo, account, sizeof account);
            });
    }
    void TearDown() override
    {
        LoginAccountHooks.loadAccount.Disconnect(loadToken_);
        SetOrderLink(nullptr);
        FreeMultiReq();
        FreeUpdateAcc();
        CliCallFree();
        // Frees the lists the loadAccount handler created, so the next test's AllLoggedIn() cannot
        // be satisfied by a leftover order list.
        ClientAcc.FreeLists();
        FreePriceData();
        // The askRelogin handler holds a pointer to this fixture, which is gone after the test.
        LinkCheckHooks = {};
    }

    // The price slot has two servers, the other slots one.
    void StartPriceServers()
    {
        // The position here is the index into prices_: 0 and 1 serve the price slot, 2 the
        // long-price slot and 3 the information slot. The addresses below and the host-change test
        // rely on it.
        const qm::sim::SimPriceRole roles[] = {qm::sim::SimPriceRole::Price, qm::sim::SimPriceRole::Price,
                                               qm::sim::SimPriceRole::LongPrice,
                                               qm::sim::SimPriceRole::Information};
        for (qm::sim::SimPriceRole role : roles) {
            qm::sim::SimPriceOptions price;
            price.role = role;
            price.updatesPerSecond = 100;
            price.countedStamps = true; // the link's checks count updates
            prices_.push_back(std::make_unique<qm::sim::SimPriceServer>(broker_.Data(), price));
            ASSERT_EQ(prices_.back()->Start(broker_.TlsOptions()), "");
        }
        broker_.Trade().Logic().SetAddresses(
            kLinkCodePrice, {{"127.0.0.1", prices_[0]->Port()}, {"127.0.0.1", prices_[1]->Port()}});
        broker_.Trade().Logic().SetAddresses(kLinkCodeLongPrice, {{"127.0.0.1", prices_[2]->Port()}});
        broker_.Trade().Logic().SetAddresses(kLinkCodeInformation, {{"127.0.0.1", prices_[3]->Port()}});
    }

    // The relogin count-down, run to its end on a test clock.
    bool CountDown()
    {
        ++reloginsAsked_;
        // Starts at the present time and is moved by hand, so the count-down costs no real
        // waiting.
        qm::FakeClock clock(qm::NowSeconds());
        qm::ScopedClock scoped(clock);
        TReloginCountdown countdown;
        countdown.Start(WindowOptions.ReloginIntv);
        int ticks = 0;
        // The cap of 1000 steps ends the loop if the count-down never expires; the check below
        // then fails instead of the test hanging.
        while (!countdown.Expired() && ticks < 1000) {
            clock.AdvanceMilliseconds(500);
            ++ticks;
        }
        // Each step is half a second, so an interval of 1 must expire after exactly 2 steps. It is
        // an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(ticks, WindowOptions.ReloginIntv * 2);
        return true;
    }

    void Poll()
    {
        // The terminal's side goes first, then the servers. One round need not complete an
        // exchange, so callers repeat it until the result shows.
        CliPoll();
        PollMRList();
        PollPriceData();
        broker_.Trade().Poll();
        for (auto& price : prices_)
            price->Poll();
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, kReliabilityWaitSeconds);
    }
    // A few more rounds, so that anything sent twice would have arrived.
    void Settle(int milliseconds = 500)
    {
        // No condition ends this early, so each call costs its full time. Use it to show that
        // nothing more arrives, and PollUntil() to wait for something that should.
        const int64_t until = qm::NowMilliseconds() + milliseconds;
        while (qm::NowMilliseconds() < until)
            Poll();
    }

    // Goes into the failure message of the random-drop run, to show which link was stuck and on
    // which host.
    static std::string LinkStates()
    {
        std::string text;
        for (int kind = kLinkPrice; kind <= kLinkInformation; ++kind)
            text += " link " + std::to_string(kind) + ": status " +
                    std::to_string(static_cast<int>(LinkLoginStatus[kind])) + " mark " +
                    std::to_string(OtherHosts[kind].reloginMark) + " host " +
                    std::to_string(OtherHosts[kind].hostIndex) + " closed " +
                    std::to_string(LinkSlots[kind]->IsClosed());
        return text + " relogin mode " + std::to_string(LoginSession.reloginMode);
    }
    static bool AllLoggedIn()
    {
        // The order list is part of the condition because tests dereference it as soon as this
        // holds. It says nothing of what the list contains, so tests wait for the expected counts
        // separately.
        return UserLoginStatus == UserStatus::LoggedIn && ClientAcc.AccOrderList != nullptr &&
               LinkLoginStatus[kLinkPrice] == LinkStatus::LoggedIn &&
               LinkLoginStatus[kLinkLongPrice] == LinkStatus::LoggedIn &&
               LinkLoginStatus[kLinkInformation] == LinkStatus::LoggedIn;
    }

    void Login()
    {
        broker_.RequestLogin("TRADER1", "secret01", true, kLoginRequestConnect);
        ASSERT_TRUE(PollUntil(AllLoggedIn)) << "user " << int(UserLoginStatus);
        // Logged-in links do not yet mean a loaded product list, and the tests' orders and
        // subscriptions name HSIZ6.
        ASSERT_TRUE(PollUntil([] { return ProductDataComplete == 1 && FindProduct("HSIZ6"); }));
    }

    // A result of 0 covers the request only. Whether the order works or fills shows later, in the
    // order list or in tradeDeliveries_, so callers have to poll for it.
    int32_t SendOrder(char side, int32_t qty, int32_t price)
    {
        TAccOrder order{};
        qm::CopyCode(order.ProdCode, "HSIZ6");
        order.BuySell = side;
        order.Qty = qty;
        order.Price = price;
        return AddReq(1, "ACC1", order, 0, 0, nullptr, 0);
    }

    // The orders of the broker's book that are still working (a traded or
    // deleted one left the account's list).
    static size_t WorkingOrders(const qm::sim::SimBook& book)
    {
        return static_cast<size_t>(std::count_if(book.orders.begin(), book.orders.end(),
                                                 [](const auto& o) { return Working(o.second); }));
    }
    static bool Working(const qm::sim::SimOrder& order)
    {
        // These three statuses mark orders that are finished; an order with any other status must
        // be in the account's list.
        return order.status != 9 && order.status != 10 && order.status != 28;
    }

    // Every working order, position and trade of the broker's book is in
    // the account exactly once. A trade whose acknowledgement a drop cut off
    // is sent again by the broker, and the done-trade list keeps it once;
    // with `exactTrades` no trade may come twice after the last trade reset.
    void ExpectAccountEqualsTheBroker(bool exactTrades = true)
    {
        const qm::sim::SimBook* book = broker_.Trade().Logic().Accounts().Book("ACC1");
        ASSERT_NE(book, nullptr);
        ASSERT_NE(ClientAcc.AccOrderList, nullptr);
        // Counts the entries for each order number, since the size alone misses duplicates. With
        // 7, 7, 8 in the account and 7, 8 at the broker, the sizes agree at 2, but orders[7] is 2
        // and fails below. A missing number reads as 0 and fails too.
        std::map<int32_t, int> orders;
        for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i)
            ++orders[ClientAcc.AccOrderList->At(i)->OrderNo];
        ASSERT_EQ(orders.size(), WorkingOrders(*book));
        for (const auto& [number, order] : book->orders) {
            if (!Working(order))
                continue;
            EXPECT_EQ(orders[number], 1) << "order " << number;
            for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i) {
                const TAccOrder& kept = *ClientAcc.AccOrderList->At(i);
                if (kept.OrderNo == number) {
                    EXPECT_EQ(kept.TradedQty, order.tradedQty) << "order " << number;
                    EXPECT_EQ(kept.Status, order.status) << "order " << number;
                }
            }
        }
        ASSERT_EQ(ClientAcc.AccPosList->Count(), static_cast<int32_t>(book->positions.size()));
        for (int32_t i = 0; i < ClientAcc.AccPosList->Count(); ++i) {
            const TAccPos& position = *ClientAcc.AccPosList->At(i);
            const auto found = book->positions.find(qm::CodeText(position.ProdCode));
            // Fatal, because the iterator is dereferenced next.
            ASSERT_NE(found, book->positions.end());
            EXPECT_EQ(position.DayLong, found->second.dayLong);
            EXPECT_EQ(position.DayShort, found->second.dayShort);
        }
        // Has to come before the loop: operator[] there adds an entry for a missing trade and
        // would change the size. Equal sizes, with each of the broker's trades found, also rule
        // out a trade the broker does not know.
        ASSERT_EQ(tradeDeliveries_.size(), book->trades.size());
        for (const qm::sim::SimTrade& trade : book->trades) {
            if (exactTrades)
                EXPECT_EQ(tradeDeliveries_[trade.tradeNo], 1) << "trade " << trade.tradeNo;
            else
                EXPECT_GE(tradeDeliveries_[trade.tradeNo], 1) << "trade " << trade.tradeNo;
        }
    }

    qm::testsupport::SimBroker broker_;
    // Declared after broker_, so the servers are destroyed before the broker whose data they were
    // given.
    std::vector<std::unique_ptr<qm::sim::SimPriceServer>> prices_;
    // Deliveries by trade number since the last trade reset.
    std::map<int64_t, int> tradeDeliveries_;
    qm::SignalToken loadToken_ = 0;
    int reloginsAsked_ = 0;
};

TEST_F(ReliabilityTest, TradeServerDropWhileOrdersWorkReloadsTheAccountOnce)
{
    Login();
    ASSERT_EQ(SendOrder('B', 2, 20100), 0); // crosses the book: fills and leaves the list
    ASSERT_EQ(SendOrder('B', 1, 19000), 0); // these two keep working
    ASSERT_EQ(SendOrder('S', 3, 21000), 0);
    ASSERT_TRUE(PollUntil([] { return ClientAcc.AccOrderList->Count() == 2; }));
    ASSERT_TRUE(PollUntil([this] { return tradeDeliveries_.size() == 1; }));
    Settle();

    broker_.Trade().DropConnections();
    // The loss must be seen first. Until the terminal notices the drop, AllLoggedIn() still holds
    // from the old session and the next wait would pass at once.
    ASSERT_TRUE(PollUntil([] { return UserLoginStatus != UserStatus::LoggedIn; }));
    ASSERT_TRUE(PollUntil(AllLoggedIn));
    EXPECT_EQ(reloginsAsked_, 1);
    // The login can be complete before the orders and the position have been loaded again.
    ASSERT_TRUE(
        PollUntil([] { return ClientAcc.AccOrderList->Count() == 2 && ClientAcc.AccPosList->Count() == 1; }));
    Settle(1500); // past the broker's resend of unacknowledged trades
    ExpectAccountEqualsTheBroker();

    // The session works again: a new order goes through.
    ASSERT_EQ(SendOrder('S', 1, 19900), 0);
    ASSERT_TRUE(PollUntil([this] { return tradeDeliveries_.size() == 2; }));
    Settle();
    ExpectAccountEqualsTheBroker();
}

TEST_F(ReliabilityTest, MalformedBytesFromTheTradeServerEndInARelogin)
{
    Login();
    ASSERT_EQ(SendOrder('B', 1, 19000), 0);
    ASSERT_TRUE(PollUntil([] { return ClientAcc.AccOrderList->Count() == 1; }));
    // No connection is dropped by the test here; the bad bytes alone must make the terminal give
    // up the session and log in again.
    broker_.Trade().SendRawToAll(std::vector<uint8_t>(64, 0xFF));
    ASSERT_TRUE(PollUntil([] { return UserLoginStatus != UserStatus::LoggedIn; }));
    ASSERT_TRUE(PollUntil(AllLoggedIn));
    EXPECT_EQ(reloginsAsked_, 1);
    ASSERT_TRUE(PollUntil([] { return ClientAcc.AccOrderList->Count() == 1; }));
    Settle();
    ExpectAccountEqualsTheBroker();
}

TEST_F(ReliabilityTest, PriceServerGoneMovesToTheSecondHostAndBack)
{
    Login();
    SubscribePrice("HSIZ6", kPriceKindFull);
    // Checks the port as well as the status, because just after a server stops the link may still
    // read as logged in to the old host. The product is looked up afresh on each poll and may be
    // absent for a while.
    const auto pricesMoveOn = [this](uint16_t port) {
        return PollUntil([port] {
                   return LinkLoginStatus[kLinkPrice] == LinkStatus::LoggedIn &&
                          QpcLinks[kLinkPrice]->RemotePort() == port;
               }) &&
               PollUntil([] { return FindProduct("HSIZ6") && FindProduct("HSIZ6")->UpdateSeq >= 5; });
    };
    ASSERT_TRUE(pricesMoveOn(prices_[0]->Port()));

    const uint16_t firstPort = prices_[0]->Port();
    prices_[0]->Stop();
    EXPECT_TRUE(pricesMoveOn(prices_[1]->Port())) << "moved to the second host";
    EXPECT_EQ(UserLoginStatus, UserStatus::LoggedIn) << "the session stays";

    ASSERT_EQ(prices_[0]->Restart(), "");
    // The address list given to the trade server in SetUp still names this port, so the restarted
    // server can be found only there.
    EXPECT_EQ(prices_[0]->Port(), firstPort);
    prices_[1]->Stop();
    EXPECT_TRUE(pricesMoveOn(firstPort)) << "back on the restarted first host";
    // Losing a price server is settled by the price link alone and must not ask for a relogin of
    // the session.
    EXPECT_EQ(reloginsAsked_, 0);
}

TEST_F(ReliabilityTest, RandomDropsDuringARunLeaveTheAccountEqualToTheBroker)
{
    Login();
    SubscribePrice("HSIZ6", kPriceKindFull);
    // Five targets, the trade server and four price servers. The pointers stay owned by the
    // fixture, which outlives this vector.
    std::vector<qm::sim::SimFaultTarget*> targets{&broker_.Trade()};
    for (auto& price : prices_)
        targets.push_back(price.get());
    qm::sim::SimRandomDrops drops(targets, 26);
    // Lowered before each use: round 0 buys at 19949 and round 99 at 19850. All stay under the
    // last price of 20000, so these orders are the ones meant to keep working.
    int32_t price = 19950;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        // An order that fills and one that keeps working, then a drop.
        ASSERT_EQ(SendOrder(round % 2 ? 'S' : 'B', 1, round % 2 ? 19000 : 21000), 0);
        ASSERT_EQ(SendOrder('B', 1, price -= 1), 0);
        // Kept short so that a drop can fall while orders, trades or acknowledgements are still on
        // their way.
        Settle(20);
        drops.DropOne();
        ASSERT_TRUE(PollUntil(AllLoggedIn)) << "user " << int(UserLoginStatus) << LinkStates();
    }
    // Waits for the counts only, as the last reload may still be running; the contents are
    // compared afterwards.
    ASSERT_TRUE(PollUntil([this] {
        const qm::sim::SimBook* book = broker_.Trade().Logic().Accounts().Book("ACC1");
        return book && ClientAcc.AccOrderList->Count() == static_cast<int32_t>(WorkingOrders(*book)) &&
               tradeDeliveries_.size() == book->trades.size();
    }));
    Settle(1500);
    // A drop may have cut off an acknowledgement, so a repeated delivery is accepted here, a
    // missing one is not.
    ExpectAccountEqualsTheBroker(false);
}

TEST_F(ReliabilityTest, AnAcknowledgementOfAnotherAccountsSequenceLosesNobodysTrade)
{
    Login();
    ASSERT_EQ(SendOrder('B', 1, 20100), 0); // the first account's trade, sequence 1
    ASSERT_TRUE(PollUntil([this] { return tradeDeliveries_.size() == 1; }));
    // Two trades of the second account, sequences 1 and 2 of its own, while
    // nobody has it open.
    qm::sim::SimAccountServer& accounts = broker_.Trade().Logic().Accounts();
    // AddTrade puts its frames here and the test never sends them, so the two trades exist only in
    // the broker's record until ACC2 is opened.
    std::vector<qm::sim::SimFrame> unsent;
    for (int32_t price : {20001, 20002}) {
        qm::sim::SimOrder order;
        order.product = "HSIZ6";
        order.side = 'S';
        order.qty = 1;
        order.price = price;
        accounts.AddTrade("ACC2", order, qm::NowSeconds(), unsent);
    }
    // The first account's session acknowledges sequence 2, which only the
    // second account has.
    ASSERT_EQ(TccLink->AckTrade(2), 0);
    Settle();
    const auto acked = [&accounts](const char* account) {
        std::vector<bool> flags;
        for (const qm::sim::SimTrade& trade : accounts.Book(account)->trades)
            flags.push_back(trade.acked);
        return flags;
    };
    EXPECT_EQ(acked("ACC1"), std::vector<bool>{true});
    // A broker that matched the sequence without the account would give {false, true} here. The
    // extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(acked("ACC2"), (std::vector<bool>{false, false}));

    // The second account opened gets both of its trades, and acknowledges them.
    char second[17] = "ACC2";
    ASSERT_EQ(SendAccAccessReq(second, 0, 0), 0);
    ASSERT_TRUE(PollUntil([this] { return tradeDeliveries_.size() == 2; }));
    // The acknowledgements reach the broker after the deliveries, so they need a wait of their
    // own.
    ASSERT_TRUE(PollUntil([&] { return acked("ACC2") == std::vector<bool>{true, true}; }));
    for (const qm::sim::SimTrade& trade : accounts.Book("ACC2")->trades)
        EXPECT_EQ(tradeDeliveries_[trade.tradeNo], 1) << "trade " << trade.tradeNo;
    EXPECT_EQ(acked("ACC1"), std::vector<bool>{true});
}

} // namespace
