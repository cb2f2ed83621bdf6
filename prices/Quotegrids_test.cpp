/*
 * Checks the quote grid helpers with plain values and a product filled in memory, so no price
 * store is needed. The click test runs both steps together, from cell to pick and from pick to
 * price and quantity, and then tries clicks that must give no pick.
 */
#include "prices/Quotegrids.h"

#include "core/Kvttimer.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(QuoteGrids, BrokerQueueEntriesAndTheirCells)
{
    struct Case {
        char side;
        int16_t entry;
        const char* text;
    };
    // 12345 shows that four digits are a minimum width and not a cut; INT16_MIN is the one value
    // whose negation does not fit its own type.
    const Case cases[] = {
        {'B', 7, "0007"}, {'S', 12345, "12345"}, {'B', -2, "-2s"},
        {'S', -2, "+2s"}, {'B', 0, ""},          {'S', INT16_MIN, "+32768s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrokerQueueText(c.side, c.entry), c.text) << c.side << c.entry;
    EXPECT_TRUE(IsQueueMarker("-2s"));
    EXPECT_FALSE(IsQueueMarker("0007"));
    EXPECT_FALSE(IsQueueMarker(""));

    // Both ends of a column are tested: entry 9 is the last of the first column, entry 10 the
    // first of the second.
    EXPECT_EQ(BrokerQueueCell(0).colOffset, 0);
    EXPECT_EQ(BrokerQueueCell(0).row, 1);
    EXPECT_EQ(BrokerQueueCell(9).row, 10);
    EXPECT_EQ(BrokerQueueCell(10).colOffset, 1);
    EXPECT_EQ(BrokerQueueCell(39).colOffset, 3);
    EXPECT_EQ(BrokerQueueCell(39).row, 10);
}

TEST(QuoteGrids, LevelsTimesAndCounts)
{
    EXPECT_EQ(QuoteGridLevels(false, 14), 5);
    EXPECT_EQ(QuoteGridLevels(true, 3), 5);
    EXPECT_EQ(QuoteGridLevels(true, 14), 10);
    EXPECT_EQ(QuoteGridLevels(true, 7), 7);
    EXPECT_EQ(TradeTimeText(static_cast<int32_t>(MakeTimeOfDay(9, 30, 59))), "09:30");
    EXPECT_EQ(TradeTimeText(0), "");
    EXPECT_EQ(OrderCountText(3), "(3)");
    EXPECT_EQ(OrderCountText(0), "");
}

TEST(QuoteGrids, BidAskClickHandsOverTheLevel)
{
    TProduct product{};
    // Prices differ at each level, so a wrong level shows in the price. Quantities are equal, so
    // the sum tells how many levels were added.
    for (int i = 0; i < kDepthLevels; ++i) {
        product.BidPrice[i] = 100 - i;
        product.AskPrice[i] = 101 + i;
        product.BidQty[i] = 10;
        product.AskQty[i] = 20;
    }
    struct Case {
        const char* name;
        int32_t col, row;
        char side;
        int32_t price, quantity;
    };
    // Row 4 is level 3: the bid price is 100 - 3 = 97 and four levels of 10 make 40. The price
    // column gives the same price with quantity 0.
    const Case cases[] = {
        {"bid quantity, fourth row", 1, 4, 'B', 97, 40},
        {"bid orders sum too", 0, 2, 'B', 99, 20},
        {"bid price", 2, 4, 'B', 97, 0},
        {"bid header", 1, 0, 'B', 100, 0},
        {"ask header", 4, 0, 'S', 101, 0},
        {"ask quantity", 4, 3, 'S', 103, 60},
        {"ask price", 3, 3, 'S', 103, 0},
    };
    for (const Case& c : cases) {
        const auto pick = PickBidAskCell(c.col, c.row, 5);
        // Stops the test on an empty pick, because it is dereferenced below.
        ASSERT_TRUE(pick) << c.name;
        EXPECT_EQ(pick->side, c.side) << c.name;
        const TQuoteHandOver handOver = BidAskHandOver(product, *pick);
        EXPECT_EQ(handOver.price, c.price) << c.name;
        EXPECT_EQ(handOver.quantity, c.quantity) << c.name;
    }
    // Row 6 is level 5, one past the shown levels 0 to 4.
    EXPECT_FALSE(PickBidAskCell(1, 6, 5)) << "below the shown levels";
    EXPECT_FALSE(PickBidAskCell(6, 1, 5));
    EXPECT_FALSE(PickBidAskCell(1, 21, 40)) << "past the record's levels";
}

} // namespace
