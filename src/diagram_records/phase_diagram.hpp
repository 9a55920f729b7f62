// A whole phase diagram, as every mapper gives it: each temperature of a
// range mapped, and every change of the assemblage between them located and
// named.
#pragma once

#include <string>
#include <vector>

#include "diagram_records/events.hpp"
#include "diagram_records/temperature_map.hpp"

namespace alloy {

struct PhaseDiagram {
  std::vector<TemperatureMap> rows;  // one per temperature of the range
  std::vector<Event> events;         // in order of temperature
  // The first temperature's error, with the temperature; the diagram is
  // then incomplete and must not be reported as a result.
  std::string error;
};

}  // namespace alloy
