// Candlestick patterns: every bar of a bar set is classified into four small
// codes (colour, body, top shadow, bottom shadow), and 42 named patterns are
// tested over a range of bars. Build the record once per bar set with
// fmCandleConstruct, run any number of fmCandleFill calls, release it with
// fmCandleFree; rebuild it after bars are added or removed.
#pragma once

#include "ta/Fmarray.h"

struct fmCandle {
    int8_t* codes;      // 4 per bar: colour, body, top shadow, bottom shadow
    double longFactor;  // shadow longer than this times the reference: long
    double shortFactor; // shorter than this times the reference: short
    double dojiFactor;  // body up to this times its lower end: doji; also the
                        // relative tolerance of about-equal prices
    int32_t count;      // bars classified; tests beyond it answer 0
};

// Colours.
constexpr int32_t fmCandleNoColour = 0;
constexpr int32_t fmCandleBlack = 1;
constexpr int32_t fmCandleWhite = 2;
// Body codes.
constexpr int32_t fmCandleDoji = 0;
constexpr int32_t fmCandleSmall = 1;
constexpr int32_t fmCandleLong = 3;
// Shadow codes.
constexpr int32_t fmShadowShort = 1;
constexpr int32_t fmShadowMedium = 2;
constexpr int32_t fmShadowLong = 3;

constexpr int32_t fmCandlePatternCount = 42;
// The pattern names in the order they are looked up.
extern const char* const fmCandlePatternNames[fmCandlePatternCount];

int32_t fmCandleConstruct(const fmBars* bars, fmCandle* candle);
void fmCandleFree(fmCandle* candle);
// 1.0 at each bar of start .. end where the pattern ends, 0 elsewhere; the
// number of bars found, or a negative status.
int32_t fmCandleFill(const fmBars* bars, const fmCandle* candle, fmArray* out, const char* pattern,
                     int32_t start, int32_t end);
int32_t fmCandleColor(const fmCandle* candle, int32_t i);
int32_t fmCandleShape(const fmCandle* candle, int32_t i);
int32_t fmCandleTopShadow(const fmCandle* candle, int32_t i);
int32_t fmCandleBotShadow(const fmCandle* candle, int32_t i);
int32_t fmApproxEqual(double x, double y, double tolerance);
double fmBodyMidpoint(const fmBars* bars, int32_t k);
int32_t fmBodyGapUp(const fmBars* bars, int32_t k);
int32_t fmBodyGapDn(const fmBars* bars, int32_t k);
int32_t fmWesternGapUp(const fmBars* bars, int32_t k);
int32_t fmWesternGapDn(const fmBars* bars, int32_t k);

// The pattern tests: 1 when the pattern ends at bar i, else 0.
#define QM_CANDLE_PATTERN(name) int32_t name(const fmBars* bars, const fmCandle* candle, int32_t i);
QM_CANDLE_PATTERN(fmAbandonedBabyBottom)
QM_CANDLE_PATTERN(fmAbandonedBabyTop)
QM_CANDLE_PATTERN(fmAdvanceBlock)
QM_CANDLE_PATTERN(fmBeltHoldLineBear)
QM_CANDLE_PATTERN(fmBeltHoldLineBull)
QM_CANDLE_PATTERN(fmCounterAttackBear)
QM_CANDLE_PATTERN(fmCounterAttackBull)
QM_CANDLE_PATTERN(fmDarkCloudCover)
QM_CANDLE_PATTERN(fmEngulfingLineBear)
QM_CANDLE_PATTERN(fmEngulfingLineBull)
QM_CANDLE_PATTERN(fmEveningDojiStar)
QM_CANDLE_PATTERN(fmEveningStar)
QM_CANDLE_PATTERN(fmFalling3Method)
QM_CANDLE_PATTERN(fmGravestoneDoji)
QM_CANDLE_PATTERN(fmHammer)
QM_CANDLE_PATTERN(fmHangingman)
QM_CANDLE_PATTERN(fmHaramiBlack)
QM_CANDLE_PATTERN(fmHaramiCrossBlack)
QM_CANDLE_PATTERN(fmHaramiCrossWhite)
QM_CANDLE_PATTERN(fmHaramiWhite)
QM_CANDLE_PATTERN(fmHighWave)
QM_CANDLE_PATTERN(fmInNeckLine)
QM_CANDLE_PATTERN(fmInvertedHammer)
QM_CANDLE_PATTERN(fmLongLeggedDoji)
QM_CANDLE_PATTERN(fmMatHoldPattern)
QM_CANDLE_PATTERN(fmMorningDojiStar)
QM_CANDLE_PATTERN(fmMorningStar)
QM_CANDLE_PATTERN(fmPiercingLine)
QM_CANDLE_PATTERN(fmRising3Method)
QM_CANDLE_PATTERN(fmSeperatingLineBear)
QM_CANDLE_PATTERN(fmSeperatingLineBull)
QM_CANDLE_PATTERN(fmShootingStar)
QM_CANDLE_PATTERN(fmSideBySideWhiteGapDn)
QM_CANDLE_PATTERN(fmSideBySideWhiteGapUp)
QM_CANDLE_PATTERN(fmStalledPattern)
QM_CANDLE_PATTERN(fmTasukiDownsideGap)
QM_CANDLE_PATTERN(fmTasukiUpsideGap)
QM_CANDLE_PATTERN(fmThreeGapsUp)
QM_CANDLE_PATTERN(fmThreeGapsDown)
QM_CANDLE_PATTERN(fmThreeWhiteSoldiers)
QM_CANDLE_PATTERN(fmThrustingLine)
QM_CANDLE_PATTERN(fmUpsideGap2Crows)
#undef QM_CANDLE_PATTERN
