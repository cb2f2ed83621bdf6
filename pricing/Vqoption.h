// The option model: price and Greeks of an option on a futures or forward
// price under Black-76, the implied volatility by Newton steps, and the
// break-even ratio and gearing. Pure functions without state.
//
// Inputs: r the continuously compounded rate, F the underlying price, K the
// strike, sigma the yearly volatility, T the years to expiry, q a dividend
// yield that no result depends on, cp 1 for a call (any other value is valued
// as a put), style the exercise style (every option is valued as European).
// The model functions expect F, K and T above 0; the guarded wrappers of
// Optionlib see to that.
#pragma once

#include <cstdint>

// The mark of a figure that cannot be computed; callers compare with it exactly.
constexpr double kNoOptionValue = 99999999.99;

// N(x) by the Abramowitz-Stegun polynomial 26.2.17.
double NormCdf(double x);
double MaxOf(double a, double b);
double IntrinsicValue(double F, double K, uint8_t cp);

// Each answers kNoOptionValue when sigma is exactly 0.
double Black76Price(double r, double F, double K, double sigma, double T, double q, uint8_t cp,
                    uint8_t style = 0);
double Black76Delta(double r, double F, double K, double sigma, double T, double q, uint8_t cp,
                    uint8_t style = 0);
double Black76Gamma(double r, double F, double K, double sigma, double T, double q, uint8_t cp,
                    uint8_t style = 0);
// Per volatility point (0.01 of sigma).
double Black76Vega(double r, double F, double K, double sigma, double T, double q, uint8_t cp,
                   uint8_t style = 0);

// The four figures above from one pass over the shared terms: each member is
// bit for bit what its own function answers for the same inputs, at about a
// third of their joint cost (one logarithm and two exponentials of the normal
// density in place of four and six).
struct Black76Set {
    double price;
    double delta;
    double gamma;
    double vega;
};
Black76Set Black76All(double r, double F, double K, double sigma, double T, double q, uint8_t cp,
                      uint8_t style = 0);

// The volatility at which Black76Price gives the option price P: 0 when P is
// below the discounted intrinsic value; the last estimate when 100 Newton
// steps do not bring the step down to 0.0001.
double Black76ImpliedVol(double r, double F, double K, double P, double T, double q, uint8_t cp,
                         uint8_t style = 0);

// The fraction by which the underlying S must rise (call) or fall (put) for
// the holder to break even at expiry; kNoOptionValue when S <= 0.
double BreakEvenRatio(double S, double K, double premium, uint8_t cp);
// Units of underlying per unit of premium; kNoOptionValue when premium <= 0.
double Gearing(double S, double K, double premium, uint8_t cp = 0);
