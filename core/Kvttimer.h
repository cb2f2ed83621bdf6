// Local wall-clock time as time_t seconds, dates as yyyymmdd integers, their
// texts, and the whole-second interval timer that every polled module checks.
//
// Times of day are placed on a fixed base day (the local date of time_t
// 86400) so that they compare as plain numbers. A date integer is
// year * 10000 + month * 100 + day; a month integer has day 00; 0 is no date.
// A time that cannot be converted gives 0 values, and time 0 formats as "".
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

constexpr size_t kTimeTextSize = 20;     // "hh:mm:ss", "yyyy/mm/dd"
constexpr size_t kDateTimeTextSize = 40; // "yyyy/mm/dd hh:mm:ss"

time_t GetNow();
time_t Today();
time_t DateOf(time_t t);
time_t TimeOfDay(time_t t);
void SetBaseDay(struct tm* tm);
// When any of year, month or day is 0 the base day is used. Daylight saving
// is never applied.
time_t MakeTime(int year, int month, int day, int hour, int minute, int second);
time_t MakeDate(int year, int month, int day);
time_t MakeTimeOfDay(int hour, int minute, int second);

void SplitDateTime(time_t t, uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* hour, uint16_t* minute,
                   uint16_t* second);
void SplitDate(time_t t, uint16_t* year, uint16_t* month, uint16_t* day);
void SplitTime(time_t t, uint16_t* hour, uint16_t* minute, uint16_t* second);
int WeekDay(time_t t); // 0 Sunday .. 6 Saturday
time_t AddDays(time_t t, int16_t days);
int32_t DaysBetween(time_t a, time_t b);

// Each writes at most `size` bytes, always terminated, and returns the buffer.
char* FormatTime(time_t t, char* buffer, size_t size);
char* FormatDate(time_t t, char* buffer, size_t size);
char* FormatDateTime(time_t t, char* buffer, size_t size);
char* FormatDateTimeGmt(time_t t, char* buffer, size_t size);
char* FormatIntDate(int32_t date, char* buffer, size_t size);

int32_t DateToInt(time_t t);
int32_t MonthToInt(time_t t);
void IntToDateParts(int32_t date, uint16_t* year, uint16_t* month, uint16_t* day);
void IntToDatePartsSigned(int32_t date, int16_t* year, int16_t* month, int16_t* day);
time_t IntToDate(int32_t date);

// A whole-second timer tested by its owner's poll. Interval < 0 is off.
// Aligned timers fall due on multiples of the interval since the epoch (an
// aligned 60 s timer at every full minute). When the clock is set back by
// more than one interval the timer falls due at once instead of waiting for
// the old due time.
struct TIntervalTimer {
    int32_t interval = -1;
    time_t due = 0;
    uint8_t aligned = 0;

    void Init();
    void Set(int32_t seconds, bool alignTo);
    void Start(int32_t seconds, bool alignTo);
    void Restart(bool alignTo);
    void Expire();
    void Arm();
    // Whether the clock moved by an interval or more past either side of the
    // due time; owners that must not fire on a jump restart first.
    bool ClockJumped() const;
    bool IsDue() const;
    // IsDue, and when due re-arms from now: missed periods are not caught up.
    bool CheckDue();
};
