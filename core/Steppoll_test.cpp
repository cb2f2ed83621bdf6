/*
 * Checks PollOnce on two real socket pairs, one with a byte waiting to be read and one without.
 */
#include "core/Steppoll.h"

#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

namespace {

// Two connected sockets; `quiet` never has anything to read.
class StepPollTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, busy), 0);
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, quiet), 0);
        ASSERT_EQ(write(busy[1], "x", 1), 1);
    }
    void TearDown() override
    {
        // A socket is still -1 where SetUp stopped early, since TearDown runs even after a failed
        // assertion there.
        for (int socket : {busy[0], busy[1], quiet[0], quiet[1]})
            if (socket >= 0)
                close(socket);
    }

    int busy[2] = {-1, -1};
    int quiet[2] = {-1, -1};
};

TEST_F(StepPollTest, OnePollFindsWhatEachSocketShowsInTheOrderGiven)
{
    // The quiet socket comes first, so results in any other order would fail the checks below.
    const std::vector<int> sockets = {quiet[0], busy[0]};
    const std::vector<short> found = qm::loop::PollOnce(sockets);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_FALSE(found[0] & POLLIN);
    EXPECT_TRUE(found[0] & POLLOUT);
    EXPECT_TRUE(found[1] & POLLIN);
    EXPECT_TRUE(qm::loop::PollOnce({}).empty()); // no call, nothing found
}

} // namespace
