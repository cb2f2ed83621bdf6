/*
 * Turns the entries of the pattern list into texts and library names, and searches a chart's bars
 * for one pattern. A 1-based item number leads through one constant table to a text id or to a
 * name with "fm" in front. FindCandlePattern takes such a name, builds a candle record from the
 * bars, lets the library fill one mark per bar and returns the indexes of the marked ones. Nothing
 * is kept between calls: the library's buffers belong to a single search.
 */
#include "charts/Chartcnls.h"

#include "core/Textids.h"
#include "ta/Fmcandle.h"
#include "ta/Fmdate.h"

#include <cstdio>

namespace {

// The list's patterns in the order the dialog shows them (alphabetical, not
// the library's lookup order): the library's name without "fm", and the text.
struct CnlsPattern {
    const char* name;
    TextId text;
};
// Position is the key: item n reads entry n - 1, so item 1 is AbandonedBabyBottom and item 42
// UpsideGap2Crows. A new row needs a higher kCnlsPatternCount too; with a count above the number
// of rows, the spare entries would hold a null name.
constexpr CnlsPattern kPatterns[kCnlsPatternCount] = {
    {"AbandonedBabyBottom", txt::AbandonedBabyBottom},
    {"AbandonedBabyTop", txt::AbandonedBabyTop},
    {"AdvanceBlock", txt::AdvanceBlock},
    {"BeltHoldLineBear", txt::BeltHoldLineBear},
    {"BeltHoldLineBull", txt::BeltHoldLineBull},
    {"CounterAttackBear", txt::CounterAttackBear},
    {"CounterAttackBull", txt::CounterAttackBull},
    {"DarkCloudCover", txt::DarkCloudCover},
    {"EngulfingLineBear", txt::EngulfingLineBear},
    {"EngulfingLineBull", txt::EngulfingLineBull},
    {"EveningDojiStar", txt::EveningDojiStar},
    {"EveningStar", txt::EveningStar},
    {"Falling3Method", txt::Falling3Method},
    {"GravestoneDoji", txt::GravestoneDoji},
    {"Hammer", txt::Hammer},
    {"Hangingman", txt::Hangingman},
    {"HaramiBlack", txt::HaramiBlack},
    {"HaramiCrossBlack", txt::HaramiCrossBlack},
    {"HaramiCrossWhite", txt::HaramiCrossWhite},
    {"HaramiWhite", txt::HaramiWhite},
    {"HighWave", txt::HighWave},
    {"InNeckLine", txt::InNeckLine},
    {"InvertedHammer", txt::InvertedHammer},
    {"LongLeggedDoji", txt::LongLeggedDoji},
    {"MatHoldPattern", txt::MatHoldPattern},
    {"MorningDojiStar", txt::MorningDojiStar},
    {"MorningStar", txt::MorningStar},
    {"PiercingLine", txt::PiercingLine},
    {"Rising3Method", txt::Rising3Method},
    {"SeperatingLineBear", txt::SeperatingLineBear},
    {"SeperatingLineBull", txt::SeperatingLineBull},
    {"ShootingStar", txt::ShootingStar},
    {"SideBySideWhiteGapDn", txt::SideBySideWhiteGapDn},
    {"SideBySideWhiteGapUp", txt::SideBySideWhiteGapUp},
    {"StalledPattern", txt::StalledPattern},
    {"TasukiDownsideGap", txt::TasukiDownsideGap},
    {"TasukiUpsideGap", txt::TasukiUpsideGap},
    {"ThreeGapsDown", txt::ThreeGapsDown},
    {"ThreeGapsUp", txt::ThreeGapsUp},
    {"ThreeWhiteSoldiers", txt::ThreeWhiteSoldiers},
    {"ThrustingLine", txt::ThrustingLine},
    {"UpsideGap2Crows", txt::UpsideGap2Crows},
};

// A candle record and an output array released with the search.
struct SearchBuffers {
    fmCandle candle{}; // all zero: the library's default factors apply
    fmArray found{};
    SearchBuffers() = default;
    // A copy would hold the same pointers, and both destructors would free them.
    SearchBuffers(const SearchBuffers&) = delete;
    SearchBuffers& operator=(const SearchBuffers&) = delete;
    // Runs on each way out of the search, also when the candle record could not be built and found
    // is still all zero.
    ~SearchBuffers()
    {
        fmCandleFree(&candle);
        fmFreeArray(&found);
    }
};

} // namespace

TextId CnlsPatternTextId(int32_t item)
{
    return item >= 1 && item <= kCnlsPatternCount ? kPatterns[item - 1].text : txt::None;
}

std::string CnlsPatternName(int32_t item)
{
    if (item < 1 || item > kCnlsPatternCount)
        return {};
    return std::string("fm") + kPatterns[item - 1].name;
}

std::vector<int32_t> FindCandlePattern(const fmBars& bars, const std::string& name)
{
    SearchBuffers buffers;
    int32_t rc = fmCandleConstruct(&bars, &buffers.candle);
    if (rc != 0) {
        fmErrMessageBox(rc, "Error in fmCandleConstruct");
        return {};
    }
    // One slot per bar makes an index in found a bar number. The fill runs only if this succeeds,
    // and its last argument is the last bar to test: with 5 bars that is 3, so bar 4 is left out.
    rc = fmAllocArray(&buffers.found, bars.size);
    if (rc == 0)
        rc = fmCandleFill(&bars, &buffers.candle, &buffers.found, name.c_str(), 0, bars.size - 2);
    if (rc < 0)
        fmErrMessageBox(rc, "Error in fmCandleFill");
    std::vector<int32_t> hits;
    // This also runs after a failure, so hits marked before it are kept. The null test covers an
    // array that was never allocated, and bars.size - 1 keeps the last bar out here as well.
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
    // Plain %d gives no padding, so 9:30:00 on 5 January 2024 becomes "2024-1-5-9:30:0".
    std::snprintf(text, sizeof text, "%d-%d-%d-%d:%d:%d", year, month, day, hour, minute, second);
    return text;
}
