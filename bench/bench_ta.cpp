// Time per bar of every indicator of the technical-analysis library over
// 1,000,000 bars at period 14, beside a plain loop that only sums the closes.
// Indicators whose definition scans the window at every bar (commodity
// channel index, random walk index, projection bands) are also timed at
// period 28 to show their growth with the period.
//
// The heap is the one the program runs with. QM_BENCH_KEEP_HEAP=1 tells it
// instead to keep every freed block (no trimming, no mapped blocks), which
// shows what a call would cost if none of its memory were ever given back:
// an indicator whose default-heap figure is well above that one allocates
// per call.
//
// With QM_TA_REFERENCE set at configure time to a folder holding an outside
// indicator library's amalgamation (indicators.h and tiamalgamation.c), the
// same indicators of that library are timed on the same bars the same way,
// as "ref/<its name>/14", beside ours.
//
// Each indicator also reports `x_loop`: its time per bar over the plain
// loop's, the loop timed (CPU time, fastest of a few passes) just before the
// indicator's runs. On a machine shared with other work both move together,
// so the ratio is the figure to compare between runs and machines.
#include "ta/Fmaverage.h"
#include "ta/Fmbands.h"
#include "ta/Fmbreadth.h"
#include "ta/Fmcandle.h"
#include "ta/Fmformation.h"
#include "ta/Fmoscil.h"
#include "ta/Fmstats.h"
#include "ta/Fmtrend.h"

#include <benchmark/benchmark.h>

#ifdef QM_TA_REFERENCE
extern "C" {
#include <indicators.h>
}
#endif

#include <malloc.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t barCount = 1000000;

struct Data {
    fmBars bars{};
    fmArray out[4]{};
    Data()
    {
        fmAllocBars(&bars, barCount);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> step(-0.5, 0.5), spread(0, 0.4);
        double price = 100;
        for (int32_t i = 0; i < barCount; ++i) {
            bars.date.data[i] = 45000 + i / 300.0;
            bars.open.data[i] = price;
            price = std::max(1.0, price + step(rng));
            bars.close.data[i] = price;
            bars.high.data[i] = std::max(bars.open.data[i], price) + spread(rng);
            bars.low.data[i] = std::min(bars.open.data[i], price) - spread(rng);
            bars.volume.data[i] = 1000 + int(spread(rng) * 10000);
            bars.openInterest.data[i] = 50;
        }
        for (fmArray& array : out)
            fmAllocArray(&array, barCount);
    }
};

const bool heapSet = [] {
    const char* keep = std::getenv("QM_BENCH_KEEP_HEAP");
    const bool kept = keep && std::string(keep) == "1";
    if (kept) {
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    benchmark::AddCustomContext("heap", kept ? "kept (QM_BENCH_KEEP_HEAP=1)" : "default");
    return true;
}();

Data& Shared()
{
    static Data data;
    return data;
}

double SumCloses(const Data& d)
{
    double sum = 0;
    for (int32_t i = 0; i < barCount; ++i)
        sum += d.bars.close.data[i];
    return sum;
}

double ThreadCpuSeconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0;
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// CPU seconds per bar of the plain loop, the fastest of a few passes.
double PlainLoopSecondsPerBar(const Data& d)
{
    double fastest = 0;
    for (int pass = 0; pass < 5; ++pass) {
        const double before = ThreadCpuSeconds();
        benchmark::DoNotOptimize(SumCloses(d));
        const double spent = ThreadCpuSeconds() - before;
        if (pass == 0 || spent < fastest)
            fastest = spent;
    }
    return fastest / barCount;
}

const benchmark::Counter::Flags perBarFlags =
    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;

// Times `pass` over the bars. Every run reports the same counters (the
// CSV output takes its columns from the first run): the loop's own x_loop
// is about 1.
template <typename Pass> void TimePerBar(benchmark::State& state, const Pass& pass)
{
    const double loopPerBar = PlainLoopSecondsPerBar(Shared());
    const double before = ThreadCpuSeconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(pass());
    const double perBar = (ThreadCpuSeconds() - before) / double(state.iterations()) / barCount;
    state.counters["per_bar"] = benchmark::Counter(barCount, perBarFlags);
    state.counters["x_loop"] = loopPerBar > 0 ? perBar / loopPerBar : 0.0;
}

using Indicator = std::function<int32_t(fmBars*, fmArray*, int32_t n)>;

void Run(benchmark::State& state, const Indicator& indicator, int32_t n)
{
    Data& d = Shared();
    TimePerBar(state, [&] { return indicator(&d.bars, d.out, n); });
}

void SumOfCloses(benchmark::State& state)
{
    const Data& d = Shared();
    TimePerBar(state, [&] { return SumCloses(d); });
}
BENCHMARK(SumOfCloses)->Unit(benchmark::kMillisecond);

struct Entry {
    const char* name;
    Indicator run;
    bool scansWindow = false;
};

// clang-format off
const Entry entries[] = {
    {"SimpleMA", [](fmBars* b, fmArray* o, int32_t n) { return fmSimpleMA(&b->close, o, n, 0); }},
    {"ExpMA", [](fmBars* b, fmArray* o, int32_t n) { return fmExpMA(&b->close, o, n, 0); }},
    {"WeightedMA", [](fmBars* b, fmArray* o, int32_t n) { return fmWeightedMA(&b->close, o, n, 0); }},
    {"WellesMA", [](fmBars* b, fmArray* o, int32_t n) { return fmWellesMA(&b->close, o, n, 0); }},
    {"TriangularMA", [](fmBars* b, fmArray* o, int32_t n) { return fmTriangularMA(&b->close, o, n, 0); }},
    {"LstSqrMA", [](fmBars* b, fmArray* o, int32_t n) { return fmLstSqrMA(&b->close, o, n, 0); }},
    {"ZeroLagExpMA", [](fmBars* b, fmArray* o, int32_t n) { return fmZeroLagExpMA(&b->close, o, n, 0); }},
    {"CMO", [](fmBars* b, fmArray* o, int32_t n) { return fmCMO(&b->close, o, n, 0); }},
    {"VariableMA", [](fmBars* b, fmArray* o, int32_t n) { return fmVariableMA(&b->close, o, n, 0); }},
    {"TEMA", [](fmBars* b, fmArray* o, int32_t n) { return fmTEMA(&b->close, o, n, 0); }},
    {"T3", [](fmBars* b, fmArray* o, int32_t n) { return fmT3(&b->close, o, n, 0.7, 3, 0); }},
    {"VolAdjustedMA", [](fmBars* b, fmArray* o, int32_t n) { return fmVolAdjustedMA(&b->close, &b->volume, o, n, 0); }},
    {"PriceOscillator", [](fmBars* b, fmArray* o, int32_t n) { return fmPriceOscillator(&b->close, o, n, 2 * n, 0, 0); }},
    {"PriceOscillatorPct", [](fmBars* b, fmArray* o, int32_t n) { return fmPriceOscillatorPct(&b->close, o, n, 2 * n, 0, 0); }},
    {"MACD", [](fmBars* b, fmArray* o, int32_t n) { return fmMACD(&b->close, o, o + 1, n, 0); }},
    {"BIAS", [](fmBars* b, fmArray* o, int32_t n) { return fmBIAS(&b->close, o, n, 0); }},
    {"RSI", [](fmBars* b, fmArray* o, int32_t n) { return fmRSI(&b->close, o, n, 0); }},
    {"Stochastic", [](fmBars* b, fmArray* o, int32_t n) { return fmStochastic(&b->close, o, n, 0); }},
    {"StochasticOscillator", [](fmBars* b, fmArray* o, int32_t n) { return fmStochasticOscillator(b, o, o + 1, 0, n, 3, 3, 0); }},
    {"StochRSI", [](fmBars* b, fmArray* o, int32_t n) { return fmStochRSI(&b->close, o, n, 0); }},
    {"WilliamsR", [](fmBars* b, fmArray* o, int32_t n) { return fmWilliamsR(b, o, n, 0); }},
    {"RateOfChange", [](fmBars* b, fmArray* o, int32_t n) { return fmRateOfChange(&b->close, o, 100, n, 0); }},
    {"CCI", [](fmBars* b, fmArray* o, int32_t n) { return fmCCI(b, o, n, 0); }, true},
    {"DPO", [](fmBars* b, fmArray* o, int32_t n) { return fmDPO(&b->close, o, n, 0); }},
    {"RangeIndicator", [](fmBars* b, fmArray* o, int32_t n) { return fmRangeIndicator(b, o, n, n, 0); }},
    {"KO", [](fmBars* b, fmArray* o, int32_t n) { return fmKO(b, o, o + 1, n, 0); }},
    {"SMI", [](fmBars* b, fmArray* o, int32_t n) { return fmSMI(b, o, o + 1, n, 25, 2, 9, 0); }},
    {"UltimateOsc", [](fmBars* b, fmArray* o, int32_t n) { return fmUltimateOsc(b, o, n / 2, n, 2 * n, 0); }},
    {"RVI", [](fmBars* b, fmArray* o, int32_t n) { return fmRVI(b, o, n, 0); }},
    {"TRIX", [](fmBars* b, fmArray* o, int32_t n) { return fmTRIX(&b->close, o, n, 0); }},
    {"DI", [](fmBars* b, fmArray* o, int32_t n) { return fmDI(b, o, o + 1, n, 0); }},
    {"ADX", [](fmBars* b, fmArray* o, int32_t n) { return fmADX(b, o, n, n, 0); }},
    {"ADXR", [](fmBars* b, fmArray* o, int32_t n) { return fmADXR(b, o, n, n, n, 0); }},
    {"ATR", [](fmBars* b, fmArray* o, int32_t n) { return fmATR(b, o, n, 0); }},
    {"CSIndex", [](fmBars* b, fmArray* o, int32_t n) { return fmCSIndex(b, o, n, 2000, 25, 50, 0); }},
    {"SAR", [](fmBars* b, fmArray* o, int32_t) { return fmSAR(b, o, o + 1, 0.02, 0.2, 0); }},
    {"AccumSwingIndex", [](fmBars* b, fmArray* o, int32_t) { return fmAccumSwingIndex(b, o, 3.0, 0); }},
    {"WellesVolatility", [](fmBars* b, fmArray* o, int32_t n) { return fmWellesVolatility(b, o, o + 1, o + 2, o + 3, 3.0, n, 0); }},
    {"VHF", [](fmBars* b, fmArray* o, int32_t n) { return fmVHF(&b->close, o, n, 0); }},
    {"RWI", [](fmBars* b, fmArray* o, int32_t n) { return fmRWI(b, o, o + 1, n, 0); }, true},
    {"Bollinger", [](fmBars* b, fmArray* o, int32_t n) { return fmBollinger(b, o, o + 1, o + 2, 2.0, n, 0); }},
    {"ProjectionBands", [](fmBars* b, fmArray* o, int32_t n) { return fmProjectionBands(b, o, o + 1, n, 0); }, true},
    {"StdErrBands", [](fmBars* b, fmArray* o, int32_t n) { return fmStdErrBands(&b->close, o, o + 1, o + 2, 2.0, n, 0); }},
    {"ChaikinVolatility", [](fmBars* b, fmArray* o, int32_t n) { return fmChaikinVolatility(b, o, n, 0); }},
    {"OBV", [](fmBars* b, fmArray* o, int32_t) { return fmOBV(b, o, 0); }},
    {"VWAP", [](fmBars* b, fmArray* o, int32_t) { return fmVWAP(b, o, 0); }},
    {"AccumDist", [](fmBars* b, fmArray* o, int32_t) { return fmAccumDist(b, o, 0); }},
    {"MoneyFlowIndex", [](fmBars* b, fmArray* o, int32_t n) { return fmMoneyFlowIndex(b, o, n, 0); }},
    {"PVT", [](fmBars* b, fmArray* o, int32_t) { return fmPVT(b, o, 0); }},
    {"WilliamsAD", [](fmBars* b, fmArray* o, int32_t) { return fmWilliamsAD(b, o, 0); }},
    {"TypicalPrices", [](fmBars* b, fmArray* o, int32_t) { return fmTypicalPrices(b, o, 0); }},
    {"AvgPrices", [](fmBars* b, fmArray* o, int32_t) { return fmAvgPrices(b, o, 0); }},
    {"WeightedCloses", [](fmBars* b, fmArray* o, int32_t) { return fmWeightedCloses(b, o, 0); }},
    {"MedianPrice", [](fmBars* b, fmArray* o, int32_t) {
        for (int32_t i = 0; i < barCount; ++i)
            o->data[i] = fmMedianPrice(b, i);
        return fmOK; }},
    {"StdDevMv", [](fmBars* b, fmArray* o, int32_t n) { return fmStdDevMv(&b->close, o, 1, n, 0); }},
    {"StdErrMv", [](fmBars* b, fmArray* o, int32_t n) { return fmStdErrMv(&b->close, o, n, 0); }},
    {"CorCoefMv", [](fmBars* b, fmArray* o, int32_t n) { return fmCorCoefMv(&b->close, &b->volume, o, 1, n, 0); }},
    {"RSquared", [](fmBars* b, fmArray* o, int32_t n) { return fmRSquared(&b->close, o, n, 0); }},
    {"RegressionLineMv", [](fmBars* b, fmArray* o, int32_t n) { return fmRegressionLineMv(&b->close, o, o + 1, n, 0, barCount - 1); }},
    {"McClellanSummation", [](fmBars* b, fmArray* o, int32_t) { return fmMcClellanSummation(&b->high, &b->low, o, 19, 39, 0); }},
    {"Open10TRIN", [](fmBars* b, fmArray* o, int32_t) { return fmOpen10TRIN(&b->high, &b->low, &b->open, &b->close, o, 0); }},
    {"FormationFill", [](fmBars* b, fmArray* o, int32_t) { return fmFormationFill(b, o, "fmKeyReversal", 0, barCount); }},
    {"CandleFill", [](fmBars* b, fmArray* o, int32_t) {
        fmCandle candle{};
        fmCandleConstruct(b, &candle);
        const int32_t found = fmCandleFill(b, &candle, o, "fmMorningStar", 0, barCount);
        fmCandleFree(&candle);
        return found; }},
};
// clang-format on

#ifdef QM_TA_REFERENCE
// The outside library's indicators that match ours, on the same bars.
using RefFunction = int (*)(int, const double* const*, const double*, double* const*);

struct RefEntry {
    const char* name;
    RefFunction run;
    const char* inputs; // o h l c v, in the library's order
    bool doublePeriod;  // options n and 2n, else n (or none)
    bool period;
};

const RefEntry refEntries[] = {
    {"apo", ti_apo, "c", true, true},
    {"ppo", ti_ppo, "c", true, true},
    {"roc", ti_roc, "c", false, true},
    {"kvo", nullptr, "hlcv", false, false},
    {"adx", ti_adx, "hlc", false, true},
    {"cvi", ti_cvi, "hl", false, true},
    {"ad", ti_ad, "hlcv", false, false},
    {"avgprice", ti_avgprice, "ohlc", false, false},
    {"wcprice", ti_wcprice, "hlc", false, false},
    {"medprice", ti_medprice, "hl", false, false},
    {"typprice", ti_typprice, "hlc", false, false},
};

const double* RefInput(const Data& d, char which)
{
    switch (which) {
    case 'o':
        return d.bars.open.data;
    case 'h':
        return d.bars.high.data;
    case 'l':
        return d.bars.low.data;
    case 'c':
        return d.bars.close.data;
    default:
        return d.bars.volume.data;
    }
}

void RunReference(benchmark::State& state, const RefEntry& entry, int32_t n)
{
    Data& d = Shared();
    const double* inputs[5] = {};
    for (size_t i = 0; entry.inputs[i] != 0; ++i)
        inputs[i] = RefInput(d, entry.inputs[i]);
    // The oscillator of volume force at its usual 34 and 55.
    const double options[2] = {entry.run != nullptr ? double(n) : 34.0,
                               entry.run != nullptr ? double(entry.doublePeriod ? 2 * n : n) : 55.0};
    double* const outputs[3] = {d.out[0].data, d.out[1].data, d.out[2].data};
    const RefFunction run = entry.run != nullptr ? entry.run : ti_kvo;
    TimePerBar(state, [&] { return run(barCount, inputs, options, outputs); });
}
#endif

const bool registered = [] {
    for (const Entry& entry : entries) {
        const std::vector<int32_t> periods =
            entry.scansWindow ? std::vector<int32_t>{14, 28} : std::vector<int32_t>{14};
        for (const int32_t n : periods)
            benchmark::RegisterBenchmark((std::string(entry.name) + "/" + std::to_string(n)).c_str(),
                                         [&entry, n](benchmark::State& state) { Run(state, entry.run, n); })
                ->Unit(benchmark::kMillisecond);
    }
#ifdef QM_TA_REFERENCE
    for (const RefEntry& entry : refEntries)
        benchmark::RegisterBenchmark((std::string("ref/") + entry.name + "/14").c_str(),
                                     [&entry](benchmark::State& state) { RunReference(state, entry, 14); })
            ->Unit(benchmark::kMillisecond);
#endif
    return true;
}();

} // namespace
