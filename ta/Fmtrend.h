// Directional movement and trend: true range, directional indicators and
// index, average directional index and its rating, average true range,
// commodity selection index, parabolic stop-and-reverse, swing index,
// volatility system, vertical horizontal filter and random walk index.
// The start is used unchanged (bar series carry no first valid index of
// interest), except in fmVHF.
#pragma once

#include "ta/Fmarray.h"

int32_t fmTR(const fmBars* bars, fmArray* out, int32_t start);
int32_t fmDI(const fmBars* bars, fmArray* plusDI, fmArray* minusDI, int32_t n, int32_t start);
int32_t fmDX(const fmBars* bars, fmArray* out, int32_t n, int32_t start);
int32_t fmADX(const fmBars* bars, fmArray* out, int32_t n, int32_t m, int32_t start);
int32_t fmADXR(const fmBars* bars, fmArray* out, int32_t n, int32_t m, int32_t k, int32_t start);
int32_t fmATR(const fmBars* bars, fmArray* out, int32_t n, int32_t start);
int32_t fmCSIndex(const fmBars* bars, fmArray* out, int32_t n, double margin, double commission,
                  double pointValue, int32_t start);
// The stop level and the position (+1 long, -1 short). A reversal is tested
// on the close, and a close equal to the stop reverses.
int32_t fmSAR(const fmBars* bars, fmArray* sar, fmArray* position, double step, double maximum,
              int32_t start);
int32_t fmSwingIndex(const fmBars* bars, fmArray* out, double limitMove, int32_t start);
int32_t fmAccumSwingIndex(const fmBars* bars, fmArray* out, double limitMove, int32_t start);
int32_t fmWellesVolatility(const fmBars* bars, fmArray* significantClose, fmArray* range, fmArray* stop,
                           fmArray* position, double factor, int32_t n, int32_t start);
int32_t fmVHF(const fmArray* in, fmArray* out, int32_t n, int32_t start);
int32_t fmRWI(const fmBars* bars, fmArray* high, fmArray* low, int32_t n, int32_t start);
