// Statistics and per-bar prices: range statistics of arrays and bar sets,
// the bar price formulas and their array forms, standard deviation and
// error, covariance, correlation and dispersion over a range and over a
// moving window, the moving regression line and linear scaling.
//
// Range routines take two indexes in either order, clip the upper one to the
// last value and (for arrays) raise the lower one to the array's first valid
// index. They allocate nothing.
#pragma once

#include "ta/Fmarray.h"

// Each result pointer may be null. With `skipZeros` set, zero values neither
// lower the minimum nor count towards the average (the first value of the
// range still seeds the minimum); every value is folded into the maximum.
int32_t fmArrayStats(const fmArray* array, double* minimum, double* maximum, double* average, double* sum,
                     int32_t a, int32_t b, int32_t skipZeros);
// The lowest non-zero and the highest of open, high, low and close over bars
// a .. b, both seeded with the close of bar a.
int32_t fmBarStats(const fmBars* bars, double* lowest, double* highest, int32_t a, int32_t b);
double fmAvgPrice(const fmBars* bars, int32_t i);
double fmTypicalPrice(const fmBars* bars, int32_t i);
double fmWeightedClose(const fmBars* bars, int32_t i);
// Inline: callers take it bar by bar over whole series.
inline double fmMedianPrice(const fmBars* bars, int32_t i)
{
    return bars && bars->date.data && i >= 0 && i < bars->size ? (bars->high.data[i] + bars->low.data[i]) / 2
                                                               : 0.0;
}
double fmTrueHigh(const fmBars* bars, int32_t i);
double fmTrueLow(const fmBars* bars, int32_t i);
double fmTrueRange(const fmBars* bars, int32_t i);
int32_t fmAvgPrices(const fmBars* bars, fmArray* out, int32_t start);
int32_t fmTypicalPrices(const fmBars* bars, fmArray* out, int32_t start);
int32_t fmWeightedCloses(const fmBars* bars, fmArray* out, int32_t start);
// `sample` set: divisor count - 1, else count.
double fmStdDev(const fmArray* array, int32_t sample, int32_t a, int32_t b);
// Standard error of the estimate of the least-squares line.
double fmStdErr(const fmArray* array, int32_t a, int32_t b);
double fmCovariance(const fmArray* x, const fmArray* y, int32_t a, int32_t b);
double fmCorCoef(const fmArray* x, const fmArray* y, int32_t sample, int32_t a, int32_t b);
double fmDispersion(const fmArray* array, int32_t a, int32_t b);
int32_t fmStdDevMv(const fmArray* in, fmArray* out, int32_t sample, int32_t n, int32_t start);
int32_t fmStdErrMv(const fmArray* in, fmArray* out, int32_t n, int32_t start);
int32_t fmCovarianceMv(const fmArray* x, const fmArray* y, fmArray* out, int32_t n, int32_t start);
int32_t fmCorCoefMv(const fmArray* x, const fmArray* y, fmArray* out, int32_t sample, int32_t n,
                    int32_t start);
// -1 when `last` is below the raised start + n.
int32_t fmRegressionLineMv(const fmArray* in, fmArray* slope, fmArray* intercept, int32_t n, int32_t start,
                           int32_t last);
int32_t fmRSquared(const fmArray* in, fmArray* out, int32_t n, int32_t start);
// Maps [old minimum, old maximum] onto [new minimum, new maximum] from the
// start on; both old bounds 0 take the input's own range. May run in place.
int32_t fmScaleArray(const fmArray* in, fmArray* out, double oldMin, double oldMax, double newMin,
                     double newMax, int32_t start, int32_t skipZeros);
