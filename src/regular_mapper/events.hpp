// Changes of the assemblage between two temperatures: located by bisection
// and named (a gap closing, three phases on one tie-line, a new phase at a
// pure component, two fields closing at one composition).
#pragma once

#include <vector>

#include "regular_mapper/temperature_map.hpp"
#include "model/model.hpp"

namespace alloy::diagram {

enum class EventKind {
  critical_point,  // a gap closes: phases {phi}, compositions {X}
  three_phase,     // three phases on one tie-line: phases and compositions left to right
  pure_A,          // the stable phase of pure A changes: phases {below, above}
  pure_B,          // likewise for pure B
  congruent,       // an alpha+beta field closes at one composition: phases {alpha, beta}
  other            // any other change of the assemblage
};

struct Event {
  EventKind kind = EventKind::other;
  double temperature = 0.0;
  std::vector<Phase> phases;
  std::vector<double> compositions;
  std::vector<Phase> below;  // assemblage just below and just above
  std::vector<Phase> above;
};

// Every change of the assemblage between two temperatures lower < upper, in
// order of temperature, appended to events.  Nothing is appended when both
// have the same assemblage.
void locate_events(const ModelParameters& params, const TemperatureMap& lower,
                   const TemperatureMap& upper, std::vector<Event>& events);

}  // namespace alloy::diagram
