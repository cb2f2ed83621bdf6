// Market breadth from daily counts of advancing and declining issues and
// volumes, one array per count. No other part of the program calls these.
#pragma once

#include "ta/Fmarray.h"

// The two inputs are const and out is not, so the result goes to out and the int32_t return is
// separate from it. Advancing and declining have the same pointer type, so arguments in the wrong
// order still compile.
int32_t fmADIssues(const fmArray* advancing, const fmArray* declining, fmArray* out, int32_t start);
int32_t fmADLine(const fmArray* advancing, const fmArray* declining, fmArray* out, int32_t start);
int32_t fmADLineBreadth(const fmArray* advancing, const fmArray* declining, fmArray* out, int32_t start);
// fast and slow stand between out and start, and all three are plain int32_t, so the compiler does
// not catch a changed order. fmMcClellanSummation takes the same list.
int32_t fmMcClellanOscillator(const fmArray* advancing, const fmArray* declining, fmArray* out, int32_t fast,
                              int32_t slow, int32_t start);
int32_t fmMcClellanSummation(const fmArray* advancing, const fmArray* declining, fmArray* out, int32_t fast,
                             int32_t slow, int32_t start);
int32_t fmOpen10TRIN(const fmArray* advancingIssues, const fmArray* decliningIssues,
                     const fmArray* advancingVolume, const fmArray* decliningVolume, fmArray* out,
                     int32_t start);
int32_t fmOverBoughtSold(const fmArray* advancing, const fmArray* declining, fmArray* out, int32_t start);
int32_t fmSTIX(const fmArray* advancing, const fmArray* declining, fmArray* out, int32_t n, int32_t start);
// Both issue arrays come first and both volume arrays after them, the same order as in
// fmOpen10TRIN.
int32_t fmTRIN(const fmArray* advancingIssues, const fmArray* decliningIssues, const fmArray* advancingVolume,
               const fmArray* decliningVolume, fmArray* out, int32_t start);
int32_t fmUpDownRatio(const fmArray* up, const fmArray* down, fmArray* out, int32_t start);
int32_t fmUpDownVolume(const fmArray* up, const fmArray* down, fmArray* out, int32_t start);
