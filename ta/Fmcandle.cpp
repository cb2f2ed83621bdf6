/*
 * Classifies the bars of a set by colour, body size and shadow lengths, then recognises multi-bar
 * shapes from those codes and the raw prices. fmCandleConstruct must run first, because the tests
 * read the codes it stores in the record. Both the single-bar functions and the range scan of
 * fmCandleFill go through RunPattern, which does the bounds checks once so that the tests in the
 * table can index freely. The table position of a pattern is shared knowledge: the name list and
 * the functions generated at the end refer to entries by number.
 */
#include "ta/Fmcandle.h"

#include "ta/Fmframe.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr double defaultLong = 2.0;
constexpr double defaultShort = 0.75;
constexpr double defaultDoji = 0.005;

// Only the date array is checked for null; the price arrays are relied on to be present whenever
// it is. A null set, a negative index and an index at or past size all answer false.
bool HasBar(const fmBars* bars, int32_t k)
{
    return bars && bars->date.data && k >= 0 && k < bars->size;
}

// Prices and codes of the bars a test reads.
struct View {
    const fmBars* bars;
    // May be null when only price comparisons are used, as in the gap functions near the end. Code
    // and About, and whatever is built on them, dereference it.
    const fmCandle* candle;

    double O(int32_t k) const { return bars->open.data[k]; }
    double H(int32_t k) const { return bars->high.data[k]; }
    double L(int32_t k) const { return bars->low.data[k]; }
    double C(int32_t k) const { return bars->close.data[k]; }
    double Mid(int32_t k) const { return (O(k) + C(k)) / 2; }
    double Top(int32_t k) const { return std::max(O(k), C(k)); }
    double Bottom(int32_t k) const { return std::min(O(k), C(k)); }
    // The index is widened to size_t before it is multiplied, so four codes per bar cannot
    // overflow int32_t. There is no range check here; RunPattern has done it.
    int Code(int32_t k, int position) const { return candle->codes[4 * size_t(k) + size_t(position)]; }
    bool White(int32_t k) const { return Code(k, 0) == fmCandleWhite; }
    bool Black(int32_t k) const { return Code(k, 0) == fmCandleBlack; }
    int Body(int32_t k) const { return Code(k, 1); }
    bool Doji(int32_t k) const { return Body(k) == fmCandleDoji; }
    bool Small(int32_t k) const { return Body(k) == fmCandleSmall; }
    bool Long(int32_t k) const { return Body(k) == fmCandleLong; }
    bool TopShort(int32_t k) const { return Code(k, 2) == fmShadowShort; }
    bool TopLong(int32_t k) const { return Code(k, 2) == fmShadowLong; }
    bool BottomShort(int32_t k) const { return Code(k, 3) == fmShadowShort; }
    bool BottomLong(int32_t k) const { return Code(k, 3) == fmShadowLong; }
    // The tolerance is a share of the first argument, so x and y are not interchangeable at the
    // boundary.
    bool About(double x, double y) const { return fmApproxEqual(x, y, candle->dojiFactor) != 0; }
    // Compares bodies only, so the shadows of the two bars may still overlap; WindowUp and
    // WindowDn demand a gap between the full ranges. All four read bar k - 1 and need k of at
    // least 1.
    bool BodyGapUp(int32_t k) const { return Bottom(k) > Top(k - 1); }
    bool BodyGapDn(int32_t k) const { return Top(k) < Bottom(k - 1); }
    bool WindowUp(int32_t k) const { return L(k) > H(k - 1); }
    bool WindowDn(int32_t k) const { return H(k) < L(k - 1); }
    static bool Rising(double a, double b, double c) { return a < b && b < c; }
};

using Test = bool (*)(const View&, int32_t);

// One table row. A new pattern needs the count constant, the name list and the generated functions
// extended too, and inserting a row in the middle shifts the numbers they use.
struct Pattern {
    const char* name;
    // Bars the test may reach back over, including bar i itself. A test reading i - 4 needs 5
    // here, or RunPattern would let it read before the first bar.
    int32_t barCount;
    Test test;
};

// clang-format off
constexpr Pattern patterns[fmCandlePatternCount] = {
    {"fmAbandonedBabyBottom", 3, [](const View& v, int32_t i) {
        // The middle doji must lie wholly below the first bar's low and wholly below the last
        // bar's low, shadows included. The last close must also pass the middle of the first body.
        return v.White(i) && v.Black(i - 2) && v.Long(i - 2) && v.Doji(i - 1) && v.WindowDn(i - 1) &&
               v.WindowUp(i) && v.C(i) > v.Mid(i - 2); }},
    {"fmAbandonedBabyTop", 3, [](const View& v, int32_t i) {
        return v.Black(i) && v.White(i - 2) && v.Long(i - 2) && v.Doji(i - 1) && v.WindowUp(i - 1) &&
               v.WindowDn(i) && v.C(i) < v.Mid(i - 2); }},
    {"fmAdvanceBlock", 3, [](const View& v, int32_t i) {
        // Signed bodies are compared, which is meaningful because the return below requires all
        // three bars to be white. Bodies of 3, 2 and 1 count as shrinking; 3, 2 and 2 do not.
        const bool shrinking = v.C(i - 2) - v.O(i - 2) > v.C(i - 1) - v.O(i - 1) &&
                               v.C(i - 1) - v.O(i - 1) > v.C(i) - v.O(i);
        // The alternative sign: the first bar has no long top shadow but both later ones do.
        const bool tiring = !v.TopLong(i - 2) && v.TopLong(i - 1) && v.TopLong(i);
        return v.White(i) && v.White(i - 1) && v.White(i - 2) && View::Rising(v.C(i - 2), v.C(i - 1), v.C(i)) &&
               (shrinking || tiring); }},
    {"fmBeltHoldLineBear", 1, [](const View& v, int32_t i) { return v.Black(i) && v.Long(i) && v.O(i) == v.H(i); }},
    {"fmBeltHoldLineBull", 1, [](const View& v, int32_t i) { return v.White(i) && v.Long(i) && v.O(i) == v.L(i); }},
    {"fmCounterAttackBear", 2, [](const View& v, int32_t i) {
        // The open must jump by at least the previous body, and the close must come back to the
        // previous close. After a white bar from 10 to 12 the open has to be 14 or more and the
        // close about 12.
        return v.Black(i) && v.White(i - 1) && !v.Doji(i) && !v.Doji(i - 1) && v.About(v.C(i), v.C(i - 1)) &&
               v.O(i) - v.C(i - 1) >= v.C(i - 1) - v.O(i - 1); }},
    {"fmCounterAttackBull", 2, [](const View& v, int32_t i) {
        return v.White(i) && v.Black(i - 1) && !v.Doji(i) && !v.Doji(i - 1) && v.About(v.C(i), v.C(i - 1)) &&
               v.C(i - 1) - v.O(i) >= v.O(i - 1) - v.C(i - 1); }},
    {"fmDarkCloudCover", 2, [](const View& v, int32_t i) {
        // The open must exceed the previous high, not just the previous close. After a white bar
        // from 10 to 14 with high 15, an open of 15.5 and a close of 11.5 match, since the middle
        // of the body is 12.
        return v.Black(i) && v.White(i - 1) && v.Long(i - 1) && v.O(i) > v.H(i - 1) && v.C(i) < v.Mid(i - 1); }},
    {"fmEngulfingLineBear", 2, [](const View& v, int32_t i) {
        // Both ends must pass the earlier body strictly: after a small white bar from 10 to 11 the
        // open is above 11 and the close below 10.
        return v.Black(i) && v.Long(i) && v.White(i - 1) && v.Small(i - 1) && v.O(i) > v.C(i - 1) &&
               v.C(i) < v.O(i - 1); }},
    {"fmEngulfingLineBull", 2, [](const View& v, int32_t i) {
        return v.White(i) && v.Long(i) && v.Black(i - 1) && v.Small(i - 1) && v.O(i) < v.C(i - 1) &&
               v.C(i) > v.O(i - 1); }},
    {"fmEveningDojiStar", 3, [](const View& v, int32_t i) {
        // Differs from fmEveningStar only in the body code of the middle bar. A bar has one body
        // code, so the two cannot both match at the same i.
        return v.Black(i) && v.White(i - 2) && v.Long(i - 2) && v.Doji(i - 1) && v.BodyGapUp(i - 1) &&
               v.C(i) < v.Mid(i - 2); }},
    {"fmEveningStar", 3, [](const View& v, int32_t i) {
        return v.Black(i) && v.White(i - 2) && v.Long(i - 2) && v.Small(i - 1) && v.BodyGapUp(i - 1) &&
               v.C(i) < v.Mid(i - 2); }},
    {"fmFalling3Method", 5, [](const View& v, int32_t i) {
        // Bars i - 3 to i - 1 must be small and white; a doji among them fails because it has its
        // own body code.
        for (int32_t k = i - 3; k <= i - 1; ++k)
            if (!v.White(k) || !v.Small(k))
                return false;
        // With a first bar from 20 to 14, small bars closing at 16, 17 and 18 after a first open
        // of 15, and a last bar from 19 to 13, the chains read 13 < 14 < 15 and 16 < 17 < 18, and
        // 18 stays under 20.
        return v.Black(i) && v.Long(i) && v.Black(i - 4) && v.Long(i - 4) &&
               View::Rising(v.C(i), v.C(i - 4), v.O(i - 3)) && View::Rising(v.C(i - 3), v.C(i - 2), v.C(i - 1)) &&
               v.C(i - 1) <= std::max(v.O(i), v.O(i - 4)); }},
    {"fmGravestoneDoji", 1, [](const View& v, int32_t i) { return v.Doji(i) && v.L(i) == v.Bottom(i); }},
    {"fmHammer", 1, [](const View& v, int32_t i) {
        // Same shape as fmHangingman, with black in place of white. A bar whose open equals its
        // close has no colour and matches neither.
        return v.Black(i) && !v.Long(i) && v.TopShort(i) && v.BottomLong(i); }},
    {"fmHangingman", 1, [](const View& v, int32_t i) {
        return v.White(i) && !v.Long(i) && v.TopShort(i) && v.BottomLong(i); }},
    {"fmHaramiBlack", 2, [](const View& v, int32_t i) {
        // Open and close must both lie strictly inside the previous body: between 10 and 14 after
        // a black bar from 14 to 10. The colour of the small bar is not tested.
        return v.Small(i) && v.Black(i - 1) && v.Long(i - 1) && View::Rising(v.C(i - 1), v.O(i), v.O(i - 1)) &&
               View::Rising(v.C(i - 1), v.C(i), v.O(i - 1)); }},
    {"fmHaramiCrossBlack", 2, [](const View& v, int32_t i) {
        return v.Doji(i) && v.Black(i - 1) && v.Long(i - 1) && View::Rising(v.C(i - 1), v.O(i), v.O(i - 1)) &&
               View::Rising(v.C(i - 1), v.C(i), v.O(i - 1)); }},
    {"fmHaramiCrossWhite", 2, [](const View& v, int32_t i) {
        return v.Doji(i) && v.White(i - 1) && v.Long(i - 1) && View::Rising(v.O(i - 1), v.O(i), v.C(i - 1)) &&
               View::Rising(v.O(i - 1), v.C(i), v.C(i - 1)); }},
    {"fmHaramiWhite", 2, [](const View& v, int32_t i) {
        return v.Small(i) && v.White(i - 1) && v.Long(i - 1) && View::Rising(v.O(i - 1), v.O(i), v.C(i - 1)) &&
               View::Rising(v.O(i - 1), v.C(i), v.C(i - 1)); }},
    {"fmHighWave", 1, [](const View& v, int32_t i) { return v.Small(i) && (v.TopLong(i) || v.BottomLong(i)); }},
    {"fmInNeckLine", 2, [](const View& v, int32_t i) {
        // The close must be above the previous low but within the tolerance of it. With a low of
        // 100 and the default factor, a close of 100.4 passes because 0.4 is less than 0.502.
        return v.White(i) && v.Small(i) && v.Black(i - 1) && !v.Doji(i - 1) && v.About(v.C(i), v.L(i - 1)) &&
               v.C(i) > v.L(i - 1); }},
    {"fmInvertedHammer", 1, [](const View& v, int32_t i) {
        return v.White(i) && !v.Long(i) && v.TopLong(i) && v.BottomShort(i); }},
    {"fmLongLeggedDoji", 1, [](const View& v, int32_t i) { return v.Doji(i) && v.TopLong(i) && v.BottomLong(i); }},
    {"fmMatHoldPattern", 5, [](const View& v, int32_t i) {
        // As in fmRising3Method the three middle bars are small and black, but here the bodies
        // must also gap up after the first bar and again at the last one.
        for (int32_t k = i - 3; k <= i - 1; ++k)
            if (!v.Black(k) || !v.Small(k))
                return false;
        return v.White(i) && !v.Doji(i) && v.White(i - 4) && v.Long(i - 4) && v.BodyGapUp(i - 3) &&
               v.BodyGapUp(i) && View::Rising(v.O(i - 1), v.O(i - 2), v.O(i - 3)); }},
    {"fmMorningDojiStar", 3, [](const View& v, int32_t i) {
        // Requires the last bar to open above the doji's open, a condition that the evening
        // patterns do not have in mirrored form.
        return v.White(i) && !v.Doji(i) && v.Black(i - 2) && v.Long(i - 2) && v.Doji(i - 1) && v.BodyGapDn(i - 1) &&
               v.O(i) > v.O(i - 1) && v.C(i) > v.Mid(i - 2); }},
    {"fmMorningStar", 3, [](const View& v, int32_t i) {
        return v.White(i) && !v.Doji(i) && v.Black(i - 2) && v.Long(i - 2) && v.Small(i - 1) && v.BodyGapDn(i - 1) &&
               v.O(i) > v.O(i - 1) && v.C(i) > v.Mid(i - 2); }},
    {"fmPiercingLine", 2, [](const View& v, int32_t i) {
        // The open need only be below the previous close, not the previous low. After a black bar
        // from 14 to 10, an open of 9.5 and a close of 12.5 match.
        return v.White(i) && !v.Doji(i) && v.Black(i - 1) && v.Long(i - 1) && v.O(i) < v.C(i - 1) &&
               v.C(i) > v.Mid(i - 1); }},
    {"fmRising3Method", 5, [](const View& v, int32_t i) {
        for (int32_t k = i - 3; k <= i - 1; ++k)
            if (!v.Black(k) || !v.Small(k))
                return false;
        // Mirror of fmFalling3Method: the last close tops the first close, the small closes step
        // down, and the lowest of them holds at or above the lower of the two long bars' opens.
        return v.White(i) && v.Long(i) && v.White(i - 4) && v.Long(i - 4) &&
               View::Rising(v.O(i - 3), v.C(i - 4), v.C(i)) && View::Rising(v.C(i - 1), v.C(i - 2), v.C(i - 3)) &&
               v.C(i - 1) >= std::min(v.O(i), v.O(i - 4)); }},
    {"fmSeperatingLineBear", 2, [](const View& v, int32_t i) {
        // The opens must be exactly equal; the doji factor gives no leeway here.
        return v.Black(i) && v.White(i - 1) && !v.Doji(i) && !v.Doji(i - 1) && v.O(i) == v.O(i - 1); }},
    {"fmSeperatingLineBull", 2, [](const View& v, int32_t i) {
        return v.White(i) && v.Black(i - 1) && !v.Doji(i) && !v.Doji(i - 1) && v.O(i) == v.O(i - 1); }},
    {"fmShootingStar", 1, [](const View& v, int32_t i) {
        // Every bar that matches here also matches fmInvertedHammer, which accepts a doji body as
        // well as a small one.
        return v.White(i) && v.Small(i) && v.TopLong(i) && v.BottomShort(i); }},
    {"fmSideBySideWhiteGapDn", 3, [](const View& v, int32_t i) {
        // The gap lies between bars i - 2 and i - 1, hence three bars although i - 2 is not
        // otherwise examined. This one compares closes, whereas the upward form compares opens.
        return v.White(i) && v.White(i - 1) && !v.Doji(i) && v.Body(i) == v.Body(i - 1) && v.BodyGapDn(i - 1) &&
               v.About(v.C(i), v.C(i - 1)); }},
    {"fmSideBySideWhiteGapUp", 3, [](const View& v, int32_t i) {
        return v.White(i) && v.White(i - 1) && !v.Doji(i) && v.Body(i) == v.Body(i - 1) && v.BodyGapUp(i - 1) &&
               v.About(v.O(i), v.O(i - 1)); }},
    {"fmStalledPattern", 2, [](const View& v, int32_t i) {
        return v.White(i) && v.Small(i) && v.White(i - 1) && v.Long(i - 1) && v.About(v.O(i), v.C(i - 1)); }},
    {"fmTasukiDownsideGap", 3, [](const View& v, int32_t i) {
        // The last bar must close inside the gap between the two black bars. With the first
        // closing at 20 and the second running from 18 to 16, a white bar from 17 to 19 passes: 17
        // > 16 and 18 < 19 < 20.
        return v.White(i) && v.Black(i - 1) && v.Black(i - 2) && v.Body(i) == v.Body(i - 1) &&
               v.O(i) > v.C(i - 1) && View::Rising(v.O(i - 1), v.C(i), v.C(i - 2)) && v.O(i - 1) < v.C(i - 2); }},
    {"fmTasukiUpsideGap", 3, [](const View& v, int32_t i) {
        return v.Black(i) && v.White(i - 1) && v.White(i - 2) && v.Body(i) == v.Body(i - 1) &&
               v.O(i) < v.C(i - 1) && View::Rising(v.C(i - 2), v.C(i), v.O(i - 1)) && v.O(i - 1) > v.C(i - 2); }},
    {"fmThreeGapsUp", 4, [](const View& v, int32_t i) {
        // Three gaps involve four bars, back to i - 3. Colours and body sizes play no part.
        return v.BodyGapUp(i) && v.BodyGapUp(i - 1) && v.BodyGapUp(i - 2); }},
    {"fmThreeGapsDown", 4, [](const View& v, int32_t i) {
        return v.BodyGapDn(i) && v.BodyGapDn(i - 1) && v.BodyGapDn(i - 2); }},
    {"fmThreeWhiteSoldiers", 3, [](const View& v, int32_t i) {
        // Each close must be near its high in two ways: the shadow is short against the body and
        // also within the doji factor of the high. The second limit is the tighter one for big
        // bodies.
        for (int32_t k = i - 2; k <= i; ++k)
            if (!v.White(k) || !v.TopShort(k) || !v.About(v.H(k), v.C(k)))
                return false;
        return View::Rising(v.H(i - 2), v.H(i - 1), v.H(i)); }},
    {"fmThrustingLine", 2, [](const View& v, int32_t i) {
        // The close stops short of the middle of the previous body, whereas fmPiercingLine needs
        // it beyond, so one bar cannot match both.
        return v.White(i) && v.Black(i - 1) && v.C(i) > v.C(i - 1) && v.C(i) < v.Mid(i - 1); }},
    {"fmUpsideGap2Crows", 3, [](const View& v, int32_t i) {
        // The second black bar opens higher and closes lower than the first, so its body encloses
        // the first one's.
        return v.Black(i) && v.Black(i - 1) && v.White(i - 2) && v.Long(i - 2) && v.BodyGapUp(i - 1) &&
               v.C(i) < v.C(i - 1) && v.O(i) > v.O(i - 1); }},
};
// clang-format on

int32_t RunPattern(const Pattern& pattern, const fmBars* bars, const fmCandle* candle, int32_t i)
{
    // The codes cover the bars the record was built for; a bar beyond them
    // (or beyond the set) matches nothing.
    if (!candle || !candle->codes || !HasBar(bars, i) || i >= candle->count || i < pattern.barCount - 1)
        return 0;
    // The checks above guarantee that bars i - barCount + 1 to i exist and, as i is below count,
    // that all of them have codes.
    return pattern.test(View{bars, candle}, i) ? 1 : 0;
}

// Both limits are multiples of the reference, and a shadow exactly on either limit is medium. With
// the default factors and a reference of 0.04, below 0.03 is short and above 0.08 is long.
int8_t ShadowCode(double shadow, double reference, const fmCandle* candle)
{
    if (shadow > reference * candle->longFactor)
        return fmShadowLong;
    return shadow >= reference * candle->shortFactor ? fmShadowMedium : fmShadowShort;
}

// Answers 0 when there is no code for the bar. For colour and body that equals fmCandleNoColour
// and fmCandleDoji, so callers cannot tell the cases apart; the shadow codes start at 1.
int32_t Code(const fmCandle* candle, int32_t i, int position)
{
    if (!candle || !candle->codes || i < 0 || i >= candle->count)
        return 0;
    return candle->codes[4 * size_t(i) + size_t(position)];
}

} // namespace

// Taken from the table by position, so spellings cannot drift from those fmCandleFill looks up. An
// index left out at the end would leave a null name.
const char* const fmCandlePatternNames[fmCandlePatternCount] = {
#define QM_NAME(k) patterns[k].name,
    QM_NAME(0) QM_NAME(1) QM_NAME(2) QM_NAME(3) QM_NAME(4) QM_NAME(5) QM_NAME(6) QM_NAME(7) QM_NAME(8)
        QM_NAME(9) QM_NAME(10) QM_NAME(11) QM_NAME(12) QM_NAME(13) QM_NAME(14) QM_NAME(15) QM_NAME(16)
            QM_NAME(17) QM_NAME(18) QM_NAME(19) QM_NAME(20) QM_NAME(21) QM_NAME(22) QM_NAME(23) QM_NAME(24)
                QM_NAME(25) QM_NAME(26) QM_NAME(27) QM_NAME(28) QM_NAME(29) QM_NAME(30) QM_NAME(31)
                    QM_NAME(32) QM_NAME(33) QM_NAME(34) QM_NAME(35) QM_NAME(36) QM_NAME(37) QM_NAME(38)
                        QM_NAME(39) QM_NAME(40) QM_NAME(41)
#undef QM_NAME
};

int32_t fmCandleConstruct(const fmBars* bars, fmCandle* candle)
{
    if (!bars || !bars->date.data || !candle || bars->size < 0)
        return fmErrInvalidParm;
    const int32_t count = bars->size;
    // At least one bar's worth is requested because calloc of zero bytes may return null, which
    // would look like an allocation failure for an empty set.
    auto* codes = static_cast<int8_t*>(std::calloc(4 * size_t(std::max(count, 1)), 1));
    if (!codes) {
        // With null codes the accessors and pattern functions answer 0 and fmCandleFill refuses
        // the record.
        candle->codes = nullptr;
        return fmErrMalloc;
    }
    // The record owns this block from here on. The old pointer is overwritten, so release an
    // earlier build with fmCandleFree before building again.
    candle->codes = codes;
    candle->count = count;
    // Zero means unset, so the caller must initialise the three factors before the call. Other
    // values, negative ones included, are kept.
    if (candle->longFactor == 0)
        candle->longFactor = defaultLong;
    if (candle->shortFactor == 0)
        candle->shortFactor = defaultShort;
    if (candle->dojiFactor == 0)
        candle->dojiFactor = defaultDoji;
    const View v{bars, candle};
    // A first pass gathers the average body, since the long code depends on the whole set. Bars
    // without a body are left out so that they do not pull the average down: bodies 0, 1, 1 and 4
    // average 2, and only the 4 is long.
    double bodies = 0;
    int32_t withBody = 0;
    for (int32_t k = 0; k < count; ++k) {
        if (v.O(k) != v.C(k)) {
            bodies += std::fabs(v.O(k) - v.C(k));
            ++withBody;
        }
    }
    for (int32_t k = 0; k < count; ++k) {
        int8_t* code = codes + 4 * size_t(k);
        code[0] = v.O(k) > v.C(k) ? fmCandleBlack : v.O(k) < v.C(k) ? fmCandleWhite : fmCandleNoColour;
        // The test for long comes before the one for doji, so a body above the average is long
        // even if it is tiny against the price.
        const double body = v.Top(k) - v.Bottom(k);
        // Without any body in the set no average exists and nothing is long.
        if (withBody > 0 && body > bodies / withBody)
            code[1] = fmCandleLong;
        else
            code[1] = body > v.Bottom(k) * candle->dojiFactor ? fmCandleSmall : fmCandleDoji;
        // A body of zero would turn every shadow above zero into a long one, so a bar without
        // colour is measured against a small share of its price instead.
        const double reference = code[0] == fmCandleNoColour ? v.Top(k) * candle->dojiFactor : body;
        code[2] = ShadowCode(v.H(k) - v.Top(k), reference, candle);
        code[3] = ShadowCode(v.Bottom(k) - v.L(k), reference, candle);
    }
    return fmOK;
}

// Leaves the factors in place for a rebuild. Clearing the pointer and count makes a second call
// harmless and later queries answer 0.
void fmCandleFree(fmCandle* candle)
{
    if (!candle)
        return;
    std::free(candle->codes);
    candle->codes = nullptr;
    candle->count = 0;
}

int32_t fmCandleFill(const fmBars* bars, const fmCandle* candle, fmArray* out, const char* pattern,
                     int32_t start, int32_t end)
{
    // A negative result is a status to hand back; otherwise it is the number of bars to work on.
    const int32_t length = fmCheckArgs({bars}, {}, {out});
    if (length < 0)
        return length;
    const Pattern* found = nullptr;
    for (const Pattern& p : patterns) {
        // The whole name must match, prefix included, but case does not matter. A null pattern
        // finds nothing and ends in fmErrInvalidParm.
        if (pattern && strcasecmp(pattern, p.name) == 0) {
            found = &p;
            break;
        }
    }
    if (!found || !candle || !candle->codes)
        return fmErrInvalidParm;
    // A range reaching past either end is clipped, and one that starts after its end runs no
    // iteration and returns 0.
    const int32_t last = std::min(end, length - 1);
    int32_t count = 0;
    for (int32_t i = std::max(start, 0); i <= last; ++i) {
        const int32_t hit = RunPattern(*found, bars, candle, i);
        // Only bars inside the clipped range are written here, including the zeros for misses.
        out->data[i] = hit;
        count += hit;
    }
    return count;
}

int32_t fmCandleColor(const fmCandle* candle, int32_t i)
{
    return Code(candle, i, 0);
}
int32_t fmCandleShape(const fmCandle* candle, int32_t i)
{
    return Code(candle, i, 1);
}
int32_t fmCandleTopShadow(const fmCandle* candle, int32_t i)
{
    return Code(candle, i, 2);
}
int32_t fmCandleBotShadow(const fmCandle* candle, int32_t i)
{
    return Code(candle, i, 3);
}

int32_t fmApproxEqual(double x, double y, double tolerance)
{
    // The margin is relative to x and strict. 100 and 100.4 at 0.005 agree since 0.4 < 0.5, while
    // x of 0 agrees with nothing, not even 0.
    return std::fabs(x - y) < x * tolerance ? 1 : 0;
}

double fmBodyMidpoint(const fmBars* bars, int32_t k)
{
    // An index outside the set gives 0.0, the same value a real midpoint of zero would give.
    return HasBar(bars, k) ? (bars->open.data[k] + bars->close.data[k]) / 2 : 0.0;
}

namespace {

// The gap comparisons read bar k - 1, so bar 0 has no answer and counts as no gap.
bool HasTwoBars(const fmBars* bars, int32_t k)
{
    return HasBar(bars, k) && k >= 1;
}

} // namespace

int32_t fmBodyGapUp(const fmBars* bars, int32_t k)
{
    // A null candle is enough because the gap tests touch prices alone; these functions work
    // without fmCandleConstruct.
    return HasTwoBars(bars, k) && View{bars, nullptr}.BodyGapUp(k);
}
int32_t fmBodyGapDn(const fmBars* bars, int32_t k)
{
    return HasTwoBars(bars, k) && View{bars, nullptr}.BodyGapDn(k);
}
int32_t fmWesternGapUp(const fmBars* bars, int32_t k)
{
    return HasTwoBars(bars, k) && View{bars, nullptr}.WindowUp(k);
}
int32_t fmWesternGapDn(const fmBars* bars, int32_t k)
{
    return HasTwoBars(bars, k) && View{bars, nullptr}.WindowDn(k);
}

// The number is the row in the patterns table, and nothing checks that name and row agree. A wrong
// number would compile and quietly run another pattern.
#define QM_CANDLE_PATTERN(name, k)                                                                           \
    int32_t name(const fmBars* bars, const fmCandle* candle, int32_t i)                                      \
    {                                                                                                        \
        return RunPattern(patterns[k], bars, candle, i);                                                     \
    }
QM_CANDLE_PATTERN(fmAbandonedBabyBottom, 0)
QM_CANDLE_PATTERN(fmAbandonedBabyTop, 1)
QM_CANDLE_PATTERN(fmAdvanceBlock, 2)
QM_CANDLE_PATTERN(fmBeltHoldLineBear, 3)
QM_CANDLE_PATTERN(fmBeltHoldLineBull, 4)
QM_CANDLE_PATTERN(fmCounterAttackBear, 5)
QM_CANDLE_PATTERN(fmCounterAttackBull, 6)
QM_CANDLE_PATTERN(fmDarkCloudCover, 7)
QM_CANDLE_PATTERN(fmEngulfingLineBear, 8)
QM_CANDLE_PATTERN(fmEngulfingLineBull, 9)
QM_CANDLE_PATTERN(fmEveningDojiStar, 10)
QM_CANDLE_PATTERN(fmEveningStar, 11)
QM_CANDLE_PATTERN(fmFalling3Method, 12)
QM_CANDLE_PATTERN(fmGravestoneDoji, 13)
QM_CANDLE_PATTERN(fmHammer, 14)
QM_CANDLE_PATTERN(fmHangingman, 15)
QM_CANDLE_PATTERN(fmHaramiBlack, 16)
QM_CANDLE_PATTERN(fmHaramiCrossBlack, 17)
QM_CANDLE_PATTERN(fmHaramiCrossWhite, 18)
QM_CANDLE_PATTERN(fmHaramiWhite, 19)
QM_CANDLE_PATTERN(fmHighWave, 20)
QM_CANDLE_PATTERN(fmInNeckLine, 21)
QM_CANDLE_PATTERN(fmInvertedHammer, 22)
QM_CANDLE_PATTERN(fmLongLeggedDoji, 23)
QM_CANDLE_PATTERN(fmMatHoldPattern, 24)
QM_CANDLE_PATTERN(fmMorningDojiStar, 25)
QM_CANDLE_PATTERN(fmMorningStar, 26)
QM_CANDLE_PATTERN(fmPiercingLine, 27)
QM_CANDLE_PATTERN(fmRising3Method, 28)
QM_CANDLE_PATTERN(fmSeperatingLineBear, 29)
QM_CANDLE_PATTERN(fmSeperatingLineBull, 30)
QM_CANDLE_PATTERN(fmShootingStar, 31)
QM_CANDLE_PATTERN(fmSideBySideWhiteGapDn, 32)
QM_CANDLE_PATTERN(fmSideBySideWhiteGapUp, 33)
QM_CANDLE_PATTERN(fmStalledPattern, 34)
QM_CANDLE_PATTERN(fmTasukiDownsideGap, 35)
QM_CANDLE_PATTERN(fmTasukiUpsideGap, 36)
QM_CANDLE_PATTERN(fmThreeGapsUp, 37)
QM_CANDLE_PATTERN(fmThreeGapsDown, 38)
QM_CANDLE_PATTERN(fmThreeWhiteSoldiers, 39)
QM_CANDLE_PATTERN(fmThrustingLine, 40)
QM_CANDLE_PATTERN(fmUpsideGap2Crows, 41)
#undef QM_CANDLE_PATTERN
