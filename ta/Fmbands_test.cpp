/*
 * Checks the bands, the volume series and the breadth functions on a handful of bars with results
 * worked out by hand. The tests fill a bar set or plain arrays, overwrite volume, open interest or
 * a price where a case needs it, and compare values and firstValid. Several tests reuse one output
 * for successive calls, so each call must replace what the one before left.
 */
#include "ta/Fmbands.h"

#include "ta/Fmbreadth.h"
#include "ta/testsupport/Fmtestdata.h"

#include <gtest/gtest.h>

namespace {

using namespace qm::fmtest;
using Values = std::vector<double>;

TEST(FmBands, BollingerOfAConstantSetIsOneLine)
{
    OwnedBars bars;
    FillBars(&bars, std::vector<std::array<double, 4>>(30, {10.01, 10.07, 9.93, 10.03}));
    OwnedArray upper, middle, lower;
    ASSERT_EQ(fmBollinger(&bars, &upper, &middle, &lower, 2, 20, 0), 0);
    EXPECT_EQ(upper.firstValid, 19);
    // The comparison is exact: the deviation of equal typical prices must be 0, without rounding
    // left over from the window's sums.
    for (int i = 19; i < 30; ++i) {
        EXPECT_EQ(upper.data[i], middle.data[i]) << i;
        EXPECT_EQ(lower.data[i], middle.data[i]) << i;
    }
}

TEST(FmBands, BollingerUsesTheSampleDeviationOfTypicalPrices)
{
    OwnedBars bars;
    FillBars(&bars, {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}});
    OwnedArray upper, middle, lower;
    ASSERT_EQ(fmBollinger(&bars, &upper, &middle, &lower, 2, 3, 0), 0);
    EXPECT_DOUBLE_EQ(middle.data[2], 2.0);
    // The squares around the mean 2 add up to 2; divided by n - 1 = 2 the deviation is 1, times
    // width 2. Dividing by n would give about 1.63.
    EXPECT_DOUBLE_EQ(upper.data[2] - middle.data[2], 2.0);
}

TEST(FmVolume, OnBalanceVolumeAndItsRangeSums)
{
    OwnedBars bars;
    FillBars(&bars, {{10, 10, 10, 10}, {11, 11, 11, 11}, {11, 11, 11, 11}, {10, 10, 10, 10}});
    const double volumes[] = {5, 6, 7, 8};
    std::copy(std::begin(volumes), std::end(volumes), bars.volume.data);
    const double interest[] = {100, 3, 4, 5};
    std::copy(std::begin(interest), std::end(interest), bars.openInterest.data);
    OwnedArray out;
    ASSERT_EQ(fmOBV(&bars, &out, 0), 0);
    EXPECT_EQ(out.Values(), (Values{0, 6, 6, -2}));
    EXPECT_EQ(out.firstValid, 1);
    EXPECT_EQ(fmOBVol(&bars, 0, 3), -2.0);
    // The range adds bars after from, so bar 1 itself is left out, bar 2 has an unchanged close
    // and bar 3 subtracts 8. An end past the data stops at the last bar.
    EXPECT_EQ(fmOBVol(&bars, 1, 9), -8.0);
    // Starts from the open interest of bar 0: 100 + 3 - 5.
    EXPECT_EQ(fmOBOi(&bars, 0, 3), 98.0);
}

TEST(FmVolume, VolumeWeightedPriceDropsFractionsOfTheRunningVolume)
{
    OwnedBars bars;
    FillBars(&bars, {{10, 10, 10, 10}, {20, 20, 20, 20}});
    OwnedArray out;
    // The running volume is cut to 0 after each half unit, so no bar has a divisor and the output
    // keeps its zeros.
    bars.volume.data[0] = bars.volume.data[1] = 0.5;
    ASSERT_EQ(fmVWAP(&bars, &out, 0), 0);
    EXPECT_EQ(out.Values(), (Values{0, 0}));
    bars.volume.data[0] = 100;
    bars.volume.data[1] = 300;
    ASSERT_EQ(fmVWAP(&bars, &out, 0), 0);
    // (10 * 100 + 20 * 300) / 400 = 17.5.
    EXPECT_EQ(out.Values(), (Values{10, 17.5}));
}

TEST(FmVolume, RankMoneyFlowAndAccumulation)
{
    OwnedBars bars;
    FillBars(&bars, {{10, 11, 9, 10}, {10, 11, 9, 10}, {11, 12, 10, 11}, {12, 13, 11, 12}});
    OwnedArray out;
    ASSERT_EQ(fmPVrank(&bars, &out, 0), 0);
    EXPECT_EQ(out.data[1], 1.0) << "same close and same volume rank as up/up";
    ASSERT_EQ(fmMoneyFlowIndex(&bars, &out, 2, 1), 0);
    EXPECT_EQ(out.firstValid, 3);
    EXPECT_EQ(out.data[3], 0.0) << "no falling flow";
    bars.high.data[0] = bars.low.data[0] = 10;
    ASSERT_EQ(fmAccumDist(&bars, &out, 0), 0);
    EXPECT_EQ(out.data[0], 1000.0) << "a bar without range counts +1 at the start";
}

TEST(FmBreadth, SmallCases)
{
    OwnedArray A({5, 3}), D({2, 4}), out;
    ASSERT_EQ(fmADLine(&A, &D, &out, 0), 0);
    EXPECT_EQ(out.Values(), (Values{3, 2}));
    EXPECT_EQ(out.firstValid, 1);
    // Day 0 is (4 / 2) / (6 / 3) = 1.
    OwnedArray AI({4, 0, 4}), DI({2, 2, 2}), AV({6, 6, 0}), DV({3, 3, 3}), arms;
    ASSERT_EQ(fmTRIN(&AI, &DI, &AV, &DV, &arms, 0), 0);
    EXPECT_EQ(arms.Values(), (Values{1, 0, 0})) << "a zero in any input leaves 0";
    OwnedArray nine(Values(9, 1.0)), tenDay;
    ASSERT_EQ(fmOpen10TRIN(&nine, &nine, &nine, &nine, &tenDay, 0), 0);
    EXPECT_EQ(tenDay.Values(), Values(9, 0.0));
    // Nine days cannot fill a window of ten, so firstValid equals the size.
    EXPECT_EQ(tenDay.firstValid, 9);
}

} // namespace
