#include "core/Steppoll.h"

#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

#include "core/Kvtrawsock.h"

namespace {

using qm::loop::StepPollScope;
using qm::loop::TakeStepPollEvents;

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
        for (int socket : {busy[0], busy[1], quiet[0], quiet[1]})
            if (socket >= 0)
                close(socket);
    }

    int busy[2] = {-1, -1};
    int quiet[2] = {-1, -1};
};

TEST_F(StepPollTest, EachSocketTakesWhatThePollFoundOnceAndOnlyInsideTheStep)
{
    EXPECT_FALSE(TakeStepPollEvents(busy[0]).has_value()); // no step
    {
        const std::vector<int> sockets = {busy[0], quiet[0]};
        StepPollScope step(sockets);
        const auto found = TakeStepPollEvents(busy[0]);
        ASSERT_TRUE(found.has_value());
        EXPECT_TRUE(*found & POLLIN);
        EXPECT_FALSE(TakeStepPollEvents(busy[0]).has_value()) << "a second look must ask the socket";
        const auto quietFound = TakeStepPollEvents(quiet[0]);
        ASSERT_TRUE(quietFound.has_value());
        EXPECT_FALSE(*quietFound & POLLIN);
        EXPECT_FALSE(TakeStepPollEvents(busy[1]).has_value()); // not polled
    }
    EXPECT_FALSE(TakeStepPollEvents(quiet[0]).has_value());
}

TEST_F(StepPollTest, AnInnerScopeHidesTheStepsPollUntilItCloses)
{
    const std::vector<int> sockets = {busy[0]};
    StepPollScope step(sockets);
    {
        StepPollScope ownPolls({});
        EXPECT_FALSE(TakeStepPollEvents(busy[0]).has_value());
    }
    EXPECT_TRUE(TakeStepPollEvents(busy[0]).has_value());
}

// A socket closed during the step may give its number to the next one
// opened: that one must not take what the poll found on the old one.
TEST_F(StepPollTest, AClosedSocketsNumberCarriesNothingOver)
{
    const int number = busy[0];
    const std::vector<int> sockets = {number};
    StepPollScope step(sockets);
    ASSERT_EQ(KvtRawSock::Close(number), 0);
    busy[0] = -1;
    EXPECT_FALSE(TakeStepPollEvents(number).has_value());
}

} // namespace
