// The classic chart's chart-data request and the reading of its answer.
//
// The request carries the user's sign-on token and web key, so it goes only
// to an https chart link (the HTTP client verifies the server), every value
// is percent-encoded, and the address reaches a log only masked.
//
// The answer is text: a first line "bytes:status:x:x:<first data line>",
// then one data line per bar, "open,high,low,close,volume,time", or per
// trade in tick mode, "price,volume,time" (times in seconds since 1970 UTC).
#pragma once

#include "ta/Fmarray.h"

#include <cstdint>
#include <string>
#include <string_view>

// Bars the window holds; an answer of this many lines or more is cut to its
// last kClassicKeptLines lines.
constexpr int32_t kClassicBarCapacity = 15000;
constexpr int32_t kClassicKeptLines = 3000;
// A data line this long or longer rejects the answer.
constexpr size_t kClassicLineMax = 2000;

struct TClassicQuery {
    std::string chartLink; // base address of the chart data service
    int32_t language = 0;
    double version = 0;
    double release = 0;
    int32_t time = 0; // the time the web key was made for
    std::string key;
    std::string userId;
    std::string systemId;
    std::string product;
    std::string ssoToken;
    int32_t ssoTime = 0;
    int32_t period = 0; // seconds; 0 ticks
    int32_t fromTime = 0;
    int32_t toTime = 0;
};

// Whether the chart link may carry the query: https only.
bool IsSecureChartLink(std::string_view link);
// The request address: "<link>/pserver/chartdata_query.php?&action=vqchart&lang=..&ver=..&rel=..
// &time=..&key=..&user_id=..&system_id=..&prod_code=..&sso_token=..&sso_time=.." then
// "&second=", "&from_time=" and "&to_time=" when not 0.
std::string ClassicChartAddress(const TClassicQuery& query);
// The address with the values of key, sso_token and hash replaced by "***".
std::string MaskedChartAddress(std::string_view address);

// The outcome of reading one answer.
enum class TClassicAnswer {
    Read,     // the bars now hold the answer's lines
    Rejected, // header, a line or its length refused: the bars are as they were
    ResizeFailed,
};

struct TClassicBarsRead {
    TClassicAnswer result = TClassicAnswer::Rejected;
    double maxHigh = 0;
    double minLow = 0;
};

// Reads the answer (`body` as received) into `bars` for the period asked
// (0 ticks). The whole answer is checked before a bar is written, so a
// refused answer leaves the bars of the last load.
TClassicBarsRead ReadClassicAnswer(std::string_view body, int32_t period, fmBars& bars);
