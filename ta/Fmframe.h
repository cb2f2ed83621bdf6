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
#include <cstdint>
#include <initializer_list>
#include <vector>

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

// Scratch arrays of one call, freed when it returns.
class TempArrays {
  public:
    TempArrays(int count, Ix length);
    ~TempArrays();
    TempArrays(const TempArrays&) = delete;
    TempArrays& operator=(const TempArrays&) = delete;
    int32_t Status() const { return status_; }
    fmArray* operator[](int k) { return &arrays_[size_t(k)]; }

  private:
    std::vector<fmArray> arrays_;
    int32_t status_ = fmOK;
};

// The lowest or highest value of a window sliding over increasing indexes,
// in amortised constant time (a monotonic queue).
class SlidingExtreme {
  public:
    // `window`: the most values the window holds; `highest` picks maxima.
    SlidingExtreme(Ix window, bool highest);
    void Add(Ix index, double value);
    // The extreme over the values added at `oldest` or later.
    double Get(Ix oldest);

  private:
    bool Beats(double a, double b) const { return highest_ ? a >= b : a <= b; }
    std::vector<Ix> index_;
    std::vector<double> value_;
    size_t mask_; // the ring holds a power of two of entries
    size_t head_ = 0, count_ = 0;
    bool highest_;
};

} // namespace qm::fm
