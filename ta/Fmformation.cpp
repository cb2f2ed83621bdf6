/*
 * Derives signals and price levels from neighbouring bars and from pairs of series. The two-bar
 * tests get their prices through ReadTwoBars, so an index without a predecessor yields 0 instead
 * of an error. The functions that fill an array first pass their arguments to fmCheckArgs and
 * return its negative code unchanged, then write results and mark where they start. Nothing is
 * kept between calls.
 */
#include "ta/Fmformation.h"

#include "ta/Fmframe.h"

#include <strings.h>

using namespace qm::fm;

namespace {

// Each level is b plus a ratio of the move from a to b, so positive ratios extend the move and
// negative ones go back into it. From 100 to 110, 1.618 gives 126.18 and -0.382 gives 106.18. Null
// level pointers are skipped.
int32_t FibonacciLevels(double a, double b, const double (&ratios)[3], double* level1, double* level2,
                        double* level3)
{
    const double d = b - a;
    double* levels[3] = {level1, level2, level3};
    for (int k = 0; k < 3; ++k) {
        if (levels[k])
            *levels[k] = a == b ? a : b + ratios[k] * d;
    }
    return fmOK;
}

// The prices of bar i and of the bar before; null when bar i has no
// predecessor in the set.
struct TwoBars {
    double high, low, close, prevHigh, prevLow, prevClose;
};

// Leaves `b` unset when it returns false, so callers must test the result before reading prices.
// Only the date array is tested here; high, low and close must be present as well.
bool ReadTwoBars(const fmBars* bars, int32_t i, TwoBars& b)
{
    if (!bars || !bars->date.data || i < 1 || i >= bars->size)
        return false;
    b = {bars->high.data[i],     bars->low.data[i],     bars->close.data[i],
         bars->high.data[i - 1], bars->low.data[i - 1], bars->close.data[i - 1]};
    return true;
}

} // namespace

int32_t fmFibonacciProject(double a, double b, double* level1, double* level2, double* level3)
{
    return FibonacciLevels(a, b, {1.618, 2.618, 4.236}, level1, level2, level3);
}

int32_t fmFibonacciRetrace(double a, double b, double* level1, double* level2, double* level3)
{
    return FibonacciLevels(a, b, {-0.382, -0.5, -0.618}, level1, level2, level3);
}

// An outside bar that also closes beyond the previous range. After a bar of 10 to 12, a bar of 9
// to 13 gives 1 for a close of 12.5, -1 for 9.5 and 0 for 11.
int32_t fmCPR(const fmBars* bars, int32_t i)
{
    TwoBars b;
    if (!ReadTwoBars(bars, i, b) || !(b.high > b.prevHigh && b.low < b.prevLow))
        return 0;
    return b.close > b.prevHigh ? 1 : b.close < b.prevLow ? -1 : 0;
}

int32_t fmGap(const fmBars* bars, int32_t i)
{
    return fmGapUp(bars, i) - fmGapDown(bars, i);
}

int32_t fmGapDown(const fmBars* bars, int32_t i)
{
    TwoBars b;
    return ReadTwoBars(bars, i, b) && b.high < b.prevLow ? 1 : 0;
}

int32_t fmGapUp(const fmBars* bars, int32_t i)
{
    TwoBars b;
    return ReadTwoBars(bars, i, b) && b.low > b.prevHigh ? 1 : 0;
}

// A gap whose close turns back towards the previous bar. With a previous low of 100 and a bar of
// 90 to 98, the close must exceed 90 + 0.7 * 8 = 95.6 to give 1. A bar without range gives 0.
int32_t fmIslandReversal(const fmBars* bars, int32_t i)
{
    TwoBars b;
    if (!ReadTwoBars(bars, i, b))
        return 0;
    const double range = b.high - b.low;
    if (b.high < b.prevLow && b.close > b.low + 0.7 * range)
        return 1;
    if (b.low > b.prevHigh && b.close < b.high - 0.7 * range)
        return -1;
    return 0;
}

int32_t fmInsideBar(const fmBars* bars, int32_t i)
{
    TwoBars b;
    return ReadTwoBars(bars, i, b) && b.high < b.prevHigh && b.low > b.prevLow ? 1 : 0;
}

// The two close comparisons exclude each other, so a bar that breaks both the old high and the old
// low takes its sign from the close.
int32_t fmKeyReversal(const fmBars* bars, int32_t i)
{
    TwoBars b;
    if (!ReadTwoBars(bars, i, b))
        return 0;
    if (b.low < b.prevLow && b.close > b.prevClose)
        return 1;
    if (b.high > b.prevHigh && b.close < b.prevClose)
        return -1;
    return 0;
}

int32_t fmOutsideBar(const fmBars* bars, int32_t i)
{
    TwoBars b;
    return ReadTwoBars(bars, i, b) && b.high > b.prevHigh && b.low < b.prevLow ? 1 : 0;
}

// Limits the range to existing bars and leaves elements outside it untouched. A null or unknown
// name returns fmErrInvalidParm before anything is written.
int32_t fmFormationFill(const fmBars* bars, fmArray* out, const char* name, int32_t first, int32_t last)
{
    struct Formation {
        const char* name;
        int32_t (*test)(const fmBars*, int32_t);
    };
    static constexpr Formation formations[] = {
        {"fmCPR", fmCPR},
        {"fmGap", fmGap},
        {"fmGapDown", fmGapDown},
        {"fmGapUp", fmGapUp},
        {"fmIslandReversal", fmIslandReversal},
        {"fmInsideBar", fmInsideBar},
        {"fmKeyReversal", fmKeyReversal},
        {"fmOutsideBar", fmOutsideBar},
    };
    const int32_t length = fmCheckArgs({bars}, {}, {out});
    if (length < 0)
        return length;
    const Formation* found = nullptr;
    for (const Formation& formation : formations) {
        if (name && strcasecmp(name, formation.name) == 0) {
            found = &formation;
            break;
        }
    }
    if (!found)
        return fmErrInvalidParm;
    const int32_t end = std::min(last, length - 1);
    int32_t count = 0;
    for (int32_t i = std::max(first, 0); i <= end; ++i) {
        const int32_t result = found->test(bars, i);
        out->data[i] = result;
        count += result != 0;
    }
    fmSetFirstValid(out, first);
    return count;
}

// The turn lies at i - 1 and is reported one element later: 5, 3, 4 gives 1 at the 4. Equal
// neighbours make no turn.
int32_t fmTurn(const fmArray* in, int32_t i)
{
    if (!in || !in->data || i <= 1 || i >= in->size)
        return 0;
    const double* x = in->data;
    if (x[i] > x[i - 1] && x[i - 1] < x[i - 2])
        return 1;
    if (x[i] < x[i - 1] && x[i - 1] > x[i - 2])
        return -1;
    return 0;
}

int32_t fmTurnFill(const fmArray* in, fmArray* out, int32_t start, int32_t last)
{
    const int32_t length = fmCheckArgs({}, {in}, {out});
    if (length < 0)
        return length;
    const Ix s = RaisedStart(start, {in});
    // fmTurn looks back two elements, so starting at s + 2 keeps its reads at or after s.
    for (Ix i = s + 2; i <= last && i < length; ++i)
        out->data[i] = fmTurn(in, int32_t(i));
    SetFirstValid(out, s);
    return fmOK;
}

int32_t fmSpread(const fmBars* first, const fmBars* second, fmArray* out, double firstWeight,
                 double secondWeight, double from)
{
    const int32_t length = fmCheckArgs({first}, {}, {out});
    if (length < 0)
        return length;
    if (!second || !second->date.data || second->size <= 0)
        return fmErrRecordNotFound;
    const double* date1 = first->date.data;
    const double* date2 = second->date.data;
    const int32_t count2 = second->size;
    const double since = std::max(date2[0], from);
    int32_t f = 0;
    while (f < length && date1[f] < since)
        ++f;
    if (f >= length)
        return fmErrRecordNotFound;
    // Both sets must be sorted by ascending date, as j only moves forward. The starting bar needs
    // an exact partner in the second set, or the call fails before writing.
    int32_t j = 0;
    while (j < count2 && date2[j] < date1[f])
        ++j;
    if (j >= count2 || date2[j] != date1[f])
        return fmErrRecordNotFound;
    fmSetFirstValid(out, f);
    for (int32_t i = f; i < length; ++i) {
        while (j < count2 && date2[j] < date1[i])
            ++j;
        if (j >= count2)
            break;
        // The start bar matched, so this branch is first reached after it and the element before i
        // has already been written.
        if (date2[j] != date1[i])
            out->data[i] = out->data[i - 1]; // no bar of the second set at this time
        else
            out->data[i] = firstWeight * first->close.data[i] - secondWeight * second->close.data[j];
    }
    return fmOK;
}
