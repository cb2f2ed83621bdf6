/*
 * Runs TMgnGridSizing against a fake clock, so the delays are checked without waiting. Each test
 * raises an event, moves the clock and compares what Poll returns with a pair of flags. Time adds
 * up within a test: steps of 4 and 1 reach the 5 s mark.
 */
#include "dealer/Mgngridsizing.h"

#include "core/Clock.h"

#include <gtest/gtest.h>

namespace {

using Sizes = TMgnGridSizing::Sizes;
constexpr Sizes kNone{};
constexpr Sizes kBoth{true, true};
constexpr Sizes kColumns{true, false};
constexpr Sizes kRows{false, true};

class MgnGridSizingTest : public ::testing::Test {
  protected:
    // The sizes the timers make due after `seconds` more.
    Sizes After(TMgnGridSizing& sizing, int seconds)
    {
        clock_.AdvanceSeconds(seconds);
        return sizing.Poll();
    }
    qm::FakeClock clock_;
    // Declared after clock_, which it refers to, so it is destroyed first.
    qm::ScopedClock scoped_{clock_};
};

TEST_F(MgnGridSizingTest, TheAccountGridSizesAtOnceAndFullyAgainFiveSecondsAfterARebuild)
{
    TMgnGridSizing accounts(true);
    EXPECT_EQ(accounts.Rebuilt(true), kBoth);
    EXPECT_EQ(After(accounts, 4), kNone);
    EXPECT_EQ(After(accounts, 1), kBoth);
    EXPECT_EQ(After(accounts, 5), kNone) << "once";

    TMgnGridSizing aes(false);
    EXPECT_EQ(aes.Rebuilt(true), kBoth);
    EXPECT_EQ(After(aes, 5), kNone) << "the AE grid has no late sizing";
}

TEST_F(MgnGridSizingTest, WithAutoSizeChangedRowsSizeTheColumnsWhenDueThenTheRows)
{
    TMgnGridSizing sizing(false);
    (void)sizing.Rebuilt(true);
    EXPECT_EQ(sizing.RowsChanged(true), kNone);
    EXPECT_EQ(After(sizing, 2), kNone);
    // The second change comes at 2 s. Had it restarted the timer, the columns would be due at 5 s
    // and the check at 3 s would fail.
    EXPECT_EQ(sizing.RowsChanged(true), kNone) << "marked already: the timer runs on";
    EXPECT_EQ(After(sizing, 1), kColumns);
    EXPECT_EQ(After(sizing, 3), kRows);
    EXPECT_EQ(After(sizing, 10), kNone);
}

TEST_F(MgnGridSizingTest, WithoutAutoSizeOnlyTheFirstChangeAfterAFilledRebuildSizes)
{
    TMgnGridSizing sizing(false);
    (void)sizing.Rebuilt(false);
    EXPECT_EQ(sizing.RowsChanged(false), kNone) << "nothing was filled";
    (void)sizing.Rebuilt(true);
    EXPECT_EQ(sizing.RowsChanged(false), kBoth);
    EXPECT_EQ(sizing.RowsChanged(false), kNone);
    EXPECT_EQ(After(sizing, 10), kNone);
}

} // namespace
