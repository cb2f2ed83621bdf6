// The chart windows' poll: steps in order, a failure logged, made fatal and
// ending the poll.
#include "charts/Chartpollsteps.h"

#include "core/Commonio.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class ChartPollSteps : public ::testing::Test {
  protected:
    // IsFatalErrorSet() answers from state outside the fixture, so it is reset after each test; a
    // fatal step would otherwise show in the next one.
    void TearDown() override { qm::testing::ResetCommonio(); }

    TChartPollStep Step(const char* name, bool throws = false)
    {
        return {.logText = std::string(name) + " Exception: ", .run = [this, name, throws] {
                    // The name is noted before the throw, so a failing step is listed in `ran`
                    // too.
                    ran.push_back(name);
                    if (throws)
                        throw std::runtime_error("boom");
                }};
    }

    std::vector<std::string> ran;
};

TEST_F(ChartPollSteps, StepsRunInOrderAndSkipWhereTheirConditionFails)
{
    TChartPollStep skipped = Step("two");
    skipped.when = [] { return false; };
    // A skipped step is no failure: the run goes on to "three" and still returns -1.
    EXPECT_EQ(RunChartPollSteps({Step("one"), skipped, Step("three")}), -1);
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "three"}));
    EXPECT_FALSE(IsFatalErrorSet());
}

TEST_F(ChartPollSteps, AThrowingStepIsFatalAndEndsThePoll)
{
    // The index counts from 0, so the second step gives 1, and "three" is not reached.
    EXPECT_EQ(RunChartPollSteps({Step("one"), Step("two", true), Step("three")}), 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(IsFatalErrorSet());
}

TEST_F(ChartPollSteps, AStepThatOnlyLogsLeavesTheProgramRunning)
{
    TChartPollStep logged = Step("last", true);
    // The poll ends at index 1 just as with a fatal step; only the fatal error stays unset.
    logged.fatal = false;
    EXPECT_EQ(RunChartPollSteps({Step("one"), logged}), 1);
    EXPECT_FALSE(IsFatalErrorSet());
}

} // namespace
