// Moving averages of the library and the routines built directly on them:
// the Chande momentum oscillator, the least-squares line, the two array
// oscillators, the price oscillators, the fixed-coefficient MACD and BIAS.
//
// Arguments: input, output(s), periods, start. The start is first raised to
// the inputs' first valid index. fmSimpleMA, fmExpMA, fmWellesMA,
// fmWellesSum, fmT3Pass and fmBIAS may be called with the input as their own
// output; every other indicator refuses that with -1.
#pragma once

#include "ta/Fmarray.h"

// Average types of fmMovingAverage and the functions that take one.
constexpr int32_t fmMaExponential = 0;
constexpr int32_t fmMaLeastSquares = 1;
constexpr int32_t fmMaSimple = 2;
constexpr int32_t fmMaWeighted = 3;
constexpr int32_t fmMaWelles = 4;
constexpr int32_t fmMaTriangular = 5;
constexpr int32_t fmMaVariable = 6;
constexpr int32_t fmMaZeroLag = 7;

int32_t fmSimpleMA(const fmArray* in, fmArray* out, int32_t n, int32_t start);
int32_t fmExpMA(const fmArray* in, fmArray* out, double p, int32_t start);
int32_t fmWeightedMA(const fmArray* in, fmArray* out, int32_t n, int32_t start);
int32_t fmWellesMA(const fmArray* in, fmArray* out, int32_t n, int32_t start);
int32_t fmWellesSum(const fmArray* in, fmArray* out, int32_t n, int32_t start);
int32_t fmTriangularMA(const fmArray* in, fmArray* out, int32_t n, int32_t start);
// The least-squares line through the values between indexes a and b (either
// order) at positions 1 .. n; its value at position 0 is the intercept.
int32_t fmRegressionLine(const fmArray* array, double* slope, double* intercept, int32_t a, int32_t b);
// The least-squares line of each window, one position past it (a forecast,
// not the line's end point).
int32_t fmLstSqrMA(const fmArray* in, fmArray* out, int32_t n, int32_t start);
int32_t fmZeroLagExpMA(const fmArray* in, fmArray* out, double p, int32_t start);
int32_t fmVariableMA(const fmArray* in, fmArray* out, int32_t n, int32_t start);
int32_t fmCMO(const fmArray* in, fmArray* out, int32_t n, int32_t start);
int32_t fmVIDYA(const fmArray* in, fmArray* out, int32_t m, int32_t n, int32_t start);
int32_t fmTEMA(const fmArray* in, fmArray* out, double p, int32_t start);
int32_t fmT3Pass(const fmArray* in, fmArray* out, double p, double v, int32_t start);
int32_t fmT3(const fmArray* in, fmArray* out, double p, double v, int32_t passes, int32_t start);
int32_t fmVolAdjustedMA(const fmArray* in, const fmArray* volume, fmArray* out, int32_t n, int32_t start);
int32_t fmMovingAverage(const fmArray* in, fmArray* out, int32_t type, int32_t n, int32_t start);
double fmEMA(double previous, double value, double period);
double fmPeriodToExp(double period);
int32_t fmOscillator(const fmArray* a, const fmArray* b, fmArray* out, int32_t start);
int32_t fmOscillatorPct(const fmArray* a, const fmArray* b, fmArray* out, int32_t start);
int32_t fmPriceOscillator(const fmArray* in, fmArray* out, int32_t n1, int32_t n2, int32_t type,
                          int32_t start);
int32_t fmPriceOscillatorPct(const fmArray* in, fmArray* out, int32_t n1, int32_t n2, int32_t type,
                             int32_t start);
int32_t fmMACD(const fmArray* in, fmArray* macd, fmArray* signal, int32_t signalPeriod, int32_t start);
int32_t fmBIAS(const fmArray* in, fmArray* out, int32_t n, int32_t start);
