// The loopback broker's chart data service: daily and minute bars and ticks
// of its products, walked back from each product's last price so that they
// meet the prices the price server streams. The answers are in the chart
// service's text format.
#pragma once

#include "sim/Simdata.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <string>

namespace qm::sim {

// Bars each answer holds.
constexpr int32_t kSimChartBars = 300;

// The bar answer for a query string ("prod_code=..&second=.."), as of `now`;
// a product it does not have answers status -1.
std::string SimChartBarAnswer(const std::map<std::string, SimProduct>& products, const std::string& query,
                              time_t now);
// The tick answer of the path ".../ticker/query/CODE/COUNT".
std::string SimChartTickAnswer(const std::map<std::string, SimProduct>& products, const std::string& path,
                               time_t now);
// A body whose first field is its own size in bytes: "size:rest".
std::string WithByteCount(const std::string& rest);

} // namespace qm::sim
