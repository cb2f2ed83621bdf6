// Guarded entry points to the option model: every option figure the terminal
// shows goes through these, so that the formulas never see a non-positive
// price, strike, volatility or time. A figure that cannot be computed is
// kNoOptionValue; without volatility the limits of a riskless option are
// answered instead.
#pragma once

#include <cstdint>

#include "pricing/Vqoption.h"

// Whether all four values are above 0 (NaN is not).
bool AllPositive4(double a, double b, double c, double d);

// Without volatility: delta 1 for a call in the money (F > K), -1 for a put in
// the money (K > F) and 0 otherwise, gamma and vega 0, and the price the
// undiscounted intrinsic value.
double OptDelta(double r, double F, double K, double sigma, double T, double q, uint8_t cp,
                uint8_t style = 0);
double OptGamma(double r, double F, double K, double sigma, double T, double q, uint8_t cp,
                uint8_t style = 0);
double OptVega(double r, double F, double K, double sigma, double T, double q, uint8_t cp, uint8_t style = 0);
double OptPrice(double r, double F, double K, double sigma, double T, double q, uint8_t cp,
                uint8_t style = 0);
// Price, delta, gamma and vega from one pass of the model, each member what
// its own function above answers for the same inputs.
Black76Set OptAll(double r, double F, double K, double sigma, double T, double q, uint8_t cp,
                  uint8_t style = 0);
double OptImpliedVol(double r, double F, double K, double P, double T, double q, uint8_t cp,
                     uint8_t style = 0);
double OptBreakEvenRatio(double F, double K, double premium, uint8_t cp);
double OptGearing(double F, double K, double premium);
