#include "core/Modalcheck.h"

#include <gtest/gtest.h>

namespace {

TEST(ModalCheckTest, ABoxInsideAPollStepNeedsAListedPlace)
{
    EXPECT_TRUE(qm::IsModalBoxAllowed()); // outside any poll step
    {
        qm::PollStepScope step;
        EXPECT_FALSE(qm::IsModalBoxAllowed());
        {
            qm::ModalInPollScope listed(qm::TModalInPoll::CliPollException);
            EXPECT_TRUE(qm::IsModalBoxAllowed());
            qm::PollStepScope nested; // a poll run from the listed box's own loop
            EXPECT_TRUE(qm::IsModalBoxAllowed());
        }
        EXPECT_FALSE(qm::IsModalBoxAllowed()); // the listed box has closed
    }
    EXPECT_TRUE(qm::IsModalBoxAllowed());
}

TEST(ModalCheckDeathTest, DebugBuildsStopAtAnUnlistedBox)
{
    EXPECT_DEBUG_DEATH(
        {
            qm::PollStepScope step;
            qm::CheckModalBoxAllowed();
        },
        "a poll step opened a modal box");
}

} // namespace
