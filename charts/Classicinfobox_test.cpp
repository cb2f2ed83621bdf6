/*
 * Pins down how the info box turns one product record into cell texts, colours and click actions.
 * Most cases start from one shared five-level book, so a row in an expectation can be traced back
 * to a price in it. Texts go into a grid addressed as (column, row) and are read back cell by
 * cell; the colour check reads that grid together with the product. Clicks need no grid: their
 * action comes straight from the product and then also picks the orders to change.
 */
#include "charts/Classicinfobox.h"

#include "core/Codemask.h"
#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

using qm::test::MakeProduct;

// Asks 101..105, bids 100..96 (quantities 10, 20, ...), previous close 100.
TProduct Book()
{
    // The second argument sets the decimals of the price texts: with 0 a price of 101 reads "101",
    // with 1 in the test of the middle row 1005 reads "100.5".
    TProduct p = MakeProduct("HSIZ6", 0, 1, "HSI Dec");
    p.ProductType = kProdFuture;
    for (int32_t i = 0; i < 5; ++i) {
        p.AskPrice[i] = 101 + i;
        p.BidPrice[i] = 100 - i;
        p.AskQty[i] = p.BidQty[i] = 10 * (i + 1);
    }
    p.PrevClose = 100;
    return p;
}

TAccOrder Order(const char* code, int32_t price, int32_t qty, int32_t no = 0)
{
    // Zeroes the fields the arguments do not set, so a result depends only on code, price,
    // quantity and number.
    TAccOrder order{};
    qm::CopyCode(order.ProdCode, code);
    order.Price = price;
    order.Qty = qty;
    order.OrderNo = no;
    return order;
}

TEST(ClassicInfoBox, OwnOrdersAddUpPerLevelAndShowTheLastOutsideTheLevels)
{
    const TProduct p = Book();
    TCellTexts cells(kInfoBoxCols, kInfoBoxRows);
    // Asks run from level 5 in row 1 down to level 1 in row 5, bids from row 7 to row 11. So 103
    // is ask level 3 in row 3, where 10 + 5 gives 15 and the 7 of the other product stays out. 110
    // and 112 lie above the top ask 105, and 90 lies under the last bid 96. The order at price 0
    // comes last and is lowest, yet must not take the row below from 90.
    SetInfoBoxOwnOrders(cells, p,
                        {Order("HSIZ6", 103, 10), Order("HSIZ6", 103, 5), Order("OTHER", 103, 7),
                         Order("HSIZ6", 98, 4), Order("HSIZ6", 110, 3), Order("HSIZ6", 112, 2),
                         Order("HSIZ6", 90, 6), Order("HSIZ6", 0, 9)});
    EXPECT_EQ(cells.At(3, 3), "15"); // ask level 3
    EXPECT_EQ(cells.At(3, 9), "4");  // bid level 3
    // A level without own orders reads "0", while the price cells outside the levels stay empty.
    EXPECT_EQ(cells.At(3, 1), "0");
    EXPECT_EQ(cells.At(1, kInfoRowAbove), "112"); // the later of the two wins
    EXPECT_EQ(cells.At(3, kInfoRowAbove), "2");
    EXPECT_EQ(cells.At(1, kInfoRowBelow), "90");
    EXPECT_EQ(cells.At(1, kInfoRowBetween), "");

    // A refresh after the orders went clears what they showed.
    SetInfoBoxOwnOrders(cells, p, {});
    EXPECT_EQ(cells.At(3, 3), "0");
    EXPECT_EQ(cells.At(1, kInfoRowAbove), "");
}

TEST(ClassicInfoBox, AnOrderBetweenTheBestPricesShowsInTheMiddleRow)
{
    // Book() leaves no whole price between bid 100 and ask 101, so this test needs its own product
    // with a wider gap.
    TProduct p = MakeProduct("HSIZ6", 1, 1, "HSI Dec");
    p.ProductType = kProdFuture;
    p.BidPrice[0] = 1000;
    p.AskPrice[0] = 1010;
    TCellTexts cells(kInfoBoxCols, kInfoBoxRows);
    SetInfoBoxOwnOrders(cells, p, {Order("HSIZ6", 1005, 1)});
    EXPECT_EQ(cells.At(1, kInfoRowBetween), "100.5");
    // Levels 2 to 5 are empty: the order is neither above nor below them.
    EXPECT_EQ(cells.At(1, kInfoRowAbove), "");
    EXPECT_EQ(cells.At(1, kInfoRowBelow), "");
}

TEST(ClassicInfoBox, BookRowsAndDayFigures)
{
    TProduct p = Book();
    p.TradePrice[0] = 102;
    p.TradeQty[0] = 3;
    // Too large for 32 bits, so a narrowing on the way to the text would show up.
    p.Volume = 5000000000LL;
    p.HighPrice = 106;
    TCellTexts cells(kInfoBoxCols, kInfoBoxRows);
    SetInfoBoxBook(cells, p);
    EXPECT_EQ(cells.At(1, 1), "105"); // ask level 5 on top
    EXPECT_EQ(cells.At(2, 1), "50");
    EXPECT_EQ(cells.At(1, 5), "101");
    EXPECT_EQ(cells.At(1, 7), "100");
    EXPECT_EQ(cells.At(1, 13), "102");
    // Change against the previous close: 102 - 100 = 2, which is 2.0% of 100.
    EXPECT_EQ(cells.At(1, 15), "2");
    EXPECT_EQ(cells.At(1, 16), "2.0%");
    EXPECT_EQ(cells.At(1, 17), "5000000000");
    EXPECT_EQ(cells.At(3, 15), "106");
    EXPECT_EQ(cells.At(3, 17), "100");

    // Without a previous close there is no change.
    p.PrevClose = 0;
    SetInfoBoxBook(cells, p);
    // A percentage of a previous close of 0 has no value; the change reads "0" as well instead of
    // the full 102.
    EXPECT_EQ(cells.At(1, 15), "0");
    EXPECT_EQ(cells.At(1, 16), "0.0%");
}

TEST(ClassicInfoBox, TheEleventhTradePushesTheOldestOut)
{
    // Local times of one day, whatever the zone.
    const auto at = [](int hour, int second) {
        std::tm local{};
        // The year counts from 1900 and the month from 0, so 126 and 11 mean December 2026.
        local.tm_year = 126;
        local.tm_mon = 11;
        local.tm_mday = 16;
        local.tm_hour = hour;
        local.tm_sec = second;
        // Minus one lets mktime work out daylight saving itself, so the hour stays the local one
        // in any zone.
        local.tm_isdst = -1;
        return static_cast<int32_t>(std::mktime(&local));
    };
    TInfoBoxTrades trades;
    TTickerData trade{};
    trade.Time = at(0, 0); // midnight: not shown
    EXPECT_FALSE(trades.Add(trade, 0));
    // Eleven trades meet ten rows: the one at second 1 drops out, the first row starts at second 2
    // and row 28 holds second 11.
    for (int32_t i = 1; i <= 11; ++i) {
        trade.Time = at(1, i);
        trade.Price = 1000 + i;
        trade.Qty = 20;
        trade.DecInPrice = 1;
        // Only the last trade has type 20, which shows as "AUC"; type 1 leaves the cell empty, as
        // row 27 checks.
        trade.TickerType = i == 11 ? 20 : 1;
        // The second argument divides the quantity: 20 with 10 shows as "2".
        ASSERT_TRUE(trades.Add(trade, 10));
    }
    TCellTexts cells(kInfoBoxCols, kInfoBoxRows);
    trades.Write(cells);
    EXPECT_EQ(cells.At(0, kInfoFirstTradeRow), "01:00:02");
    EXPECT_EQ(cells.At(0, 28), "01:00:11");
    EXPECT_EQ(cells.At(1, 28), "101.1");
    EXPECT_EQ(cells.At(2, 28), "2");
    EXPECT_EQ(cells.At(3, 28), "AUC");
    EXPECT_EQ(cells.At(3, 27), "");
}

TEST(ClassicInfoBox, ClicksByCell)
{
    const TProduct p = Book();
    struct Case {
        int32_t col, row;
        TInfoBoxAction::Kind kind;
        char side;
        int32_t price, quantity;
        char changeKind;
    };
    // A click on a price or book quantity trades against that level: 'B' on an ask, 'S' on a bid.
    // The quantity column also presets the level's own 50, not the sum of the levels up to it. The
    // own-order column turns the side round, 'S' at ask 102 and 'B' at bid 99. Column 0 changes
    // orders: 'N' at a level, 'H' above with the fifth ask 105, 'L' below with the fifth bid 96.
    const Case cases[] = {
        {1, 5, TInfoBoxAction::OrderEntry, 'B', 101, 0, 0},
        {1, 7, TInfoBoxAction::OrderEntry, 'S', 100, 0, 0},
        {2, 1, TInfoBoxAction::OrderEntry, 'B', 105, 50, 0},
        {2, 11, TInfoBoxAction::OrderEntry, 'S', 96, 50, 0},
        {3, 4, TInfoBoxAction::OrderEntry, 'S', 102, 0, 0},
        {3, 8, TInfoBoxAction::OrderEntry, 'B', 99, 0, 0},
        {0, 2, TInfoBoxAction::ChangeOrders, 0, 104, 0, 'N'},
        {0, 0, TInfoBoxAction::ChangeOrders, 0, 105, 0, 'H'},
        {0, 12, TInfoBoxAction::ChangeOrders, 0, 96, 0, 'L'},
        {0, 13, TInfoBoxAction::None, 0, 0, 0, 0},
        {1, 0, TInfoBoxAction::None, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TInfoBoxAction a = InfoBoxActionAt(p, c.col, c.row);
        // The cases share these lines, so the cell in the message tells which one failed.
        EXPECT_EQ(a.kind, c.kind) << c.col << "," << c.row;
        EXPECT_EQ(a.side, c.side) << c.col << "," << c.row;
        EXPECT_EQ(a.price, c.price) << c.col << "," << c.row;
        EXPECT_EQ(a.quantity, c.quantity) << c.col << "," << c.row;
        EXPECT_EQ(a.changeKind, c.changeKind) << c.col << "," << c.row;
    }
    // The middle row stands for a range and carries both ends, the best bid and the best ask.
    const TInfoBoxAction between = InfoBoxActionAt(p, 0, kInfoRowBetween);
    EXPECT_EQ(between.price, 100);
    EXPECT_EQ(between.secondPrice, 101);
    // Without a product type even a price cell gives no action.
    TProduct untyped = p;
    untyped.ProductType = 0;
    EXPECT_EQ(InfoBoxActionAt(untyped, 1, 5).kind, TInfoBoxAction::None);
}

TEST(ClassicInfoBox, OrdersToChangeWalkFromTheLast)
{
    // The results are indexes into this vector, not order numbers: index 4 is order 5. The order
    // at 80 is later than the one at 91 and also below the bids, but belongs to another product
    // and must not be picked.
    const std::vector<TAccOrder> orders = {Order("HSIZ6", 90, 1, 1), Order("HSIZ6", 104, 1, 2),
                                           Order("HSIZ6", 91, 1, 3), Order("OTHER", 80, 1, 4),
                                           Order("HSIZ6", 104, 1, 5)};
    const TProduct p = Book();
    // Every order at the price, latest first.
    EXPECT_EQ(OrdersToChange(orders, "HSIZ6", InfoBoxActionAt(p, 0, 2)), (std::vector<size_t>{4, 1}));
    // Below the fifth bid: the later of the two only.
    EXPECT_EQ(OrdersToChange(orders, "HSIZ6", InfoBoxActionAt(p, 0, kInfoRowBelow)),
              (std::vector<size_t>{2}));
    EXPECT_TRUE(OrdersToChange(orders, "HSIZ6", InfoBoxActionAt(p, 0, kInfoRowAbove)).empty());
    // Row 2 is price 104 with two orders, but column 1 is an order entry click and so selects
    // none.
    EXPECT_TRUE(OrdersToChange(orders, "HSIZ6", InfoBoxActionAt(p, 1, 2)).empty());
}

TEST(ClassicInfoBox, ColoursFollowThePreviousClose)
{
    TProduct p = Book();
    p.TradePrice[0] = 99;
    TCellTexts cells(kInfoBoxCols, kInfoBoxRows);
    SetInfoBoxBook(cells, p);
    // Set by hand to show that a trade row takes its colour from the cell's text: 101 is above the
    // close of 100 and gives red.
    cells.Set(1, 20, "101");
    struct Case {
        int32_t col, row;
        bool dark;
        int32_t colour;
    };
    // Prices compare with 100: ask 105 is red, bid 99 and the trade at 99 are green, and bid 100
    // is equal and so black on a light ground. Quantities and the volume ignore the close and
    // depend on the ground alone.
    const Case cases[] = {
        {1, 1, false, kInfoRed},    {1, 7, false, kInfoBlack}, {1, 8, true, kInfoGreen},
        {2, 3, true, kInfoYellow},  {2, 3, false, kInfoBlue},  {1, 13, false, kInfoGreen},
        {1, 17, true, kInfoYellow}, {0, 13, true, kInfoWhite}, {1, 20, false, kInfoRed},
        {1, 21, false, kInfoGreen}, // an empty trade price reads 0
        {2, 20, false, kInfoBlue},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InfoBoxCellColour(cells, p, c.col, c.row, c.dark), c.colour) << c.col << "," << c.row;
}

} // namespace
