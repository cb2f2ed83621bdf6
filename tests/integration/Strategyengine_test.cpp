// The strategy engine against the loopback broker: a script that asks to be
// long on every run sends exactly one order with the strategy's reference,
// and its fill moves the strategy's position and profit; a per-day loss
// limit closes the position and stops the strategy; a refused order stops
// the strategy's order road while a merely suppressed code does not.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Msgdata.h"
#include "core/Rights.h"
#include "core/Wiretags.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "session/Loginkey.h"
#include "session/Sessionreset.h"
#include "sim/Simserver.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/Strategypos.h"
#include "tests/support/Pollwait.h"

namespace {

// The limit covers one wait, not a whole test: a test with three PollUntil calls may run for three
// times this before it fails.
constexpr int kStrategyengineWaitSeconds = 30;
// Must equal last_price in the simulator data below. Expected prices are worked out from it, and
// one log text spells the result out as 20152, so changing it means changing that literal as well.
constexpr int32_t kLast = 20150;

// User and password have to match what LogIn sends. LogIn never asks for an account and yet waits
// for its balance list, which is why the user has an open_account line here.
constexpr const char* kStrategyengineSimData = R"(
[server]
system_id = SYSSGY
[user TRADER1]
password = secret01
rights = 0x18600000, 0, 0x04000000
accounts = ACC1
open_account = ACC1
[account ACC1]
name = Strategy
cash = 1000000
orders = 500
[product HSIF6]
name = Index Future
instrument = HSI
decimals = 0
last_price = 20150
)";

// Logged in on ACC1 with strategy 1 on HSIF6 (size 2) running; the script
// runs on every poll round.
class StrategyRoad : public ::testing::Test, public TStrategyHost {
  protected:
    // Keeps this object installed as the strategy host. TearDown releases it by hand, while the
    // object and its logs_ still exist.
    qm::SeamToken strategyToken_;
    // Order matters: the global lists come first, then the hooks that fill them, then the login
    // that triggers those hooks, and last the strategy record. A failed ASSERT leaves SetUp early,
    // so the later steps never run on half-built state.
    void SetUp() override
    {
        qm::sim::SimData data;
        ASSERT_EQ(qm::sim::ParseSimData(kStrategyengineSimData, data), "");
        server_ = std::make_unique<qm::sim::SimTradeServer>(data);
        qm::sim::SimServerOptions options;
        // Goes together with AllowUnencryptedPassword below; without that call the link would not
        // send the password over a plain connection.
        options.tls = false;
        ASSERT_EQ(server_->Start(options), "");

        ASSERT_EQ(InitPriceData(), 0);
        // The terminal's own product record, separate from the simulator's product of the same
        // code. ContractSize 50 is the money value of one point per contract in the profit figures
        // the tests expect.
        TProduct product{};
        qm::CopyCode(product.ProductCode, "HSIF6");
        product.LotSize = 1;
        product.TickSize = 1;
        product.ProductType = 1;
        product.ContractSize = 50;
        product.TradePrice[0] = kLast;
        ASSERT_EQ(PriceList->AddRecord(product), 0);
        ASSERT_EQ(InitUpdateAcc(), 0);
        ASSERT_EQ(InitMultiReq(), 0);
        ASSERT_EQ(InitClientLogData(), 0);
        ASSERT_EQ(ScripterCommonDataInit(), 0);
        UserRights.Clear();
        SetRight(Right::SentOrderMatching, true);

        link_.AllowUnencryptedPassword(true); // plain loopback in this test only
        link_.SetPasswordReader([](char(&field)[16]) { std::memcpy(field, "secret01", 8); });
        // Has to be in place before LogIn, whose last wait is for AccBalList to exist. The lists
        // are sized from the counts in the broker's answer.
        link_.Session().onAccAccessResult = [](const TAccAccessResult& access) {
            ASSERT_EQ(ClientAcc.CreateLists(access.balanceCount, access.positionCount, access.orderCount), 0);
            std::memcpy(ClientAcc.AccNo, access.account, sizeof(ClientAcc.AccNo));
            AccLoginStatus = AccStatus::Accessed;
        };
        AttachClientLogData(link_.Data());
        // Only the code is kept; the refusal test checks that a strategy's own order leaves this
        // list empty.
        link_.Data().showOrderReply = [this](uint8_t, const char*, const TAccOrder&, int32_t code,
                                             const char*) { shownReplies_.push_back(code); };
        AttachStrategyEngine(link_);
        strategyToken_ = StrategyHost.Install(*this);
        SetOrderLink(&link_);
        ASSERT_TRUE(LogIn());

        TStrategyNode node{};
        node.StrategyNo = 1;
        ASSERT_EQ(StrategyList->AddRecord(node), 0);
        // Carries the same number as the node above, and every script call and FindScriptOrder(1)
        // uses it. PosLimit 2 is the size the orders are expected to have.
        TScriptOrder strategy = MakeScriptOrder(1, "HSIF6");
        strategy.PosLimit = 2;
        ASSERT_EQ(ScriptOrderList->AddRecord(strategy), 0);
        // Needs the record added just above. The refusal test calls it again to get a stopped
        // strategy going for its next case.
        ArmStrategyRecord(1);
    }

    // The global pointers to this object go first: the order link and the strategy host both refer
    // to members that die with the test. Only then are the lists freed, with the price data, which
    // was set up first, freed last.
    void TearDown() override
    {
        SetOrderLink(nullptr);
        strategyToken_.Release();
        ScripterCommonDataFree();
        FreeClientLogData();
        FreeMultiReq();
        FreeUpdateAcc();
        qm::testing::ResetSession();
        FreePriceData();
    }

    // Dereferences the lookup unchecked, so it is valid only once SetUp has added record 1.
    static TScriptOrder& Strategy() { return *FindScriptOrder(1); }

    // One round of the program: the script's run, the engine after it, the
    // request queue, the link and the broker.
    void Poll()
    {
        // Empty during SetUp's login, where rounds are already being polled but no strategy exists
        // yet.
        if (script_)
            script_();
        ScripterCommonDataPoll();
        PollMRList();
        link_.Poll();
        server_->Poll();
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, kStrategyengineWaitSeconds);
    }
    // More rounds, so that anything sent twice would have arrived.
    void Settle()
    {
        // Measures half a second on the program's clock, so the clock must be running: under a
        // clock that stands still this loop would not end.
        const int64_t until = qm::NowMilliseconds() + 500;
        while (qm::NowMilliseconds() < until)
            Poll();
    }

    // Connects, sends the login and returns true only when the account data has arrived too, so a
    // test body can trade at once. A refused login shows up as a wait that runs out.
    bool LogIn()
    {
        link_.LinkEvent = kLinkEventNone;
        if (link_.ConnectIp(TextToIp("127.0.0.1"), server_->Port(), 0) != 0 ||
            !PollUntil([this] { return link_.LinkEvent == kLinkEventConnected; }))
            return false;
        // One reading of the clock serves both the key and request.time; the key is made from this
        // time, so two readings could straddle a second and disagree.
        const int32_t now = static_cast<int32_t>(qm::NowSeconds());
        char key[101] = {};
        if (LoginKey("TRADER1", now, key, sizeof(key)) != 0)
            return false;
        TUserLoginRequest request{};
        std::snprintf(request.userId, sizeof(request.userId), "TRADER1");
        request.readPassword = [](char(&field)[16]) { std::memcpy(field, "secret01", 8); };
        request.terminalInfo = "T";
        request.macAddress = "M";
        request.publicIp = "1.1.1.1";
        request.localIp = "1.1.1.1";
        request.time = now;
        request.loginKey = key;
        request.deviceId = "D";
        return link_.SendUserLogin(request) == 0 &&
               PollUntil([] { return AccLoadFlags.margin && ClientAcc.AccBalList != nullptr; });
    }

    struct SentOrder {
        uint8_t type;
        char side;
        int32_t qty, price;
        std::string ref;
    };
    // The order requests the broker received.
    std::vector<SentOrder> SentOrders() const
    {
        // Takes every order message in the broker's log, including those the broker went on to
        // refuse. The refusal test relies on that when it counts one order per case.
        std::vector<SentOrder> sent;
        for (const auto& received : server_->Logic().Received()) {
            if (received.id != kMsgOrder)
                continue;
            const TMsgData body(static_cast<const void*>(received.body.data()),
                                static_cast<uint32_t>(received.body.size()));
            SentOrder order{};
            // One byte longer than the 16 read into it, so a reference that fills the field still
            // ends in a zero.
            char ref[17] = {};
            int8_t type = 0;
            body.GetInt8(tag::Action, &type);
            order.type = static_cast<uint8_t>(type);
            body.GetBytes(tag::BuySell, &order.side, 1);
            body.GetInt32(tag::Qty, &order.qty);
            body.GetInt32(tag::Price, &order.price);
            body.GetBytes(tag::Ref, ref, 16);
            order.ref = ref;
            sent.push_back(order);
        }
        return sent;
    }
    // The terminal's last price moves to `price`, and the sim's market
    // just above it, so that its best bid is that price.
    void MoveLast(int32_t price)
    {
        // Both sides need the move: the terminal values the position with its own record, while
        // the closing order fills at the simulator's market. For 20100 the simulator's last
        // becomes 20101 and its best bid 20100.
        FindProduct("HSIF6")->TradePrice[0] = price;
        server_->SetLastPrice("HSIF6", price + 1);
    }

    // The strategy windows' logs.
    void WriteLog(int32_t, const char* text) override { logs_.emplace_back(text); }

    // Declared before link_ and therefore destroyed after it, so the link never outlives its
    // broker.
    std::unique_ptr<qm::sim::SimTradeServer> server_;
    TTccLink link_;
    std::function<void()> script_;
    std::vector<std::string> logs_;
    std::vector<int32_t> shownReplies_;
};

TEST_F(StrategyRoad, AWishToBeLongIsOneOrderAndItsFillMovesPositionAndProfit)
{
    script_ = [] { StrategyOpenLong(1, 2, 0); }; // two ticks over the last: crosses it
    ASSERT_TRUE(PollUntil([] { return TradeLogList->Count() > 0; }));
    // The script goes on asking for the same long position during these rounds; a second order
    // would make the count below 2.
    Settle();

    const auto sent = SentOrders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 1);
    EXPECT_EQ(sent[0].side, 'B');
    EXPECT_EQ(sent[0].qty, 2);
    EXPECT_EQ(sent[0].price, kLast + 2);
    EXPECT_EQ(sent[0].ref, "@VQOrd_1");
    ASSERT_FALSE(logs_.empty());
    EXPECT_EQ(logs_[0], "Strategy 1 sent a order at 20152@2");

    EXPECT_EQ(GetScriptPosition("HSIF6"), 2);
    EXPECT_TRUE(IsPositionInSync("HSIF6"));
    // Only the terminal's price moves. No order is meant to follow, so the simulator's market can
    // stay where it is.
    FindProduct("HSIF6")->TradePrice[0] = kLast + 100;
    // Bought at 20151 and valued at 20250, the position is 99 points up: 99 x 2 contracts x 50 =
    // 9900. Nothing has been closed, so the gross and the open profit are the same figure.
    double gross = 0, open = 0, avg = 0;
    int32_t net = 0;
    GetPosProfitInfo("HSIF6", &gross, &open, &net, &avg);
    // Bought at the market's best ask, a tick over the last.
    EXPECT_EQ(gross, 2 * 99 * 50);
    EXPECT_EQ(open, 2 * 99 * 50);
    EXPECT_EQ(net, 2);
    EXPECT_EQ(avg, kLast + 1);
}

TEST_F(StrategyRoad, APerDayLossLimitClosesThePositionAndStopsTheStrategy)
{
    script_ = [] { StrategyOpenLong(1, 1, 0); }; // a tick over the last: the market's best ask
    ASSERT_TRUE(PollUntil([] { return GetScriptPosition("HSIF6") == 2; }));
    // Set only once the position is there, so the limit is tested against a holding and not
    // against the opening order.
    Strategy().PerDayStopLoss = 5000;

    // The entry was at 20151, so a last price of 20100 is 51 points down: 51 x 2 x 50 = 5100, just
    // past the limit of 5000.
    MoveLast(kLast - 50); // 2 x 50 points x 50 lost
    ASSERT_TRUE(PollUntil([] { return Strategy().Running == 0; }));
    // Gives the closing order time to fill. The script still wishes to be long all the while, so a
    // strategy that had not really stopped would buy again and send a third order.
    Settle();

    const auto sent = SentOrders();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].side, 'S');
    EXPECT_EQ(sent[1].qty, 2);
    EXPECT_EQ(sent[1].ref, "@VQOrd_1");
    EXPECT_EQ(GetScriptPosition("HSIF6"), 0);
}

TEST_F(StrategyRoad, ARefusedOrderStopsTheRoadAndASuppressedCodeDoesNot)
{
    // A refusal code and whether it must leave the strategy's Action at kActionStopped.
    struct Case {
        int32_t code;
        bool stops;
    };
    for (const Case c : {Case{-15230000, false}, Case{-16001234, true}}) {
        SCOPED_TRACE(c.code);
        // Covers one order only, so it is set anew for each case. Clearing the received list next
        // lets the count below start from zero.
        server_->Logic().Accounts().RejectNextOrder(c.code, "Refused by the broker");
        server_->Logic().ClearReceived();
        shownReplies_.clear();
        ArmStrategyRecord(1);
        script_ = [] { StrategyOpenLong(1, 0, 0); };
        // Busy back at 0 with HasOrder at 1 marks the point where an order was made and its answer
        // has been dealt with; either one alone could hold too early.
        ASSERT_TRUE(PollUntil([] { return Strategy().Busy == 0 && Strategy().HasOrder == 1; }));
        Settle();

        // One order in both cases: even after the code that does not stop the road, the script's
        // repeated wish must not send the refused order again.
        EXPECT_EQ(SentOrders().size(), 1u);
        EXPECT_EQ(logs_.back(), "Refused by the broker");
        // Compares two booleans, so the test fails both when a real refusal does not stop the
        // strategy and when the suppressed code does.
        EXPECT_EQ(Strategy().Action == kActionStopped, c.stops);
        EXPECT_TRUE(shownReplies_.empty())
            << "a strategy's own order is answered in its log, not in a pop-up";
    }
}

} // namespace
