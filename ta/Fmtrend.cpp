/*
 * Computes trend and volatility indicators bar by bar: true ranges and their averages, directional
 * movement, trailing stops, swing indexes and range ratios. A function typically checks its
 * arguments, which yields the series length or a negative error, fills its outputs from the first
 * index with enough history, and records that index with SetFirstValid. Several build on others:
 * fmDX on fmDI, fmADXR on fmADX, fmCSIndex on fmADXR, fmWellesVolatility on fmATR and
 * fmAccumSwingIndex on fmSwingIndex. Their lead-ins add up along that chain, so a changed first
 * index in one has to be carried into its callers.
 */
#include "ta/Fmtrend.h"

#include "ta/Fmaverage.h"
#include "ta/Fmframe.h"
#include "ta/Fmstats.h"

#include <cmath>

using namespace qm::fm;

namespace {

// The true range of bar i, from the close before it; the first bar of a
// series has none and spans its own high and low.
inline double BarRange(const double* high, const double* low, const double* close, Ix i)
{
    // The distances to the previous close bring in gaps: high 13 and low 11.5 after a close of 10
    // give max(1.5, 3, 1.5) = 3. Since close[i - 1] is read, callers treat their starting bar
    // separately.
    return std::max(
        {std::fabs(high[i] - low[i]), std::fabs(high[i] - close[i - 1]), std::fabs(low[i] - close[i - 1])});
}

} // namespace

int32_t fmTR(const fmBars* bars, fmArray* out, int32_t start)
{
    const Ix s = PlainStart(start);
    const int32_t length = qm::fm::CheckArgs({bars}, {}, {out}, s);
    if (length < 0)
        return length;
    const double* high = bars->high.data;
    const double* low = bars->low.data;
    const double* close = bars->close.data;
    double* range = out->data;
    // The starting bar uses its own span even when an earlier close exists, because the series is
    // taken to begin here. The test covers a start at or past the end.
    if (s < length)
        range[s] = std::fabs(high[s] - low[s]);
    for (Ix i = s + 1; i < length; ++i)
        range[i] = BarRange(high, low, close, i);
    SetFirstValid(out, s);
    return fmOK;
}

// Expresses the smoothed upward and downward moves as percentages of the smoothed true range. A
// move needs two bars, so n moves need n + 1 bars and the first result lies at start + n.
int32_t fmDI(const fmBars* bars, fmArray* plusDI, fmArray* minusDI, int32_t n, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {bars}, {}, {plusDI, minusDI});
    if (length < 0)
        return length;
    const Ix s = PlainStart(start);
    const double* high = bars->high.data;
    const double* low = bars->low.data;
    const double* close = bars->close.data;
    // Wilder running sums of +DM and -DM from start + 1 and of the true range
    // from the start, kept in one pass: the sum of the first n values, then
    // sum - sum / n + value.
    auto wilder = [n](double& sum, double value, bool seeding) {
        sum = seeding ? sum + value : sum - sum / n + value;
    };
    double plus = 0, minus = 0, range = 0;
    for (Ix i = s; i < length; ++i) {
        double trueRange = std::fabs(high[i] - low[i]);
        if (i > s)
            trueRange =
                std::max({trueRange, std::fabs(high[i] - close[i - 1]), std::fabs(low[i] - close[i - 1])});
        // The range has a value at bar s but the moves begin one bar later, so their seeding ends
        // one bar apart. With s = 0 and n = 3 the range seeds from bars 0 to 2 and the moves from
        // bars 1 to 3; at bar 3 the range already takes its first smoothing step.
        wilder(range, trueRange, i <= s + n - 1);
        if (i == s)
            continue;
        const double up = high[i] - high[i - 1];
        const double down = low[i - 1] - low[i];
        double plusMove = 0, minusMove = 0;
        // At most one move counts per bar. A high up by 3 with a low down by 1 gives 3 and 0; an
        // inside bar, where both are negative, gives 0 and 0. Past this test the larger move
        // cannot be negative.
        if (!((up < 0 && down < 0) || up == down)) {
            if (up > down)
                plusMove = up;
            else
                minusMove = down;
        }
        wilder(plus, plusMove, i <= s + n);
        wilder(minus, minusMove, i <= s + n);
        if (i >= s + n) {
            // Bars without any range give 0 instead of a division by zero.
            plusDI->data[i] = range != 0 ? plus * 100 / range : 0.0;
            minusDI->data[i] = range != 0 ? minus * 100 / range : 0.0;
        }
    }
    SetFirstValid(plusDI, s + n);
    SetFirstValid(minusDI, s + n);
    return fmOK;
}

int32_t fmDX(const fmBars* bars, fmArray* out, int32_t n, int32_t start)
{
    const int32_t length = fmCheckArgs({bars}, {}, {out});
    if (length < 0)
        return length;
    TempArrays di(2, length);
    if (di.Status() != fmOK)
        return di.Status();
    // The period n is checked in fmDI, whose error is passed on unchanged.
    const int32_t status = fmDI(bars, di[0], di[1], n, start);
    if (status != fmOK)
        return status;
    const Ix first = PlainStart(start) + n;
    for (Ix i = first; i < length; ++i) {
        const double plus = di[0]->data[i], minus = di[1]->data[i];
        // Indicators of 30 and 10 give 20 * 100 / 40 = 50. Neither is negative, so unequal values
        // also guarantee a positive divisor; two zeros take the other branch.
        out->data[i] = plus != minus ? std::fabs(plus - minus) * 100 / (plus + minus) : 0.0;
    }
    SetFirstValid(out, first);
    return fmOK;
}

namespace {

// fmADX in one pass: the directional indicators and their index as fmDI
// and fmDX compute them, and the index's Welles average of m taken as it
// comes, with no series but the output in memory. The running sums take
// their n-th by a multiplication, not a division: a division in the chain
// from each bar to the next would set the pace of the whole series; and
// the index is taken from the sums, whose common factor cancels (the
// results differ from fmDX's in the last bits only).
void DirectionalAverage(const fmBars* bars, double* out, Ix N, Ix s, int32_t n, int32_t m)
{
    // This must come before the initial range below, which reads bar s.
    if (s >= N)
        return;
    const double* high = bars->high.data;
    const double* low = bars->low.data;
    const double* close = bars->close.data;
    const double nth = 1.0 / n;
    const Ix firstIndex = s + n;           // the first directional index
    const Ix firstAverage = s + n + m - 1; // the first average of m of them
    // These are the weights of (average * (m - 1) + dx) / m. With m = 4 an average of 40 and an
    // index of 60 give 0.75 * 40 + 0.25 * 60 = 45.
    const double kept = (m - 1.0) / m, added = 1.0 / m;
    double plus = 0, minus = 0, range = std::fabs(high[s] - low[s]), seed = 0, average = 0;
    // The true range of bar i and its directional moves.
    const auto bar = [&](Ix i, double& trueRange, double& plusMove, double& minusMove) {
        trueRange = std::max({std::fabs(high[i] - low[i]), std::fabs(high[i] - close[i - 1]),
                              std::fabs(low[i] - close[i - 1])});
        // The larger move counts when it is a rise (not when both fall or
        // they are equal), written as choices of values that need no branch.
        const double up = high[i] - high[i - 1];
        const double down = low[i - 1] - low[i];
        plusMove = up > down ? std::max(up, 0.0) : 0.0;
        minusMove = down > up ? std::max(down, 0.0) : 0.0;
    };
    // The sums of the first n ranges and of the first n moves (from the bar
    // after the start), then Wilder's running sums.
    Ix i = s + 1;
    // A series that ends within the lead-in stops here, and nothing is written.
    for (; i < std::min(firstIndex, N); ++i) {
        double trueRange = 0, plusMove = 0, minusMove = 0;
        bar(i, trueRange, plusMove, minusMove);
        range = i <= s + n - 1 ? range + trueRange : range - range * nth + trueRange;
        plus += plusMove;
        minus += minusMove;
    }
    for (; i < N; ++i) {
        double trueRange = 0, plusMove = 0, minusMove = 0;
        bar(i, trueRange, plusMove, minusMove);
        range = range - range * nth + trueRange;
        // The moves started a bar after the range, so their n-th term is still added plainly here
        // while the range is already smoothed, the same offset as in fmDI.
        if (i == firstIndex) {
            plus += plusMove;
            minus += minusMove;
        } else {
            plus = plus - plus * nth + plusMove;
            minus = minus - minus * nth + minusMove;
        }
        // The index of the two indicators: their common factor 100 / range
        // cancels, and without a range both are 0.
        const double dx = range != 0 && plus != minus ? std::fabs(plus - minus) * 100 / (plus + minus) : 0.0;
        // The m - 1 indexes before firstAverage are only summed; the m-th completes their mean.
        // With m = 1 the two first indexes coincide, the seed stays 0 and each output is the index
        // itself.
        if (i < firstAverage) {
            seed += dx;
        } else if (i == firstAverage) {
            average = (seed + dx) / m;
            out[i] = average;
        } else {
            average = kept * average + added * dx;
            out[i] = average;
        }
    }
}

} // namespace

// The first value needs n bars of lead-in to the first index and then m indexes to average: with
// start 0 and n = m = 14 it lies at index 27.
int32_t fmADX(const fmBars* bars, fmArray* out, int32_t n, int32_t m, int32_t start)
{
    if (n >= 1 && m >= 1) {
        // Every value from the first average on is written: only those
        // before it are cleared.
        const int32_t length = qm::fm::CheckArgs({bars}, {}, {out}, PlainStart(start) + n + m - 1);
        if (length < 0)
            return length;
        DirectionalAverage(bars, out->data, length, PlainStart(start), n, m);
        SetFirstValid(out, PlainStart(start) + n + m - 1);
        return fmOK;
    }
    const int32_t length = fmCheckArgs({bars}, {}, {out});
    if (length < 0)
        return length;
    fmDX(bars, out, n, start);
    fmWellesMA(out, out, m, Clamp32(PlainStart(start) + n));
    SetFirstValid(out, PlainStart(start) + n + m - 1);
    return fmOK;
}

// Averages the fmADX value of a bar with the one k bars earlier; k = 0 is accepted and gives fmADX
// itself.
int32_t fmADXR(const fmBars* bars, fmArray* out, int32_t n, int32_t m, int32_t k, int32_t start)
{
    if (n < 1 || m < 1 || k < 0)
        return fmErrInvalidParm;
    const int32_t length = fmCheckArgs({bars}, {}, {out});
    if (length < 0)
        return length;
    TempArrays adx(1, length);
    if (adx.Status() != fmOK)
        return adx.Status();
    const int32_t status = fmADX(bars, adx[0], n, m, start);
    if (status != fmOK)
        return status;
    // Adding k to the first fmADX index makes i - k land on a valid value from the outset. With
    // start 0 and n = m = k = 14 the loop begins at 41 and looks back to 27.
    const Ix first = PlainStart(start) + n + m + k - 1;
    for (Ix i = first; i < length; ++i)
        out->data[i] = (adx[0]->data[i] + adx[0]->data[i - k]) / 2;
    SetFirstValid(out, first);
    return fmOK;
}

int32_t fmATR(const fmBars* bars, fmArray* out, int32_t n, int32_t start)
{
    if (n < 1)
        return fmErrInvalidParm;
    // The Welles average of the true ranges (fmTR, then fmWellesMA in
    // place), in one pass: each range goes into the average as it is taken.
    const Ix s = PlainStart(start);
    const Ix first = s + n - 1;
    const int32_t length = qm::fm::CheckArgs({bars}, {}, {out}, first);
    if (length < 0)
        return length;
    const double* high = bars->high.data;
    const double* low = bars->low.data;
    const double* close = bars->close.data;
    double* average = out->data;
    double sum = s < length ? std::fabs(high[s] - low[s]) : 0.0;
    // The bound takes in the n-th range at `first`. In a shorter series the sum stays incomplete,
    // and the test below keeps it from being used.
    for (Ix i = s + 1; i < std::min<Ix>(first + 1, length); ++i)
        sum += BarRange(high, low, close, i);
    if (first < length) {
        // The same steps as fmWellesMA: no division in the chain from one
        // value to the next.
        const double kept = (n - 1.0) / n, added = 1.0 / n;
        double value = sum / n;
        average[first] = value;
        for (Ix i = first + 1; i < length; ++i) {
            value = kept * value + added * BarRange(high, low, close, i);
            average[i] = value;
        }
    }
    SetFirstValid(out, first);
    return fmOK;
}

// Scales the fmADXR reading of each bar by a smoothed true range and by a constant built from the
// margin, commission and point value.
int32_t fmCSIndex(const fmBars* bars, fmArray* out, int32_t n, double margin, double commission,
                  double pointValue, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {bars}, {}, {out});
    if (length < 0)
        return length;
    TempArrays adxr(1, length);
    if (adxr.Status() != fmOK)
        return adxr.Status();
    const int32_t status = fmADXR(bars, adxr[0], n, n, n, start);
    if (status != fmOK)
        return status;
    // A margin of 2500, a commission of 50 and a point value of 50 give 50 / 50 / 200 * 100 = 0.5.
    // K is finite only for a positive margin and a commission other than -150.
    const double K = pointValue / std::sqrt(margin) / (commission + 150) * 100;
    const Ix s = PlainStart(start);
    const Ix first = s + 3 * Ix(n) - 1;
    if (first < length) {
        double atr = 0;
        // The seed is the mean of the n ranges ending at `first`, not of those at the start, so
        // this average differs from that of fmATR. With s = 0 and n = 3 it covers bars 6 to 8.
        for (Ix i = s + 2 * Ix(n); i <= first; ++i)
            atr += fmTrueRange(bars, int32_t(i));
        atr /= n;
        out->data[first] = K * adxr[0]->data[first] * atr;
        for (Ix i = first + 1; i < length; ++i) {
            atr = (fmTrueRange(bars, int32_t(i)) + (n - 1) * atr) / n;
            out->data[i] = K * adxr[0]->data[i] * atr;
        }
    }
    SetFirstValid(out, first);
    return fmOK;
}

// Trails a stop behind the price and changes sides when a close reaches it. Between bars it
// carries the side, the stop for the next bar, the extreme price of the current side and the
// factor by which the stop closes in on that extreme.
int32_t fmSAR(const fmBars* bars, fmArray* sar, fmArray* position, double step, double maximum, int32_t start)
{
    const int32_t length = fmCheckArgs({bars}, {}, {sar, position});
    if (length < 0)
        return length;
    const Ix s = PlainStart(start);
    const double* high = bars->high.data;
    const double* low = bars->low.data;
    const double* close = bars->close.data;
    if (s + 1 < length) {
        // The first two closes choose the side, equal closes counting as short. The stop then
        // starts at the lower of the two lows for a long and at the higher of the two highs for a
        // short.
        bool isLong = close[s + 1] > close[s];
        double extreme = isLong ? std::min(low[s], low[s + 1]) : std::max(high[s], high[s + 1]);
        double level = extreme;
        double factor = step;
        for (Ix i = s + 2; i < length; ++i) {
            // Prepared for each bar but adopted only when it sets a new extreme: with a step of
            // 0.02 the factor grows by 0.02 each time until `maximum` holds it.
            const double nextFactor = std::min(maximum, factor + step);
            // A close exactly on the stop reverses either side: a long goes on only above it, a
            // short only below it.
            if (isLong && close[i] > level) {
                sar->data[i] = level;
                if (high[i] > extreme) {
                    extreme = high[i];
                    factor = nextFactor;
                }
                // The stop for the next bar, computed after this bar's has been stored. From 100
                // with an extreme of 110 and a factor of 0.02 it moves to 100.2, but it may not
                // exceed either of the last two lows.
                level = std::min({level + factor * (extreme - level), low[i], low[i - 1]});
            } else if (isLong) {
                // The reversing bar reports the highest price of the finished long, including its
                // own high, as the stop of the new short.
                const double reversal = std::max({extreme, high[i], high[i - 1]});
                sar->data[i] = reversal;
                extreme = low[i];
                // The new side starts again from `step`: a reversal at 110 with a low of 100 and a
                // step of 0.02 gives 109.8, raised if one of the last two highs is above that.
                level = std::max({reversal + step * (low[i] - reversal), high[i], high[i - 1]});
                factor = step;
                isLong = false;
            } else if (close[i] >= level) {
                const double reversal = std::min({extreme, low[i], low[i - 1]});
                sar->data[i] = reversal;
                extreme = high[i];
                level = std::min({reversal + step * (high[i] - reversal), low[i], low[i - 1]});
                factor = step;
                isLong = true;
            } else {
                sar->data[i] = level;
                if (low[i] < extreme) {
                    extreme = low[i];
                    factor = nextFactor;
                }
                level = std::max({level + factor * (extreme - level), high[i], high[i - 1]});
            }
            // Read after any change of side, so the reversing bar already carries the new
            // position.
            position->data[i] = isLong ? 1.0 : -1.0;
        }
    }
    SetFirstValid(sar, s + 2);
    SetFirstValid(position, s + 2);
    return fmOK;
}

int32_t fmSwingIndex(const fmBars* bars, fmArray* out, double limitMove, int32_t start)
{
    const int32_t length = fmCheckArgs({bars}, {}, {out});
    if (length < 0)
        return length;
    const Ix s = PlainStart(start);
    const double* open = bars->open.data;
    const double* high = bars->high.data;
    const double* low = bars->low.data;
    const double* close = bars->close.data;
    for (Ix i = s + 1; i < length; ++i) {
        const double A = std::fabs(high[i] - close[i - 1]);
        const double B = std::fabs(low[i] - close[i - 1]);
        const double C = high[i] - low[i];
        const double D = std::fabs(close[i - 1] - open[i - 1]) / 4;
        double R;
        // The largest of the three distances picks the form of R. With A = 3, B = 1, C = 2 and D =
        // 0.5 the first applies and R = 3 - 0.5 + 0.5 = 3.
        if (A >= B && A >= C)
            R = A - B / 2 + D;
        else if (B >= A && B >= C)
            R = B - A / 2 + D;
        else
            R = C + D;
        // Both values are divisors below. Such a bar writes nothing and keeps what the output
        // already holds, which fmAccumSwingIndex then adds like any other value.
        if (R == 0 || limitMove == 0)
            continue;
        const double move =
            close[i] - close[i - 1] + (close[i] - open[i]) / 2 + (close[i - 1] - open[i - 1]) / 4;
        out->data[i] = move / R * 50 * std::max(A, B) / limitMove;
    }
    SetFirstValid(out, s + 1);
    return fmOK;
}

int32_t fmAccumSwingIndex(const fmBars* bars, fmArray* out, double limitMove, int32_t start)
{
    const int32_t status = fmSwingIndex(bars, out, limitMove, start);
    if (status != fmOK)
        return status;
    // The value at start + 1 is already the first total. Going upwards matters, since each step
    // reads the total just written: 5, -2, 4 become 5, 3, 7.
    for (Ix i = PlainStart(start) + 2; i < out->size; ++i)
        out->data[i] += out->data[i - 1];
    return fmOK;
}

// Follows the most favourable close since the last reversal with a stop at a distance of `factor`
// average ranges, and reverses when a close passes that stop.
int32_t fmWellesVolatility(const fmBars* bars, fmArray* significantClose, fmArray* range, fmArray* stop,
                           fmArray* position, double factor, int32_t n, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {bars}, {}, {significantClose, range, stop, position});
    if (length < 0)
        return length;
    const Ix s = PlainStart(start);
    // The averages are scaled in place, so `range` returns the stop distance rather than the plain
    // average. This has to be finished before the loop below reads it.
    fmATR(bars, range, n, Clamp32(s));
    for (Ix i = s + n - 1; i < length; ++i)
        range->data[i] *= factor;
    SetFirstValid(range, s + n - 1);
    // With start 0 and n = 1 the sum is -1, hence the lower bound of 0.
    const Ix a = std::max<Ix>(s + n - 2, 0);
    const double* close = bars->close.data;
    if (a < length) {
        double sic = close[a];
        significantClose->data[a] = sic;
        // The walk begins on the short side, so the first reversal can only be to long.
        bool isLong = false;
        for (Ix i = a + 1; i < length; ++i) {
            if (isLong) {
                // The stop comes from the best close before this bar, so a bar cannot move the
                // stop it is tested against. With a best close of 100 and a distance of 6 the stop
                // is 94; a close of 103 affects only the next one.
                stop->data[i] = sic - range->data[i - 1];
                if (close[i] > sic)
                    sic = close[i];
                if (close[i] < stop->data[i]) {
                    // The new side measures its best close from the reversing bar, not from the
                    // old side's peak.
                    sic = close[i];
                    // Positions are written only on reversing bars, so this output marks the
                    // changes and does not repeat the side held in between.
                    position->data[i] = -1;
                    isLong = false;
                }
            } else {
                stop->data[i] = sic + range->data[i - 1];
                if (close[i] < sic)
                    sic = close[i];
                if (close[i] > stop->data[i]) {
                    sic = close[i];
                    position->data[i] = 1;
                    isLong = true;
                }
            }
            significantClose->data[i] = sic;
        }
    }
    SetFirstValid(significantClose, a);
    SetFirstValid(stop, a + 1);
    SetFirstValid(position, a + 1);
    return fmOK;
}

// Divides the span of the last n values by the sum of their n relative changes, so a steady move
// scores higher than one that goes back and forth over the same span.
int32_t fmVHF(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {}, {in}, {out});
    if (length < 0)
        return length;
    const Ix N = length;
    const Ix s = RaisedStart(start, {in});
    const Ix first = s + n;
    const double* x = in->data;
    // A step from 10 to 12 counts as 0.2; after a value of 0 no ratio exists and the step counts
    // as 0.
    auto term = [x](Ix i) { return x[i - 1] != 0 ? std::fabs(x[i] - x[i - 1]) / x[i - 1] : 0.0; };
    double S = 0;
    // Only n - 1 terms are summed here; the callback adds the n-th when the first window is
    // complete.
    for (Ix i = s + 1; i < std::min(first, N); ++i)
        S += term(i);
    // The running sum relies on the callback being called for rising i without gaps. With s = 0
    // and n = 3 the call at 3 completes terms 1 to 3, and the call at 4 adds term 4 and drops term
    // 1. A false result is reported as a failed allocation.
    if (!SlideExtremes(x, x, s + 1, N, n, [&](Ix i, double lowest, double highest) {
            S += term(i);
            if (i > first)
                S -= term(i - n);
            out->data[i] = S != 0 ? (highest - lowest) / S : 0.0;
        }))
        return fmErrMalloc;
    SetFirstValid(out, first);
    return fmOK;
}

// For each bar takes the largest price displacement over lags 1 to n - 1, each measured against
// the mean range times the root of the number of bars averaged. With n = 1 there is no lag and
// both outputs are 0.
int32_t fmRWI(const fmBars* bars, fmArray* high, fmArray* low, int32_t n, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {bars}, {}, {high, low});
    if (length < 0)
        return length;
    const Ix N = length;
    const Ix s = PlainStart(start);
    const Ix first = s + n;
    const double* H = bars->high.data;
    const double* L = bars->low.data;
    const double* C = bars->close.data;
    if (first < N) {
        // Running sums of the range give each window's mean in one step; the
        // terms over every lag make the index a scan of the window per bar.
        TempArrays scratch(3, std::max<Ix>(N - s + 1, Ix(n) + 1));
        if (scratch.Status() != fmOK)
            return scratch.Status();
        double* sums = scratch[0]->data;
        for (Ix i = s; i < N; ++i) {
            const double range = i == s ? H[i] - L[i] : std::max(H[i] - L[i], C[i - 1] - L[i]);
            // Entry k is the total of the first k ranges, so entry 0 stands for the empty total
            // and the scratch needs one entry more than there are bars.
            sums[size_t(i - s + 1)] = sums[size_t(i - s)] + range;
        }
        double* lowTerms = scratch[1]->data;
        double* highTerms = scratch[2]->data;
        for (Ix q = first; q < N; ++q) {
            // Starting from 0 means that lags with negative displacement leave the result at 0.
            double bestLow = 0, bestHigh = 0;
            for (Ix j = 1; j < n; ++j) {
                // The upper total ends at bar q - 1, so the mean covers the j + 1 bars before q:
                // with s = 0, q = 5 and j = 2 these are bars 2 to 4. The largest lag at the first
                // q reaches exactly entry 0.
                const double mean = (sums[size_t(q - s)] - sums[size_t(q - j - 1 - s)]) / double(j + 1);
                if (mean != 0) {
                    const double scale = std::sqrt(double(j + 1)) * mean;
                    // A high of 110 three bars back, a low of 100 now and a mean range of 2 give
                    // 10 / (sqrt(4) * 2) = 2.5.
                    lowTerms[size_t(j)] = (H[q - j] - L[q]) / scale;
                    highTerms[size_t(j)] = (H[q] - L[q - j]) / scale;
                }
                bestLow = std::max(bestLow, lowTerms[size_t(j)]);
                bestHigh = std::max(bestHigh, highTerms[size_t(j)]);
            }
            low->data[q] = bestLow;
            high->data[q] = bestHigh;
        }
    }
    SetFirstValid(high, first);
    SetFirstValid(low, first);
    return fmOK;
}
