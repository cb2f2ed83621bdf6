/*
 * Drives the price ladder, the hit orders and the quick order box against one prepared product and
 * account, and reads the outcome from cell texts, captions, prompts and the request queue. The
 * Ladder fixture builds the market and the global state anew for each of its tests and puts the
 * globals back afterwards. Requests stay in the queue as nothing sends them, so TakeRequests turns
 * them into short texts and empties it between steps. Many tests change the live product record
 * and then call Refresh, Centre or Poll to make the ladder read it.
 */
#include "accounts/Clicktrade.h"
#include "accounts/Mousetradetbl.h"
#include "accounts/Quickorder.h"

#include "core/Clock.h"
#include "core/Options.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Tccdata.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using qm::test::Key;
using qm::test::MakeProduct;

// A request as the queue holds it: "type side qty@price diff ref".
std::string Describe(const TOrderReqData& r)
{
    // The first number is the request type: the tests below see 1 for an add, 2 for a change and 3
    // for a delete. The reference is read with a bound, as it may fill its array.
    return std::to_string(r.RequestType) + " " + r.Order.BuySell + " " + std::to_string(r.Order.Qty) + "@" +
           std::to_string(r.Order.Price) + " " + std::to_string(r.PriceDiff) + " " +
           std::string(r.Order.Ref, strnlen(r.Order.Ref, sizeof r.Order.Ref));
}

// A future of tick 5 with bid 20150 (3 lots), ask 20165 (4 lots) and a
// second bid level at 20145; the account "ACC1" is accessed and its order
// list complete; the ladder of 31 rows trades one lot for "ACC1".
class Ladder : public qm::test::OrderCheckTest {
  protected:
    void SetUp() override
    {
        // The base fixture goes first, since the lists and the account used below come from it.
        OrderCheckTest::SetUp();
        ASSERT_EQ(InitMultiReq(), 0);
        AccLoginStatus = AccStatus::Accessed;
        AccLoadFlags.orders = true;
        // With the confirmation off, an order reaches the queue without a prompt, so a prompt seen
        // in a test comes from a check.
        WindowOptions.OrderConfirm = false;
        TTradeClassData futures{};
        qm::CopyCode(futures.InstrumentCode, "HSI");
        // The product's instrument code must match this class, as the hit caption stays a bare
        // title for a product whose class is not enabled.
        ASSERT_EQ(TradeClassList->AddRecord(futures), 0);
        TProduct p = MakeProduct("HSIZ6", 0, 5);
        p.ProductType = kProdFuture;
        qm::CopyCode(p.InstrumentCode, "HSI");
        Add(p);
        table.accountText = "ACC1";
        table.quantityText = "1";
        table.SetProduct("HSIZ6"); // the subscription clears the prices until they arrive
        // The prices have to be written after SetProduct, or they would be gone again.
        TProduct& quote = Product();
        quote.BidLevels = quote.AskLevels = 5;
        quote.BidPrice[0] = 20150;
        quote.BidQty[0] = 3;
        quote.AskPrice[0] = 20165;
        quote.AskQty[0] = 4;
        quote.BidPrice[1] = 20145;
        quote.BidQty[1] = 7;
        // Centred last, when both best prices are there to be placed.
        table.Centre();
    }
    void TearDown() override
    {
        FreeMultiReq();
        AccLoginStatus = AccStatus::Released;
        AccLoadFlags = {};
        // These options are global, so they get their usual values back for the tests that follow.
        WindowOptions.OrderConfirm = true;
        WindowOptions.ClickMethod = 2;
        OrderCheckTest::TearDown();
    }
    static TProduct& Product() { return *FindProduct(Key("HSIZ6")); }
    // The grid row showing a price; -1 when none does.
    int32_t RowOf(int32_t price) const
    {
        // Starts below the header rows, which show no price.
        for (int32_t row = kLadderFixedRows; row < table.RowCount(); ++row)
            if (table.RowPrice(row) == price)
                return row;
        return -1;
    }
    // Status 1 with no condition is a plain working order, the kind the ladder may move or delete.
    static void AddOrder(int32_t number, char side, int32_t price, int32_t qty, uint8_t status = 1,
                         char condition = 0)
    {
        TAccOrder order{};
        qm::CopyCode(order.ProdCode, "HSIZ6");
        order.OrderNo = number;
        order.BuySell = side;
        order.Price = price;
        order.Qty = qty;
        order.Status = status;
        order.CondType = condition;
        ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(order), 0);
    }
    std::vector<std::string> TakeRequests()
    {
        std::vector<std::string> sent;
        for (int32_t i = 0; i < GetMRListCount(); ++i)
            sent.push_back(Describe(*MRList->At(i)));
        // Emptied after each look, so the next check sees just the requests made since.
        ClearMRList();
        return sent;
    }

    TMouseTradeTbl table;
};

TEST_F(Ladder, CentresTheMarketAndMarksTheBestPrices)
{
    // 31 rows put 15 above the middle one and 15 below. With tick 5 the middle at 20155 gives
    // 20155 + 75 = 20230 at the top and 20155 - 75 = 20080 at the bottom.
    EXPECT_EQ(table.TopPrice(), 20230);
    EXPECT_EQ(table.RowPrice(kLadderFixedRows), 20230);
    EXPECT_EQ(table.RowPrice(kLadderFixedRows + 15), 20155); // the 16th data row
    EXPECT_EQ(table.RowPrice(table.RowCount() - 1), 20080);
    const int32_t bid = RowOf(20150), ask = RowOf(20165), second = RowOf(20145);
    EXPECT_EQ(table.Cell(lcMark, bid), "B");
    EXPECT_EQ(table.Cell(lcBid, bid), "3");
    EXPECT_EQ(table.Cell(lcMark, ask), "S");
    EXPECT_EQ(table.Cell(lcAsk, ask), "4");
    EXPECT_EQ(table.Cell(lcBid, second), "7");
    EXPECT_EQ(table.Cell(lcMark, second), ">"); // above the previous close of 0
    EXPECT_FALSE(table.BestOutOfView());
}

TEST_F(Ladder, PlacementFollowsWhateverPriceIsKnown)
{
    struct Case {
        int32_t bid, ask, last;
        int32_t centre; // 0: the ladder stays empty
    };
    const Case cases[] = {
        {20150, 0, 0, 20150}, {0, 20165, 0, 20165},
        {0, 0, 20100, 20100}, {INT32_MAX, 0, 0, 0}, // an auction mark without a second level
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TProduct& p = Product();
        p.BidPrice[0] = c.bid;
        // The second bid is removed, so an auction mark at level 1 has no real price to fall back
        // on.
        p.BidPrice[1] = 0;
        p.AskPrice[0] = c.ask;
        p.TradePrice[0] = c.last;
        table.Centre();
        EXPECT_EQ(table.RowPrice(kLadderFixedRows + 15), c.centre) << c.bid << "/" << c.ask << "/" << c.last;
        if (c.centre == 0) {
            EXPECT_EQ(table.TopPrice(), 0);
            EXPECT_EQ(table.Cell(lcPrice, kLadderFixedRows + 15), "");
            // A ladder without prices must also ignore clicks, or an order at price 0 could go
            // out.
            table.ClickCell(lcAddBuy, kLadderFixedRows + 15, true);
            EXPECT_TRUE(TakeRequests().empty());
        }
    }
}

TEST_F(Ladder, LaterMarksOverwriteEarlierOnes)
{
    TProduct& p = Product();
    // Last trade, high and best bid share 20150. The price cell collects the trade quantity and
    // the H, while the mark column has room for one letter and ends with the B.
    p.TradePrice[0] = 20150;
    p.TradeQty[0] = 2;
    p.HighPrice = 20150;
    p.PrevClose = 20160;
    p.OpenPrice = 20140;
    table.Refresh();
    const int32_t row = RowOf(20150);
    EXPECT_EQ(table.Cell(lcPrice, row), "20150 x2 H");
    EXPECT_EQ(table.Cell(lcMark, row), "B"); // the best bid lies on it too
    EXPECT_EQ(table.Cell(lcMark, RowOf(20160)), "C");
    // Rows without a mark of their own show which side of the previous close they are on: 20170 is
    // above 20160 and 20155 below it.
    EXPECT_EQ(table.Cell(lcMark, RowOf(20170)), ">");
    EXPECT_EQ(table.Cell(lcMark, RowOf(20155)), "<");
    EXPECT_EQ(table.Cell(lcMark, RowOf(20140)), "O");
    EXPECT_EQ(table.Cell(lcPrice, RowOf(20140)), "20140 O");

    TDesktopColors colors{};
    // Two distinct values, so the check below can tell that the row took the bid colour and not
    // the ask colour.
    colors.bid = 0x111111;
    colors.ask = 0x222222;
    const TLadderCellStyle close = table.CellStyle(lcPrice, RowOf(20160), colors);
    EXPECT_TRUE(close.italic && close.underline);
    EXPECT_EQ(table.CellStyle(lcPrice, RowOf(20170), colors).fontColor, kLadderMaroon);
    EXPECT_EQ(table.CellStyle(lcPrice, RowOf(20155), colors).fontColor, kLadderGreen);
    const TLadderCellStyle best = table.CellStyle(lcPrice, row, colors);
    EXPECT_EQ(best.background, colors.bid);
    EXPECT_EQ(best.fontColor, kLadderWhite);
    EXPECT_EQ(table.CellStyle(lcBid, row, colors).background, kLadderBidBack);
    EXPECT_EQ(table.CellStyle(lcAsk, row, colors).background, kLadderAskBack);
    // While the orders are still loading, the order column has its own background, so an empty
    // cell is not taken for "no orders".
    AccLoadFlags.orders = false;
    EXPECT_EQ(table.CellStyle(lcBuy, row, colors).background, kLadderLoadingBack);
}

TEST_F(Ladder, DepthLevelCountIsReadBetweenFiveAndTwenty)
{
    struct Case {
        int16_t levels;
        int32_t deepLevel; // the level placed at 20100
        bool shown;
    };
    // A count of 3 is read as 5, so index 4 shows and index 5 does not; 25 is read as 20, whose
    // last index is 19; 0 shows no depth at all.
    const Case cases[] = {{3, 4, true}, {3, 5, false}, {25, 19, true}, {0, 0, false}};
    for (const Case& c : cases) {
        TProduct& p = Product();
        p.BidLevels = p.AskLevels = c.levels;
        // Clears the deep level of the case before, which would otherwise still stand at 20100.
        for (int32_t level = 2; level < kDepthLevels; ++level)
            p.BidPrice[level] = 0;
        p.BidPrice[c.deepLevel] = 20100;
        p.BidQty[c.deepLevel] = 9;
        table.Refresh();
        EXPECT_EQ(table.Cell(lcBid, RowOf(20100)), c.shown ? "9" : "") << c.levels << " " << c.deepLevel;
    }
}

TEST_F(Ladder, OwnOrdersShowPerRowAndInTheHeader)
{
    AddOrder(1, 'B', 20145, 2);
    AddOrder(2, 'B', 20145, 3, 1, kCondStop); // conditional: "other"
    AddOrder(3, 'S', 20170, 1, 8);            // partly traded still works
    AddOrder(4, 'S', 20170, 5, 10);           // a finished order is "other"
    table.Refresh();
    table.RefreshHeader();
    // Plain working quantity comes first and the other orders follow in brackets: 2 from order 1
    // and 3 from the stop order.
    EXPECT_EQ(table.Cell(lcBuy, RowOf(20145)), "2(3)");
    EXPECT_EQ(table.Cell(lcSell, RowOf(20170)), "1(5)");
    EXPECT_EQ(table.Cell(lcBuy, RowOf(20140)), "");
    EXPECT_EQ(table.Cell(0, 0), "Buy 2(3)");
    EXPECT_EQ(table.Cell(5, 0), "Sell 1(5)");
    // Order 1 was the only plain buy, so its number vanishes from the header and just the bracket
    // is left.
    ClientAcc.AccOrderList->DeleteByKey(&ClientAcc.AccOrderList->At(0)->OrderNo);
    table.RefreshHeader();
    EXPECT_EQ(table.Cell(0, 0), "Buy (3)");
}

TEST_F(Ladder, ClicksAddDeleteAndRecentreAsTheClickMethodSays)
{
    const int32_t row = RowOf(20145);
    table.ClickCell(lcAddBuy, row, false); // a single click does nothing by default
    // The fixture leaves ClickMethod at its default, under which only double clicks trade.
    EXPECT_TRUE(TakeRequests().empty());
    table.ClickCell(lcAddBuy, row, true);
    table.ClickCell(lcAddSell, RowOf(20165), true); // the best ask row takes its price from the record
    EXPECT_EQ(TakeRequests(),
              (std::vector<std::string>{"1 B 1@20145 0 @CLICK2TRD", "1 S 1@20165 0 @CLICK2TRD"}));

    WindowOptions.ClickMethod = 1;
    table.quantityText = "2";
    // Set before the clicks, as the flag has to travel with the order made by them.
    table.SetTPlus1(true);
    table.ClickCell(lcAddSell, row, true); // now only single clicks act
    table.ClickCell(lcAddSell, row, false);
    // Exactly one request from two clicks shows that the double click was ignored.
    ASSERT_EQ(GetMRListCount(), 1);
    EXPECT_EQ(MRList->At(0)->Order.Flags & kOrderFlagTPlus1, kOrderFlagTPlus1);
    EXPECT_EQ(TakeRequests(), std::vector<std::string>{"1 S 2@20145 0 @CLICK2TRD"});

    table.Scroll(1);
    EXPECT_EQ(table.TopPrice(), 20235);
    // A click in the price column recentres: the scrolled top of 20235 returns to 20230.
    table.ClickCell(lcPrice, row, false);
    EXPECT_EQ(table.TopPrice(), 20230);
}

TEST_F(Ladder, OnlyWorkingPlainOrdersAreDeletedMovedOrPulledOut)
{
    AddOrder(1, 'B', 20145, 2);
    AddOrder(2, 'B', 20145, 3, 1, kCondStop);
    AddOrder(3, 'B', 20140, 1, 8);
    AddOrder(4, 'S', 20170, 1);
    // Together the five orders cover a plain buy, a stop, a partly traded buy, a sell and a status
    // that does not count as working.
    AddOrder(5, 'B', 20145, 4, 2); // not working
    table.Refresh();

    table.ClickCell(lcDelBuy, RowOf(20145), true);
    table.ClickCell(lcDelSell, RowOf(20145), true); // no sell there
    // Of the three buys at 20145 only order 1 is deleted; the stop order and the one with status 2
    // are left alone.
    EXPECT_EQ(TakeRequests(), std::vector<std::string>{"3 B 2@20145 0 "});

    table.MoveOrders(RowOf(20145), RowOf(20140), lcBuy);
    // The request carries the new price and the old price minus the new one: 20145 - 20140 = 5.
    EXPECT_EQ(TakeRequests(), std::vector<std::string>{"2 B 2@20140 5 "});
    table.MoveOrders(RowOf(20145), RowOf(20145), lcBuy); // the same row
    table.MoveOrders(RowOf(20145), RowOf(20140), lcBid); // not an order column
    EXPECT_TRUE(TakeRequests().empty());

    table.DeleteSelected(RowOf(20170), lcSell);
    EXPECT_EQ(TakeRequests(), std::vector<std::string>{"3 S 1@20170 0 "});

    table.PullOut('B');
    // The earlier deletes were only queued, so the orders are still in the list, and both plain
    // working buys are pulled out here.
    EXPECT_EQ(TakeRequests(), (std::vector<std::string>{"3 B 2@20145 0 ", "3 B 1@20140 0 "}));
    table.PullOut(0);
    // Side 0 means both sides, which adds the sell at 20170 to the two buys.
    EXPECT_EQ(TakeRequests().size(), 3u);
}

TEST_F(Ladder, OrdersNeedTheAccountAValidPriceAndAQuantity)
{
    struct Case {
        const char* name;
        AccStatus login;
        const char* box;
        const char* qty;
        const char* popup; // null: the order goes
    };
    const Case cases[] = {
        {"not logged in", AccStatus::Released, "ACC1", "1", "popup: Account not logged in!"},
        {"other account", AccStatus::Accessed, "ACC2", "1", "popup: Change account first!"},
        {"empty box", AccStatus::Accessed, "", "1", "popup: Change account first!"},
        {"zero quantity", AccStatus::Accessed, "ACC1", "0", "popup: Invalid quantity!"},
        {"empty quantity", AccStatus::Accessed, "ACC1", "", "popup: Invalid quantity!"},
        {"sent", AccStatus::Accessed, "ACC1", "1", nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so exactly one prompt must belong to it.
        prompts_.seen.clear();
        AccLoginStatus = c.login;
        table.accountText = c.box;
        table.quantityText = c.qty;
        // Called directly rather than through a click, so the click method has no part in the
        // outcome.
        table.AddOrder(RowOf(20145), lcAddBuy);
        EXPECT_EQ(TakeRequests().size(), c.popup ? 0u : 1u) << c.name;
        if (c.popup) {
            ASSERT_EQ(prompts_.seen.size(), 1u) << c.name;
            EXPECT_EQ(prompts_.seen[0], c.popup) << c.name;
        }
    }
}

TEST_F(Ladder, RowsAtOrBelowZeroCarryNoPriceExceptForSpreads)
{
    TProduct& p = Product();
    // The middle row is 20 here, so the top is 20 + 75 = 95 and the last row would be 20 - 75 =
    // -55.
    p.BidPrice[0] = 20;
    p.AskPrice[0] = 25;
    p.BidPrice[1] = 0;
    table.Centre();
    const int32_t last = table.RowCount() - 1;
    EXPECT_EQ(table.Cell(lcPrice, last), "");
    // A blank row reports price 0, which the click below must not turn into an order.
    EXPECT_EQ(table.RowPrice(last), 0);
    table.ClickCell(lcAddBuy, last, true);
    EXPECT_TRUE(TakeRequests().empty());
    table.Scroll(-1); // the top is far above zero: a step down is taken
    // One tick down from 95.
    EXPECT_EQ(table.TopPrice(), 90);

    p.ProductType = kProdSpread;
    table.Centre();
    // For a spread a negative price is a real one, so the same row now shows it.
    EXPECT_EQ(table.Cell(lcPrice, last), "-55");
}

TEST_F(Ladder, ScrollingDownNeverReachesZero)
{
    TProduct& p = Product();
    p.BidPrice[0] = 5;
    p.AskPrice[0] = 0;
    p.BidPrice[1] = 0;
    // With a single row the top price is the only price, which makes the lower limit easy to see.
    table.SetDataRowCount(1);
    table.Centre();
    EXPECT_EQ(table.TopPrice(), 5);
    table.Scroll(-1);
    // The tick of 5 is not smaller than the price of 5, so the step down is refused and the row
    // cannot become 0.
    EXPECT_EQ(table.TopPrice(), 5);
    table.Scroll(1);
    // Up to 10 and back to 5: the limit blocks only the step that would reach zero.
    table.Scroll(-1);
    EXPECT_EQ(table.TopPrice(), 5);
}

TEST_F(Ladder, PollRedrawsOnChangeMarksAndRecentresWhenTheBestLeavesTheView)
{
    // A fake clock lets the test pass the waiting time without waiting.
    qm::FakeClock clock;
    qm::ScopedClock scoped(clock);
    table.SetAutoCentre(true);
    // The setup left change marks behind; they are cleared so that the first poll has nothing to
    // do.
    PriceList->ClearUpdated();
    ClientAcc.AccOrderList->ClearChanged();
    EXPECT_FALSE(table.Poll());

    Product().HighPrice = 20500;
    table.JumpTo('H');
    // The high of 20500 goes to the middle row, so the top is 20500 + 75 = 20575. The lowest row
    // is then 20425, far above the best prices.
    EXPECT_EQ(table.TopPrice(), 20575);
    EXPECT_TRUE(table.BestOutOfView());
    clock.AdvanceSeconds(2);
    EXPECT_FALSE(table.Poll()); // held for 3 s after a jump
    clock.AdvanceSeconds(2);
    // Four seconds have passed by now, so the hold is over and the poll brings the market back
    // into view.
    EXPECT_TRUE(table.Poll());
    EXPECT_EQ(table.TopPrice(), 20230);

    Product().BidQty[0] = 8;
    // Writing to the record alone is not noticed; the mark is what makes the poll redraw.
    PriceList->MarkUpdatedByKey(Key("HSIZ6"));
    EXPECT_TRUE(table.Poll());
    EXPECT_EQ(table.Cell(lcBid, RowOf(20150)), "8");
}

TEST_F(Ladder, HitCaptionsCrossTheSpreadByTheTicksBox)
{
    struct Case {
        char side;
        const char* ticks;
        const char* caption;
        const char* boxAfter;
    };
    // Positive ticks cross the spread, so a buy rises and a sell falls; negative ones turn both
    // round. The box is checked too, since making a caption may change its text.
    const Case cases[] = {
        {'B', "2", "Hit BUY 20165\n(Hit to 20175)", "2"},
        {'S', "2", "Hit SELL 20150\n(Hit to 20140)", "2"},
        {'B', "-2", "Hit BUY 20165\n(Hit to 20155)", "-2"},
        {'S', "-1", "Hit SELL 20150\n(Hit to 20155)", "-1"},
        {'B', "500", "Hit BUY 20165\n(Hit to 20665)", "100"}, // clamped to ManOrMinValRange
        {'B', "abc", "Hit BUY", "7"},                         // the last valid text comes back
        {'B', "", "Hit BUY", ""},
    };
    for (const Case& c : cases) {
        // The 7 stands for an earlier entry, so a text that is put back can be told from one left
        // alone.
        THitTicksBox box{.text = c.ticks, .lastValid = "7"};
        EXPECT_EQ(ClickTradeHitCaption(Key("HSIZ6"), c.side, box), c.caption) << c.side << c.ticks;
        EXPECT_EQ(box.text, c.boxAfter) << c.side << c.ticks;
    }
    THitTicksBox box{.text = "1"};
    Product().AskPrice[0] = INT32_MAX; // an auction mark: level 2 is the best
    Product().AskPrice[1] = 20170;
    EXPECT_EQ(ClickTradeHitCaption(Key("HSIZ6"), 'B', box), "Hit BUY 20170\n(Hit to 20175)");
    // Neither price nor quantity is left at level 2, so there is no best price and only the title
    // remains.
    Product().AskPrice[1] = 0;
    EXPECT_EQ(ClickTradeHitCaption(Key("HSIZ6"), 'B', box), "Hit BUY");
}

TEST_F(Ladder, HitPricesStepDownToZeroOnlyForSpreads)
{
    TProduct& p = Product();
    p.BidPrice[0] = 10;
    int32_t price = 0;
    ASSERT_TRUE(ClickTradeHitPrice(p, 'S', 3, &price));
    // Three ticks are asked for, but after 10 to 5 the other two steps change nothing.
    EXPECT_EQ(price, 5);
    p.ProductType = kProdSpread;
    ASSERT_TRUE(ClickTradeHitPrice(p, 'S', 3, &price));
    // A spread takes all three steps: 10 - 15 = -5.
    EXPECT_EQ(price, -5);
}

TEST_F(Ladder, HitOrdersAreCheckedAndQueued)
{
    THitTicksBox box{.text = "2"};
    THitOrder hit{.side = 'B',
                  .code = "HSIZ6",
                  .qtyText = "3",
                  .ticks = &box,
                  .validity = 1,
                  .tPlus1 = true,
                  .caption = "Click To Trade - HSIZ6"};
    ASSERT_TRUE(SendClickTradeHitOrder(hit));
    ASSERT_EQ(GetMRListCount(), 1);
    const TAccOrder& sent = MRList->At(0)->Order;
    EXPECT_EQ(sent.ValidType, 1);
    EXPECT_EQ(sent.Flags & kOrderFlagTPlus1, kOrderFlagTPlus1);
    // The ask of 20165 and two ticks of 5 make 20175, and a hit order carries no reference text.
    EXPECT_EQ(TakeRequests(), std::vector<std::string>{"1 B 3@20175 0 "});

    struct Case {
        const char* name;
        AccStatus login;
        const char* code;
        const char* ticks;
        const char* qty;
        const char* popup;
    };
    const Case cases[] = {
        {"not logged in", AccStatus::Released, "HSIZ6", "2", "1", "popup: Account not logged in!"},
        {"unknown product", AccStatus::Accessed, "NOPE", "2", "1", "popup: Invalid product!"},
        {"no ticks", AccStatus::Accessed, "HSIZ6", "x", "1", "popup: Invalid price!"},
        {"zero quantity", AccStatus::Accessed, "HSIZ6", "2", "0", "popup: Invalid quantity!"},
    };
    for (const Case& c : cases) {
        prompts_.seen.clear();
        AccLoginStatus = c.login;
        // The order keeps a pointer to this box, so assigning to it changes what is sent. No last
        // valid text is given, so "x" cannot turn into a usable number.
        box = {.text = c.ticks};
        hit.code = c.code;
        hit.qtyText = c.qty;
        EXPECT_FALSE(SendClickTradeHitOrder(hit)) << c.name;
        EXPECT_TRUE(TakeRequests().empty()) << c.name;
        // Comparing the whole list proves that the first failed check ends the sending, with no
        // second message after it.
        EXPECT_EQ(prompts_.seen, std::vector<std::string>{c.popup}) << c.name;
    }
}

TEST_F(Ladder, NetPositionWithoutAProductShowsZeros)
{
    const TClickTradePosition none = ClickTradeNetPosition("NOPE");
    // An unknown product still gives a valid answer, so the window shows zeros instead of keeping
    // the figures of the product before.
    EXPECT_TRUE(none.valid);
    EXPECT_FALSE(none.known);
    EXPECT_EQ(none.open, "Open: 0");
    EXPECT_EQ(none.floating, "Floating PL: 0  ");
    EXPECT_EQ(none.realized, "Realized P/L: 0  ");
}

TEST(ClickTradeQuantity, HandOverCapsAtMaxQtyLots)
{
    struct Case {
        int64_t given;
        int32_t lot, maxQty, maxSnapQty;
        int64_t shown;
    };
    // 30 is cut to 5 lots of 1, and passes whole when MaxQty is 0. With nothing given, 2 snap lots
    // of 100 make 200, or 100 under a cap of one lot; 300 stays below its cap of 500.
    const Case cases[] = {
        {30, 1, 5, 1, 5}, {30, 1, 0, 1, 30}, {0, 100, 5, 2, 200}, {0, 100, 1, 2, 100}, {300, 100, 5, 1, 300},
    };
    for (const Case& c : cases) {
        OrderRequest.MaxQty = c.maxQty;
        OrderRequest.MaxSnapQty = c.maxSnapQty;
        EXPECT_EQ(ClickTradeHandOverQty(c.given, c.lot), c.shown) << c.given << " " << c.maxQty;
    }
    // The limits are global, so they are reset for later tests.
    OrderRequest = {};
}

TEST(LadderRows, HeightFollowsTheFontSize)
{
    // The three sizes lie on one line: two points more of font make the row three pixels higher.
    EXPECT_EQ(LadderRowHeight(8), 21);
    EXPECT_EQ(LadderRowHeight(10), 24);
    EXPECT_EQ(LadderRowHeight(12), 27);
}

using QuickOrder = Ladder;

TEST_F(QuickOrder, LimitPricesHitBeyondAndJoinBehindTheMarket)
{
    struct Case {
        char side;
        int32_t mode;
        const char* ticks;
        int32_t reference, limit;
    };
    // A join starts from the trader's own side and moves away from the market, so a buy goes 20150
    // - 10 = 20140. A hit starts from the other side and goes further into it, so a buy goes 20165
    // + 15 = 20180.
    const Case cases[] = {
        {'B', kQuickJoin, "0", 20150, 20150},  {'B', kQuickJoin, "2", 20150, 20140},
        {'B', kQuickJoin, "-1", 20150, 20155}, {'S', kQuickJoin, "1", 20165, 20170},
        {'B', kQuickHit, "3", 20165, 20180},   {'S', kQuickHit, "2", 20150, 20140},
        {'B', kQuickHit, "-", 20165, 20165}, // a sole sign counts as 0
    };
    for (const Case& c : cases) {
        THitTicksBox box{.text = c.ticks};
        int32_t reference = 0, limit = 0;
        ASSERT_TRUE(QuickOrderBestPrice(Product(), c.side, c.mode, &reference))
            << c.side << c.mode << c.ticks;
        EXPECT_EQ(reference, c.reference) << c.side << c.mode << c.ticks;
        // The best price does not depend on the box, so it is found even here, while the limit
        // price needs an integer and is refused.
        if (std::string(c.ticks) == "-") {
            EXPECT_FALSE(QuickOrderLimitPrice(Product(), c.side, c.mode, box, &limit)); // no integer text
            continue;
        }
        ASSERT_TRUE(QuickOrderLimitPrice(Product(), c.side, c.mode, box, &limit))
            << c.side << c.mode << c.ticks;
        EXPECT_EQ(limit, c.limit) << c.side << c.mode << c.ticks;
    }
    THitTicksBox box{.text = "12a", .lastValid = "2"};
    // The first call finds no number and shows the title alone, but it puts the 2 back, so the
    // same call made again has a price to show.
    EXPECT_EQ(QuickOrderCaption(Key("HSIZ6"), 'B', kQuickJoin, box), "Join BUY");
    EXPECT_EQ(box.text, "2");
    EXPECT_EQ(QuickOrderCaption(Key("HSIZ6"), 'B', kQuickJoin, box), "Join BUY 20150\n(Join to 20140)");
}

TEST_F(QuickOrder, LotsBecomeQuantitiesAndHandOversBecomeLots)
{
    Product().LotSize = 1000;
    std::string label;
    ASSERT_TRUE(QuickOrderQtyLabel("2", Key("HSIZ6"), &label));
    EXPECT_EQ(label, "Qty:2000");
    // The lot box takes plain digits only, so a thousands separator makes it invalid.
    EXPECT_FALSE(QuickOrderQtyLabel("2,000", Key("HSIZ6"), &label));
    TTradeClassData* futures = TradeClassList->FindRecord(Key("HSI"));
    futures->Multiplier = 1000;
    // The flag goes with the multiplier; with both set, the quantity of 2000 is shown as 2.0.
    futures->Flags |= kClassMultiplierValid;
    ASSERT_TRUE(QuickOrderQtyLabel("2", Key("HSIZ6"), &label));
    EXPECT_EQ(label, "Qty:2.0");

    struct Case {
        int64_t quantity;
        int32_t maxQty;
        int64_t lots;
    };
    // 2500 is rounded down to 2 whole lots, 10000 is capped at 5 unless MaxQty is 0, and a
    // quantity of 0 still gives 1 lot.
    const Case cases[] = {{2000, 5, 2}, {10000, 5, 5}, {10000, 0, 10}, {2500, 5, 2}, {0, 5, 1}};
    for (const Case& c : cases) {
        OrderRequest.MaxQty = c.maxQty;
        EXPECT_EQ(QuickOrderLotsOfQty(c.quantity, 1000), c.lots) << c.quantity << " " << c.maxQty;
    }
    OrderRequest = {};
}

TEST_F(QuickOrder, SendCarriesTheExactLotsTimesLotSize)
{
    TTradeClassData* futures = TradeClassList->FindRecord(Key("HSI"));
    futures->Multiplier = 100; // 1234 lots show as 12.3 units, but 1234 go out
    futures->Flags |= kClassMultiplierValid;
    // With 0 ticks a joining sell stays at the ask, which is the 20165 expected below.
    THitTicksBox box{.text = "0"};
    TQuickOrder quick{.side = 'S',
                      .mode = kQuickJoin,
                      .code = "HSIZ6",
                      .lotsText = "1234",
                      .ticks = &box,
                      .validity = 2,
                      .caption = "Quick Enter Order - HSIZ6"};
    ASSERT_TRUE(SendQuickOrder(quick)) << testing::PrintToString(prompts_.seen);
    EXPECT_EQ(MRList->At(0)->Order.ValidType, 2);
    // The quantity must not be rebuilt from the rounded display, or it would no longer be 1234.
    EXPECT_EQ(TakeRequests(), std::vector<std::string>{"1 S 1234@20165 0 "});

    struct Case {
        const char* name;
        const char* account;
        const char* code;
        const char* ticks;
        const char* lots;
        const char* message;
    };
    const Case cases[] = {
        {"no account", "", "HSIZ6", "0", "1", "error: Account not logged in!"},
        {"unknown product", "ACC1", "NOPE", "0", "1", "error: Invalid product!"},
        {"bad ticks", "ACC1", "HSIZ6", "x", "1", "error: Invalid price!"},
        {"lots with a separator", "ACC1", "HSIZ6", "0", "2,000", "error: Invalid quantity!"},
    };
    for (const Case& c : cases) {
        prompts_.seen.clear();
        // Zeroed first, so nothing of the earlier account number is left when the case asks for an
        // empty one.
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        qm::CopyCode(ClientAcc.AccNo, c.account);
        box = {.text = c.ticks};
        quick.code = c.code;
        quick.lotsText = c.lots;
        EXPECT_FALSE(SendQuickOrder(quick)) << c.name;
        EXPECT_TRUE(TakeRequests().empty()) << c.name;
        // These refusals arrive as "error:" messages, where the hit orders above raise "popup:"
        // ones.
        EXPECT_EQ(prompts_.seen, std::vector<std::string>{c.message}) << c.name;
    }
}

} // namespace
