// The order report: summary figures of live, finished and two-leg orders, the
// history rows and the trade details from the account's lists.
#include "orders/Orderhist.h"

#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricetestkit.h"
#include "links/Tcctestkit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Gives each test empty order and trade lists on top of the price store, filled through Live and
// Trade.
class OrderReport : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        ASSERT_EQ(ClientAcc.CreateLists(10, 10, 10), 0);
        ASSERT_EQ(InitClientLogData(), 0);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, the base class last.
        FreeClientLogData();
        ClientAcc.FreeLists();
        PriceStoreTest::TearDown();
    }

    static void Live(int32_t orderNo, char side, int32_t qty, int32_t price)
    {
        TAccOrder order = qm::test::MakeOrder("HK1", side, qty, price, orderNo);
        order.DecInPrice = 2;
        order.Status = 1;
        ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(order), 0);
    }
    // `price` is what the trade was done at; `orderPrice` goes to Value551, from which the summary
    // of a finished order takes its price.
    void Trade(int32_t orderNo, const char* code, char side, int32_t qty, int32_t price,
               int32_t orderPrice = 0)
    {
        TTradeLogData trade{};
        // Counted up so that each trade has its own sequence and number: the first trade of a test
        // is 9001, the third 9003.
        trade.Sequence = ++sequence_;
        trade.TradeNo = 9000 + sequence_;
        trade.Time = 1700000000;
        trade.Value551 = orderPrice;
        trade.Order = qm::test::MakeOrder(code, side, qty, price, orderNo);
        trade.Order.DecInPrice = 2;
        ASSERT_EQ(TradeLogList->AddRecord(trade), 0);
    }
    int32_t sequence_ = 0;
};

TEST_F(OrderReport, SummaryOfALiveOrderAndItsTrades)
{
    Live(7, 'B', 50, 1010);
    EXPECT_EQ(OrderSummaryRow(7), (TSummaryRow{"7", "HK1", "BUY", "50", "10.10", "", ""}));
    Trade(7, "HK1", 'B', 100, 1000);
    Trade(7, "HK1", 'B', 50, 1010);
    // The remaining quantity and price stay those of the live order; the trades add 150 and the
    // average 1505.00 / 150.
    EXPECT_EQ(OrderSummaryRow(7), (TSummaryRow{"7", "HK1", "BUY", "50", "10.10", "150", "10.0333"}));
    const std::vector<THistoryRow> rows = OrderHistoryRows(7);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][5], "100");
    EXPECT_EQ(rows[0][4], "");
    EXPECT_EQ(rows[2][0], "") << "the live order has no time";
    EXPECT_EQ(rows[2][4], "50");
    EXPECT_EQ(rows[2][6], "10.10");
}

TEST_F(OrderReport, AFinishedOrderIsReadFromItsTrades)
{
    Trade(8, "HK1", 'S', 30, 1000, 995);
    // The 0 remains because the order is no longer live, and 9.95 comes from Value551, not from
    // the trade price of 10.00.
    EXPECT_EQ(OrderSummaryRow(8), (TSummaryRow{"8", "HK1", "SELL", "0", "9.95", "30", "10.0000"}));
    // Two products on opposite sides under one order number make the two-leg case.
    Trade(9, "HK1", 'B', 10, 1000);
    Trade(9, "HK2", 'S', 10, 1100);
    EXPECT_EQ(OrderSummaryRow(9), (TSummaryRow{"9", "HK1/HK2", "BUY/SELL", "0", "-", "10", "-"}));
}

TEST_F(OrderReport, EmptyAndUnknownOrders)
{
    EXPECT_EQ(OrderSummaryRow(0), TSummaryRow{});
    // An order found in neither list still gets a row with its number and a quantity of 0.
    EXPECT_EQ(OrderSummaryRow(55), (TSummaryRow{"55", "", "", "0", "", "", ""}));
    EXPECT_TRUE(OrderHistoryRows(55).empty());
}

TEST_F(OrderReport, TradeDetailsAppendOnlyNewTrades)
{
    Trade(7, "HK1", 'B', 100, 1000);
    int32_t next = 0;
    EXPECT_EQ(TradeDetailRows(7, 0, &next).size(), 1u);
    EXPECT_EQ(next, 1);
    Trade(8, "HK1", 'B', 5, 1000);
    Trade(7, "HK1", 'S', 20, 1005);
    // Starts at index 1, past the trade already shown. Of the two new ones, that of order 8 is
    // skipped, yet `next` moves past it to 3.
    const std::vector<TTradeDetailRow> added = TradeDetailRows(7, next, &next);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0][2], "");
    EXPECT_EQ(added[0][3], "20");
    EXPECT_EQ(added[0][7], "9003");
    EXPECT_EQ(next, 3);
}

TEST_F(OrderReport, ChoicesListEachNumberOnce)
{
    Live(7, 'B', 50, 1010);
    Live(3, 'B', 50, 1010);
    Trade(7, "HK1", 'B', 1, 1000);
    Trade(5, "HK1", 'B', 1, 1000);
    Trade(5, "HK1", 'B', 1, 1000);
    // Live orders come first in list order, then numbers known only from trades; 7 is in both and
    // 5 has two trades, but each appears once.
    EXPECT_EQ(OrderReportChoices(false), (std::vector<int32_t>{7, 3, 5}));
    EXPECT_EQ(OrderReportChoices(true), (std::vector<int32_t>{7, 5}));
}

} // namespace
