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
// The classic chart's query (its "action=vqchart" is followed by "&lang=",
// its product comes later).
bool IsClassicChartQuery(const std::string& query);
// How the classic chart's answers go wrong on purpose.
enum class SimClassicFault {
    None,
    ByteCount,    // the first field counts one byte more than the body
    Status,       // status -1
    ManyLines,    // 15000 data lines
    MissingField, // one data line lacks its time
};
// "bytes", "status", "lines" or "short"; false for another text.
bool ParseClassicFault(const std::string& text, SimClassicFault& fault);
// The classic chart's answer: bar lines "o,h,l,c,v,time" for a period, or
// with no "second" (ticks) lines "price,volume,time".
std::string SimClassicChartAnswer(const std::map<std::string, SimProduct>& products, const std::string& query,
                                  time_t now, SimClassicFault fault);
// A body whose first field is its own size in bytes: "size:rest".
std::string WithByteCount(const std::string& rest);

} // namespace qm::sim
