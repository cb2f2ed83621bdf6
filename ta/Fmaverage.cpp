/*
 * Computes moving averages and the oscillators built on them over arrays of doubles. The array
 * functions share one path: the arguments are checked, giving a common length or a negative
 * status, the start is raised to the first valid index of the inputs, a loop fills the output, and
 * the output's own first valid index is recorded. That index is what lets one result feed the
 * next, as in the triangular average, the repeated T3 passes and the MACD signal. Functions that
 * may write over their input depend on the order of reads and writes in their loops, so that order
 * must be kept.
 */
#include "ta/Fmaverage.h"

#include "ta/Fmframe.h"

#include <cmath>

using namespace qm::fm;

namespace {

// The common length of a function that may run in place: the input's size
// when the output is the input, else the argument check, which leaves the
// values from `writtenFrom` on to the function.
int32_t InPlaceLength(const fmArray* in, fmArray* out, Ix writtenFrom)
{
    // In place there is no separate output to clear, and clearing it would destroy the input, so
    // the argument check is bypassed and just an empty array is refused.
    if (InPlace(in, out))
        return in->size > 0 ? in->size : fmErrInvalidParm;
    return qm::fm::CheckArgs({}, {in}, {out}, writtenFrom);
}

// Turns a period into the weight of the newest value: p = 9 gives 0.2, and p = 1 gives 1, which
// makes the average equal to its input.
double ExpFactor(double p)
{
    return 2.0 / (p + 1.0);
}

} // namespace

// Averages the n values ending at each index, the first full window ending at s + n - 1. With {1,
// 2, 3, 4} and n = 2 the sum starts at 7, then becomes 7 + 2 - 4 = 5 and 5 + 1 - 3 = 3, giving
// 3.5, 2.5 and 1.5 from the end backwards.
int32_t fmSimpleMA(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    if (n < 1)
        return fmErrInvalidParm;
    const Ix s = RaisedStart(start, {in});
    const int32_t length = InPlaceLength(in, out, s);
    if (length < 0)
        return length;
    const Ix N = length;
    const double* x = in->data;
    double* y = out->data;
    const Ix first = s + n - 1;
    if (first < N) {
        // Walking down from the end: each value leaving the window is read
        // before its place is written, so the input may be the output.
        double sum = 0;
        for (Ix j = N - n; j < N; ++j)
            sum += x[j];
        for (Ix j = N - 1; j >= first; --j) {
            const double leaving = x[j];
            y[j] = sum / n;
            // At `first` the window already begins at s; one more step would read x[s - 1], before
            // the valid values or before the array.
            if (j > first)
                sum += x[j - n] - leaving;
        }
    }
    // Clears the warm-up after the main loop, because in place those slots still hold inputs the
    // last windows need. If no window fits, everything from s to the end becomes 0.
    for (Ix j = s; j < std::min(first, N); ++j)
        y[j] = 0.0;
    SetFirstValid(out, first);
    return fmOK;
}

// Seeds the average with the value at s, so the output is valid from s without a warm-up. With p =
// 3 the factor is 0.5 and {2, 4, 8} gives 2, 3, 5.5. Going upward is fine in place: each step
// needs the input at i and the output just before it.
int32_t fmExpMA(const fmArray* in, fmArray* out, double p, int32_t start)
{
    const Ix s = RaisedStart(start, {in});
    const int32_t length = InPlaceLength(in, out, s);
    if (length < 0)
        return length;
    const Ix N = length;
    const double k = ExpFactor(p);
    const double* x = in->data;
    double* y = out->data;
    if (s < N) {
        y[s] = x[s];
        for (Ix i = s + 1; i < N; ++i)
            y[i] = k * x[i] + (1 - k) * y[i - 1];
    }
    SetFirstValid(out, s);
    return fmOK;
}

int32_t fmWeightedMA(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {}, {in}, {out});
    if (length < 0)
        return length;
    const Ix N = length;
    const Ix s = RaisedStart(start, {in});
    const Ix first = s + n - 1;
    // Sum of the weights 1 .. n, multiplied in the wide index type because n * (n + 1) passes the
    // int32_t range from n = 46341 on.
    const double divisor = double(Ix(n) * (Ix(n) + 1) / 2);
    const double* x = in->data;
    if (first < N) {
        // Running sums: moving one bar drops one weight from every value.
        double weighted = 0, plain = 0;
        for (Ix k = 1; k <= n; ++k) {
            weighted += double(k) * x[first - n + k];
            plain += x[first - n + k];
        }
        out->data[first] = weighted / divisor;
        for (Ix i = first + 1; i < N; ++i) {
            // `weighted` must take off the old `plain` before that sum slides on. For {1, 2, 3, 4}
            // and n = 3: 14 + 3 * 4 - 6 = 20, which is 1 * 2 + 2 * 3 + 3 * 4. Swapping the two
            // lines would subtract the wrong window.
            weighted += n * x[i] - plain;
            plain += x[i] - x[i - n];
            out->data[i] = weighted / divisor;
        }
    }
    SetFirstValid(out, first);
    return fmOK;
}

namespace {

// The Wilder recursion; `average` picks the average form over the running sum.
int32_t Welles(const fmArray* in, fmArray* out, int32_t n, int32_t start, bool average)
{
    if (n < 1)
        return fmErrInvalidParm;
    const Ix s = RaisedStart(start, {in});
    const int32_t length = InPlaceLength(in, out, s);
    if (length < 0)
        return length;
    const Ix N = length;
    const Ix first = s + n - 1;
    const double* x = in->data;
    double* y = out->data;
    double sum = 0;
    // Adds up the first n values and clears their slots in the same pass; the slot at `first` gets
    // its real value right after.
    for (Ix i = s; i < std::min(first + 1, N); ++i) {
        sum += x[i]; // read before the in-place write
        y[i] = 0.0;
    }
    if (first < N) {
        y[first] = average ? sum / n : sum;
        // ((n - 1) y + x) / n and y - y / n + x with the divisions taken out
        // of the chain from each value to the next: a division per value
        // would set the pace of the whole series.
        const double kept = (n - 1.0) / n, added = average ? 1.0 / n : 1.0;
        // With n = 2 and {1, 2, 3} the average form gives 1.5, then 0.5 * 1.5 + 0.5 * 3 = 2.25.
        // The sum form gives 3, then 0.5 * 3 + 3 = 4.5, which is n times the average.
        for (Ix i = first + 1; i < N; ++i)
            y[i] = kept * y[i - 1] + added * x[i];
    }
    SetFirstValid(out, first);
    return fmOK;
}

} // namespace

int32_t fmWellesMA(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    return Welles(in, out, n, start, true);
}

int32_t fmWellesSum(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    return Welles(in, out, n, start, false);
}

int32_t fmTriangularMA(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    if (n < 1)
        return fmErrInvalidParm;
    // (n + 1) / 2 for odd n, written so that it cannot overflow.
    const int32_t firstPeriod = n % 2 ? n / 2 + 1 : n / 2;
    // The two periods add up to n + 1, so both passes together look back over n values: n = 5
    // gives 3 and 3, n = 4 gives 2 and 3.
    const int32_t secondPeriod = n / 2 + 1;
    const int32_t status = fmSimpleMA(in, out, firstPeriod, start);
    if (status != fmOK)
        return status;
    // The second pass runs in place over the first result. Its start is raised again to the first
    // valid index that pass recorded, so a late `start` carries through and the result becomes
    // valid at s + n - 1.
    return fmSimpleMA(out, out, secondPeriod, firstPeriod - 1);
}

int32_t fmRegressionLine(const fmArray* array, double* slope, double* intercept, int32_t a, int32_t b)
{
    if (!array || !array->data || !slope || !intercept)
        return fmErrInvalidParm;
    // Both ends are cut to the valid values of the array, and a and b may come in either order. A
    // range with nothing left in it reaches the fit as a count of 0 and still returns fmOK.
    const Ix c = std::max<Ix>({std::min(a, b), array->firstValid, 0});
    const Ix e = std::min<Ix>(std::max(a, b), Ix(array->size) - 1);
    double sumY = 0, sumXY = 0;
    for (Ix i = c; i <= e; ++i) {
        sumY += array->data[i];
        // Positions run from 1 at index c, so the sums over the positions alone follow from the
        // count and need not be gathered here.
        sumXY += double(i - c + 1) * array->data[i];
    }
    const Line line = FitLine(e >= c ? e - c + 1 : 0, sumY, sumXY);
    *slope = line.slope;
    *intercept = line.intercept;
    return fmOK;
}

int32_t fmLstSqrMA(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {}, {in}, {out});
    if (length < 0)
        return length;
    const Ix N = length;
    const Ix s = RaisedStart(start, {in});
    const Ix first = s + n - 1;
    const double* x = in->data;
    if (first < N) {
        // Sliding the window lowers every position by one: Σxy loses Σy.
        double sumY = 0, sumXY = 0;
        for (Ix k = 1; k <= n; ++k) {
            sumY += x[first - n + k];
            sumXY += double(k) * x[first - n + k];
        }
        for (Ix i = first; i < N; ++i) {
            if (i > first) {
                // As in the weighted average, Σxy must be updated while Σy still describes the old
                // window.
                sumXY += n * x[i] - sumY;
                sumY += x[i] - x[i - n];
            }
            const Line line = FitLine(n, sumY, sumXY);
            // Evaluates the line at position n + 1: the window {1, 2, 3} has slope 1 and intercept
            // 0 and yields 4.
            out->data[i] = line.slope * (n + 1) + line.intercept;
        }
    }
    SetFirstValid(out, first);
    return fmOK;
}

int32_t fmZeroLagExpMA(const fmArray* in, fmArray* out, double p, int32_t start)
{
    const int32_t length = fmCheckArgs({}, {in}, {out});
    if (length < 0)
        return length;
    const Ix N = length;
    const Ix s = RaisedStart(start, {in});
    const double half = (p - 1) / 2;
    // Half the period, cut to a whole number and at least 1: p = 10 gives 4. The cap at
    // fmMaxElements keeps the conversion from double in range for a huge p.
    const Ix lag = half >= 1 ? Ix(std::min(half, double(fmMaxElements))) : 1;
    const Ix c = s + lag;
    const double k = ExpFactor(p);
    const double* x = in->data;
    double* y = out->data;
    if (c - 1 < N) {
        // The seed sits one place before c, so that the first step, at i = c, reads x[i - lag] =
        // x[s], the first valid value.
        y[c - 1] = x[s];
        // Adds the change over the last `lag` bars to the current value before smoothing. On a
        // series rising by 1 per bar with a lag of 4, the value smoothed is x[i] + 4.
        for (Ix i = c; i < N; ++i)
            y[i] = k * (2 * x[i] - x[i - lag]) + (1 - k) * y[i - 1];
    }
    SetFirstValid(out, c - 1);
    return fmOK;
}

// Compares the rises and falls of the last n moves on a scale from -100 to 100. Moves of +3 and -1
// with n = 2 give (3 - 1) / 4 * 100 = 50. As n moves need n + 1 values, the output begins at s +
// n.
int32_t fmCMO(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {}, {in}, {out});
    if (length < 0)
        return length;
    const Ix N = length;
    const Ix s = RaisedStart(start, {in});
    const double* x = in->data;
    auto rise = [x](Ix i) { return std::max(x[i] - x[i - 1], 0.0); };
    auto fall = [x](Ix i) { return std::max(x[i - 1] - x[i], 0.0); };
    // Moves are counted so that a side without moves in the window is
    // exactly 0, not the rounding left over from the moves that left it.
    double up = 0, down = 0;
    Ix ups = 0, downs = 0;
    auto add = [&](Ix i, int sign) {
        up += sign * rise(i);
        down += sign * fall(i);
        ups += sign * (rise(i) > 0);
        downs += sign * (fall(i) > 0);
        if (ups == 0)
            up = 0;
        if (downs == 0)
            down = 0;
    };
    const Ix first = s + n;
    for (Ix i = s + 1; i < N; ++i) {
        add(i, 1);
        // Move i - n has just left the window; the first one to go, at i = first + 1, is the move
        // into s + 1.
        if (i > first)
            add(i - n, -1);
        // A window without any move would divide by 0. It gives 0, and this test relies on `add`
        // setting emptied sides to exactly 0.
        if (i >= first)
            out->data[i] = up + down != 0 ? (up - down) / (up + down) * 100 : 0.0;
    }
    SetFirstValid(out, first);
    return fmOK;
}

// An exponential average whose weight follows the strength of the momentum oscillator over m
// moves. With n = 9 the base weight is 0.2, and an oscillator of 50 or -50 halves it to 0.1. At 0
// the average stands still.
int32_t fmVIDYA(const fmArray* in, fmArray* out, int32_t m, int32_t n, int32_t start)
{
    if (m < 1 || n < 1)
        return fmErrInvalidParm;
    const int32_t length = fmCheckArgs({}, {in}, {out});
    if (length < 0)
        return length;
    const Ix N = length;
    Ix s = RaisedStart(start, {in});
    TempArrays cmo(1, N);
    if (cmo.Status() != fmOK)
        return cmo.Status();
    // Must run before s is moved below, so that the oscillator starts from the plain start and is
    // already valid wherever the average reads it.
    fmCMO(in, cmo[0], m, int32_t(s));
    if (m == 9)
        s += 13; // a fixed extra warm-up of the variable average
    const Ix a = s + m;
    const double* x = in->data;
    double* y = out->data;
    if (a - 1 < N) {
        // The seed is written one place before `a`, but the output is declared valid from `a`, the
        // first value that is really averaged.
        y[a - 1] = x[a - 1];
        const double k = 2.0 / (n + 1.0);
        for (Ix i = a; i < N; ++i) {
            const double g = k * std::fabs(cmo[0]->data[i]) * 0.01;
            y[i] = (1 - g) * y[i - 1] + g * x[i];
        }
    }
    SetFirstValid(out, a);
    return fmOK;
}

// Takes the m = 9 path of fmVIDYA with its extra 13 bars, so the output is valid from s + 22.
int32_t fmVariableMA(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    return fmVIDYA(in, out, 9, n, start);
}

int32_t fmTEMA(const fmArray* in, fmArray* out, double p, int32_t start)
{
    const int32_t length = fmCheckArgs({}, {in}, {out});
    if (length < 0)
        return length;
    const Ix N = length;
    const Ix s = RaisedStart(start, {in});
    const double k = ExpFactor(p);
    const double* x = in->data;
    if (s < N) {
        double e1 = x[s], e2 = x[s], e3 = x[s];
        out->data[s] = x[s];
        for (Ix i = s + 1; i < N; ++i) {
            // Three averages in a chain: each one takes the value the one before it has just
            // produced, so the order of these lines matters. On a constant series all three agree
            // and 3 - 3 + 1 = 1 times the constant comes out.
            e1 = k * x[i] + (1 - k) * e1;
            e2 = k * e1 + (1 - k) * e2;
            e3 = (1 - k) * e3 + k * e2;
            out->data[i] = 3 * e1 - 3 * e2 + e3;
        }
    }
    SetFirstValid(out, s + 1);
    return fmOK;
}

// Smooths twice and mixes the two results. v = 0 gives the plain exponential average, v = 1 gives
// 2e - d. Both states live in locals and x[i] is read before y[i] is written, so it can run in
// place.
int32_t fmT3Pass(const fmArray* in, fmArray* out, double p, double v, int32_t start)
{
    const Ix s = RaisedStart(start, {in});
    const int32_t length = InPlaceLength(in, out, s);
    if (length < 0)
        return length;
    const Ix N = length;
    const double k = ExpFactor(p);
    const double* x = in->data;
    double* y = out->data;
    if (s < N) {
        double e = x[s], d = x[s];
        y[s] = x[s];
        for (Ix i = s + 1; i < N; ++i) {
            e = k * x[i] + (1 - k) * e;
            d = (1 - k) * d + k * e;
            y[i] = (v + 1) * e - v * d;
        }
    }
    SetFirstValid(out, s);
    return fmOK;
}

int32_t fmT3(const fmArray* in, fmArray* out, double p, double v, int32_t passes, int32_t start)
{
    v = std::clamp(v, 0.0, 1.0);
    // A refused first pass is reported rather than answered with success.
    const int32_t status = fmT3Pass(in, out, p, v, start);
    if (status != fmOK)
        return status;
    // Further passes smooth the output over itself. One pass is made even when `passes` is 0 or
    // negative.
    for (int32_t pass = 1; pass < passes; ++pass)
        fmT3Pass(out, out, p, v, start);
    return fmOK;
}

// Weights each value by its volume: prices 10 and 20 with volumes 1 and 3 give (10 + 60) / 4 =
// 17.5. The start is raised to the later first valid index of the two inputs.
int32_t fmVolAdjustedMA(const fmArray* in, const fmArray* volume, fmArray* out, int32_t n, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {}, {in, volume}, {out});
    if (length < 0)
        return length;
    const Ix N = length;
    const Ix s = RaisedStart(start, {in, volume});
    const Ix first = s + n - 1;
    const double* x = in->data;
    const double* vol = volume->data;
    if (first < N) {
        double V = 0, S = 0;
        for (Ix i = s; i <= first; ++i) {
            V += vol[i];
            S += x[i] * vol[i];
        }
        if (V != 0)
            out->data[first] = S / V;
        for (Ix i = first + 1; i < N; ++i) {
            V += vol[i] - vol[i - n];
            S += vol[i] * x[i] - vol[i - n] * x[i - n];
            // A window whose volumes add up to 0 has no average, so its slot is not written and
            // the division is avoided.
            if (V != 0)
                out->data[i] = S / V;
        }
    }
    SetFirstValid(out, first);
    return fmOK;
}

// Passes the whole-number period on to the chosen average. The types warm up differently: the
// exponential one is valid from s, the simple one from s + n - 1. An unknown type is refused
// before the output is touched.
int32_t fmMovingAverage(const fmArray* in, fmArray* out, int32_t type, int32_t n, int32_t start)
{
    switch (type) {
    case fmMaExponential:
        return fmExpMA(in, out, n, start);
    case fmMaLeastSquares:
        return fmLstSqrMA(in, out, n, start);
    case fmMaSimple:
        return fmSimpleMA(in, out, n, start);
    case fmMaWeighted:
        return fmWeightedMA(in, out, n, start);
    case fmMaWelles:
        return fmWellesMA(in, out, n, start);
    case fmMaTriangular:
        return fmTriangularMA(in, out, n, start);
    case fmMaVariable:
        return fmVariableMA(in, out, n, start);
    case fmMaZeroLag:
        return fmZeroLagExpMA(in, out, n, start);
    default:
        return fmErrInvalidParm;
    }
}

// One step of the exponential average for callers that keep the previous value themselves;
// algebraically the same as the step in fmExpMA.
double fmEMA(double previous, double value, double period)
{
    return previous + ExpFactor(period) * (value - previous);
}

double fmPeriodToExp(double period)
{
    return ExpFactor(period);
}

namespace {

template <typename Combine>
int32_t CombineArrays(const fmArray* a, const fmArray* b, fmArray* out, int32_t start, Combine combine)
{
    const int32_t length = fmCheckArgs({}, {a, b}, {out});
    if (length < 0)
        return length;
    const Ix s = RaisedStart(start, {a, b});
    for (Ix i = s; i < length; ++i)
        out->data[i] = combine(a->data[i], b->data[i]);
    SetFirstValid(out, s);
    return fmOK;
}

// The oscillator of two exponential averages in one pass, each average
// stepped exactly as fmExpMA steps it, without the two series in memory.
template <typename Combine>
int32_t ExpPriceOscillator(const fmArray* in, fmArray* out, int32_t n1, int32_t n2, int32_t start,
                           Combine combine)
{
    const Ix s = RaisedStart(start, {in});
    // Output begins once the longer period has run from the unraised start, but not before s.
    // Periods 12 and 26 from start 0 give 25; if the input is valid from 30 on, it is 30.
    const Ix from = std::max<Ix>(std::clamp<Ix>(PlainStart(start) + std::max(n1, n2) - 1, 0, INT32_MAX), s);
    // Every value from `from` on is written below: only those before it are cleared.
    const int32_t length = qm::fm::CheckArgs({}, {in}, {out}, from);
    if (length < 0)
        return length;
    const Ix N = length;
    const double k1 = ExpFactor(n1), k2 = ExpFactor(n2);
    const double* x = in->data;
    double* y = out->data;
    if (s < N) {
        double fast = x[s], slow = x[s];
        // True when no warm-up is left, as with both periods 1 or an input that becomes valid
        // late. Both averages then equal the seed, and this value must be written because the
        // loops begin at s + 1.
        if (s >= from)
            y[s] = combine(fast, slow);
        Ix i = s + 1;
        // Steps both averages through the warm-up without writing; skipping these bars would
        // change all later values.
        for (; i < std::min(from, N); ++i) {
            fast = k1 * x[i] + (1 - k1) * fast;
            slow = k2 * x[i] + (1 - k2) * slow;
        }
        for (; i < N; ++i) {
            fast = k1 * x[i] + (1 - k1) * fast;
            slow = k2 * x[i] + (1 - k2) * slow;
            y[i] = combine(fast, slow);
        }
    }
    SetFirstValid(out, from);
    return fmOK;
}

// The exponential type goes through the single pass with `combine`; other types fill two temporary
// averages and hand them to `oscillator`. The two callables must express the same formula, or the
// result would depend on the average type.
template <typename Oscillator, typename Combine>
int32_t PriceOscillator(const fmArray* in, fmArray* out, int32_t n1, int32_t n2, int32_t type, int32_t start,
                        Oscillator oscillator, Combine combine)
{
    if (type == fmMaExponential)
        return ExpPriceOscillator(in, out, n1, n2, start, combine);
    const int32_t length = fmCheckArgs({}, {in}, {out});
    if (length < 0)
        return length;
    TempArrays averages(2, length);
    if (averages.Status() != fmOK)
        return averages.Status();
    fmMovingAverage(in, averages[0], type, n1, start);
    fmMovingAverage(in, averages[1], type, n2, start);
    const Ix from = PlainStart(start) + std::max(n1, n2) - 1;
    // The start is clamped so that a large period still fits int32_t; the oscillator raises it
    // further if either average becomes valid later.
    oscillator(averages[0], averages[1], out, int32_t(std::clamp<Ix>(from, 0, INT32_MAX)));
    return fmOK;
}

constexpr auto OscDifference = [](double x, double y) { return x - y; };
// Difference as a percentage of the second value: 102 against 100 gives 2. A zero on either side
// gives 0, so a first value of 0 does not show up as -100.
constexpr auto OscDifferencePct = [](double x, double y) {
    return x != 0 && y != 0 ? (x - y) * 100 / y : 0.0;
};

} // namespace

int32_t fmOscillator(const fmArray* a, const fmArray* b, fmArray* out, int32_t start)
{
    return CombineArrays(a, b, out, start, OscDifference);
}

int32_t fmOscillatorPct(const fmArray* a, const fmArray* b, fmArray* out, int32_t start)
{
    return CombineArrays(a, b, out, start, OscDifferencePct);
}

int32_t fmPriceOscillator(const fmArray* in, fmArray* out, int32_t n1, int32_t n2, int32_t type,
                          int32_t start)
{
    return PriceOscillator(in, out, n1, n2, type, start, fmOscillator, OscDifference);
}

int32_t fmPriceOscillatorPct(const fmArray* in, fmArray* out, int32_t n1, int32_t n2, int32_t type,
                             int32_t start)
{
    return PriceOscillator(in, out, n1, n2, type, start, fmOscillatorPct, OscDifferencePct);
}

// The period argument applies to the signal line alone; both price averages use the fixed factors
// below. They start from the same value, so their difference at s says nothing and the output is
// valid from s + 1.
int32_t fmMACD(const fmArray* in, fmArray* macd, fmArray* signal, int32_t signalPeriod, int32_t start)
{
    const int32_t length = fmCheckArgs({}, {in}, {macd, signal});
    if (length < 0)
        return length;
    const Ix N = length;
    const Ix s = RaisedStart(start, {in});
    const double* x = in->data;
    if (s < N) {
        double fast = x[s], slow = x[s];
        for (Ix i = s + 1; i < N; ++i) {
            fast = 0.15 * x[i] + 0.85 * fast;
            slow = 0.075 * x[i] + 0.925 * slow;
            macd->data[i] = fast - slow;
        }
    }
    SetFirstValid(macd, s + 1);
    // The signal is averaged over the valid part of the MACD. With a single valid input there is
    // no such part, so just the first valid index is recorded and the call still succeeds.
    if (s + 1 < N)
        return fmExpMA(macd, signal, signalPeriod, int32_t(s + 1));
    SetFirstValid(signal, s + 1);
    return fmOK;
}

int32_t fmBIAS(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    if (n < 1)
        return fmErrInvalidParm;
    const Ix first = PlainStart(start) + n - 1;
    const int32_t length = InPlaceLength(in, out, first);
    if (length < 0)
        return length;
    const Ix N = length;
    // The average goes to a temporary array because each deviation needs both the original value
    // and its average, and `out` may be the input itself.
    TempArrays average(1, N);
    if (average.Status() != fmOK)
        return average.Status();
    fmSimpleMA(in, average[0], n, start);
    const double* avg = average[0]->data;
    // Deviation from the average in percent: a value of 105 over an average of 100 gives 5. An
    // average of 0 gives 0 instead of a division by zero.
    for (Ix i = first; i < N; ++i)
        out->data[i] = avg[i] != 0 ? (in->data[i] - avg[i]) / avg[i] * 100 : 0.0;
    SetFirstValid(out, first);
    return fmOK;
}
