/*
 * Pins how a cross-hair price and the chart trading settings turn into menu items, orders and
 * order form states. The order builders take quantity and tolerance from the global ChartTrading,
 * not from arguments, so a test sets that object first and then builds. Prices enter as doubles
 * and leave as whole numbers scaled by the decimals. Most tests walk a table of cases, and an
 * order that is built may then go through the condition setters and the mapping to a form
 * condition.
 */
#include "orders/Chartorder.h"
#include "orders/Orderbuild.h"

#include "links/Pricedata.h"
#include "orders/Charttrading.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// The chart trading settings as a test sets them, put back afterwards.
class ChartOrderTest : public ::testing::Test {
  protected:
    // The whole object is copied, so a test may change several settings without listing them.
    // gtest runs TearDown even after a failed ASSERT has left the test body early, so one test's
    // values do not reach the next.
    void SetUp() override { kept_ = ChartTrading; }
    void TearDown() override { ChartTrading = kept_; }

  private:
    TChartTradingOptions kept_;
};

TEST_F(ChartOrderTest, ItemsFollowTheCrossHairAgainstTheLastClose)
{
    // The baseline has every precondition met and the cross-hair at 101, one above the last close
    // of 100. Each later case changes one field of it, so a failure points at that field.
    const TChartTradingPoint ready{.hasAccount = true,
                                   .hasRight = true,
                                   .crossHairOn = true,
                                   .hasCross = true,
                                   .cross = 101.0,
                                   .hasLastClose = true,
                                   .lastClose = 100.0};
    struct Case {
        const char* what;
        TChartTradingPoint point;
        bool setting;
        bool sellSide; // the above-market set: sell limit, buy stop, sell OCO, sell B&B
        bool buySide;
    };
    // Works on a copy, so the change of one case does not carry over to the following ones.
    auto with = [&](auto change) {
        TChartTradingPoint p = ready;
        change(p);
        return p;
    };
    // A price equal to the last close counts as not above it: 100 against 100 gives the buy limit
    // side. A missing last close hides both sides but leaves the setting item, because the side
    // cannot be chosen without it. The remaining cases take the setting item away as well.
    const Case cases[] = {
        {"above the last close", ready, true, true, false},
        {"at the last close", with([](auto& p) { p.cross = 100.0; }), true, false, true},
        {"below the last close", with([](auto& p) { p.cross = 99.0; }), true, false, true},
        {"no last close", with([](auto& p) { p.hasLastClose = false; }), true, false, false},
        {"cross-hair off", with([](auto& p) { p.crossHairOn = false; }), false, false, false},
        {"no account", with([](auto& p) { p.hasAccount = false; }), false, false, false},
        {"no right", with([](auto& p) { p.hasRight = false; }), false, false, false},
        {"cross-hair at 0", with([](auto& p) { p.cross = 0; }), false, false, false},
        {"no cross-hair price", with([](auto& p) { p.hasCross = false; }), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TChartTradingItems items = ChartTradingItemsFor(c.point);
        EXPECT_EQ(items.setting, c.setting);
        // The four items of a side must agree, so one expected flag stands for all of them.
        for (bool shown : {items.sellLimit, items.buyStop, items.sellOco, items.sellBullBear})
            EXPECT_EQ(shown, c.sellSide);
        for (bool shown : {items.buyLimit, items.sellStop, items.buyOco, items.buyBullBear})
            EXPECT_EQ(shown, c.buySide);
    }
}

TEST_F(ChartOrderTest, LimitAndStopOrdersCarryTheSettings)
{
    // None of these is the default (1, 1 and false), so an order that ignored the settings would
    // fail.
    ChartTrading.Qty = 2;
    ChartTrading.Toler = 3;
    ChartTrading.T1 = true;
    TProduct future{};
    future.TickSize = 1;
    struct Case {
        char side;
        TChartOrderKind kind;
        bool inactive;
        int32_t price, stopPrice;
        char condType, stopType;
        uint8_t requestType;
    };
    // 22999.6 with no decimals becomes 23000. A stop keeps that as its trigger and moves the limit
    // by tolerance times tick, 3 * 1, to the worse side: 23003 for the buy, 22997 for the sell.
    // The inactive limit expects request type 10, while the stop with the same setting stays at 1.
    const Case cases[] = {
        {'B', TChartOrderKind::Limit, false, 23000, 0, 0, 0, 1},
        {'S', TChartOrderKind::Limit, true, 23000, 0, 0, 0, 10},
        {'B', TChartOrderKind::Stop, true, 23003, 23000, kCondStop, 'L', 1},
        {'S', TChartOrderKind::Stop, false, 22997, 23000, kCondStop, 'L', 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << (c.kind == TChartOrderKind::Stop ? " stop" : " limit"));
        ChartTrading.ChartTradingInactive = c.inactive;
        // A fresh zeroed order for each case, so the zero stop price and condition of a limit
        // cannot be covered up by an earlier stop.
        TAccOrder order{};
        // The engine's price is a double: it goes through the printed text.
        ASSERT_EQ(BuildChartOrder(c.side, c.kind, "HSIZ6", 0, 22999.6, &future, order), txt::NoText);
        EXPECT_EQ(order.Price, c.price);
        EXPECT_EQ(order.StopPrice, c.stopPrice);
        EXPECT_EQ(order.CondType, c.condType);
        EXPECT_EQ(order.StopType, c.stopType);
        EXPECT_EQ(order.Qty, 2);
        EXPECT_EQ(order.BuySell, c.side);
        EXPECT_EQ(order.Flags, kOrderFlagTPlus1);
        EXPECT_STREQ(order.Ref, "ChartOrder");
        // The read is bounded at 16 characters, so it does not depend on a terminating zero in the
        // field.
        EXPECT_EQ(std::string(order.ProdCode, strnlen(order.ProdCode, 16)), "HSIZ6");
        EXPECT_EQ(ChartOrderRequestType(c.kind), c.requestType);
    }
}

TEST_F(ChartOrderTest, AStopUsesTheProductTickAndNeedsTheProduct)
{
    ChartTrading.Toler = 2;
    TProduct stock{};
    stock.TickSize = 50; // 0.5 with two decimals
    TAccOrder order{};
    // 100.0 with two decimals is 10000. Two ticks of 50 add 100, which puts the buy limit at
    // 10100; counting the tolerance in plain price units would give 10002.
    ASSERT_EQ(BuildChartOrder('B', TChartOrderKind::Stop, "0005.HK", 2, 100.0, &stock, order), txt::NoText);
    EXPECT_EQ(order.StopPrice, 10000);
    EXPECT_EQ(order.Price, 10100);
    EXPECT_EQ(order.DecInPrice, 2);

    // Without the product there is no tick to turn the tolerance into a price distance, so the
    // stop is refused and the caller gets a text id to show.
    EXPECT_EQ(BuildChartOrder('B', TChartOrderKind::Stop, "GONE", 2, 100.0, nullptr, order),
              txt::InvalidProduct);
    EXPECT_EQ(BuildChartOrder('B', TChartOrderKind::Limit, "GONE", 2, 100.0, nullptr, order), txt::NoText)
        << "a limit needs no tick";
}

TEST_F(ChartOrderTest, CaptionPriceText)
{
    ChartTrading.Qty = 3;
    // 23001.25 is exact in binary, so one decimal is a true tie, and the expected text takes the
    // even digit 2. The spaces at both ends belong to the caption.
    EXPECT_EQ(ChartOrderPriceText("HSIZ6", ChartTrading.Qty, 1, 23001.25), " HSIZ6 3@23001.2 ");
}

TEST_F(ChartOrderTest, SpecialOrdersAndTheirConditionValues)
{
    ChartTrading.Qty = 4;
    // The fourth argument is the number of decimals: 100.0 with one decimal is stored as 1000.
    TAccOrder oco = ChartSpecialOrder('B', false, "0005.HK", 1, 100.0);
    EXPECT_EQ(oco.CondType, kCondOco);
    EXPECT_EQ(oco.Price, 1000);
    EXPECT_EQ(oco.Qty, 4);
    EXPECT_EQ(ChartFormConditionOf(oco, false), kFormOco);
    // The stop of a buy lies above the market, so the upper pair is filled: trigger 1020, limit
    // 1020 + 5 = 1025. The sell mirrors it with 980 and 980 - 5 = 975. The same order is used
    // twice, which also proves that the pair of the other side is set back to 0.
    SetOcoValues(oco, 1020, 5);
    EXPECT_EQ((std::array{oco.UpLevel, oco.UpPrice, oco.DownLevel, oco.DownPrice}),
              (std::array{1020, 1025, 0, 0}));
    oco.BuySell = 'S';
    SetOcoValues(oco, 980, 5);
    EXPECT_EQ((std::array{oco.UpLevel, oco.UpPrice, oco.DownLevel, oco.DownPrice}),
              (std::array{0, 0, 980, 975}));

    // A Bull & Bear order carries no condition type of its own, so the form has to recognise it by
    // its condition values.
    TAccOrder bull = ChartSpecialOrder('B', true, "0005.HK", 1, 100.0);
    EXPECT_EQ(bull.CondType, kCondNone);
    EXPECT_EQ(bull.UpPrice, 1000) << "the price stands in the second condition value";
    EXPECT_EQ(ChartFormConditionOf(bull, false), kFormBullBear);
    // Around 1000, a profit of 20 gives 1020 for both upper values, a loss of 10 gives the level
    // 990, and the tolerance of 5 puts its limit at 985.
    SetBullBearValues(bull, 20, 10, 5);
    EXPECT_EQ((std::array{bull.UpLevel, bull.UpPrice, bull.DownLevel, bull.DownPrice}),
              (std::array{1020, 1020, 990, 985}));
    bull.BuySell = 'S';
    // For the sell the loss is above and the profit below: 1000 + 10 = 1010 with limit 1015, and
    // 1000 - 20 = 980 twice. The values still count from 1000, although the first call left 1020
    // in UpPrice.
    SetBullBearValues(bull, 20, 10, 5);
    EXPECT_EQ((std::array{bull.UpLevel, bull.UpPrice, bull.DownLevel, bull.DownPrice}),
              (std::array{1010, 1015, 980, 980}));
}

TEST_F(ChartOrderTest, FormConditionMap)
{
    struct Case {
        char condType, stopType;
        bool enhancedRight;
        int32_t upLevel;
        int32_t condition;
    };
    // A plain stop opens the enhanced form for 'L' with the right, but not for 'U'. A trailing
    // stop gets there without the right. With no condition type the upper level decides: 5 means
    // Bull & Bear, 0 a normal order.
    const Case cases[] = {
        {kCondTrailingStop, 0, false, 0, kFormEnhancedStop},
        {kCondStop, 'U', true, 0, kFormNormal},
        {kCondStop, 'L', true, 0, kFormEnhancedStop},
        {kCondStop, 'P', false, 0, kFormNormal},
        {kCondTime, 0, false, 0, kFormTimeToSend},
        {7, 0, false, 0, kFormIceberg},
        {kCondOco, 0, false, 0, kFormOco},
        {kCondNone, 0, false, 5, kFormBullBear},
        {kCondNone, 0, false, 0, kFormNormal},
    };
    for (const Case& c : cases) {
        TAccOrder order{};
        order.CondType = c.condType;
        order.StopType = c.stopType;
        order.UpLevel = c.upLevel;
        EXPECT_EQ(ChartFormConditionOf(order, c.enhancedRight), c.condition)
            << int(c.condType) << " " << c.stopType;
    }
}

// The order form's controls: the shown panel by condition, the price shut
// by a stop condition or an auction or market order, and the poll kept
// running until the account and product are usable.
TEST_F(ChartOrderTest, FormControlsFollowTheConditionAndTheAccount)
{
    struct Case {
        const char* name;
        TChartFormState state;
        std::array<bool, 6> panels; // general, stop, time, high-low, OCO, iceberg
        bool edits, price, inactive, auctionMarket, list, poll;
    };
    // The panel follows the condition even when nothing may be edited, as the case without an
    // account shows. The list needs more than one condition to choose from: a count of 1 shuts it,
    // 2 opens it. Auction and market both shut the price, and they share one flag.
    const Case cases[] = {
        {"OCO",
         {.editable = true, .condition = kFormOco, .conditionCount = 5},
         {false, false, false, false, true, false},
         true,
         true,
         false,
         false,
         true,
         false},
        {"Bull & Bear keeps Inactive",
         {.editable = true, .condition = kFormBullBear, .conditionCount = 5},
         {false, false, false, true, false, false},
         true,
         true,
         true,
         false,
         true,
         false},
        {"enhanced stop shuts the price",
         {.editable = true, .condition = kFormEnhancedStop, .conditionCount = 5},
         {false, true, false, false, false, false},
         true,
         false,
         false,
         false,
         true,
         false},
        {"normal at auction",
         {.editable = true, .auction = true, .conditionCount = 1},
         {true, false, false, false, false, false},
         true,
         false,
         true,
         true,
         false,
         false},
        {"normal at market",
         {.editable = true, .market = true, .conditionCount = 2},
         {true, false, false, false, false, false},
         true,
         false,
         true,
         true,
         true,
         false},
        {"no account: all shut, polling",
         {.condition = kFormOco, .conditionCount = 5},
         {false, false, false, false, true, false},
         false,
         false,
         false,
         false,
         true,
         true},
        {"time to send",
         {.editable = true, .condition = kFormTimeToSend, .conditionCount = 5},
         {false, false, true, false, false, false},
         true,
         true,
         false,
         false,
         true,
         false},
        {"iceberg",
         {.editable = true, .condition = kFormIceberg, .conditionCount = 5},
         {false, false, false, false, false, true},
         true,
         true,
         false,
         false,
         true,
         false},
    };
    for (const Case& c : cases) {
        const TChartFormControls got = ChartFormControlsFor(c.state);
        // Comparing the six flags as one array catches a second panel left showing, not just a
        // missing one.
        EXPECT_EQ((std::array{got.general, got.stop, got.time, got.highLow, got.oco, got.iceberg}), c.panels)
            << c.name;
        EXPECT_EQ((std::array{got.conditionEdits, got.price, got.inactive, got.auctionMarket,
                              got.conditionList, got.poll}),
                  (std::array{c.edits, c.price, c.inactive, c.auctionMarket, c.list, c.poll}))
            << c.name;
    }
    // Only the validity differs between these two states, so it alone opens the specified time.
    EXPECT_TRUE(ChartFormControlsFor({.validity = 4}).specTime);
    EXPECT_FALSE(ChartFormControlsFor({.validity = 3}).specTime);
}

TEST_F(ChartOrderTest, SettingsFieldChecks)
{
    struct Case {
        const char* qty;
        const char* toler;
        TextId refusal;
        int32_t storedQty, storedToler;
    };
    // Nine digits are the longest quantity accepted: 999999999 passes and 1000000000 is refused as
    // text, not as a range error. Quantity and tolerance differ at zero, which is refused for the
    // first and allowed for the second.
    const Case cases[] = {
        {"0", "1", txt::InvalidQtyGreaterThanZero, 0, 0},
        {"12a", "1", txt::InvalidQtyQuantity, 0, 0},
        {"", "1", txt::InvalidQtyQuantity, 0, 0},
        {"1000000000", "1", txt::InvalidQtyQuantity, 0, 0},
        {"5", "x", txt::InvalidTolerQuantity, 0, 0},
        {"5", "-1", txt::InvalidTolerGreaterThanZero, 0, 0},
        {"+5", "0", txt::NoText, 5, 0},
        {"999999999", "+", txt::NoText, 999999999, 0},
    };
    for (const Case& c : cases) {
        // Both start at 0, so the stored columns show that a refusal writes nothing: "5" with "x"
        // leaves the quantity at 0 although it was valid by itself.
        int32_t qty = 0;
        int32_t toler = 0;
        EXPECT_EQ(CheckChartTradingFields(c.qty, c.toler, qty, toler), c.refusal)
            << c.qty << " / " << c.toler;
        EXPECT_EQ(qty, c.storedQty);
        EXPECT_EQ(toler, c.storedToler);
    }
}

} // namespace
