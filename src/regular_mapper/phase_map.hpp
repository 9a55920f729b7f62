// The analytic phase-diagram mapper of the two regular-solution phases:
// everything a program needs to map one temperature or a whole range, as the
// records of diagram_records.  Nothing here prints.
//
//   phase_diagram.hpp      analytic_phase_diagram: rows and events of a range
//   temperature_map.hpp    analytic_temperature_map: the fields at one temperature
//   parameter_range.hpp    the magnitudes of the parameters mapped
//   events.hpp             what changes between two temperatures
//   tie_line.hpp           a field's tie-line and its Newton refinement
//   phase_state.hpp        one phase at one temperature, chemical potentials
#pragma once

#include "diagram_records/composition.hpp"
#include "diagram_records/phase_diagram.hpp"
#include "diagram_records/temperature_range.hpp"
#include "regular_mapper/events.hpp"
#include "regular_mapper/parameter_range.hpp"
#include "regular_mapper/phase_diagram.hpp"
#include "regular_mapper/phase_state.hpp"
#include "regular_mapper/temperature_map.hpp"
#include "regular_mapper/tie_line.hpp"
