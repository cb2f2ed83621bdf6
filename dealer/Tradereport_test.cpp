/*
 * Checks the text of the marking request, the parsing of a typed record limit, and the two row
 * lists that work on the trade report. The report tests build download records by hand, convert
 * them with TradeReportsOf and put them in the list with ReplaceTradeReports. Rows are read after
 * a Reload or LoadAll, so a changed mode, filter or list needs one of these first. The logged-in
 * user id is shared session state, which the fixture sets and clears around each test.
 */
#include "dealer/Tradereport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Langtext.h"
#include "links/Clientlog.h"
#include "session/Cloudstate.h"
#include "session/Loginreq.h"

namespace {

TEST(MarkedTradeBody, KeepsTheFieldOrderAndSpacingAndEscapesEveryText)
{
    // The uneven spacing is part of the expected text, and so is sso_time as a quoted string
    // beside accOrderNo as a bare number.
    EXPECT_EQ(MarkedTradeBody("SYS", "U1", "TOK", 1700000000, "A1", 77, true),
              R"({"system_id": "SYS", "user_id": "U1", "sso_token":"TOK","sso_time":"1700000000", )"
              R"("targetAccNo": "A1", "accOrderNo":77, "reported":1})");
    // The account holds quotes and a field of its own; escaped, it stays inside targetAccNo and
    // adds no second "reported" field.
    EXPECT_EQ(MarkedTradeBody("S\"Y", "U\\1", "T", 0, "A\", \"reported\":0, \"x\": \"", -5, false),
              R"({"system_id": "S\"Y", "user_id": "U\\1", "sso_token":"T","sso_time":"0", )"
              R"("targetAccNo": "A\", \"reported\":0, \"x\": \"", "accOrderNo":-5, "reported":0})");
    EXPECT_EQ(MarkedTradeBody("S", "U", "T", 1, "A\n\x01", 1, true),
              R"({"system_id": "S", "user_id": "U", "sso_token":"T","sso_time":"1", )"
              R"("targetAccNo": "A\n\u0001", "accOrderNo":1, "reported":1})");
}

TEST(DoneTradeLimit, TakesAQuantityOfZeroOrMore)
{
    struct Case {
        const char* text;
        TextId refusal;
        int32_t limit;
    };
    // Each case starts from a limit of 200, so a refused text with 200 expected shows that the
    // caller's value is left alone.
    const Case cases[] = {
        {"300", txt::NoText, 300},
        {"0", txt::NoText, 0},
        {"-1", txt::RangeOfLimits, 200},
        {"abc", txt::OrderInvalidQuantity, 200},
        {"", txt::OrderInvalidQuantity, 200},
    };
    for (const Case& c : cases) {
        int32_t limit = 200;
        EXPECT_EQ(ParseDoneTradeLimit(c.text, limit), c.refusal) << c.text;
        EXPECT_EQ(limit, c.limit) << c.text;
    }
}

class TradeReport : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A failed ASSERT here keeps the test body from running without client log data.
        ASSERT_EQ(InitClientLogData(), 0);
        // The Own filter compares a trade's initiator with this id, so "AE1" trades are the user's
        // own.
        std::strcpy(LoginSession.userId, "AE1");
    }
    void TearDown() override
    {
        FreeClientLogData();
        std::memset(LoginSession.userId, 0, sizeof LoginSession.userId);
    }
    static TDoneTradeRecord Done(int32_t recNo, const char* account, int64_t orderNo, char side, int qty,
                                 const char* initiator, uint8_t status, uint8_t remarked = 0)
    {
        // Zeroed first, so fields not set below read as 0 or empty text.
        TDoneTradeRecord d{};
        d.recNo = recNo;
        std::strcpy(d.accNo, account);
        d.accOrderNo = orderNo;
        d.buySell = side;
        std::strcpy(d.prodCode, "HSIZ6");
        d.tradeQty = qty;
        d.tradePrice = 20150;
        std::strcpy(d.initiator, initiator);
        std::strcpy(d.gatewayCode, "GW");
        d.status = status;
        d.remarked = remarked;
        return d;
    }
    static std::vector<std::string> LogNumbers(const TAETradeReportRows& rows)
    {
        std::vector<std::string> cells;
        // Data rows count from 1.
        for (int32_t row = 1; row <= rows.DataRowCount(); ++row)
            cells.push_back(rows.Cell(trLogNo, row));
        return cells;
    }

    TTradeReports reports_;
};

TEST_F(TradeReport, ModesAndOwnPickTheirTrades)
{
    // Trades 1 and 3 are unmarked with status 9. Trade 2 is reported through its status 20, trade
    // 4 through its remarked flag although its status is 9.
    ReplaceTradeReports(
        reports_.list,
        TradeReportsOf({Done(1, "A1", 7, 'B', 2, "AE1", 9), Done(2, "A1", 7, 'B', 1, "AE2", 20),
                        Done(3, "A2", 8, 'S', 4, "AE2", 9), Done(4, "A2", 0, 'S', 1, "AE1", 9, 1)}));
    TAETradeReportRows rows(&reports_.list);
    rows.Reload();
    EXPECT_EQ(LogNumbers(rows), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(rows.StatusText(10, 15, 2), "Trade Confirmation : 2,  Update Time: 10:15:02");
    rows.ToggleMode();
    rows.Reload();
    EXPECT_EQ(LogNumbers(rows), (std::vector<std::string>{"2", "4"})) << "a marked record counts as reported";
    EXPECT_EQ(rows.Cell(trReport, 2), "Reported");
    rows.ToggleMode();
    EXPECT_EQ(rows.Mode(), TTradeReportMode::UnMarked);
    // Of the unmarked trades 1 and 3, AE2 entered the third, so one row stays while the subset
    // still holds two.
    rows.own = true;
    rows.Reload();
    EXPECT_EQ(LogNumbers(rows), (std::vector<std::string>{"1"}));
    EXPECT_EQ(rows.SubsetCount(), 2) << "the status bar counts the whole mode";
    // A new download replaces the list: rows follow at the next reload.
    ReplaceTradeReports(reports_.list, TradeReportsOf({Done(5, "A1", 9, 'B', 1, "AE2", 0)}));
    // The own filter is still on and the new trade belongs to AE2: it counts in the subset but
    // gives no row.
    rows.Reload();
    EXPECT_FALSE(rows.HasRows());
    EXPECT_EQ(rows.SubsetCount(), 1);
    TTradeRepLogData trade{};
    EXPECT_FALSE(rows.RowTrade(1, trade));
}

TEST_F(TradeReport, TheConfirmationListsTheOrderOrTheLoneTrade)
{
    // Trades 1 and 2 share account and order; trade 3 has no order number, and trade 4 has order 7
    // under another account.
    ReplaceTradeReports(
        reports_.list,
        TradeReportsOf({Done(1, "A1", 7, 'B', 2, "AE1", 20), Done(2, "A1", 7, 'S', 3, "AE1", 9),
                        Done(3, "A1", 0, 'B', 1, "AE1", 9), Done(4, "A2", 7, 'B', 1, "AE1", 9)}));
    TAETradeRepConfRows order(&reports_.list);
    // With an order number given, log number 1 does not narrow the list to one trade.
    order.SetTrade("A1", "HSIZ6", 7, 1);
    order.LoadAll();
    EXPECT_EQ(order.RowCount(), 2);
    EXPECT_EQ(order.Cell(tcTradeNo, 2), "2");
    EXPECT_EQ(order.Title(tcTradeNo), "Log#");
    EXPECT_TRUE(order.HasReported());
    EXPECT_TRUE(order.HasUnreported());
    EXPECT_EQ(TradeReportSummary(&reports_.list, "A1", 7),
              (TTradeConfSummary{"7", "HSIZ6/HSIZ6", "BUY/SELL", "0", "-", "2", "-"}));

    TAETradeRepConfRows lone(&reports_.list);
    // Order number 0 makes log number 3 pick the trade.
    lone.SetTrade("A1", "HSIZ6", 0, 3);
    lone.LoadAll();
    EXPECT_EQ(lone.RowCount(), 1);
    EXPECT_EQ(lone.LogNoOfRow(1), 3);
    EXPECT_FALSE(lone.HasReported());
    EXPECT_EQ(TradeReportSummary(&reports_.list, "A1", 0), TTradeConfSummary{});
}

} // namespace
