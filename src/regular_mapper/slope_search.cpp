#include "regular_mapper/slope_search.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace alloy::regular_mapper {
namespace {

// Log-odds beyond which X (or 1 - X) is below about 1e-304: the far ends of
// the slope axis are never taken further out than this.
constexpr double LOG_ODDS_LIMIT = 700.0;

// I_beta - I_alpha for two points of contact of one slope.  The intercept is
// the chemical potential of A, which is precise near X = 0; near X = 1 the
// same difference is taken from the chemical potentials of B.
double intercept_difference(const PhasePair& p, const Composition& ca, const Composition& cb) {
  const Component k = ca.x + cb.x <= 1.0 ? Component::A : Component::B;
  return potential_difference(p.s[0], ca, p.s[1], cb, k);
}

// X_alpha - X_beta, the derivative of Delta with respect to the slope.
double delta_derivative(const SlopePoint& sp) {
  const Composition& a = sp.c[0];
  const Composition& b = sp.c[1];
  return a.x + b.x <= 1.0 ? a.x - b.x : b.y - a.y;
}

void take(const PhasePair& p, Bracket& b, double mu, const double guess[2]) {
  SlopePoint e = at_slope(p, mu, 0, guess);
  if (tie_sign(e.delta) == b.lo_sign) {
    b.lo = e;
    b.f_lo = e.delta;
    if (b.kept == 1) b.f_hi *= 0.5;
    b.kept = 1;
  } else {
    b.hi = e;
    b.f_hi = e.delta;
    if (b.kept == -1) b.f_lo *= 0.5;
    b.kept = -1;
  }
  b.current = std::move(e);
}

}  // namespace

// Safeguarded Newton: h is increasing on each branch of the hull, and
// RT*u - |L| <= h(u) <= RT*u + |L| brackets the root.
double log_odds_at_slope(const PhaseState& s, double mu, int side, double guess) {
  const double m = mu - (s.gb - s.ga);
  const double span = std::fabs(s.l) / s.rt;
  double lo = m / s.rt - span;
  double hi = m / s.rt + span;
  if (s.has_gap) {
    if (m < 0.0 || (m == 0.0 && side < 0)) {
      if (m == 0.0) return -s.gap_u;
      hi = std::min(hi, -s.gap_u);
    } else {
      if (m == 0.0) return s.gap_u;
      lo = std::max(lo, s.gap_u);
    }
    if (lo >= hi) return m < 0.0 ? hi : lo;
  }
  double u = (guess >= lo && guess <= hi) ? guess : std::clamp(m / s.rt, lo, hi);
  for (int iteration = 0; iteration < 400; ++iteration) {
    const SlopeOffset f = slope_offset(s, u);
    const double r = f.h - m;
    if (r == 0.0) return u;
    if (r < 0.0) {
      lo = u;
    } else {
      hi = u;
    }
    double next = u - r / f.dh;
    if (!(next > lo && next < hi)) next = lo + 0.5 * (hi - lo);
    if (std::fabs(next - u) <= 1e-15 * (1.0 + std::fabs(u))) return next;
    u = next;
  }
  return u;
}

SlopePoint at_slope(const PhasePair& p, double mu, int side, const double guess[2]) {
  SlopePoint sp;
  sp.mu = mu;
  for (int i = 0; i < 2; ++i) {
    sp.u[i] = log_odds_at_slope(p.s[i], mu, side, guess[i]);
    sp.c[i] = composition_from_log_odds(sp.u[i]);
  }
  sp.delta = intercept_difference(p, sp.c[0], sp.c[1]);
  return sp;
}

// A slope below which both points of contact are at X <= x_t, with x_t small
// enough that |Delta - dA| <= |dA|/4 there: for X <= x_t <= 1/4 the terms
// L*X^2 and RT*ln(1-X) of the intercepts move it by at most
// x_t*((|L_alpha| + |L_beta|)/4 + 4RT/3).
double far_left_slope(const PhasePair& p) {
  const double bound = std::fabs(p.s[0].l) + std::fabs(p.s[1].l) + 2.0 * p.s[0].rt;
  const double xt = std::min(0.25, std::fabs(p.dA) / (4.0 * bound));
  const double ut = std::max(std::log(xt) - std::log1p(-xt), -LOG_ODDS_LIMIT);
  double mu = std::numeric_limits<double>::infinity();
  for (const PhaseState& s : p.s) {
    const double u = s.has_gap ? std::min(ut, -s.gap_u) : ut;
    mu = std::min(mu, s.gb - s.ga + slope_offset(s, u).h);
  }
  return mu;
}

// The same at X = 1, from dB.
double far_right_slope(const PhasePair& p) {
  const double bound = std::fabs(p.s[0].l) + std::fabs(p.s[1].l) + 2.0 * p.s[0].rt;
  const double yt = std::min(0.25, std::fabs(p.dB) / (4.0 * bound));
  const double ut = std::min(std::log1p(-yt) - std::log(yt), LOG_ODDS_LIMIT);
  double mu = -std::numeric_limits<double>::infinity();
  for (const PhaseState& s : p.s) {
    const double u = s.has_gap ? std::max(ut, s.gap_u) : ut;
    mu = std::max(mu, s.gb - s.ga + slope_offset(s, u).h);
  }
  return mu;
}

int crossing_slopes(const PhasePair& p, double starts[2]) {
  const double a = -(p.s[1].l - p.s[0].l);
  const double b = p.dB - p.dA - a;
  const double c = p.dA;
  double roots[2];
  int n = 0;
  if (a == 0.0) {
    if (b != 0.0) roots[n++] = -c / b;
  } else {
    const double disc = b * b - 4.0 * a * c;
    if (disc >= 0.0) {
      const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
      if (q != 0.0) roots[n++] = c / q;
      roots[n++] = q / a;
    }
  }
  int found = 0;
  for (int i = 0; i < n; ++i) {
    const double x = roots[i];
    if (!(x > 0.0 && x < 1.0)) continue;
    const Composition cx = composition_from_log_odds(std::log(x) - std::log1p(-x));
    starts[found++] = 0.5 * (slope(p.s[0], cx) + slope(p.s[1], cx));
  }
  return found;
}

Bracket make_bracket(const PhasePair& p, const SlopePoint& lo, const SlopePoint& hi, int lo_sign,
                     double start) {
  Bracket b;
  b.lo = lo;
  b.hi = hi;
  b.lo_sign = lo_sign;
  // An end decided by its limit may carry a value of the wrong sign.
  b.f_lo = tie_sign(lo.delta) == lo_sign ? lo.delta : lo_sign * 1e-300;
  b.f_hi = tie_sign(hi.delta) != lo_sign ? hi.delta : -lo_sign * 1e-300;
  if (start > lo.mu && start < hi.mu) {
    const double guess[2] = {NOT_A_GUESS, NOT_A_GUESS};
    take(p, b, start, guess);
  } else {
    b.current = std::fabs(b.f_lo) <= std::fabs(b.f_hi) ? lo : hi;
  }
  return b;
}

// A step that would leave the bracket is replaced by the false position, or
// by halving should that fail, so the bracket always shrinks.
void narrow(const PhasePair& p, Bracket& b, double tolerance) {
  const double rt = p.s[0].rt;
  for (int iteration = 0; iteration < 400; ++iteration) {
    const SlopePoint& c = b.current;
    const double step = c.delta / delta_derivative(c);
    if (std::fabs(step) <= tolerance * (std::fabs(c.mu) + rt)) return;
    double next = c.mu - step;
    if (!(next > b.lo.mu && next < b.hi.mu)) {
      next = b.lo.mu - b.f_lo * ((b.hi.mu - b.lo.mu) / (b.f_hi - b.f_lo));
    }
    if (!(next > b.lo.mu && next < b.hi.mu)) next = b.lo.mu + 0.5 * (b.hi.mu - b.lo.mu);
    if (!(next > b.lo.mu && next < b.hi.mu)) return;  // two neighbouring doubles
    const double guess[2] = {c.u[0], c.u[1]};
    take(p, b, next, guess);
  }
}

bool gap_is_stable(const PhasePair& p, int i) {
  if (!p.s[i].has_gap) return false;
  const double guess[2] = {NOT_A_GUESS, NOT_A_GUESS};
  const SlopePoint sp = at_slope(p, p.s[i].gb - p.s[i].ga, -1, guess);
  return i == 0 ? sp.delta >= 0.0 : sp.delta < 0.0;
}

}  // namespace alloy::regular_mapper
