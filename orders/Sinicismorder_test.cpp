// The trading panel's order line: its controls by product, tab, order kind
// and rights, and the hit and join prices from the typed tick counts.
#include "orders/Sinicismorder.h"

#include "orders/Newordermarket.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(SiniOrderLine, ControlsFollowTheProductTheOrderKindAndTheRights)
{
    struct Case {
        const char* name;
        TSiniOrderState state;
        // stop, validity, date, stop tick, auction, market, market shown, price, stop list
        std::array<bool, 9> on;
        TextId priceText;
    };
    const Case cases[] = {
        {"no product: all shut",
         {},
         {false, false, false, false, false, false, false, false, false},
         txt::NoText},
        {"plain limit",
         {.product = true},
         {false, true, false, true, true, true, false, true, false},
         txt::NoText},
        {"auction shuts price, validity, stop and market",
         {.product = true, .auction = true, .marketOrderRight = true},
         {false, false, false, false, true, false, true, false, false},
         txt::Auction},
        {"market shuts price, validity, stop and auction",
         {.product = true, .market = true, .marketOrderRight = true},
         {false, false, false, false, false, true, true, false, false},
         txt::MarketOrder},
        {"a stop shuts validity, auction and market without the stop market right",
         {.product = true, .stop = true},
         {true, false, false, true, false, false, false, true, true},
         txt::NoText},
        {"with the right a stop keeps the validity",
         {.product = true, .stop = true, .stopMarketRight = true},
         {true, true, false, true, false, false, true, true, true},
         txt::NoText},
        {"stop market shows Market in the price",
         {.product = true, .stop = true, .stopIndex = 3, .stopMarketRight = true},
         {true, true, false, true, false, false, true, false, true},
         txt::MarketOrder},
        {"stop index 3 without the right is a stop limit",
         {.product = true, .stop = true, .stopIndex = 3},
         {true, false, false, true, false, false, false, true, true},
         txt::NoText},
        {"FaK unticks the stop",
         {.product = true, .stop = true, .validity = 1},
         {false, true, false, false, false, false, false, true, false},
         txt::NoText},
        {"a date validity opens the picker; only the right keeps the stop tick",
         {.product = true, .validity = 4, .stopMarketRight = true},
         {false, true, true, true, false, false, true, true, false},
         txt::NoText},
        {"GTC without the stop market right offers no stop",
         {.product = true, .validity = 3},
         {false, true, false, false, false, false, false, true, false},
         txt::NoText},
    };
    for (const Case& c : cases) {
        const TSiniOrderControls got = SiniOrderControlsFor(c.state);
        EXPECT_EQ((std::array{got.stop, got.validity, got.specDate, got.stopTick, got.auction, got.market,
                              got.marketShown, got.price, got.stopList}),
                  c.on)
            << c.name;
        EXPECT_EQ(got.priceText, c.priceText) << c.name;
    }
}

TEST(SiniOrderLine, AChosenSideHidesTheOtherButtonAndTheRightsShowTheirBoxes)
{
    struct Case {
        char side;
        std::array<bool, 4> shown; // buy, sell, esc buy, esc sell
    };
    for (const Case& c : {Case{0, {true, true, true, true}}, Case{'B', {true, false, false, true}},
                          Case{'S', {false, true, true, false}}}) {
        const TSiniOrderControls got = SiniOrderControlsFor({.product = true, .selSide = c.side});
        EXPECT_EQ((std::array{got.buyShown, got.sellShown, got.escBuyShown, got.escSellShown}), c.shown)
            << c.side;
    }
    const TSiniOrderControls plain = SiniOrderControlsFor({.product = true});
    EXPECT_FALSE(plain.tPlus1Shown || plain.reverseShown || plain.inactiveShown || plain.accountPanel);
    const TSiniOrderControls all = SiniOrderControlsFor({.product = true,
                                                         .normalTab = true,
                                                         .productLocked = true,
                                                         .accountPanelRight = true,
                                                         .tPlus1Right = true,
                                                         .futuresMode = true});
    EXPECT_TRUE(all.tPlus1Shown && all.reverseShown && all.inactiveShown && all.accountPanel &&
                all.productReadOnly);
    EXPECT_TRUE(SiniOrderControlsFor({.validity = 4}).specDateShown) << "the picker shows for a date";
}

TEST(SiniOrderLine, HitAndJoinPricesReadTheirTickBoxes)
{
    TProduct future = qm::test::MakeProduct("FUT", 1, 5);
    future.ProductType = 1;
    future.BidPrice[0] = 1000;
    future.BidQty[0] = 3;
    future.AskPrice[0] = 1005;
    future.AskQty[0] = 4;
    struct Case {
        const char* ticks;
        char side;
        int32_t kind;
        bool priced;
        int32_t price;
    };
    const Case cases[] = {
        {"0", 'B', kMarketHit, true, 1005},   {"0", 'S', kMarketHit, true, 1000},
        {"-1", 'B', kMarketJoin, true, 1005}, {"2", 'S', kMarketJoin, true, 1015},
        {"", 'B', kMarketHit, false, 0},      {"1x", 'B', kMarketHit, false, 0},
        {" 1", 'B', kMarketHit, false, 0},
    };
    for (const Case& c : cases) {
        int32_t price = 0;
        EXPECT_EQ(SiniHitJoinPrice(future, c.side, c.kind, c.ticks, &price), c.priced)
            << '"' << c.ticks << '"';
        if (c.priced) {
            EXPECT_EQ(price, c.price) << c.ticks << " " << c.side;
        }
    }
    TProduct empty = qm::test::MakeProduct("NONE", 1, 5);
    int32_t price = 0;
    EXPECT_FALSE(SiniHitJoinPrice(empty, 'B', kMarketHit, "0", &price)) << "an empty book has no price";
}

} // namespace
