#include "ta/Fmtrend.h"

#include "ta/Fmaverage.h"

#include "ta/testsupport/Fmtestdata.h"

#include <gtest/gtest.h>

namespace {

using namespace qm::fmtest;
using Values = std::vector<double>;

TEST(FmTrend, TrueRangeOfTheStartBarIsItsOwnRange)
{
    OwnedBars bars;
    FillBars(&bars, {{10, 11, 9, 10}, {15, 16, 14.5, 15.5}, {15, 15.8, 15.2, 15.5}});
    OwnedArray out;
    ASSERT_EQ(fmTR(&bars, &out, 1), 0);
    EXPECT_EQ(out.data[1], 1.5) << "the gap from the close before the start is not counted";
    EXPECT_NEAR(out.data[2], 0.6, 1e-12);
}

// The average true range takes the ranges and their average in one pass:
// it is exactly the Welles average of fmTR's ranges, whatever the period and
// start, including a start too late for any value.
TEST(FmTrend, AverageTrueRangeIsTheWellesAverageOfTheTrueRanges)
{
    OwnedBars bars;
    LoadBars(&bars, "daily.csv");
    const struct {
        int32_t n, start;
    } cases[] = {{14, 0}, {1, 0}, {5, 7}, {3, -4}, {14, bars.size - 10}, {14, bars.size + 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << ", start " << c.start);
        OwnedArray expected, atr;
        ASSERT_EQ(fmTR(&bars, &expected, c.start), 0);
        ASSERT_EQ(fmWellesMA(&expected, &expected, c.n, c.start), 0);
        ASSERT_EQ(fmATR(&bars, &atr, c.n, c.start), 0);
        EXPECT_EQ(atr.firstValid, expected.firstValid);
        EXPECT_EQ(Values(atr.data, atr.data + atr.size),
                  Values(expected.data, expected.data + expected.size));
    }
}

TEST(FmTrend, DirectionalIndexesStartAfterTheirPeriods)
{
    OwnedBars bars;
    LoadBars(&bars, "daily.csv");
    OwnedArray plus, minus, adx;
    ASSERT_EQ(fmDI(&bars, &plus, &minus, 14, 0), 0);
    EXPECT_EQ(plus.firstValid, 14);
    EXPECT_EQ(minus.firstValid, 14);
    ASSERT_EQ(fmADX(&bars, &adx, 14, 14, 0), 0);
    EXPECT_EQ(adx.firstValid, 27);
}

TEST(FmTrend, EqualRiseOfHighAndFallOfLowCountsNeither)
{
    OwnedBars bars;
    // Bar 1: high +1, low -1 (outside bar): neither move counts. Bar 2: both
    // rise by 0.5: +DM = 0.5.
    FillBars(&bars, {{10, 11, 9, 10}, {10, 12, 8, 10}, {10, 12.5, 8.5, 12}});
    OwnedArray plus, minus;
    ASSERT_EQ(fmDI(&bars, &plus, &minus, 1, 0), 0);
    EXPECT_EQ(plus.data[1], 0.0);
    EXPECT_EQ(minus.data[1], 0.0);
    EXPECT_DOUBLE_EQ(plus.data[2], 0.5 * 100 / 4);
}

TEST(FmTrend, ParabolicStopStaysLongWhileHighsRiseAndItsFactorStopsAtTheMaximum)
{
    OwnedBars bars;
    std::vector<std::array<double, 4>> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back({10.0 + i, 11.0 + i, 9.8 + i, 10.8 + i});
    FillBars(&bars, rows);
    OwnedArray sar, position;
    ASSERT_EQ(fmSAR(&bars, &sar, &position, 0.1, 0.3, 0), 0);
    EXPECT_EQ(sar.firstValid, 2);
    for (int i = 2; i < 12; ++i)
        EXPECT_EQ(position.data[i], 1.0) << i;
    // Level and extreme start at the lower of the first two lows (9.8). Bar 2
    // raises the extreme to 13 with factor 0.2, bar 3 to 14 with 0.3, bar 4
    // to 15 with the factor held at 0.3; each level is capped by the lows.
    EXPECT_DOUBLE_EQ(sar.data[2], 9.8);
    EXPECT_DOUBLE_EQ(sar.data[3], 9.8 + 0.2 * (13 - 9.8));
    EXPECT_DOUBLE_EQ(sar.data[4], sar.data[3] + 0.3 * (14 - sar.data[3]));
    EXPECT_DOUBLE_EQ(sar.data[5], std::min(sar.data[4] + 0.3 * (15 - sar.data[4]), 12.8));
}

TEST(FmTrend, ParabolicStopStartsShortOnAnEqualCloseAndReversesOnTheClose)
{
    OwnedBars bars;
    FillBars(&bars, {{10, 11, 9, 10}, {10, 11.5, 9.5, 10}, {10, 10.5, 9.8, 10.2}, {12, 13, 11.8, 12.9}});
    OwnedArray sar, position;
    ASSERT_EQ(fmSAR(&bars, &sar, &position, 0.02, 0.2, 0), 0);
    EXPECT_EQ(position.data[2], -1.0);
    EXPECT_EQ(sar.data[2], 11.5) << "short: the higher of the first two highs";
    EXPECT_EQ(position.data[3], 1.0) << "a close above the level reverses to long";
    EXPECT_EQ(sar.data[3], 9.8) << "the lowest of the extreme and the last two lows";
}

TEST(FmTrend, VolatilitySystemWithPeriodOneStartsAtTheFirstBar)
{
    OwnedBars bars;
    FillBars(&bars, {{10, 11, 9, 10}, {10, 14, 10, 13.5}, {13, 13.5, 8, 8.5}});
    OwnedArray sic, range, stop, position;
    ASSERT_EQ(fmWellesVolatility(&bars, &sic, &range, &stop, &position, 1.0, 1, 0), 0);
    EXPECT_EQ(sic.firstValid, 0);
    EXPECT_EQ(stop.firstValid, 1);
    EXPECT_EQ(stop.data[1], 12.0) << "short: significant close + the range of the bar before";
    EXPECT_EQ(position.data[1], 1.0) << "13.5 closes above the stop";
    EXPECT_EQ(position.data[2], -1.0);
}

TEST(FmTrend, VerticalHorizontalFilterOfAConstantSeriesIsZero)
{
    OwnedArray flat(Values(40, 5.0)), out;
    ASSERT_EQ(fmVHF(&flat, &out, 10, 0), 0);
    EXPECT_EQ(out.firstValid, 10);
    EXPECT_EQ(out.Values(), Values(40, 0.0));
}

} // namespace
