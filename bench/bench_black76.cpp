// Price, delta, gamma and vega of the same 100,000 random options (F 20000,
// K 19000-21000, sigma 0.1-0.5, T 0.02-0.5 years, r 0-5 %, calls and puts)
// three ways: the model's four separate functions, its one-call set, and the
// reference library's Black calculator (value, forward delta and gamma, vega
// per volatility point). After the runs it prints the time per option of
// each, the reference's time over the one call's, and the largest
// differences from the reference next to the bounds the model is held to.
#include "pricing/Vqoption.h"

#include <benchmark/benchmark.h>
#include <ql/pricingengines/blackcalculator.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kOptionCount = 100000;

struct BenchOption {
    double r, F, K, sigma, T;
    uint8_t cp;
};

const std::vector<BenchOption>& Options()
{
    static const std::vector<BenchOption> options = [] {
        std::vector<BenchOption> made;
        made.reserve(kOptionCount);
        std::mt19937_64 random(76);
        std::uniform_real_distribution<double> strike(19000, 21000), vol(0.1, 0.5), years(0.02, 0.5),
            rate(0, 0.05);
        for (int i = 0; i < kOptionCount; ++i) {
            // Draw in a fixed order: argument evaluation order is unspecified.
            const double r = rate(random), K = strike(random), sigma = vol(random), T = years(random);
            made.push_back({r, 20000, K, sigma, T, static_cast<uint8_t>(i % 2)});
        }
        return made;
    }();
    return options;
}

QuantLib::BlackCalculator Reference(const BenchOption& o)
{
    const QuantLib::Option::Type type = o.cp == 1 ? QuantLib::Option::Call : QuantLib::Option::Put;
    return QuantLib::BlackCalculator(type, o.K, o.F, o.sigma * std::sqrt(o.T), std::exp(-o.r * o.T));
}

void PerOption(benchmark::State& state)
{
    state.counters["per_option"] =
        benchmark::Counter(static_cast<double>(kOptionCount),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FourFunctions(benchmark::State& state)
{
    const std::vector<BenchOption>& options = Options();
    for (auto _ : state) {
        for (const BenchOption& o : options) {
            benchmark::DoNotOptimize(Black76Price(o.r, o.F, o.K, o.sigma, o.T, 0, o.cp));
            benchmark::DoNotOptimize(Black76Delta(o.r, o.F, o.K, o.sigma, o.T, 0, o.cp));
            benchmark::DoNotOptimize(Black76Gamma(o.r, o.F, o.K, o.sigma, o.T, 0, o.cp));
            benchmark::DoNotOptimize(Black76Vega(o.r, o.F, o.K, o.sigma, o.T, 0, o.cp));
        }
    }
    PerOption(state);
}
BENCHMARK(BM_FourFunctions)->Unit(benchmark::kMillisecond);

void BM_OneCall(benchmark::State& state)
{
    const std::vector<BenchOption>& options = Options();
    for (auto _ : state) {
        for (const BenchOption& o : options)
            benchmark::DoNotOptimize(Black76All(o.r, o.F, o.K, o.sigma, o.T, 0, o.cp));
    }
    PerOption(state);
}
BENCHMARK(BM_OneCall)->Unit(benchmark::kMillisecond);

void BM_Reference(benchmark::State& state)
{
    const std::vector<BenchOption>& options = Options();
    for (auto _ : state) {
        for (const BenchOption& o : options) {
            const QuantLib::BlackCalculator calc = Reference(o);
            benchmark::DoNotOptimize(calc.value());
            benchmark::DoNotOptimize(calc.deltaForward());
            benchmark::DoNotOptimize(calc.gammaForward());
            benchmark::DoNotOptimize(calc.vega(o.T) * 0.01);
        }
    }
    PerOption(state);
}
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's processor time per iteration for the closing lines
// (on a shared machine the wall time also counts the waits for a core).
class TimeKeeper : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.run_name.function_name] =
                    run.cpu_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> seconds;
};

// Largest distance from the reference, as a fraction of the bound it must
// stay within (the model's test holds it below 1).
struct Differences {
    double price = 0, delta = 0, gamma = 0, vega = 0;
    double priceOfBound = 0, deltaOfBound = 0, gammaOfBound = 0, vegaOfBound = 0;
};

Differences LargestDifferences()
{
    Differences d;
    for (const BenchOption& o : Options()) {
        const Black76Set ours = Black76All(o.r, o.F, o.K, o.sigma, o.T, 0, o.cp);
        const QuantLib::BlackCalculator calc = Reference(o);
        const double D = std::exp(-o.r * o.T);
        const double price = std::fabs(ours.price - calc.value());
        const double delta = std::fabs(ours.delta - calc.deltaForward());
        const double gamma = std::fabs(ours.gamma / calc.gammaForward() - 1);
        const double vega = std::fabs(ours.vega / (calc.vega(o.T) * 0.01) - 1);
        d.price = std::max(d.price, price);
        d.delta = std::max(d.delta, delta);
        d.gamma = std::max(d.gamma, gamma);
        d.vega = std::max(d.vega, vega);
        d.priceOfBound = std::max(d.priceOfBound, price / (D * (o.F + o.K) * 7.5e-8));
        d.deltaOfBound = std::max(d.deltaOfBound, delta / (D * 7.5e-8));
        d.gammaOfBound = std::max(d.gammaOfBound, gamma / 2e-9);
        d.vegaOfBound = std::max(d.vegaOfBound, vega / 2e-9);
    }
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();

    std::printf("\nns of processor time per option:");
    for (const auto& [name, seconds] : keeper.seconds)
        std::printf("  %s %.1f", name.c_str(), seconds * 1e9 / kOptionCount);
    std::printf("\n");
    const auto oneCall = keeper.seconds.find("BM_OneCall");
    const auto reference = keeper.seconds.find("BM_Reference");
    const auto four = keeper.seconds.find("BM_FourFunctions");
    if (oneCall != keeper.seconds.end() && reference != keeper.seconds.end())
        std::printf("reference / one call: %.2f (target at least 2)\n", reference->second / oneCall->second);
    if (four != keeper.seconds.end() && reference != keeper.seconds.end())
        std::printf("reference / four functions: %.2f\n", reference->second / four->second);

    const Differences d = LargestDifferences();
    std::printf(
        "largest differences from the reference (fraction of the bound in brackets):\n"
        "  price %.3g (%.2f)  delta %.3g (%.2f)  gamma %.3g relative (%.2f)  vega %.3g relative (%.2f)\n",
        d.price, d.priceOfBound, d.delta, d.deltaOfBound, d.gamma, d.gammaOfBound, d.vega, d.vegaOfBound);
    return 0;
}
