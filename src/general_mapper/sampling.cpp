#include "general_mapper/sampling.hpp"

#include <algorithm>
#include <cmath>

#include "general_mapper/searches.hpp"

namespace alloy::general_mapper::detail {
namespace {

// A concave stretch of a phase is looked for in every grid cell where the
// parabola through neighbouring samples of k = X(1-X) d2G/dX2 comes within
// its interpolation error of zero.  That error is |w(X)| |k'''|/6, w the
// product of the distances to the three samples, and k'''/6 is estimated by
// the third divided differences of the samples around the cell, taken this
// many times over.  For a k of degree 3 (Redlich-Kister terms up to first
// order) the divided difference is k'''/6 itself.
constexpr double CONCAVE_SAFETY = 4.0;

// The least depth, J/mol, of a concave kink's bridge that is mapped as a gap.
// The magnetic term's kink where beta crosses zero is concave; in the
// assessments it lies where T_C is far below T, and its bridge is a few
// 1e-6 J/mol deep and 1e-5 wide or less (Cr-Fe's bcc at X(Fe) = 0.0072:
// 2.4e-6 J/mol, 4e-6 wide), which no engine that minimises on a grid
// resolves and no diagram shows.  A deeper one is a gap of its own.
constexpr double KINK_DEPTH = 1e-3;

}  // namespace

const std::vector<Composition>& grid_compositions() {
  static const std::vector<Composition> grid = [] {
    std::vector<Composition> g;
    g.push_back(composition_from_log_odds(-LOG_ODDS_LIMIT));
    g.push_back(composition_from_fractions(NEAR_END, 1.0 - NEAR_END));
    for (int i = 1; i < GRID_CELLS; ++i) g.push_back(composition_at(i / double(GRID_CELLS)));
    g.push_back(composition_from_fractions(1.0 - NEAR_END, NEAR_END));
    g.push_back(composition_from_log_odds(LOG_ODDS_LIMIT));
    return g;
  }();
  return grid;
}

Grid sampling_grid(std::vector<double> knots) {
  Grid grid;
  const std::vector<Composition>& fixed = grid_compositions();
  grid.points = fixed;
  grid.across.assign(fixed.size(), 0);
  const double lo = fixed[FIRST_SAMPLE].u;
  const double hi = fixed[LAST_SAMPLE].u;
  // The knots' cells in log-odds, merged where they overlap.
  std::vector<std::pair<double, double>> cells;
  std::sort(knots.begin(), knots.end());
  for (double x : knots) {
    if (!(x > 0.0 && x < 1.0)) continue;
    const double u = composition_at(x).u;
    const double a = u - KNOT_SIDE * (1.0 + std::fabs(u));
    const double b = u + KNOT_SIDE * (1.0 + std::fabs(u));
    if (!(a > lo && b < hi)) continue;
    if (!cells.empty() && a <= cells.back().second) {
      cells.back().second = b;
    } else {
      cells.emplace_back(a, b);
    }
  }
  if (cells.empty()) return grid;
  grid.fixed = false;
  // The samples by log-odds: the fixed ones outside every knot's cell, and
  // both ends of each cell (the left end marked).
  struct Sample {
    double u;
    bool cell_start;
  };
  std::vector<Sample> samples;
  std::size_t next = 0;
  for (std::size_t i = FIRST_SAMPLE; i <= LAST_SAMPLE; ++i) {
    const double u = fixed[i].u;
    while (next < cells.size() && cells[next].first <= u) {
      samples.push_back({cells[next].first, true});
      samples.push_back({cells[next].second, false});
      ++next;
    }
    if (samples.empty() || samples.back().u < u) samples.push_back({u, false});
  }
  // Every stretch between knots' cells at least four samples.
  std::vector<Sample> filled;
  std::size_t start = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const bool end = i + 1 == samples.size() || samples[i].cell_start;
    if (!end) continue;
    const std::size_t count = i - start + 1;
    if (count >= 4) {
      filled.insert(filled.end(), samples.begin() + static_cast<std::ptrdiff_t>(start),
                    samples.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    } else {
      const double a = samples[start].u, b = samples[i].u;
      filled.push_back(samples[start]);
      filled.push_back({a + (b - a) / 3.0, false});
      filled.push_back({a + 2.0 * (b - a) / 3.0, false});
      filled.push_back(samples[i]);
    }
    start = i + 1;
  }
  grid.points.assign(1, fixed.front());
  grid.across.assign(1, 0);
  std::size_t f = FIRST_SAMPLE;  // the fixed samples keep their exact X
  for (const Sample& sample : filled) {
    while (f <= LAST_SAMPLE && fixed[f].u < sample.u) ++f;
    grid.points.push_back(f <= LAST_SAMPLE && fixed[f].u == sample.u ? fixed[f] : composition_from_log_odds(sample.u));
    grid.across.push_back(sample.cell_start ? 1 : 0);
  }
  grid.points.push_back(fixed.back());
  grid.across.push_back(0);
  return grid;
}

namespace {

// The largest |w(X)| = |(X - X_a)(X - X_a+1)(X - X_a+2)| over the cell from
// point i to i + 1, for the three samples from a that find_concave fits its
// parabola to.
double stencil_width(const std::vector<Composition>& g, std::size_t i, std::size_t a) {
  double w = 0.0;
  for (int q = 0; q <= 64; ++q) {
    const double x = g[i].x + (g[i + 1].x - g[i].x) * (q / 64.0);
    w = std::max(w, std::fabs((x - g[a].x) * (x - g[a + 1].x) * (x - g[a + 2].x)));
  }
  return w;
}

// The same on the fixed grid, worked out once.
double fixed_stencil_width(std::size_t i) {
  static const std::vector<double> widths = [] {
    const std::vector<Composition>& g = grid_compositions();
    std::vector<double> w(LAST_SAMPLE, 0.0);
    for (std::size_t cell = FIRST_SAMPLE; cell < LAST_SAMPLE; ++cell) {
      w[cell] = stencil_width(g, cell, cell > FIRST_SAMPLE ? cell - 1 : cell);
    }
    return w;
  }();
  return widths[i];
}

}  // namespace

void find_concave(const PhasesAtTemperature& set, const Grid& grid, Solution& s) {
  const std::vector<Knot>& g = s.grid;
  const std::size_t last = grid.last_sample();
  double largest = 0.0;
  for (std::size_t i = FIRST_SAMPLE; i <= last; ++i) largest = std::max(largest, std::fabs(g[i].k));
  // Divided differences of k: third[j] on samples j .. j+3 (meaningful
  // where no knot lies between them).
  std::vector<double> first(last + 1, 0.0), second(last + 1, 0.0), third(last + 1, 0.0);
  for (std::size_t m = FIRST_SAMPLE; m < last; ++m) {
    first[m] = (g[m + 1].k - g[m].k) / (g[m + 1].c.x - g[m].c.x);
  }
  for (std::size_t m = FIRST_SAMPLE; m + 1 < last; ++m) {
    second[m] = (first[m + 1] - first[m]) / (g[m + 2].c.x - g[m].c.x);
  }
  for (std::size_t m = FIRST_SAMPLE; m + 2 < last; ++m) {
    third[m] = std::fabs((second[m + 1] - second[m]) / (g[m + 3].c.x - g[m].c.x));
  }
  auto k_at = [&](double x) { return make_knot(set, s.phase, composition_at(x)).k; };
  auto end_at = [&](double x) { return make_knot(set, s.phase, composition_at(x)); };

  // Boundaries of concave stretches as they are met from left to right.
  std::vector<Knot> ends;
  bool inside = false;  // k < 0 at the left sample of the current cell
  std::size_t from = FIRST_SAMPLE;  // the first sample of the smooth stretch holding the cell
  std::size_t to = 0;               // its last sample, once a cell of it needs it
  for (std::size_t i = FIRST_SAMPLE; i < last; ++i) {
    const Knot& left = g[i];
    const Knot& right = g[i + 1];
    const bool right_negative = right.k < 0.0;
    if (grid.across[i]) {
      // k may jump here, and a slope that falls across the knot by s is a
      // concave kink, bridged by the hull about s^2/(8 d2G) below G: a
      // stretch of its own where that exceeds KINK_DEPTH.
      const double fall = left.p.dg - right.p.dg;
      const bool kink = fall > 0.0 && fall * fall > 8.0 * KINK_DEPTH * std::max(left.p.d2g, right.p.d2g);
      if (!inside && (kink || right_negative)) {
        ends.push_back(left);
        inside = true;
      }
      if (inside && !right_negative) {
        ends.push_back(right);
        inside = false;
      }
      from = i + 1;
      continue;
    }
    const double x1 = left.c.x;
    const double x2 = right.c.x;
    if (inside != right_negative) {
      // One crossing of zero in the cell (two more would need a dip the
      // parabola test below finds in a cell with samples of equal sign).
      const double x0 = root_by_values(k_at, x1, x2, left.k, right.k);
      ends.push_back(end_at(x0));
      inside = right_negative;
      continue;
    }
    if (inside) continue;
    // Both samples positive: is there a dip below zero between them?  The
    // parabola and the divided differences from samples of this smooth
    // stretch only.
    if (to < i + 1) {
      to = i + 1;
      while (to < last && !grid.across[to]) ++to;
    }
    std::size_t a = i > from ? i - 1 : i;
    if (a + 2 > to) a = to - 2;
    const std::size_t b = a + 1;
    const std::size_t c = a + 2;
    const double lowest = parabola_minimum(g[a].c.x, g[a].k, g[b].c.x, g[b].k, g[c].c.x, g[c].k, x1, x2);
    double k3 = 0.0;  // the largest third divided difference around the cell
    for (std::size_t j = a > from ? a - 1 : a; j <= a && j + 3 <= to; ++j) k3 = std::max(k3, third[j]);
    const double width = grid.fixed ? fixed_stencil_width(i) : stencil_width(grid.points, i, a);
    const double margin = CONCAVE_SAFETY * k3 * width + 1e-12 * largest;
    if (lowest > margin) continue;
    // The minimum to 1e-5 in X puts k within |k''| 1e-10 / 2 of its least
    // value, below 1e-6 |k|max for the polynomials above: a minimum above
    // that is positive; nearer zero it is taken to 1e-12.
    Minimum low = minimise(k_at, x1, x2, 1e-5, 0.0);
    if (!(low.f < 0.0) && low.f <= 1e-6 * largest) {
      low = minimise(k_at, std::max(x1, low.x - 2e-5), std::min(x2, low.x + 2e-5), 1e-12, 0.0);
    }
    const double xm = low.x;
    const double km = low.f;
    if (!(km < 0.0)) continue;
    ends.push_back(end_at(root_by_values(k_at, x1, xm, left.k, km)));
    ends.push_back(end_at(root_by_values(k_at, xm, x2, km, right.k)));
  }
  // k > 0 at both sampled ends (there it is RT to within 1e-10), so the
  // boundaries pair up.
  for (std::size_t i = 0; i + 1 < ends.size(); i += 2) s.concave.emplace_back(ends[i], ends[i + 1]);
}

}  // namespace alloy::general_mapper::detail
