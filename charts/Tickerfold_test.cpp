// The chart windows' live-trade queue: which trades it keeps and how a pass
// folds them into one bar update.
#include "charts/Tickerfold.h"

#include "core/Clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A whole multiple of 60, so second offsets in the tests fall into minute buckets as they read. It
// lies 7200 seconds into its 86400-second bucket, which leaves room for the seven-hour offset of
// the one-day case.
constexpr int32_t kFoldTen = 1767232800; // 2026-01-01 10:00:00 in Hong Kong

// The defaults make a trade that Accept takes for an HSIZ6 chart; a test names only what it
// varies.
TTickerData Trade(int32_t time, int32_t price, int32_t qty = 1, const char* code = "HSIZ6",
                  int16_t source = kDealSourceNormal)
{
    TTickerData trade{};
    trade.Time = time;
    trade.Price = price;
    trade.Qty = qty;
    std::strncpy(trade.ProdCode, code, sizeof trade.ProdCode);
    trade.DecInPrice = 0;
    trade.Value94 = source;
    return trade;
}

// The updates a run of passes sends to the chart, one fold per pass.
std::vector<TFoldedTrades> Drain(TChartTickerQueue& queue, int32_t period,
                                 TickerFoldRule rule = TickerFoldRule::LogForeignSource)
{
    // Passes are capped at 100, so a queue that never empties fails a test instead of hanging it.
    std::vector<TFoldedTrades> updates;
    TFoldedTrades folded;
    // A pass that only drops a record sends nothing.
    for (size_t pass = 0; queue.Size() > 0 && pass < 100; ++pass)
        if (queue.Fold(period, rule, folded))
            updates.push_back(folded);
    return updates;
}

TEST(TickerFold, TradesOfOneBarPeriodReachTheChartAsOneUpdate)
{
    struct Case {
        const char* what;
        std::vector<int32_t> seconds; // after 10:00:00
        int32_t period;
        size_t updates;
    };
    // Buckets are fixed slices of time, not spans counted from the first trade: 59 and 61 are two
    // seconds apart yet make two updates. In the two-minute case the groups are 1 and 59, 61 and
    // 119, then 121 alone.
    const Case cases[] = {
        {"one minute", {1, 20, 59}, 60, 1},
        {"across the minute", {59, 61}, 60, 2},
        {"two minutes", {1, 59, 61, 119, 121}, 60, 3},
        {"five-second bars", {1, 4, 5, 9}, 5, 2},
        {"one day", {1, 3600, 7 * 3600}, 86400, 1},
    };
    for (const Case& c : cases) {
        TChartTickerQueue queue;
        for (int32_t second : c.seconds)
            ASSERT_TRUE(queue.Accept(Trade(kFoldTen + second, 100 + second), "HSIZ6")) << c.what;
        EXPECT_EQ(Drain(queue, c.period).size(), c.updates) << c.what;
        EXPECT_EQ(queue.Size(), 0u) << c.what;
    }
}

// The highest and lowest prices sit in the middle trades, so neither can be confused with the open
// or the close. The quantity is 2 + 3 + 1 + 4 = 10; the 7 traded at second 61 belongs to the next
// minute.
TEST(TickerFold, AnUpdateOpensAtTheFirstTradeAndClosesAtTheLastWithTheSummedQuantity)
{
    TChartTickerQueue queue;
    for (const TTickerData& trade :
         {Trade(kFoldTen + 1, 20010, 2), Trade(kFoldTen + 20, 20050, 3), Trade(kFoldTen + 40, 19990, 1),
          Trade(kFoldTen + 59, 20020, 4), Trade(kFoldTen + 61, 20100, 7)})
        queue.Accept(trade, "HSIZ6");
    TFoldedTrades folded;
    ASSERT_TRUE(queue.Fold(60, TickerFoldRule::LogForeignSource, folded));
    EXPECT_EQ(folded.open, 20010);
    EXPECT_EQ(folded.high, 20050);
    EXPECT_EQ(folded.low, 19990);
    EXPECT_EQ(folded.close, 20020);
    EXPECT_EQ(folded.quantity, 10);
    EXPECT_EQ(folded.time, kFoldTen + 59);
    EXPECT_EQ(folded.code, "HSIZ6");
    // The next minute's trade waits for the next pass.
    EXPECT_EQ(queue.Size(), 1u);
}

TEST(TickerFold, OnlyNormalAndAuctionTradesOfTheChartedProductQueue)
{
    struct Case {
        TTickerData trade;
        const char* chart;
        bool queued;
    };
    const Case cases[] = {
        {Trade(kFoldTen, 1, 1, "HSIZ6", kDealSourceNormal), "HSIZ6", true},
        {Trade(kFoldTen, 1, 1, "HSIZ6", kDealSourceAuction), "HSIZ6", true},
        {Trade(kFoldTen, 1, 1, "HSIZ6", 5), "HSIZ6", false},
        {Trade(kFoldTen, 1, 1, "HSIF7"), "HSIZ6", false},
        {Trade(kFoldTen, 1, 1, "HSIZ6"), "", false},
        // 16 characters compared: a longer chart code matches its first 16.
        {Trade(kFoldTen, 1, 1, "ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKLMNOPQ", true},
    };
    for (const Case& c : cases) {
        // A new queue for each case, so the size shows the result of that one trade.
        TChartTickerQueue queue;
        EXPECT_EQ(queue.Accept(c.trade, c.chart), c.queued) << c.trade.ProdCode << " " << c.trade.Value94;
        EXPECT_EQ(queue.Size(), c.queued ? 1u : 0u);
    }
}

TEST(TickerFold, TheQueueGrowsByAThousandAndEmptiesOnClear)
{
    TChartTickerQueue queue;
    EXPECT_EQ(queue.Capacity(), 1000u);
    // The 1001st trade is the first that finds the queue full and makes it grow.
    for (int i = 0; i < 1001; ++i)
        queue.Accept(Trade(kFoldTen, 1), "HSIZ6");
    EXPECT_EQ(queue.Capacity(), 2000u);
    queue.Clear();
    TFoldedTrades folded;
    // An empty queue has nothing to take, so the fold reports false.
    EXPECT_FALSE(queue.Fold(60, TickerFoldRule::LogForeignSource, folded));
}

TEST(TickerFold, ARecordWithoutATimeIsDroppedUnderThePlainWindowsRule)
{
    // The record with time 0 goes in first, so the first pass meets it at the head of the queue.
    const auto fill = [](TChartTickerQueue& queue) {
        queue.Accept(Trade(0, 7), "HSIZ6");
        queue.Accept(Trade(kFoldTen + 1, 9), "HSIZ6");
    };
    TChartTickerQueue plain;
    fill(plain);
    // The first pass drops the record and returns false; the second folds the trade at 9, so one
    // update comes out of two passes.
    const std::vector<TFoldedTrades> dropped = Drain(plain, 60, TickerFoldRule::DropTimeless);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].open, 9);

    TChartTickerQueue logging;
    fill(logging);
    // Under the other rule time 0 is an ordinary time. It falls in bucket 0, far from the second
    // trade's, so each record becomes its own update.
    const std::vector<TFoldedTrades> kept = Drain(logging, 60);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].open, 7);
}

TEST(TickerFold, ThePassTimerFallsDueEveryQuarterSecond)
{
    // The fake clock has to be in place before the queue is built, because the constructor starts
    // the timer.
    qm::FakeClock clock(kFoldTen);
    qm::ScopedClock scoped(clock);
    TChartTickerQueue queue;
    EXPECT_FALSE(queue.FoldDue());
    // Exactly 250 milliseconds after the start already counts as due.
    clock.SetMilliseconds(int64_t{kFoldTen} * 1000 + 250);
    EXPECT_TRUE(queue.FoldDue());
    EXPECT_FALSE(queue.FoldDue()); // re-armed from now
    // Another 250 milliseconds after the re-arm, so the timer falls due again.
    clock.SetMilliseconds(int64_t{kFoldTen} * 1000 + 500);
    EXPECT_TRUE(queue.FoldDue());
}

} // namespace
