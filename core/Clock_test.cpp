/*
 * Checks that the fake clock's two readings agree and that a scoped clock gives way to the system
 * clock again.
 */
#include "core/Clock.h"

#include <chrono>

#include <gtest/gtest.h>

namespace {

int64_t SystemSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

TEST(Clock, FakeClockKeepsSecondsAndMillisecondsInStep)
{
    qm::FakeClock clock(1000);
    // 1000 s plus 1999 ms is 1001999 ms, cut to 1001 s; two seconds less is 999999 ms, so 999 s.
    clock.AdvanceMilliseconds(1999);
    EXPECT_EQ(clock.Seconds(), 1001);
    EXPECT_EQ(clock.Milliseconds(), 1001999);
    clock.AdvanceSeconds(-2);
    EXPECT_EQ(clock.Seconds(), 999);
}

TEST(Clock, ScopedClockInstallsAndRestores)
{
    {
        qm::FakeClock clock(1234);
        // Declared after `clock`, so it is destroyed first and the source never dangles.
        qm::ScopedClock scoped(clock);
        EXPECT_EQ(qm::NowSeconds(), 1234);
        clock.AdvanceMilliseconds(500);
        EXPECT_EQ(qm::NowMilliseconds(), 1234500);
    }
    EXPECT_NEAR(static_cast<double>(qm::NowSeconds()), static_cast<double>(SystemSeconds()), 2.0);
}

} // namespace
