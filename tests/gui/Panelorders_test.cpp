// The trading panel's order kinds on the wire: each order the normal tab
// builds (its checks, the entry forms' builder and the shared send, as the
// panel's Buy button runs them) goes through the request queue and the trade
// link to the loopback broker, whose decoder must read back what the user
// chose; an order the broker's rules refuse comes back with the broker's
// code and text in the reply the user sees.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Msgdata.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Replymsg.h"
#include "orders/Orderbuild.h"
#include "orders/Proddevdata.h"
#include "orders/Sinicismorder.h"
#include "sim/Simorderrules.h"
#include "sim/Simserver.h"
#include "tests/gui/Ordersim.h"

namespace {

// What the broker's decoder made of a request: the request type and the
// order it keeps.
struct PanelDecoded {
    int8_t requestType = 0;
    qm::sim::SimOrder order;
};

// The order sim's broker and link with a stock in lots of 100 beside the
// future, both on the broker and in the terminal's store; the replies go to
// the program's own reply messages, whose pop-ups the test records.
class PanelOrdersOnSim : public qm::test::OrderSimTest, public TReplyMsgHost {
  protected:
    void QueueMessage(std::string_view text, std::string_view, int32_t, int32_t, int32_t) override
    {
        popups_.emplace_back(text);
    }
    void SetUp() override
    {
        OrderSimTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(ProdDevCreate(), 0);
        qm::sim::SimProduct stock;
        stock.code = "0700.HK";
        stock.type = 4;
        stock.lot = 100;
        stock.decimals = 3;
        stock.lastPrice = 390000;
        std::vector<qm::sim::SimFrame> classes;
        server_->Logic().AddProduct(stock, classes);
        TProduct listed = OrderSimStock("0700.HK");
        listed.BidPrice[0] = 389800;
        listed.AskPrice[0] = 390000;
        listed.TradePrice[0] = 390000;
        ASSERT_EQ(PriceList->AddRecord(listed), 0);
        link_.Data().showOrderReply = ShowOrderReply;
        replyToken_ = ReplyMsgHost.Install(*this);
    }
    void TearDown() override
    {
        replyToken_.Release();
        MachineOptions.AutoOddLotOrder = false;
        UserRights.Clear();
        ProdDevFree();
        OrderSimTest::TearDown();
    }

    // The normal tab's Buy as the panel runs it; false when a check or the
    // send stopped it.
    static bool PanelBuy(const TSiniOrderInput& in)
    {
        const TCheckPrompt prompt{.caption = "Simple Style Enter Order", .refusalAsPopup = false};
        if (!CheckSiniOrderInputs(prompt, in))
            return false;
        char account[16];
        TAccOrder order{};
        bool inactive = false;
        if (BuildOrder(prompt, SiniEntryValues(in), 'B', true, account, order, &inactive) != 0)
            return false;
        return SendBuiltOrder(prompt, ocNormal, account, order, inactive, {}) == TSendResult::Sent;
    }

    // The broker's newest order of ACC1 once one newer than `after` came,
    // with the type of the last order request it received.
    bool DecodedAfter(int32_t after, PanelDecoded& decoded)
    {
        const auto newest = [this]() -> const qm::sim::SimOrder* {
            const qm::sim::SimBook* book = server_->Logic().Accounts().Book("ACC1");
            return book && !book->orders.empty() ? &book->orders.rbegin()->second : nullptr;
        };
        if (!PollUntil([&] { return newest() && newest()->orderNo > after; }))
            return false;
        decoded.order = *newest();
        for (const qm::sim::SimReceived& message : server_->Logic().Received())
            if (message.id == 3103) {
                const TMsgData body(static_cast<const void*>(message.body.data()),
                                    static_cast<uint32_t>(message.body.size()));
                body.GetInt8(2, &decoded.requestType);
            }
        return true;
    }
    int32_t NewestBrokerOrder()
    {
        const qm::sim::SimBook* book = server_->Logic().Accounts().Book("ACC1");
        return book && !book->orders.empty() ? book->orders.rbegin()->first : 0;
    }

    static TSiniOrderInput Limit(const char* product, const char* price, const char* qty)
    {
        TSiniOrderInput in;
        in.accNo = "ACC1";
        in.prodCode = product;
        in.validityEnabled = true;
        in.price = {true, price};
        in.qty = qty;
        return in;
    }

    qm::SeamToken replyToken_;
    std::vector<std::string> popups_;
};

TEST_F(PanelOrdersOnSim, EachOrderKindReachesTheBrokerAsTheUserChoseIt)
{
    SetRight(Right::StopMarket, true);
    SetRight(Right::OddLotBuy, true);
    const int64_t today = qm::TodayLocalMidnight();
    struct Expect {
        int8_t requestType;
        uint8_t orderType;
        int32_t price;
        uint8_t validType;
        int32_t specTime;
        uint8_t condType;
        int32_t stopPrice;
        uint8_t stopType;
        uint32_t flags;
        uint8_t status; // 1 working, 2 inactive, 9 traded
    };
    struct Case {
        const char* name;
        TSiniOrderInput in;
        std::function<void(TSiniOrderInput&)> edit;
        Expect e;
    };
    const int32_t dated = static_cast<int32_t>(today);
    const Case cases[] = {
        {"limit", Limit("HSIF6", "20100", "1"), {}, {1, 0, 20100, 0, 0, 0, 0, 0, 0, 1}},
        {"auction",
         Limit("HSIF6", "", "1"),
         [](TSiniOrderInput& in) {
             in.auction = true;
             in.price = {false, "AO"};
         },
         {1, 2, INT_MAX, 0, 0, 0, 0, 0, 0, 9}},
        {"market",
         Limit("HSIF6", "", "1"),
         [](TSiniOrderInput& in) {
             in.market = true;
             in.price = {false, "Market"};
         },
         {1, 6, 0, 0, 0, 0, 0, 0, 0, 9}},
        {"stop limit, up trigger",
         Limit("HSIF6", "20310", "1"),
         [](TSiniOrderInput& in) {
             in.stop = true;
             in.stopIndex = 1;
             in.stopPrice = "20300";
         },
         {1, 0, 20310, 0, 0, 1, 20300, 'U', 0, 1}},
        {"stop market",
         Limit("HSIF6", "", "1"),
         [](TSiniOrderInput& in) {
             in.stop = true;
             in.stopIndex = kStopMarketItem;
             in.stopPrice = "20300";
             in.price = {false, "Market"};
         },
         {1, 6, 0, 0, 0, 1, 20300, 'L', 0, 1}},
        {"valid until a date",
         Limit("HSIF6", "20100", "1"),
         [today](TSiniOrderInput& in) {
             in.validity = 4;
             in.specDate = static_cast<time_t>(today);
         },
         {1, 0, 20100, 4, dated, 0, 0, 0, 0, 1}},
        {"T+1",
         Limit("HSIF6", "20100", "1"),
         [](TSiniOrderInput& in) { in.tPlus1 = true; },
         {1, 0, 20100, 0, 0, 0, 0, 0, kOrderFlagTPlus1, 1}},
        {"inactive",
         Limit("HSIF6", "20200", "1"),
         [](TSiniOrderInput& in) { in.inactive = true; },
         {10, 0, 20200, 0, 0, 0, 0, 0, 0, 2}},
        {"odd lot",
         Limit("0700.HK", "380.000", "150"),
         [](TSiniOrderInput&) { MachineOptions.AutoOddLotOrder = true; },
         {1, 5, 380000, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSiniOrderInput in = c.in;
        if (c.edit)
            c.edit(in);
        messages_.clear();
        const int32_t before = NewestBrokerOrder();
        ASSERT_TRUE(PanelBuy(in)) << testing::PrintToString(messages_);
        PanelDecoded got;
        ASSERT_TRUE(DecodedAfter(before, got)) << testing::PrintToString(messages_);
        const qm::sim::SimOrder& o = got.order;
        EXPECT_EQ(got.requestType, c.e.requestType);
        EXPECT_EQ(o.side, 'B');
        EXPECT_EQ(o.orderType, c.e.orderType);
        EXPECT_EQ(o.price, c.e.price);
        EXPECT_EQ(o.validType, c.e.validType);
        EXPECT_EQ(o.specTime, c.e.specTime);
        EXPECT_EQ(o.condType, c.e.condType);
        EXPECT_EQ(o.stopPrice, c.e.stopPrice);
        EXPECT_EQ(o.stopType, c.e.stopType);
        EXPECT_EQ(o.flags & kOrderFlagTPlus1, c.e.flags);
        // A filled order's push may still be on its way; the broker's own
        // record says at once what became of it.
        EXPECT_EQ(o.status, c.e.status);
        MachineOptions.AutoOddLotOrder = false;
    }
}

// Off the board lot without the odd-lot switch the panel's checks let the
// order go as a board-lot order; the broker refuses it and the user reads
// its text.
TEST_F(PanelOrdersOnSim, ABrokersRefusalReachesTheUserWithItsText)
{
    const int32_t before = NewestBrokerOrder();
    ASSERT_TRUE(PanelBuy(Limit("0700.HK", "380.000", "150"))) << testing::PrintToString(messages_);
    // "<request> Error <code>:<text>!" of the reply.
    const std::string refusal =
        std::to_string(qm::sim::kSimNotBoardLot) + ":Quantity is not a multiple of the lot size!";
    ASSERT_TRUE(PollUntil([&] {
        for (const std::string& said : popups_)
            if (said.find(refusal) != std::string::npos)
                return true;
        return false;
    })) << testing::PrintToString(popups_);
    EXPECT_EQ(NewestBrokerOrder(), before) << "the broker keeps no order";
}

} // namespace
