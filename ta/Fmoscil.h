// Oscillators and momentum: relative strength and momentum, the stochastics,
// Williams %R (0 at the high .. 100 at the low), rate of change, commodity
// channel index, detrended price oscillator, range indicator, Klinger,
// line oscillator, Qstick, stochastic momentum index, ultimate oscillator,
// relative volatility and TRIX.
#pragma once

#include "ta/Fmarray.h"

int32_t fmRMI(const fmArray* in, fmArray* out, int32_t n, int32_t m, int32_t start);
int32_t fmRSI(const fmArray* in, fmArray* out, int32_t n, int32_t start);
int32_t fmStochastic(const fmArray* in, fmArray* out, int32_t n, int32_t start);
// %K from the bars' open, high, low and close (the lowest ignores zero
// prices), smoothed in place with `type` (fmMovingAverage) when that type
// can run in place; %D its average of the same type.
int32_t fmStochasticOscillator(const fmBars* bars, fmArray* k, fmArray* d, int32_t type, int32_t kPeriod,
                               int32_t kSmoothing, int32_t dPeriod, int32_t start);
int32_t fmStochRSI(const fmArray* in, fmArray* out, int32_t n, int32_t start);
int32_t fmWilliamsR(const fmBars* bars, fmArray* out, int32_t n, int32_t start);
// factor 0: the plain difference x[i] - x[i - m].
int32_t fmRateOfChange(const fmArray* in, fmArray* out, double factor, int32_t m, int32_t start);
int32_t fmCCI(const fmBars* bars, fmArray* out, int32_t n, int32_t start);
// out[j] = x[j] minus the simple average of the n values ending at j + n/2 + 1;
// the output is that many values shorter than the input.
int32_t fmDPO(const fmArray* in, fmArray* out, int32_t n, int32_t start);
int32_t fmRangeIndicator(const fmBars* bars, fmArray* out, int32_t n, int32_t p, int32_t start);
int32_t fmKO(const fmBars* bars, fmArray* oscillator, fmArray* signal, int32_t signalPeriod, int32_t start);
int32_t fmLineOsc(const fmArray* a, const fmArray* b, fmArray* out, int32_t n, int32_t start);
int32_t fmQstick(const fmBars* bars, fmArray* out, int32_t n, int32_t start);
int32_t fmSMI(const fmBars* bars, fmArray* index, fmArray* signal, int32_t n, int32_t p1, int32_t p2,
              int32_t signalPeriod, int32_t start);
// Between 0 and 1 (no factor 100).
int32_t fmUltimateOsc(const fmBars* bars, fmArray* out, int32_t n1, int32_t n2, int32_t n3, int32_t start);
int32_t fmRVIoriginal(const fmArray* in, fmArray* out, int32_t n, int32_t start);
int32_t fmRVI(const fmBars* bars, fmArray* out, int32_t n, int32_t start);
int32_t fmTRIX(const fmArray* in, fmArray* out, int32_t n, int32_t start);
