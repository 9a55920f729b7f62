// Where the common tangent touches a phase's G-X curve, found from the tables
// alone: Line(SingleT).txt holds the line but not the two compositions.
//
// On the composition grid the curve's height above the line, d = G - Y, has a
// local minimum of nearly zero where the line touches the curve (there d
// does not change sign; where the line crosses a curve it does, and d has no
// minimum).  The touching point is the grid point of that minimum, refined
// by the quartic through it and two grid points on either side: within about
// 1e-6 of the solver's composition for the tables' six decimals (a few 1e-5
// within 0.002 of the ends, where only a parabola fits).
#pragma once

#include <vector>

namespace alloy::plot {

struct TouchingPoint {
  enum class Where {
    inside,      // found between two grid points
    below_grid,  // the curve comes closest at the grid's first point, X(B) 0.001
    above_grid,  // ... at its last point, 0.999
  };
  Where where = Where::inside;
  double x = 0;          // composition
  double y = 0;          // the line's value at x, J/mol
  double gap = 0;        // curve minus line at x, J/mol: nearly 0 when it touches
  double tolerance = 0;  // largest |gap| that still counts as touching
  // Found from three grid points only, next to an end of the grid, where
  // the curve bends too sharply for them: good to about 1e-4, not 1e-6.
  bool rough = false;
};

// x, curve and line hold the same grid (at least three points).
TouchingPoint find_touching_point(const std::vector<double>& x, const std::vector<double>& curve,
                                  const std::vector<double>& line);

// Whether the line touches the curve there.  At the grid's ends the parabola
// cannot be fitted and the gap cannot be judged, so such a point counts.
bool touches(const TouchingPoint& point);

}  // namespace alloy::plot
