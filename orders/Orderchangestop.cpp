/*
 * Turns the typed level, limit and tolerance into one limit text: as scaled integers, level 1000
 * and tolerance 5 give 1005 for 'B' and 995 for any other side.
 */
#include "orders/Orderchangestop.h"

#include "links/Pricetext.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <climits>

std::string ChangeStopLimitText(const TChangeValues& values, char side, int32_t decimals, int32_t tick)
{
    const TOrderFieldValues& f = values.entry.fields;
    const bool levelIsPrice = IsPriceText(f.stopLevel.text, decimals);
    const bool limitIsPrice = IsPriceText(f.price.text, decimals);
    if (!levelIsPrice && !limitIsPrice)
        return {};
    const int64_t level = levelIsPrice ? PriceTextToInt(f.stopLevel.text, decimals) : 0;
    // Level text that is not a price also arrives here as 0, so the typed limit replaces it too.
    const int64_t base = level != 0 || !limitIsPrice ? level : PriceTextToInt(f.price.text, decimals);
    const int64_t tolerance = f.stopTol.enabled && IsPriceText(f.stopTol.text, decimals)
                                  ? PriceTextToInt(f.stopTol.text, decimals)
                                  : 0;
    const int64_t limit = side == 'B' ? base + tolerance : base - tolerance;
    // The sum is made in 64 bits and clamped before the cast, so extremes stop at the int32_t
    // bounds instead of wrapping.
    return FormatPrice(static_cast<int32_t>(std::clamp<int64_t>(limit, INT32_MIN, INT32_MAX)), decimals,
                       tick);
}
