// A picker's date and time as the order windows hand them over, and their
// conversions to and from local time_t. Every window that turns a chosen
// day or time into an order field goes through these.
#pragma once

#include <cstdint>
#include <ctime>

struct TDateValue {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    bool operator==(const TDateValue&) const = default;
};
struct TTimeValue {
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    bool operator==(const TTimeValue&) const = default;
};

// The local time of the day's hour and minute, seconds 0.
time_t DateTimeToUnixMinute(TDateValue date, TTimeValue time);
// Local midnight of the day.
time_t DateToUnix(TDateValue date);
TDateValue UnixToDate(time_t t);
TTimeValue UnixToTime(time_t t);

// The names the system's other windows know them by.
inline time_t DateToUnixTime(TDateValue date)
{
    return DateToUnix(date);
}
inline time_t DateTimeToUnixTime(TDateValue date, TTimeValue time)
{
    return DateTimeToUnixMinute(date, time);
}
