// Every indicator over the fixture's daily and one-minute bars (and the
// breadth counts) against golden values computed apart from this code by
// testdata/golden.py straight from each indicator's definition.
#include "ta/Fmaverage.h"
#include "ta/Fmbands.h"
#include "ta/Fmbreadth.h"
#include "ta/Fmoscil.h"
#include "ta/Fmstats.h"
#include "ta/Fmtrend.h"
#include "ta/testsupport/Fmtestdata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace qm::fmtest;

// Output arrays of one call, unallocated until the indicator fills them.
struct Outputs {
    // Four arrays cover the widest call made here, fmWellesVolatility; calls with fewer outputs
    // leave the rest without storage.
    OwnedArray a, b, c, d;
};

// Runs an indicator over the bars into the outputs and returns the one the
// golden series describes.
using Run = std::function<const fmArray*(const fmBars*, Outputs&)>;

// One row pairs a golden series with the call that computes it. The name leaves out the bar set,
// because the same row runs over both: "SMA14" is looked up as "daily.SMA14" and again as
// "minute.SMA14".
struct Case {
    const char* name;
    Run run;
};

// Lets a row be a single expression: the indicator call is an argument, so it has filled its
// outputs before this body runs, and the pointer comes back for the comparison.
const fmArray* Checked(int32_t status, const fmArray* out)
{
    // This has to be EXPECT, since a fatal assertion returns no value and does not compile in a
    // function that returns a pointer. After a bad status the output still goes on to
    // ExpectGolden.
    EXPECT_EQ(status, 0);
    return out;
}

// Results agree to 1e-9 of their size (at least of 1): the library keeps
// running sums where the golden script sums every window afresh. The
// standard error of a window whose closes lie on a line is the square root
// of a sum that cancels to about 1e-14: there both agree only to 1e-6.
void ExpectGolden(const std::string& name, const fmArray* out, const Golden& golden)
{
    // The name arrives with its set in front, such as "daily.StdErrMv14", so the text is searched
    // for anywhere in it. This takes in the band rows StdErrUpper14 and StdErrLower14 as well; a
    // new row with the same kind of root needs StdErr in its name to get the wider tolerance.
    const bool rootOfCancellingSum = name.find("StdErr") != std::string::npos;
    ASSERT_NE(out, nullptr) << name;
    EXPECT_EQ(out->firstValid, golden.firstValid) << name;
    // Fatal, because the loop below indexes the output by the positions of the golden series and
    // could read past the end of a shorter one. It leaves this function only, so the caller's loop
    // goes on with the next indicator.
    ASSERT_EQ(out->size, golden.size) << name;
    int reported = 0;
    for (size_t k = 0; k < golden.values.size(); ++k) {
        const double want = golden.values[k];
        // The golden values begin at their first valid index: with firstValid 13, k = 0 is
        // compared with data[13]. What the output holds in front of that index is not compared.
        const double got = out->data[size_t(golden.firstValid) + k];
        // A golden value of 2,000,000 allows a difference of 0.002, while 0.5 allows 1e-9: the
        // floor of 1 keeps values near zero from demanding an almost exact match. The 1e-6 is
        // absolute and does not grow with the value.
        const double tolerance = rootOfCancellingSum ? 1e-6 : 1e-9 * std::max(1.0, std::fabs(want));
        // The counter moves only on a mismatch, as && skips it otherwise, so a series reports its
        // first three bad values and a shifted one does not flood the log. One report is enough to
        // fail the test.
        if (std::fabs(got - want) > tolerance && reported++ < 3)
            ADD_FAILURE() << name << " at " << golden.firstValid + int(k) << ": " << got << " != " << want;
    }
}

// Where several outputs of an indicator are compared, each has its own row and the whole call runs
// again for it; fmWellesVolatility runs four times per bar set. The arguments have to agree with
// those behind the golden series of the same name, so changing a period here also takes new golden
// values.
const Case barCases[] = {
    {"SMA14", [](auto b, auto& o) { return Checked(fmSimpleMA(&b->close, &o.a, 14, 0), &o.a); }},
    {"EMA14", [](auto b, auto& o) { return Checked(fmExpMA(&b->close, &o.a, 14.0, 0), &o.a); }},
    {"WMA14", [](auto b, auto& o) { return Checked(fmWeightedMA(&b->close, &o.a, 14, 0), &o.a); }},
    {"WellesMA14", [](auto b, auto& o) { return Checked(fmWellesMA(&b->close, &o.a, 14, 0), &o.a); }},
    {"WellesSum14", [](auto b, auto& o) { return Checked(fmWellesSum(&b->close, &o.a, 14, 0), &o.a); }},
    {"TriangularMA14", [](auto b, auto& o) { return Checked(fmTriangularMA(&b->close, &o.a, 14, 0), &o.a); }},
    {"TriangularMA15", [](auto b, auto& o) { return Checked(fmTriangularMA(&b->close, &o.a, 15, 0), &o.a); }},
    {"LstSqrMA14", [](auto b, auto& o) { return Checked(fmLstSqrMA(&b->close, &o.a, 14, 0), &o.a); }},
    {"ZeroLagExpMA14",
     [](auto b, auto& o) { return Checked(fmZeroLagExpMA(&b->close, &o.a, 14.0, 0), &o.a); }},
    {"CMO14", [](auto b, auto& o) { return Checked(fmCMO(&b->close, &o.a, 14, 0), &o.a); }},
    {"VariableMA14", [](auto b, auto& o) { return Checked(fmVariableMA(&b->close, &o.a, 14, 0), &o.a); }},
    {"VIDYA5_14", [](auto b, auto& o) { return Checked(fmVIDYA(&b->close, &o.a, 5, 14, 0), &o.a); }},
    {"TEMA14", [](auto b, auto& o) { return Checked(fmTEMA(&b->close, &o.a, 14.0, 0), &o.a); }},
    {"T3Pass5", [](auto b, auto& o) { return Checked(fmT3Pass(&b->close, &o.a, 5.0, 0.7, 0), &o.a); }},
    {"T3_5x3", [](auto b, auto& o) { return Checked(fmT3(&b->close, &o.a, 5.0, 0.7, 3, 0), &o.a); }},
    {"VolAdjustedMA14",
     [](auto b, auto& o) { return Checked(fmVolAdjustedMA(&b->close, &b->volume, &o.a, 14, 0), &o.a); }},
    {"PriceOsc12_26",
     [](auto b, auto& o) {
         // The kind of average is an argument: this row passes the exponential kind and the
         // percentage row after it the simple one, so both are exercised.
         return Checked(fmPriceOscillator(&b->close, &o.a, 12, 26, fmMaExponential, 0), &o.a);
     }},
    {"PriceOscPct12_26simple",
     [](auto b, auto& o) {
         return Checked(fmPriceOscillatorPct(&b->close, &o.a, 12, 26, fmMaSimple, 0), &o.a);
     }},
    {"MACD", [](auto b, auto& o) { return Checked(fmMACD(&b->close, &o.a, &o.b, 9, 0), &o.a); }},
    {"MACDsignal9", [](auto b, auto& o) { return Checked(fmMACD(&b->close, &o.a, &o.b, 9, 0), &o.b); }},
    {"BIAS6", [](auto b, auto& o) { return Checked(fmBIAS(&b->close, &o.a, 6, 0), &o.a); }},
    {"RSI14", [](auto b, auto& o) { return Checked(fmRSI(&b->close, &o.a, 14, 0), &o.a); }},
    {"RMI14_3", [](auto b, auto& o) { return Checked(fmRMI(&b->close, &o.a, 14, 3, 0), &o.a); }},
    {"Stochastic14", [](auto b, auto& o) { return Checked(fmStochastic(&b->close, &o.a, 14, 0), &o.a); }},
    {"StochRSI14", [](auto b, auto& o) { return Checked(fmStochRSI(&b->close, &o.a, 14, 0), &o.a); }},
    {"ROC100_12", [](auto b, auto& o) { return Checked(fmRateOfChange(&b->close, &o.a, 100, 12, 0), &o.a); }},
    {"ROC0_12", [](auto b, auto& o) { return Checked(fmRateOfChange(&b->close, &o.a, 0, 12, 0), &o.a); }},
    {"DPO20", [](auto b, auto& o) { return Checked(fmDPO(&b->close, &o.a, 20, 0), &o.a); }},
    {"DPO1", [](auto b, auto& o) { return Checked(fmDPO(&b->close, &o.a, 1, 0), &o.a); }},
    {"TRIX15", [](auto b, auto& o) { return Checked(fmTRIX(&b->close, &o.a, 15, 0), &o.a); }},
    {"RVIoriginal14", [](auto b, auto& o) { return Checked(fmRVIoriginal(&b->close, &o.a, 14, 0), &o.a); }},
    {"RVI14", [](auto b, auto& o) { return Checked(fmRVI(b, &o.a, 14, 0), &o.a); }},
    {"StdDevMv20", [](auto b, auto& o) { return Checked(fmStdDevMv(&b->close, &o.a, 1, 20, 0), &o.a); }},
    {"StdErrMv14", [](auto b, auto& o) { return Checked(fmStdErrMv(&b->close, &o.a, 14, 0), &o.a); }},
    {"CovarianceMv10",
     [](auto b, auto& o) { return Checked(fmCovarianceMv(&b->close, &b->volume, &o.a, 10, 0), &o.a); }},
    {"CorCoefMv10",
     [](auto b, auto& o) { return Checked(fmCorCoefMv(&b->close, &b->volume, &o.a, 1, 10, 0), &o.a); }},
    {"RSquared14", [](auto b, auto& o) { return Checked(fmRSquared(&b->close, &o.a, 14, 0), &o.a); }},
    {"RegressionSlope14",
     [](auto b, auto& o) {
         // The last argument is the index of the final bar, not a count: for 100 bars it is 99.
         // One call yields both slope and intercept, so this row and the next differ only in the
         // output they return.
         return Checked(fmRegressionLineMv(&b->close, &o.a, &o.b, 14, 0, b->size - 1), &o.a);
     }},
    {"RegressionIntercept14",
     [](auto b, auto& o) {
         return Checked(fmRegressionLineMv(&b->close, &o.a, &o.b, 14, 0, b->size - 1), &o.b);
     }},
    {"VHF28", [](auto b, auto& o) { return Checked(fmVHF(&b->close, &o.a, 28, 0), &o.a); }},
    {"Accumulate", [](auto b, auto& o) { return Checked(fmAccumulate(&b->close, &o.a, 0), &o.a); }},
    {"LineOsc10", [](auto b, auto& o) { return Checked(fmLineOsc(&b->close, &b->open, &o.a, 10, 0), &o.a); }},
    {"StochOscK",
     [](auto b, auto& o) {
         return Checked(fmStochasticOscillator(b, &o.a, &o.b, fmMaExponential, 5, 3, 3, 0), &o.a);
     }},
    {"StochOscD",
     [](auto b, auto& o) {
         // Same call as in the StochOscK row, with the second output compared instead of the
         // first.
         return Checked(fmStochasticOscillator(b, &o.a, &o.b, fmMaExponential, 5, 3, 3, 0), &o.b);
     }},
    {"WilliamsR14", [](auto b, auto& o) { return Checked(fmWilliamsR(b, &o.a, 14, 0), &o.a); }},
    {"CCI14", [](auto b, auto& o) { return Checked(fmCCI(b, &o.a, 14, 0), &o.a); }},
    {"RangeIndicator10_10",
     [](auto b, auto& o) { return Checked(fmRangeIndicator(b, &o.a, 10, 10, 0), &o.a); }},
    {"Qstick8", [](auto b, auto& o) { return Checked(fmQstick(b, &o.a, 8, 0), &o.a); }},
    {"SMI13_25_2", [](auto b, auto& o) { return Checked(fmSMI(b, &o.a, &o.b, 13, 25, 2, 9, 0), &o.a); }},
    {"SMIsignal9", [](auto b, auto& o) { return Checked(fmSMI(b, &o.a, &o.b, 13, 25, 2, 9, 0), &o.b); }},
    {"UltimateOsc7_14_28",
     [](auto b, auto& o) { return Checked(fmUltimateOsc(b, &o.a, 7, 14, 28, 0), &o.a); }},
    {"TR", [](auto b, auto& o) { return Checked(fmTR(b, &o.a, 0), &o.a); }},
    {"DIplus14", [](auto b, auto& o) { return Checked(fmDI(b, &o.a, &o.b, 14, 0), &o.a); }},
    {"DIminus14", [](auto b, auto& o) { return Checked(fmDI(b, &o.a, &o.b, 14, 0), &o.b); }},
    {"DX14", [](auto b, auto& o) { return Checked(fmDX(b, &o.a, 14, 0), &o.a); }},
    {"ADX14_14", [](auto b, auto& o) { return Checked(fmADX(b, &o.a, 14, 14, 0), &o.a); }},
    {"ADXR14_14_5", [](auto b, auto& o) { return Checked(fmADXR(b, &o.a, 14, 14, 5, 0), &o.a); }},
    {"ATR14", [](auto b, auto& o) { return Checked(fmATR(b, &o.a, 14, 0), &o.a); }},
    {"CSIndex14", [](auto b, auto& o) { return Checked(fmCSIndex(b, &o.a, 14, 2000, 25, 50, 0), &o.a); }},
    {"SAR", [](auto b, auto& o) { return Checked(fmSAR(b, &o.a, &o.b, 0.02, 0.2, 0), &o.a); }},
    {"SARposition", [](auto b, auto& o) { return Checked(fmSAR(b, &o.a, &o.b, 0.02, 0.2, 0), &o.b); }},
    {"SwingIndex3", [](auto b, auto& o) { return Checked(fmSwingIndex(b, &o.a, 3.0, 0), &o.a); }},
    {"AccumSwingIndex3", [](auto b, auto& o) { return Checked(fmAccumSwingIndex(b, &o.a, 3.0, 0), &o.a); }},
    {"VolatilitySIC",
     [](auto b, auto& o) { return Checked(fmWellesVolatility(b, &o.a, &o.b, &o.c, &o.d, 3.0, 7, 0), &o.a); }},
    {"VolatilityRange",
     [](auto b, auto& o) { return Checked(fmWellesVolatility(b, &o.a, &o.b, &o.c, &o.d, 3.0, 7, 0), &o.b); }},
    {"VolatilityStop",
     [](auto b, auto& o) { return Checked(fmWellesVolatility(b, &o.a, &o.b, &o.c, &o.d, 3.0, 7, 0), &o.c); }},
    {"VolatilityPosition",
     [](auto b, auto& o) { return Checked(fmWellesVolatility(b, &o.a, &o.b, &o.c, &o.d, 3.0, 7, 0), &o.d); }},
    {"RWIhigh10", [](auto b, auto& o) { return Checked(fmRWI(b, &o.a, &o.b, 10, 0), &o.a); }},
    {"RWIlow10", [](auto b, auto& o) { return Checked(fmRWI(b, &o.a, &o.b, 10, 0), &o.b); }},
    {"BollingerUpper",
     [](auto b, auto& o) { return Checked(fmBollinger(b, &o.a, &o.b, &o.c, 2.0, 20, 0), &o.a); }},
    {"BollingerMiddle",
     [](auto b, auto& o) { return Checked(fmBollinger(b, &o.a, &o.b, &o.c, 2.0, 20, 0), &o.b); }},
    {"BollingerLower",
     [](auto b, auto& o) { return Checked(fmBollinger(b, &o.a, &o.b, &o.c, 2.0, 20, 0), &o.c); }},
    {"BollingerWidth", [](auto b, auto& o) { return Checked(fmBollingerWidth(b, &o.a, 2.0, 20, 0), &o.a); }},
    {"ProjectionUpper14",
     [](auto b, auto& o) { return Checked(fmProjectionBands(b, &o.a, &o.b, 14, 0), &o.a); }},
    {"ProjectionLower14",
     [](auto b, auto& o) { return Checked(fmProjectionBands(b, &o.a, &o.b, 14, 0), &o.b); }},
    {"ProjectionBandwidth14",
     [](auto b, auto& o) { return Checked(fmProjectionBandwidth(b, &o.a, 14, 0), &o.a); }},
    {"StdErrUpper14",
     [](auto b, auto& o) { return Checked(fmStdErrBands(&b->close, &o.a, &o.b, &o.c, 2.0, 14, 0), &o.a); }},
    {"StdErrLower14",
     [](auto b, auto& o) { return Checked(fmStdErrBands(&b->close, &o.a, &o.b, &o.c, 2.0, 14, 0), &o.c); }},
    {"ChaikinVolatility10",
     [](auto b, auto& o) { return Checked(fmChaikinVolatility(b, &o.a, 10, 0), &o.a); }},
    {"OBV", [](auto b, auto& o) { return Checked(fmOBV(b, &o.a, 0), &o.a); }},
    {"VWAP", [](auto b, auto& o) { return Checked(fmVWAP(b, &o.a, 0), &o.a); }},
    {"AccumDist", [](auto b, auto& o) { return Checked(fmAccumDist(b, &o.a, 0), &o.a); }},
    {"MoneyFlowIndex14", [](auto b, auto& o) { return Checked(fmMoneyFlowIndex(b, &o.a, 14, 0), &o.a); }},
    {"PVrank", [](auto b, auto& o) { return Checked(fmPVrank(b, &o.a, 0), &o.a); }},
    {"PVT", [](auto b, auto& o) { return Checked(fmPVT(b, &o.a, 0), &o.a); }},
    {"WilliamsAD", [](auto b, auto& o) { return Checked(fmWilliamsAD(b, &o.a, 0), &o.a); }},
    {"KO", [](auto b, auto& o) { return Checked(fmKO(b, &o.a, &o.b, 13, 0), &o.a); }},
    {"KOsignal13", [](auto b, auto& o) { return Checked(fmKO(b, &o.a, &o.b, 13, 0), &o.b); }},
    {"TypicalPrices", [](auto b, auto& o) { return Checked(fmTypicalPrices(b, &o.a, 0), &o.a); }},
    {"AvgPrices", [](auto b, auto& o) { return Checked(fmAvgPrices(b, &o.a, 0), &o.a); }},
    {"WeightedCloses", [](auto b, auto& o) { return Checked(fmWeightedCloses(b, &o.a, 0), &o.a); }},
};

// The parameter is the bare name of a bar set. The class adds no state of its own, so each run
// loads its bars and golden values itself.
class FmGolden : public testing::TestWithParam<const char*> {};

TEST_P(FmGolden, EveryIndicatorMatchesItsDefinition)
{
    const std::string set = GetParam();
    const auto golden = LoadGolden("golden.txt");
    OwnedBars bars;
    LoadBars(&bars, set + ".csv");
    for (const Case& c : barCases) {
        const std::string name = set + "." + c.name;
        const auto found = golden.find(name);
        // Fatal, because found->second below would dereference the end iterator. A row without a
        // golden series therefore ends the run for this bar set instead of being passed over.
        ASSERT_NE(found, golden.end()) << name;
        // New outputs for each row make the indicator allocate and size them itself, and no length
        // or first valid index carries over from the row before. The bars are loaded once and
        // shared, which Run allows for by taking them as const.
        Outputs outputs;
        ExpectGolden(name, c.run(&bars, outputs), found->second);
    }
}

// Registers the test once per name. A further set needs its own csv file and a golden series for
// every row of barCases.
INSTANTIATE_TEST_SUITE_P(DailyAndMinuteBars, FmGolden, testing::Values("daily", "minute"));

// These functions take plain arrays instead of a bar set, so they have a table of their own. An
// entry returns just the status and writes to the array it is handed, which leaves the loop to
// check both.
TEST(FmGoldenBreadth, EveryBreadthIndicatorMatchesItsDefinition)
{
    const auto golden = LoadGolden("golden.txt");
    const auto columns = LoadColumns("breadth.csv");
    // The columns are taken by position, so their order in breadth.csv matters: exchanging the
    // first two there would exchange the first two arguments of most calls below.
    OwnedArray A(columns[0]), D(columns[1]), AV(columns[2]), DV(columns[3]);
    using BreadthRun = std::function<int32_t(fmArray*)>;
    // The lambdas hold references to the four arrays, which are declared before the table and so
    // outlive it.
    const std::pair<const char*, BreadthRun> cases[] = {
        {"ADIssues", [&](fmArray* o) { return fmADIssues(&A, &D, o, 0); }},
        {"ADLine", [&](fmArray* o) { return fmADLine(&A, &D, o, 0); }},
        {"ADLineBreadth", [&](fmArray* o) { return fmADLineBreadth(&A, &D, o, 0); }},
        {"McClellanOscillator19_39", [&](fmArray* o) { return fmMcClellanOscillator(&A, &D, o, 19, 39, 0); }},
        {"McClellanSummation19_39", [&](fmArray* o) { return fmMcClellanSummation(&A, &D, o, 19, 39, 0); }},
        {"Open10TRIN", [&](fmArray* o) { return fmOpen10TRIN(&A, &D, &AV, &DV, o, 0); }},
        {"OverBoughtSold", [&](fmArray* o) { return fmOverBoughtSold(&A, &D, o, 0); }},
        {"STIX11", [&](fmArray* o) { return fmSTIX(&A, &D, o, 11, 0); }},
        {"TRIN", [&](fmArray* o) { return fmTRIN(&A, &D, &AV, &DV, o, 0); }},
        {"UpDownRatio", [&](fmArray* o) { return fmUpDownRatio(&A, &D, o, 0); }},
        {"UpDownVolume", [&](fmArray* o) { return fmUpDownVolume(&AV, &DV, o, 0); }},
    };
    for (const auto& [name, run] : cases) {
        OwnedArray out;
        EXPECT_EQ(run(&out), 0) << name;
        // The key is the row name behind "breadth.", such as "breadth.TRIN". Unlike the lookup in
        // the bar test, at() throws when the key is missing, which ends this test with an
        // exception.
        ExpectGolden(std::string("breadth.") + name, &out, golden.at(std::string("breadth.") + name));
    }
}

} // namespace
