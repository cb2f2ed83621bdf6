// The option analytics cache: keeps the prices in the option records in step
// with their products and underlyings, and computes on demand, once per
// change, the implied volatilities, break-even, gearing, theoretical price
// and Greeks the windows show. The formulas are the guarded option functions;
// kNoOptionValue (99999999.99) marks a figure that cannot be computed.
#pragma once

#include <cstdint>

#include "links/Pricedata.h"
#include "pricing/Vqoption.h"

// Copies the products' best prices into their option records and the
// underlyings' prices into the options on them, flags what changed, and
// turns the flags into dirty marks on the figures they feed. Only changed
// products and option records, unless `all`.
void UpdateOptionUnderlyingPrices(bool all);
// The poll step: the changed records, once the product data is complete.
void RecomputeOptionUnderlyingsIfDirty();

// (expiry - today's local midnight + 1 day) in years of 365 days.
double YearsToExpiry(int32_t expiry);
uint8_t CallPutIndex(char callPut);   // 'C' 1, 'P' 0, else 2
uint8_t OptionStyleIndex(char style); // 'E' 2, 'A' 1, else 0

// Each answers the cached figure while it is not dirty and `force` is off;
// otherwise computes it, keeps it in the record and writes the record back.
// The rates go to the formulas unchanged (the price windows pass 0 and 0).
double GetOptionBreakEven(TOptionData& option, bool force);
double GetOptionGearing(TOptionData& option, bool force);
double GetOptionBidVolatility(TOptionData& option, bool force, double rate1, double rate2);
double GetOptionAskVolatility(TOptionData& option, bool force, double rate1, double rate2);
// From the bid and ask volatilities; no cache of its own.
double GetOptionMidVolatility(TOptionData& option, bool force, double rate1, double rate2);
double GetOptionDelta(TOptionData& option, bool force, double rate1, double rate2);
double GetOptionGamma(TOptionData& option, bool force, double rate1, double rate2);
double GetOptionTheta(TOptionData& option, bool force, double rate1, double rate2);
double GetOptionVega(TOptionData& option, bool force, double rate1, double rate2);
double GetOptionTheoPrice(TOptionData& option, bool force, double rate1, double rate2);
// The model's figures at the mid volatility. Whichever of them is dirty (all
// five when forced) comes from one pass of the model, so a caller that
// shows several asks for them together here.
struct TOptionGreeks {
    double delta, gamma, vega, theta, theoPrice;
};
TOptionGreeks GetOptionGreeks(TOptionData& option, bool force, double rate1, double rate2);
// The theoretical price scaled to the option's decimals; 0 for no value.
int32_t GetOptionTheoPriceInt(TOptionData& option, bool force, double rate1, double rate2);
