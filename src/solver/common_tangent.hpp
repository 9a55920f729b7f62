// Newton-Raphson solution of the alpha/beta common tangent at one temperature.
//
// Unknowns: X1 (mole fraction of B in alpha) and X2 (in beta).  Residuals, in J/mol:
//   F0 = G'a(X1) - G'b(X2)                          (equal slopes)
//   F1 = ((Gb(X2) - Ga(X1)) - X2*G'b(X2)) + X1*G'a(X1)  (equal intercepts at X = 0)
// Jacobian d(F0, F1)/d(X1, X2), by rows: [G''a, -G''b], [X1*G''a, -X2*G''b].
//
// Every call starts from X1 = 0.243, X2 = 0.886.  A composition that a step
// throws out of (0, 1), or to NaN, is redrawn as (r mod 99999 + 1)/100000 with
// r the next draw of the restart generator, X1 first.  The result reports the
// pass whose residual test succeeded plus one; MAX_SOLVER_STEPS or more means
// no solution.
#pragma once

#include <cmath>
#include <cstdint>

#include "model/model.hpp"
#include "solver/matrix.hpp"
#include "solver/restart_random.hpp"

namespace alloy {

inline constexpr int MAX_SOLVER_STEPS = 10000;
inline constexpr double RESIDUAL_TOLERANCE = 1e-7;  // J/mol
inline constexpr double START_X1 = 0.243;
inline constexpr double START_X2 = 0.886;

struct TangentSolution {
  double x1 = 0.0;  // alpha touching point, mole fraction of B
  double x2 = 0.0;  // beta touching point
  std::int32_t step_count = 0;
};

inline bool is_solved(const TangentSolution& s) { return s.step_count < MAX_SOLVER_STEPS; }

// One pass at (x1, x2): the six model values, the residual test, and when it
// fails the Newton step (which may leave (0, 1)).  Returns true when both
// residuals are strictly below the tolerance; a NaN residual fails.
inline bool newton_pass(const ModelParameters& p, double t, double& x1, double& x2) {
  const double ga = gibbs_energy(p, Phase::alpha, x1, t);
  const double dga = gibbs_slope(p, Phase::alpha, x1, t);
  const double d2ga = gibbs_curvature(p, Phase::alpha, x1, t);
  const double gb = gibbs_energy(p, Phase::beta, x2, t);
  const double dgb = gibbs_slope(p, Phase::beta, x2, t);
  const double d2gb = gibbs_curvature(p, Phase::beta, x2, t);

  const double f0 = dga - dgb;
  const double f1 = ((gb - ga) - x2 * dgb) + x1 * dga;
  if (std::fabs(f0) < RESIDUAL_TOLERANCE && std::fabs(f1) < RESIDUAL_TOLERANCE) return true;

  Matrix2 jacobian = {{{d2ga, -d2gb}, {x1 * d2ga, -x2 * d2gb}}};
  Matrix2 k;
  invert_matrix(jacobian, k);
  const double next_x1 = x1 - (k[0][0] * f0 + k[0][1] * f1);
  const double next_x2 = x2 - (k[1][0] * f0 + k[1][1] * f1);
  x1 = next_x1;
  x2 = next_x2;
  return false;
}

// A composition for a restart: (r mod 99999 + 1) / 100000.
inline double redrawn_composition(RestartRandom& random) {
  return (static_cast<double>(random.draw() % 99999) + 1.0) / 100000.0;
}

inline bool inside_unit_interval(double x) { return x > 0.0 && x < 1.0; }

TangentSolution solve_common_tangent(const ModelParameters& p, double t, RestartRandom& random);

// With the process's own restart generator.
inline TangentSolution solve_common_tangent(const ModelParameters& p, double t) {
  return solve_common_tangent(p, t, process_restart_random());
}

}  // namespace alloy
