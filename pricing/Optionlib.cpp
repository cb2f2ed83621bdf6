/*
 * Screens inputs before they reach the Black-76 formulas and keeps no state. Where sigma is an
 * input, a value of zero or below is settled first, without checking F, K or T; only then does a
 * non-positive input give kNoOptionValue. r, q and style are never checked.
 */
#include "pricing/Optionlib.h"

bool AllPositive4(double a, double b, double c, double d)
{
    return a > 0 && b > 0 && c > 0 && d > 0;
}

double OptDelta(double r, double F, double K, double sigma, double T, double q, uint8_t cp, uint8_t style)
{
    // A riskless option moves one for one only in the money; out of it (or
    // at it) nothing moves its value.
    if (sigma <= 0) {
        // Any cp other than 1 counts as a put. With F = 105 and K = 100, a call gives 1 and a put
        // 0.
        if (cp == 1)
            return F > K ? 1.0 : 0.0;
        return K > F ? -1.0 : 0.0;
    }
    // A NaN sigma gets past the test above but fails this one, giving kNoOptionValue.
    return AllPositive4(F, K, sigma, T) ? Black76Delta(r, F, K, sigma, T, q, cp, style) : kNoOptionValue;
}

double OptGamma(double r, double F, double K, double sigma, double T, double q, uint8_t cp, uint8_t style)
{
    if (sigma <= 0)
        return 0;
    return AllPositive4(F, K, sigma, T) ? Black76Gamma(r, F, K, sigma, T, q, cp, style) : kNoOptionValue;
}

double OptVega(double r, double F, double K, double sigma, double T, double q, uint8_t cp, uint8_t style)
{
    if (sigma <= 0)
        return 0;
    return AllPositive4(F, K, sigma, T) ? Black76Vega(r, F, K, sigma, T, q, cp, style) : kNoOptionValue;
}

double OptPrice(double r, double F, double K, double sigma, double T, double q, uint8_t cp, uint8_t style)
{
    if (sigma <= 0)
        return IntrinsicValue(F, K, cp);
    return AllPositive4(F, K, sigma, T) ? Black76Price(r, F, K, sigma, T, q, cp, style) : kNoOptionValue;
}

Black76Set OptAll(double r, double F, double K, double sigma, double T, double q, uint8_t cp, uint8_t style)
{
    // Values follow the order price, delta, gamma, vega; OptDelta takes its own riskless branch
    // here.
    if (sigma <= 0)
        return {IntrinsicValue(F, K, cp), OptDelta(r, F, K, sigma, T, q, cp, style), 0, 0};
    if (!AllPositive4(F, K, sigma, T))
        return {kNoOptionValue, kNoOptionValue, kNoOptionValue, kNoOptionValue};
    return Black76All(r, F, K, sigma, T, q, cp, style);
}

double OptImpliedVol(double r, double F, double K, double P, double T, double q, uint8_t cp, uint8_t style)
{
    // The premium P is checked in place of sigma, which is the result here.
    return AllPositive4(F, K, P, T) ? Black76ImpliedVol(r, F, K, P, T, q, cp, style) : kNoOptionValue;
}

double OptBreakEvenRatio(double F, double K, double premium, uint8_t cp)
{
    return F > 0 && K > 0 && premium > 0 ? BreakEvenRatio(F, K, premium, cp) : kNoOptionValue;
}

double OptGearing(double F, double K, double premium)
{
    return F > 0 && K > 0 && premium > 0 ? Gearing(F, K, premium) : kNoOptionValue;
}
