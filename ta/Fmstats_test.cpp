/*
 * Checks the range statistics, bar prices, deviation measures and moving forms on series short
 * enough to work out by hand. The tests fill owned arrays or bars, assert the returned status
 * where a routine has one, and only then read the results. Comparisons are exact where the
 * arithmetic or a zero rule allows it and use a tolerance where rounding enters.
 */
#include "ta/Fmstats.h"

#include "ta/testsupport/Fmtestdata.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace qm::fmtest;
using Values = std::vector<double>;

TEST(FmStatistics, RangeStatisticsWithAndWithoutSkippingZeros)
{
    struct Case {
        Values values;
        int32_t skip;
        double minimum, maximum, average, sum;
    };
    const Case cases[] = {
        {{0, 5, 3}, 1, 0, 5, 4, 8},        // a zero first value still seeds the minimum
        {{5, 0, 3}, 1, 3, 5, 4, 8},        // a later zero never lowers it
        {{-2, 0, -5}, 1, -5, 0, -3.5, -7}, // every value counts for the maximum
        {{5, 0, 3}, 0, 0, 5, 8.0 / 3, 8},
    };
    for (const Case& c : cases) {
        OwnedArray a(c.values);
        double minimum, maximum, average, sum;
        // The range is passed as 2, 0, so every case also covers indexes in descending order.
        ASSERT_EQ(fmArrayStats(&a, &minimum, &maximum, &average, &sum, 2, 0, c.skip), 0);
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(maximum, c.maximum);
        EXPECT_DOUBLE_EQ(average, c.average);
        EXPECT_EQ(sum, c.sum);
    }
}

TEST(FmStatistics, BarRangeIgnoresMissingPrices)
{
    OwnedBars bars;
    // The open of 0 must not become the lowest price, and the upper index 5 used below has to be
    // clipped to this single bar.
    FillBars(&bars, {{0, 12, 9, 10}});
    double lowest, highest;
    ASSERT_EQ(fmBarStats(&bars, &lowest, &highest, 0, 5), 0);
    EXPECT_EQ(lowest, 9.0);
    EXPECT_EQ(highest, 12.0);
}

TEST(FmStatistics, BarPrices)
{
    OwnedBars bars;
    FillBars(&bars, {{10, 11, 9, 10}, {12, 13, 11.5, 12.5}, {0, 12, 11, 11.5}});
    EXPECT_EQ(fmTrueRange(&bars, 0), 2.0);
    EXPECT_EQ(fmTrueRange(&bars, 1), 3.0) << "a gap above the previous close counts from it";
    EXPECT_DOUBLE_EQ(fmAvgPrice(&bars, 2), (12 + 11 + 11.5) / 3) << "no open: the three others";
    EXPECT_EQ(fmAvgPrice(&bars, 3), 0.0);
    EXPECT_DOUBLE_EQ(fmWeightedClose(&bars, 0), 10.0);
    EXPECT_DOUBLE_EQ(fmMedianPrice(&bars, 1), 12.25);
}

TEST(FmStatistics, DeviationErrorCovarianceAndCorrelation)
{
    OwnedArray a({1, 2, 3}), b({2, 4, 7}), line({1, 3, 5, 7});
    // The deviations from the mean 2 are -1, 0 and 1, so the squares sum to 2: divided by 3 here,
    // by 2 with `sample` set.
    EXPECT_DOUBLE_EQ(fmStdDev(&a, 0, 0, 2), std::sqrt(2.0 / 3));
    EXPECT_DOUBLE_EQ(fmStdDev(&a, 1, 0, 2), 1.0);
    // A single value would make the sample divisor zero; the expected answer is 0.
    EXPECT_EQ(fmStdDev(&a, 1, 1, 1), 0.0);
    EXPECT_NEAR(fmStdErr(&line, 0, 3), 0.0, 1e-7);
    EXPECT_EQ(fmStdErr(&a, 0, 1), 0.0);
    EXPECT_DOUBLE_EQ(fmCovariance(&a, &b, 0, 2), 2.5);
    EXPECT_NEAR(fmCorCoef(&a, &b, 1, 0, 2), 2.5 / std::sqrt(6.33333333333333333), 1e-12);
    EXPECT_NEAR(fmDispersion(&line, 0, 1), std::sqrt(std::log(3.0)), 1e-12);
}

TEST(FmStatistics, MovingFormsOfAFlatWindowAreExactlyZero)
{
    Values values{3.1, 7.3, 2.2};
    // The unequal leading values pass through the window first, so any rounding they left in a
    // running sum would show up in the flat part.
    values.insert(values.end(), 20, 4.07);
    OwnedArray a(values), deviation, error, correlation;
    ASSERT_EQ(fmStdDevMv(&a, &deviation, 1, 5, 0), 0);
    ASSERT_EQ(fmStdErrMv(&a, &error, 5, 0), 0);
    ASSERT_EQ(fmCorCoefMv(&a, &a, &correlation, 1, 5, 0), 0);
    // Indexes 3 to 22 hold 4.07, so the window of 5 ending at 7 is the first flat one.
    for (int i = 7; i < 23; ++i) {
        EXPECT_EQ(deviation.data[i], 0.0) << i;
        EXPECT_EQ(error.data[i], 0.0) << i;
        EXPECT_EQ(correlation.data[i], 0.0) << i;
    }
}

TEST(FmStatistics, MovingRegressionNeedsAFullWindowBeforeTheLastIndex)
{
    OwnedArray a({1, 2, 3, 4}), slope, intercept;
    EXPECT_EQ(fmRegressionLineMv(&a, &slope, &intercept, 3, 0, 2), fmErrInvalidParm);
    ASSERT_EQ(fmRegressionLineMv(&a, &slope, &intercept, 3, 0, 3), 0);
    EXPECT_DOUBLE_EQ(slope.data[3], 1.0);
    EXPECT_DOUBLE_EQ(intercept.data[3], 1.0);
}

TEST(FmStatistics, ScalingMapsTheOwnRangeInPlace)
{
    OwnedArray a({2, 4, 6});
    // The range 2 to 6 maps 4 to (4 - 2) / 4 = 0.5. As input and output are one array, the range
    // must be known before the first write.
    ASSERT_EQ(fmScaleArray(&a, &a, 0, 0, 0, 1, 0, 0), 0);
    EXPECT_EQ(a.Values(), (Values{0, 0.5, 1}));
    OwnedArray flat({3, 3}), out;
    ASSERT_EQ(fmScaleArray(&flat, &out, 0, 0, 0, 1, 0, 0), 0);
    EXPECT_EQ(out.Values(), (Values{0, 0})) << "a zero range writes nothing";
}

} // namespace
