#include "touching.hpp"

#include <cmath>
#include <cstddef>

namespace alloy::plot {
namespace {

struct Refined {
  double offset;  // where the minimum lies, in grid steps from the middle point
  double value;
};

// The minimum near the middle of five equally spaced values, from the quartic
// through them.  Near the ends of the composition range, where the model's
// logarithms bend the curves sharply, a parabola through three points misses
// the touching point by up to 2e-5; the quartic stays within about 1e-6.
Refined quartic_minimum(double m2, double m1, double c, double p1, double p2) {
  const double c1 = (-p2 + 8 * p1 - 8 * m1 + m2) / 12;
  const double c2 = (-p2 + 16 * p1 - 30 * c + 16 * m1 - m2) / 24;
  const double c3 = (p2 - 2 * p1 + 2 * m1 - m2) / 12;
  const double c4 = (p2 - 4 * p1 + 6 * c - 4 * m1 + m2) / 24;
  auto value = [&](double u) { return c + u * (c1 + u * (c2 + u * (c3 + u * c4))); };
  // Newton's method on the slope, from the parabola's vertex.
  const double curvature = m1 - 2 * c + p1;
  double u = curvature > 0 ? 0.5 * (m1 - p1) / curvature : 0.0;
  for (int pass = 0; pass < 20; ++pass) {
    const double slope = c1 + u * (2 * c2 + u * (3 * c3 + u * 4 * c4));
    const double bend = 2 * c2 + u * (6 * c3 + u * 12 * c4);
    if (!(bend > 0)) break;
    const double next = u - slope / bend;
    if (!(std::fabs(next) <= 1)) break;
    const bool settled = std::fabs(next - u) < 1e-12;
    u = next;
    if (settled) break;
  }
  return {u, value(u)};
}

}  // namespace

TouchingPoint find_touching_point(const std::vector<double>& x, const std::vector<double>& curve,
                                  const std::vector<double>& line) {
  const std::size_t n = x.size();
  std::vector<double> d(n);
  for (std::size_t i = 0; i < n; ++i) d[i] = curve[i] - line[i];

  // Interior local minima of d, refined; the one closest to 0.
  bool found = false;
  TouchingPoint best;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (d[i] > d[i - 1] || d[i] > d[i + 1]) continue;
    const double curvature = d[i - 1] - 2 * d[i] + d[i + 1];  // >= 0 at a minimum
    double offset = 0;  // from x[i], in grid steps
    double gap = d[i];
    const bool rough = i < 2 || i + 2 >= n;
    if (!rough) {
      const Refined refined = quartic_minimum(d[i - 2], d[i - 1], d[i], d[i + 1], d[i + 2]);
      offset = refined.offset;
      gap = refined.value;
    } else if (curvature > 0) {
      offset = 0.5 * (d[i - 1] - d[i + 1]) / curvature;
      gap = d[i] - 0.25 * (d[i - 1] - d[i + 1]) * offset;
    }
    if (found && std::fabs(gap) >= std::fabs(best.gap)) continue;
    found = true;
    const double step = 0.5 * (x[i + 1] - x[i - 1]);
    best.where = TouchingPoint::Where::inside;
    best.x = x[i] + offset * step;
    best.y = line[i] + offset * 0.5 * (line[i + 1] - line[i - 1]);
    best.gap = gap;
    best.rough = rough;
    // The six decimals of the tables leave the gap near 1e-6 J/mol; the fit's
    // own error grows with the curvature near the grid's ends.
    best.tolerance = 1.0 + curvature;
  }
  if (found && touches(best)) return best;

  // The curve may come closest beyond the grid's ends, where the logarithms
  // of the model make it too steep for the grid to follow.
  if (n >= 2) {
    const bool low = d[0] < d[1];
    const bool high = d[n - 1] < d[n - 2];
    if (low || high) {
      const bool use_low = low && (!high || std::fabs(d[0]) <= std::fabs(d[n - 1]));
      const std::size_t i = use_low ? 0 : n - 1;
      TouchingPoint edge;
      edge.where = use_low ? TouchingPoint::Where::below_grid : TouchingPoint::Where::above_grid;
      edge.x = x[i];
      edge.y = line[i];
      edge.gap = d[i];
      return edge;
    }
  }
  return best;
}

bool touches(const TouchingPoint& point) {
  return point.where != TouchingPoint::Where::inside || std::fabs(point.gap) <= point.tolerance;
}

}  // namespace alloy::plot
