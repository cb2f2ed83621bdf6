/*
 * Converts the date and time structs to and from time_t by passing their fields on to the Kvttimer
 * functions, which do the calendar arithmetic.
 */
#include "core/Datevalue.h"

#include "core/Kvttimer.h"

time_t DateTimeToUnixMinute(TDateValue date, TTimeValue time)
{
    return MakeTime(date.year, date.month, date.day, time.hour, time.minute, 0);
}

time_t DateToUnix(TDateValue date)
{
    return MakeDate(date.year, date.month, date.day);
}

TDateValue UnixToDate(time_t t)
{
    TDateValue date;
    SplitDate(t, &date.year, &date.month, &date.day);
    return date;
}

TTimeValue UnixToTime(time_t t)
{
    TTimeValue time;
    SplitTime(t, &time.hour, &time.minute, &time.second);
    return time;
}
