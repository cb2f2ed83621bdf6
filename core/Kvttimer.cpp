/*
 * Converts between `time_t`, local calendar fields, dates held as numbers such as 20240315, and
 * text, and provides a polled interval timer. Splitting and formatting start from the local
 * broken-down time, while `MakeTime` is the one way back that the other builders use. A time of 0
 * stands for "no time" in the formatters and in the number conversions. The timer does nothing by
 * itself: its owner arms it and keeps calling `CheckDue`, which compares the current time with the
 * stored due time.
 */
#include "core/Kvttimer.h"

#include <cstdio>

#include "core/Clock.h"

namespace {

constexpr time_t kSecondsPerDay = 86400;
// A day after the epoch keeps times of day from going negative: at UTC+8, midnight of this base
// day is 57600, while midnight of 1 January 1970 would be -28800.
constexpr time_t kBaseDayTime = 86400; // the base day is the local date of this time

bool LocalTime(time_t t, struct tm* tm)
{
    return localtime_r(&t, tm) != nullptr;
}

// With a size of 0 the buffer is left untouched, as there is no room even for the terminator.
char* Empty(char* buffer, size_t size)
{
    if (size > 0)
        buffer[0] = 0;
    return buffer;
}

} // namespace

time_t GetNow()
{
    return static_cast<time_t>(qm::NowSeconds());
}

time_t Today()
{
    return DateOf(GetNow());
}

// Drops the time of day by splitting and rebuilding, which gives midnight in the zone's standard
// time; 0 when the time cannot be split.
time_t DateOf(time_t t)
{
    struct tm tm;
    if (!LocalTime(t, &tm))
        return 0;
    return MakeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// The result is a moment on the base day, not a count of seconds since midnight: in UTC, 09:30:00
// gives 86400 + 34200 = 120600.
time_t TimeOfDay(time_t t)
{
    struct tm tm;
    if (!LocalTime(t, &tm))
        return 0;
    return MakeTimeOfDay(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// Changes only the three date fields, and leaves them as they were if the base time cannot be
// split.
void SetBaseDay(struct tm* tm)
{
    struct tm base;
    if (!LocalTime(kBaseDayTime, &base))
        return;
    tm->tm_year = base.tm_year;
    tm->tm_mon = base.tm_mon;
    tm->tm_mday = base.tm_mday;
}

time_t MakeTime(int year, int month, int day, int hour, int minute, int second)
{
    struct tm tm = {};
    // A single zero part is enough to replace the whole date with the base day; `MakeTimeOfDay`
    // relies on this.
    if (year == 0 || month == 0 || day == 0) {
        SetBaseDay(&tm);
    } else {
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
    }
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Reading the fields as standard time keeps midnights whole multiples of 86400 s apart across
    // a daylight saving change, which `DaysBetween` divides by.
    tm.tm_isdst = 0;
    return mktime(&tm);
}

time_t MakeDate(int year, int month, int day)
{
    return MakeTime(year, month, day, 0, 0, 0);
}

time_t MakeTimeOfDay(int hour, int minute, int second)
{
    return MakeTime(0, 0, 0, hour, minute, second);
}

void SplitDateTime(time_t t, uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* hour, uint16_t* minute,
                   uint16_t* second)
{
    SplitDate(t, year, month, day);
    SplitTime(t, hour, minute, second);
}

// All three parts are 0 on failure, which no real date gives; `SplitTime` fails to 0:00:00, which
// looks like midnight.
void SplitDate(time_t t, uint16_t* year, uint16_t* month, uint16_t* day)
{
    struct tm tm;
    const bool ok = LocalTime(t, &tm);
    *year = ok ? static_cast<uint16_t>(tm.tm_year + 1900) : 0;
    *month = ok ? static_cast<uint16_t>(tm.tm_mon + 1) : 0;
    *day = ok ? static_cast<uint16_t>(tm.tm_mday) : 0;
}

void SplitTime(time_t t, uint16_t* hour, uint16_t* minute, uint16_t* second)
{
    struct tm tm;
    const bool ok = LocalTime(t, &tm);
    *hour = ok ? static_cast<uint16_t>(tm.tm_hour) : 0;
    *minute = ok ? static_cast<uint16_t>(tm.tm_min) : 0;
    *second = ok ? static_cast<uint16_t>(tm.tm_sec) : 0;
}

// Counts from Sunday as 0, and a failed conversion also gives 0.
int WeekDay(time_t t)
{
    struct tm tm;
    return LocalTime(t, &tm) ? tm.tm_wday : 0;
}

time_t AddDays(time_t t, int16_t days)
{
    return t + days * kSecondsPerDay;
}

// Counts calendar dates, not elapsed time: from 23:00 to 01:00 the next day is 1. Positive when
// `a` is the later one.
int32_t DaysBetween(time_t a, time_t b)
{
    return static_cast<int32_t>((DateOf(a) - DateOf(b)) / kSecondsPerDay);
}

char* FormatTime(time_t t, char* buffer, size_t size)
{
    struct tm tm;
    if (t == 0 || !LocalTime(t, &tm))
        return Empty(buffer, size);
    std::snprintf(buffer, size, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buffer;
}

char* FormatDate(time_t t, char* buffer, size_t size)
{
    struct tm tm;
    if (t == 0 || !LocalTime(t, &tm))
        return Empty(buffer, size);
    std::snprintf(buffer, size, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buffer;
}

namespace {

char* FormatBrokenDown(const struct tm& tm, char* buffer, size_t size)
{
    std::snprintf(buffer, size, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buffer;
}

} // namespace

char* FormatDateTime(time_t t, char* buffer, size_t size)
{
    struct tm tm;
    if (t == 0 || !LocalTime(t, &tm))
        return Empty(buffer, size);
    return FormatBrokenDown(tm, buffer, size);
}

// The only formatter here that shows UTC instead of local time.
char* FormatDateTimeGmt(time_t t, char* buffer, size_t size)
{
    struct tm tm;
    if (t == 0 || !gmtime_r(&t, &tm))
        return Empty(buffer, size);
    return FormatBrokenDown(tm, buffer, size);
}

// Unlike the formatters above, 0 is printed as "0000/00/00", not as an empty string.
char* FormatIntDate(int32_t date, char* buffer, size_t size)
{
    int16_t year, month, day;
    IntToDatePartsSigned(date, &year, &month, &day);
    std::snprintf(buffer, size, "%04d/%02d/%02d", year, month, day);
    return buffer;
}

int32_t DateToInt(time_t t)
{
    uint16_t year, month, day;
    if (t == 0)
        return 0;
    SplitDate(t, &year, &month, &day);
    return year * 10000 + month * 100 + day;
}

// Keeps the eight-digit form with day 00: 20240315 becomes 20240300.
int32_t MonthToInt(time_t t)
{
    const int32_t date = DateToInt(t);
    return date - date % 100;
}

void IntToDateParts(int32_t date, uint16_t* year, uint16_t* month, uint16_t* day)
{
    *year = static_cast<uint16_t>(date / 10000);
    *month = static_cast<uint16_t>(date / 100 % 100);
    *day = static_cast<uint16_t>(date % 100);
}

void IntToDatePartsSigned(int32_t date, int16_t* year, int16_t* month, int16_t* day)
{
    *year = static_cast<int16_t>(date / 10000);
    *month = static_cast<int16_t>(date / 100 % 100);
    *day = static_cast<int16_t>(date % 100);
}

// The number needs a nonzero year, month and day: a `MonthToInt` result such as 20240300 has day
// 0, so `MakeTime` would put it on the base day.
time_t IntToDate(int32_t date)
{
    if (date == 0)
        return 0;
    uint16_t year, month, day;
    IntToDateParts(date, &year, &month, &day);
    return MakeDate(year, month, day);
}

// ---------------------------------------------------------------- TIntervalTimer

void TIntervalTimer::Init()
{
    // A negative interval means switched off; arming and both checks then do nothing.
    interval = -1;
    due = 0;
    aligned = 0;
}

// Leaves `due` alone, so a new interval needs `Arm` before it counts from now.
void TIntervalTimer::Set(int32_t seconds, bool alignTo)
{
    interval = seconds;
    aligned = alignTo ? 1 : 0;
}

void TIntervalTimer::Start(int32_t seconds, bool alignTo)
{
    Set(seconds, alignTo);
    Arm();
}

void TIntervalTimer::Restart(bool alignTo)
{
    aligned = alignTo ? 1 : 0;
    Arm();
}

// Makes the next check fire, unless the timer is switched off.
void TIntervalTimer::Expire()
{
    due = GetNow();
}

void TIntervalTimer::Arm()
{
    if (interval < 0)
        return;
    const time_t now = GetNow();
    // An interval of 0 has no next multiple: it runs as a plain timer.
    if (aligned && interval > 0) {
        // Multiples are counted from the epoch in UTC. With interval 60 and now 125 the offset is
        // 5 and the timer is due at 180; at exactly 120 it is also 180, never at once.
        time_t offset = now % interval;
        // The remainder of a negative time is negative: -10 with interval 60 gives -10, corrected
        // to 50, so due is 0.
        if (offset < 0)
            offset += interval;
        due = now + interval - offset;
    } else {
        due = now + interval;
    }
}

bool TIntervalTimer::ClockJumped() const
{
    if (interval < 0)
        return false;
    const time_t now = GetNow();
    // With interval 60 and due 180, times from 120 to 239 are normal. With interval 0 this is
    // always true.
    return now < due - interval || now >= due + interval;
}

bool TIntervalTimer::IsDue() const
{
    if (interval < 0)
        return false;
    const time_t now = GetNow();
    // The second test covers a clock set back: with due 180 and interval 60, a time of 100 fires
    // now instead of waiting out the lost time.
    return now >= due || now < due - interval;
}

bool TIntervalTimer::CheckDue()
{
    if (!IsDue())
        return false;
    // Arms from the current time, so missed periods fire once: due 180, interval 60, checked at
    // 400, gives 460, or 420 when aligned.
    Arm();
    return true;
}
