/*
 * Checks the row model of the AE trade grid against the global AE trade list, which the tests fill
 * with AddTradeRepLog and change with UpdateTradeRepLog. A fake clock sits behind the model's
 * timers, so the append interval and the delayed rebuild are stepped through instead of waited
 * for. A typical test adds trades, builds a view with Refresh, GroupOn or SetHideConfirmed, and
 * compares whole columns of cell texts. Tests of updates clear the list's flags first, so that the
 * earlier adds do not count as changes.
 */
#include "dealer/Aetraderows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientlog.h"
#include "session/Loginreq.h"

namespace {

// The AE trade list on a clock the test moves.
class AETradeGrid : public ::testing::Test {
  protected:
    // The user id equals the default initiator of Trade, so a trade counts as the user's own
    // unless a test names another initiator.
    void SetUp() override
    {
        ASSERT_EQ(InitClientLogData(), 0);
        std::strcpy(LoginSession.userId, "DEALER1");
    }
    void TearDown() override
    {
        // The list and the login session are global; both are put back so that no trade or user id
        // reaches the next test.
        FreeClientLogData();
        std::memset(LoginSession.userId, 0, sizeof LoginSession.userId);
    }

    // The default status 9 differs from kTradeStatusReported, so a trade starts unreported. An
    // order number of 0 stands for a trade without an order.
    static TTradeLogData Trade(const char* account, int32_t orderNo, int64_t tradeNo, char side, int32_t qty,
                               int32_t price, const char* initiator = "DEALER1", uint8_t status = 9)
    {
        TTradeLogData t{};
        // The full field width is passed: a shorter account is padded with zeros, one that fills
        // the field is stored without a terminator.
        std::strncpy(t.AccNo, account, sizeof t.AccNo);
        t.TradeNo = tradeNo;
        t.Time = 1767225600;
        t.Order.OrderNo = orderNo;
        t.Order.BuySell = side;
        t.Order.Qty = qty;
        t.Order.Price = price;
        t.Order.Status = status;
        std::strncpy(t.Order.ProdCode, "HSIZ6", sizeof t.Order.ProdCode);
        std::strncpy(t.Order.Initiator, initiator, sizeof t.Order.Initiator);
        return t;
    }
    // Sends the whole record again with another status. It works on a copy, so the caller's trade
    // stays as it was added.
    static void Mark(const TTradeLogData& trade, uint8_t status)
    {
        TTradeLogData changed = trade;
        changed.Order.Status = status;
        UpdateTradeRepLog(changed, "");
    }
    // Reads one column from top to bottom, found by its id because the forms place it differently:
    // atAcc is column 2 in the full form and column 0 in the compact one. The ids are plain
    // numbers, so this serves the flat and the grouped view alike.
    static std::vector<std::string> Column(const TAETradeRows& rows, int32_t id)
    {
        int32_t col = 0;
        while (col < rows.ColumnCount() && rows.ColumnId(col) != id)
            ++col;
        std::vector<std::string> cells;
        // An empty view still reports one data row, the blank one; without the HasRows test it
        // would come back as a cell.
        for (int32_t row = 1; rows.HasRows() && row <= rows.DataRowCount(); ++row)
            cells.push_back(rows.Cell(col, row));
        return cells;
    }

    // The clock is declared before the scope that refers to it, so it is built first and destroyed
    // last.
    qm::FakeClock clock_;
    qm::ScopedClock scoped_{clock_};
};

TEST_F(AETradeGrid, TheFullAndCompactFormsShowTheirColumns)
{
    // The two trades differ in side, order number and status, so each quantity column has one
    // filled and one empty cell and order number 0 must come out as an empty text.
    AddTradeRepLog(Trade("DEMO1", 7, 5000001, 'B', 2, 20150));
    AddTradeRepLog(Trade("DEMO2", 0, 5000002, 'S', 1, 20160, "AE1", kTradeStatusReported));
    for (bool compact : {false, true}) {
        TAETradeRows rows(compact);
        rows.Refresh();
        EXPECT_EQ(rows.ColumnCount(), compact ? 13 : 15);
        EXPECT_TRUE(rows.IsHiddenColumn(rows.ColumnCount() - 1));
        EXPECT_TRUE(rows.IsHiddenColumn(rows.ColumnCount() - 2));
        EXPECT_FALSE(rows.IsHiddenColumn(0));
        EXPECT_EQ(rows.Title(0), GetLangText(compact ? txt::AETradeAcc : txt::BlotterReport));
        EXPECT_EQ(Column(rows, atAcc), (std::vector<std::string>{"DEMO1", "DEMO2"}));
        EXPECT_EQ(Column(rows, atBQty), (std::vector<std::string>{"2", ""}));
        EXPECT_EQ(Column(rows, atSQty), (std::vector<std::string>{"", "1"}));
        EXPECT_EQ(Column(rows, atOrderNo), (std::vector<std::string>{"7", ""}));
        EXPECT_EQ(Column(rows, atTradeNo), (std::vector<std::string>{"5000001", "5000002"}));
        // Positions count from 0 in the trade list, while grid rows count from 1.
        EXPECT_EQ(Column(rows, atPosition), (std::vector<std::string>{"0", "1"}));
    }
    // Checked outside the loop because the compact form has no report column.
    TAETradeRows rows;
    rows.Refresh();
    EXPECT_EQ(Column(rows, atReport), (std::vector<std::string>{"", GetLangText(txt::BlotterReported)}));
}

// New trades wait for the update interval; the first poll takes what came before.
TEST_F(AETradeGrid, NewTradesAppearAtTheNextUpdateInterval)
{
    TAETradeRows rows;
    rows.Refresh();
    EXPECT_FALSE(rows.HasRows());
    // The count is 1 before and after the first trade, so HasRows is what tells the blank row from
    // a real one.
    EXPECT_EQ(rows.DataRowCount(), 1);
    AddTradeRepLog(Trade("DEMO1", 7, 1, 'B', 2, 20150));
    EXPECT_TRUE(rows.Poll());
    EXPECT_EQ(rows.DataRowCount(), 1);
    EXPECT_TRUE(rows.HasRows());

    AddTradeRepLog(Trade("DEMO1", 7, 2, 'B', 2, 20150));
    // The fake clock has not moved since the last poll, so the second trade is in the list but not
    // yet in the view.
    EXPECT_FALSE(rows.Poll());
    EXPECT_EQ(rows.DataRowCount(), 1);
    // Exactly 500 ms is enough: the interval has run out when its full length has passed, not
    // later.
    clock_.AdvanceMilliseconds(500);
    EXPECT_TRUE(rows.Poll());
    EXPECT_EQ(rows.DataRowCount(), 2);
}

// A trade reported while reported trades are hidden leaves five seconds
// later; one of status 21 stays.
TEST_F(AETradeGrid, AReportedTradeLeavesTheHidingViewFiveSecondsLater)
{
    const TTradeLogData first = Trade("DEMO1", 7, 1, 'B', 2, 20150);
    const TTradeLogData second = Trade("DEMO1", 8, 2, 'B', 2, 20150);
    AddTradeRepLog(first);
    AddTradeRepLog(second);
    TAETradeRows rows;
    rows.SetHideConfirmed(true);
    ASSERT_EQ(rows.DataRowCount(), 2);
    // Drops the flags left by the two adds, so that the marks below are the sole changes.
    AeTradeList->ClearAllFlags();

    Mark(first, kTradeStatusReported);
    Mark(second, 21);
    // False although both rows were rewritten, because the result speaks of the number of rows,
    // which is still two.
    EXPECT_FALSE(rows.UpdateChanged());
    EXPECT_EQ(rows.TakeChangedRows(), (std::vector<int32_t>{1, 2}));
    AeTradeList->ClearAllFlags();
    clock_.AdvanceMilliseconds(4900);
    rows.Poll();
    EXPECT_EQ(rows.DataRowCount(), 2);
    // 4900 ms plus 200 ms makes 5100 ms, just past the five-second delay, which runs from the
    // update.
    clock_.AdvanceMilliseconds(200);
    EXPECT_TRUE(rows.Poll());
    EXPECT_EQ(Column(rows, atTradeNo), std::vector<std::string>{"2"});
}

// Own shows the user's trades only, and an update redraws only its own row.
TEST_F(AETradeGrid, OwnKeepsTheUsersTradesAndRedrawsOnlyTheirRows)
{
    AddTradeRepLog(Trade("DEMO1", 1, 1, 'B', 1, 20150, "DEALER1"));
    const TTradeLogData other = Trade("DEMO2", 2, 2, 'B', 1, 20150, "AE1");
    AddTradeRepLog(other);
    const TTradeLogData mine = Trade("DEMO1", 3, 3, 'S', 1, 20150, "DEALER1");
    AddTradeRepLog(mine);
    TAETradeRows rows;
    // Set before Refresh, since the filter is applied when the rows are built.
    rows.own = true;
    rows.Refresh();
    EXPECT_EQ(Column(rows, atTradeNo), (std::vector<std::string>{"1", "3"}));
    AeTradeList->ClearAllFlags();
    Mark(other, kTradeStatusReported);
    Mark(mine, kTradeStatusReported);
    rows.UpdateChanged();
    // The trade lies third in the list but second among the shown rows, so its grid row is 2. The
    // other trade's update has no row here and adds nothing.
    EXPECT_EQ(rows.TakeChangedRows(), std::vector<int32_t>{2});
}

// Three trades of one order make one row with their total and average; a
// trade without an order number is a group of its own, even the first.
TEST_F(AETradeGrid, GroupsSumTheTradesOfAnOrder)
{
    // The trade without an order comes first on purpose: its position is 0, and minus 0 is no
    // different from order number 0.
    AddTradeRepLog(Trade("DEMO2", 0, 1, 'S', 1, 20000));
    AddTradeRepLog(Trade("DEMO1", 7, 2, 'B', 1, 20100, "DEALER1", kTradeStatusReported));
    AddTradeRepLog(Trade("DEMO1", 7, 3, 'B', 2, 20150, "DEALER1", kTradeStatusReported));
    AddTradeRepLog(Trade("DEMO1", 7, 4, 'B', 1, 20200));
    TAETradeRows rows;
    rows.GroupOn();
    EXPECT_EQ(rows.ColumnCount(), 7);
    EXPECT_EQ(Column(rows, agOrderNo), (std::vector<std::string>{"", "7"}));
    EXPECT_EQ(Column(rows, agTradedQty), (std::vector<std::string>{"1", "4"}));
    // The average is weighted by quantity: (1 x 20100 + 2 x 20150 + 1 x 20200) / 4 = 80600 / 4 =
    // 20150.
    EXPECT_EQ(Column(rows, agAvgPrice), (std::vector<std::string>{"20000.00", "20150.00"}));
    EXPECT_EQ(Column(rows, agSide), (std::vector<std::string>{"SELL", "BUY"}));
    // Two of the order's three trades are reported, which gives the partial text.
    EXPECT_EQ(Column(rows, agReport), (std::vector<std::string>{"", GetLangText(txt::PartialReported)}));

    TTradeLogData opened{};
    ASSERT_TRUE(rows.ConfirmationTrade(2, opened));
    // Trade 2 is the first of order 7 in list order.
    EXPECT_EQ(opened.TradeNo, 2);

    // A new trade of the order joins its row at the next interval.
    AddTradeRepLog(Trade("DEMO1", 7, 5, 'B', 4, 20150));
    clock_.AdvanceSeconds(1);
    rows.Poll();
    EXPECT_EQ(Column(rows, agTradedQty), (std::vector<std::string>{"1", "8"}));

    // Switching the grouping on and off fills the view by itself, without a Refresh, and brings
    // back one row for each of the five trades.
    for (bool compact : {false, true}) {
        TAETradeRows view(compact);
        view.GroupOn();
        view.GroupOff();
        EXPECT_EQ(view.ColumnCount(), compact ? 13 : 15);
        EXPECT_EQ(view.DataRowCount(), 5);
    }
}

// A double click on a flat row opens its own trade, not one of quantity 0.
TEST_F(AETradeGrid, TheConfirmationOpensTheRowsTrade)
{
    AddTradeRepLog(Trade("DEMO1", 7, 1, 'B', 2, 20150));
    AddTradeRepLog(Trade("DEMO1", 7, 2, 'B', 0, 20150));
    TAETradeRows rows;
    rows.Refresh();
    TTradeLogData opened{};
    ASSERT_TRUE(rows.ConfirmationTrade(1, opened));
    EXPECT_EQ(opened.TradeNo, 1);
    // Row 2 exists but has quantity 0; row 3 lies past the last row. Both are refused.
    EXPECT_FALSE(rows.ConfirmationTrade(2, opened));
    EXPECT_FALSE(rows.ConfirmationTrade(3, opened));
}

// An emptied list (a new login) rebuilds the view empty.
TEST_F(AETradeGrid, AnEmptiedListEmptiesTheView)
{
    AddTradeRepLog(Trade("DEMO1", 7, 1, 'B', 2, 20150));
    TAETradeRows rows;
    rows.Refresh();
    AeTradeList->ClearList();
    // The emptied list is noticed here at once, without a poll or a step of the clock.
    EXPECT_TRUE(rows.UpdateChanged());
    EXPECT_FALSE(rows.HasRows());
}

} // namespace
