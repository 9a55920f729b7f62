// Compositions carried as log-odds u = ln(X/(1-X)): X and 1 - X then keep
// their full relative precision near 0 and near 1, where the thinnest
// two-phase fields lie.
#pragma once

#include <cmath>

namespace alloy {

// A composition held by its log-odds, with X, 1 - X and their logarithms
// derived from u without cancellation near either end.
struct Composition {
  double u = 0.0;
  double x = 0.5;                       // X
  double y = 0.5;                       // 1 - X
  double ln_x = -0.6931471805599453;  // ln X
  double ln_y = -0.6931471805599453;  // ln(1 - X)
};

inline Composition composition_from_log_odds(double u) {
  Composition c;
  c.u = u;
  const double e = std::exp(-std::fabs(u));
  const double l1 = std::log1p(e);
  if (u >= 0.0) {
    c.x = 1.0 / (1.0 + e);
    c.y = e / (1.0 + e);
    c.ln_x = -l1;
    c.ln_y = -u - l1;
  } else {
    c.x = e / (1.0 + e);
    c.y = 1.0 / (1.0 + e);
    c.ln_x = u - l1;
    c.ln_y = -l1;
  }
  return c;
}

// From X and 1 - X, both given (either may be 0 for a compound at a pure end).
inline Composition composition_from_fractions(double x, double y) {
  Composition c;
  c.x = x;
  c.y = y;
  c.ln_x = std::log(x);
  c.ln_y = std::log(y);
  c.u = c.ln_x - c.ln_y;
  return c;
}

}  // namespace alloy
