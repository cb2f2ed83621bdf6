#include "ta/Fmoscil.h"

#include "ta/Fmaverage.h"
#include "ta/Fmframe.h"
#include "ta/Fmstats.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace qm::fm;

namespace {

double Ratio100(double part, double whole)
{
    return whole != 0 ? part * 100 / whole : 0.0;
}

} // namespace

int32_t fmRMI(const fmArray* in, fmArray* out, int32_t n, int32_t m, int32_t start)
{
    if (n < 1 || m < 0)
        return fmErrInvalidParm;
    const int32_t length = fmCheckArgs({}, {in}, {out});
    if (length < 0)
        return length;
    const Ix N = length;
    const Ix s = RaisedStart(start, {in}) + m;
    const Ix first = s + n - 1;
    const double* x = in->data;
    double up = 0, down = 0;
    for (Ix i = s; i <= first && i < N; ++i) {
        if (x[i] > x[i - m])
            up += x[i] - x[i - m];
        else
            down += x[i - m] - x[i];
    }
    double U = up / n, D = down / n;
    if (first < N && U + D != 0)
        out->data[first] = U * 100 / (U + D);
    for (Ix i = first + 1; i < N; ++i) {
        if (x[i] > x[i - m]) {
            D = (n - 1) * D / n;
            U = (x[i] - x[i - m] + (n - 1) * U) / n;
        } else {
            D = ((n - 1) * D + x[i - m] - x[i]) / n;
            U = (n - 1) * U / n;
        }
        out->data[i] = Ratio100(U, U + D);
    }
    SetFirstValid(out, first);
    return fmOK;
}

int32_t fmRSI(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    return fmRMI(in, out, n, 1, start);
}

int32_t fmStochastic(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    if (n < 1)
        return fmErrInvalidParm;
    const Ix s = RaisedStart(start, {in});
    const int32_t length = qm::fm::CheckArgs({}, {in}, {out}, s + n - 1);
    if (length < 0)
        return length;
    const double* x = in->data;
    if (!SlideExtremes(x, x, s, length, n, [&](Ix i, double L, double H) {
            out->data[i] = H == L ? 100.0 : (x[i] - L) * 100 / (H - L);
        }))
        return fmErrMalloc;
    SetFirstValid(out, s + n - 1);
    return fmOK;
}

int32_t fmStochasticOscillator(const fmBars* bars, fmArray* k, fmArray* d, int32_t type, int32_t kPeriod,
                               int32_t kSmoothing, int32_t dPeriod, int32_t start)
{
    if (kPeriod < 1)
        return fmErrInvalidParm;
    const int32_t length = fmCheckArgs({bars}, {}, {k, d});
    if (length < 0)
        return length;
    const Ix from = PlainStart(start);
    const Ix first = from + kPeriod - 1;
    // Per bar, once: the lowest non-zero and the highest of its four prices;
    // the window's lowest is also capped by the close of its first bar.
    TempArrays perBar(2, length, false);
    if (perBar.Status() != fmOK)
        return perBar.Status();
    double* barLow = perBar[0]->data;
    double* barHigh = perBar[1]->data;
    const double* close = bars->close.data;
    for (Ix i = from; i < length; ++i) {
        double low = std::numeric_limits<double>::infinity(), high = close[i];
        for (const double price : {bars->open.data[i], bars->high.data[i], bars->low.data[i], close[i]}) {
            if (price != 0)
                low = std::min(low, price);
            high = std::max(high, price);
        }
        barLow[i] = low;
        barHigh[i] = high;
    }
    if (!SlideExtremes(barLow, barHigh, from, length, kPeriod, [&](Ix i, double lowest, double H) {
            const double L = std::min(lowest, close[i - kPeriod + 1]);
            k->data[i] = H == L ? 100.0 : (close[i] - L) * 100 / (H - L);
        }))
        return fmErrMalloc;
    SetFirstValid(k, first);
    // Only the exponential, simple and Welles averages run in place; with
    // another type %K stays unsmoothed.
    fmMovingAverage(k, k, type, kSmoothing, Clamp32(first));
    return fmMovingAverage(k, d, type, dPeriod, Clamp32(first));
}

int32_t fmStochRSI(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {}, {in}, {out});
    if (length < 0)
        return length;
    TempArrays rsi(1, length);
    if (rsi.Status() != fmOK)
        return rsi.Status();
    fmRSI(in, rsi[0], n, start);
    return fmStochastic(rsi[0], out, n, Clamp32(PlainStart(start) + n));
}

int32_t fmWilliamsR(const fmBars* bars, fmArray* out, int32_t n, int32_t start)
{
    if (n < 1)
        return fmErrInvalidParm;
    const Ix from = PlainStart(start);
    const int32_t length = qm::fm::CheckArgs({bars}, {}, {out}, from + n - 1);
    if (length < 0)
        return length;
    const double* close = bars->close.data;
    if (!SlideExtremes(bars->low.data, bars->high.data, from, length, n, [&](Ix i, double L, double H) {
            out->data[i] = H != L ? (H - close[i]) * 100 / (H - L) : 0.0;
        }))
        return fmErrMalloc;
    SetFirstValid(out, from + n - 1);
    return fmOK;
}

int32_t fmRateOfChange(const fmArray* in, fmArray* out, double factor, int32_t m, int32_t start)
{
    if (m < 0)
        return fmErrInvalidParm;
    // Every value from s on is written below: only those before it are cleared.
    const Ix s = RaisedStart(start, {in}) + m;
    const int32_t length = qm::fm::CheckArgs({}, {in}, {out}, s);
    if (length < 0)
        return length;
    const double* x = in->data;
    double* y = out->data;
    if (factor == 0) {
        for (Ix i = s; i < length; ++i)
            y[i] = x[i] - x[i - m];
    } else {
        // Every change first, without a branch, so that the divisions run
        // side by side; then, only if some base was 0, those changes go
        // back to the cleared output's 0.
        // The zero bases are counted in doubles (they vectorize with the
        // rest), four counts side by side so that no one sum sets the pace.
        double counts[4] = {};
        Ix i = s;
        for (; i + 4 <= length; i += 4) {
            for (Ix k = 0; k < 4; ++k) {
                const double before = x[i + k - m];
                y[i + k] = factor * (x[i + k] - before) / before;
                counts[k] += before == 0;
            }
        }
        for (; i < length; ++i) {
            const double before = x[i - m];
            y[i] = factor * (x[i] - before) / before;
            counts[0] += before == 0;
        }
        double zeros = counts[0] + counts[1] + counts[2] + counts[3];
        for (Ix i = s; zeros > 0 && i < length; ++i)
            if (x[i - m] == 0) {
                y[i] = 0.0;
                --zeros;
            }
    }
    SetFirstValid(out, s);
    return fmOK;
}

int32_t fmCCI(const fmBars* bars, fmArray* out, int32_t n, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {bars}, {}, {out});
    if (length < 0)
        return length;
    TempArrays scratch(1, length);
    if (scratch.Status() != fmOK)
        return scratch.Status();
    fmArray* tp = scratch[0];
    const Ix from = PlainStart(start);
    for (Ix i = from; i < length; ++i)
        tp->data[i] = bars->high.data[i] + bars->low.data[i] + bars->close.data[i];
    // The window's mean and its mean deviation come from one scan of the
    // window per bar (the deviation needs the window's own mean anyway);
    // summing afresh keeps a run of equal prices at exactly 0.
    for (Ix i = from + n - 1; i < length; ++i) {
        double sum = 0;
        for (Ix j = i - n + 1; j <= i; ++j)
            sum += tp->data[j];
        const double avg = sum / n;
        double deviation = 0;
        for (Ix j = i - n + 1; j <= i; ++j)
            deviation += std::fabs(tp->data[j] - avg);
        out->data[i] = deviation != 0 ? (tp->data[i] - avg) / (deviation / n * 0.015) : 0.0;
    }
    SetFirstValid(out, from + n - 1);
    return fmOK;
}

int32_t fmDPO(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {}, {in}, {out});
    if (length < 0)
        return length;
    const Ix N = length;
    const Ix h = n / 2 + 1;
    const Ix s = RaisedStart(start, {in});
    const double* x = in->data;
    // The window holds exactly n values (also for n = 1), and a value is
    // written only at an index of the array.
    const Ix w = s + n;
    double sum = 0;
    for (Ix i = s; i < std::min(w, N); ++i)
        sum += x[i];
    auto put = [&](Ix j) {
        if (j >= 0)
            out->data[j] = x[j] - sum / n;
    };
    if (w < N)
        put(w - h - 1);
    for (Ix i = w; i < N; ++i) {
        sum += x[i] - x[i - n];
        put(i - h);
    }
    out->size = int32_t(std::max<Ix>(N - h, 0));
    SetFirstValid(out, std::max<Ix>(s + n - h - 1, 0));
    return fmOK;
}

int32_t fmRangeIndicator(const fmBars* bars, fmArray* out, int32_t n, int32_t p, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {bars}, {}, {out});
    if (length < 0)
        return length;
    TempArrays ratio(1, length);
    if (ratio.Status() != fmOK)
        return ratio.Status();
    const double* close = bars->close.data;
    const Ix from = PlainStart(start) + 1;
    for (Ix i = from; i < length; ++i) {
        const double range = fmTrueRange(bars, int32_t(i));
        ratio[0]->data[i] = close[i] > close[i - 1] ? range / (close[i] - close[i - 1]) : range;
    }
    fmSetFirstValid(ratio[0], Clamp32(from));
    const int32_t status = fmStochastic(ratio[0], out, n, 1);
    if (status != fmOK)
        return status;
    fmExpMA(out, out, p, n);
    SetFirstValid(out, PlainStart(start) + n);
    return fmOK;
}

namespace {

// The volume force of Klinger's oscillator bar by bar: each bar's trend (the
// direction of high + low + close, kept through a flat bar) and the moves
// summed since the trend last turned. Trends turn at random on real bars:
// the turns are taken without a branch, which would be mispredicted about
// every other bar.
class VolumeForce {
  public:
    VolumeForce(const fmBars* bars, Ix at, int trend)
        : high_(bars->high.data), low_(bars->low.data), close_(bars->close.data), volume_(bars->volume.data),
          trend_(trend), previousSum_(high_[at] + low_[at] + close_[at]), previousMove_(high_[at] - low_[at])
    {
    }

    double At(Ix i)
    {
        const double sum = high_[i] + low_[i] + close_[i];
        const int previousTrend = trend_;
        const int direction = int(sum > previousSum_) - int(sum < previousSum_);
        trend_ = direction + trend_ * int(direction == 0);
        const double move = high_[i] - low_[i];
        const double since[2] = {cumulative_, previousMove_};
        cumulative_ = move + since[trend_ != previousTrend];
        previousSum_ = sum;
        previousMove_ = move;
        return cumulative_ != 0 ? std::fabs(2 * move / cumulative_ - 1) * volume_[i] * trend_ * 100 : 0.0;
    }

  private:
    const double* high_;
    const double* low_;
    const double* close_;
    const double* volume_;
    int trend_;
    double previousSum_;
    double previousMove_;
    double cumulative_ = 0;
};

} // namespace

int32_t fmKO(const fmBars* bars, fmArray* oscillator, fmArray* signal, int32_t signalPeriod, int32_t start)
{
    // The values from the first bar that can have a force on are written
    // (or cleared) below: only those before it are cleared here.
    const int32_t length = qm::fm::CheckArgs({bars}, {}, {oscillator, signal}, PlainStart(start) + 2);
    if (length < 0)
        return length;
    const double* high = bars->high.data;
    const double* low = bars->low.data;
    const double* close = bars->close.data;
    double* out = oscillator->data;
    double* lineOut = signal->data;
    const Ix s = PlainStart(start);
    Ix first = s + 2; // the first bar that can have a previous trend
    bool found = false;
    // The volume force of each bar feeds its 34- and 55-bar exponential
    // averages as it is made (seeded with the first force, stepped as
    // fmExpMA steps), and their difference is the oscillator from the bar
    // after the first force: no series of forces or averages in memory.
    if (s < length) {
        const double k34 = 2.0 / (34 + 1.0), k55 = 2.0 / (55 + 1.0);
        const double kSignal = 2.0 / (signalPeriod + 1.0);
        int trend = 0;
        double previousSum = high[s] + low[s] + close[s];
        Ix i = s + 1;
        for (; i < length && trend == 0; ++i) {
            const double sum = high[i] + low[i] + close[i];
            trend = sum > previousSum ? 1 : sum < previousSum ? -1 : 0;
            previousSum = sum;
        }
        // From here on every bar has a force. The first seeds the averages,
        // the second starts the signal (the oscillator's exponential average
        // from its first value, as fmExpMA makes it); the loop runs the rest.
        VolumeForce force(bars, i - 1, trend);
        double average34 = 0, average55 = 0, line = 0;
        auto step = [&](Ix at) {
            const double f = force.At(at);
            average34 = k34 * f + (1 - k34) * average34;
            average55 = k55 * f + (1 - k55) * average55;
            out[at] = average34 - average55;
        };
        if (i < length) {
            first = i;
            found = true;
            average34 = average55 = force.At(i++);
        }
        if (i < length) {
            step(i);
            lineOut[i] = line = out[i];
            ++i;
        }
        for (; i < length; ++i) {
            step(i);
            line = kSignal * out[i] + (1 - kSignal) * line;
            lineOut[i] = line;
        }
    }
    // Before the first values (all of them when no bar has a force).
    const Ix clearTo = std::min<Ix>(found ? first + 1 : length, length);
    for (Ix i = std::max<Ix>(s + 2, 0); i < clearTo; ++i)
        out[i] = signal->data[i] = 0.0;
    SetFirstValid(oscillator, first + 1);
    SetFirstValid(signal, first + 1);
    return fmOK;
}

int32_t fmLineOsc(const fmArray* a, const fmArray* b, fmArray* out, int32_t n, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {}, {a, b}, {out});
    if (length < 0)
        return length;
    TempArrays averages(2, length);
    if (averages.Status() != fmOK)
        return averages.Status();
    const Ix s = RaisedStart(start, {a, b});
    fmSimpleMA(a, averages[0], n, Clamp32(s));
    fmSimpleMA(b, averages[1], n, Clamp32(s));
    const int32_t status = fmOscillator(averages[0], averages[1], out, Clamp32(s + n - 1));
    SetFirstValid(out, s + n - 1);
    return status;
}

int32_t fmQstick(const fmBars* bars, fmArray* out, int32_t n, int32_t start)
{
    if (!bars || !bars->date.data)
        return fmErrInvalidParm;
    const int32_t status = fmOscillator(&bars->close, &bars->open, out, start);
    if (status != fmOK)
        return status;
    return fmExpMA(out, out, n, Clamp32(PlainStart(start)));
}

int32_t fmSMI(const fmBars* bars, fmArray* index, fmArray* signal, int32_t n, int32_t p1, int32_t p2,
              int32_t signalPeriod, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {bars}, {}, {index, signal});
    if (length < 0)
        return length;
    const Ix N = length;
    const Ix first = PlainStart(start) + n - 1;
    // fmEMA's step with its factors taken once.
    const double k1 = fmPeriodToExp(p1), k2 = fmPeriodToExp(p2);
    const auto ema = [](double previous, double value, double k) {
        return previous + k * (value - previous);
    };
    double rel1 = 0, range1 = 0, rel2 = 0, range2 = 0;
    const bool slid = SlideExtremes(bars->low.data, bars->high.data, PlainStart(start), N, n,
                                    [&](Ix i, double L, double H) {
                                        const double rel = bars->close.data[i] - (H + L) / 2, range = H - L;
                                        if (i == first) {
                                            rel1 = rel2 = rel;
                                            range1 = range2 = range;
                                        } else {
                                            rel1 = ema(rel1, rel, k1);
                                            range1 = ema(range1, range, k1);
                                            rel2 = ema(rel2, rel1, k2);
                                            range2 = ema(range2, range1, k2);
                                        }
                                        index->data[i] = range2 != 0 ? rel2 * 100 / (range2 * 0.5) : 0.0;
                                    });
    if (!slid)
        return fmErrMalloc;
    SetFirstValid(index, first);
    if (first < N)
        return fmExpMA(index, signal, signalPeriod, Clamp32(first));
    SetFirstValid(signal, first);
    return fmOK;
}

int32_t fmUltimateOsc(const fmBars* bars, fmArray* out, int32_t n1, int32_t n2, int32_t n3, int32_t start)
{
    if (n1 < 1 || n2 < 1 || n3 < 1)
        return fmErrInvalidParm;
    const Ix from = PlainStart(start);
    const Ix first = std::max({n1, n2, n3});
    const int32_t length = qm::fm::CheckArgs({bars}, {}, {out}, std::max(first, from));
    if (length < 0)
        return length;
    // Buying pressure and true range of every bar, each taken once: the
    // values of the last bars are kept for the windows they leave.
    TempRings ring(2, first, length);
    if (ring.Status() != fmOK)
        return ring.Status();
    const SeriesRing pressures = ring[0];
    const SeriesRing ranges = ring[1];
    const double* high = bars->high.data;
    const double* low = bars->low.data;
    const double* close = bars->close.data;
    // The averages of buying pressure and true range over each period, as
    // running sums from the start; bars without range are counted so that a
    // window without any is exactly 0.
    struct Term {
        Ix period;
        double weight;
        double buying = 0, range = 0;
        Ix ranged = 0;
    } terms[3] = {{n1, 4}, {n2, 2}, {n3, 1}};
    for (Ix i = from; i < length; ++i) {
        const double trueLow = i == 0 || low[i] < close[i - 1] ? low[i] : close[i - 1];
        const double trueHigh = i == 0 || high[i] > close[i - 1] ? high[i] : close[i - 1];
        const double pressure = close[i] - trueLow, trueRange = trueHigh - trueLow;
        pressures[i] = pressure;
        ranges[i] = trueRange;
        double value = 0;
        for (Term& t : terms) {
            t.buying += pressure;
            t.range += trueRange;
            t.ranged += trueRange != 0;
            if (i - t.period >= from) {
                const Ix leaving = i - t.period;
                const double leavingRange = ranges[leaving];
                t.buying -= pressures[leaving];
                t.range -= leavingRange;
                t.ranged -= leavingRange != 0;
            }
            if (t.ranged == 0)
                t.range = 0;
            // Each term whose average range is not 0 counts, whatever the others.
            if (i >= from + t.period - 1 && t.range != 0)
                value += t.weight * t.buying / t.range;
        }
        if (i >= first)
            out->data[i] = value / 7;
    }
    SetFirstValid(out, first);
    return fmOK;
}

namespace {

// Sample standard deviation of the ten values ending at i.
double TenValueDeviation(const double* x, Ix i)
{
    double mean = 0;
    for (Ix j = i - 9; j <= i; ++j)
        mean += x[j];
    mean /= 10;
    double squares = 0;
    for (Ix j = i - 9; j <= i; ++j)
        squares += (x[j] - mean) * (x[j] - mean);
    return squares > 0 ? std::sqrt(squares / 9) : 0.0;
}

} // namespace

int32_t fmRVIoriginal(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    const int32_t length = CheckPeriodArgs(n, {}, {in}, {out});
    if (length < 0)
        return length;
    const Ix N = length;
    const Ix s = RaisedStart(start, {in});
    const Ix first = s + n + 8;
    const double* x = in->data;
    double up = 0, down = 0;
    for (Ix i = s + 9; i < N; ++i) {
        const double deviation = TenValueDeviation(x, i);
        const double upTerm = x[i] > x[i - 1] ? deviation : 0.0;
        const double downTerm = x[i] < x[i - 1] ? deviation : 0.0;
        if (i <= first) {
            up += upTerm;
            down += downTerm;
            if (i < first)
                continue;
            up /= n;
            down /= n;
        } else {
            up = ((n - 1) * up + upTerm) / n;
            down = ((n - 1) * down + downTerm) / n;
        }
        out->data[i] = Ratio100(up, up + down);
    }
    SetFirstValid(out, first);
    return fmOK;
}

int32_t fmRVI(const fmBars* bars, fmArray* out, int32_t n, int32_t start)
{
    if (!bars || !bars->date.data)
        return fmErrInvalidParm;
    const int32_t length = fmCheckArgs({bars}, {}, {out});
    if (length < 0)
        return length;
    TempArrays highs(1, length);
    if (highs.Status() != fmOK)
        return highs.Status();
    fmRVIoriginal(&bars->high, highs[0], n, start);
    const int32_t status = fmRVIoriginal(&bars->low, out, n, start);
    if (status != fmOK)
        return status;
    for (Ix i = PlainStart(start) + n + 8; i < out->size; ++i)
        out->data[i] = (highs[0]->data[i] + out->data[i]) / 2;
    return fmOK;
}

int32_t fmTRIX(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    const int32_t length = fmCheckArgs({}, {in}, {out});
    if (length < 0)
        return length;
    const Ix s = RaisedStart(start, {in});
    const double k = 2.0 / (n + 1.0);
    const double* x = in->data;
    if (s < length) {
        double e1 = x[s], e2 = x[s], e3 = x[s];
        for (Ix i = s + 1; i < length; ++i) {
            e1 = k * x[i] + (1 - k) * e1;
            e2 = k * e1 + (1 - k) * e2;
            const double next = (1 - k) * e3 + k * e2;
            out->data[i] = next != 0 ? (next - e3) * 100 / next : 0.0;
            e3 = next;
        }
    }
    SetFirstValid(out, s + 1);
    return fmOK;
}
