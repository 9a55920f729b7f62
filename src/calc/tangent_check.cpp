#include "calc/tangent_check.hpp"

#include <cmath>

#include "calc/format.hpp"
#include "calc/single_temperature.hpp"
#include "calc/tables.hpp"

namespace alloy {
namespace {

// X from its log-odds u.
double composition_of(double u) { return u < 0.0 ? std::exp(u) / (1.0 + std::exp(u)) : 1.0 / (1.0 + std::exp(-u)); }

// How far the searches go: |u| <= FAR (X = e^-700 is still a normal double,
// and 1 - X rounds to 1 long before), reached from |u| = 1 in 10 doublings.
constexpr double FAR = 700.0;
constexpr int MAX_BRACKET_STEPS = 16;
constexpr int MAX_BISECTION_STEPS = 200;

// The spinodal of a phase with L > 2RT: X(1-X) = RT/(2L), at u = +-u_edge
// with u_edge = ln((1 + s)/(1 - s)), s = sqrt(1 - 2RT/L).  Written as
// 2 ln(1 + s) - ln(2RT/L), which loses no digits when the spinodal reaches
// close to X = 0 and X = 1.  Infinite when 2RT/L underflows.
double spinodal_log_odds(double l, double rt) {
  const double q = 2.0 * rt / l;
  const double s = std::sqrt(1.0 - q);
  return 2.0 * std::log1p(s) - std::log(q);
}

enum class Search { root, no_root, undecided };

// The root of dG/dX = a between lo and hi, on a convex piece of the curve,
// where dG/dX increases with u.  An infinite end is an outer end: it is
// brought in to |u| = 1 (or one beyond the other end) and then moved out,
// doubling, up to FAR; a finite end (a spinodal point) stays where it is.
// Then bisection.  no_root when dG/dX stays on one side of a on the piece, or
// crosses it beyond |u| = FAR, where the limit at X = 0 or 1 tells the dip to
// far below the tolerance; undecided when dG/dX is not a number where it
// must be compared, or a bound ran out before the bracket was found.
Search root_on_piece(const ModelParameters& p, Phase phase, double t, double a, double lo, double hi,
                     double& x_root) {
  const auto excess_slope = [&](double u) { return gibbs_slope(p, phase, composition_of(u), t) - a; };
  if (lo == hi) return Search::no_root;  // a branch beyond every double: the limit alone
  const bool outer_lo = std::isinf(lo);
  const bool outer_hi = std::isinf(hi);
  if (outer_lo) lo = std::fmin(-1.0, hi - 1.0);
  if (outer_hi) hi = std::fmax(1.0, lo + 1.0);
  if (!outer_lo) {
    const double at_lo = excess_slope(lo);
    if (std::isnan(at_lo)) return Search::undecided;
    if (at_lo > 0.0) return Search::no_root;
  }
  if (!outer_hi) {
    const double at_hi = excess_slope(hi);
    if (std::isnan(at_hi)) return Search::undecided;
    if (at_hi < 0.0) return Search::no_root;
  }
  for (int i = 0; i < MAX_BRACKET_STEPS && excess_slope(lo) > 0.0 && lo > -FAR; ++i) {
    lo = std::fmax(-FAR, lo * 2.0 - 1.0);
  }
  for (int i = 0; i < MAX_BRACKET_STEPS && excess_slope(hi) < 0.0 && hi < FAR; ++i) {
    hi = std::fmin(FAR, hi * 2.0 + 1.0);
  }
  const double at_lo = excess_slope(lo);
  const double at_hi = excess_slope(hi);
  if (std::isnan(at_lo) || std::isnan(at_hi)) return Search::undecided;
  if (at_lo > 0.0) return lo <= -FAR ? Search::no_root : Search::undecided;
  if (at_hi < 0.0) return hi >= FAR ? Search::no_root : Search::undecided;
  for (int i = 0; i < MAX_BISECTION_STEPS && hi - lo > 1e-13 * (1.0 + std::fabs(lo)); ++i) {
    const double mid = 0.5 * (lo + hi);
    (excess_slope(mid) < 0.0 ? lo : hi) = mid;
  }
  x_root = composition_of(0.5 * (lo + hi));
  return x_root > 0.0 && x_root < 1.0 ? Search::root : Search::no_root;
}

// How far a phase's curve dips below the line, and where.
struct Dip {
  double depth = 0.0;  // J/mol; 0 when the curve cannot dip below the line
  double x = 0.0;
  bool decided = true;  // false: a search could not be made (x: where it starts)
};

// The deepest dip of the phase's curve below the line.  `touches`: the line
// is the phase's own tangent at touching_x to within the tolerance, a point
// where the curve is convex.
//
// A convex curve (L <= 2RT) lies above each of its tangents: no dip.  With a
// concave stretch, the curve on the touching point's own convex branch lies
// above the line for the same reason, and on the concave stretch dG/dX - a
// falls, so that a lowest point there would be a highest one: only the
// other convex branch can dip, at its root of dG/dX = a or towards its end
// (X -> 0 or 1).  A line that does not touch the curve is searched for on
// every convex piece.
Dip deepest_dip(const ModelParameters& p, Phase phase, double t, const EquilibriumLine& line, double touching_x,
                bool touches) {
  Dip dip;
  const double l = interaction(p, phase);
  const double rt = GAS_CONSTANT * t;
  const bool spinodal = !(l <= 2.0 * rt);
  if (touches && !spinodal) return dip;
  const bool left = !touches || touching_x >= 0.5;   // the branch towards X = 0 is searched
  const bool right = !touches || touching_x < 0.5;   // and the one towards X = 1
  // The limits at pure A and pure B.
  dip.depth = -INFINITY;
  if (left) {
    dip.depth = line.b - evaluate(reference_A(p, phase), t);
    dip.x = 0.0;
  }
  if (right && line.a + line.b - evaluate(reference_B(p, phase), t) > dip.depth) {
    dip.depth = line.a + line.b - evaluate(reference_B(p, phase), t);
    dip.x = 1.0;
  }
  const double inf = INFINITY;
  const double u_edge = spinodal ? spinodal_log_odds(l, rt) : 0.0;
  struct Piece {
    bool searched;
    double lo, hi;
  };
  const Piece pieces[] = {{!spinodal, -inf, inf}, {spinodal && left, -inf, -u_edge}, {spinodal && right, u_edge, inf}};
  for (const Piece& piece : pieces) {
    if (!piece.searched) continue;
    double x = 0.0;
    switch (root_on_piece(p, phase, t, line.a, piece.lo, piece.hi, x)) {
      case Search::root: {
        const double below = (line.a * x + line.b) - gibbs_energy(p, phase, x, t);
        if (below > dip.depth) {
          dip.depth = below;
          dip.x = x;
        }
        break;
      }
      case Search::no_root:
        break;
      case Search::undecided:
        if (dip.decided) {
          dip.decided = false;
          dip.x = composition_of(!std::isinf(piece.lo) ? piece.lo : !std::isinf(piece.hi) ? piece.hi : 0.0);
        }
        break;
    }
  }
  return dip;
}

// How far the line lies above the phase's own tangent at x anywhere in
// 0 <= X <= 1: the larger of its excess at X = 0 and at X = 1.  A convex
// curve dips below the line by no more.
double above_own_tangent(const ModelParameters& p, Phase phase, double t, const EquilibriumLine& line, double x) {
  const double slope = gibbs_slope(p, phase, x, t);
  const double intercept = gibbs_energy(p, phase, x, t) - x * slope;
  const double at_0 = line.b - intercept;
  return std::fmax(at_0, (line.a - slope) + at_0);
}

double magnitude(const ModelParameters& p, double t, const EquilibriumLine& line) {
  double sum = std::fabs(line.a) + std::fabs(line.b) + std::fabs(GAS_CONSTANT * t);
  for (const Phase phase : {Phase::alpha, Phase::beta}) {
    sum += std::fabs(evaluate(reference_A(p, phase), t)) + std::fabs(evaluate(reference_B(p, phase), t)) +
           std::fabs(interaction(p, phase));
  }
  return sum;
}

bool convex(const ModelParameters& p, Phase phase, double t) {
  return interaction(p, phase) <= 2.0 * (GAS_CONSTANT * t);
}

}  // namespace

TangentCheck check_tangent(const ModelParameters& p, double t, const TangentSolution& solution) {
  TangentCheck check;
  if (std::fabs(solution.x1 - solution.x2) <= COINCIDENCE_TOLERANCE) {
    check.fault = TangentFault::coincide;
    check.x = solution.x1;
    return check;
  }
  const struct {
    Phase phase;
    double x;
  } touching[] = {{Phase::alpha, solution.x1}, {Phase::beta, solution.x2}};
  for (const auto& point : touching) {
    if (!(gibbs_curvature(p, point.phase, point.x, t) > 0.0)) {
      check.fault = TangentFault::in_spinodal;
      check.phase = point.phase;
      check.x = point.x;
      return check;
    }
  }
  if (!(t > 0.0)) return check;
  const bool both_convex = convex(p, Phase::alpha, t) && convex(p, Phase::beta, t);
  const EquilibriumLine line = compute_equilibrium_line(p, solution.x1, t);
  const double tolerance = BELOW_CURVE_TOLERANCE + 1e-12 * magnitude(p, t, line);
  // The line is alpha's tangent at X1 by its construction; whether it is
  // beta's at X2 (the solver's residuals say so, but the parameters checked
  // need not be those solved) costs two evaluations.
  const bool touches_beta = above_own_tangent(p, Phase::beta, t, line, solution.x2) <= tolerance;
  // Two convex curves lie above a line that touches both.
  if (both_convex && touches_beta) return check;
  TangentCheck undecided;
  for (const auto& point : touching) {
    const bool touches = point.phase == Phase::alpha || touches_beta;
    const Dip dip = deepest_dip(p, point.phase, t, line, point.x, touches);
    if (!dip.decided && undecided.fault == TangentFault::none) {
      undecided.fault = TangentFault::undecided;
      undecided.phase = point.phase;
      undecided.x = dip.x;
    }
    if (dip.depth > tolerance && dip.depth > check.depth) {
      check.fault = TangentFault::above_curve;
      check.phase = point.phase;
      check.x = dip.x;
      check.depth = dip.depth;
    }
  }
  // A dip found elsewhere settles it; otherwise a search that could not be
  // made leaves the answer open.
  return check.fault == TangentFault::none ? undecided : check;
}

std::string describe_tangent_fault(const TangentCheck& check) {
  const std::string phase(phase_name(check.phase));
  switch (check.fault) {
    case TangentFault::none:
      break;
    case TangentFault::coincide:
      return "the touching points X1 and X2 coincide at " + format_fixed(check.x, COMPOSITION_DECIMALS) +
             ": the two phases are identical there";
    case TangentFault::in_spinodal:
      return phase + "'s touching point " + (check.phase == Phase::alpha ? "X1" : "X2") + " = " +
             format_fixed(check.x, COMPOSITION_DECIMALS) + " lies inside its spinodal";
    case TangentFault::above_curve:
      return "the tangent lies above " + phase + "'s curve, by " + format_fixed(check.depth, 3) +
             " J/mol near X = " + format_fixed(check.x, COMPOSITION_DECIMALS);
    case TangentFault::undecided:
      return phase + "'s curve could not be searched for a dip below the line from X = " +
             format_fixed(check.x, COMPOSITION_DECIMALS);
  }
  return {};
}

}  // namespace alloy
