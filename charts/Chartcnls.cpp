#include "charts/Chartcnls.h"

#include "ta/Fmcandle.h"
#include "ta/Fmdate.h"

#include <cstdio>

namespace {

constexpr int32_t kFirstPatternTextId = 2070;

// The list's patterns in the order the dialog shows them (alphabetical, not
// the library's lookup order).
constexpr const char* kPatterns[kCnlsPatternCount] = {
    "AbandonedBabyBottom",  "AbandonedBabyTop", "AdvanceBlock",
    "BeltHoldLineBear",     "BeltHoldLineBull", "CounterAttackBear",
    "CounterAttackBull",    "DarkCloudCover",   "EngulfingLineBear",
    "EngulfingLineBull",    "EveningDojiStar",  "EveningStar",
    "Falling3Method",       "GravestoneDoji",   "Hammer",
    "Hangingman",           "HaramiBlack",      "HaramiCrossBlack",
    "HaramiCrossWhite",     "HaramiWhite",      "HighWave",
    "InNeckLine",           "InvertedHammer",   "LongLeggedDoji",
    "MatHoldPattern",       "MorningDojiStar",  "MorningStar",
    "PiercingLine",         "Rising3Method",    "SeperatingLineBear",
    "SeperatingLineBull",   "ShootingStar",     "SideBySideWhiteGapDn",
    "SideBySideWhiteGapUp", "StalledPattern",   "TasukiDownsideGap",
    "TasukiUpsideGap",      "ThreeGapsDown",    "ThreeGapsUp",
    "ThreeWhiteSoldiers",   "ThrustingLine",    "UpsideGap2Crows",
};

// A candle record and an output array released with the search.
struct SearchBuffers {
    fmCandle candle{}; // all zero: the library's default factors apply
    fmArray found{};
    SearchBuffers() = default;
    SearchBuffers(const SearchBuffers&) = delete;
    SearchBuffers& operator=(const SearchBuffers&) = delete;
    ~SearchBuffers()
    {
        fmCandleFree(&candle);
        fmFreeArray(&found);
    }
};

} // namespace

int32_t CnlsPatternTextId(int32_t item)
{
    return item >= 1 && item <= kCnlsPatternCount ? kFirstPatternTextId + item : kCnlsNoneTextId;
}

std::string CnlsPatternName(int32_t item)
{
    if (item < 1 || item > kCnlsPatternCount)
        return {};
    return std::string("fm") + kPatterns[item - 1];
}

std::vector<int32_t> FindCandlePattern(const fmBars& bars, const std::string& name)
{
    SearchBuffers buffers;
    int32_t rc = fmCandleConstruct(&bars, &buffers.candle);
    if (rc != 0) {
        fmErrMessageBox(rc, "Error in fmCandleConstruct");
        return {};
    }
    rc = fmAllocArray(&buffers.found, bars.size);
    if (rc == 0)
        rc = fmCandleFill(&bars, &buffers.candle, &buffers.found, name.c_str(), 0, bars.size - 2);
    if (rc < 0)
        fmErrMessageBox(rc, "Error in fmCandleFill");
    std::vector<int32_t> hits;
    for (int32_t k = 0; buffers.found.data && k < buffers.found.size && k < bars.size - 1; ++k) {
        if (buffers.found.data[k] != 0)
            hits.push_back(k);
    }
    return hits;
}

std::string CnlsBarTime(double date)
{
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    fmDateToYMD(date, &year, &month, &day, &hour, &minute, &second);
    char text[64];
    std::snprintf(text, sizeof text, "%d-%d-%d-%d:%d:%d", year, month, day, hour, minute, second);
    return text;
}
