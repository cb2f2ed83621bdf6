/*
 * Checks date arithmetic, time texts and two poll-driven interval timers against a fake clock, so
 * no test waits for real time. The fixture fixes the zone and installs the clock; a test then
 * places the clock, starts a timer, moves the clock and polls. Expected seconds are worked out for
 * UTC+8, so they hold only while that zone is set. The timer tests probe both sides of the due
 * time, since a clock set back must fire a timer just as a late poll does.
 */
#include "core/Kvttimer.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "core/Clock.h"
#include "core/Vcltimer.h"
#include "tests/support/Programstate.h"

namespace {

// Hong Kong time: UTC+8 with no daylight saving, the zone the terminal runs in.
class HongKongTime : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        // tzset makes the C library read TZ again. Without it a conversion such as localtime_r may
        // keep the zone used before.
        setenv("TZ", "Asia/Hong_Kong", 1);
        tzset();
    }
    // 2026-01-05 (a Monday) at the given local time.
    static time_t At(int hour, int minute, int second) { return MakeTime(2026, 1, 5, hour, minute, second); }

    // Declared before the scoped clock, which is built from it: members are destroyed in reverse
    // order, so the fake clock outlives its user.
    qm::FakeClock clock;
    qm::ScopedClock scoped{clock};
};

using TimeHelpers = HongKongTime;

TEST_F(TimeHelpers, DatesAndTimesOfDay)
{
    EXPECT_EQ(At(0, 0, 0), 1767542400);       // 2026-01-04 16:00 UTC
    // Second 86400 is 08:00 local on 1970-01-02, so that day's midnight is 86400 - 8 * 3600 =
    // 57600.
    EXPECT_EQ(MakeTimeOfDay(0, 0, 0), 57600); // the base day starts at 1970-01-02 00:00 local
    // Day 0 discards the given year and month as well: 09:30 lands on the base day, not in January
    // 2026.
    EXPECT_EQ(MakeTime(2026, 1, 0, 9, 30, 0), 57600 + 9 * 3600 + 30 * 60);
    EXPECT_EQ(TimeOfDay(At(9, 30, 15)), MakeTimeOfDay(9, 30, 15));
    EXPECT_EQ(DateOf(At(23, 59, 59)), At(0, 0, 0));
    clock.SetSeconds(At(15, 0, 0));
    EXPECT_EQ(GetNow(), At(15, 0, 0));
    EXPECT_EQ(Today(), At(0, 0, 0));
    EXPECT_EQ(WeekDay(At(12, 0, 0)), 1);
    EXPECT_EQ(AddDays(At(0, 0, 0), -5), MakeDate(2025, 12, 31));
    // Calendar days are counted, not elapsed time: two minutes across midnight make one day,
    // negative because the first date is the earlier.
    EXPECT_EQ(DaysBetween(MakeTime(2026, 1, 4, 23, 59, 0), At(0, 1, 0)), -1);
}

TEST_F(TimeHelpers, DateIntegers)
{
    EXPECT_EQ(DateToInt(At(10, 0, 0)), 20260105);
    EXPECT_EQ(MonthToInt(At(10, 0, 0)), 20260100);
    EXPECT_EQ(DateToInt(0), 0);
    EXPECT_EQ(IntToDate(20260105), At(0, 0, 0));
    EXPECT_EQ(IntToDate(0), 0);
    int16_t year, month, day;
    // The sign goes to every part, as division truncating toward zero gives: -20260105 leaves
    // -2026, then -105 splits into -1 and -5.
    IntToDatePartsSigned(-20260105, &year, &month, &day);
    EXPECT_EQ(year, -2026);
    EXPECT_EQ(month, -1);
    EXPECT_EQ(day, -5);
}

TEST_F(TimeHelpers, Texts)
{
    char text[kDateTimeTextSize];
    EXPECT_EQ(std::string(FormatTime(At(9, 5, 7), text, sizeof text)), "09:05:07");
    EXPECT_EQ(std::string(FormatDate(At(9, 5, 7), text, sizeof text)), "2026/01/05");
    EXPECT_EQ(std::string(FormatDateTime(At(9, 5, 7), text, sizeof text)), "2026/01/05 09:05:07");
    EXPECT_EQ(std::string(FormatDateTimeGmt(At(9, 5, 7), text, sizeof text)), "2026/01/05 01:05:07");
    EXPECT_EQ(std::string(FormatIntDate(20260105, text, sizeof text)), "2026/01/05");
    for (auto format : {FormatTime, FormatDate, FormatDateTime, FormatDateTimeGmt})
        EXPECT_EQ(std::string(format(0, text, sizeof text)), "");
    char small[6];
    // Six bytes hold five characters and the terminator, so the text is cut after the first slash.
    EXPECT_EQ(std::string(FormatDate(At(9, 5, 7), small, sizeof small)), "2026/");
}

TEST_F(TimeHelpers, UnconvertibleTimeGivesZeros)
{
    // 2^62 seconds is over a hundred billion years, more than the int year of struct tm can hold,
    // so the conversion fails.
    const time_t huge = static_cast<time_t>(1) << 62;
    // Starting from 1 shows that the zeros are written by the call and not left over.
    uint16_t y = 1, mo = 1, d = 1, h = 1, mi = 1, s = 1;
    SplitDateTime(huge, &y, &mo, &d, &h, &mi, &s);
    EXPECT_EQ(y + mo + d + h + mi + s, 0);
    EXPECT_EQ(DateOf(huge), 0);
    EXPECT_EQ(WeekDay(huge), 0);
}

class IntervalTimer : public HongKongTime {};

TEST_F(IntervalTimer, OffTimerNeverFallsDueNorJumps)
{
    TIntervalTimer timer;
    timer.Init();
    timer.Arm();
    clock.AdvanceSeconds(-100000);
    EXPECT_FALSE(timer.IsDue());
    EXPECT_FALSE(timer.ClockJumped());
    EXPECT_FALSE(timer.CheckDue());
}

TEST_F(IntervalTimer, AlignedTimerFallsDueOnTheNextMultiple)
{
    struct Case {
        time_t start, due;
    };
    // The second start lies exactly on a multiple, and the timer must wait a full minute rather
    // than fall due at once.
    const Case cases[] = {{At(10, 0, 30), At(10, 1, 0)}, {At(10, 1, 0), At(10, 2, 0)}};
    for (const Case& c : cases) {
        clock.SetSeconds(c.start);
        TIntervalTimer timer;
        timer.Start(60, true);
        EXPECT_EQ(timer.due, c.due);
        clock.SetSeconds(c.due - 1);
        EXPECT_FALSE(timer.CheckDue());
        clock.SetSeconds(c.due);
        EXPECT_TRUE(timer.CheckDue());
        EXPECT_EQ(timer.due, c.due + 60);
    }
}

TEST_F(IntervalTimer, CheckDueRearmsFromNowWithoutCatchingUp)
{
    const time_t t = At(10, 0, 0);
    clock.SetSeconds(t);
    TIntervalTimer timer;
    timer.Start(30, false);
    EXPECT_EQ(timer.due, t + 30);
    // The poll comes 15 s late. Re-arming from now gives 45 + 30 = 75; counting from the old due
    // time would give 60.
    clock.SetSeconds(t + 45);
    EXPECT_TRUE(timer.CheckDue());
    EXPECT_EQ(timer.due, t + 75);
    EXPECT_FALSE(timer.CheckDue());
}

TEST_F(IntervalTimer, ClockSetBackFiresAtOnce)
{
    const time_t t = At(10, 0, 0);
    clock.SetSeconds(t);
    TIntervalTimer timer;
    timer.Start(30, false);  // due t+30
    clock.SetSeconds(t - 1); // back by less than an interval below due - interval
    EXPECT_TRUE(timer.IsDue());
    EXPECT_TRUE(timer.ClockJumped());
    clock.SetSeconds(t); // exactly due - interval: neither
    EXPECT_FALSE(timer.IsDue());
    EXPECT_FALSE(timer.ClockJumped());
    clock.SetSeconds(t - 60); // back by two intervals
    EXPECT_TRUE(timer.IsDue());
}

TEST_F(IntervalTimer, ClockJumpedForward)
{
    const time_t t = At(10, 0, 0);
    clock.SetSeconds(t);
    TIntervalTimer timer;
    timer.Start(30, false);
    // Due is t + 30, so one interval past it is t + 60. That second already counts as a jump,
    // while on the early side exactly due - interval does not.
    clock.SetSeconds(t + 59);
    EXPECT_FALSE(timer.ClockJumped());
    clock.SetSeconds(t + 60);
    EXPECT_TRUE(timer.ClockJumped());
    timer.Restart(false);
    EXPECT_FALSE(timer.ClockJumped());
    EXPECT_EQ(timer.due, t + 90);
}

TEST_F(IntervalTimer, ExpireMakesTheNextCheckFire)
{
    clock.SetSeconds(At(10, 0, 0));
    TIntervalTimer timer;
    timer.Start(300, false);
    EXPECT_FALSE(timer.IsDue());
    timer.Expire();
    EXPECT_TRUE(timer.CheckDue());
}

TEST_F(IntervalTimer, AlignedZeroIntervalRunsAsPlainTimer)
{
    clock.SetSeconds(At(10, 0, 0));
    TIntervalTimer timer;
    // Zero has no multiples to align to, so the timer must fall due at the current second without
    // dividing by the interval.
    timer.Start(0, true);
    EXPECT_EQ(timer.due, At(10, 0, 0));
    EXPECT_TRUE(timer.CheckDue());
}

class VclTimer : public HongKongTime {};

TEST_F(VclTimer, NowCarriesMilliseconds)
{
    clock.SetMilliseconds(static_cast<int64_t>(At(9, 30, 0)) * 1000 + 250);
    EXPECT_DOUBLE_EQ(VclNowSeconds(), At(9, 30, 0) + 0.25);
    EXPECT_DOUBLE_EQ(MakeTimeMs(2026, 1, 5, 9, 30, 0, 500), At(9, 30, 0) + 0.5);
}

// Now is the local wall-clock time read as standard time, in and out of
// summer time, whatever way it is worked out.
TEST_F(VclTimer, NowIsTheLocalTimeReadAsStandardTime)
{
    struct Case {
        const char* zone;
        int64_t utcMilliseconds;
    };
    const Case cases[] = {
        {"Asia/Hong_Kong", 1767576600250},   // 2026-01-05 01:30:00.250 UTC
        {"Europe/London", 1767576600250},    // winter: standard time
        {"Europe/London", 1783215000500},    // 2026-07-05: summer time
        {"America/New_York", 1783215000999}, // summer time, west of UTC
        {"Europe/London", 1792888200000},    // 2026-10-25 01:30 local, in summer time
        {"Europe/London", 1792891800000},    // 01:30 local again, an hour later
    };
    // The expected value is built from the local calendar fields, not from the UTC seconds. The
    // last two cases are an hour apart in UTC but share the local time 01:30, so both must give
    // the same number.
    for (const Case& c : cases) {
        setenv("TZ", c.zone, 1);
        tzset();
        clock.SetMilliseconds(c.utcMilliseconds);
        const time_t seconds = static_cast<time_t>(c.utcMilliseconds / 1000);
        struct tm local {};
        ASSERT_NE(localtime_r(&seconds, &local), nullptr) << c.zone;
        EXPECT_DOUBLE_EQ(VclNowSeconds(),
                         MakeTimeMs(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                    local.tm_min, local.tm_sec, int(c.utcMilliseconds % 1000)))
            << c.zone << " at " << c.utcMilliseconds;
    }
}

TEST_F(VclTimer, FallsDueAfterItsFractionalInterval)
{
    clock.SetSeconds(At(9, 30, 0));
    TVclIntervalTimer timer;
    timer.Start(0.5);
    clock.AdvanceMilliseconds(499);
    EXPECT_FALSE(timer.CheckDue());
    clock.AdvanceMilliseconds(1);
    EXPECT_TRUE(timer.CheckDue());
    EXPECT_FALSE(timer.IsDue());
    // The clock now reads 09:29:58.5. The timer was re-armed at 09:30:00.5 for 09:30:01, so this
    // is 2 s before its start and it fires.
    clock.AdvanceMilliseconds(-2000); // clock went back beyond an interval
    EXPECT_TRUE(timer.IsDue());
}

TEST_F(VclTimer, OffTimerAndExpire)
{
    clock.SetSeconds(At(9, 30, 0));
    TVclIntervalTimer timer;
    timer.Init();
    timer.Arm();
    clock.AdvanceSeconds(-1000);
    EXPECT_FALSE(timer.IsDue());
    timer.Set(10.0);
    // Arms from the clock as set back, 09:13:20, so the 10 s timer is due at 09:13:30 and is not
    // taken for a jump.
    timer.Restart();
    EXPECT_FALSE(timer.IsDue());
    timer.Expire();
    EXPECT_TRUE(timer.IsDue());
}

} // namespace
