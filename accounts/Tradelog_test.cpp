/*
 * Checks the texts, order, filter, hint, copy and report functions of the trade log against
 * hand-made trades. The cell and order tests pass trades straight in, while the filter, hint and
 * copy tests first append trades to the global TradeLogList and then name them by record index.
 * The fixture sets that list and the price store up before a test and frees them after it, so
 * record indexes start at 0 in each test.
 */
#include "accounts/Tradelog.h"

#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using qm::test::MakeProduct;

// The done trades of the account: HSIF6 at 0 decimals, a buy and a sell.
class TradeLog : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        ASSERT_EQ(InitClientLogData(), 0);
        Add(MakeProduct("HSIF6", 0, 5, "Index Future"));
    }
    // Undoes SetUp in reverse order: the log data goes first, then the price store set up before
    // it.
    void TearDown() override
    {
        FreeClientLogData();
        PriceStoreTest::TearDown();
    }
    // The numbers follow from the sequence: 1 gives trade number 5000001, order number 1001,
    // external number 9001 and a time one second past the base. The price goes into both Value551
    // and Order.Price, so a test that needs them to differ overwrites one afterwards.
    static TTradeLogData Trade(int32_t sequence, char side, int32_t qty, int32_t price, uint8_t status = 9)
    {
        // The zero fill matters: the names below are copied without a terminator.
        TTradeLogData trade{};
        trade.Sequence = sequence;
        trade.Time = 1767236400 + sequence; // 2026-01-01 11:00 in Hong Kong
        trade.TradeNo = 5000000 + sequence;
        trade.Value551 = price;
        qm::CopyCode(trade.Order.ProdCode, "HSIF6");
        std::memcpy(trade.Order.ProdName, "Index Future", 12);
        trade.Order.BuySell = side;
        trade.Order.Qty = qty;
        trade.Order.Price = price;
        trade.Order.OrderNo = 1000 + sequence;
        trade.Order.ExtOrderNo = 9000 + sequence;
        trade.Order.Status = status;
        return trade;
    }
    // A failed ASSERT here leaves only this helper; the calling test runs on and is still marked
    // as failed.
    static void Append(const TTradeLogData& trade) { ASSERT_EQ(TradeLogList->AddRecord(trade), 0); }
};

TEST_F(TradeLog, CellsShowTheTradeBySideAndTheAmsFieldsOnlyWithTheRight)
{
    TTradeLogData buy = Trade(1, 'B', 3, 20150);
    std::memcpy(buy.Order.Ref, "R1", 2);
    std::memcpy(buy.Order.Initiator, "DEALER1", 7);
    // The type "AB" is expected from the middle of this text and the counterparty "42" from its
    // tail "0042", without the leading zeros.
    std::memcpy(buy.TradeText, "AMS-XXXXXAB     0042", 20);
    // The position in this list is the column id, so the empty fifth text is the sell quantity of
    // a buy.
    const std::vector<std::string> cells = {"1",     "HSIF6",   "Index Future", "3",  "",
                                            "20150", "5000001", "Traded",       "R1", "2026/01/01 11:00:01",
                                            "1001",  "9001",    "DEALER1",      "42", "AB",
                                            "20150"};
    const TTradeLogView ams{true, false};
    for (int32_t id = 0; id < kTradeLogColumnCount; ++id)
        EXPECT_EQ(TradeLogCellText(buy, id, ams), cells[size_t(id)]) << TradeLogCaption(id, false);

    struct Case {
        const char* name;
        TTradeLogData trade;
        int32_t id;
        TTradeLogView view;
        std::string text;
    };
    TTradeLogData noOrderPrice = Trade(2, 'S', 1, 19980);
    // Order.Price stays 19980, yet the order price cell must read "***": that column follows
    // Value551.
    noOrderPrice.Value551 = 0;
    std::memcpy(noOrderPrice.Order.Ref2, "X", 1);
    const Case cases[] = {
        {"a sell's buy quantity", Trade(2, 'S', 1, 19980), tlBuyQty, {}, ""},
        {"a sell's sell quantity", Trade(2, 'S', 1, 19980), tlSellQty, {}, "1"},
        {"no order price", noOrderPrice, tlOrderPrice, {}, "***"},
        {"the second reference", noOrderPrice, tlRef, {}, "X"},
        {"the AMS fields without the right", buy, tlCounterParty, {}, ""},
        {"the AMS type without the right", buy, tlType, {}, ""},
        {"an id outside the columns", buy, kTradeLogColumnCount, {}, "***"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TradeLogCellText(c.trade, c.id, c.view), c.text) << c.name;
    EXPECT_EQ(TradeLogCaption(tlLogNo, false), "Log#");
    EXPECT_EQ(TradeLogCaption(tlLogNo, true), "TRADES");
}

TEST_F(TradeLog, ColumnsSortByNumberWhereTheyHaveOneAndStayAStrictOrderForAnyMix)
{
    // Prices as numbers: 9 before 10, which text would put the other way.
    EXPECT_TRUE(TradeLogLess(Trade(1, 'B', 1, 9), Trade(2, 'B', 1, 10), tlTradePrice, {}));
    EXPECT_TRUE(TradeLogLess(Trade(1, 'B', 9, 5), Trade(2, 'B', 10, 5), tlBuyQty, {}));
    // A sell has no buy quantity: it sorts before every buy.
    EXPECT_TRUE(TradeLogLess(Trade(1, 'S', 50, 5), Trade(2, 'B', 1, 5), tlBuyQty, {}));
    EXPECT_FALSE(TradeLogLess(Trade(2, 'B', 1, 5), Trade(1, 'S', 50, 5), tlBuyQty, {}));

    // Any mix of trades with and without numbers sorts the same every time.
    std::vector<TTradeLogData> trades;
    // Mixes trades with and without numbers: multiples of 7 get sequence 0, multiples of 3 are
    // sells, multiples of 5 have price 0. So i = 8 gives sequence 92, a buy of 9 at 17, and i = 0
    // a sell of 1 without sequence or price.
    for (int32_t i = 0; i < 60; ++i)
        trades.push_back(Trade(i % 7 == 0 ? 0 : 100 - i, i % 3 ? 'B' : 'S', 1 + i % 11, i % 5 ? 9 + i : 0));
    for (int32_t id = 0; id < kTradeLogColumnCount; ++id) {
        std::vector<TTradeLogData> sorted = trades;
        std::sort(sorted.begin(), sorted.end(), [id](const TTradeLogData& a, const TTradeLogData& b) {
            return TradeLogLess(a, b, id, {});
        });
        // Equal neighbours pass; only a row that sorts before the one above it fails.
        for (size_t i = 1; i < sorted.size(); ++i)
            EXPECT_FALSE(TradeLogLess(sorted[i], sorted[i - 1], id, {})) << "column " << id << " row " << i;
    }
}

TEST_F(TradeLog, TheFilterLeavesOutDeletedTradesAndTheHintSumsASplitOrder)
{
    Append(Trade(1, 'B', 2, 100));
    Append(Trade(2, 'B', 4, 130, 10));
    Append(Trade(3, 'S', 1, 90, 21));
    Append(Trade(4, 'S', 1, 90));
    std::vector<int32_t> shown;
    AppendUndeletedTrades(0, shown);
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 3}));
    // Index 4 is one past the last record, and the two entries found before must stay in the
    // vector.
    AppendUndeletedTrades(4, shown);
    EXPECT_EQ(shown.size(), 2u) << "nothing new";

    EXPECT_EQ(TradeLogGroupHint(*TradeLogList->At(0)), "") << "no split reference";
    // Record 1 has status 10, so the filter hides it, but its quantity of 4 still counts in the
    // hint.
    for (int32_t i = 0; i < 2; ++i) {
        TTradeLogData part = *TradeLogList->At(i);
        std::memcpy(part.Order.Ref, "@SO1", 4);
        ASSERT_EQ(TradeLogList->Replace(i, part), 0);
    }
    // (2 x 100 + 4 x 130) / 6 = 120; no live order shares the reference.
    EXPECT_EQ(TradeLogGroupHint(*TradeLogList->At(0)), "Group Trade Avg:120 Qty:6");
}

TEST_F(TradeLog, CopyAndReportTextsKeepTheColumnsAndEscapeEveryCell)
{
    TTradeLogData trade = Trade(1, 'B', 3, 20150);
    // Six characters, five of which need an escape in HTML; only the b passes unchanged.
    std::memcpy(trade.Order.Ref, "<b>&\"'", 6);
    Append(trade);
    Append(Trade(2, 'S', 1, 19980));
    EXPECT_EQ(TradeLogCopyText({1, 0, 7}, {tlId, tlSellQty}, {}), "HSIF6\t1\r\nHSIF6\t\r\n")
        << "stops at the first index past the list";

    std::vector<std::string> lines;
    AppendTradeLogHtml(lines, {0}, {tlId, tlRef}, false, {});
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "<B><font size=3>Trades:</B></font><br><table border=1>");
    EXPECT_EQ(lines[1], "<tr><td><B><font size=2>Id&nbsp;</font></B></td>  "
                        "<td><B><font size=2>Ref&nbsp;</font></B></td>  </tr>");
    EXPECT_EQ(lines[2], "<tr><td><font size=2>HSIF6&nbsp;</font></td>  "
                        "<td><font size=2>&lt;b&gt;&amp;&quot;&#39;&nbsp;</font></td>  </tr>");
    EXPECT_EQ(lines[3], "</table>");
}

} // namespace
