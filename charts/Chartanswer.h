// The chart data service's requests and answers: the bar and tick query
// addresses, and the readers that turn an answer into the chart model's bars.
// Answers are read line by line straight into the model's preallocated bar
// set; nothing grows while reading.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

class TNewVQChartGraph;

// One trade of the local ticker list, its price in units.
struct TChartTick {
    time_t time = 0;
    double price = 0;
    int32_t quantity = 0;
};

// Bar answers of this many lines or more keep only their newest 3000.
constexpr int32_t kChartKeepOnOverflow = 3000;
constexpr size_t kChartLineMax = 2000;

// "<base>/pserver/chartdata_query.php?&action=vqchart": the signed web query
// and then the parameters of AppendBarQuery follow.
std::string ChartBarQueryBase(const std::string& base);
// Every inserted value is percent-encoded, so a product code can add no
// parameter and change no path.
std::string AppendBarQuery(std::string url, const std::string& code, int32_t second, int64_t fromTime,
                           int64_t toTime, int32_t priceMode);
std::string ChartTickQuery(const std::string& base, const std::string& code, int32_t count);
// The address with the values of sso_token, key and hash hidden, for the
// Debug window.
std::string RedactChartUrl(std::string_view url);

struct TChartAnswer {
    int32_t status = 0;    // below 0: the service has no data for the product
    int32_t decimals = -1; // -1: take the product list's
    int32_t priceStep = -1;
    int32_t bars = 0;
};

enum class TChartRead { Bars, NoData, Failed };

// A bar answer: "bytes:status:decimals:step:" and the first bar on the first
// line, then one bar a line "open,high,low,close,volume,time[,flag]" (with
// `priceOnly`, "price,volume,time"). The byte count must equal the body's
// size. `oneDayCut` keeps only the bars from the last session start on. A
// malformed line ends the reading; the bar count is the number of bars read.
TChartRead ReadBarAnswer(std::string_view body, bool oneDayCut, bool priceOnly, TNewVQChartGraph& graph,
                         TChartAnswer& answer);
// A tick answer: lines "price,volume,time", no header. The number of bars.
int32_t ReadTickAnswer(std::string_view body, TNewVQChartGraph& graph);
// The product's ticks of the local ticker list, one bar each (the newest
// ones when they do not fit). The number of bars.
int32_t ReadTickerList(const std::vector<TChartTick>& ticks, TNewVQChartGraph& graph);
