/*
 * Computes statistics of arrays and bars, either as one figure over an index range or as a series
 * with one figure per bar or moving window. The single figures over arrays clip their range with
 * ArrayRange and mostly fall back to 0 when it holds too few values. The moving ones hand a small
 * formula to MovingStatistic, which slides one WindowMoments along the input, while the per-bar
 * prices go through PerBar. The moving regression line keeps its own running sums, and fmRSquared
 * is built on the moving correlation.
 */
#include "ta/Fmstats.h"

#include "ta/Fmframe.h"
#include "ta/Fmmoments.h"

#include <cmath>

using namespace qm::fm;

namespace {

// Crossed ends need no special care from callers: Count gives 0 and a loop from `from` to `to`
// does not run.
struct Range {
    Ix from, to; // inclusive; empty when from > to
    Ix Count() const { return to >= from ? to - from + 1 : 0; }
};

// Takes the two ends in either order and cuts them to the indexes at which all the arrays have
// valid values. For a = 9, b = 2 and an array of size 8 first valid at 4, the range is 4..7.
Range ArrayRange(std::initializer_list<const fmArray*> arrays, int32_t a, int32_t b)
{
    Ix from = std::max<Ix>(std::min(a, b), 0);
    Ix to = std::max(a, b);
    for (const fmArray* array : arrays) {
        from = std::max<Ix>(from, array->firstValid);
        // An array of size 0 gives an end of -1 and so an empty range.
        to = std::min<Ix>(to, Ix(array->size) - 1);
    }
    return {from, to};
}

bool HasData(const fmArray* array)
{
    return array && array->data;
}

// The arrays must have data and the range must lie inside them, as ArrayRange ensures; an empty
// range gives 0 instead of 0 / 0.
double Mean(const fmArray* array, Range r)
{
    double sum = 0;
    for (Ix i = r.from; i <= r.to; ++i)
        sum += array->data[i];
    return r.Count() > 0 ? sum / double(r.Count()) : 0.0;
}

// Rounding can leave a sum of squares that should be 0 slightly negative, and its root would be
// NaN; such values give 0.
double RootIfPositive(double value)
{
    return value > 0 ? std::sqrt(value) : 0.0;
}

// The tests run left to right, so a null `bars` is never dereferenced. The date array stands for
// all the series: the price arrays are not tested themselves.
bool ValidBar(const fmBars* bars, int32_t i)
{
    return bars && bars->date.data && i >= 0 && i < bars->size;
}

} // namespace

int32_t fmArrayStats(const fmArray* array, double* minimum, double* maximum, double* average, double* sum,
                     int32_t a, int32_t b, int32_t skipZeros)
{
    if (!HasData(array))
        return fmErrInvalidParm;
    const Range r = ArrayRange({array}, a, b);
    const double* x = array->data;
    // Starting from a value of the range, not from 0, lets a range of negative values report a
    // negative maximum.
    double low = r.Count() ? x[r.from] : 0.0;
    double high = low;
    double total = 0;
    Ix counted = 0;
    for (Ix i = r.from; i <= r.to; ++i) {
        if (!skipZeros || x[i] != 0) {
            total += x[i];
            ++counted;
            low = std::min(low, x[i]);
        }
        high = std::max(high, x[i]);
    }
    if (minimum)
        *minimum = low;
    if (maximum)
        *maximum = high;
    if (sum)
        *sum = total;
    // Divides by the values counted, not by the length of the range: 0, 3, 5 average 4 with
    // skipZeros and 8 / 3 without. When nothing was counted the average is 0.
    if (average)
        *average = counted ? total / double(counted) : 0.0;
    return fmOK;
}

int32_t fmBarStats(const fmBars* bars, double* lowest, double* highest, int32_t a, int32_t b)
{
    if (!bars || !bars->date.data)
        return fmErrInvalidParm;
    // The ends are put in order before they are clipped, because afterwards a > b means that the
    // range misses the bars. Asking for 50..60 of 20 bars leaves 50..19, and both results are 0.
    if (b < a)
        std::swap(a, b);
    a = std::max(a, 0);
    b = std::min(b, bars->size - 1);
    double low = a <= b ? bars->close.data[a] : 0.0;
    double high = low;
    for (int32_t i = a; i <= b; ++i) {
        for (const double price :
             {bars->open.data[i], bars->high.data[i], bars->low.data[i], bars->close.data[i]}) {
            if (price != 0)
                low = std::min(low, price);
            high = std::max(high, price);
        }
    }
    if (lowest)
        *lowest = low;
    if (highest)
        *highest = high;
    return fmOK;
}

// An open of 0 counts as absent and the other three prices are averaged: 0, 12, 9, 9 give 30 / 3 =
// 10, not 7.5.
double fmAvgPrice(const fmBars* bars, int32_t i)
{
    if (!ValidBar(bars, i))
        return 0.0;
    const double open = bars->open.data[i];
    const double hlc = bars->high.data[i] + bars->low.data[i] + bars->close.data[i];
    return open != 0 ? (open + hlc) / 4 : hlc / 3;
}

double fmTypicalPrice(const fmBars* bars, int32_t i)
{
    return ValidBar(bars, i) ? (bars->high.data[i] + bars->low.data[i] + bars->close.data[i]) / 3 : 0.0;
}

double fmWeightedClose(const fmBars* bars, int32_t i)
{
    return ValidBar(bars, i) ? (bars->high.data[i] + bars->low.data[i] + 2 * bars->close.data[i]) / 4 : 0.0;
}

// The higher of the bar's high and the previous close. Bar 0 has no previous close, and testing i
// == 0 first keeps the read of index -1 from happening.
double fmTrueHigh(const fmBars* bars, int32_t i)
{
    if (!ValidBar(bars, i))
        return 0.0;
    const double high = bars->high.data[i];
    return i == 0 || high > bars->close.data[i - 1] ? high : bars->close.data[i - 1];
}

double fmTrueLow(const fmBars* bars, int32_t i)
{
    if (!ValidBar(bars, i))
        return 0.0;
    const double low = bars->low.data[i];
    return i == 0 || low < bars->close.data[i - 1] ? low : bars->close.data[i - 1];
}

// A gap from the previous close counts as range: high 12 and low 10 after a close of 9 give 12 - 9
// = 3. For an invalid index both parts are 0, and so is the range.
double fmTrueRange(const fmBars* bars, int32_t i)
{
    return fmTrueHigh(bars, i) - fmTrueLow(bars, i);
}

namespace {

struct BarPrices {
    const double *open, *high, *low, *close;
};

// out[i] = price(bar, i) for every bar from the start, the checks made once
// for the whole series.
template <typename Price> int32_t PerBar(const fmBars* bars, fmArray* out, int32_t start, Price price)
{
    // The start passed on is where writing begins: values before it are cleared, and the loop
    // below writes the rest.
    const int32_t length = qm::fm::CheckArgs({bars}, {}, {out}, PlainStart(start));
    if (length < 0)
        return length;
    const BarPrices bar{bars->open.data, bars->high.data, bars->low.data, bars->close.data};
    double* y = out->data;
    for (Ix i = PlainStart(start); i < length; ++i)
        y[i] = price(bar, i);
    SetFirstValid(out, start);
    return fmOK;
}

} // namespace

int32_t fmAvgPrices(const fmBars* bars, fmArray* out, int32_t start)
{
    return PerBar(bars, out, start, [](const BarPrices& bar, Ix i) {
        const double hlc = bar.high[i] + bar.low[i] + bar.close[i];
        // Must keep the same rule for a zero open as fmAvgPrice, so that series and single values
        // agree.
        return bar.open[i] != 0 ? (bar.open[i] + hlc) / 4 : hlc / 3;
    });
}

int32_t fmTypicalPrices(const fmBars* bars, fmArray* out, int32_t start)
{
    // A third by a multiplication: a division per bar would cost as much as
    // reading the three prices. It may differ from fmTypicalPrice in the
    // last bit.
    return PerBar(bars, out, start, [](const BarPrices& bar, Ix i) {
        return (bar.high[i] + bar.low[i] + bar.close[i]) * qm::fm::kThird;
    });
}

int32_t fmWeightedCloses(const fmBars* bars, fmArray* out, int32_t start)
{
    return PerBar(bars, out, start, [](const BarPrices& bar, Ix i) {
        return (bar.high[i] + bar.low[i] + 2 * bar.close[i]) / 4;
    });
}

namespace {

// A nonzero `sample` divides by count - 1, otherwise by count. For 2, 4, 6 the squares sum to 8,
// giving 2 as a sample and about 1.63 as a whole population. A single value as a sample has a
// divisor of 0 and gives 0.
double StdDevOver(const fmArray* array, int32_t sample, Range r)
{
    const Ix count = r.Count();
    if (count == 0)
        return 0.0;
    const double mean = Mean(array, r);
    double squares = 0;
    for (Ix i = r.from; i <= r.to; ++i)
        squares += (array->data[i] - mean) * (array->data[i] - mean);
    const Ix divisor = sample ? count - 1 : count;
    return divisor > 0 ? RootIfPositive(squares / double(divisor)) : 0.0;
}

double CovarianceOver(const fmArray* x, const fmArray* y, Range r)
{
    const Ix count = r.Count();
    if (count < 2)
        return 0.0;
    const double meanX = Mean(x, r), meanY = Mean(y, r);
    double products = 0;
    for (Ix i = r.from; i <= r.to; ++i)
        products += (x->data[i] - meanX) * (y->data[i] - meanY);
    return products / double(count - 1);
}

} // namespace

double fmStdDev(const fmArray* array, int32_t sample, int32_t a, int32_t b)
{
    return HasData(array) ? StdDevOver(array, sample, ArrayRange({array}, a, b)) : 0.0;
}

// The spread of the values around their own fitted line. Two points lie exactly on a line and
// leave nothing to divide by, hence at least three values.
double fmStdErr(const fmArray* array, int32_t a, int32_t b)
{
    if (!HasData(array))
        return 0.0;
    const Range r = ArrayRange({array}, a, b);
    const Ix n = r.Count();
    if (n <= 2)
        return 0.0;
    double sumY = 0, sumXY = 0, sumYY = 0;
    for (Ix i = r.from; i <= r.to; ++i) {
        const double y = array->data[i];
        sumY += y;
        // Positions count from 1 inside the range, as in fmRegressionLineMv. The shortcut for the
        // squared residuals below holds only if the line was fitted with these same sums.
        sumXY += double(i - r.from + 1) * y;
        sumYY += y * y;
    }
    const Line line = FitLine(n, sumY, sumXY);
    return RootIfPositive((sumYY - line.intercept * sumY - line.slope * sumXY) / double(n - 2));
}

double fmCovariance(const fmArray* x, const fmArray* y, int32_t a, int32_t b)
{
    return HasData(x) && HasData(y) ? CovarianceOver(x, y, ArrayRange({x, y}, a, b)) : 0.0;
}

double fmCorCoef(const fmArray* x, const fmArray* y, int32_t sample, int32_t a, int32_t b)
{
    if (!HasData(x) || !HasData(y))
        return 0.0;
    // One common range for both arrays keeps the pairs aligned and the deviations over the same
    // values as the covariance.
    const Range r = ArrayRange({x, y}, a, b);
    const double product = StdDevOver(x, sample, r) * StdDevOver(y, sample, r);
    return product != 0 ? CovarianceOver(x, y, r) / product : 0.0;
}

double fmDispersion(const fmArray* array, int32_t a, int32_t b)
{
    if (!HasData(array))
        return 0.0;
    const Range r = ArrayRange({array}, a, b);
    if (r.Count() < 2)
        return 0.0;
    double sum = 0;
    for (Ix i = r.from + 1; i <= r.to; ++i) {
        const double before = array->data[i - 1], now = array->data[i];
        // The logarithm needs positive prices; other values add nothing.
        if (before > 0 && now > 0)
            sum += std::fabs(std::log(now / before));
    }
    // The divisor is the number of neighbouring pairs, one less than the values, including pairs
    // that added nothing. For 100, 110, 100 both moves are about 0.0953, and the result is the
    // root of their mean, about 0.309.
    return RootIfPositive(sum / double(r.to - r.from));
}

namespace {

// Runs `value` over every full window of the inputs from the raised start.
template <bool Pair, typename Value>
int32_t MovingStatistic(const fmArray* x, const fmArray* y, fmArray* out, int32_t n, int32_t start,
                        Value value)
{
    if (n < 1)
        return fmErrInvalidParm;
    const int32_t length = y ? fmCheckArgs({}, {x, y}, {out}) : fmCheckArgs({}, {x}, {out});
    if (length < 0)
        return length;
    // With a single series y is null here, so RaisedStart has to accept a null in its list.
    const Ix s = RaisedStart(start, {x, y});
    const Ix first = s + n - 1;
    // A single series is passed twice, so the window gets a usable second pointer even when y is
    // null.
    WindowMoments<Pair> window(x->data, y ? y->data : x->data, n);
    for (Ix i = first; i < length; ++i) {
        window.MoveTo(i);
        out->data[i] = value(window);
    }
    SetFirstValid(out, first);
    return fmOK;
}

} // namespace

int32_t fmStdDevMv(const fmArray* in, fmArray* out, int32_t sample, int32_t n, int32_t start)
{
    // A sample of one value makes the divisor 0; the formula then returns 0 without dividing.
    const double divisor = sample ? n - 1.0 : double(n);
    return MovingStatistic<false>(in, nullptr, out, n, start, [divisor](const WindowMoments<false>& w) {
        return divisor > 0 ? RootIfPositive(w.SquaresX() / divisor) : 0.0;
    });
}

int32_t fmStdErrMv(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    return MovingStatistic<false>(in, nullptr, out, n, start, [n](const WindowMoments<false>& w) {
        return n > 2 ? RootIfPositive(w.Residuals() / (n - 2.0)) : 0.0;
    });
}

int32_t fmCovarianceMv(const fmArray* x, const fmArray* y, fmArray* out, int32_t n, int32_t start)
{
    // A null y has to be refused here: MovingStatistic would take it for the single-series case
    // and pair x with itself.
    if (!y)
        return fmErrInvalidParm;
    return MovingStatistic<true>(x, y, out, n, start, [n](const WindowMoments<true>& w) {
        return n > 1 ? w.Products() / (n - 1.0) : 0.0;
    });
}

int32_t fmCorCoefMv(const fmArray* x, const fmArray* y, fmArray* out, int32_t sample, int32_t n,
                    int32_t start)
{
    if (!y)
        return fmErrInvalidParm;
    const double divisor = sample ? n - 1.0 : double(n);
    return MovingStatistic<true>(x, y, out, n, start, [n, divisor](const WindowMoments<true>& w) {
        if (n < 2 || divisor <= 0)
            return 0.0;
        const double product =
            RootIfPositive(w.SquaresX() / divisor) * RootIfPositive(w.SquaresY() / divisor);
        return product != 0 ? w.Products() / (n - 1.0) / product : 0.0;
    });
}

int32_t fmRegressionLineMv(const fmArray* in, fmArray* slope, fmArray* intercept, int32_t n, int32_t start,
                           int32_t last)
{
    if (n < 1 || !in)
        return fmErrInvalidParm;
    const Ix s = RaisedStart(start, {in});
    // `last` is an index and has to lie beyond the first window's end: with s = 0 and n = 5 that
    // window ends at 4, so 5 is the smallest accepted.
    if (last < s + n)
        return fmErrInvalidParm;
    const int32_t length = fmCheckArgs({}, {in}, {slope, intercept});
    if (length < 0)
        return length;
    const Ix first = s + n - 1;
    const Ix end = std::min<Ix>(last, length - 1);
    const double* x = in->data;
    double sumY = 0, sumXY = 0;
    for (Ix i = first; i <= end; ++i) {
        if (i == first) {
            for (Ix k = 1; k <= n; ++k) {
                sumY += x[first - n + k];
                sumXY += double(k) * x[first - n + k];
            }
        } else {
            // Sliding by one lowers the position of each old value by one, which takes the old
            // sumY off sumXY, and the new value enters at position n. This must run before sumY
            // changes. For 2, 4, 6 followed by 8: 28 + 3 * 8 - 12 = 40, the same as 1 * 4 + 2 * 6
            // + 3 * 8.
            sumXY += n * x[i] - sumY;
            sumY += x[i] - x[i - n];
        }
        const Line line = FitLine(n, sumY, sumXY);
        slope->data[i] = line.slope;
        intercept->data[i] = line.intercept;
    }
    SetFirstValid(slope, first);
    SetFirstValid(intercept, first);
    return fmOK;
}

// Squares the moving correlation between the values and their index. Numbering from 0 is fine,
// since shifting the positions does not change a correlation.
int32_t fmRSquared(const fmArray* in, fmArray* out, int32_t n, int32_t start)
{
    const int32_t length = fmCheckArgs({}, {in}, {out});
    if (length < 0)
        return length;
    TempArrays positions(1, length);
    if (positions.Status() != fmOK)
        return positions.Status();
    for (Ix i = 0; i < length; ++i)
        positions[0]->data[i] = double(i);
    // Sample deviations share the n - 1 divisor of the covariance, so the divisors cancel and a
    // perfect line gives 1, up to rounding.
    const int32_t status = fmCorCoefMv(positions[0], in, out, 1, n, start);
    if (status != fmOK)
        return status;
    for (Ix i = std::max<Ix>(out->firstValid, 0); i < out->size; ++i)
        out->data[i] *= out->data[i];
    return fmOK;
}

int32_t fmScaleArray(const fmArray* in, fmArray* out, double oldMin, double oldMax, double newMin,
                     double newMax, int32_t start, int32_t skipZeros)
{
    int32_t length;
    // In place the output still holds the input, so the length is read directly and fmCheckArgs,
    // which prepares outputs for writing, is not called.
    if (InPlace(in, out))
        length = in->size;
    else
        length = fmCheckArgs({}, {in}, {out});
    if (length < 0)
        return length;
    const Ix s = RaisedStart(start, {in});
    // Two zeros ask for the old limits to be measured from the input itself. The start is capped
    // because it may exceed what an int32_t holds.
    if (oldMin == 0 && oldMax == 0)
        fmArrayStats(in, &oldMin, &oldMax, nullptr, nullptr, int32_t(std::min<Ix>(s, INT32_MAX)),
                     in->size - 1, skipZeros);
    // Equal limits would mean a division by 0; in place, the values then stay as they were.
    if (oldMax - oldMin == 0)
        return fmOK;
    // Scaling 10..30 to 0..100 gives a factor of 5, and 20 becomes (20 - 10) * 5 + 0 = 50. Values
    // outside the old limits are not clamped.
    const double factor = std::fabs(newMax - newMin) / std::fabs(oldMax - oldMin);
    for (Ix i = s; i < length; ++i)
        out->data[i] = (in->data[i] - oldMin) * factor + newMin;
    return fmOK;
}
