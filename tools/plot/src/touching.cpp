#include "touching.hpp"

#include <cmath>
#include <cstddef>

namespace alloy::plot {

TouchingPoint find_touching_point(const std::vector<double>& x, const std::vector<double>& curve,
                                  const std::vector<double>& line) {
  const std::size_t n = x.size();
  std::vector<double> d(n);
  for (std::size_t i = 0; i < n; ++i) d[i] = curve[i] - line[i];

  // Interior local minima of d, refined by a parabola; the one closest to 0.
  bool found = false;
  TouchingPoint best;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (d[i] > d[i - 1] || d[i] > d[i + 1]) continue;
    const double curvature = d[i - 1] - 2 * d[i] + d[i + 1];  // >= 0 at a minimum
    const double offset = curvature > 0 ? 0.5 * (d[i - 1] - d[i + 1]) / curvature : 0.0;
    const double gap = d[i] - 0.25 * (d[i - 1] - d[i + 1]) * offset;
    if (found && std::fabs(gap) >= std::fabs(best.gap)) continue;
    found = true;
    const double step = 0.5 * (x[i + 1] - x[i - 1]);
    best.where = TouchingPoint::Where::inside;
    best.x = x[i] + offset * step;
    best.y = line[i] + offset * 0.5 * (line[i + 1] - line[i - 1]);
    best.gap = gap;
    // The six decimals of the tables leave the gap near 1e-6 J/mol; the
    // parabola's own error grows with the curvature near the grid's ends.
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
