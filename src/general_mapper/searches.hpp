// Internal to the mapper: searches along one variable given by values alone
// (a bracketed root, a minimum, the least value of a parabola).
#pragma once

#include <algorithm>
#include <cmath>

namespace alloy::general_mapper::detail {

// Root of a function given by values only, bracketed by lo < hi with f(lo)
// and f(hi) of opposite signs (Illinois false position, then halving).
template <class F>
double root_by_values(F f, double lo, double hi, double flo, double fhi) {
  int kept = 0;
  for (int iteration = 0; iteration < 200; ++iteration) {
    double next = lo - flo * ((hi - lo) / (fhi - flo));
    if (!(next > lo && next < hi)) next = lo + 0.5 * (hi - lo);
    if (!(next > lo && next < hi)) break;
    const double fn = f(next);
    if (fn == 0.0) return next;
    if ((fn < 0.0) == (flo < 0.0)) {
      lo = next;
      flo = fn;
      if (kept == -1) fhi *= 0.5;
      kept = -1;
    } else {
      hi = next;
      fhi = fn;
      if (kept == 1) flo *= 0.5;
      kept = 1;
    }
    if (hi - lo <= 1e-15 * std::max(1.0, std::fabs(lo))) break;
  }
  return std::fabs(flo) <= std::fabs(fhi) ? lo : hi;
}

// Minimum of f on [a, b] by golden sections with parabolic steps (Brent's
// method) to about `tol` in X; stops early at a value below `stop`.
struct Minimum {
  double x;
  double f;
};

template <class F>
Minimum minimise(F f, double a, double b, double tol_x, double stop) {
  constexpr double golden = 0.3819660112501051;
  double x = a + golden * (b - a);
  double w = x;
  double v = x;
  double fx = f(x);
  double fw = fx;
  double fv = fx;
  double d = 0.0;
  double e = 0.0;
  for (int iteration = 0; iteration < 100 && !(fx < stop); ++iteration) {
    const double m = 0.5 * (a + b);
    const double tol = tol_x + 1e-12 * std::fabs(x);
    if (std::fabs(x - m) <= 2.0 * tol - 0.5 * (b - a)) break;
    bool parabolic = false;
    if (std::fabs(e) > tol) {
      const double r = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2.0 * (q - r);
      if (q > 0.0) p = -p;
      q = std::fabs(q);
      if (std::fabs(p) < std::fabs(0.5 * q * e) && p > q * (a - x) && p < q * (b - x)) {
        e = d;
        d = p / q;
        const double u = x + d;
        if (u - a < 2.0 * tol || b - u < 2.0 * tol) d = x < m ? tol : -tol;
        parabolic = true;
      }
    }
    if (!parabolic) {
      e = (x < m ? b : a) - x;
      d = golden * e;
    }
    const double u = std::fabs(d) >= tol ? x + d : x + (d > 0.0 ? tol : -tol);
    const double fu = f(u);
    if (fu <= fx) {
      (u < x ? b : a) = x;
      v = w;
      fv = fw;
      w = x;
      fw = fx;
      x = u;
      fx = fu;
    } else {
      (u < x ? a : b) = u;
      if (fu <= fw || w == x) {
        v = w;
        fv = fw;
        w = u;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  return {x, fx};
}

// The minimum over [x1, x2] of the parabola through three points.
inline double parabola_minimum(double xa, double fa, double xb, double fb, double xc, double fc,
                               double x1, double x2) {
  // Newton's divided differences: p(x) = fa + d1 (x - xa) + d2 (x - xa)(x - xb).
  const double d1 = (fb - fa) / (xb - xa);
  const double d2 = ((fc - fb) / (xc - xb) - d1) / (xc - xa);
  auto p = [&](double x) { return fa + d1 * (x - xa) + d2 * (x - xa) * (x - xb); };
  double lowest = std::min(p(x1), p(x2));
  if (d2 > 0.0) {
    const double vertex = 0.5 * (xa + xb) - d1 / (2.0 * d2);
    if (vertex > x1 && vertex < x2) lowest = std::min(lowest, p(vertex));
  }
  return lowest;
}

}  // namespace alloy::general_mapper::detail
