#include "core/Vcltimer.h"

#include <ctime>

#include "core/Clock.h"
#include "core/Kvttimer.h"

double VclNowSeconds()
{
    const int64_t ms = qm::NowMilliseconds();
    const time_t seconds = static_cast<time_t>(ms / 1000);
    struct tm tm;
    if (!localtime_r(&seconds, &tm))
        return 0.0;
    // Outside summer time the local time read as standard time is the moment
    // itself. The pollers ask many times a step, and building the time again
    // reads the zone file's status each time.
    if (tm.tm_isdst == 0)
        return static_cast<double>(seconds) + static_cast<int>(ms % 1000) * 0.001;
    return MakeTimeMs(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                      static_cast<int>(ms % 1000));
}

double MakeTimeMs(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    return static_cast<double>(MakeTime(year, month, day, hour, minute, second)) + millisecond * 0.001;
}

void TVclIntervalTimer::Init()
{
    interval = -1.0;
    due = 0.0;
}

void TVclIntervalTimer::Set(double seconds)
{
    interval = seconds;
}

void TVclIntervalTimer::Start(double seconds)
{
    Set(seconds);
    Arm();
}

void TVclIntervalTimer::Restart()
{
    Arm();
}

void TVclIntervalTimer::Expire()
{
    due = VclNowSeconds();
}

void TVclIntervalTimer::Arm()
{
    if (interval >= 0)
        due = VclNowSeconds() + interval;
}

bool TVclIntervalTimer::IsDue() const
{
    if (interval < 0)
        return false;
    const double now = VclNowSeconds();
    return now >= due || due - interval > now;
}

bool TVclIntervalTimer::CheckDue()
{
    if (!IsDue())
        return false;
    Arm();
    return true;
}
