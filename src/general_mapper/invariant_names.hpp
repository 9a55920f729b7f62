// The regular-solution mapper's events in the general mapper's words, so
// that every picture, summary and page names an invariant by one rule
// (three_phase_kind), whichever model it comes from.
#pragma once

#include <optional>
#include <string>

#include "regular_mapper/events.hpp"
#include "general_mapper/hull_map.hpp"
#include "model/model.hpp"

namespace alloy::hullmap {

// The kind of an event of the regular solution.  A three-phase line is named
// by three_phase_kind from its shape (whether its middle phase exists above
// the line, whether it is one of the outer two) and from which phase is the
// liquid: `liquid` (ModelParameters::liquid), none meaning two solids, so
// that alpha+beta+alpha from beta is a eutectoid, and a eutectic when beta
// is the liquid.  A critical point, a change at a pure element and a
// congruent point keep their kinds; any other change is `other`.
EventKind regular_solution_event_kind(const diagram::Event& e, std::optional<Phase> liquid);

// What a picture or the page writes beside the event: event_kind_name of
// its kind ("eutectic", "critical point", "pure A"), except that a congruent
// point is a "congruent minimum" when its field lies above it and a
// "congruent maximum" when below; "" for `other`.
std::string regular_solution_event_name(const diagram::Event& e, std::optional<Phase> liquid);

}  // namespace alloy::hullmap
