// The phase-diagram mapper of the two regular-solution phases: everything a
// program needs to map one temperature or a whole range.  Nothing here
// prints; the results are plain records.
//
//   temperature_range.hpp  the temperatures, and the magnitudes mapped
//   phase_diagram.hpp      map_phase_diagram: rows and events of a range
//   temperature_map.hpp    map_temperature: the fields at one temperature
//   events.hpp             what changes between two temperatures
//   tie_line.hpp           a field's tie-line and its Newton refinement
//   phase_state.hpp        one phase at one temperature, chemical potentials
//   composition.hpp        compositions in log-odds
#pragma once

#include "regular_mapper/composition.hpp"
#include "regular_mapper/events.hpp"
#include "regular_mapper/phase_diagram.hpp"
#include "regular_mapper/phase_state.hpp"
#include "regular_mapper/temperature_map.hpp"
#include "regular_mapper/temperature_range.hpp"
#include "regular_mapper/tie_line.hpp"
