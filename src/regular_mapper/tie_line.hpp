// Tie-lines: the two ends of a two-phase field, and their refinement by
// Newton's method on the exact common-tangent conditions.
#pragma once

#include <string>

#include "regular_mapper/composition.hpp"
#include "regular_mapper/phase_state.hpp"

namespace alloy::diagram {

// A two-phase field: the tie-line from the left phase at X_left to the right
// phase at X_right (X_left < X_right).  The phases are equal for a gap.
struct TieLine {
  Phase left_phase = Phase::alpha;
  Phase right_phase = Phase::beta;
  Composition left;
  Composition right;
  double slope = 0.0;    // of the common tangent, J/mol
  int newton_steps = 0;  // of the final refinement on both conditions
};

// "beta+alpha" for a field with beta on the left, "alpha+alpha" for a gap.
std::string region_name(const TieLine& field);

// Refines the tie-line between phase p at log-odds up and phase q at uq by
// Newton's method on the exact common-tangent conditions (equal chemical
// potentials of A and of B, i.e. equal intercepts and equal slopes), in the
// log-odds of both ends.  Returns false, leaving up and uq unchanged, when the
// iteration does not converge.
bool refine_tie_line(const PhaseState& p, const PhaseState& q, double& up, double& uq, int& steps);

// The tie-line of the pair from the phase `left` at log-odds ul to the other
// phase at ur, with its slope taken at the left end.
TieLine make_tie_line(const PhasePair& p, Phase left, double ul, double ur, int steps);

// The tie-line of a phase's own miscibility gap.
TieLine gap_tie_line(const PhaseState& s);

// Whether an end refined from log-odds `before` to `after` is still on the
// same branch of the phase's convex hull (outside its gap, on the same side).
bool on_hull_branch(const PhaseState& s, double before, double after);

}  // namespace alloy::diagram
