// The order chart's figures: the markers each kind of order gets, the
// shared price range, what a dragged marker moves, the position staircase
// of the done trades and the window colours.
#include "orders/Orderchart.h"

#include "links/Tcctestkit.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace qm::orderchart;

// The side, condition type and price vary between the tests; the product, the quantity of 100 and
// order number 7 stay fixed.
TAccOrder Order(char side, char condType, int32_t price)
{
    TAccOrder order = qm::test::MakeOrder("HK1", side, 100, price, 7);
    order.CondType = condType;
    return order;
}

// Copies the markers into pairs, which compare with ==; Marker defines no such operator. The order
// of the markers is therefore checked too.
std::vector<std::pair<int32_t, int32_t>> Markers(const TAccOrder& order, bool whatIf)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const Marker& m : OrderMarkers(order, whatIf))
        out.emplace_back(m.price, m.code);
    return out;
}

TEST(OrderChart, EachKindOfOrderGetsItsMarkers)
{
    // CondType stays 0 here, so the stop markers have to follow from StopPrice and StopType.
    TAccOrder stopUp = Order('B', 0, 1000);
    stopUp.StopPrice = 990;
    stopUp.StopType = 'U';
    TAccOrder bullBuy = Order('B', 0, 1000);
    bullBuy.UpLevel = 1100;
    bullBuy.DownLevel = 900;
    // Same levels as the buy, so the two cases differ by side alone and show the up and down
    // pictures changing places.
    TAccOrder bearSell = bullBuy;
    bearSell.BuySell = 'S';
    TAccOrder ocoSell = Order('S', kCondOco, 1000);
    ocoSell.DownLevel = 950;
    std::strcpy(ocoSell.Ref, "OCO#12");
    // Keeps everything but the reference, so a different picture at 1000 can come from the missing
    // prefix and nothing else.
    TAccOrder plainOcoSell = ocoSell;
    std::memset(plainOcoSell.Ref, 0, sizeof plainOcoSell.Ref);
    struct Case {
        const char* name;
        TAccOrder order;
        bool whatIf;
        std::vector<std::pair<int32_t, int32_t>> markers;
    };
    const Case cases[] = {
        {"plain buy", Order('B', 0, 1000), false, {{1000, kBuy}}},
        {"plain sell what-if", Order('S', 0, 1000), true, {{1000, kWhatIfPlain}}},
        {"stop rising", stopUp, false, {{1000, kStopBuy}, {990, kStopUp}}},
        {"stop what-if", stopUp, true, {{1000, kWhatIfPlain}, {990, kWhatIfStopUp}}},
        {"time to send", Order('S', kCondTime, 1000), false, {{1000, kTimeSell}}},
        {"bull/bear buy", bullBuy, false, {{1000, kBuy}, {1100, kBullRed}, {900, kNoEntryRed}}},
        {"bull/bear sell", bearSell, false, {{1000, kSell}, {900, kBearBlack}, {1100, kNoEntryBlack}}},
        {"bull/bear sell what-if",
         bearSell,
         true,
         {{1000, kWhatIfSell}, {900, kWhatIfBear}, {1100, kWhatIfNoEntry}}},
        {"OCO# sell shows the bull", ocoSell, false, {{1000, kBullRed}, {950, kNoEntryRed}}},
        {"OCO sell without the prefix", plainOcoSell, false, {{1000, kSell}, {950, kNoEntryRed}}},
        {"condition 2 has no price marker", Order('B', 2, 1000), false, {}},
        {"trailing stop has no price marker", Order('B', kCondTrailingStop, 1000), false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Markers(c.order, c.whatIf), c.markers) << c.name;
}

TEST(OrderChart, MarkersTickerAndLastPriceShareOneRange)
{
    struct Case {
        const char* name;
        PriceBounds bounds;
        double lo, hi;
    };
    // Fields left out of a case keep their defaults of 0 and false, which mean no markers, no
    // ticker and no last price. In the last case 120 raises the top to 120 + 0.12, while the
    // bottom stays at the marker's 100 - 0.1.
    const Case cases[] = {
        {"nothing at all", {}, 0, 0},
        {"only a last price", {.last = 100}, 99.9, 100.1},
        {"markers and a lower ticker",
         {.markerLow = 100, .markerHigh = 110, .hasTicker = true, .tickerLow = 90, .tickerHigh = 105},
         89.91,
         110.11},
        {"a last price above all", {.markerLow = 100, .markerHigh = 110, .last = 120}, 99.9, 120.12},
    };
    for (const Case& c : cases) {
        const auto [lo, hi] = PriceRange(c.bounds);
        EXPECT_DOUBLE_EQ(lo, c.lo) << c.name;
        EXPECT_DOUBLE_EQ(hi, c.hi) << c.name;
    }
}

TEST(OrderChart, ADraggedMarkerMovesItsOwnPrice)
{
    TAccOrder bullBuy = Order('B', 0, 1000);
    bullBuy.UpLevel = 1100;
    bullBuy.UpPrice = 1105;
    bullBuy.DownLevel = 900;
    bullBuy.DownPrice = 890;
    // Each drag starts from a fresh copy, so the result of one cannot hide a mistake in the next.
    TAccOrder moved = bullBuy;
    ASSERT_TRUE(MoveByMarker(moved, kNoEntryRed, 920));
    EXPECT_EQ(moved.DownLevel, 920);
    EXPECT_EQ(moved.DownPrice, 910) << "the paired value keeps its distance";
    moved = bullBuy;
    // The bull does not keep the distance of 5 between level and paired price: both become 1200,
    // and the order's own price stays put.
    ASSERT_TRUE(MoveByMarker(moved, kBullRed, 1200));
    EXPECT_EQ(moved.UpLevel, 1200);
    EXPECT_EQ(moved.UpPrice, 1200);
    EXPECT_EQ(moved.Price, 1000);

    // On an OCO buy the no-entry sign stands for the upper level, where on the bull/bear buy above
    // it was the lower one. The distance of 10 is kept, so 1060 becomes 1080.
    TAccOrder ocoBuy = Order('B', kCondOco, 1000);
    ocoBuy.UpLevel = 1050;
    ocoBuy.UpPrice = 1060;
    ASSERT_TRUE(MoveByMarker(ocoBuy, kNoEntryBlack, 1070));
    EXPECT_EQ(ocoBuy.UpLevel, 1070);
    EXPECT_EQ(ocoBuy.UpPrice, 1080);

    // No StopType is set: the marker code alone leads to StopPrice.
    TAccOrder stop = Order('S', 0, 1000);
    stop.StopPrice = 1010;
    ASSERT_TRUE(MoveByMarker(stop, kWhatIfStopDown, 1020));
    EXPECT_EQ(stop.StopPrice, 1020);
    EXPECT_FALSE(MoveByMarker(stop, 99, 1)) << "an unknown picture moves nothing";
}

class OrderChartPosition : public qm::test::OrderCheckTest {};

TEST_F(OrderChartPosition, TradesStepThePositionFromYesterdays)
{
    // A short position carried over is negative, so the staircase has to start below zero.
    TAccPos pos{};
    qm::CopyCode(pos.ProdCode, "HK1");
    pos.PrevQty = -200;
    pos.DecInPrice = 2;
    // StartingPosition looks the record up in this same list, so it must be added before the call
    // below, and the test stops here if that fails.
    ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
    const int32_t start = StartingPosition("HK1");
    EXPECT_EQ(start, -200);
    // A product without a record counts as flat.
    EXPECT_EQ(StartingPosition("HK2"), 0);

    std::vector<TTradeLogData> trades(3);
    trades[0].Sequence = 31;
    trades[0].Order = qm::test::MakeOrder("HK1", 'B', 500, 1000, 71);
    // The HK2 trade sits between the two HK1 trades. It must neither change the running position
    // nor produce a step, yet it uses up x = 2.
    trades[1].Order = qm::test::MakeOrder("HK2", 'B', 100, 1000, 72);
    trades[2].Sequence = 33;
    trades[2].Order = qm::test::MakeOrder("HK1", 'S', 100, 1010, 73);
    const std::vector<TradeStep> steps = TradeSteps("HK1", start, trades);
    // Stops the test on a wrong count, since the lines below index both steps.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ((std::vector<int32_t>{steps[0].x, steps[0].before, steps[0].after, steps[0].key}),
              (std::vector<int32_t>{1, -200, 300, 31}));
    EXPECT_EQ((std::vector<int32_t>{steps[1].x, steps[1].before, steps[1].after, steps[1].orderNo}),
              (std::vector<int32_t>{3, 300, 200, 73}))
        << "other products leave a gap";
}

TEST(OrderChart, WindowsTakeTheFourBackgroundsInTurnAndTheCaptionShowsTheLock)
{
    // The counter is shared by the whole process, so without the reset the first colour would
    // depend on what ran earlier.
    ResetBackgroundCounter();
    const Rgb first = NextBackground();
    EXPECT_EQ(first, (Rgb{192, 255, 255}));
    NextBackground();
    NextBackground();
    EXPECT_EQ(NextBackground(), (Rgb{255, 228, 208}));
    // The fifth call wraps round to the first colour.
    EXPECT_EQ(NextBackground(), first);
    EXPECT_EQ(Caption("HSIF6", false), "Order Chart - HSIF6");
    EXPECT_EQ(Caption("HSIF6", true), "Order Chart - HSIF6 *");
}

} // namespace

namespace {

TEST(OrderChart, StatisticsStartWithTheFirstWholePeriod)
{
    // The period equals the number of prices, so index 7 alone has a full window and index 6 is
    // still NaN.
    const Statistics s = TickerStatistics({2, 4, 4, 4, 5, 5, 7, 9}, 8);
    EXPECT_TRUE(std::isnan(s.mean[6]));
    EXPECT_DOUBLE_EQ(s.mean[7], 5);
    EXPECT_DOUBLE_EQ(s.deviation[7], 2);
    // With a period of 2 the windows overlap: 1 and 3 have mean 2 and deviation 1 at index 1, then
    // 3 and 5 have mean 4 at index 2.
    const Statistics short2 = TickerStatistics({1, 3, 5}, 2);
    EXPECT_DOUBLE_EQ(short2.mean[2], 4);
    EXPECT_DOUBLE_EQ(short2.deviation[1], 1);
    // A period longer than the series still gives one entry per price.
    EXPECT_TRUE(TickerStatistics({1, 2}, 5).mean.size() == 2);
}

} // namespace
