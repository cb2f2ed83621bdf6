// The trading periods a user may set: their lengths, their overlaps and the
// whole-input check of the trading-time window.
#include <gtest/gtest.h>

#include "core/Kvttimer.h"
#include "ctp/Ctptratime.h"

namespace {

// The case times go through MakeTimeOfDay; the length test below counts their differences in
// seconds.
int32_t At(int h, int m)
{
    return static_cast<int32_t>(MakeTimeOfDay(h, m, 0));
}

// Touching ends count as an overlap, hence the refusal at 11:30. Two whole days pass the overlap
// check, as 12:00 is not 10:00, and fail on their sum of 172800 seconds; a whole day with one more
// hour fails at 90000.
TEST(CtpTradingPeriods, ValidityOfTypedPeriods)
{
    struct Case {
        const char* name;
        int32_t count;
        TArbPeriods periods;
        bool valid;
    } cases[] = {
        {"morning and afternoon", 2, {{At(9, 0), At(11, 30)}, {At(13, 30), At(15, 0)}}, true},
        {"second starts at the first's close", 2, {{At(9, 0), At(11, 30)}, {At(11, 30), At(13, 0)}}, false},
        {"one night period alone", 1, {{At(21, 0), At(2, 30)}}, true},
        {"inside a night period", 2, {{At(21, 0), At(2, 30)}, {At(1, 0), At(3, 0)}}, false},
        {"beside a night period", 2, {{At(21, 0), At(2, 30)}, {At(9, 0), At(15, 0)}}, true},
        {"two whole days", 2, {{At(10, 0), At(10, 0)}, {At(12, 0), At(12, 0)}}, false},
        {"second encloses the first", 2, {{At(10, 0), At(11, 0)}, {At(9, 0), At(12, 0)}}, true},
        {"no count chosen", 0, {}, true},
        {"a whole day and one more hour", 2, {{At(10, 0), At(10, 0)}, {At(12, 0), At(13, 0)}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckPeriods(c.count, c.periods), c.valid) << c.name;
}

// A plain close minus open would give -66600 for the night period instead of 19800.
TEST(CtpTradingPeriods, ANightPeriodLastsItsTrueLength)
{
    EXPECT_EQ(PeriodSeconds(At(21, 0), At(2, 30)), 5 * 3600 + 1800);
    EXPECT_EQ(PeriodSeconds(At(9, 0), At(9, 0)), 86400);
    EXPECT_EQ(PeriodSeconds(At(9, 0), At(11, 30)), 9000);
}

// Only the third row is filled at first, yet the count is 3; a row with one time missing does not
// raise it.
TEST(CtpTradingPeriods, TheHighestSetPeriodGivesTheCount)
{
    TArbPeriods periods = {};
    EXPECT_EQ(SetPeriodCount(periods), 0);
    periods[2][0] = At(13, 0);
    periods[2][1] = At(14, 0);
    EXPECT_EQ(SetPeriodCount(periods), 3);
    periods[3][0] = At(15, 0); // without its close
    EXPECT_EQ(SetPeriodCount(periods), 3);
}

} // namespace
