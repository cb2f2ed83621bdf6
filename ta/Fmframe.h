// The frame every indicator of the library follows: the common argument
// check, the start rule, scratch arrays and the first valid index, with the
// small helpers the indicator families share.
//
// An indicator takes bar sets and input arrays, one or more output arrays,
// periods or factors and a start index. It checks its arguments with
// fmCheckArgs (which clears and sizes the outputs), computes from the start
// to the end of the common data, records in each output where its values
// begin and returns 0, -1 for refused arguments or -3 when memory ran out.
#pragma once

#include "ta/Fmarray.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

// The common length of the inputs, lowered to the outputs' capacity, after
// clearing the outputs (allocating those without storage); -1 when nothing
// is given, an input is empty or not allocated, or an output shares storage
// with an input; -3 when an output cannot be allocated.
int32_t fmCheckArgs(std::initializer_list<const fmBars*> bars, std::initializer_list<const fmArray*> inputs,
                    std::initializer_list<fmArray*> outputs);
// The largest of `start` and the arrays' first valid indexes.
int32_t fmFirstValidOf(int32_t start, std::initializer_list<const fmArray*> arrays);
// Allocates every array with `length` values; -3 after freeing the ones made.
int32_t fmAllocTempArrays(int32_t length, std::initializer_list<fmArray*> arrays);

namespace qm::fm {

// Indexes are computed in 64 bits: a start plus several periods may pass
// the range of int32 without any of them being out of range.
using Ix = int64_t;

// fmCheckArgs for an indicator that writes every value of each output from
// `writtenFrom` to the common length itself: those values are not cleared
// first (writing them twice would cost as much as computing many indicators).
int32_t CheckArgs(std::initializer_list<const fmBars*> bars, std::initializer_list<const fmArray*> inputs,
                  std::initializer_list<fmArray*> outputs, Ix writtenFrom);

// fmCheckArgs for an indicator over periods of n values: -1 when n < 1.
inline int32_t CheckPeriodArgs(int32_t n, std::initializer_list<const fmBars*> bars,
                               std::initializer_list<const fmArray*> inputs,
                               std::initializer_list<fmArray*> outputs)
{
    return n < 1 ? fmErrInvalidParm : fmCheckArgs(bars, inputs, outputs);
}

// The start raised to the inputs' first valid index; never below 0.
inline Ix RaisedStart(int32_t start, std::initializer_list<const fmArray*> arrays)
{
    return std::max<Ix>(fmFirstValidOf(start, arrays), 0);
}
inline Ix PlainStart(int32_t start)
{
    return std::max<Ix>(start, 0);
}

// An index pinned to the range a start argument can take.
inline int32_t Clamp32(Ix index)
{
    return int32_t(std::clamp<Ix>(index, 0, INT32_MAX));
}

// A third, for the typical prices of long series: (high + low + close) times
// this is the quotient by 3 or the double next to it.
inline constexpr double kThird = 1.0 / 3;

inline void SetFirstValid(fmArray* array, Ix index)
{
    fmSetFirstValid(array, int32_t(std::clamp<Ix>(index, INT32_MIN, INT32_MAX)));
}

// Whether `out` is `in` computed in place (same storage).
inline bool InPlace(const fmArray* in, const fmArray* out)
{
    return in && out && in->data && in->data == out->data;
}

struct Line {
    double slope, intercept;
};

// The least-squares line through n values at positions 1 .. n, from their sum
// and their position-weighted sum; a single value gives slope 0.
inline Line FitLine(Ix n, double sumY, double sumXY)
{
    if (n < 2)
        return {0.0, sumY};
    const double count = double(n);
    const double sumX = count * (count + 1) / 2;
    const double sumXX = count * (count + 1) * (2 * count + 1) / 6;
    const double slope = (count * sumXY - sumX * sumY) / (count * sumXX - sumX * sumX);
    return {slope, (sumY - slope * sumX) / count};
}

// Scratch arrays of one call, handed back when it returns. Their storage is
// kept per thread and reused by later calls (a chart recomputes its
// indicators on every trade, with the same sizes each time): arrays of
// several megabytes taken fresh from the system would cost a page fault per
// page at every call. Each array is zeroed unless the call writes every
// value itself (`zeroed` false).
class TempArrays {
  public:
    static constexpr int kMaxArrays = 4;

    TempArrays(int count, Ix length, bool zeroed = true);
    ~TempArrays();
    TempArrays(const TempArrays&) = delete;
    TempArrays& operator=(const TempArrays&) = delete;
    int32_t Status() const { return status_; }
    fmArray* operator[](int k) { return &arrays_[size_t(k)]; }

  private:
    std::array<fmArray, kMaxArrays> arrays_{};
    std::array<size_t, kMaxArrays> capacities_{};
    int count_ = 0;
    int32_t status_ = fmOK;
};

// The last values of a series, by their index in the series.
struct SeriesRing {
    double* values;
    Ix mask; // the ring holds mask + 1 values, a power of two
    double& operator[](Ix i) const { return values[i & mask]; }
};

// Scratch rings for series taken one value at a time as a window moves
// over them, each keeping the last `window` + 1 values (no more than a
// series of `length` values needs): what leaves the window is read back
// instead of being computed again.
class TempRings {
  public:
    TempRings(int count, Ix window, Ix length);
    int32_t Status() const { return status_ != fmOK ? status_ : arrays_.Status(); }
    SeriesRing operator[](int k) { return {arrays_[k]->data, mask_}; }

  private:
    static Ix Size(Ix window, Ix length);
    Ix mask_;
    int32_t status_;
    TempArrays arrays_;
};

// The lowest of `low` and the highest of `high` over every window of n values
// ending at i, for i from `from + n - 1` below `end`, handed to put(i, lowest,
// highest) in index order. Three comparisons per value and series, whatever
// the data: the values are cut into blocks of n from `from`, and a window
// ending inside a block is the tail of the block before it, whose extremes
// from each index to its end are taken once per block, joined to the head of
// its own block, whose extreme runs along. `low` and `high` may be the same.
// False when its scratch cannot be had (nothing was handed out).
template <typename Put>
bool SlideExtremes(const double* low, const double* high, Ix from, Ix end, Ix n, Put put);

} // namespace qm::fm

// Templates' bodies.
namespace qm::fm {

template <typename Put>
bool SlideExtremes(const double* low, const double* high, Ix from, Ix end, Ix n, Put put)
{
    if (n < 1 || end - from < n)
        return true;
    TempArrays tails(2, n, false);
    if (tails.Status() != fmOK)
        return false;
    double* lowTail = tails[0]->data; // lowest of low[j .. block end], j in the block before
    double* highTail = tails[1]->data;
    for (Ix block = from; block < end; block += n) {
        const Ix blockEnd = std::min(block + n, end);
        double lowRun = low[block], highRun = high[block];
        for (Ix i = block; i < blockEnd; ++i) {
            lowRun = std::min(lowRun, low[i]);
            highRun = std::max(highRun, high[i]);
            if (i - n + 1 < from)
                continue;
            if (i == block + n - 1)
                put(i, lowRun, highRun);
            else
                put(i, std::min(lowTail[i - block + 1], lowRun), std::max(highTail[i - block + 1], highRun));
        }
        if (blockEnd - block < n)
            break;
        lowTail[n - 1] = low[blockEnd - 1];
        highTail[n - 1] = high[blockEnd - 1];
        for (Ix k = n - 2; k >= 0; --k) {
            lowTail[k] = std::min(low[block + k], lowTail[k + 1]);
            highTail[k] = std::max(high[block + k], highTail[k + 1]);
        }
    }
    return true;
}

} // namespace qm::fm
