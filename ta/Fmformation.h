// Fibonacci levels, two-bar formations with their named fill, turning points
// and the spread of two bar sets aligned by date.
#pragma once

#include "ta/Fmarray.h"

int32_t fmFibonacciProject(double a, double b, double* level1, double* level2, double* level3);
int32_t fmFibonacciRetrace(double a, double b, double* level1, double* level2, double* level3);
// Two-bar formations at bar i (0 at bar 0): +1, -1 or 0, or 1 / 0 for the
// one-sided ones.
int32_t fmCPR(const fmBars* bars, int32_t i);
int32_t fmGap(const fmBars* bars, int32_t i);
int32_t fmGapDown(const fmBars* bars, int32_t i);
int32_t fmGapUp(const fmBars* bars, int32_t i);
int32_t fmIslandReversal(const fmBars* bars, int32_t i);
int32_t fmInsideBar(const fmBars* bars, int32_t i);
int32_t fmKeyReversal(const fmBars* bars, int32_t i);
int32_t fmOutsideBar(const fmBars* bars, int32_t i);
// Runs the formation named `name` (its function name, any case) over bars
// first .. last; returns the number of bars with a non-zero result, or -1.
int32_t fmFormationFill(const fmBars* bars, fmArray* out, const char* name, int32_t first, int32_t last);
int32_t fmTurn(const fmArray* in, int32_t i);
int32_t fmTurnFill(const fmArray* in, fmArray* out, int32_t start, int32_t last);
// first weight * close1 - second weight * close2 on the dates both sets
// share from `from` on; -9 when they share none.
int32_t fmSpread(const fmBars* first, const fmBars* second, fmArray* out, double firstWeight,
                 double secondWeight, double from);
