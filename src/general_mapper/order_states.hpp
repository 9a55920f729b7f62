// The ordered stretches of a temperature's map (TemperatureMap::ordered).
#pragma once

#include <string>

#include "binary_model/binary_model.hpp"
#include "diagram_records/phase_diagram.hpp"
#include "diagram_records/temperature_map.hpp"

namespace alloy::general_mapper::detail {

// Fills map.ordered for every phase with an ordered and a disordered state
// (PhaseInfo::disordered) from the phases at the map's temperature: each of
// its regions sampled and every change of state bisected to adjacent
// doubles.  Nothing for a map with an error, or without such a phase.
void find_ordered(const BinaryModel& model, const PhasesAtTemperature& set, TemperatureMap& map);

// The order-disorder transitions of a mapped diagram (OrderTransition),
// from its rows' ordered stretches; the top of a closing second-order line
// bisected in temperature to EVENT_BRACKET at its composition.  False with
// the error of a temperature the model cannot map.
bool find_order_transitions(const BinaryModel& model, PhaseDiagram& diagram, std::string& error);

}  // namespace alloy::general_mapper::detail
