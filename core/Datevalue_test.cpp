// A picker's date and time to local time_t and back.
#include "core/Datevalue.h"
#include "core/Kvttimer.h"

#include <gtest/gtest.h>

TEST(DateValue, MinutesDaysAndTheirParts)
{
    const TDateValue day{2026, 12, 16};
    EXPECT_EQ(DateTimeToUnixMinute(day, {14, 35, 59}), MakeTime(2026, 12, 16, 14, 35, 0))
        << "seconds dropped";
    EXPECT_EQ(DateToUnix(day), MakeDate(2026, 12, 16));
    const time_t t = MakeTime(2027, 2, 28, 23, 59, 7);
    EXPECT_EQ(UnixToDate(t), (TDateValue{2027, 2, 28}));
    EXPECT_EQ(UnixToTime(t), (TTimeValue{23, 59, 7}));
    // The round trip loses the seconds and nothing else: 23:59:07 is split in full, but joining
    // the parts again gives 23:59:00, which is 7 seconds before t.
    EXPECT_EQ(DateTimeToUnixTime(UnixToDate(t), UnixToTime(t)), t - 7);
}
