/*
 * Owns the currency rate list and divides two of its rates to get a conversion factor.
 */
#include "links/Ccyrate.h"

#include <strings.h>

std::unique_ptr<TCcyRateList> CcyRateList;

namespace {

constexpr int32_t kCcyRateCapacity = 100;

const TCcyRate* FindRate(const char* ccy)
{
    char key[4] = {};
    for (int i = 0; i < 4 && ccy[i] != 0; ++i)
        key[i] = ccy[i];
    return CcyRateList ? CcyRateList->FindRecord(key) : nullptr;
}

} // namespace

int InitCcyRates()
{
    CcyRateList = std::make_unique<TCcyRateList>(kCcyRateCapacity, 0);
    return 0;
}

void FreeCcyRates()
{
    CcyRateList.reset();
}

int GetCcyRate(const char* first, const char* second, double* rate, bool side)
{
    // Decided before the list is consulted, so equal codes convert even without one.
    if (strncasecmp(first, second, 4) == 0) {
        *rate = 1.0;
        return 0;
    }
    const TCcyRate* to = FindRate(second);
    if (to == nullptr)
        return -1;
    const double r2 = side ? to->Rate2 : to->Rate;
    // The negated test also refuses NaN, which r2 <= 0 would let through, and keeps zero out of
    // the division.
    if (!(r2 > 0))
        return -1;
    const TCcyRate* from = FindRate(first);
    if (from == nullptr)
        return -1;
    const double r1 = side ? from->Rate : from->Rate2;
    if (!(r1 > 0))
        return -1;
    *rate = r1 / r2;
    return 0;
}
