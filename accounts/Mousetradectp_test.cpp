// The ladder and the hit buttons on a futures instrument, against the
// futures store as the program installs it, with the session's inserts and
// cancels recorded.
#include "accounts/Clicktradectp.h"
#include "accounts/Mousetradetbl.h"

#include "core/Options.h"
#include "ctp/Ctpdrains.h"
#include "ctp/Ctpscriptfuncs.h"
#include "ctp/Ctptestkit.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using qm::ctpapi::SetText;
using Sent = std::vector<std::string>;

// The drain's re-price hook as the program installs it.
class ForwardReinsert final : public TCtpAccountHost {
  public:
    // Passes the cancelled order on to the real re-insert routine. Without this hook a move would
    // end at its cancels, and the test of moves would see no insert.
    void ReinsertAfterCancel(const CThostFtdcOrderField& order) override { CtpReinsertAfterCancel(order); }
};

// "rb2605", tick 0.2 (integer tick 2 of one decimal), bid 3499.8 (5 lots),
// ask 3500.2 (6), a second bid at 3499.6, last 3500.0 with 10 lots since the
// previous update; the session runs and the ladder of 31 rows trades 2 lots.
class CtpLadder : public qm::ctptest::CtpStoreTest {
  protected:
    // The order of steps matters: the recorders, the instrument and its prices must be in place
    // before SetProduct, which settles the mode and centres on the prices at once.
    void SetUp() override
    {
        CtpStoreTest::SetUp();
        program_.Install(CtpAccountHost, forward_);
        data_->SessionState = 17;
        data_->SendOrderInsert = [this](const CThostFtdcInputOrderField& o, char openClose) {
            char text[128];
            std::snprintf(text, sizeof text, "insert %c %d@%.1f oc%d", o.Direction, o.VolumeTotalOriginal,
                          o.LimitPrice, openClose);
            sent.push_back(text);
            return 0;
        };
        data_->SendOrderAction = [this](const CThostFtdcInputOrderActionField& a) {
            sent.push_back(std::string("cancel ") + a.OrderSysID);
            return 0;
        };
        TCtpInstCodeData instrument{};
        SetText(instrument.Code, "rb2605");
        SetText(instrument.Instrument.InstrumentID, "rb2605");
        instrument.Instrument.PriceTick = 0.2;
        instrument.Instrument.VolumeMultiple = 10;
        ASSERT_GE(data_->InstrumentList->AddRecord(instrument), 0);
        // Two updates are needed for a last quantity: the day's volume rises from 90 to 100, which
        // the ladder shows as "x10".
        Depth(90);
        Depth(100);
        table.quantityText = "2";
        table.SetProduct("rb2605");
        // With method 1 a single click acts, so the tests pass false for doubleClick.
        WindowOptions.ClickMethod = 1;
    }
    void TearDown() override
    {
        // SetUp changes the global WindowOptions, so the options are reset here before the next
        // test runs.
        qm::testing::ResetOptions();
        CtpStoreTest::TearDown();
    }
    void Depth(int32_t volume)
    {
        CThostFtdcDepthMarketDataField d{};
        SetText(d.InstrumentID, "rb2605");
        d.LastPrice = 3500.0;
        d.BidPrice1 = 3499.8;
        d.BidVolume1 = 5;
        d.AskPrice1 = 3500.2;
        d.AskVolume1 = 6;
        d.BidPrice2 = 3499.6;
        d.BidVolume2 = 8;
        d.HighestPrice = 3510.0;
        d.ClosePrice = 3480.0;
        d.Volume = volume;
        ASSERT_EQ(data_->Rings[kCtpMarketDataRing].Push(&d), 0);
        // Runs the drain by hand, so the prices are in the store when this returns.
        CtpDrainMarketData();
    }
    // The order as the front reports it, through the order drain.
    void Order(int32_t seq, char direction, double price, int32_t remaining, char status = '3',
               const char* offset = "0")
    {
        // Feeding the same seq again updates the order instead of adding one, which is how a test
        // reports a confirmed cancel with status '5'. The system id "S1" for seq 1 is what the
        // cancel recorder prints.
        CThostFtdcOrderField o{};
        o.BrokerOrderSeq = seq;
        SetText(o.InstrumentID, "rb2605");
        o.Direction = direction;
        o.LimitPrice = price;
        o.VolumeTotal = remaining;
        o.OrderStatus = status;
        o.OrderSubmitStatus = '3';
        SetText(o.CombOffsetFlag, offset);
        SetText(o.OrderSysID, ("S" + std::to_string(seq)).c_str());
        ASSERT_EQ(data_->Rings[kCtpOrderRing].Push(&o), 0);
        CtpDrainOrders();
    }
    // The data row of an integer price (one decimal).
    int32_t RowOf(int32_t price) const { return kLadderFixedRows + (table.TopPrice() - price) / 2; }
    // Goes through RowOf, which divides by the integer tick of 2: with the top at 35030, price
    // 35000 lies 15 rows below the first data row. The top is read at each call, so the lookup
    // follows a scroll or jump.
    std::string Cell(int32_t col, int32_t price) const { return table.Cell(col, RowOf(price)); }
    // Empties the record as it hands it over, so each expectation sees just the requests sent
    // since the last one.
    Sent Take() { return std::exchange(sent, {}); }

    ForwardReinsert forward_;
    qm::test::PromptRecorder prompts;
    TMouseTradeTbl table;
    Sent sent;
};

TEST_F(CtpLadder, RowsStandOnIntegerTicksWithFiveDepthLevelsAndTheMarks)
{
    ASSERT_TRUE(table.CtpMode());
    // The middle of 34998 and 35002 is 35000, and half of 31 rows leaves 15 rows above it at 2
    // each, which gives 35030.
    EXPECT_EQ(table.TopPrice(), 35000 + 15 * 2) << "centred between 34998 and 35002";
    const struct {
        int32_t price;
        const char* text;
        const char* bid;
        const char* ask;
        const char* mark;
    } rows[] = {
        {35100, "3510.0 H", "", "", "H"}, {35002, "3500.2", "", "6", "S"}, {35000, "3500.0 x10", "", "", "x"},
        {34998, "3499.8", "5", "", "B"},  {34996, "3499.6", "8", "", ">"}, {34994, "3499.4", "", "", ">"},
    };
    for (const auto& r : rows) {
        // The high at 35100 is above the first view's top of 35030, so it is skipped here and
        // checked after the jump below.
        if (table.TopPrice() < r.price)
            continue;
        EXPECT_EQ(Cell(lcPrice, r.price), r.text) << r.price;
        EXPECT_EQ(Cell(lcBid, r.price), r.bid) << r.price;
        EXPECT_EQ(Cell(lcAsk, r.price), r.ask) << r.price;
        EXPECT_EQ(Cell(lcMark, r.price), r.mark) << r.price;
    }
    // The jump puts the high on the middle row, 15 rows of 2 below the new top.
    table.JumpTo('H');
    EXPECT_EQ(table.TopPrice(), 35100 + 30);
    EXPECT_EQ(Cell(lcMark, 35100), "H");
    table.Scroll(1);
    EXPECT_EQ(table.TopPrice(), 35132);
    table.Scroll(-1);
    EXPECT_EQ(table.TopPrice(), 35130);
}

TEST_F(CtpLadder, OwnOrdersShowAsWorkingOrInParenthesesAndInTheHeader)
{
    // Statuses '3' and '1' count as working, so the two buys at 3500.0 add up to 1 + 2 = 3, while
    // status '4' is the one shown in parentheses.
    Order(1, '0', 3500.0, 1);
    Order(2, '0', 3500.0, 2, '1');
    Order(3, '0', 3499.8, 3, '4');
    Order(4, '1', 3500.2, 4);
    ASSERT_TRUE(table.Poll());
    EXPECT_EQ(Cell(lcBuy, 35000), "3");
    EXPECT_EQ(Cell(lcBuy, 34998), "(3)");
    EXPECT_EQ(Cell(lcSell, 35002), "4");
    // The header adds up all prices of a side: 3 working at 3500.0 and 3 not queueing at 3499.8.
    EXPECT_EQ(table.Cell(0, 0), "Buy 3(3)");
    EXPECT_EQ(table.Cell(5, 0), "Sell 4");
}

// Two working buys at 3500.0 dropped on 3501.0: two cancels, and once each
// cancel is confirmed the order goes in again at 3501.0 for what was open.
TEST_F(CtpLadder, AMoveCancelsAndPlacesAgainAfterEachConfirmation)
{
    // This order has offset "1" where the others have "0", so the re-insert must keep each order's
    // own offset to give oc1 and oc0 below.
    Order(1, '0', 3500.0, 1, '3', "1");
    Order(2, '0', 3500.0, 2);
    Order(3, '0', 3499.8, 5);
    table.Poll();
    table.MoveOrders(RowOf(35000), RowOf(35010), lcBuy);
    EXPECT_EQ(Take(), (Sent{"cancel S1", "cancel S2"}));
    // Each cancelled order leaves one pending entry that waits for its own confirmation. The order
    // at 3499.8 is not part of the move and has none.
    EXPECT_EQ(data_->ChangeOrderList->Count(), 2);
    // Order 2 is confirmed before order 1, so the pending entry has to be found by its order and
    // not by its place in the list.
    Order(2, '0', 3500.0, 2, '5');
    EXPECT_EQ(Take(), (Sent{"insert 0 2@3501.0 oc0"}));
    Order(1, '0', 3500.0, 1, '5', "1");
    EXPECT_EQ(Take(), (Sent{"insert 0 1@3501.0 oc1"}));
    EXPECT_EQ(data_->ChangeOrderList->Count(), 0);
    table.MoveOrders(RowOf(34998), RowOf(34998), lcBuy);
    table.MoveOrders(RowOf(34998), RowOf(35000), lcAsk);
    EXPECT_TRUE(Take().empty()) << "same row, or not an order column";
}

TEST_F(CtpLadder, DeletesActOnWorkingAndNotQueueingOrdersOfTheirSide)
{
    Order(1, '0', 3500.0, 1);
    Order(2, '0', 3499.8, 3, '4');
    Order(3, '0', 3499.8, 3, '0'); // traded
    Order(4, '1', 3500.2, 4, 'a');
    table.Poll();
    // Order 3 has the same side and price as order 2 but is fully traded, so one cancel goes out
    // and not two.
    table.ClickCell(lcDelBuy, RowOf(34998), false);
    EXPECT_EQ(Take(), (Sent{"cancel S2"}));
    table.DeleteSelected(RowOf(35000), lcBuy);
    EXPECT_EQ(Take(), (Sent{"cancel S1"}));
    table.PullOut('S');
    EXPECT_EQ(Take(), (Sent{"cancel S4"}));
    table.PullOut(0);
    EXPECT_TRUE(Take().empty()) << "both sides at once do nothing in futures mode";
    // No cancel was confirmed in this test, so orders 1 and 2 still stand in the list and are
    // cancelled a second time.
    table.PullOut('B');
    EXPECT_EQ(Take(), (Sent{"cancel S1", "cancel S2"}));
}

TEST_F(CtpLadder, AddsGoOutAtTheRowPriceWithTheOpenCloseCode)
{
    table.SetCtpOpenClose(3);
    // Price 35004 lies one row above the best ask of 35002, which shows that the row's own price
    // is sent and not the best price.
    table.ClickCell(lcAddSell, RowOf(35004), false);
    table.ClickCell(lcAddBuy, RowOf(34998), false);
    EXPECT_EQ(Take(), (Sent{"insert 1 2@3500.4 oc3", "insert 0 2@3499.8 oc3"}));
    table.quantityText = "x";
    table.ClickCell(lcAddBuy, RowOf(34998), false);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(prompts.seen, (std::vector<std::string>{"popup: Invalid quantity!"}));
}

TEST_F(CtpLadder, WithoutTheSessionOrAboveNoPriceClicksDoNothing)
{
    Order(1, '0', 3500.0, 1);
    table.Poll();
    // SetUp left the state at 17; with 16 an add, a delete, a move and a pull-out must each send
    // nothing.
    data_->SessionState = 16;
    table.ClickCell(lcAddBuy, RowOf(34998), false);
    table.ClickCell(lcDelBuy, RowOf(35000), false);
    table.MoveOrders(RowOf(35000), RowOf(35010), lcBuy);
    table.PullOut('B');
    EXPECT_TRUE(Take().empty());
    // Rows at or below zero carry no price.
    data_->SessionState = 17;
    // From a top of 35030 the zero row lies 35030 / 2 = 17515 rows down, far beyond the usual 31
    // rows.
    table.SetDataRowCount(40000);
    const int32_t zeroRow = RowOf(0);
    ASSERT_LT(zeroRow, table.RowCount());
    EXPECT_TRUE(table.Cell(lcPrice, zeroRow).empty());
    table.ClickCell(lcAddBuy, zeroRow, false);
    table.ClickCell(lcAddBuy, zeroRow + 1, false);
    EXPECT_TRUE(Take().empty());
}

TEST_F(CtpLadder, HitButtonsCrossTheSpreadByTicksOnTheTicksDecimals)
{
    // Two ticks of 0.2 above the ask of 3500.2 give 3500.6.
    EXPECT_EQ(CtpHitCaption("rb2605", 'B', "2"), "Hit BUY 3500.2\n(Hit to 3500.6)");
    // For a sell the ticks are taken off the bid, so -1 raises it: 3499.8 + 0.2 = 3500.0.
    EXPECT_EQ(CtpHitCaption("rb2605", 'S', "-1"), "Hit SELL 3499.8\n(Hit to 3500.0)");
    EXPECT_EQ(CtpHitCaption("rb2605", 'B', "x"), "Hit BUY");
    TCtpHitOrder hit{.side = 'B', .code = "rb2605", .qtyText = "3", .ticksText = "2", .openClose = 1};
    EXPECT_TRUE(SendCtpHitOrder(hit));
    EXPECT_EQ(Take(), (Sent{"insert 0 3@3500.6 oc1"}));
    const struct {
        const char* what;
        uint8_t state;
        const char* code;
        const char* ticks;
        const char* popup;
    } refusals[] = {
        {"no session", 16, "rb2605", "2", "popup: Account not logged in!"},
        {"no price record", 17, "cu2605", "2", "popup: Invalid product!"},
        {"hit ticks not a number", 17, "rb2605", "x", "popup: Invalid price!"},
    };
    for (const auto& r : refusals) {
        data_->SessionState = r.state;
        // Cleared for each case, so the exact match below proves that one popup came from this
        // call.
        prompts.seen.clear();
        hit.code = r.code;
        hit.ticksText = r.ticks;
        EXPECT_FALSE(SendCtpHitOrder(hit)) << r.what;
        EXPECT_EQ(prompts.seen, (std::vector<std::string>{r.popup})) << r.what;
        EXPECT_TRUE(Take().empty()) << r.what;
    }
}

TEST_F(CtpLadder, TheNetPositionLineShowsTheNetQuantityAverageAndProfits)
{
    EXPECT_EQ(CtpNetPositionOf("cu2605").position, "Net Pos: 0") << "no price record";
    TCTPAccPos p{};
    SetText(p.Code, "rb2605");
    p.PosDirection = '2';
    p.TodayPosition = 2;
    p.VolumeMultiple = 10;
    p.AvgPrice = 3499.8;
    // 2 lots x 3499.8 = 6999.6. The amount leaves out the multiplier of 10, which is applied when
    // the floating line is worked out.
    p.OpenAmount = p.TodayOpenAmount = 6999.6;
    p.CloseProfit = 12;
    ASSERT_GE(data_->AccPosList->AddRecord(p), 0);
    const TCtpNetPosition line = CtpNetPositionOf("rb2605");
    EXPECT_TRUE(line.known);
    // The price gain is (7000.0 - 6999.6) x 10 = 4.00, but taking off the realized 12 leaves
    // -8.00, so the flag is false.
    EXPECT_FALSE(line.profit) << "the open profit is below 0";
    EXPECT_EQ(line.position, "Net Pos: 2@3499.80");
    EXPECT_EQ(line.floating, "Floating PL: -8.00"); // (2 x 3500.0 - 6999.6) x 10 - 12
    EXPECT_EQ(line.realized, "Realized P/L: 12.00");
}

} // namespace
