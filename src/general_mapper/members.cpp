#include "general_mapper/members.hpp"

#include <cmath>

namespace alloy::general_mapper::detail {

Knot piece_contact(const PhasesAtTemperature& set, std::size_t phase, const Piece& piece, double mu,
                   double guess, double tolerance) {
  const std::vector<Knot>& kn = piece.knots;
  if (!(mu > kn.front().p.dg)) return kn.front();
  if (!(mu < kn.back().p.dg)) return kn.back();
  std::size_t lo = 0;
  std::size_t hi = kn.size() - 1;
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    (kn[mid].p.dg <= mu ? lo : hi) = mid;
  }
  // dG/dX increases with the log-odds u at the rate k.
  double a = kn[lo].c.u;
  double b = kn[hi].c.u;
  const double fa = kn[lo].p.dg - mu;
  const double fb = kn[hi].p.dg - mu;
  double u;
  if (guess > a && guess < b) {
    u = guess;
  } else {
    // The root of the cubic through both knots' values and slopes.
    const double h = b - a;
    const double ka = kn[lo].k * h;
    const double kb = kn[hi].k * h;
    double t = -fa / (fb - fa);
    for (int i = 0; i < 4; ++i) {
      const double t2 = t * t;
      const double t3 = t2 * t;
      const double value = fa * (2 * t3 - 3 * t2 + 1) + ka * (t3 - 2 * t2 + t) +
                           fb * (3 * t2 - 2 * t3) + kb * (t3 - t2);
      const double slope = fa * (6 * t2 - 6 * t) + ka * (3 * t2 - 4 * t + 1) +
                           fb * (6 * t - 6 * t2) + kb * (3 * t2 - 2 * t);
      const double next = t - value / slope;
      if (!(next > 0.0 && next < 1.0)) break;
      t = next;
    }
    u = a + h * t;
    if (!(u > a && u < b)) u = a + 0.5 * h;
  }
  // Newton's method kept inside the bracket, halving when it would leave.
  Knot n;
  for (int iteration = 0; iteration < 100; ++iteration) {
    n = make_knot(set, phase, composition_from_log_odds(u));
    const double f = n.p.dg - mu;
    if (f == 0.0) break;
    (f < 0.0 ? a : b) = u;
    const double step = f / n.k;
    if (std::fabs(step) <= tolerance * (1.0 + std::fabs(u))) break;
    double next = u - step;
    if (!(next > a && next < b)) next = a + 0.5 * (b - a);
    if (!(next > a && next < b)) break;
    u = next;
  }
  return n;
}

// The piece of a member's own hull that touches the tangent of slope mu; at
// a gap's slope exactly, the piece left of the gap (side <= 0) or right of it.
const Piece& hull_piece(const Member& m, double mu, int side) {
  std::size_t k = 0;
  while (k < m.gaps.size() && (m.gaps[k].slope < mu || (side > 0 && m.gaps[k].slope == mu))) ++k;
  return m.pieces[m.hull[k]];
}

Knot contact(const PhasesAtTemperature& set, const Member& m, double mu, int side, double guess,
             double tolerance) {
  if (m.compound) return m.point;
  return piece_contact(set, m.phase, hull_piece(m, mu, side), mu, guess, tolerance);
}

bool has_gap_at(const Member& m, double mu) {
  for (const Gap& g : m.gaps) {
    if (g.slope == mu) return true;
  }
  return false;
}

bool inside_piece(const Piece& piece, const Knot& n) {
  return std::isfinite(n.c.u) && n.c.u >= piece.knots.front().c.u &&
         n.c.u <= piece.knots.back().c.u;
}

}  // namespace alloy::general_mapper::detail
