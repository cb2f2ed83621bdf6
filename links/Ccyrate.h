// The currency rates the trade server pushes, one record per currency, and
// the conversion between two currencies that every account figure uses.
#pragma once

#include "core/Keylist.h"

#include <cstdint>
#include <memory>

// Both rates are against the system's common reference; 0 or less is missing.
struct TCcyRate {
    char Ccy[4];
    double Rate;  // tag 70
    double Rate2; // tag 736; the first rate when the push has none
};
static_assert(sizeof(TCcyRate) == 24);

using TCcyRateList = __TSingleKeyList<TCcyRate, 24, char, 4, 0, kKeyCompareTextNoCase | kKeyUnique, 1>;

// Null before InitCcyRates and after FreeCcyRates.
extern std::unique_ptr<TCcyRateList> CcyRateList;

int InitCcyRates();
void FreeCcyRates();
// The factor that turns an amount in `second` into one in `first`: 0 with
// the factor, -1 when a rate is missing. The side flag picks which of the
// two rates each currency gives (the second's, and the first's opposite).
int GetCcyRate(const char* first, const char* second, double* rate, bool side);
