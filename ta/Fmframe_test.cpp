#include "ta/Fmframe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using qm::fm::Ix;

// The window extremes against a scan of every window, over windows that fit
// the values several times, once, exactly, and not at all, from the first
// value and from further in.
TEST(FmSlideExtremes, EveryWindowGetsTheLowestAndHighestOfItsValues)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> step(-3, 3);
    std::vector<double> low(40), high(40);
    double price = 100;
    for (size_t i = 0; i < low.size(); ++i) {
        price += step(rng); // whole steps: equal values are common
        low[i] = price - std::abs(step(rng));
        high[i] = price + std::abs(step(rng));
    }
    struct Case {
        Ix from, end, n;
    };
    const Case cases[] = {{0, 40, 1},  {0, 40, 2},  {0, 40, 3},  {5, 40, 7}, {5, 37, 14},
                          {0, 40, 40}, {1, 40, 40}, {10, 12, 3}, {0, 40, 13}};
    for (const Case& c : cases) {
        const std::string what =
            "from " + std::to_string(c.from) + " to " + std::to_string(c.end) + " n " + std::to_string(c.n);
        std::vector<Ix> seen;
        ASSERT_TRUE(qm::fm::SlideExtremes(
            low.data(), high.data(), c.from, c.end, c.n, [&](Ix i, double lowest, double highest) {
                seen.push_back(i);
                const auto begin = size_t(i - c.n + 1), stop = size_t(i + 1);
                EXPECT_EQ(lowest, *std::min_element(&low[begin], &low[stop])) << what << " at " << i;
                EXPECT_EQ(highest, *std::max_element(&high[begin], &high[stop])) << what << " at " << i;
            }));
        std::vector<Ix> expected;
        for (Ix i = c.from + c.n - 1; i < c.end; ++i)
            expected.push_back(i);
        EXPECT_EQ(seen, expected) << what;
    }
}

// A call takes the storage the call before it gave back, so that a chart
// recomputing its indicators pays for no fresh memory, and finds it zeroed.
TEST(FmTempArrays, ACallReusesTheStorageOfTheCallBeforeZeroed)
{
    const double* before = nullptr;
    {
        qm::fm::TempArrays scratch(1, 100000);
        ASSERT_EQ(scratch.Status(), fmOK);
        before = scratch[0]->data;
        scratch[0]->data[99999] = 7;
    }
    qm::fm::TempArrays again(1, 100000);
    ASSERT_EQ(again.Status(), fmOK);
    EXPECT_EQ(again[0]->data, before);
    EXPECT_EQ(again[0]->data[99999], 0.0);
    EXPECT_EQ(again[0]->size, 100000);
    EXPECT_EQ(again[0]->max, 100000);
}

} // namespace
