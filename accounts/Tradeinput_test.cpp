/*
 * Checks the dialog logic on trades built in memory. The attribute and manual entry tests need no
 * shared data, while the report tests set up the client log data first and feed TradeLogList,
 * which the report reads. Expected values are traced by hand from the code strings and the
 * decimals.
 */
#include "accounts/Tradeinput.h"

#include "links/Clientlog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The text is copied without a terminator and the zeroed record supplies the rest. Ref2 gets
// twelve X and then BRKR, so a test can see which characters a change request overwrites.
TTradeLogData Trade(const char* text)
{
    TTradeLogData trade{};
    std::memcpy(trade.TradeText, text, std::min(std::strlen(text), sizeof trade.TradeText));
    std::memcpy(trade.Order.Ref2, "XXXXXXXXXXXXBRKR", 16);
    trade.Order.BuySell = 'S';
    return trade;
}

} // namespace

TEST(TradeInput, AttributesOfTheTradeText)
{
    //                         0123456789012345678
    const TTradeLogData known = Trade("....PEN.B.......BROKER01");
    EXPECT_EQ(TradeAttrItem(known, kTradeTextOrigin, kTradeOriginCodes), 2) << "Principal";
    EXPECT_EQ(TradeAttrItem(known, kTradeTextHedge, kTradeHedgeCodes), 2) << "Hedging";
    EXPECT_EQ(TradeAttrItem(known, kTradeTextShortSell, kTradeShortSellCodes), 1) << "Non shortselling";
    EXPECT_EQ(TradeAttrItem(known, kTradeTextSettle, kTradeSettleCodes), 1) << "Buy-In";
    EXPECT_EQ(TradeBrokerText(known), "BROKER01");
    const TTradeLogData unknown = Trade("....QZ");
    EXPECT_EQ(TradeAttrItem(unknown, kTradeTextOrigin, kTradeOriginCodes), 0) << "a letter of no code";
    // The text is six characters long, so position 6 holds a zero byte. A plain strchr would match
    // the end of the seven codes and give 7.
    EXPECT_EQ(TradeAttrItem(unknown, kTradeTextShortSell, kTradeShortSellCodes), 0) << "an empty place";
}

TEST(TradeInput, ChangeRequestKeepsTheBrokerPart)
{
    const TTradeLogData trade = Trade("");
    TAccOrder order = TradeChangeOrder(trade, 1, 3, 2);
    EXPECT_EQ(std::string(order.Ref2, 16), "ALY         BRKR");
    // Item 0 is the blank in each of the three code strings, so the X characters must still
    // disappear.
    order = TradeChangeOrder(trade, 0, 0, 0);
    EXPECT_EQ(std::string(order.Ref2, 16), "            BRKR") << "<None> sends blanks";
}

TEST(ManualTrade, FieldChecks)
{
    struct Case {
        const char* price;
        const char* qty;
        const char* message;
    } cases[] = {
        {"61.20", "400", ""},
        {"61.205", "400", "Invalid price!"},
        {"0", "400", "Invalid price!"},
        {"-1.00", "400", "Invalid price!"},
        {"61.20", "0", "Invalid quantity!"},
        {"61.20", "1.5", "Invalid quantity!"},
        {"61.20", "", "Invalid quantity!"},
        {"61.20", "99999999999", "Invalid quantity!"},
    };
    // The first price fails for its third decimal where two are allowed. The last quantity is made
    // of digits alone but is larger than an int32_t can hold.
    for (const Case& c : cases) {
        int32_t price = 0, qty = 0;
        EXPECT_EQ(CheckManualTrade(c.price, c.qty, 2, price, qty), c.message) << c.price << " " << c.qty;
    }
    int32_t price = 0, qty = 0;
    // The table compares messages only, so the converted values get a check of their own: with two
    // decimals, 61.20 becomes 6120.
    ASSERT_EQ(CheckManualTrade("61.20", "400", 2, price, qty), "");
    EXPECT_EQ(price, 6120);
    EXPECT_EQ(qty, 400);
}

class TradePriceReport : public ::testing::Test {
  protected:
    // TradeLogList must exist before Add can use it, so a failed set-up ends the test here.
    void SetUp() override { ASSERT_EQ(InitClientLogData(), 0); }
    void TearDown() override { FreeClientLogData(); }
    void Add(const char* product, char side, int32_t price, int32_t qty)
    {
        // The zeroed record ends the product code, because the memcpy below brings no terminator.
        TTradeLogData trade{};
        trade.Sequence = ++sequence_;
        std::memcpy(trade.Order.ProdCode, product, std::strlen(product));
        trade.Order.BuySell = side;
        trade.Order.Price = price;
        trade.Order.Qty = qty;
        trade.Order.DecInPrice = 2;
        ASSERT_EQ(TradeLogList->AddRecord(trade), 0);
    }
    int32_t sequence_ = 0;
};

TEST_F(TradePriceReport, SumsBySideAndPrice)
{
    // Also covers an empty log. Side 0 is neither 'B' nor 'S' and so takes both.
    EXPECT_TRUE(BuildTradePriceRows("", 0).empty());
    Add("00005", 'B', 6120, 100);
    Add("00005", 'B', 6120, 200);
    Add("00005", 'B', 6120, 300);
    Add("00005", 'S', 6120, 400);
    Add("00700", 'S', 30000, 100);
    // Five trades make three rows: the buys add up to 100 + 200 + 300 = 600, the sell at the same
    // price stays apart, and 00700 has its own row.
    std::vector<TProdPrice> rows = BuildTradePriceRows("", 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(TradePriceCells(rows[0]), (std::vector<std::string>{"00005", "600", "", "61.20"}));
    EXPECT_EQ(TradePriceCells(rows[1]), (std::vector<std::string>{"00005", "", "400", "61.20"}));
    rows = BuildTradePriceRows("", 'S');
    ASSERT_EQ(rows.size(), 2u);
    // With the buys left out, row 1 is the 00700 sell.
    EXPECT_EQ(rows[1].Qty, 100);
    rows = BuildTradePriceRows("00005", 'B');
    ASSERT_EQ(rows.size(), 1u);
}
