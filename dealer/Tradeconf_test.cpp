/*
 * Checks the confirmation's marks, flags and summary against the real trade lists instead of
 * mocks. The fixture creates the client log data before each test and frees it afterwards. Trades
 * are made by ConfTrade and put in the lists, a TAETradeConfRows is given a key and refreshed, and
 * its answers are compared. The table-driven tests empty the lists for each case, so that trades
 * of one case cannot show up in the next.
 */
#include "dealer/Tradeconf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dealer/Aetraderows.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"

namespace {

class TradeConfirmation : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(InitClientLogData(), 0); }
    void TearDown() override { FreeClientLogData(); }

    static TTradeLogData ConfTrade(const char* account, int32_t orderNo, int64_t tradeNo, char side,
                                   uint8_t status, const char* product = "HSIZ6", int32_t qty = 2,
                                   int32_t price = 20150)
    {
        // Static, so each trade made in the run has its own sequence number, even across tests.
        static int32_t sequence = 0;
        TTradeLogData t{};
        t.Sequence = ++sequence;
        // The record starts zeroed, so a name shorter than the field stays terminated.
        std::strncpy(t.AccNo, account, sizeof t.AccNo);
        t.TradeNo = tradeNo;
        // Reaches the summary as the order's price; it differs from the default trade price of
        // 20150, so mixing up the two would show.
        t.Value551 = 20100;
        t.Order.OrderNo = orderNo;
        t.Order.BuySell = side;
        t.Order.Qty = qty;
        t.Order.Price = price;
        t.Order.Status = status;
        std::strncpy(t.Order.ProdCode, product, sizeof t.Order.ProdCode);
        return t;
    }
    static void AddAll(const std::vector<TTradeLogData>& trades)
    {
        for (const TTradeLogData& t : trades)
            AddTradeRepLog(t);
    }
    // Reduces marks to trade number and new status, which compare and print easily.
    static std::vector<std::pair<int64_t, int>> Sent(const std::vector<TTradeMark>& marks)
    {
        std::vector<std::pair<int64_t, int>> sent;
        for (const TTradeMark& m : marks)
            sent.emplace_back(m.trade.TradeNo, m.status);
        return sent;
    }
};

// Each button sends exactly the listed trades it applies to, with the
// status the trade server expects; a trade without an order number is
// listed alone, so only it is marked.
TEST_F(TradeConfirmation, MarksGoOverTheListedTradesOnly)
{
    using Sends = std::vector<std::pair<int64_t, int>>;
    struct Case {
        const char* name;
        std::vector<TTradeLogData> trades;
        TTradeConfKey key;
        TMarkKind kind;
        int64_t row; // UnmarkOne's trade
        Sends sent;
    };
    // In the first case trade 3 belongs to A2 and is not listed, and trade 2 is already at 20, so
    // only trade 1 is sent.
    const Case cases[] = {
        {"one reported, one not: Mark All sends the other",
         {ConfTrade("A1", 77, 1, 'B', 9), ConfTrade("A1", 77, 2, 'B', 20), ConfTrade("A2", 77, 3, 'B', 9)},
         {"A1", "HSIZ6", 77, 1, kConfListAE},
         TMarkKind::MarkAll,
         0,
         Sends{{1, 20}}},
        {"a deleted trade is marked reported-deleted",
         {ConfTrade("A1", 77, 1, 'B', 0), ConfTrade("A1", 77, 2, 'B', 10)},
         {"A1", "HSIZ6", 77, 1, kConfListAE},
         TMarkKind::MarkAll,
         0,
         Sends{{1, 20}, {2, 21}}},
        {"Unmark All takes both marks back",
         {ConfTrade("A1", 77, 1, 'B', 20), ConfTrade("A1", 77, 2, 'B', 21), ConfTrade("A1", 77, 3, 'B', 9)},
         {"A1", "HSIZ6", 77, 1, kConfListAE},
         TMarkKind::UnmarkAll,
         0,
         Sends{{1, 9}, {2, 10}}},
        {"Unmark Individual only the row's trade",
         {ConfTrade("A1", 77, 1, 'B', 20), ConfTrade("A1", 77, 2, 'B', 20)},
         {"A1", "HSIZ6", 77, 1, kConfListAE},
         TMarkKind::UnmarkOne,
         2,
         Sends{{2, 9}}},
        {"no order number: only the trade itself",
         {ConfTrade("A1", 0, 1, 'B', 9), ConfTrade("A1", 0, 2, 'B', 9), ConfTrade("A1", 0, 3, 'S', 9)},
         {"A1", "HSIZ6", 0, 2, kConfListAE},
         TMarkKind::MarkAll,
         0,
         Sends{{2, 20}}},
        {"neither order nor trade number: nothing",
         {ConfTrade("A1", 0, 1, 'B', 9)},
         {"A1", "HSIZ6", 0, 0, kConfListAE},
         TMarkKind::MarkAll,
         0,
         Sends{}},
    };
    for (const Case& c : cases) {
        // SetUp has already created the data once; freeing and creating it again gives each case
        // empty lists.
        FreeClientLogData();
        ASSERT_EQ(InitClientLogData(), 0);
        AddAll(c.trades);
        TAETradeConfRows rows;
        rows.SetKey(c.key);
        rows.Refresh(true);
        EXPECT_EQ(Sent(rows.Marks(c.kind, c.row)), c.sent) << c.name;
    }
}

TEST_F(TradeConfirmation, ButtonsFollowTheListedStatusesAndTheTradeUpdates)
{
    // Kept in a variable because the update further down must carry the same sequence and trade
    // number to reach this trade.
    const TTradeLogData unreported = ConfTrade("A1", 77, 1, 'B', 9);
    AddAll({unreported, ConfTrade("A1", 77, 2, 'B', 20)});
    TAETradeConfRows rows;
    rows.SetKey({"A1", "HSIZ6", 77, 1, kConfListAE});
    rows.Refresh(true);
    EXPECT_EQ(rows.RowCount(), 2);
    EXPECT_TRUE(rows.HasReported());
    EXPECT_TRUE(rows.HasUnreported());
    EXPECT_TRUE(rows.TakeFlagsChanged());
    // Reading the change clears it, so a second call right away finds nothing new.
    EXPECT_FALSE(rows.TakeFlagsChanged());
    EXPECT_EQ(rows.Cell(tcReport, 1), "");
    EXPECT_EQ(rows.Cell(tcBQty, 1), "2");
    EXPECT_EQ(rows.Cell(tcSQty, 1), "");
    // The trade server's update reaches the listed row in place.
    TTradeLogData marked = unreported;
    marked.Order.Status = 20;
    // No scan follows: the row reads the record through its position, so the new status must be
    // visible immediately.
    UpdateTradeRepLog(marked, "");
    EXPECT_EQ(rows.Cell(tcReport, 1), "Reported");
    // Trades 1 and 2 now both stand at 20, which leaves nothing for Mark All to send.
    EXPECT_TRUE(rows.Marks(TMarkKind::MarkAll).empty());
    // A later trade of the order joins at the next scan.
    AddAll({ConfTrade("A1", 77, 3, 'B', 9)});
    EXPECT_TRUE(rows.Scan(true));
    EXPECT_EQ(rows.TradeNoOfRow(3), 3);
    rows.Reset();
    EXPECT_EQ(rows.RowCount(), 0);
}

TEST_F(TradeConfirmation, TheAccountsListWaitsForTheConfirmationNotice)
{
    // Three bytes take the terminator along. The account is made current only while the trade is
    // added, then cleared again.
    std::memcpy(ClientAcc.AccNo, "A1", 3);
    AddClearTrade(ConfTrade("A1", 77, 1, 'B', 9));
    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    TAETradeConfRows rows;
    rows.SetKey({"A1", "HSIZ6", 77, 1, kConfListAccount});
    rows.Refresh(false);
    EXPECT_EQ(rows.RowCount(), 0);
    // The refused refresh has not moved the scan position, so this scan still finds the trade that
    // came before the confirmation notice.
    EXPECT_TRUE(rows.Scan(true));
    EXPECT_EQ(rows.RowCount(), 1);
}

TEST_F(TradeConfirmation, TheSummaryShowsOneOrTwoLegs)
{
    struct Case {
        const char* name;
        std::vector<TTradeLogData> trades;
        int32_t orderNo;
        TTradeConfSummary cells;
    };
    // No order is found here, so the remaining quantity is 0 and the order price comes from the
    // first trade. In the second case the buys of 1 and 2 give 3 and the sell of 4 is left out. In
    // the third, the only trade belongs to A2, so nothing but the order number is filled in.
    const Case cases[] = {
        {"one side: average with two more decimals",
         {ConfTrade("A1", 77, 1, 'B', 9, "HSIZ6", 1, 20150),
          ConfTrade("A1", 77, 2, 'B', 9, "HSIZ6", 2, 20160)},
         77,
         {"77", "HSIZ6", "BUY", "0", "20100", "3", "20156.67"}},
        {"two legs: both products and sides, first side's quantity",
         {ConfTrade("A1", 78, 1, 'B', 9, "HSIZ6", 1), ConfTrade("A1", 78, 2, 'S', 9, "HSIH7", 4),
          ConfTrade("A1", 78, 3, 'B', 9, "HSIZ6", 2)},
         78,
         {"78", "HSIZ6/HSIH7", "BUY/SELL", "0", "-", "3", "-"}},
        {"another account's order is not summed",
         {ConfTrade("A2", 79, 1, 'B', 9)},
         79,
         {"79", "", "", "", "", "", ""}},
        {"no order number: an empty row", {ConfTrade("A1", 0, 1, 'B', 9)}, 0, {}},
    };
    for (const Case& c : cases) {
        FreeClientLogData();
        ASSERT_EQ(InitClientLogData(), 0);
        AddAll(c.trades);
        EXPECT_EQ(TradeConfSummary(kConfListAE, "A1", c.orderNo), c.cells) << c.name;
    }
}

} // namespace
