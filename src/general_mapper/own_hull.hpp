// Internal to the mapper: a solution phase's own convex hull, and with it
// its own miscibility gaps.
#pragma once

#include "general_mapper/members.hpp"

namespace alloy::general_mapper::detail {

// A phase's own convex hull: the envelope of its convex pieces alone.  Points
// of contact of two pieces never meet (their ranges of X are apart), so every
// difference of their intercepts is monotone over the whole slope axis and no
// cut is needed; each crossing is searched for from the middle of the slopes
// both pieces span.
void own_hull(const PhasesAtTemperature& set, Member& m, double far_lo, double far_hi, double rt);

}  // namespace alloy::general_mapper::detail
