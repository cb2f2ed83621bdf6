// The order list's cells, colours, split hint and quick price steps, and the
// actions that go straight to the request queue.
#include "orders/Ordercells.h"

#include "core/Options.h"
#include "links/Multireq.h"
#include "links/Replymsg.h"
#include "links/Tcctestkit.h"
#include "orders/Orderacts.h"
#include "orders/Orderchange.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The fixture answers every question with Yes.
class OrderListTest : public qm::test::OrderCheckTest, public TReplyMsgHost {
  protected:
    // Keeps the fixture installed as the host for message boxes; TearDown releases it before the
    // base fixture is taken down.
    qm::SeamToken replyMsgToken_;
    // The base fixture comes first because the stock, the link and the queue build on it.
    // OrderListState is global, so it is reset here and again in TearDown to keep one test's flags
    // out of the next.
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        AddStock("HK1", 100);
        AccLoginStatus = AccStatus::Accessed;
        ASSERT_EQ(InitMultiReq(), 0);
        SetOrderLink(&tcc_);
        replyMsgToken_ = ReplyMsgHost.Install(*this);
        WindowOptions.OrderConfirm = false;
        OrderListState = {};
    }
    // Undoes SetUp in reverse: the message host and the link go before the queue is freed, and the
    // base fixture goes last.
    void TearDown() override
    {
        OrderListState = {};
        replyMsgToken_.Release();
        SetOrderLink(nullptr);
        FreeMultiReq();
        AccLoginStatus = AccStatus::Released;
        OrderCheckTest::TearDown();
    }

    // An order in the sent-order list (number 0: a pending one).
    static TAccOrder Sent(int32_t orderNo, char side, int32_t qty, int32_t price, const char* ref = "",
                          const char* code = "HK1")
    {
        // The order goes into both the sent-order list and the account's order list, since the
        // actions under test may look in either. Status 1 and two decimals are fixed for all
        // entries.
        TSentOrder entry{};
        entry.Order = qm::test::MakeOrder(code, side, qty, price, orderNo);
        entry.Order.Status = 1;
        entry.Order.DecInPrice = 2;
        // strncpy fills the rest of the field with zeros, so two orders given the same ref have
        // identical bytes. The split hint compares references over the whole field width.
        std::strncpy(entry.Order.Ref, ref, sizeof entry.Order.Ref);
        SentOrderList->AppendEmpty();
        SentOrderList->Replace(SentOrderList->Count() - 1, entry);
        ClientAcc.AccOrderList->AddRecord(entry.Order);
        return entry.Order;
    }

    // The three parts of a queued request that the tests look at; the defaulted comparison lets
    // whole queues be compared in one EXPECT_EQ.
    struct Queued {
        uint8_t type;
        int32_t orderNo;
        int32_t price;
        bool operator==(const Queued&) const = default;
    };
    // Copies the queue and then empties it, so each call returns just the requests made since the
    // previous one.
    static std::vector<Queued> TakeQueue()
    {
        std::vector<Queued> out;
        for (int32_t i = 0; i < MRList->Count(); ++i)
            out.push_back(
                {MRList->At(i)->RequestType, MRList->At(i)->Order.OrderNo, MRList->At(i)->Order.Price});
        ClearMRList();
        return out;
    }

    int32_t ShowYesNo(TReplyPopup, std::string_view text, std::string_view, int32_t) override
    {
        questions.emplace_back(text);
        return 6;
    }

    qm::test::RecordingTccLink tcc_;
    std::vector<std::string> questions;
};

TEST_F(OrderListTest, CellsOfANumberedAndAPendingOrder)
{
    TAccOrder order = qm::test::MakeOrder("HK1", 'S', 300, 1005, 42);
    order.DecInPrice = 2;
    order.TradedQty = 100;
    order.Status = 1;
    order.ExtOrderNo = 77;
    std::strcpy(order.Ref, "ABC");
    std::strcpy(order.Ref2, "XY");
    std::strcpy(order.Initiator, "DEALER1");
    order.Flags = kOrderFlagTPlus1;
    // Same data apart from the number, so each difference between the two expected columns comes
    // from the order being pending.
    TAccOrder pending = order;
    pending.OrderNo = 0;
    struct Case {
        int32_t id;
        std::string numbered;
        std::string pending;
    };
    // Quantity, price and product still read normally on a pending order, while the traded
    // quantity, references and times are hidden. Id 16 lies beyond the last column and reads "***"
    // for both.
    const Case cases[] = {
        {kColOrderNo, "42", "New"},
        {kColProduct, "HK1", "HK1"},
        {kColBuyQty, "", ""},
        {kColSellQty, "300", "300"},
        {kColPrice, "10.05", "10.05"},
        {kColTraded, "100", "***"},
        {kColRef, "ABCXY", "***"},
        {kColExtOrderNo, "77", "***"},
        {kColInitiator, "DEALER1", "***"},
        {kColChange, "", ""},
        {kColTPlus1, "T+1", "T+1"},
        {kColTimeStamp, "", "***"},
        {kColValid, OrderCellText(kColValid, order), "***"},
        {16, "***", "***"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OrderCellText(c.id, order), c.numbered) << c.id;
        EXPECT_EQ(OrderCellText(c.id, pending), c.pending) << c.id;
    }
    // For these order types the price cell shows a word in place of the number, although Price is
    // still 1005.
    order.OrderType = kOrderTypeMarket;
    EXPECT_EQ(OrderCellText(kColPrice, order), "Market");
    order.OrderType = kOrderTypeAuction;
    EXPECT_EQ(OrderCellText(kColPrice, order), "AO");
    // The fraction .7 is cut off, not rounded up. The expected text is eight hours ahead of UTC,
    // where this stamp is 22:13:20 on the day before.
    order.TimeStamp = 1700000000.7;
    EXPECT_EQ(OrderCellText(kColTimeStamp, order), "2023/11/15 06:13:20");
}

TEST_F(OrderListTest, TheOrderNumberCellFollowsTheAccessFlag)
{
    TAccOrder order = qm::test::MakeOrder("HK1", 'B', 1, 1, 42);
    std::strcpy(order.Ref2, "AE7");
    OrderListState.accountAccessFlag = 1;
    EXPECT_EQ(OrderCellText(kColOrderNo, order), "AE7:42");
    // A flag other than 0 and 1 leaves the cell empty instead of showing a placeholder.
    OrderListState.accountAccessFlag = 2;
    EXPECT_EQ(OrderCellText(kColOrderNo, order), "");
    // Reading stops at the first character that is no digit, and a number too large for int32_t
    // counts as no number at all.
    EXPECT_EQ(OrderNoOfCell("123abc"), 123);
    EXPECT_EQ(OrderNoOfCell("New"), 0);
    EXPECT_EQ(OrderNoOfCell(""), 0);
    EXPECT_EQ(OrderNoOfCell("99999999999"), 0);
}

TEST_F(OrderListTest, DefaultColumnsPutTheInitiatorBeforeTheReference)
{
    const TOrderColumns columns = DefaultOrderColumns();
    // Columns 14 and 15 are not part of the default set, which leaves 14 of 16.
    ASSERT_EQ(columns.count, 14);
    EXPECT_EQ(columns.ids[10], kColInitiator);
    EXPECT_EQ(columns.ids[11], kColRef);
    EXPECT_EQ(columns.lockCount, 1);
    EXPECT_EQ(OrderColumnCaption(kColOrderNo, false), "ORDERS  ");
    EXPECT_EQ(OrderColumnCaption(kColOrderNo, true), "ORDERS ");
    EXPECT_EQ(OrderColumnCaption(16, false), "");
}

TEST_F(OrderListTest, StatusAndSideColours)
{
    // The two sides get different colours, so a mix-up of bid and ask would show.
    DesktopColors.bid = 0xFF0000;
    DesktopColors.ask = 0x0000FF;
    TAccOrder order = qm::test::MakeOrder("HK1", 'B', 1, 1, 1);
    struct Case {
        uint8_t status;
        TOrderCellStyle expected;
    };
    // Status 1 is bold in the grid's own colour, 2 to 4 have a colour each, and 9 stands for a
    // status without a case, which keeps the plain style.
    const Case statuses[] = {{1, {false, 0, true}},
                             {2, {true, 0x808080, true}},
                             {3, {true, 0xFF00FF, true}},
                             {4, {true, 0x008000, true}},
                             {9, {false, 0, false}}};
    for (const Case& c : statuses) {
        order.Status = c.status;
        const TOrderCellStyle style = OrderCellStyle(kColStatus, order);
        EXPECT_EQ(style.colored, c.expected.colored) << int(c.status);
        EXPECT_EQ(style.fontColor, c.expected.fontColor) << int(c.status);
        EXPECT_EQ(style.bold, c.expected.bold) << int(c.status);
    }
    // The order still has status 9 from the loop; cells outside the status column go by side
    // alone.
    const TOrderCellStyle buyQty = OrderCellStyle(kColBuyQty, order);
    EXPECT_TRUE(buyQty.colored && buyQty.bold);
    EXPECT_EQ(buyQty.fontColor, 0xFF0000);
    EXPECT_FALSE(OrderCellStyle(kColSellQty, order).bold);
    order.BuySell = 'S';
    EXPECT_EQ(OrderCellStyle(kColProduct, order).fontColor, 0x0000FF);
    // The switch turns off the side colour even though the order has a valid side.
    OrderListState.colorMark = false;
    EXPECT_FALSE(OrderCellStyle(kColProduct, order).colored);
}

TEST_F(OrderListTest, SplitGroupHintAveragesTheLiveParts)
{
    // 300 at 1000 and 200 at 1050 make 510000 over 500, so the average is 1020, shown as 10.20. No
    // trade part appears, as no matching trade is logged.
    Sent(1, 'B', 300, 1000, "@SO5");
    const TAccOrder second = Sent(2, 'B', 200, 1050, "@SO5");
    EXPECT_EQ(SplitOrderHint(second), "Group Order Avg:10.20 Qty:500");
    // Same side, quantity and price as the second part, so only the reference can make the hint
    // empty.
    EXPECT_EQ(SplitOrderHint(Sent(3, 'B', 200, 1050, "PLAIN")), "");
}

TEST(OrderListSort, CellsSortAsNumbersBeforeTexts)
{
    // Each row is compared in one direction only; the reversed "New" and "10" pair and the equal
    // "abc" pair check that the order stays strict.
    struct Case {
        int32_t id;
        const char* a;
        const char* b;
        bool less;
    } const cases[] = {
        {kColOrderNo, "9", "10", true},   // as numbers, not as texts
        {kColOrderNo, "10", "New", true}, // a number before a pending row
        {kColOrderNo, "New", "10", false},
        {kColPrice, "9,500", "10,000", true}, // thousands separators
        {kColPrice, "-5", "3", true},
        {kColBuyQty, "(5)", "3", true}, // an amount in brackets is negative
        {kColPrice, "(5)", "3", false}, // elsewhere it is text
        {kColStatus, "Work", "Pend", false},
        {kColTimeStamp, "09:30:00", "10:15:00", true},
        {kColBuyQty, "", "1", false}, // empty is text
        {kColBuyQty, "1", "", true},
        {kColRef, "abc", "abc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrderCellLess(c.id, c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(OrderQuickChange, PricesMoveToTheNextMultipleOfTheStep)
{
    struct Case {
        int32_t price;
        int32_t step;
        bool up;
        bool spread;
        int32_t expected;
    };
    // The last four rows hold the spread cases: 10 down by 10 reaches 0 instead of stopping at 10,
    // and -15 moves to -10 going up and -20 going down, so rounding follows the direction of the
    // move below zero too.
    const Case cases[] = {
        {105, 10, true, false, 110}, {105, 10, false, false, 100}, {100, 10, true, false, 110},
        {100, 10, false, false, 90}, {10, 10, false, false, 10},   {10, 10, false, true, 0},
        {5, 10, false, true, 0},     {-15, 10, true, true, -10},   {-15, 10, false, true, -20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuickChangedPrice(c.price, c.step, c.up, c.spread), c.expected)
            << c.price << (c.up ? " up " : " down ") << c.step;
}

TEST_F(OrderListTest, ActionsQueueTheirRequests)
{
    // One pending order, a buy and a sell in HK1, and a buy in HK2: the filters below can be told
    // apart by which numbers they queue.
    Sent(0, 'B', 100, 1000);
    Sent(7, 'B', 100, 1000);
    Sent(8, 'S', 100, 1000);
    Sent(9, 'B', 100, 1000, "", "HK2");

    EXPECT_EQ(ActivateOrInactivateOrderNo(kReqInactivate, 7), 0);
    // Number 99 is not in the list. The queue read next holds the request for order 7 alone, so
    // the failed call added nothing.
    EXPECT_EQ(ActivateOrInactivateOrderNo(kReqActivate, 99), -1);
    EXPECT_EQ(TakeQueue(), (std::vector<Queued>{{kReqInactivate, 7, 1000}}));

    // Product and side together leave only order 7: order 8 is a sell, order 9 is another product,
    // and the pending order is not counted although it matches both.
    EXPECT_EQ(BulkOrderAction(kReqDeleteOrder, "HK1", 'B', false), 1);
    EXPECT_EQ(TakeQueue(), (std::vector<Queued>{{kReqDeleteOrder, 7, 1000}}));
    // Without a product or side filter the count is three, again one less than the four entries
    // because of the pending order.
    EXPECT_EQ(BulkOrderAction(kReqDeleteOrder, "", 0, true), 3);
    TakeQueue();

    // A single request without order number or price goes out, not one for each order.
    EXPECT_EQ(ActOnAllOrders(kReqDeleteAll), 0);
    EXPECT_EQ(TakeQueue(), (std::vector<Queued>{{kReqDeleteAll, 0, 0}}));
    // With an empty sent-order list the same action is refused and nothing is queued.
    SentOrderList->Clear();
    EXPECT_EQ(ActOnAllOrders(kReqDeleteAll), -1);
    EXPECT_TRUE(TakeQueue().empty());
}

TEST_F(OrderListTest, QuickChangeNeedsTheRightAndAPlainOrder)
{
    Sent(7, 'B', 100, 1000);
    // SetUp has reset the state, so the permission is off and the change is refused before
    // anything is queued.
    EXPECT_EQ(QuickChangePrice(7, true, 1), -1);
    OrderListState.quickPriceChangeAllowed = true;
    EXPECT_EQ(QuickChangePrice(7, true, 0), -1);
    // Two ticks take 1000 to 1010, so one tick is 5 at this price. The call before it shows that
    // zero ticks are refused.
    EXPECT_EQ(QuickChangePrice(7, true, 2), 0);
    EXPECT_EQ(TakeQueue(), (std::vector<Queued>{{kReqChangeOrder, 7, 1010}}));
    ASSERT_EQ(MRList->Count(), 0);

    TAccOrder stop = Sent(8, 'B', 100, 1000);
    (void)stop;
    // Index 1 is order 8, the second one added. A condition type on the listed entry is enough to
    // have the quick change refused, with the permission still on.
    SentOrderList->AtForUpdate(1)->Order.CondType = 1;
    EXPECT_EQ(QuickChangePrice(8, true, 1), -1);
}

TEST_F(OrderListTest, ChangeToMarketTakesTheOtherSidesPrice)
{
    // The buy at 1000 is changed to 1010, and it goes out as one change request, not as a deletion
    // and a new order.
    Sent(7, 'B', 100, 1000);
    EXPECT_EQ(ChangeToMarket(7), 0);
    const std::vector<Queued> queued = TakeQueue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].type, kReqChangeOrder);
    EXPECT_EQ(queued[0].price, 1010);
}

} // namespace
