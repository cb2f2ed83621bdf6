// The value below which the given share of the samples lies (0.5 the
// median, 0.99 the 99th percentile), as the benchmarks report their times.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

inline double Percentile(std::vector<int64_t> values, double share)
{
    if (values.empty())
        return 0;
    const auto at = static_cast<size_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return static_cast<double>(values[at]);
}

// The steady clock in nanoseconds, as the benchmarks time their steps.
inline int64_t BenchNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
