// Live trades merged into the classic chart's bars.
#include "charts/Classiclive.h"

#include "charts/Classicanswer.h"
#include "charts/Newvqchartgraph.h"

#include <gtest/gtest.h>

namespace {

// A whole minute, so rounding the first bar down leaves LiveAt(0, 0) unchanged.
constexpr time_t kLiveTen = 1767232800; // 2026-01-01 10:00:00 in Hong Kong

time_t LiveAt(int minute, int second)
{
    return kLiveTen + minute * 60 + second;
}

class ClassicLive : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Allocated at full capacity because merging grows the set one bar at a time up to that;
        // the resize then starts each test empty.
        ASSERT_EQ(fmAllocBars(&bars, kClassicBarCapacity), fmOK);
        ASSERT_EQ(fmReSizeBars(&bars, 0), fmOK);
    }
    void TearDown() override { fmFreeBars(&bars); }
    TTradeMerge Trade(int32_t period, double price, time_t time, int64_t qty = 1)
    {
        return MergeTrade(bars, state, period, price, qty, time).kind;
    }
    time_t LastBarTime() const { return ChartDateToTime(bars.date.data[bars.size - 1]); }
    // Sets dates one minute apart, the last one minute before kLiveTen. It leaves the live state
    // alone, so flags and extremes carry over from earlier trades.
    void Fill(int32_t count)
    {
        ASSERT_EQ(fmReSizeBars(&bars, count), fmOK);
        for (int32_t i = 0; i < count; ++i)
            bars.date.data[i] = ChartTimeToDate(kLiveTen - (count - i) * 60);
    }
    fmBars bars{};
    TClassicLiveState state;
};

TEST_F(ClassicLive, TradesFallIntoBarsOnTheFirstBarsGrid)
{
    ASSERT_EQ(Trade(300, 100, LiveAt(0, 0)), TTradeMerge::FirstBar);
    const struct {
        time_t time;
        TTradeMerge kind;
        time_t barTime;
        int32_t bars;
    } steps[] = {
        {LiveAt(4, 59), TTradeMerge::LastBar, LiveAt(0, 0), 1},
        {LiveAt(5, 1), TTradeMerge::NewBar, LiveAt(5, 0), 2},
        {LiveAt(17, 30), TTradeMerge::NewBar, LiveAt(15, 0), 3}, // no bar for 10:10
        {LiveAt(20, 0), TTradeMerge::NewBar, LiveAt(20, 0), 4},  // exactly one period on
    };
    double price = 100;
    for (const auto& s : steps) {
        // A new price at each step keeps the trade at 4:59 from counting as volume only.
        price += 1;
        EXPECT_EQ(Trade(300, price, s.time), s.kind);
        ASSERT_EQ(bars.size, s.bars);
        EXPECT_EQ(LastBarTime(), s.barTime);
        EXPECT_EQ(bars.close.data[bars.size - 1], price);
    }
    // The first bar took just the trade at 101; the later prices belong to other bars.
    EXPECT_EQ(bars.high.data[0], 101);
    EXPECT_EQ(state.maxHigh, 104);
    EXPECT_EQ(state.minLow, 100);
}

TEST_F(ClassicLive, TheFirstTradeStartsItsMinuteAndLaterBarsFollowThePeriod)
{
    EXPECT_EQ(Trade(5, 100, LiveAt(3, 27)), TTradeMerge::FirstBar);
    // The first bar starts on its minute even when the period is only 5 seconds.
    EXPECT_EQ(LastBarTime(), LiveAt(3, 0));
    EXPECT_EQ(Trade(5, 100, LiveAt(3, 32)), TTradeMerge::NewBar);
    // 32 seconds after 3:00 are 6 whole periods of 5, so the bar starts at 3:30. The unchanged
    // price does not matter once a period has passed.
    EXPECT_EQ(LastBarTime(), LiveAt(3, 30));
}

TEST_F(ClassicLive, ATradeAtTheLastCloseOnlyAddsVolume)
{
    Trade(60, 100, LiveAt(0, 0), 2);
    Trade(60, 103, LiveAt(0, 10), 3);
    const TTradeMergeResult same = MergeTrade(bars, state, 60, 103, 5, LiveAt(0, 20));
    EXPECT_EQ(same.kind, TTradeMerge::Volume);
    EXPECT_FALSE(same.scaleChanged);
    // 2 + 3 + 5, all within the first minute.
    EXPECT_EQ(bars.volume.data[0], 10);
    EXPECT_EQ(bars.high.data[0], 103);
    EXPECT_EQ(bars.low.data[0], 100);
}

TEST_F(ClassicLive, AFullBarSetDropsTradesWithOneMessagePerEpisode)
{
    Fill(kClassicBarCapacity);
    EXPECT_TRUE(MergeTrade(bars, state, 60, 100, 1, LiveAt(1, 0)).showOverflow);
    EXPECT_FALSE(MergeTrade(bars, state, 60, 100, 1, LiveAt(1, 1)).showOverflow);
    EXPECT_EQ(bars.size, kClassicBarCapacity);
    Fill(10); // a reload to fewer bars
    // The last bar starts at LiveAt(-1, 0), 122 seconds earlier, so a bar opens. This trade also
    // clears the overflow flag; without it the refilled set below would stay silent.
    EXPECT_EQ(Trade(60, 100, LiveAt(1, 2)), TTradeMerge::NewBar);
    Fill(kClassicBarCapacity);
    EXPECT_TRUE(MergeTrade(bars, state, 60, 100, 1, LiveAt(1, 3)).showOverflow);
}

TEST_F(ClassicLive, TickModeKeepsTheNewestTicksWhenFull)
{
    Fill(kClassicBarCapacity);
    // Marks the oldest tick that must survive; it has to arrive at index 0.
    bars.close.data[kClassicBarCapacity - 5000] = 42;
    // Fill left lastBarDate at 0, so this date counts as later.
    EXPECT_EQ(Trade(0, 100, LiveAt(1, 0)), TTradeMerge::LaterTick);
    // The 5000 kept ticks and the new one.
    ASSERT_EQ(bars.size, 5001);
    EXPECT_EQ(bars.close.data[0], 42);
    EXPECT_EQ(state.firstBarDate, bars.date.data[0]);
    EXPECT_EQ(bars.close.data[5000], 100);
    EXPECT_EQ(Trade(0, 101, LiveAt(0, 30)), TTradeMerge::Tick) << "an earlier tick is still a bar";
    EXPECT_EQ(bars.size, 5002);
}

} // namespace
