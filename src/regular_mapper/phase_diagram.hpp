// A whole phase diagram: every temperature of a range mapped, and every
// change of the assemblage between them located and named.
#pragma once

#include <vector>

#include "regular_mapper/events.hpp"
#include "regular_mapper/temperature_map.hpp"
#include "regular_mapper/temperature_range.hpp"
#include "model/model.hpp"

namespace alloy::diagram {

struct PhaseDiagram {
  std::vector<TemperatureMap> rows;  // one per temperature of the range
  std::vector<Event> events;         // in order of temperature
};

// Maps every temperature of the range, then locates each change of the
// assemblage between neighbouring temperatures by bisection and says what it
// is.  threads > 1 shares the temperatures out where the library is built
// with threads; the result does not depend on it.
PhaseDiagram map_phase_diagram(const ModelParameters& params, const TemperatureRange& range,
                               unsigned threads = 1);

}  // namespace alloy::diagram
