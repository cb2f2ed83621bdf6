// The broker's market: matching against a book, stops, the walk, and the
// price servers that stream one market and so say the same thing.
#include "sim/Simmarket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Msgdata.h"
#include "sim/Pricesim.h"
#include "sim/Simmatching.h"

namespace qm::sim {
namespace {

// Bids 99 (10), 98 (20); asks 101 (10), 102 (20), 103 (30).
SimQuote MatchBook()
{
    SimQuote book;
    // Each level is price, quantity and order count. Nothing rests at 100, so a limit of 100
    // crosses neither side.
    book.bids = {{99, 10, 1}, {98, 20, 1}};
    book.asks = {{101, 10, 1}, {102, 20, 1}, {103, 30, 1}};
    return book;
}

TEST(SimMatchTest, AnOrderTakesWhatItCrossesAtTheBooksPricesUpToTheShownQuantity)
{
    struct Case {
        const char* name;
        char side;
        uint8_t type;
        int32_t limit;
        int32_t qty;
        std::vector<std::pair<int32_t, int32_t>> fills; // price, quantity
    };
    // The sweep of 25 up to 102 takes all 10 at 101 and then 15 of the 20 at 102. The buy of 100
    // finds only 60 in the book, and the other 40 give no fill. INT32_MAX as the limit of an
    // auction order means no price was given, so it matches like a market order and stops after
    // one level.
    const Case cases[] = {
        {"buy limit below the ask", 'B', kSimLimitOrder, 100, 5, {}},
        {"buy limit at the ask", 'B', kSimLimitOrder, 101, 5, {{101, 5}}},
        {"buy limit sweeping two levels", 'B', kSimLimitOrder, 102, 25, {{101, 10}, {102, 15}}},
        {"buy more than the book shows", 'B', kSimLimitOrder, 110, 100, {{101, 10}, {102, 20}, {103, 30}}},
        {"sell limit at the bid", 'S', kSimLimitOrder, 99, 12, {{99, 10}}},
        {"sell limit through the bids", 'S', kSimLimitOrder, 90, 12, {{99, 10}, {98, 2}}},
        {"market buy takes the touch only", 'B', kSimMarketOrder, 0, 25, {{101, 10}}},
        {"market sell", 'S', kSimMarketOrder, 0, 3, {{99, 3}}},
        {"auction order with a limit", 'B', kSimAuctionOrder, 101, 15, {{101, 10}}},
        {"auction order without a price takes the touch", 'S', kSimAuctionOrder, INT32_MAX, 25, {{99, 10}}},
        {"odd-lot order is a limit", 'B', kSimOddLotOrder, 102, 15, {{101, 10}, {102, 5}}},
        {"unknown order type", 'B', 9, 110, 1, {}},
        {"no side", 0, kSimLimitOrder, 110, 1, {}},
    };
    const SimQuote book = MatchBook();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pairs compare directly with the expected list, which checks the order of the fills as
        // well as their prices and quantities.
        std::vector<std::pair<int32_t, int32_t>> fills;
        for (const SimFill& fill : SimMatch(book, c.side, c.type, c.limit, c.qty))
            fills.emplace_back(fill.price, fill.qty);
        EXPECT_EQ(fills, c.fills);
    }
}

TEST(SimMatchTest, AStopTriggersInItsDirectionOnly)
{
    struct Case {
        char kind;
        char side;
        int32_t last;
        bool triggered;
    };
    // The stop price is 100 in every row. 'U' triggers at or above it and 'D' at or below it,
    // whatever the side. 'L' goes up for a buy and down for a sell, and 'P' the other way round. A
    // last price of 0 stands for no trade yet and must not trigger a downward stop, though it is
    // below 100.
    const Case cases[] = {
        {'U', 'B', 100, true}, {'U', 'S', 99, false},  {'L', 'B', 101, true},  {'L', 'B', 99, false},
        {'D', 'S', 100, true}, {'D', 'B', 101, false}, {'L', 'S', 99, true},   {'L', 'S', 0, false},
        {'P', 'S', 100, true}, {'P', 'B', 100, true},  {'P', 'B', 101, false}, {0, 'B', 100, false},
    };
    for (const Case& c : cases) {
        // A kind of 0 is written as the digit, to keep a null character out of the trace.
        SCOPED_TRACE(std::string(1, c.kind ? c.kind : '0') + c.side + std::to_string(c.last));
        EXPECT_EQ(SimStopTriggered(c.kind, c.side, 100, c.last), c.triggered);
    }
}

SimData MarketData()
{
    SimData data;
    // Tick and lot keep the defaults of SimProduct. The expectations below count on both coming
    // out as 1: best prices one away from 20000, and 10 on the first level.
    for (const char* code : {"AAA", "BBB", "CCC"}) {
        SimProduct product;
        product.code = code;
        product.lastPrice = 20000;
        data.products[code] = product;
    }
    return data;
}

TEST(SimMarketTest, AFillTakesTheLevelAndPrintsTheTradeAndOnlyWatchedProductsWalk)
{
    const SimData data = MarketData();
    SimMarket market;
    market.AddProducts(data);
    // A reference to the live quote, not a copy, so the checks below see each change without
    // asking for the quote again.
    const SimQuote& book = *market.Quote("AAA");
    EXPECT_EQ(book.asks.front().price, 20001);
    EXPECT_EQ(book.bids.front().price, 19999);
    const uint64_t before = market.Revision("AAA");

    market.Fill("AAA", 'B', 20001, 4);
    // The first opening level holds ten lots of 1, so a fill of 4 leaves 6, and the next fill of 6
    // empties it.
    EXPECT_EQ(book.asks.front().quantity, 6);
    EXPECT_EQ(market.LastPrice("AAA"), 20001);
    EXPECT_GT(market.Revision("AAA"), before);
    market.Fill("AAA", 'B', 20001, 6);
    EXPECT_EQ(book.asks.front().price, 20002) << "a level taken whole leaves the book";

    ASSERT_TRUE(market.SetLast("AAA", 20100));
    EXPECT_EQ(book.bids.front().price, 20099);
    EXPECT_EQ(book.asks.front().price, 20101);
    EXPECT_FALSE(market.SetLast("NONE", 1));
    // The touch gives bid, ask and trade quantity in that order; the hold is left at false.
    ASSERT_TRUE(market.SetLast("AAA", 20200, {20150, 20250, 30}));
    EXPECT_EQ(book.bids.front().price, 20150);
    EXPECT_EQ(book.asks.front().price, 20250);
    EXPECT_EQ(book.trades.front().quantity, 30);

    market.SetRate(10);
    market.Watch("BBB", 1);
    // Starts the market's clock. Without this call the one at 1000 would be the first, and would
    // walk nothing.
    market.Advance(0);
    // Counted just before the steps, so only their trades make the difference. One second at rate
    // 10 gives ten steps, within the cap of eleven.
    const int64_t trades = market.TradeCount("BBB");
    market.Advance(1000); // ten steps, all on the one watched product
    EXPECT_EQ(market.TradeCount("BBB"), trades + 10);
    EXPECT_EQ(market.TradeCount("CCC"), 0);
}

// The market's trades carry the exchange's time, Hong Kong's, whatever zone
// the broker's host runs in.
TEST(SimMarketTest, TradesAreStampedWithTheExchangesTimeWhateverTheHostsZone)
{
    const char* const zoneBefore = std::getenv("TZ");
    // Copied into a string because the setenv calls below may invalidate the pointer that getenv
    // returned.
    const std::string keptZone = zoneBefore ? zoneBefore : "";
    const struct {
        const char* hostZone;
        int64_t utcSeconds;
        int32_t hhmm;
    } cases[] = {
        {"UTC", 1797571800, 1330},              // 2026-12-18 05:30 UTC
        {"America/New_York", 1797571800, 1330}, // the same instant
        {"UTC", 1797624900, 415},               // 20:15 UTC, past midnight in Hong Kong
        {"Asia/Hong_Kong", 1797624900, 415},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hostZone);
        setenv("TZ", c.hostZone, 1);
        // Makes the C library take up the changed TZ; without it the case could still run in the
        // previous zone.
        tzset();
        qm::FakeClock clock(c.utcSeconds);
        // The fake time has to be in force before the product is added, since the opening price is
        // stamped then.
        const qm::ScopedClock scoped(clock);
        SimMarket market;
        market.AddProduct({.code = "AAA", .lastPrice = 20000, .tick = 1});
        // The third value of a trade entry is its time as hhmm. For the first instant, 05:30 UTC
        // is 19800 s, plus 28800 makes 48600, which is 13:30.
        EXPECT_EQ(market.Quote("AAA")->trades.front().third, c.hhmm) << "the opening price";
        ASSERT_TRUE(market.SetLast("AAA", 20100));
        EXPECT_EQ(market.Quote("AAA")->trades.front().third, c.hhmm) << "a trade";
    }
    // An unset TZ is not the same as an empty one, so each is put back in its own way for the
    // tests that run later in this process.
    if (zoneBefore)
        setenv("TZ", keptZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// A held quote stays put while the walk moves the other watched products;
// a price set without the hold walks on from there.
TEST(SimMarketTest, AHeldQuoteStaysWhileTheOthersWalkUntilAPriceWithoutTheHold)
{
    const SimData data = MarketData();
    SimMarket market;
    market.AddProducts(data);
    market.SetRate(10);
    market.Watch("AAA", 1);
    market.Watch("BBB", 1);
    ASSERT_TRUE(market.SetLast("AAA", 20300, {20290, 20310, 5, true}));
    // Read after SetLast, which raises the revision itself; from here on it must not move.
    const uint64_t held = market.Revision("AAA");
    const int64_t others = market.TradeCount("BBB");
    market.Advance(0);
    market.Advance(1000);
    // Advance already leaves held products out of its list. The direct call checks that Walk
    // refuses them too.
    market.Walk("AAA");
    EXPECT_EQ(market.Revision("AAA"), held);
    EXPECT_EQ(market.Quote("AAA")->bids.front().price, 20290);
    EXPECT_EQ(market.Quote("AAA")->asks.front().price, 20310);
    // AAA is not in the list of walking products at all, so its turns are not lost but go to BBB,
    // all ten of them.
    EXPECT_EQ(market.TradeCount("BBB"), others + 10) << "every step goes to the product that walks";

    market.Fill("AAA", 'B', 20310, 1);
    EXPECT_EQ(market.LastPrice("AAA"), 20310) << "a fill still prints while held";
    ASSERT_TRUE(market.SetLast("AAA", 20400));
    // Taken after SetLast, whose own trade would otherwise be counted with the steps.
    const int64_t trades = market.TradeCount("AAA");
    // At 2000 ms twenty steps are due and ten are done. The remaining ten alternate between AAA
    // and BBB, so each gets five wherever the turn stood.
    market.Advance(2000);
    EXPECT_EQ(market.TradeCount("AAA"), trades + 5) << "half of the ten steps each";
}

// A price server's pushes decoded by the tags of the legacy form.
int32_t LegacyField(const SimFrame& frame, uint16_t tag)
{
    const TMsgData body(static_cast<const void*>(frame.body.data()),
                        static_cast<uint32_t>(frame.body.size()));
    int32_t value = 0;
    body.GetInt32(tag, &value);
    return value;
}

// Gives the tests one market that several price logics read, so their pushes can be compared with
// each other and with the market's own quote.
class SimSharedMarketTest : public ::testing::Test {
  protected:
    // The body runs once both members exist, so market_ can be filled here although it is declared
    // after data_.
    SimSharedMarketTest() : data_(MarketData()) { market_.AddProducts(data_); }

    // A logged-in price logic of a role subscribed to `codes`.
    std::unique_ptr<SimPriceLogic> Subscribed(SimPriceRole role, const std::vector<std::string>& codes,
                                              bool outOfOrder = false)
    {
        SimUser user;
        user.id = "U1";
        // The user has to be in the data before the login below names it.
        data_.users["U1"] = user;
        SimPriceOptions options;
        options.role = role;
        options.legacyDepth = true;
        options.outOfOrder = outOfOrder;
        auto logic = std::make_unique<SimPriceLogic>(data_, options, market_);
        // Collects the replies to the login and the subscriptions. They are dropped on return, so
        // the tests see only what Stream gives later.
        std::vector<SimFrame> out;
        const Bytes login = Of(Body().Text(30, "U1").Text(507, "KEY-U1"));
        // The login goes first, and on the same connection number 1 as the requests that follow.
        logic->OnMessage(1, 4104, 0, login.data(), static_cast<uint32_t>(login.size()), out);
        for (const std::string& code : codes) {
            const Bytes request = Of(Body().Text(516, code).Int8(517, 5).Int8(530, 0));
            logic->OnMessage(1, 4107, 0, request.data(), static_cast<uint32_t>(request.size()), out);
        }
        return logic;
    }
    using Bytes = std::vector<uint8_t>;
    static Bytes Of(const Body& body) { return body.Push(0).body; }

    SimData data_;
    SimMarket market_;
};

TEST_F(SimSharedMarketTest, TheThreeServersSayTheSameAboutAProductAtTheSameMoment)
{
    auto price = Subscribed(SimPriceRole::Price, {"AAA"});
    auto book = Subscribed(SimPriceRole::LongPrice, {"AAA"});
    auto ticker = Subscribed(SimPriceRole::Information, {"AAA"});
    // Both steps come before any Stream call. The price and book servers then push just the latest
    // state once, while the ticker owes a tick for each of the two trades.
    market_.Walk("AAA");
    market_.Walk("AAA");
    std::vector<std::pair<int, SimFrame>> prices, books, ticks;
    price->Stream(prices);
    book->Stream(books);
    ticker->Stream(ticks);
    ASSERT_EQ(prices.size(), 1u);
    ASSERT_EQ(books.size(), 1u);
    ASSERT_EQ(ticks.size(), 2u) << "a tick for each trade printed";
    const SimQuote& quote = *market_.Quote("AAA");
    EXPECT_EQ(LegacyField(prices[0].second, 121), quote.trades.front().price);
    EXPECT_EQ(LegacyField(prices[0].second, 101), quote.bids.front().price);
    // Ticks arrive oldest first but the quote lists its newest trade first, so the second tick
    // matches the front of the list.
    EXPECT_EQ(LegacyField(ticks[1].second, 19), quote.trades.front().price);
    EXPECT_EQ(LegacyField(ticks[0].second, 19), quote.trades[1].price);
    EXPECT_EQ(LegacyField(books[0].second, 303), quote.trades.front().price) << "the book's base";

    // Emptied so that the check sees only what the second call adds.
    prices.clear();
    price->Stream(prices);
    EXPECT_TRUE(prices.empty()) << "nothing moved since";
}

TEST_F(SimSharedMarketTest, AnAuctionMarksLevelOneAndKeepsTheRealBookBehindIt)
{
    auto price = Subscribed(SimPriceRole::Price, {"AAA"});
    std::vector<std::pair<int, SimFrame>> pushes;
    // Sends whatever the subscription left pending, so that the next push can only come from the
    // auction.
    price->Stream(pushes);
    // A copy this time, to compare with the book after the auction is switched on and off.
    const SimQuote real = *market_.Quote("AAA");
    ASSERT_TRUE(market_.SetAuction("AAA", true));
    pushes.clear();
    price->Stream(pushes);
    ASSERT_EQ(pushes.size(), 1u) << "the auction goes out as an update";
    EXPECT_EQ(LegacyField(pushes[0].second, 101), INT32_MAX) << "level-1 bid";
    EXPECT_EQ(LegacyField(pushes[0].second, 111), INT32_MIN) << "level-1 ask";
    // The mark takes the first place and moves each real level down by one, so the best bid shows
    // up under the tag of level 2.
    EXPECT_EQ(LegacyField(pushes[0].second, 102), real.bids.front().price) << "level 2 is the real best bid";
    EXPECT_EQ(LegacyField(pushes[0].second, 112), real.asks.front().price);
    EXPECT_EQ(market_.Quote("AAA")->bids.front().price, real.bids.front().price)
        << "orders match the real book";

    // Switching back raises the revision as well, so one more push goes out without any trade.
    ASSERT_TRUE(market_.SetAuction("AAA", false));
    pushes.clear();
    price->Stream(pushes);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(LegacyField(pushes[0].second, 101), real.bids.front().price);
    EXPECT_FALSE(market_.SetAuction("NONE", true));
}

TEST_F(SimSharedMarketTest, TheOutOfOrderFaultStaysOutOfOrderWithManyProducts)
{
    auto price = Subscribed(SimPriceRole::Price, {"AAA", "BBB", "CCC"}, true);
    // The server numbers its updates in one run, so a normal update is above
    // every sequence before it and a fault one below the product's last.
    int32_t newest = 0;
    int older = 0;
    for (int round = 0; round < 10; ++round) {
        // Every product moves in every round, and a step raises the revision even when the price
        // stays the same. Ten rounds of three pushes make 30, which with the three from the
        // subscriptions gives 33.
        for (const char* code : {"AAA", "BBB", "CCC"})
            market_.Walk(code);
        std::vector<std::pair<int, SimFrame>> pushes;
        price->Stream(pushes);
        for (const auto& [connection, frame] : pushes) {
            const int32_t sequence = LegacyField(frame, 67);
            if (sequence < newest)
                ++older;
            // Keeps the highest sequence seen. Taking over a fault's lower number would let a
            // later fault pass as newer.
            newest = std::max(newest, sequence);
        }
    }
    // Updates 5, 10, ... 30 of the 33 (three went out with the subscriptions).
    EXPECT_EQ(older, 6);
}

} // namespace
} // namespace qm::sim
