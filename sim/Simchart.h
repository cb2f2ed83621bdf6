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
// Bars the daily chart's answer holds at most.
constexpr int32_t kSimTickerQueryBars = 10000;
// Bars before the asked time that lead the daily chart's answer with start
// flag 0, which the terminal skips.
constexpr int32_t kSimTickerQueryLead = 3;
// The daily chart's answer ("ticker_query.php"): lines
// "open,high,low,close,volume,time,trades,start" of `second` (60, 300, 900
// or 86400; another value answers nothing) from the bar holding
// `from_time` up to the bar holding `now`, led by a few earlier bars with
// start 0; the first asked bar and each later one that opens a day start 1.
// No header; an unknown product answers an empty body.
std::string SimTickerQueryAnswer(const std::map<std::string, SimProduct>& products, const std::string& query,
                                 time_t now);
// A body whose first field is its own size in bytes: "size:rest".
std::string WithByteCount(const std::string& rest);

} // namespace qm::sim
