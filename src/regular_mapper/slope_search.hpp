// The search for two-phase fields along the slope axis.  For a slope mu let
// I_phi(mu) be the intercept of the tangent of slope mu to the convex hull of
// G_phi (the chemical potential of A on that tangent), and X_phi(mu) its
// point of contact.  The hull of min(G_alpha, G_beta) has an alpha+beta
// segment exactly where Delta(mu) = I_beta(mu) - I_alpha(mu) changes sign,
// and dDelta/dmu = X_alpha(mu) - X_beta(mu).
//
// Used by the mapper of one temperature (temperature_map.cpp) and by the
// location of events; not part of the mapper's interface.
#pragma once

#include <limits>

#include "regular_mapper/phase_state.hpp"
#include "regular_mapper/tie_line.hpp"

namespace alloy::regular_mapper {

// A guess of NaN lets the search start where it likes.
inline constexpr double NOT_A_GUESS = std::numeric_limits<double>::quiet_NaN();

// The log-odds of the point of contact of the tangent of slope mu with the
// convex hull of the phase's curve.  When mu is exactly the slope of the
// phase's gap, side < 0 picks the left edge and side >= 0 the right one.
double log_odds_at_slope(const PhaseState& s, double mu, int side, double guess);

// One slope with both points of contact and Delta = I_beta - I_alpha.
struct SlopePoint {
  double mu = 0.0;
  double u[2] = {0.0, 0.0};
  Composition c[2];
  double delta = 0.0;
};

SlopePoint at_slope(const PhasePair& p, double mu, int side, const double guess[2]);

// The side of the hull a difference Delta = I_beta - I_alpha puts on top:
// -1 when beta has the lower intercept, +1 otherwise (ties go to alpha).
inline int tie_sign(double delta) { return delta < 0.0 ? -1 : 1; }

// Slopes far enough out that Delta has the sign of its limit dA (far left,
// towards X = 0) or dB (far right, towards X = 1) there.
double far_left_slope(const PhasePair& p);
double far_right_slope(const PhasePair& p);

// Slopes to start from: where the curves cross (G_beta - G_alpha, a
// quadratic in X, is zero) the tie-line's slope is close to both curves'.
// Returns how many of starts[0..1] it filled.
int crossing_slopes(const PhasePair& p, double starts[2]);

// A bracket of the slope where Delta changes sign: Delta is strictly
// monotone on it, with the sign lo_sign at lo and the other one at hi.
struct Bracket {
  SlopePoint lo;
  SlopePoint hi;
  int lo_sign = 1;
  double f_lo = 0.0;   // Delta at the ends for the false position (Illinois:
  double f_hi = 0.0;   // halved at an end kept twice in a row)
  int kept = 0;        // -1: lo was kept last time, +1: hi was
  SlopePoint current;  // the latest point, inside the bracket or at an end
};

// The bracket between two ends, first evaluated at `start` when that lies
// inside it.
Bracket make_bracket(const PhasePair& p, const SlopePoint& lo, const SlopePoint& hi, int lo_sign,
                     double start);

// Newton's method on Delta kept inside the bracket, until the next step
// would be below tolerance*(|mu| + RT).
void narrow(const PhasePair& p, Bracket& b, double tolerance);

// Whether phase i's gap is on the hull at this temperature.
bool gap_is_stable(const PhasePair& p, int i);

}  // namespace alloy::regular_mapper
