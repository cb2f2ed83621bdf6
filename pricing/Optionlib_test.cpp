/*
 * Checks the guarded option functions in three regimes: volatility of zero or below, inputs the
 * model cannot take, and inputs that go through to Black-76. Expected values are literals,
 * kNoOptionValue or the answers of the Black76 functions, and the last test holds OptAll against
 * the four single functions over all three regimes. Apart from one break-even ratio the
 * comparisons are exact, so even a reordered floating-point expression can fail them.
 */
#include "pricing/Optionlib.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

constexpr uint8_t kLibCall = 1;
constexpr uint8_t kLibPut = 0;

TEST(Optionlib, WithoutVolatilityTheRisklessLimits)
{
    // NaN spreads through arithmetic and equals nothing, so a delta computed from the rate or the
    // time would fail the exact comparison.
    const double nan = std::nan("");
    // Delta is +-1 in the money only; time and rate play no part.
    struct DeltaCase {
        double F, K, sigma;
        uint8_t cp;
        double delta;
    };
    // At F equal to K both kinds give 0. A negative sigma counts as none, and a NaN price, which
    // is not above the strike, gives 0 rather than kNoOptionValue.
    const DeltaCase deltas[] = {
        {105, 100, 0, kLibCall, 1.0},   {95, 100, 0, kLibCall, 0.0},    {100, 100, 0, kLibCall, 0.0},
        {95, 100, -0.1, kLibPut, -1.0}, {105, 100, -0.1, kLibPut, 0.0}, {100, 100, 0, kLibPut, 0.0},
        {nan, 100, 0, kLibCall, 0.0},
    };
    for (const DeltaCase& c : deltas)
        EXPECT_EQ(OptDelta(nan, c.F, c.K, c.sigma, nan, 0, c.cp), c.delta)
            << c.F << " " << c.K << " " << int(c.cp);
    EXPECT_EQ(OptGamma(0.05, 100, 100, 0, 0.5, 0, kLibCall), 0.0);
    EXPECT_EQ(OptVega(0.05, 100, 100, 0, 0.5, 0, kLibCall), 0.0);
    // The riskless price is not discounted: at rate 0.05 over half a year a discounted 5 would be
    // about 4.88.
    EXPECT_EQ(OptPrice(0.05, 105, 100, 0, 0.5, 0, kLibCall), 5.0);
    EXPECT_EQ(OptPrice(0.05, 105, 100, 0, 0.5, 0, kLibPut), 0.0);
    EXPECT_EQ(OptPrice(0.05, 95, 100, 0, 0.5, 0, kLibPut), 5.0);
}

TEST(Optionlib, UnusableInputsHaveNoValue)
{
    struct Case {
        double F, K, sigma, T;
    };
    const Case cases[] = {{0, 100, 0.2, 0.5},  {100, 0, 0.2, 0.5},  {100, 100, 0.2, 0},
                          {-1, 100, 0.2, 0.5}, {100, 100, 0.2, -1}, {100, 100, std::nan(""), 0.5}};
    for (const Case& c : cases) {
        // Default arguments are lost through a function pointer, so the style is passed
        // explicitly.
        for (auto f : {OptDelta, OptGamma, OptVega, OptPrice})
            EXPECT_EQ(f(0.05, c.F, c.K, c.sigma, c.T, 0, kLibCall, 0), kNoOptionValue);
        // Here the third input is the option price.
        EXPECT_EQ(OptImpliedVol(0.05, c.F, c.K, c.sigma, c.T, 0, kLibCall), kNoOptionValue);
    }
    // BreakEvenRatio alone would answer 105 / 100 - 1 = 0.05 here; the mark for a zero premium
    // comes from the wrapper.
    EXPECT_EQ(OptBreakEvenRatio(100, 105, 0, kLibCall), kNoOptionValue);
    EXPECT_EQ(OptBreakEvenRatio(100, 0, 2, kLibCall), kNoOptionValue);
    EXPECT_EQ(OptGearing(0, 100, 2), kNoOptionValue);
    EXPECT_EQ(OptGearing(100, 100, -2), kNoOptionValue);
}

TEST(Optionlib, UsableInputsReachTheModel)
{
    // The rate is never checked: a negative rate is a usable input.
    EXPECT_EQ(OptPrice(-0.01, 100, 100, 0.2, 0.5, 0, kLibCall),
              Black76Price(-0.01, 100, 100, 0.2, 0.5, 0, kLibCall));
    EXPECT_EQ(OptDelta(0.05, 100, 100, 0.2, 0.5, 0, kLibPut),
              Black76Delta(0.05, 100, 100, 0.2, 0.5, 0, kLibPut));
    EXPECT_EQ(OptGamma(0.05, 100, 90, 0.2, 0.5, 0, kLibPut),
              Black76Gamma(0.05, 100, 90, 0.2, 0.5, 0, kLibPut));
    EXPECT_EQ(OptVega(0.05, 100, 90, 0.2, 0.5, 0, kLibPut), Black76Vega(0.05, 100, 90, 0.2, 0.5, 0, kLibPut));
    // 9.0 is below the discounted intrinsic value of about 9.75, which gives 0 and not the
    // no-value mark.
    EXPECT_EQ(OptImpliedVol(0.05, 110, 100, 9.0, 0.5, 0, kLibCall), 0.0);
    EXPECT_NEAR(OptBreakEvenRatio(100, 105, 2, kLibCall), 0.07, 1e-15);
    EXPECT_EQ(OptGearing(100, 105, 2), 50.0);
}

// The one-call set answers, member for member and bit for bit, what the four
// guarded functions answer: riskless limits, unusable inputs and the model.
TEST(Optionlib, OneCallSetMatchesTheFourFunctions)
{
    struct Case {
        double r, F, K, sigma, T;
        uint8_t cp;
    };
    // Two riskless rows, three without a value, then three for the model. The last has d1 near
    // -5.5, far out but still within the polynomial's range of 7.
    const Case cases[] = {
        {0.05, 105, 100, 0, 0.5, kLibCall},
        {0.05, 95, 100, -0.1, 0.5, kLibPut},
        {0.05, 0, 100, 0.2, 0.5, kLibCall},
        {0.05, 100, 100, 0.2, 0, kLibPut},
        {0.05, 100, 100, std::nan(""), 0.5, kLibCall},
        {-0.01, 100, 100, 0.2, 0.5, kLibCall},
        {0.05, 100, 90, 0.35, 0.02, kLibPut},
        {0.03, 20000, 26000, 0.15, 0.1, kLibCall},
    };
    for (const Case& c : cases) {
        const Black76Set set = OptAll(c.r, c.F, c.K, c.sigma, c.T, 0, c.cp);
        EXPECT_EQ(set.price, OptPrice(c.r, c.F, c.K, c.sigma, c.T, 0, c.cp)) << c.F << " " << c.sigma;
        EXPECT_EQ(set.delta, OptDelta(c.r, c.F, c.K, c.sigma, c.T, 0, c.cp)) << c.F << " " << c.sigma;
        EXPECT_EQ(set.gamma, OptGamma(c.r, c.F, c.K, c.sigma, c.T, 0, c.cp)) << c.F << " " << c.sigma;
        EXPECT_EQ(set.vega, OptVega(c.r, c.F, c.K, c.sigma, c.T, 0, c.cp)) << c.F << " " << c.sigma;
    }
}

} // namespace
