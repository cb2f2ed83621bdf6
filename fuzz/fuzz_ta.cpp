// Drives the technical-analysis library's argument handling with random
// sizes, capacities, first valid indexes, periods, starts and aliasing: an
// output may be unallocated, smaller than the inputs, an input itself or a
// series of the bar set. Whatever the arguments, no call may read or write
// outside its arrays.
#include "ta/Fmaverage.h"
#include "ta/Fmbands.h"
#include "ta/Fmbreadth.h"
#include "ta/Fmcandle.h"
#include "ta/Fmdate.h"
#include "ta/Fmformation.h"
#include "ta/Fmoscil.h"
#include "ta/Fmstats.h"
#include "ta/Fmtrend.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Hands out the fuzz bytes front to back, one per draw. The sequence of draws fixes what each byte
// means, so a draw added, dropped or moved changes what existing inputs do from that point on.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Past the end it gives 0 and stays there, so a short input still completes a run: Number()
    // then yields -8 and the final selector picks case 0.
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Small numbers, negative ones and a few far out of range.
    int32_t Number()
    {
        // The two extremes are taken out before the remainder, which would otherwise fold 255 into
        // 7. Other bytes give -8 to 71: 0 gives -8, 8 gives 0, 79 gives 71, and 80 starts again at
        // -8.
        const uint8_t b = Byte();
        if (b == 255)
            return INT32_MAX;
        if (b == 254)
            return INT32_MIN;
        return int32_t(b % 80) - 8;
    }
    double Price() { return (Byte() % 32) * 0.5; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Owns the arrays of one run. All start zeroed, and an output that Fill leaves unallocated reaches
// both the called function and the destructor in that state, so fmFreeArray has to accept it.
struct Arena {
    fmBars bars{};
    fmArray in{}, in2{}, outs[4]{};
    ~Arena()
    {
        fmFreeBars(&bars);
        fmFreeArray(&in);
        fmFreeArray(&in2);
        for (fmArray& out : outs)
            fmFreeArray(&out);
    }
};

void Fill(Arena& a, Input& input)
{
    const int32_t bars = input.Byte() % 48;
    fmAllocBars(&a.bars, bars);
    for (int32_t i = 0; i < bars; ++i) {
        // Each bar draws its own factor, so dates may repeat or run backwards: bar 3 with factor 2
        // gets 45001.8, bar 4 with factor 0 gets 45000.
        a.bars.date.data[i] = 45000 + i * (input.Byte() % 3) * 0.3;
        for (fmArray* series : {&a.bars.open, &a.bars.high, &a.bars.low, &a.bars.close, &a.bars.volume})
            series->data[i] = input.Price();
    }
    // The + 1 allows the full count and keeps the divisor above zero when there are no bars; the
    // size asked for never exceeds what was allocated.
    fmReSizeBars(&a.bars, input.Byte() % (bars + 1));
    fmAllocArray(&a.in, input.Byte() % 48);
    fmAllocArray(&a.in2, input.Byte() % 48);
    // Values run from -4 to 11.5, so zeros and negatives occur. The first valid index is drawn
    // apart from the size and may lie before the array, past its end or at an int32_t extreme.
    for (fmArray* array : {&a.in, &a.in2}) {
        for (int32_t i = 0; i < array->size; ++i)
            array->data[i] = input.Price() - 4;
        array->firstValid = input.Number();
    }
    for (fmArray& out : a.outs) {
        // Remainders 0 and 3 both leave the output unallocated. Only 1 draws a capacity byte, so
        // the choice also shifts the draws that follow.
        const uint8_t how = input.Byte() % 4;
        if (how == 1)
            fmAllocArray(&out, input.Byte() % 48); // own capacity
        else if (how == 2)
            fmAllocArray(&out, 0);
        // else: left unallocated
    }
}

// An output as the next byte says: one of the outputs, the input itself or
// a series of the bar set (refused where in-place use is not allowed).
fmArray* Output(Arena& a, Input& input, int k)
{
    // Six of the eight remainders give the output's own array. Two calls may return the same
    // array, so o0 and o1 can alias each other as well as an input.
    switch (input.Byte() % 8) {
    case 0:
        return &a.in;
    case 1:
        return &a.bars.close;
    default:
        return &a.outs[k];
    }
}

} // namespace

// Results go unchecked, save the candle construction's: a bad access shows only as a crash or a
// sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input input(data, size);
    Arena a;
    Fill(a, input);
    // Each initializer is finished before the next begins, so the bytes go to n, m and start in
    // that order; drawn as arguments of one call, their order would be open.
    const int32_t n = input.Number(), m = input.Number(), start = input.Number();
    const double p = input.Number() * 0.5;
    fmBars* b = &a.bars;
    fmArray* in = input.Byte() % 4 ? &a.in : &a.bars.close;
    fmArray* o0 = Output(a, input, 0);
    fmArray* o1 = Output(a, input, 1);
    fmArray* o2 = &a.outs[2];
    fmArray* o3 = &a.outs[3];
    switch (input.Byte() % 64) {
    case 0:
        fmSimpleMA(in, o0, n, start);
        break;
    case 1:
        fmExpMA(in, o0, p, start);
        break;
    case 2:
        fmWeightedMA(in, o0, n, start);
        break;
    case 3:
        fmWellesMA(in, o0, n, start);
        break;
    case 4:
        fmWellesSum(in, o0, n, start);
        break;
    case 5:
        fmTriangularMA(in, o0, n, start);
        break;
    case 6:
        fmLstSqrMA(in, o0, n, start);
        break;
    case 7:
        fmZeroLagExpMA(in, o0, p, start);
        break;
    case 8:
        fmVIDYA(in, o0, m, n, start);
        break;
    case 9:
        fmTEMA(in, o0, p, start);
        break;
    case 10:
        // A remainder keeps the sign of m, so this argument runs from -4 to 4 and negative values
        // reach the call too.
        fmT3(in, o0, p, 0.7, m % 5, start);
        break;
    case 11:
        fmVolAdjustedMA(in, &a.in2, o0, n, start);
        break;
    case 12:
        fmMovingAverage(in, o0, m, n, start);
        break;
    case 13:
        fmPriceOscillator(in, o0, n, m, m % 9, start);
        break;
    case 14:
        fmMACD(in, o0, o1, n, start);
        break;
    case 15:
        fmBIAS(in, o0, n, start);
        break;
    case 16:
        fmRMI(in, o0, n, m, start);
        break;
    case 17:
        fmStochastic(in, o0, n, start);
        break;
    case 18:
        fmStochasticOscillator(b, o0, o1, m % 9, n, m, n, start);
        break;
    case 19:
        fmStochRSI(in, o0, n, start);
        break;
    case 20:
        fmWilliamsR(b, o0, n, start);
        break;
    case 21:
        fmRateOfChange(in, o0, p, m, start);
        break;
    case 22:
        fmCCI(b, o0, n, start);
        break;
    case 23:
        fmDPO(in, o0, n, start);
        break;
    case 24:
        fmRangeIndicator(b, o0, n, m, start);
        break;
    case 25:
        fmKO(b, o0, o1, n, start);
        break;
    case 26:
        fmLineOsc(in, &a.in2, o0, n, start);
        break;
    case 27:
        fmQstick(b, o0, n, start);
        break;
    case 28:
        fmSMI(b, o0, o1, n, m, n, m, start);
        break;
    case 29:
        fmUltimateOsc(b, o0, n, m, 28, start);
        break;
    case 30:
        fmRVI(b, o0, n, start);
        break;
    case 31:
        fmTRIX(in, o0, n, start);
        break;
    case 32:
        fmDI(b, o0, o1, n, start);
        break;
    case 33:
        fmADXR(b, o0, n, m, n, start);
        break;
    case 34:
        fmCSIndex(b, o0, n, 2000, 25, 50, start);
        break;
    case 35:
        fmSAR(b, o0, o1, 0.02, 0.2, start);
        break;
    case 36:
        fmAccumSwingIndex(b, o0, p, start);
        break;
    case 37:
        fmWellesVolatility(b, o0, o1, o2, o3, p, n, start);
        break;
    case 38:
        fmVHF(in, o0, n, start);
        break;
    case 39:
        fmRWI(b, o0, o1, n, start);
        break;
    case 40:
        fmBollinger(b, o0, o1, o2, p, n, start);
        break;
    case 41:
        fmProjectionBandwidth(b, o0, n, start);
        break;
    case 42:
        fmStdErrBands(in, o0, o1, o2, p, n, start);
        break;
    case 43:
        fmChaikinVolatility(b, o0, n, start);
        break;
    case 44:
        fmVWAP(b, o0, start);
        fmOBV(b, o1, start);
        break;
    case 45:
        fmMoneyFlowIndex(b, o0, n, start);
        break;
    case 46:
        fmOBVol(b, n, m);
        fmOBOi(b, n, m);
        break;
    case 47:
        fmStdDevMv(in, o0, m & 1, n, start);
        break;
    case 48:
        fmCorCoefMv(in, &a.in2, o0, m & 1, n, start);
        break;
    case 49:
        fmRSquared(in, o0, n, start);
        break;
    case 50:
        fmRegressionLineMv(in, o0, o1, n, start, m);
        break;
    case 51:
        fmScaleArray(in, o0, 0, 0, p, p + n, start, m & 1);
        break;
    case 52: {
        double lo, hi, avg, sum;
        fmArrayStats(in, &lo, &hi, &avg, &sum, n, m, start & 1);
        fmBarStats(b, &lo, &hi, n, m);
        fmStdErr(in, n, m);
        fmDispersion(in, n, m);
        fmCorCoef(in, &a.in2, 1, n, m);
        break;
    }
    case 53:
        fmFormationFill(b, o0, "fmIslandReversal", n, m);
        break;
    case 54:
        fmTurnFill(in, o0, start, m);
        break;
    case 55:
        fmSpread(b, b, o0, 1, p, n);
        break;
    case 56:
        fmOpen10TRIN(in, &a.in2, in, &a.in2, o0, start);
        break;
    case 57:
        fmMcClellanSummation(in, &a.in2, o0, n, m, start);
        break;
    case 58: {
        fmCandle candle{};
        // The candle is freed only after a construction that returned 0. The cast gives a negative
        // m a usable index: -8 becomes 248 before the remainder.
        if (fmCandleConstruct(b, &candle) == 0) {
            fmCandleFill(b, &candle, o0, fmCandlePatternNames[uint8_t(m) % fmCandlePatternCount], start, n);
            fmCandleFree(&candle);
        }
        break;
    }
    case 59:
        // The product is formed in 64 bits, where even INT32_MIN squared fits, and then clamped;
        // in 32 bits it could overflow, which is undefined.
        fmShiftArray(in, int32_t(std::clamp<int64_t>(int64_t(n) * m, INT32_MIN, INT32_MAX)));
        break;
    case 60:
        // Source and target are the same bar set, since b points at a.bars.
        fmGroupBarsDate(b, &a.bars, m % 8, 0, 0);
        break;
    case 61:
        fmGroupArray(b, in, o0, m % 8);
        break;
    case 62: {
        char text[48];
        const size_t length = std::min<size_t>(size_t(input.Byte() % 24), sizeof(text) - 1);
        // At most 23 characters, and a 0 byte ends the text sooner. The one text then serves as
        // date, as time and as format.
        for (size_t k = 0; k < length; ++k)
            text[k] = char(input.Byte());
        text[length] = '\0';
        char out[2 * sizeof(text) + 1];
        const double date = fmDateStrToDate(text, m % 3);
        fmTimeStrToTime(text);
        fmFormatDate(date + p, text, out);
        break;
    }
    default:
        fmCopyBars(b, &a.bars);
        // The mask gives 0 to 255: -8 becomes 248, INT32_MIN becomes 0.
        fmReAllocBars(b, n & 0xff); // a capacity the harness can afford
        break;
    }
    return 0;
}
