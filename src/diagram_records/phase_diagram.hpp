// A whole phase diagram, as every mapper gives it: each temperature of a
// range mapped, and every change of the assemblage between them located and
// named.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "diagram_records/events.hpp"
#include "diagram_records/temperature_map.hpp"

namespace alloy {

// An order-disorder transition of a phase with an ordered and a disordered
// state (PhaseInfo::disordered) over the mapped temperatures, seen from the
// row at `from` up to the row at `last_row`.
//  - Second order: a line inside the phase's regions where the ordered
//    state becomes the disordered one.  Where it closes (`closes`), `top` is
//    its highest point, refined between the rows at the one composition
//    where the ordered stretch shrank to a point; otherwise `top` is
//    `last_row` and the compositions the line's points there.
//  - First order: the phase's own two-phase field between its ordered and
//    disordered states, its ends at `last_row` in `compositions` (ordered
//    end first).  Where the field ends at an event between `last_row` and
//    the next row, which has no such field (`closes`), `top` is the event's
//    temperature; otherwise `last_row`.
struct OrderTransition {
  std::size_t phase = 0;
  bool second_order = false;
  bool closes = false;
  double from = 0.0;
  double last_row = 0.0;
  double top = 0.0;
  std::vector<double> compositions;
};

struct PhaseDiagram {
  std::vector<TemperatureMap> rows;  // one per temperature of the range
  std::vector<Event> events;         // in order of temperature
  std::vector<OrderTransition> order_transitions;  // in order of `top`
  // The first temperature's error, with the temperature; the diagram is
  // then incomplete and must not be reported as a result.
  std::string error;
};

}  // namespace alloy
