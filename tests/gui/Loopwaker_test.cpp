// The main loop's sleep on its sockets: a socket's data wakes one step, a
// market-data stream is taken once a frame, before the frame's flushes.
#include "shell/ui/Loopwaker.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shell/ui/Framepacer.h"

namespace {

// The loop's side of a socket pair and the step that reads it; the test
// writes on the far side. Every wake runs the step through a queued call, as
// the main window's timer does.
class LoopWakerTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        qm::wm::testing::RunFrameNow(); // a frame an earlier test asked for runs before this one starts
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    }
    void TearDown() override
    {
        qm::wm::testing::RunFrameNow(); // no lead of this test outlives it
        ::close(fds_[0]);
        ::close(fds_[1]);
    }

    void Send() { ASSERT_EQ(::write(fds_[1], "x", 1), 1); }
    // Reads what waits, then tells the waker what to wait on next.
    void Step()
    {
        ++steps;
        char buffer[256];
        while (::recv(fds_[0], buffer, sizeof buffer, MSG_DONTWAIT) > 0)
            ++reads;
        trace.push_back("step");
        waker.Watch({socket});
    }
    // Lets the event loop deliver whatever is ready, without waiting.
    static void Settle()
    {
        for (int pass = 0; pass < 5; ++pass)
            QCoreApplication::processEvents();
    }
    bool PumpUntilSteps(int count)
    {
        return QTest::qWaitFor([&] { return steps >= count; }, 30000);
    }

    int fds_[2] = {-1, -1};
    int wakes = 0, steps = 0, reads = 0;
    std::vector<std::string> trace;
    TLoopSocket socket{};
    qm::wm::LoopWaker waker{[this] {
                                ++wakes;
                                QMetaObject::invokeMethod(
                                    &waker, [this] { Step(); }, Qt::QueuedConnection);
                            },
                            [this] { Step(); }};
};

TEST_F(LoopWakerTest, DataWakesOneStepAndTheSocketRestsUntilThatStepHasReadIt)
{
    socket = {fds_[0], true, false, false};
    waker.Watch({socket});
    Settle();
    EXPECT_EQ(wakes, 0) << "nothing to read, nothing to do";
    Send();
    ASSERT_TRUE(PumpUntilSteps(1));
    EXPECT_EQ(wakes, 1);
    EXPECT_GT(reads, 0);
    Send(); // after the step: a new wake
    ASSERT_TRUE(PumpUntilSteps(2));
    EXPECT_EQ(wakes, 2);
}

TEST_F(LoopWakerTest, ASocketWaitingForRoomWakesWhenItCanWrite)
{
    waker.Watch({{fds_[0], false, true, false}});
    socket = {fds_[0], false, false, false}; // the step sends what was queued
    ASSERT_TRUE(PumpUntilSteps(1)) << "an empty socket pair has room";
    Settle();
    EXPECT_EQ(steps, 1);
}

TEST_F(LoopWakerTest, AStreamIsTakenOnceAFrameBeforeTheFrameIsFlushedAndWakesAgainOnceItStops)
{
    socket = {fds_[0], true, false, true};
    waker.Watch({socket});
    Send();
    ASSERT_TRUE(PumpUntilSteps(1));
    QObject window;
    qm::wm::RequestFrame(&window, [&] { trace.push_back("flush"); });

    Send();
    Send();
    Settle();
    EXPECT_EQ(wakes, 1) << "the stream waits for the frame";
    trace.clear();
    qm::wm::testing::RunFrameNow();
    EXPECT_EQ(trace, (std::vector<std::string>{"step", "flush"})) << "the frame shows what the step took";
    EXPECT_EQ(wakes, 1);

    // The stream stops: the next frame finds nothing and the socket watches again.
    trace.clear();
    qm::wm::testing::RunFrameNow();
    EXPECT_TRUE(trace.empty());
    Send();
    ASSERT_TRUE(PumpUntilSteps(3));
    EXPECT_EQ(wakes, 2);
}

TEST_F(LoopWakerTest, AWindowTheLeadAsksToFlushIsFlushedInTheSameFrame)
{
    QObject window;
    std::vector<std::string> order;
    qm::wm::RequestFrameLead(&window, [&] {
        order.push_back("lead");
        qm::wm::RequestFrame(&window, [&] { order.push_back("flush"); });
    });
    qm::wm::testing::RunFrameNow();
    EXPECT_EQ(order, (std::vector<std::string>{"lead", "flush"}));
}

} // namespace
