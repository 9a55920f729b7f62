#include "general_mapper/slope_cuts.hpp"

#include <algorithm>
#include <cmath>

#include "general_mapper/searches.hpp"

namespace alloy::general_mapper::detail {

void pair_cuts(const PhasesAtTemperature& set, const Grid& grid, const Solution& sa, const Solution& sb,
               std::vector<double>& cuts) {
  const std::vector<Knot>& ga = sa.grid;
  const std::vector<Knot>& gb = sb.grid;
  auto d1 = [&](std::size_t i) { return ga[i].p.dg - gb[i].p.dg; };
  auto d2 = [&](std::size_t i) { return ga[i].p.d2g - gb[i].p.d2g; };
  struct Eval {
    Knot a;
    double d1, d2;
  };
  auto eval = [&](double x) {
    const Composition c = composition_at(x);
    Eval e{make_knot(set, sa.phase, c), 0.0, 0.0};
    const GibbsPoint pb = set.at(sb.phase, c.x, c.y);
    e.d1 = e.a.p.dg - pb.dg;
    e.d2 = e.a.p.d2g - pb.d2g;
    return e;
  };
  // A bracketed root of d1 by Newton's method with halving.
  auto root = [&](double lo, double hi, double flo) {
    double x = lo + 0.5 * (hi - lo);
    Eval e = eval(x);
    for (int iteration = 0; iteration < 100; ++iteration) {
      if (e.d1 == 0.0) break;
      ((e.d1 < 0.0) == (flo < 0.0) ? lo : hi) = x;
      double next = x - e.d1 / e.d2;
      if (!(next > lo && next < hi)) next = lo + 0.5 * (hi - lo);
      if (!(next > lo && next < hi) || std::fabs(next - x) <= 1e-15) break;
      x = next;
      e = eval(x);
    }
    cuts.push_back(e.a.p.dg);
  };
  for (std::size_t i = FIRST_SAMPLE; i < grid.last_sample(); ++i) {
    const double f1 = d1(i);
    const double f2 = d1(i + 1);
    if (f1 == 0.0) {
      cuts.push_back(ga[i].p.dg);
      continue;
    }
    if (f2 == 0.0) continue;  // taken as the next cell's left end
    const double x1 = ga[i].c.x;
    const double x2 = ga[i + 1].c.x;
    if ((f1 < 0.0) != (f2 < 0.0)) {
      root(x1, x2, f1);
      continue;
    }
    // Same signs: the Hermite cubic on t in [0, 1], p(t) = f1 + s1 t + c t^2
    // + e t^3, with p'(0) = s1 and p'(1) = s2 (derivatives scaled by h).
    const double h = x2 - x1;
    const double s1 = d2(i) * h;
    const double s2 = d2(i + 1) * h;
    const double c = 3.0 * (f2 - f1) - 2.0 * s1 - s2;
    const double e = s1 + s2 - 2.0 * (f2 - f1);
    // Critical points: s1 + 2c t + 3e t^2 = 0.
    double ts[2];
    int n = 0;
    if (e == 0.0) {
      if (c != 0.0) ts[n++] = -s1 / (2.0 * c);
    } else {
      const double disc = c * c - 3.0 * e * s1;
      if (disc >= 0.0) {
        const double q = -(c + std::copysign(std::sqrt(disc), c));
        if (q != 0.0) ts[n++] = s1 / q;
        ts[n++] = q / (3.0 * e);
      }
    }
    const double near = 0.25 * std::min(std::fabs(f1), std::fabs(f2));
    bool suspect = false;
    for (int j = 0; j < n; ++j) {
      const double t = ts[j];
      if (!(t > 0.0 && t < 1.0)) continue;
      const double p = f1 + t * (s1 + t * (c + t * e));
      if ((p < 0.0) != (f1 < 0.0) || std::fabs(p) < near) suspect = true;
    }
    if (!suspect) continue;
    // The extremum of d1 in the cell: a root of d2, when d2 changes sign.
    const double g1 = d2(i);
    const double g2 = d2(i + 1);
    if ((g1 < 0.0) == (g2 < 0.0)) continue;
    const double xe =
        root_by_values([&](double x) { return eval(x).d2; }, x1, x2, g1, g2);
    const Eval ee = eval(xe);
    if ((ee.d1 < 0.0) == (f1 < 0.0) && ee.d1 != 0.0) continue;
    if (ee.d1 == 0.0) {
      cuts.push_back(ee.a.p.dg);
      continue;
    }
    root(x1, xe, f1);
    root(xe, x2, ee.d1);
  }
}

}  // namespace alloy::general_mapper::detail
