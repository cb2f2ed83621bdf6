/*
 * Pins the oscillators to results worked out by hand on short series, and runs one of them over
 * bars loaded from a file. Outputs start empty and some are passed to a second call, so the checks
 * also rest on the functions sizing and clearing what they are given. The first valid index is
 * checked beside the values in several tests, since it follows from the period and the start.
 */
#include "ta/Fmoscil.h"

#include "ta/Fmaverage.h"
#include "ta/testsupport/Fmtestdata.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace qm::fmtest;
using Values = std::vector<double>;

Values Rising(int n)
{
    Values v;
    for (int i = 0; i < n; ++i)
        v.push_back(10 + i);
    return v;
}

TEST(FmOscillators, RelativeStrengthOnRisingAndFlatCloses)
{
    OwnedArray rising(Rising(15)), flat(Values(15, 7.0)), out;
    ASSERT_EQ(fmRSI(&rising, &out, 14, 0), 0);
    EXPECT_EQ(out.firstValid, 14);
    EXPECT_EQ(out.data[14], 100.0);
    // Without a change up or down fmRMI writes nothing at its first index, so the expected 0 has
    // to come from clearing the 100 left by the call before.
    ASSERT_EQ(fmRSI(&flat, &out, 14, 0), 0);
    EXPECT_EQ(out.data[14], 0.0);
}

TEST(FmOscillators, FlatSeriesGiveTheirStatedValues)
{
    OwnedBars bars;
    FillBars(&bars, std::vector<std::array<double, 4>>(30, {10, 10, 10, 10}));
    OwnedArray flat(Values(30, 10.0)), out, d;
    ASSERT_EQ(fmStochastic(&flat, &out, 5, 0), 0);
    EXPECT_EQ(out.data[4], 100.0);
    EXPECT_EQ(out.data[29], 100.0);
    ASSERT_EQ(fmWilliamsR(&bars, &out, 5, 0), 0);
    EXPECT_EQ(out.data[29], 0.0);
    ASSERT_EQ(fmCCI(&bars, &out, 14, 0), 0);
    EXPECT_EQ(out.Values(), Values(30, 0.0));
    ASSERT_EQ(fmStochasticOscillator(&bars, &out, &d, fmMaExponential, 5, 3, 3, 0), 0);
    EXPECT_EQ(out.data[29], 100.0);
}

TEST(FmOscillators, StochasticOscillatorSmoothsOnlyWithTypesThatRunInPlace)
{
    OwnedBars bars;
    FillBars(&bars,
             {{10, 12, 9, 11}, {11, 13, 10, 12}, {12, 12.5, 8, 9}, {9, 11, 8.5, 10.5}, {10, 14, 10, 13}});
    OwnedArray rawK, d, smoothedK, d2;
    ASSERT_EQ(fmStochasticOscillator(&bars, &rawK, &d, fmMaWeighted, 2, 2, 2, 0), 0);
    // %K over bars 0..1: lowest 9, highest 13, close 12.
    EXPECT_DOUBLE_EQ(rawK.data[1], 75.0);
    OwnedArray weighted;
    // The average starts at 1, the first index with a %K for a period of 2.
    ASSERT_EQ(fmWeightedMA(&rawK, &weighted, 2, 1), 0);
    EXPECT_EQ(d.Values(), weighted.Values()) << "%D is the weighted average of the raw %K";
    ASSERT_EQ(fmStochasticOscillator(&bars, &smoothedK, &d2, fmMaSimple, 2, 2, 2, 0), 0);
    EXPECT_DOUBLE_EQ(smoothedK.data[2], (rawK.data[1] + rawK.data[2]) / 2);
}

TEST(FmOscillators, LowestPriceSkipsAZeroOpen)
{
    OwnedBars bars;
    FillBars(&bars, {{0, 12, 9, 10}, {11, 13, 10.5, 12}});
    OwnedArray k, d;
    ASSERT_EQ(fmStochasticOscillator(&bars, &k, &d, fmMaWeighted, 2, 1, 1, 0), 0);
    // The window's lowest is 9, giving 75; counting the zero open would give 1200 / 13, about
    // 92.3.
    EXPECT_DOUBLE_EQ(k.data[1], (12.0 - 9) * 100 / (13 - 9));
}

TEST(FmOscillators, DetrendedPriceShiftsTheAverageBack)
{
    OwnedArray input(Rising(100)), out;
    ASSERT_EQ(fmDPO(&input, &out, 10, 0), 0);
    // The shift is 10 / 2 + 1 = 6, so 100 - 6 values remain and the first window, 0..9, belongs to
    // index 9 - 6 = 3.
    EXPECT_EQ(out.size, 94);
    EXPECT_EQ(out.firstValid, 3);
    // x[j] minus the average of the 10 values ending at j + 6.
    EXPECT_DOUBLE_EQ(out.data[3], 13 - 14.5);
    // A period of 1 takes the one value one place ahead.
    ASSERT_EQ(fmDPO(&input, &out, 1, 0), 0);
    EXPECT_EQ(out.size, 99);
    EXPECT_EQ(out.data[0], -1.0);
    EXPECT_EQ(out.data[98], -1.0);
}

TEST(FmOscillators, RateOfChangeWithAndWithoutFactor)
{
    OwnedArray input({100, 110}), out;
    ASSERT_EQ(fmRateOfChange(&input, &out, 100, 1, 0), 0);
    EXPECT_DOUBLE_EQ(out.data[1], 10.0);
    EXPECT_EQ(out.firstValid, 1);
    ASSERT_EQ(fmRateOfChange(&input, &out, 0, 1, 0), 0);
    EXPECT_DOUBLE_EQ(out.data[1], 10.0);
}

TEST(FmOscillators, UltimateOscillatorStartsAtItsLongestPeriodAndCountsEveryTerm)
{
    OwnedBars bars;
    std::vector<std::array<double, 4>> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back({10.0 + i, 11.0 + i, 9.5 + i, 10.5 + i});
    // A short stretch of bars without range: the short term's average range
    // is 0 while the longer ones are not.
    for (int i = 32; i < 40; ++i)
        rows[size_t(i)] = {42, 42, 42, 42};
    // Bar 32 still has a true range of 0.5, from the close of 41.5 before it. The 7-bar window is
    // therefore without range only at bar 39, where it covers 33..39.
    FillBars(&bars, rows);
    for (int32_t start : {0, 5}) {
        OwnedArray out;
        ASSERT_EQ(fmUltimateOsc(&bars, &out, 7, 14, 28, start), 0);
        EXPECT_EQ(out.firstValid, 28) << start;
    }
    OwnedArray out;
    ASSERT_EQ(fmUltimateOsc(&bars, &out, 7, 14, 28, 0), 0);
    EXPECT_GT(out.data[39], 0.0) << "the two longer terms still count";
    // The terms left weigh 2 and 1 out of 7, and neither ratio of buying pressure to range exceeds
    // 1.
    EXPECT_LT(out.data[39], 3.0 / 7 + 1e-12);
}

TEST(FmOscillators, KlingerOscillatorAndSignalStartAfterTheFirstTrend)
{
    OwnedBars bars;
    LoadBars(&bars, "daily.csv");
    OwnedArray oscillator, signal;
    ASSERT_EQ(fmKO(&bars, &oscillator, &signal, 13, 0), 0);
    // The trend is known at bar 1, the first force falls on bar 2 and seeds both averages, and the
    // first difference follows at bar 3.
    EXPECT_EQ(oscillator.firstValid, 3);
    EXPECT_EQ(signal.firstValid, 3);
    for (int32_t i = 0; i < oscillator.size; ++i)
        ASSERT_TRUE(std::isfinite(oscillator.data[i])) << i;
}

} // namespace
