#include "pricing/Vqoption.h"

#include <cmath>

namespace {

// The eight-decimal 1/sqrt(2 pi) of the published polynomial; figures shown
// to users and compared with the broker's depend on this exact constant.
constexpr double kInvSqrt2Pi = 0.39894228;

constexpr double kNewtonStart = 0.25;
constexpr double kNewtonTolerance = 0.0001;
constexpr double kNewtonMaxStep = 1.0;
constexpr double kNewtonMinVega = 0.01;
constexpr double kNewtonFloor = 0.0001;
constexpr int kNewtonMaxSteps = 100;

double Pdf(double x)
{
    return kInvSqrt2Pi * std::exp(-x * x / 2);
}

// The shared intermediate values, computed in the model's order.
struct Black76Terms {
    double discount; // e^(-rT)
    double s;        // sigma * sqrt(T)
    double d1;
};

Black76Terms Terms(double r, double F, double K, double sigma, double T)
{
    Black76Terms t;
    t.discount = std::exp(-r * T);
    t.s = sigma * std::sqrt(T);
    t.d1 = (std::log(t.discount * F / K) + (r + sigma * sigma / 2) * T) / t.s;
    return t;
}

// The polynomial's tail beyond a = |x| (0 <= a <= 7), given the density at a.
double NormTail(double a, double pdfA)
{
    const double t = 1 / (1 + 0.2316419 * a);
    const double poly =
        t * (0.31938153 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
    return pdfA * poly;
}

// N(x) and N(-x) as NormCdf answers them, from one tail; pdfX is the density at
// x (the same at -x), so that a caller that needs it pays for it once.
struct NormPair {
    double atX;
    double atMinusX;
};

NormPair NormCdfPair(double x, double pdfX)
{
    if (x == 0)
        return {0.5, 0.5};
    const bool positive = x > 0;
    const double a = positive ? x : -x;
    if (a > 7)
        return positive ? NormPair{1.0, 0.0} : NormPair{0.0, 1.0};
    const double tail = NormTail(a, pdfX);
    return positive ? NormPair{1 - tail, tail} : NormPair{tail, 1 - tail};
}

} // namespace

double NormCdf(double x)
{
    if (x == 0)
        return 0.5;
    const bool positive = x > 0;
    const double a = positive ? x : -x;
    if (a > 7)
        return positive ? 1.0 : 0.0;
    const double tail = NormTail(a, Pdf(a));
    return positive ? 1 - tail : tail;
}

double MaxOf(double a, double b)
{
    return a > b ? a : b;
}

double IntrinsicValue(double F, double K, uint8_t cp)
{
    return cp == 1 ? MaxOf(F - K, 0) : MaxOf(K - F, 0);
}

double Black76Price(double r, double F, double K, double sigma, double T, double, uint8_t cp, uint8_t)
{
    if (sigma == 0)
        return kNoOptionValue;
    const Black76Terms t = Terms(r, F, K, sigma, T);
    const double d2 = t.d1 - t.s;
    if (cp == 1)
        return t.discount * (F * NormCdf(t.d1) - K * NormCdf(d2));
    return t.discount * (K * NormCdf(-d2) - F * NormCdf(-t.d1));
}

double Black76Delta(double r, double F, double K, double sigma, double T, double, uint8_t cp, uint8_t)
{
    if (sigma == 0)
        return kNoOptionValue;
    const Black76Terms t = Terms(r, F, K, sigma, T);
    return cp == 1 ? t.discount * NormCdf(t.d1) : -t.discount * NormCdf(-t.d1);
}

double Black76Gamma(double r, double F, double K, double sigma, double T, double, uint8_t, uint8_t)
{
    if (sigma == 0)
        return kNoOptionValue;
    const Black76Terms t = Terms(r, F, K, sigma, T);
    return t.discount * Pdf(t.d1) / (F * t.s);
}

double Black76Vega(double r, double F, double K, double sigma, double T, double, uint8_t, uint8_t)
{
    if (sigma == 0)
        return kNoOptionValue;
    const Black76Terms t = Terms(r, F, K, sigma, T);
    return t.discount * F * std::sqrt(T) * Pdf(t.d1) * 0.01;
}

Black76Set Black76All(double r, double F, double K, double sigma, double T, double, uint8_t cp, uint8_t)
{
    if (sigma == 0)
        return {kNoOptionValue, kNoOptionValue, kNoOptionValue, kNoOptionValue};
    // The terms exactly as Terms() computes them, with sqrt(T) kept for vega.
    const double discount = std::exp(-r * T);
    const double sqrtT = std::sqrt(T);
    const double s = sigma * sqrtT;
    const double d1 = (std::log(discount * F / K) + (r + sigma * sigma / 2) * T) / s;
    const double d2 = d1 - s;
    // The density is even and -x*x is exact in either sign, so Pdf(d1) is
    // the density the polynomial uses at |d1|.
    const double pdf1 = Pdf(d1);
    const NormPair n1 = NormCdfPair(d1, pdf1);
    const double d2Abs = d2 > 0 ? d2 : -d2;
    const NormPair n2 = NormCdfPair(d2, d2 != 0 && !(d2Abs > 7) ? Pdf(d2) : 0);

    Black76Set set;
    if (cp == 1) {
        set.price = discount * (F * n1.atX - K * n2.atX);
        set.delta = discount * n1.atX;
    } else {
        set.price = discount * (K * n2.atMinusX - F * n1.atMinusX);
        set.delta = -discount * n1.atMinusX;
    }
    set.gamma = discount * pdf1 / (F * s);
    set.vega = discount * F * sqrtT * pdf1 * 0.01;
    return set;
}

double Black76ImpliedVol(double r, double F, double K, double P, double T, double q, uint8_t cp,
                         uint8_t style)
{
    if (std::exp(-r * T) * IntrinsicValue(F, K, cp) > P)
        return 0;
    double sigma = kNewtonStart;
    for (int steps = 0;;) {
        // One pass gives both, bit for bit as the two functions would.
        const Black76Set figures = Black76All(r, F, K, sigma, T, q, cp, style);
        const double price = figures.price;
        double vega = 100 * figures.vega; // d price / d sigma
        if (!(vega > kNewtonMinVega))
            vega = kNewtonMinVega;
        const double step = (P - price) / vega;
        if (step > kNewtonMaxStep)
            sigma += kNewtonMaxStep;
        else if (-step > sigma)
            sigma = kNewtonFloor;
        else
            sigma += step;
        // Converged: answer the estimate the last price was computed at.
        if (std::fabs(step) <= kNewtonTolerance)
            return sigma - step;
        if (++steps >= kNewtonMaxSteps)
            return sigma;
    }
}

double BreakEvenRatio(double S, double K, double premium, uint8_t cp)
{
    if (S <= 0)
        return kNoOptionValue;
    return cp == 1 ? (K + premium) / S - 1 : 1 - (K - premium) / S;
}

double Gearing(double S, double, double premium, uint8_t)
{
    return premium > 0 ? S / premium : kNoOptionValue;
}
