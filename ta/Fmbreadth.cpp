/*
 * Computes market breadth series from daily counts and volumes of advancing and declining issues.
 * The functions of two inputs pass a formula to a shared per-day loop, which checks the arguments,
 * starts where both inputs are valid and returns that start; some then accumulate or smooth the
 * result in place. The functions of four inputs run their own loops. Wherever a divisor would be 0
 * the day's value is 0.
 */
#include "ta/Fmbreadth.h"

#include "ta/Fmaverage.h"
#include "ta/Fmframe.h"

using namespace qm::fm;

namespace {

// out[i] = value(a[i], b[i]) from the raised start; returns that start or a
// negative status.
template <typename Value>
Ix PerDay(const fmArray* a, const fmArray* b, fmArray* out, int32_t start, Value value)
{
    const int32_t length = fmCheckArgs({}, {a, b}, {out});
    if (length < 0)
        return length;
    const Ix s = RaisedStart(start, {a, b});
    for (Ix i = s; i < length; ++i)
        out->data[i] = value(a->data[i], b->data[i]);
    // The start is stored in the output and also returned, so that callers can go on from the same
    // bar. It is never negative, which keeps it apart from an error status.
    SetFirstValid(out, s);
    return s;
}

// For functions that end with the per-day loop: a start index becomes fmOK, while a negative
// status passes through unchanged.
int32_t Status(Ix result)
{
    return result < 0 ? int32_t(result) : fmOK;
}

double Difference(double a, double d)
{
    return a - d;
}

double Arms(double ai, double di, double av, double dv)
{
    // Three of the tests prevent a division by 0; the one on ai gives the 0 that the formula would
    // give anyway. For example 4, 2, 6, 3 gives 2 / 2 = 1.
    return ai != 0 && di != 0 && av != 0 && dv != 0 ? (ai / di) / (av / dv) : 0.0;
}

} // namespace

int32_t fmADIssues(const fmArray* advancing, const fmArray* declining, fmArray* out, int32_t start)
{
    return Status(PerDay(advancing, declining, out, start, Difference));
}

int32_t fmADLine(const fmArray* advancing, const fmArray* declining, fmArray* out, int32_t start)
{
    const Ix s = PerDay(advancing, declining, out, start, Difference);
    if (s < 0)
        return int32_t(s);
    // Must run upwards, because each step reads a bar that already holds its total. Differences 3
    // and -1 become 3 and 2. Bar s keeps its plain difference as the seed, and firstValid moves on
    // to s + 1.
    for (Ix i = s + 1; i < out->size; ++i)
        out->data[i] += out->data[i - 1];
    SetFirstValid(out, s + 1);
    return fmOK;
}

int32_t fmADLineBreadth(const fmArray* advancing, const fmArray* declining, fmArray* out, int32_t start)
{
    // The share of advancing issues, from 0 to 1 for counts: 3 up and 1 down give 0.75. A day
    // without either counts as 0.
    return Status(PerDay(advancing, declining, out, start,
                         [](double a, double d) { return a + d != 0 ? a / (a + d) : 0.0; }));
}

int32_t fmMcClellanOscillator(const fmArray* advancing, const fmArray* declining, fmArray* out, int32_t fast,
                              int32_t slow, int32_t start)
{
    const int32_t length = fmCheckArgs({}, {advancing, declining}, {out});
    if (length < 0)
        return length;
    // One array for the daily differences and one for each average: both averages read the same
    // differences, so neither may overwrite them.
    TempArrays scratch(3, length);
    if (scratch.Status() != fmOK)
        return scratch.Status();
    const Ix s = PerDay(advancing, declining, scratch[0], start, Difference);
    // Both averages begin at s with the same difference as their first value, so the oscillator is
    // 0 there and moves away as the two periods weigh later days differently.
    fmExpMA(scratch[0], scratch[1], fast, Clamp32(s));
    fmExpMA(scratch[0], scratch[2], slow, Clamp32(s));
    for (Ix i = s; i < out->size; ++i)
        out->data[i] = scratch[1]->data[i] - scratch[2]->data[i];
    SetFirstValid(out, s);
    return fmOK;
}

int32_t fmMcClellanSummation(const fmArray* advancing, const fmArray* declining, fmArray* out, int32_t fast,
                             int32_t slow, int32_t start)
{
    const int32_t status = fmMcClellanOscillator(advancing, declining, out, fast, slow, start);
    if (status != fmOK)
        return status;
    // This start can lie before the oscillator's first value. The bars in between hold zeros, so
    // the running sum stays 0 until that value. The oscillator's firstValid is kept.
    for (Ix i = PlainStart(start) + 1; i < out->size; ++i)
        out->data[i] += out->data[i - 1];
    return fmOK;
}

int32_t fmOpen10TRIN(const fmArray* advancingIssues, const fmArray* decliningIssues,
                     const fmArray* advancingVolume, const fmArray* decliningVolume, fmArray* out,
                     int32_t start)
{
    // The order fixes the meaning of sums below: 0 and 1 are the issues, 2 and 3 the volumes.
    const fmArray* inputs[4] = {advancingIssues, decliningIssues, advancingVolume, decliningVolume};
    const int32_t length = fmCheckArgs({}, {inputs[0], inputs[1], inputs[2], inputs[3]}, {out});
    if (length < 0)
        return length;
    constexpr Ix days = 10;
    const Ix s = RaisedStart(start, {inputs[0], inputs[1], inputs[2], inputs[3]});
    double sums[4] = {0, 0, 0, 0};
    for (Ix i = s; i < length; ++i) {
        for (int k = 0; k < 4; ++k) {
            sums[k] += inputs[k]->data[i];
            // A day leaves its sum once it is ten days old, but only if it was added, which is not
            // so for days before s.
            if (i - days >= s)
                sums[k] -= inputs[k]->data[i - days];
        }
        // The ratio is taken of the ten-day sums, not averaged over ten daily ratios, so one day
        // with a zero input does not blank the value. The three sums tested are the divisors; if
        // one is 0 the bar stays 0.
        if (i >= s + days - 1 && sums[1] != 0 && sums[2] != 0 && sums[3] != 0)
            out->data[i] = (sums[0] / sums[1]) / (sums[2] / sums[3]);
    }
    SetFirstValid(out, s + days - 1);
    return fmOK;
}

int32_t fmOverBoughtSold(const fmArray* advancing, const fmArray* declining, fmArray* out, int32_t start)
{
    const Ix s = PerDay(advancing, declining, out, start, Difference);
    if (s < 0)
        return int32_t(s);
    // Smooths the differences in place, which the exponential average allows, from the first valid
    // one on; a new day weighs 2 / 11.
    return fmExpMA(out, out, 10, Clamp32(s));
}

int32_t fmSTIX(const fmArray* advancing, const fmArray* declining, fmArray* out, int32_t n, int32_t start)
{
    // The advancing share in percent, so 3 up and 1 down give 75, before it is smoothed over n
    // days.
    const Ix s = PerDay(advancing, declining, out, start,
                        [](double a, double d) { return a + d != 0 ? a * 100 / (a + d) : 0.0; });
    if (s < 0)
        return int32_t(s);
    return fmExpMA(out, out, n, Clamp32(s));
}

int32_t fmTRIN(const fmArray* advancingIssues, const fmArray* decliningIssues, const fmArray* advancingVolume,
               const fmArray* decliningVolume, fmArray* out, int32_t start)
{
    const int32_t length =
        fmCheckArgs({}, {advancingIssues, decliningIssues, advancingVolume, decliningVolume}, {out});
    if (length < 0)
        return length;
    const Ix s = RaisedStart(start, {advancingIssues, decliningIssues, advancingVolume, decliningVolume});
    // Takes the ratio day by day, without a window, so the first result is at s itself.
    for (Ix i = s; i < length; ++i)
        out->data[i] = Arms(advancingIssues->data[i], decliningIssues->data[i], advancingVolume->data[i],
                            decliningVolume->data[i]);
    SetFirstValid(out, s);
    return fmOK;
}

int32_t fmUpDownRatio(const fmArray* up, const fmArray* down, fmArray* out, int32_t start)
{
    return Status(PerDay(up, down, out, start, [](double u, double d) { return d != 0 ? u / d : 0.0; }));
}

int32_t fmUpDownVolume(const fmArray* up, const fmArray* down, fmArray* out, int32_t start)
{
    return Status(PerDay(up, down, out, start, Difference));
}
