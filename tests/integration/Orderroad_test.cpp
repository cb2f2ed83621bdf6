// The order road against the loopback broker: an order added to the request
// queue is sent, accepted and filled, and its order, position, balance and
// trade reach the client account exactly once; rejections carry their code;
// split orders send every part; the reply order does not change the result;
// a filled order shows as a done trade with its pop-up and moves the account
// summary by its P/L.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Msgdata.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Wiretags.h"
#include "links/Accvalue.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Replymsg.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "session/Loginkey.h"
#include "session/Sessionreset.h"
#include "sim/Simserver.h"
#include "tests/support/Pollwait.h"

namespace {

constexpr int kOrderroadWaitSeconds = 30;

// The book follows last_price: at 20150 the best ask is 20151. Naming ACC1 as open_account lets
// the account arrive with the login, which is why LogIn waits for its balances without sending an
// access request.
constexpr const char* kOrderroadSimData = R"(
[server]
system_id = SYSORD
[user TRADER1]
password = secret01
rights = 0x18600000, 0, 0x04000000
accounts = ACC1
open_account = ACC1
[account ACC1]
name = Order Road
cash = 1000000
orders = 500
[product HSIF6]
name = Index Future
instrument = HSI
decimals = 0
last_price = 20150
)";

// Uses a TTccLink of its own, without the login dialog and its module. The hooks collect done
// trades and order replies in vectors, so a test can count them and find one delivered twice.
class OrderRoad : public ::testing::Test {
  protected:
    void SetUp() override
    {
        qm::sim::SimData data;
        ASSERT_EQ(qm::sim::ParseSimData(kOrderroadSimData, data), "");
        server_ = std::make_unique<qm::sim::SimTradeServer>(data);
        qm::sim::SimServerOptions options;
        options.tls = false;
        ASSERT_EQ(server_->Start(options), "");

        ASSERT_EQ(InitPriceData(), 0);
        TProduct product{};
        qm::CopyCode(product.ProductCode, "HSIF6");
        // Copies the twelve letters without a terminator; the rest of the field is zero from the
        // initialisation.
        std::memcpy(product.ProductName, "Index Future", 12);
        product.LotSize = 1;
        product.GatewayType = 1;
        ASSERT_EQ(PriceList->AddRecord(product), 0);
        ASSERT_EQ(InitUpdateAcc(), 0);
        ASSERT_EQ(InitMultiReq(), 0);
        UserRights.Clear();
        SetRight(Right::SentOrderMatching, true);

        link_.AllowUnencryptedPassword(true); // plain loopback in this test only
        link_.SetPasswordReader([](char(&field)[16]) { std::memcpy(field, "secret01", 8); });
        // The access result brings the sizes of the account's lists. They are created here, before
        // the balances, positions and orders that follow are stored in them.
        link_.Session().onAccAccessResult = [](const TAccAccessResult& access) {
            ASSERT_EQ(ClientAcc.CreateLists(access.balanceCount, access.positionCount, access.orderCount), 0);
            std::memcpy(ClientAcc.AccNo, access.account, sizeof(ClientAcc.AccNo));
            AccLoginStatus = AccStatus::Accessed;
        };
        TTccDataHooks& dataHooks = link_.Data();
        dataHooks.addClearTrade.Connect([this](const TTradeLogData& trade) { trades_.push_back(trade); });
        dataHooks.showOrderReply = [this](uint8_t, const char*, const TAccOrder&, int32_t code,
                                          const char* text) { replies_.emplace_back(code, text); };
        SetOrderLink(&link_);
        // Comes last because the account's data arrive while LogIn polls, and by then the lists,
        // hooks and order link have to be in place.
        ASSERT_TRUE(LogIn());
    }

    void TearDown() override
    {
        // The queue lets go of link_ before anything is freed. The price data, set up first, go
        // last.
        SetOrderLink(nullptr);
        FreeMultiReq();
        FreeUpdateAcc();
        qm::testing::ResetSession();
        FreePriceData();
    }

    void Poll()
    {
        // The request queue goes first, so an order it hands to the link can go out in the same
        // round.
        PollMRList();
        link_.Poll();
        server_->Poll();
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, kOrderroadWaitSeconds);
    }
    // A few more rounds, so that anything sent twice would have arrived.
    void Settle()
    {
        // The time is spent polling, not sleeping, since a duplicate could arrive only through
        // Poll.
        const int64_t until = qm::NowMilliseconds() + 300;
        while (qm::NowMilliseconds() < until)
            Poll();
    }

    bool LogIn()
    {
        // Cleared first, so the wait below is met by this connection's event and not by an older
        // one.
        link_.LinkEvent = kLinkEventNone;
        if (link_.ConnectIp(TextToIp("127.0.0.1"), server_->Port(), 0) != 0 ||
            !PollUntil([this] { return link_.LinkEvent == kLinkEventConnected; }))
            return false;
        // One reading of the clock serves both the login key and the request's time field. Two
        // readings could fall in different seconds and no longer belong together.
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
        // Waits for the margin data and the balance list, because the tests read the first balance
        // straight away.
        return link_.SendUserLogin(request) == 0 &&
               PollUntil([] { return AccLoadFlags.margin && ClientAcc.AccBalList != nullptr; });
    }

    TAccOrder Order(char side, int32_t qty, int32_t price)
    {
        TAccOrder order{};
        qm::CopyCode(order.ProdCode, "HSIF6");
        order.BuySell = side;
        order.Qty = qty;
        order.Price = price;
        return order;
    }

    std::unique_ptr<qm::sim::SimTradeServer> server_;
    TTccLink link_;
    std::vector<TTradeLogData> trades_;
    std::vector<std::pair<int32_t, std::string>> replies_;
};

TEST_F(OrderRoad, AcceptedOrderFillsAndReachesTheAccountOnce)
{
    // Runs the same order under both arrival orders on one account. Counts and cash are compared
    // with their values before the pass, while the position adds up to 2 + 2 = 4 lots.
    for (auto replyOrder : {qm::sim::SimReplyOrder::UpdateFirst, qm::sim::SimReplyOrder::ReplyFirst}) {
        SCOPED_TRACE(replyOrder == qm::sim::SimReplyOrder::UpdateFirst ? "update first" : "reply first");
        server_->Logic().Accounts().SetReplyOrder(replyOrder);
        trades_.clear();
        const int32_t ordersBefore = ClientAcc.AccOrderList->Count();
        const double cashBefore = ClientAcc.AccBalList->At(0)->CashBf;
        TAccOrder order = Order('B', 2, 20200); // crosses the book: the best ask is 20151
        ASSERT_EQ(AddReq(1, "ACC1", order, 0, 0, nullptr, 0), 0);
        ASSERT_TRUE(PollUntil([this] { return !trades_.empty(); }));
        Settle();

        ASSERT_EQ(trades_.size(), 1u);
        EXPECT_EQ(trades_[0].Order.Qty, 2);
        EXPECT_EQ(trades_[0].Order.Price, 20151) << "filled at the ask, not at the limit";
        EXPECT_EQ(trades_[0].Order.TradedQty, 2);
        EXPECT_NE(trades_[0].Order.OrderNo, 0);
        EXPECT_EQ(ClientAcc.AccOrderList->Count(), ordersBefore) << "a traded order leaves the working list";
        EXPECT_EQ(SentOrderList->Count(), ordersBefore);
        // Cash falls by the fill price times the lots, 2 * 20151 = 40302: from 1000000 to 959698
        // in the first pass and to 919396 in the second.
        EXPECT_DOUBLE_EQ(ClientAcc.AccBalList->At(0)->CashBf, cashBefore - 2 * 20151);
        ASSERT_EQ(replies_.size(), 1u);
        EXPECT_EQ(replies_[0].first, 0) << replies_[0].second;
        replies_.clear();
    }
    ASSERT_EQ(ClientAcc.AccPosList->Count(), 1);
    EXPECT_EQ(ClientAcc.AccPosList->At(0)->DayLong, 4);
    EXPECT_EQ(ClientAcc.AccPosList->At(0)->DayLongAmt, 4 * 20151);
}

TEST_F(OrderRoad, RejectedOrderShowsItsCodeAndLeavesNoOrder)
{
    // Applies to the next order alone and is set before the order is queued.
    server_->Logic().Accounts().RejectNextOrder(-16001234, "Credit limit exceeded");
    TAccOrder order = Order('S', 1, 30000);
    ASSERT_EQ(AddReq(1, "ACC1", order, 0, 0, nullptr, 0), 0);
    ASSERT_TRUE(PollUntil([this] { return !replies_.empty(); }));
    EXPECT_EQ(replies_[0].first, -16001234);
    EXPECT_EQ(replies_[0].second, "Credit limit exceeded");
    EXPECT_EQ(ClientAcc.AccOrderList->Count(), 0);
    EXPECT_EQ(SentOrderList->Count(), 0);
}

TEST_F(OrderRoad, SplitOrderSendsEveryPart)
{
    // Five lots with at most two in a part give 2, 2 and 1. The limit is put back as soon as
    // AddReq returns, so the split has to be decided within that call.
    MachineOptions.SplitOrderMaxLots = 2;
    TAccOrder order = Order('S', 5, 30000); // rests: above the best bid
    ASSERT_EQ(AddReq(1, "ACC1", order, 0, 0, nullptr, 0), 0);
    MachineOptions.SplitOrderMaxLots = 3000;
    ASSERT_TRUE(PollUntil([] { return ClientAcc.AccOrderList->Count() == 3; }));
    std::vector<int32_t> sent;
    for (const auto& received : server_->Logic().Received()) {
        if (received.id != kMsgOrder)
            continue;
        const TMsgData body(static_cast<const void*>(received.body.data()),
                            static_cast<uint32_t>(received.body.size()));
        int32_t qty = 0;
        body.GetInt32(tag::Qty, &qty);
        sent.push_back(qty);
        EXPECT_EQ(received.refusal, "");
    }
    EXPECT_EQ(sent, (std::vector<int32_t>{2, 2, 1}));
    // The resting parts fill when the market comes to them: its bids from
    // 30009 down to 30000.
    ASSERT_TRUE(server_->SetLastPrice("HSIF6", 30010));
    ASSERT_TRUE(PollUntil([] { return ClientAcc.AccOrderList->Count() == 0; }));
    Settle();
    int32_t traded = 0;
    for (const TTradeLogData& trade : trades_) {
        traded += trade.Order.Qty;
        // A sell may fill at its limit or better, so 30000 is the lowest price allowed.
        EXPECT_GE(trade.Order.Price, 30000);
    }
    EXPECT_EQ(traded, 5);
}

// The done-trade lists and the reply pop-ups on the same road: the product
// is an index future of contract size 50 valued at its day close.
// The fixture keeps the texts of the pop-ups.
class DoneTradeRoad : public OrderRoad, public TReplyMsgHost {
  protected:
    qm::SeamToken replyMsgToken_;
    static constexpr int32_t kMarkPrice = 20300;
    static constexpr float kContractSize = 50;

    void SetUp() override
    {
        // The base set-up comes first because it adds the product that FindProduct returns here
        // and logs in the link whose data hooks are attached below.
        OrderRoad::SetUp();
        TProduct& product = *FindProduct("HSIF6");
        std::memcpy(product.Currency, "HKD", 3);
        product.ProductType = 1;
        product.ContractSize = kContractSize;
        product.DayClose = kMarkPrice;
        ASSERT_EQ(InitClientLogData(), 0);
        AttachClientLogData(link_.Data());
        AccountLoadTime = static_cast<int32_t>(qm::NowSeconds()) - 60; // trades from now on are new
        replyMsgToken_ = ReplyMsgHost.Install(*this);
    }
    void TearDown() override
    {
        // The host is this fixture, so it is withdrawn before the data behind the pop-ups are
        // freed.
        replyMsgToken_.Release();
        AccountLoadTime = 0;
        FreeClientLogData();
        OrderRoad::TearDown();
    }

    void QueueMessage(std::string_view text, std::string_view, int32_t, int32_t, int32_t) override
    {
        // Builds a string of its own from the view, whose characters need not outlive the call.
        popups_.emplace_back(text);
    }

    std::vector<std::string> popups_;
};

TEST_F(DoneTradeRoad, AFilledOrderIsOneDoneTradeWithItsPopUpAndMovesTheSummaryByItsPL)
{
    TAccSummary before{};
    ClientAcc.CalcAccSummary(before);
    ASSERT_EQ(before.DerivativesPL, 0);

    TAccOrder order = Order('B', 2, 20200); // crosses the book: the best ask is 20151
    ASSERT_EQ(AddReq(1, "ACC1", order, 0, 0, nullptr, 0), 0);
    // Waits for the first done trade; Settle then gives a second one time to show up before the
    // count is checked.
    ASSERT_TRUE(PollUntil([] { return TradeLogList->Count() > 0; }));
    Settle();

    ASSERT_EQ(TradeLogList->Count(), 1);
    const TTradeLogData& trade = *TradeLogList->At(0);
    EXPECT_EQ(trade.Order.Qty, 2);
    EXPECT_EQ(trade.Order.Price, 20151);
    EXPECT_EQ(trade.RunningPos, 2);
    ASSERT_EQ(popups_.size(), 1u);
    EXPECT_NE(popups_[0].find("ACC1"), std::string::npos) << popups_[0];

    TAccSummary after{};
    ClientAcc.CalcAccSummary(after);
    // Two lots bought at 20151 and valued at 20300 gain 149 points each, so the P/L is 2 * 149 *
    // 50 = 14900. These are whole numbers that a double holds exactly, so the comparison needs no
    // tolerance.
    const double tradePL = 2.0 * (kMarkPrice - 20151) * kContractSize;
    EXPECT_EQ(after.DerivativesPL - before.DerivativesPL, tradePL);
    // The fill also changes the equity before P/L, so that change is added to the trade's P/L to
    // give the whole movement.
    EXPECT_EQ(after.Equity - before.Equity, tradePL + (after.EquityBeforePL - before.EquityBeforePL));
}

} // namespace
