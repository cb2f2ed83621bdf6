// The daily trading periods a spread pair or order may trade in, as the
// trading-time window takes them: up to four (open, close) pairs of
// time-of-day values (0 = not set). A period whose close comes before its
// open runs over midnight. GUI thread.
#pragma once

#include <cstdint>

using TArbPeriods = int32_t[4][2];

// The length of a period in seconds: a whole day when open equals close.
int32_t PeriodSeconds(int32_t open, int32_t close);
// Period b does not overlap the earlier period a (a period enclosing a
// counts as apart).
bool PeriodsApart(const int32_t (&a)[2], const int32_t (&b)[2]);
// The first `count` periods are valid: each apart from every earlier one,
// and together no longer than a day. One period (or none) is always valid.
bool CheckPeriods(int32_t count, const TArbPeriods& periods);
// The number of the highest period with both times set (0 when none).
int32_t SetPeriodCount(const TArbPeriods& periods);

// The trading-time window's result: the periods of its last successful
// OK, also written when the pair edit box shows a pair; zero at start.
void GetCtpTradingPeriods(TArbPeriods& periods);
void SetCtpTradingPeriods(const TArbPeriods& periods);
// The first period has both times.
bool CtpTradingPeriodsSet();
