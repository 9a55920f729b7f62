// Tie-lines: the two ends of a two-phase field, and their refinement by
// Newton's method on the exact common-tangent conditions.
#pragma once

#include <string>

#include "diagram_records/composition.hpp"
#include "diagram_records/temperature_map.hpp"
#include "regular_mapper/phase_state.hpp"

namespace alloy::regular_mapper {

// A two-phase field is the records' Field (diagram_records), its phases
// numbered as phase_index gives them: alpha 0, beta 1.

// "beta+alpha" for a field with beta on the left, "alpha+alpha" for a gap.
std::string region_name(const Field& field);

// Refines the tie-line between phase p at log-odds up and phase q at uq by
// Newton's method on the exact common-tangent conditions (equal chemical
// potentials of A and of B, i.e. equal intercepts and equal slopes), in the
// log-odds of both ends.  Returns false, leaving up and uq unchanged, when the
// iteration does not converge.
bool refine_tie_line(const PhaseState& p, const PhaseState& q, double& up, double& uq, int& steps);

// The tie-line of the pair from the phase `left` at log-odds ul to the other
// phase at ur, with its slope taken at the left end; refined when Newton's
// method gave it (steps > 0).
Field make_tie_line(const PhasePair& p, Phase left, double ul, double ur, int steps);

// The tie-line of a phase's own miscibility gap (exact).
Field gap_tie_line(const PhaseState& s);

// Whether an end refined from log-odds `before` to `after` is still on the
// same branch of the phase's convex hull (outside its gap, on the same side).
bool on_hull_branch(const PhaseState& s, double before, double after);

}  // namespace alloy::regular_mapper
