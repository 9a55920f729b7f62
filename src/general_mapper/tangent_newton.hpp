// Internal to the mapper: a tie-line refined by Newton's method on the
// tangent conditions, between two solution phases or a solution phase and a
// compound.
#pragma once

#include <cstddef>

#include "general_mapper/knot.hpp"

namespace alloy::general_mapper::detail {

// Newton's method on the two tangent conditions between two solution
// members: equal chemical potentials of A (G - X G') and of B (G + (1-X) G').
// With k = X(1-X) G'', d mu_A/du = -X k and d mu_B/du = (1-X) k, so the step
// has a closed form.  Converged when both ends moved by less than 1e-12 in X
// and either by less than 1e-10 in log-odds or by no less than half the step
// before: the rounding of the energies then sets the step (in a field a few
// 1e-9 wide next to a pure element, about 1e-7 in log-odds, 1e-16 in X),
// and only where both conditions then hold to 1e-10 of the energies.
bool refine_pair(const PhasesAtTemperature& set, std::size_t pa, std::size_t pb, Knot& ka,
                 Knot& kb, int& steps);

// The same between a solution member (knot s) and a compound (point c): the
// solution's tangent passes through the compound's point.
bool refine_to_compound(const PhasesAtTemperature& set, std::size_t phase, Knot& s, const Knot& c,
                        int& steps);

}  // namespace alloy::general_mapper::detail
