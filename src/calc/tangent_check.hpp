// Whether a solved common tangent is a stable two-phase equilibrium.
//
// The Newton solver stops at any pair of points with a common tangent.  With
// a miscibility gap that pair can lie inside a phase's spinodal, or the
// tangent can cut below a curve (a metastable pair), and with identical
// phases the two points can coincide.  None of these is the equilibrium the
// lower convex hull of the two curves gives.  The checks, in this order:
//
//   coincide   |X1 - X2| <= COINCIDENCE_TOLERANCE: the two phases are the
//              same there and the "tangent" is just a tangent.
//   spinodal   d2G/dX2 <= 0 at a touching point (alpha at X1, beta at X2).
//   above      the line Y = a*X + b of the solution lies above G of alpha or
//              beta somewhere in 0 < X < 1, by more than the tolerance below.
//
// Where a curve can dip below the line.  For T > 0, in the log-odds
// u = ln(X/(1-X)), dG/dX = GB - GA + L*(1 - 2X) + R*T*u has the derivative
// R*T - 2*L*X*(1-X) in u.  A phase with L <= 2RT (any L <= 0 among them) is
// convex, and a convex curve lies above each of its tangents: with both
// phases convex the check ends there, at the cost of two comparisons.  With
// L > 2RT the curve is concave between the spinodal points
// X(1-X) = RT/(2L), found in closed form.  The touching point lies on one of
// the two convex branches, above which the curve cannot dip; on the concave
// stretch dG/dX falls, so that G - line has no lowest point there.  Only the
// other convex branch is searched: the root of dG/dX = a on it (bisection on
// a bracket found by at most 16 doublings of |u|, up to |u| = 700) and the
// limit towards its end (GA - b at X -> 0, GB - a - b at X -> 1).  No
// sampling is needed and no dip, however narrow, is missed.  Every search
// has a bound; when dG/dX is not a number where the search must compare it
// (parameters and temperatures far outside any alloy), the check could not
// decide and says so.  For T <= 0 the curves have no entropy of mixing to
// speak of and only the first two checks are made.
//
// The tolerance.  The solver accepts both residuals (slopes and intercepts,
// J/mol) below 1e-7, so the line, built from alpha at X1, differs from beta's
// own tangent at X2 by less than 1e-7 in slope and intercept: by less than
// 2e-7 J/mol anywhere in 0 <= X <= 1.  BELOW_CURVE_TOLERANCE = 1e-6 J/mol
// leaves a factor of five over that, plus 1e-12 of the energies' magnitude for
// the rounding of terms of that size (each about 1e-16 of it).
#pragma once

#include <string>

#include "calc/equilibrium_line.hpp"
#include "model/model.hpp"
#include "solver/common_tangent.hpp"

namespace alloy {

inline constexpr double COINCIDENCE_TOLERANCE = 1e-9;  // mole fraction
inline constexpr double BELOW_CURVE_TOLERANCE = 1e-6;  // J/mol

enum class TangentFault {
  none,
  coincide,     // x: where
  in_spinodal,  // phase, x: the touching point inside its spinodal
  above_curve,  // phase, x: where the curve dips most below the line; depth > 0
  undecided,    // phase, x: the spinodal point from which its search could not be made
};

struct TangentCheck {
  TangentFault fault = TangentFault::none;
  Phase phase = Phase::alpha;
  double x = 0.0;      // mole fraction of B
  double depth = 0.0;  // J/mol, how far the curve lies below the line
};

// Checks a solved tangent at temperature t (K) against the model.
TangentCheck check_tangent(const ModelParameters& parameters, double t, const TangentSolution& solution);

// Why a checked tangent is not the equilibrium, in words ("alpha's touching
// point X1 = 0.398692 lies inside its spinodal"), or why the check could not
// decide; empty when it is the equilibrium.
std::string describe_tangent_fault(const TangentCheck& check);

}  // namespace alloy
