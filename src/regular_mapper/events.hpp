// Changes of the assemblage between two temperatures: located by the
// records' event search and named (a gap closing, three phases on one
// tie-line, a new phase at a pure component, two fields closing at one
// composition).
#pragma once

#include <vector>

#include "diagram_records/events.hpp"
#include "regular_mapper/temperature_map.hpp"
#include "model/model.hpp"

namespace alloy::regular_mapper {

// Every change of the assemblage between two temperatures lower < upper, in
// order of temperature, appended to events.  Nothing is appended when both
// have the same assemblage.
void locate_analytic_events(const ModelParameters& params, const AnalyticMap& lower, const AnalyticMap& upper,
                            std::vector<Event>& events);

}  // namespace alloy::regular_mapper
