#include "solver/common_tangent.hpp"

namespace alloy {

TangentSolution solve_common_tangent(const ModelParameters& parameters, double t, RestartRandom& random) {
  // A copy that the calls of a pass (log, the restarts) cannot be seen to
  // change, so that the compiler computes what depends on T alone once, not
  // in every pass: the same operations on the same values.
  const ModelParameters p = parameters;
  double x1 = START_X1;
  double x2 = START_X2;
  for (int pass = 0; pass < MAX_SOLVER_STEPS; ++pass) {
    if (newton_pass(p, t, x1, x2)) return {x1, x2, pass + 1};
    if (!inside_unit_interval(x1)) x1 = redrawn_composition(random);
    if (!inside_unit_interval(x2)) x2 = redrawn_composition(random);
  }
  return {x1, x2, MAX_SOLVER_STEPS + 1};
}

}  // namespace alloy
