#include "pricing/Vqoption.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <ql/pricingengines/blackcalculator.hpp>
#include <ql/pricingengines/blackformula.hpp>

namespace {

constexpr uint8_t kCall = 1;
constexpr uint8_t kPut = 0;

TEST(NormCdf, PolynomialAndItsLimits)
{
    EXPECT_EQ(NormCdf(0), 0.5);
    EXPECT_NEAR(NormCdf(7), 1 - 1.288e-12, 1e-15);
    EXPECT_LT(NormCdf(7), 1.0);
    EXPECT_EQ(NormCdf(7.01), 1.0);
    EXPECT_EQ(NormCdf(-7.01), 0.0);
    EXPECT_NEAR(NormCdf(1), 0.8413447406, 5e-11);
    EXPECT_NEAR(NormCdf(-1), 0.1586552594, 5e-11);
    for (double x = -6; x <= 6; x += 0.25)
        EXPECT_NEAR(NormCdf(x), 0.5 * std::erfc(-x / std::sqrt(2.0)), 7.5e-8) << x;
}

TEST(Black76, AtTheMoneyFigures)
{
    const double r = 0.05, F = 100, K = 100, sigma = 0.2, T = 0.5;
    EXPECT_NEAR(Black76Price(r, F, K, sigma, T, 0, kCall), 5.4980287, 5e-8);
    EXPECT_NEAR(Black76Price(r, F, K, sigma, T, 0, kPut), 5.4980287, 5e-8);
    EXPECT_NEAR(Black76Delta(r, F, K, sigma, T, 0, kCall), 0.5151451, 5e-8);
    EXPECT_NEAR(Black76Delta(r, F, K, sigma, T, 0, kPut), -0.4601648, 5e-8);
    EXPECT_NEAR(Black76Gamma(r, F, K, sigma, T, 0, kCall), 0.0274443, 5e-8);
    EXPECT_NEAR(Black76Vega(r, F, K, sigma, T, 0, kCall), 0.2744429, 5e-8);
}

TEST(Black76, DividendStyleAndKindSelector)
{
    const double base = Black76Price(0.05, 100, 90, 0.3, 0.75, 0, kPut, 2);
    EXPECT_EQ(Black76Price(0.05, 100, 90, 0.3, 0.75, 0.07, kPut, 1), base);
    EXPECT_EQ(Black76Price(0.05, 100, 90, 0.3, 0.75, 0, 2, 0), base); // neither call nor put: a put
    EXPECT_EQ(Black76Delta(0.05, 100, 90, 0.3, 0.75, 0.07, 2, 1),
              Black76Delta(0.05, 100, 90, 0.3, 0.75, 0, kPut));
}

TEST(Black76, ZeroVolatilityHasNoValue)
{
    for (auto f : {Black76Price, Black76Delta, Black76Gamma, Black76Vega})
        EXPECT_EQ(f(0.05, 100, 100, 0, 0.5, 0, kCall, 0), kNoOptionValue);
}

TEST(Black76ImpliedVol, NewtonSearch)
{
    // Two price evaluations; the answer is the estimate of the last one.
    EXPECT_NEAR(Black76ImpliedVol(0.05, 100, 100, 5.4980287, 0.5, 0, kCall), 0.1999636, 5e-8);
    const double atStart = Black76Price(0.05, 100, 100, 0.25, 0.5, 0, kCall);
    EXPECT_EQ(Black76ImpliedVol(0.05, 100, 100, atStart, 0.5, 0, kCall), 0.25);
    // Below the discounted intrinsic value 9.7530991.
    EXPECT_EQ(Black76ImpliedVol(0.05, 110, 100, 9.0, 0.5, 0, kCall), 0.0);
    // Unreachable: 100 steps capped at one volatility unit each.
    EXPECT_DOUBLE_EQ(Black76ImpliedVol(0, 100, 100, 150, 0.5, 0, kCall), 100.25);
}

TEST(Black76, BreakEvenAndGearing)
{
    EXPECT_NEAR(BreakEvenRatio(100, 105, 2, kCall), 0.07, 1e-15);
    EXPECT_NEAR(BreakEvenRatio(100, 95, 2, kPut), 0.07, 1e-15);
    EXPECT_EQ(BreakEvenRatio(0, 95, 2, kPut), kNoOptionValue);
    EXPECT_EQ(Gearing(100, 12345, 2), 50);
    EXPECT_EQ(Gearing(100, 1, 0), kNoOptionValue);
}

// The one-call set must be the four functions bit for bit: figures shown to
// users come from either path.
TEST(Black76All, BitIdenticalToTheFourFunctions)
{
    struct Input {
        double r, F, K, sigma, T;
    };
    std::vector<Input> inputs = {
        {0.05, 100, 100, 0.2, 0.5},  // at the money
        {0, 20000, 5000, 0.1, 0.02}, // |d1| and |d2| above 7
        {0, 5000, 20000, 0.1, 0.02}, // both below -7
        {0, 100, 100, 1e-9, 0.5},    // d1 and d2 near 0
        {0.05, 100, 100, 0, 0.5},    // no volatility: the no-value mark
        {0.05, 100, 100, -0.2, 0.5}, // negative volatility reaches the formulas
        {-0.01, 90, 100, 0.3, 0.75}, // negative rate
        {0.05, 100, 100, std::nan(""), 0.5},
    };
    std::mt19937_64 random(96);
    std::uniform_real_distribution<double> strike(19000, 21000), vol(0.1, 0.5), years(0.02, 0.5),
        rate(0, 0.05);
    for (int i = 0; i < 20000; ++i)
        inputs.push_back({rate(random), 20000, strike(random), vol(random), years(random)});

    // A NaN input gives NaN either way; only its sign bit may differ.
    const auto bits = [](double v) { return std::bit_cast<uint64_t>(std::isnan(v) ? std::nan("") : v); };
    for (const Input& in : inputs) {
        for (uint8_t cp : {kCall, kPut, uint8_t{2}}) {
            const Black76Set set = Black76All(in.r, in.F, in.K, in.sigma, in.T, 0, cp);
            SCOPED_TRACE(testing::Message() << "r " << in.r << " K " << in.K << " sigma " << in.sigma << " T "
                                            << in.T << " cp " << int(cp));
            ASSERT_EQ(bits(set.price), bits(Black76Price(in.r, in.F, in.K, in.sigma, in.T, 0, cp)));
            ASSERT_EQ(bits(set.delta), bits(Black76Delta(in.r, in.F, in.K, in.sigma, in.T, 0, cp)));
            ASSERT_EQ(bits(set.gamma), bits(Black76Gamma(in.r, in.F, in.K, in.sigma, in.T, 0, cp)));
            ASSERT_EQ(bits(set.vega), bits(Black76Vega(in.r, in.F, in.K, in.sigma, in.T, 0, cp)));
        }
    }
}

// The model against an independent Black-76 implementation. The polynomial
// for N(x) is exact to 7.5e-8, which bounds the price error by
// D * (F + K) * 7.5e-8 and the delta error by D * 7.5e-8; gamma and vega use
// the density with the eight-decimal constant 0.39894228 (relative error
// about 1e-9); the implied volatility stops at a Newton step of 1e-4.
struct Black76Case {
    double r, F, K, sigma, T;
    bool impliedVolConverges;
};

const Black76Case kCases[] = {
    {0.05, 100, 100, 0.20, 0.5, true},     {0.03, 25000, 24000, 0.25, 0.1, true},
    {0.01, 50, 60, 0.40, 1.0, true},       {0.00, 100, 80, 0.15, 0.25, true},
    {0.08, 1.2, 1.1, 0.10, 2.0, true},     {0.02, 3000, 3300, 0.35, 0.05, true},
    {0.04, 18000, 18000, 0.60, 3.0, true}, {0.05, 100, 150, 0.20, 0.25, false},
    {-0.01, 90, 100, 0.30, 0.75, true},    {0.05, 100, 100, 1.50, 0.5, true},
};

TEST(Black76, AgreesWithQuantLib)
{
    for (const Black76Case& c : kCases) {
        for (uint8_t cp : {kCall, kPut}) {
            const QuantLib::Option::Type type = cp == kCall ? QuantLib::Option::Call : QuantLib::Option::Put;
            const double D = std::exp(-c.r * c.T);
            const double stdDev = c.sigma * std::sqrt(c.T);
            const QuantLib::BlackCalculator ql(type, c.K, c.F, stdDev, D);
            SCOPED_TRACE(testing::Message() << "r " << c.r << " F " << c.F << " K " << c.K << " sigma "
                                            << c.sigma << " T " << c.T << " cp " << int(cp));

            EXPECT_NEAR(Black76Price(c.r, c.F, c.K, c.sigma, c.T, 0, cp), ql.value(),
                        D * (c.F + c.K) * 7.5e-8);
            EXPECT_NEAR(Black76Delta(c.r, c.F, c.K, c.sigma, c.T, 0, cp), ql.deltaForward(), D * 7.5e-8);
            const double gamma = ql.gammaForward();
            EXPECT_NEAR(Black76Gamma(c.r, c.F, c.K, c.sigma, c.T, 0, cp), gamma, 2e-9 * gamma);
            const double vegaPerPoint = ql.vega(c.T) * 0.01;
            EXPECT_NEAR(Black76Vega(c.r, c.F, c.K, c.sigma, c.T, 0, cp), vegaPerPoint, 2e-9 * vegaPerPoint);

            if (c.impliedVolConverges) {
                const double qlSigma =
                    QuantLib::blackFormulaImpliedStdDev(type, c.K, c.F, ql.value(), D, 0.0,
                                                        QuantLib::Null<QuantLib::Real>(), 1e-12) /
                    std::sqrt(c.T);
                EXPECT_NEAR(Black76ImpliedVol(c.r, c.F, c.K, ql.value(), c.T, 0, cp), qlSigma, 1e-4);
            }
        }
    }
}

} // namespace
