#include "general_mapper/tangent_newton.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace alloy::general_mapper::detail {

namespace {

// Whether a tangent condition holds at the point Newton's method stopped at:
// its residual small beside the energies it is the difference of.  Where G
// bends sharply (a phase at the end of its own compositions, where G'' grows
// by orders of magnitude within 1e-9 in log-odds) a step can overshoot to
// where X hardly moves whatever the step in log-odds, and the test on X alone
// would take that point for a converged one; and where one rounding of the
// log-odds moves G' by more than the tolerance, the points of contact of the
// crossing's slope give the better tie-line (envelope.cpp).
bool holds(double residual, double scale) { return std::fabs(residual) <= 1e-10 * scale; }

double potential_scale(const Knot& n) { return std::fabs(n.p.g) + std::fabs(n.p.dg); }

}  // namespace

bool refine_pair(const PhasesAtTemperature& set, std::size_t pa, std::size_t pb, Knot& ka,
                 Knot& kb, int& steps) {
  double ua = ka.c.u;
  double ub = kb.c.u;
  Knot a = ka;
  Knot b = kb;
  double previous = std::numeric_limits<double>::infinity();
  steps = 0;
  for (int iteration = 0; iteration < 16; ++iteration) {
    const double f1 = (b.p.g - b.c.x * b.p.dg) - (a.p.g - a.c.x * a.p.dg);
    const double f2 = (b.p.g + b.c.y * b.p.dg) - (a.p.g + a.c.y * a.p.dg);
    const double dx = -difference(a.c, b.c);  // X_a - X_b
    const double da = -(b.c.y * f1 + b.c.x * f2) / (a.k * dx);
    const double db = -(a.c.y * f1 + a.c.x * f2) / (b.k * dx);
    if (!std::isfinite(da) || !std::isfinite(db)) return false;
    ua += da;
    ub += db;
    ++steps;
    if (!(std::fabs(ua) < LOG_ODDS_LIMIT && std::fabs(ub) < LOG_ODDS_LIMIT)) return false;
    const double step = std::max(std::fabs(da), std::fabs(db));
    const bool done = std::fabs(da) * a.c.x * a.c.y <= 1e-12 &&
                      std::fabs(db) * b.c.x * b.c.y <= 1e-12 &&
                      (step <= 1e-10 || step >= 0.5 * previous);
    previous = step;
    a = make_knot(set, pa, composition_from_log_odds(ua));
    b = make_knot(set, pb, composition_from_log_odds(ub));
    if (done) {
      const double scale = potential_scale(a) + potential_scale(b);
      if (!holds((b.p.g - b.c.x * b.p.dg) - (a.p.g - a.c.x * a.p.dg), scale) ||
          !holds((b.p.g + b.c.y * b.p.dg) - (a.p.g + a.c.y * a.p.dg), scale)) {
        return false;
      }
      ka = a;
      kb = b;
      return true;
    }
  }
  return false;
}

bool refine_to_compound(const PhasesAtTemperature& set, std::size_t phase, Knot& s, const Knot& c,
                        int& steps) {
  double u = s.c.u;
  Knot n = s;
  double previous = std::numeric_limits<double>::infinity();
  steps = 0;
  for (int iteration = 0; iteration < 16; ++iteration) {
    const double dx = difference(n.c, c.c);  // X_c - X
    const double f = n.p.g + n.p.dg * dx - c.p.g;
    const double du = -f / (n.k * dx);
    if (!std::isfinite(du)) return false;
    u += du;
    ++steps;
    if (!(std::fabs(u) < LOG_ODDS_LIMIT)) return false;
    const double step = std::fabs(du);
    const bool done = step * n.c.x * n.c.y <= 1e-12 && (step <= 1e-10 || step >= 0.5 * previous);
    previous = step;
    n = make_knot(set, phase, composition_from_log_odds(u));
    if (done) {
      const double dx_end = difference(n.c, c.c);
      if (!holds(n.p.g + n.p.dg * dx_end - c.p.g, potential_scale(n) + std::fabs(c.p.g))) return false;
      s = n;
      return true;
    }
  }
  return false;
}

}  // namespace alloy::general_mapper::detail
