#include "general_mapper/tangent_newton.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace alloy::general_mapper::detail {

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
      s = n;
      return true;
    }
  }
  return false;
}

}  // namespace alloy::general_mapper::detail
