// Bands, volatility and volume: Bollinger bands (around the average typical
// price, sample deviation), projection and standard-error bands, Chaikin
// volatility, on-balance volume and its range sums, the volume-weighted
// average price, accumulation/distribution, running sums, money flow index,
// price-volume rank and trend and Williams accumulation/distribution. The
// bar-set functions use the start unchanged.
#pragma once

#include "ta/Fmarray.h"

int32_t fmBollinger(const fmBars* bars, fmArray* upper, fmArray* middle, fmArray* lower, double width,
                    int32_t n, int32_t start);
int32_t fmBollingerWidth(const fmBars* bars, fmArray* out, double width, int32_t n, int32_t start);
int32_t fmProjectionBands(const fmBars* bars, fmArray* upper, fmArray* lower, int32_t n, int32_t start);
int32_t fmProjectionBandwidth(const fmBars* bars, fmArray* out, int32_t n, int32_t start);
int32_t fmStdErrBands(const fmArray* in, fmArray* upper, fmArray* middle, fmArray* lower, double width,
                      int32_t n, int32_t start);
int32_t fmChaikinVolatility(const fmBars* bars, fmArray* out, int32_t n, int32_t start);
int32_t fmOBV(const fmBars* bars, fmArray* out, int32_t start);
double fmOBVol(const fmBars* bars, int32_t from, int32_t to);
double fmOBOi(const fmBars* bars, int32_t from, int32_t to);
// Cumulative from the start without reset; the running volume drops the
// fractions of each bar's volume.
int32_t fmVWAP(const fmBars* bars, fmArray* out, int32_t start);
int32_t fmAccumDist(const fmBars* bars, fmArray* out, int32_t start);
int32_t fmAccumulate(const fmArray* in, fmArray* out, int32_t start);
int32_t fmMoneyFlowIndex(const fmBars* bars, fmArray* out, int32_t n, int32_t start);
int32_t fmPVrank(const fmBars* bars, fmArray* out, int32_t start);
int32_t fmPVT(const fmBars* bars, fmArray* out, int32_t start);
int32_t fmWilliamsAD(const fmBars* bars, fmArray* out, int32_t start);
