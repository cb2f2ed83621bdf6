/*
 * Checks the formation functions on small hand-made bars and arrays whose expected results can be
 * worked out on paper. FillBars turns rows of four prices into bars, the function under test fills
 * an OwnedArray, and the test compares the returned status or count as well as the values written.
 * Some calls pass an end index far past the data, so stopping at the last bar is covered too.
 */
#include "ta/Fmformation.h"

#include "ta/testsupport/Fmtestdata.h"

#include <gtest/gtest.h>

namespace {

using namespace qm::fmtest;
using Values = std::vector<double>;

TEST(FmFibonacci, ProjectionAndRetracementLevels)
{
    double a, b, c;
    ASSERT_EQ(fmFibonacciRetrace(100, 200, &a, &b, &c), 0);
    EXPECT_DOUBLE_EQ(a, 161.8);
    EXPECT_DOUBLE_EQ(b, 150.0);
    EXPECT_DOUBLE_EQ(c, 138.2);
    // The range is 100, so the expected levels are 200 + 161.8, 200 + 261.8 and 200 + 423.6.
    ASSERT_EQ(fmFibonacciProject(100, 200, &a, &b, &c), 0);
    EXPECT_DOUBLE_EQ(a, 361.8);
    EXPECT_DOUBLE_EQ(b, 461.8);
    EXPECT_DOUBLE_EQ(c, 623.6);
    fmFibonacciProject(50, 50, &a, &b, &c);
    EXPECT_EQ(Values({a, b, c}), Values({50, 50, 50}));
}

TEST(FmFormations, TwoBarTests)
{
    struct Case {
        const char* name;
        std::array<double, 4> before, bar;
        int32_t expected;
    };
    // A gap must clear the earlier bar: a low of 12.5 over a high of 12 gives 1, while a low of 12
    // that only touches it gives 0.
    const Case cases[] = {
        {"fmCPR", {10, 12, 9, 11}, {11, 13, 8, 12.5}, 1},
        {"fmCPR", {10, 12, 9, 11}, {11, 13, 8, 10}, 0},
        {"fmGap", {10, 12, 9, 11}, {13, 14, 12.5, 13}, 1},
        {"fmGap", {10, 12, 9, 11}, {8, 8.5, 7, 8}, -1},
        {"fmGapUp", {10, 12, 9, 11}, {12, 14, 12, 13}, 0},
        {"fmIslandReversal", {10, 12, 9, 11}, {7, 8.5, 7, 8.2}, 1},
        {"fmIslandReversal", {10, 12, 9, 11}, {13, 14, 13, 13.2}, -1},
        {"fmInsideBar", {10, 12, 9, 11}, {10, 11, 10, 10.5}, 1},
        {"fmKeyReversal", {10, 12, 9, 11}, {10, 11, 8, 11.5}, 1},
        {"fmKeyReversal", {10, 12, 9, 11}, {10, 13, 9.5, 10}, -1},
        {"fmOutsideBar", {10, 12, 9, 11}, {10, 13, 8, 10}, 1},
    };
    for (const Case& c : cases) {
        OwnedBars bars;
        FillBars(&bars, {c.before, c.bar});
        OwnedArray out;
        const int32_t count = fmFormationFill(&bars, &out, c.name, 0, 1);
        // A result of -1 counts as one hit just like 1, so the count is not the sum of the values.
        EXPECT_EQ(count, c.expected != 0 ? 1 : 0) << c.name;
        EXPECT_EQ(out.data[1], c.expected) << c.name;
        EXPECT_EQ(out.data[0], 0.0) << "nothing at the first bar";
    }
}

TEST(FmFormations, NamedFillCountsAndLooksUpWithoutCase)
{
    OwnedBars bars;
    std::vector<std::array<double, 4>> rows(10, {10, 12, 9, 11});
    for (int i : {2, 5, 8})
        rows[size_t(i)] = {10, 13, 8, 11};
    FillBars(&bars, rows);
    OwnedArray out;
    EXPECT_EQ(fmFormationFill(&bars, &out, "fmOutsideBar", 0, 99), 3);
    // A count of 0 shows that the lower-case name was found, as an unknown name gives an error
    // instead.
    EXPECT_EQ(fmFormationFill(&bars, &out, "fmgapup", 0, 9), 0);
    EXPECT_EQ(fmFormationFill(&bars, &out, "Gap", 0, 9), fmErrInvalidParm);
}

TEST(FmTurns, TroughsAndPeaks)
{
    OwnedArray in({3, 1, 2, 4, 3, 3}), out;
    ASSERT_EQ(fmTurnFill(&in, &out, 0, 99), 0);
    // A turn is marked one value after it happens: the low 1 at index 1 shows at index 2, where
    // the series has risen to 2.
    EXPECT_EQ(out.Values(), (Values{0, 0, 1, 0, -1, 0}));
}

TEST(FmSpread, AlignsTheSecondSetByDate)
{
    OwnedBars first, second;
    FillBars(&first, {{0, 0, 0, 10}, {0, 0, 0, 11}, {0, 0, 0, 12}, {0, 0, 0, 13}});
    FillBars(&second, {{0, 0, 0, 5}, {0, 0, 0, 6}, {0, 0, 0, 7}});
    second.date.data[0] = first.date.data[1];
    second.date.data[1] = first.date.data[2] + 0.5; // no bar at the first set's third date
    second.date.data[2] = first.date.data[3];
    OwnedArray out;
    ASSERT_EQ(fmSpread(&first, &second, &out, 2, 1, 0), 0);
    EXPECT_EQ(out.firstValid, 1);
    // Index 1 is 2 * 11 - 5 = 17 and index 3 is 2 * 13 - 7 = 19; at the unmatched date between
    // them 17 is expected again.
    EXPECT_EQ(out.Values(), (Values{0, 17, 17, 19}));

    for (int i = 0; i < 3; ++i)
        second.date.data[i] += 0.25;
    // The nines prove that the output is cleared even when no date matches.
    OwnedArray cleared({9, 9, 9, 9});
    EXPECT_EQ(fmSpread(&first, &second, &cleared, 1, 1, 0), fmErrRecordNotFound);
    EXPECT_EQ(cleared.Values(), Values(4, 0.0));
}

} // namespace
