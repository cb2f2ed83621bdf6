/*
 * Measures and checks trading periods and keeps the chosen ones in the futures spread store.
 * CheckPeriods needs both of its tests: PeriodsApart looks only at the two ends of the later
 * period, and the sum of PeriodSeconds turns down sets that pass it but exceed a day. The store
 * may be absent; reading then gives zeros and writing does nothing.
 */
#include "ctp/Ctptratime.h"

#include <cstring>

#include "ctp/Ctparb.h"

namespace {

constexpr int32_t kSecondsPerDay = 86400;

bool Within(int32_t value, int32_t from, int32_t to)
{
    return from <= value && value <= to;
}

bool StrictlyBetween(int32_t value, int32_t from, int32_t to)
{
    return from < value && value < to;
}

} // namespace

int32_t PeriodSeconds(int32_t open, int32_t close)
{
    if (open == close)
        return kSecondsPerDay;
    if (open < close)
        return close - open;
    // Over midnight: 75600 to 9000 gives 86400 - 75600 + 9000 = 19800.
    return kSecondsPerDay - open + close;
}

bool PeriodsApart(const int32_t (&a)[2], const int32_t (&b)[2])
{
    const int32_t open = a[0];
    const int32_t close = a[1];
    if (open <= close)
        return !Within(b[0], open, close) && !Within(b[1], open, close);
    // A period over midnight leaves free only the time from its close to its open, so both ends of
    // b must lie strictly inside that gap.
    return StrictlyBetween(b[0], close, open) && StrictlyBetween(b[1], close, open);
}

bool CheckPeriods(int32_t count, const TArbPeriods& periods)
{
    if (count <= 1)
        return true;
    int64_t total = 0;
    for (int32_t i = 0; i < count && i < 4; ++i) {
        for (int32_t j = 0; j < i; ++j)
            if (!PeriodsApart(periods[j], periods[i]))
                return false;
        total += PeriodSeconds(periods[i][0], periods[i][1]);
    }
    return total <= kSecondsPerDay;
}

int32_t SetPeriodCount(const TArbPeriods& periods)
{
    int32_t count = 0;
    // The highest set row decides, so gaps are counted in: row 2 alone gives 3.
    for (int32_t k = 0; k < 4; ++k)
        if (periods[k][0] > 0 && periods[k][1] > 0)
            count = k + 1;
    return count;
}

void GetCtpTradingPeriods(TArbPeriods& periods)
{
    const TCtpArbStore* store = CtpArbData();
    if (store)
        std::memcpy(periods, store->TradingPeriods, sizeof periods);
    else
        std::memset(periods, 0, sizeof periods);
}

void SetCtpTradingPeriods(const TArbPeriods& periods)
{
    if (TCtpArbStore* store = CtpArbData())
        std::memcpy(store->TradingPeriods, periods, sizeof store->TradingPeriods);
}

bool CtpTradingPeriodsSet()
{
    TArbPeriods periods;
    GetCtpTradingPeriods(periods);
    return periods[0][0] != 0 && periods[0][1] != 0;
}
