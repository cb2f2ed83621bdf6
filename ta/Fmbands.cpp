#include "ta/Fmbands.h"

#include "ta/Fmaverage.h"
#include "ta/Fmframe.h"
#include "ta/Fmmoments.h"
#include "ta/Fmoscil.h"
#include "ta/Fmstats.h"

#include <bit>
#include <cmath>
#include <vector>

using namespace qm::fm;

namespace {

// The mean and the sample deviation of the typical prices over every window
// of n bars from the start, handed to put(i, mean, deviation); -3 when the
// scratch for the typical prices cannot be had. Each typical price is taken
// once, as the window reaches it, and kept while the window holds it.
template <typename Put>
int32_t TypicalBands(const fmBars* bars, int32_t length, int32_t n, int32_t start, Put put)
{
    TempRings ring(1, n, length);
    if (ring.Status() != fmOK)
        return ring.Status();
    const SeriesRing typical = ring[0];
    const double* high = bars->high.data;
    const double* low = bars->low.data;
    const double* close = bars->close.data;
    const auto take = [&](Ix i) { typical[i] = (high[i] + low[i] + close[i]) * qm::fm::kThird; };
    const Ix from = PlainStart(start), first = from + n - 1;
    for (Ix i = from; i < std::min<Ix>(first, length); ++i)
        take(i);
    WindowMoments<false, SeriesRing> window(typical, typical, n);
    const double inverseN = 1.0 / n, inverseSample = n > 1 ? 1.0 / (n - 1.0) : 0.0;
    for (Ix i = first; i < length; ++i) {
        take(i);
        window.MoveTo(i);
        put(i, window.MeanX(inverseN), std::sqrt(window.SquaresX(inverseN) * inverseSample));
    }
    return fmOK;
}

// The two projection bands at every bar from start + 2n - 2: the extreme of
// each of the last n prices carried forward along its series' regression
// slope. A scan of the window per bar by definition.
template <typename Put>
int32_t Projection(const fmBars* bars, int32_t length, int32_t n, int32_t start, Put put)
{
    TempArrays scratch(3, length);
    if (scratch.Status() != fmOK)
        return scratch.Status();
    fmArray* highSlope = scratch[0];
    fmArray* lowSlope = scratch[1];
    fmRegressionLineMv(&bars->high, highSlope, scratch[2], n, start, length - 1);
    fmRegressionLineMv(&bars->low, lowSlope, scratch[2], n, start, length - 1);
    for (Ix i = PlainStart(start) + 2 * Ix(n) - 2; i < length; ++i) {
        double upper = bars->high.data[i], lower = bars->low.data[i];
        for (Ix j = 1; j < n; ++j) {
            upper = std::max(upper, bars->high.data[i - j] + double(j) * highSlope->data[i]);
            lower = std::min(lower, bars->low.data[i - j] + double(j) * lowSlope->data[i]);
        }
        put(i, upper, lower);
    }
    return fmOK;
}

} // namespace

int32_t fmBollinger(const fmBars* bars, fmArray* upper, fmArray* middle, fmArray* lower, double width,
                    int32_t n, int32_t start)
{
    if (n < 1)
        return fmErrInvalidParm;
    const int32_t length = qm::fm::CheckArgs({bars}, {}, {upper, middle, lower}, PlainStart(start) + n - 1);
    if (length < 0)
        return length;
    double* up = upper->data;
    double* mid = middle->data;
    double* down = lower->data;
    const int32_t status = TypicalBands(bars, length, n, start, [&](Ix i, double mean, double deviation) {
        mid[i] = mean;
        up[i] = mean + width * deviation;
        down[i] = mean - width * deviation;
    });
    if (status != fmOK)
        return status;
    const Ix first = PlainStart(start) + n - 1;
    SetFirstValid(upper, first);
    SetFirstValid(middle, first);
    SetFirstValid(lower, first);
    return fmOK;
}

int32_t fmBollingerWidth(const fmBars* bars, fmArray* out, double width, int32_t n, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {bars}, {}, {out});
    if (length < 0)
        return length;
    const int32_t status = TypicalBands(bars, length, n, start, [&](Ix i, double, double deviation) {
        out->data[i] = width * 2 * deviation;
    });
    if (status != fmOK)
        return status;
    SetFirstValid(out, PlainStart(start) + n - 1);
    return fmOK;
}

int32_t fmProjectionBands(const fmBars* bars, fmArray* upper, fmArray* lower, int32_t n, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {bars}, {}, {upper, lower});
    if (length < 0)
        return length;
    const int32_t status = Projection(bars, length, n, start, [&](Ix i, double u, double l) {
        upper->data[i] = u;
        lower->data[i] = l;
    });
    SetFirstValid(upper, PlainStart(start) + 2 * Ix(n) - 2);
    SetFirstValid(lower, PlainStart(start) + 2 * Ix(n) - 2);
    return status;
}

int32_t fmProjectionBandwidth(const fmBars* bars, fmArray* out, int32_t n, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {bars}, {}, {out});
    if (length < 0)
        return length;
    const int32_t status = Projection(bars, length, n, start, [&](Ix i, double u, double l) {
        out->data[i] = u + l != 0 ? (u - l) * 200 / (u + l) : 0.0;
    });
    SetFirstValid(out, PlainStart(start) + 2 * Ix(n) - 2);
    return status;
}

int32_t fmStdErrBands(const fmArray* in, fmArray* upper, fmArray* middle, fmArray* lower, double width,
                      int32_t n, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {}, {in}, {upper, middle, lower});
    if (length < 0)
        return length;
    TempArrays error(1, length);
    if (error.Status() != fmOK)
        return error.Status();
    const Ix s = RaisedStart(start, {in});
    fmLstSqrMA(in, middle, n, Clamp32(s));
    fmStdErrMv(in, error[0], n, Clamp32(s));
    const Ix first = s + n - 1;
    for (Ix i = first; i < length; ++i) {
        const double e = width * error[0]->data[i];
        upper->data[i] = middle->data[i] + e;
        lower->data[i] = middle->data[i] - e;
    }
    SetFirstValid(upper, first);
    SetFirstValid(lower, first);
    return fmOK;
}

int32_t fmChaikinVolatility(const fmBars* bars, fmArray* out, int32_t n, int32_t start)
{
    const Ix s = PlainStart(start);
    // Every value from s + n on is written below: only those before it are cleared.
    const int32_t length =
        n >= 0 ? qm::fm::CheckArgs({bars}, {}, {out}, s + n) : fmCheckArgs({bars}, {}, {out});
    if (length < 0)
        return length;
    const double k = 2.0 / (n + 1.0);
    const double* high = bars->high.data;
    const double* low = bars->low.data;
    if (n >= 0 && n < length && s < length) {
        // The average range and its rate of change over n bars in one pass,
        // the last n + 1 averages in a ring: as fmRateOfChange(average, 100,
        // n) computes it, without the series of averages in memory.
        const size_t span = static_cast<size_t>(n) + 1;
        std::vector<double> ring(span);
        double* y = out->data;
        double average = high[s] - low[s];
        ring[0] = average;
        size_t slot = 1 % span;
        const auto step = [&](Ix i) {
            average = (high[i] - low[i]) * k + (1 - k) * average;
            ring[slot] = average;
            slot = slot + 1 == span ? 0 : slot + 1;
        };
        Ix i = s + 1;
        for (; i < std::min<Ix>(s + n, length); ++i)
            step(i);
        if (n == 0 && s < length)
            y[s] = 0.0; // its own rate of change
        for (; i < length; ++i) {
            step(i);
            // Without a branch, as fmRateOfChange: a zero base answers +0.
            const double before = ring[slot]; // n bars back
            const double zero = before == 0;
            y[i] = 100 * (average - before) / (before + zero) * (1 - zero) + 0.0;
        }
        SetFirstValid(out, s + n);
        return fmOK;
    }
    TempArrays range(1, length);
    if (range.Status() != fmOK)
        return range.Status();
    double* r = range[0]->data;
    for (Ix i = s; i < length; ++i) {
        const double spread = high[i] - low[i];
        r[i] = i == s ? spread : spread * k + (1 - k) * r[i - 1];
    }
    fmSetFirstValid(range[0], Clamp32(s));
    return fmRateOfChange(range[0], out, 100, n, Clamp32(s));
}

namespace {

// Adds `series` on a higher close and subtracts it on a lower one, over bars
// from + 1 .. to.
double SignedByClose(const fmBars* bars, const fmArray& series, int32_t from, int32_t to, double total)
{
    for (Ix i = std::max<Ix>(Ix(from) + 1, 1); i < bars->size && i <= to; ++i) {
        if (bars->close.data[i] > bars->close.data[i - 1])
            total += series.data[i];
        else if (bars->close.data[i] < bars->close.data[i - 1])
            total -= series.data[i];
    }
    return total;
}

// out[i] = next(i, out[i - 1]) for every bar after the start: the series
// that go from each bar to the next by its change from the bar before.
template <typename Next> int32_t FromBarBefore(const fmBars* bars, fmArray* out, int32_t start, Next next)
{
    const int32_t length = fmCheckArgs({bars}, {}, {out});
    if (length < 0)
        return length;
    const Ix s = PlainStart(start);
    double* y = out->data;
    for (Ix i = s + 1; i < length; ++i)
        y[i] = next(i, y[i - 1]);
    SetFirstValid(out, s + 1);
    return fmOK;
}

} // namespace

int32_t fmOBV(const fmBars* bars, fmArray* out, int32_t start)
{
    return FromBarBefore(bars, out, start, [bars](Ix i, double before) {
        const double change = bars->close.data[i] - bars->close.data[i - 1];
        const double volume = bars->volume.data[i];
        return before + (change > 0 ? volume : change < 0 ? -volume : 0.0);
    });
}

double fmOBVol(const fmBars* bars, int32_t from, int32_t to)
{
    if (!bars || !bars->date.data)
        return 0.0;
    return SignedByClose(bars, bars->volume, from, to, 0.0);
}

double fmOBOi(const fmBars* bars, int32_t from, int32_t to)
{
    if (!bars || !bars->date.data || from < 0 || from >= bars->size)
        return 0.0;
    return SignedByClose(bars, bars->openInterest, from, to, bars->openInterest.data[from]);
}

int32_t fmVWAP(const fmBars* bars, fmArray* out, int32_t start)
{
    const int32_t length = fmCheckArgs({bars}, {}, {out});
    if (length < 0)
        return length;
    const Ix s = PlainStart(start);
    // Whole units of volume, kept in a double: exact for any volume the
    // bars carry, and beyond the range of int32 as well.
    double volume = 0, amount = 0;
    for (Ix i = s; i < length; ++i) {
        volume = std::trunc(volume + bars->volume.data[i]);
        amount += (bars->high.data[i] + bars->low.data[i] + bars->close.data[i]) / 3 * bars->volume.data[i];
        if (volume != 0)
            out->data[i] = amount / volume;
    }
    SetFirstValid(out, s);
    return fmOK;
}

int32_t fmAccumDist(const fmBars* bars, fmArray* out, int32_t start)
{
    // Every value from the start on is written below: only those before it are cleared.
    const Ix s = PlainStart(start);
    const int32_t length = qm::fm::CheckArgs({bars}, {}, {out}, s);
    if (length < 0)
        return length;
    const double* high = bars->high.data;
    const double* low = bars->low.data;
    const double* close = bars->close.data;
    const double* volume = bars->volume.data;
    double* y = out->data;
    // The running total stays in a register: the output is only written.
    // A bar without a range counts as a rise or a fall of its close (the
    // first bar as a rise).
    if (s < length) {
        const double first =
            high[s] != low[s] ? ((close[s] - low[s]) - (high[s] - close[s])) / (high[s] - low[s]) : 1.0;
        double total = 0.0 + first * volume[s];
        y[s] = total;
        for (Ix i = s + 1; i < length; ++i) {
            const double range = high[i] - low[i];
            const double f = high[i] != low[i]          ? ((close[i] - low[i]) - (high[i] - close[i])) / range
                             : close[i] >= close[i - 1] ? 1.0
                                                        : -1.0;
            total += f * volume[i];
            y[i] = total;
        }
    }
    SetFirstValid(out, s);
    return fmOK;
}

int32_t fmAccumulate(const fmArray* in, fmArray* out, int32_t start)
{
    const int32_t length = fmCheckArgs({}, {in}, {out});
    if (length < 0)
        return length;
    const Ix s = RaisedStart(start, {in});
    for (Ix i = s; i < length; ++i)
        out->data[i] = (i == s ? 0.0 : out->data[i - 1]) + in->data[i];
    SetFirstValid(out, s);
    return fmOK;
}

int32_t fmMoneyFlowIndex(const fmBars* bars, fmArray* out, int32_t n, int32_t start)
{
    if (n < 1)
        return fmErrInvalidParm;
    const Ix s = PlainStart(start);
    const Ix first = s + n;
    const int32_t length = qm::fm::CheckArgs({bars}, {}, {out}, first);
    if (length < 0)
        return length;
    // Each bar's money flow on the side its typical price moved to, taken
    // once and kept for the window it leaves n bars later.
    TempRings ring(3, n, length);
    if (ring.Status() != fmOK)
        return ring.Status();
    const SeriesRing risingFlows = ring[0]; // the flow, or 0 where the price did not rise
    const SeriesRing fallingFlows = ring[1];
    const SeriesRing sides = ring[2]; // +1 rising, -1 falling, 0 unchanged
    // Flows are counted so that a side without flows in the window is
    // exactly 0, not the rounding left by the flows that left it. The sides
    // are random: the sums take the flows through bit masks, not branches.
    const auto onlyIf = [](double value, bool keep) {
        return std::bit_cast<double>(std::bit_cast<uint64_t>(value) & (0 - uint64_t(keep)));
    };
    double positive = 0, negative = 0;
    Ix positives = 0, negatives = 0;
    const auto add = [&](Ix i, double sign) {
        const Ix side = Ix(sides[i]), count = Ix(sign);
        positive += sign * risingFlows[i];
        negative += sign * fallingFlows[i];
        positives += count * (side > 0);
        negatives += count * (side < 0);
        positive = onlyIf(positive, positives != 0);
        negative = onlyIf(negative, negatives != 0);
    };
    const auto typical = [bars](Ix i) {
        return (bars->high.data[i] + bars->low.data[i] + bars->close.data[i]) / 3;
    };
    double before = s < length ? typical(s) : 0.0;
    for (Ix i = s + 1; i < length; ++i) {
        const double now = typical(i);
        const double flow = now * bars->volume.data[i];
        risingFlows[i] = onlyIf(flow, now > before);
        fallingFlows[i] = onlyIf(flow, now < before);
        sides[i] = double(Ix(now > before) - Ix(now < before));
        before = now;
        add(i, 1);
        if (i > first)
            add(i - n, -1);
        if (i >= first)
            out->data[i] = negative != 0 ? 100 - 100 / (positive / negative + 1) : 0.0;
    }
    SetFirstValid(out, first);
    return fmOK;
}

int32_t fmPVrank(const fmBars* bars, fmArray* out, int32_t start)
{
    return FromBarBefore(bars, out, start, [bars](Ix i, double) {
        const bool priceUp = bars->close.data[i] >= bars->close.data[i - 1];
        const bool volumeUp = bars->volume.data[i] >= bars->volume.data[i - 1];
        return priceUp ? (volumeUp ? 1.0 : 2.0) : (volumeUp ? 4.0 : 3.0);
    });
}

int32_t fmPVT(const fmBars* bars, fmArray* out, int32_t start)
{
    return FromBarBefore(bars, out, start, [bars](Ix i, double before) {
        const double* close = bars->close.data;
        const double added =
            close[i - 1] != 0 ? (close[i] - close[i - 1]) * bars->volume.data[i] / close[i - 1] : 0.0;
        return before + added;
    });
}

int32_t fmWilliamsAD(const fmBars* bars, fmArray* out, int32_t start)
{
    return FromBarBefore(bars, out, start, [bars](Ix i, double before) {
        const double* close = bars->close.data;
        double change = 0;
        if (close[i] > close[i - 1])
            change = close[i] - std::min(bars->low.data[i], close[i - 1]);
        else if (close[i] < close[i - 1])
            change = -(std::max(bars->high.data[i], close[i - 1]) - close[i]);
        return before + change;
    });
}
