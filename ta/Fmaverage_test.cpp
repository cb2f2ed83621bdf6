/*
 * Runs the argument check and the moving averages on series short enough to work out by hand. A
 * test fills owned arrays, calls a function with its periods and a start, and compares the
 * returned status, the output's firstValid and its values. Refused calls must leave the output as
 * it was, while accepted calls with a separate output leave zeros before the first valid bar. A
 * change in seeding, window length or warm-up therefore shows at a known index.
 */
#include "ta/Fmaverage.h"

#include "ta/Fmframe.h"
#include "ta/testsupport/Fmtestdata.h"

#include <gtest/gtest.h>

#include <functional>

#include <cmath>

namespace {

using namespace qm::fmtest;
using Values = std::vector<double>;

TEST(FmArgumentCheck, RefusedCallsLeaveTheOutputsUntouched)
{
    OwnedBars bars;
    FillBars(&bars, {{1, 2, 0.5, 1.5}, {1.5, 2.5, 1, 2}});
    OwnedArray input({1, 2, 3});
    OwnedArray output({7, 7, 7});
    OwnedArray empty;
    struct Case {
        const char* what;
        int32_t status;
    };
    // The calls run while this array is being initialised, so the loop below sees output after all
    // five of them. Only the first two pass it; the other three offer an input or a series of the
    // bars as the output.
    const Case cases[] = {
        {"nothing given", fmCheckArgs({}, {}, {&output})},
        {"input not allocated", fmCheckArgs({}, {&empty}, {&output})},
        {"output is an input", fmCheckArgs({}, {&input}, {&input})},
        {"output is the close series", fmCheckArgs({&bars}, {}, {&bars.close})},
        {"output is the volume series", fmCheckArgs({&bars}, {}, {&bars.volume})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, fmErrInvalidParm) << c.what;
        EXPECT_EQ(output.Values(), (Values{7, 7, 7})) << c.what;
    }
    // A period of 1 averages each bar with itself, so the close series survives this call
    // unchanged. The weighted average refuses the same pair of arguments, so working in place is a
    // property of each function and not of the check.
    EXPECT_EQ(fmSimpleMA(&bars.close, &bars.close, 1, 0), 0) << "the input as its own output is allowed";
    EXPECT_EQ(fmWeightedMA(&bars.close, &bars.close, 1, 0), fmErrInvalidParm)
        << "but only where it is allowed";
    // The storage is still there and only the size is 0, unlike the array above that was never
    // allocated.
    input.size = 0;
    EXPECT_EQ(fmCheckArgs({}, {&input}, {&output}), fmErrInvalidParm) << "no data";
}

TEST(FmArgumentCheck, OutputsAreClearedAllocatedAndLimitTheLength)
{
    OwnedArray input(Values(100, 1.0));
    OwnedArray small({9, 9, 9});
    fmReAllocArray(&small, 50);
    OwnedArray fresh;
    // The returned length is the smaller of the 100 input bars and the capacity of 50. An output
    // without storage does not lower it, because it is given room for 100.
    EXPECT_EQ(fmCheckArgs({}, {&input}, {&fresh, &small}), 50);
    EXPECT_EQ(fresh.max, 100) << "allocated with the inputs' capacity";
    EXPECT_EQ(small.data[0], 0.0) << "cleared";
    OwnedArray average;
    ASSERT_EQ(fmSimpleMA(&input, &small, 3, 0), 0);
    EXPECT_EQ(small.size, 50) << "a smaller output limits the computation";
}

TEST(FmMovingAverages, SmallCasesByHand)
{
    struct Case {
        const char* what;
        std::function<int32_t(const fmArray*, fmArray*)> run;
        Values input, expected;
        int32_t firstValid;
    };
    // Some results by hand. Exponential p=3 weighs the new bar 2 / (3 + 1), so 2 then 4 gives 3.
    // Weighted is (1*1 + 2*2 + 3*3) / 6. Welles goes from 3 to 3 + (9 - 3) / 2 = 6, its sum from 6
    // to 6 - 6 / 2 + 9 = 12. Least squares over 2, 3, 5 has mean 10/3 and slope 1.5, and two steps
    // past the middle give 6 1/3. CMO with a fall of 0.1 and a rise of 0.4 is 100 * 0.3 / 0.5 =
    // 60. BIAS is (2 - 0.5) / 0.5 in percent, volume weighting (1*1 + 3*3) / 4.
    const Case cases[] = {
        {"simple n=3",
         [](auto in, auto out) { return fmSimpleMA(in, out, 3, 0); },
         {1, 2, 3, 4, 5},
         {0, 0, 2, 3, 4},
         2},
        {"exponential p=1 copies",
         [](auto in, auto out) { return fmExpMA(in, out, 1, 0); },
         {3, 1, 4},
         {3, 1, 4},
         0},
        {"exponential p=3", [](auto in, auto out) { return fmExpMA(in, out, 3, 0); }, {2, 4}, {2, 3}, 0},
        {"weighted n=3",
         [](auto in, auto out) { return fmWeightedMA(in, out, 3, 0); },
         {1, 2, 3},
         {0, 0, 14.0 / 6},
         2},
        {"Welles n=2", [](auto in, auto out) { return fmWellesMA(in, out, 2, 0); }, {2, 4, 9}, {0, 3, 6}, 1},
        {"Welles sum n=2",
         [](auto in, auto out) { return fmWellesSum(in, out, 2, 0); },
         {2, 4, 9},
         {0, 6, 12},
         1},
        {"least squares is the forecast one past the window",
         [](auto in, auto out) { return fmLstSqrMA(in, out, 3, 0); },
         {1, 2, 3, 5},
         {0, 0, 4, 6 + 1.0 / 3},
         2},
        {"CMO only rising",
         [](auto in, auto out) { return fmCMO(in, out, 2, 0); },
         {1, 2, 3, 4},
         {0, 0, 100, 100},
         2},
        {"CMO back to 100 once the falls left the window",
         [](auto in, auto out) { return fmCMO(in, out, 2, 0); },
         {1, 0.9, 1.3, 1.7, 2.1},
         {0, 0, 60, 100, 100},
         2},
        {"BIAS where the average is 0",
         [](auto in, auto out) { return fmBIAS(in, out, 2, 0); },
         {1, -1, 2},
         {0, 0, 300},
         1},
        {"volume weights",
         [](auto in, auto out) { return fmVolAdjustedMA(in, in, out, 2, 0); },
         {1, 3},
         {0, 2.5},
         1},
    };
    for (const Case& c : cases) {
        OwnedArray input(c.input), output;
        ASSERT_EQ(c.run(&input, &output), 0) << c.what;
        // The size must match before the loop indexes the output by the expected values; a failed
        // ASSERT ends the whole test, later cases included.
        ASSERT_EQ(output.size, int32_t(c.expected.size())) << c.what;
        // Starts at bar 0, so the zeros of the warm-up are compared too. The tolerance absorbs the
        // rounding of values such as 14/6.
        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_NEAR(output.data[k], c.expected[k], 1e-12) << c.what << " at " << k;
        EXPECT_EQ(output.firstValid, c.firstValid) << c.what;
    }
}

TEST(FmMovingAverages, InPlaceGivesTheSameValues)
{
    const Values prices{10, 11, 13, 12, 15, 14, 16};
    using Average = std::function<int32_t(const fmArray*, fmArray*)>;
    const Average averages[] = {
        [](auto in, auto out) { return fmSimpleMA(in, out, 3, 0); },
        [](auto in, auto out) { return fmExpMA(in, out, 3, 0); },
        [](auto in, auto out) { return fmWellesMA(in, out, 3, 0); },
        [](auto in, auto out) { return fmWellesSum(in, out, 3, 0); },
        [](auto in, auto out) { return fmT3Pass(in, out, 3, 0.7, 0); },
        [](auto in, auto out) { return fmBIAS(in, out, 3, 0); },
    };
    for (const Average& average : averages) {
        // The in-place run gets its own copy of the prices, since it overwrites its input. An
        // average that read a bar again after writing it would differ from the separate run.
        OwnedArray input(prices), separate, inPlace(prices);
        ASSERT_EQ(average(&input, &separate), 0);
        ASSERT_EQ(average(&inPlace, &inPlace), 0);
        ASSERT_EQ(inPlace.firstValid, separate.firstValid);
        // Bars before firstValid are not compared: the two runs need to agree only where the
        // average is defined.
        for (int32_t i = separate.firstValid; i < separate.size; ++i)
            EXPECT_DOUBLE_EQ(inPlace.data[i], separate.data[i]) << i;
    }
}

TEST(FmMovingAverages, FirstValidFollowsTheInputsAndTheStart)
{
    OwnedArray input(Values(40, 2.0));
    // Two invalid input bars plus the n - 1 = 2 bars of warm-up put the first average at bar 4.
    input.firstValid = 2;
    OwnedArray out;
    ASSERT_EQ(fmSimpleMA(&input, &out, 3, 0), 0);
    EXPECT_EQ(out.firstValid, 4);
    EXPECT_EQ(out.data[3], 0.0);

    input.firstValid = 0;
    // The 22 is the momentum period 9 plus 14 - 1 bars for the average itself. In the VIDYA call
    // below, the first period, 8, is the one that shows in firstValid.
    ASSERT_EQ(fmVariableMA(&input, &out, 14, 0), 0);
    EXPECT_EQ(out.firstValid, 22) << "momentum period 9 adds 13 bars of warm-up";
    ASSERT_EQ(fmVIDYA(&input, &out, 8, 14, 0), 0);
    EXPECT_EQ(out.firstValid, 8);

    input.firstValid = 500; // beyond the data: nothing is computed
    ASSERT_EQ(fmSimpleMA(&input, &out, 3, 0), 0);
    // firstValid can lie past the end, here 500 + 3 - 1, and the call still succeeds. Code that
    // reads from firstValid must compare it with the size first.
    EXPECT_EQ(out.firstValid, 502);
    EXPECT_EQ(out.Values(), Values(40, 0.0));
}

TEST(FmMovingAverages, DispatcherTypesAndRefusals)
{
    Values rising;
    for (int i = 1; i <= 30; ++i)
        rising.push_back(i);
    OwnedArray input(rising);
    // Types 0 to 7 are the accepted range and 8 is the first refused one. The bound of 20 is loose
    // enough for averages that lag differently: the plain mean of the last four bars is 28.5.
    for (int32_t type = 0; type <= 7; ++type) {
        OwnedArray viaType;
        ASSERT_EQ(fmMovingAverage(&input, &viaType, type, 4, 0), 0) << type;
        EXPECT_GT(viaType.data[29], 20.0) << type;
    }
    OwnedArray untouched({5, 5});
    EXPECT_EQ(fmMovingAverage(&input, &untouched, 8, 4, 0), fmErrInvalidParm);
    EXPECT_EQ(untouched.Values(), (Values{5, 5}));
    EXPECT_EQ(fmSimpleMA(&input, &untouched, 0, 0), fmErrInvalidParm) << "a period below 1";
    EXPECT_EQ(untouched.Values(), (Values{5, 5}));
}

TEST(FmMovingAverages, RegressionLineAndSingleSteps)
{
    OwnedArray line({2, 4, 6});
    // Neither -1 is an expected result, so a call that wrote nothing would be noticed.
    double slope = -1, intercept = -1;
    ASSERT_EQ(fmRegressionLine(&line, &slope, &intercept, 2, 0), 0);
    EXPECT_DOUBLE_EQ(slope, 2.0);
    // A slope of 2 with intercept 0 fits x counted from 1 at the first bar: 2 * 1 = 2 and 2 * 2 =
    // 4.
    EXPECT_DOUBLE_EQ(intercept, 0.0);
    // One bar cannot define a slope, so the line is flat through that bar's value, 4 at index 1.
    ASSERT_EQ(fmRegressionLine(&line, &slope, &intercept, 1, 1), 0);
    EXPECT_EQ(slope, 0.0);
    EXPECT_EQ(intercept, 4.0);
    // With period 3 the weight is 0.5, so this value is the midpoint and does not depend on the
    // order of the first two arguments.
    EXPECT_DOUBLE_EQ(fmEMA(10, 20, 3), 15.0);
    EXPECT_DOUBLE_EQ(fmPeriodToExp(9), 0.2);
}

TEST(FmMovingAverages, TriangularPeriodsForOddAndEvenLengths)
{
    OwnedArray input({1, 2, 3, 4, 5, 6, 7, 8});
    OwnedArray odd, even;
    ASSERT_EQ(fmTriangularMA(&input, &odd, 5, 0), 0); // 3 and 3
    // Two passes of 3 use up 2 + 2 bars. The inner averages 2, 3, 4 then average to 3 at bar 4.
    EXPECT_EQ(odd.firstValid, 4);
    EXPECT_DOUBLE_EQ(odd.data[4], 3.0);
    ASSERT_EQ(fmTriangularMA(&input, &even, 4, 0), 0); // 2 and 3
    // Passes of 2 and 3 use up 1 + 2 bars; 1.5, 2.5 and 3.5 average to 2.5 at bar 3.
    EXPECT_EQ(even.firstValid, 3);
    EXPECT_DOUBLE_EQ(even.data[3], 2.5);
}

TEST(FmMovingAverages, TheGeneralisedAverageClampsItsVolumeFactorAndReportsARefusal)
{
    OwnedArray input({1, 5, 2, 8}), clamped, one;
    // A volume factor of 7 must act as 1, so a single pass with factor 1.0 gives the same values
    // bar for bar.
    ASSERT_EQ(fmT3(&input, &clamped, 3, 7.0, 1, 0), 0);
    ASSERT_EQ(fmT3Pass(&input, &one, 3, 1.0, 0), 0);
    EXPECT_EQ(clamped.Values(), one.Values());
    OwnedArray empty;
    EXPECT_EQ(fmT3(&empty, &one, 3, 0.5, 3, 0), fmErrInvalidParm);
}

} // namespace
