// Sums over a window sliding over one series (or, with `Pair`, two), from
// which the moving statistics and the Bollinger bands read their deviations,
// means and fitted lines. Internal to the library.
#pragma once

#include "ta/Fmframe.h"

namespace qm::fm {

// The values are taken relative to a value of the window, re-chosen (and the
// sums recomputed) every n moves, so that the sums keep their precision over
// long series; a window of equal values is recognised exactly.
//
// `Series` reads a value by its index: an array, or a ring that keeps only
// the last values of a series computed as the window moves (it must hold
// the n values of the window and the one before it).
template <bool Pair, typename Series = const double*> class WindowMoments {
  public:
    WindowMoments(Series x, Series y, Ix n) : x_(x), y_(Pair ? y : x), n_(n) {}

    // Moves the window to end at i; consecutive calls move it by one.
    void MoveTo(Ix i)
    {
        if (!seeded_ || i - seededAt_ >= n_)
            Seed(i);
        else
            Slide(i);
        runX_ = NextRun(x_, i, runX_);
        if constexpr (Pair)
            runY_ = NextRun(y_, i, runY_);
        seeded_ = true;
    }
    bool FlatX() const { return runX_ >= n_; }
    bool FlatY() const { return Pair ? runY_ >= n_ : FlatX(); }
    // The mean of x over the window, and with it the sum of squared
    // deviations as SquaresX gives it, for a caller that reads many windows
    // and so multiplies by 1 / n (`inverseN`) where they divide.
    double MeanX(double inverseN) const { return kx_ + sx_ * inverseN; }
    double SquaresX(double inverseN) const
    {
        return FlatX() ? 0.0 : std::max(sxx_ - sx_ * sx_ * inverseN, 0.0);
    }
    // Sums of squared deviations from the mean, and of deviation products.
    double SquaresX() const { return FlatX() ? 0.0 : std::max(sxx_ - sx_ * sx_ / double(n_), 0.0); }
    double SquaresY() const
    {
        if constexpr (Pair)
            return FlatY() ? 0.0 : std::max(syy_ - sy_ * sy_ / double(n_), 0.0);
        return SquaresX();
    }
    double Products() const
    {
        if constexpr (Pair)
            return FlatX() || FlatY() ? 0.0 : sxy_ - sx_ * sy_ / double(n_);
        return SquaresX();
    }
    // Residual sum of squares of the least-squares line through x.
    double Residuals() const
    {
        if (FlatX())
            return 0.0;
        const Line line = FitLine(n_, sx_, spx_);
        return sxx_ - line.intercept * sx_ - line.slope * spx_;
    }

  private:
    // The run of equal values ending at i, from the one ending at i - 1:
    // a value unlike the one before it starts a run of one.
    Ix NextRun(const Series& v, Ix i, Ix run) const
    {
        if (!seeded_)
            return Run(v, i);
        return v[i] == v[i - 1] ? run + 1 : 1;
    }
    Ix Run(const Series& v, Ix i) const
    {
        Ix run = 1;
        while (run < n_ && v[i - run] == v[i])
            ++run;
        return run;
    }
    void Seed(Ix i)
    {
        kx_ = x_[i - n_ + 1];
        ky_ = y_[i - n_ + 1];
        sx_ = sy_ = sxx_ = syy_ = sxy_ = spx_ = 0;
        for (Ix k = 1; k <= n_; ++k) {
            const double dx = x_[i - n_ + k] - kx_;
            sx_ += dx;
            sxx_ += dx * dx;
            spx_ += double(k) * dx;
            if constexpr (Pair) {
                const double dy = y_[i - n_ + k] - ky_;
                sy_ += dy;
                syy_ += dy * dy;
                sxy_ += dx * dy;
            }
        }
        seededAt_ = i;
    }
    void Slide(Ix i)
    {
        const double inX = x_[i] - kx_, outX = x_[i - n_] - kx_;
        spx_ += double(n_) * inX - sx_; // every position moves down by one
        sx_ += inX - outX;
        sxx_ += inX * inX - outX * outX;
        if constexpr (Pair) {
            const double inY = y_[i] - ky_, outY = y_[i - n_] - ky_;
            sy_ += inY - outY;
            syy_ += inY * inY - outY * outY;
            sxy_ += inX * inY - outX * outY;
        }
    }

    Series x_;
    Series y_;
    Ix n_;
    bool seeded_ = false;
    Ix seededAt_ = 0, runX_ = 0, runY_ = 0;
    double kx_ = 0, ky_ = 0, sx_ = 0, sy_ = 0, sxx_ = 0, syy_ = 0, sxy_ = 0, spx_ = 0;
};

} // namespace qm::fm
