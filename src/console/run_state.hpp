// Everything that passes between the parts of one run.  Every field is zero
// when a run starts; a parameter that its source does not set stays zero.
#pragma once

#include <cstdint>

#include "calc/equilibrium_line.hpp"
#include "model/model.hpp"
#include "solver/common_tangent.hpp"

namespace alloy {

struct RunState {
  std::int32_t source_mode = 0;  // first menu: 1 sample, 2 direct input, 3 file input
  std::int32_t calc_mode = 0;    // secondary menu: 1 single temperature, 2 sweep
  double temperature = 0.0;      // K: the typed temperature, or the sweep's current one
  ModelParameters parameters;
  double initial_temperature = 0.0;    // K, the sweep's range as typed
  double final_temperature = 0.0;      // K
  double temperature_increment = 0.0;  // K
  TangentSolution solution;            // the last solver result
  EquilibriumLine equilibrium_line;    // the last solved line
};

}  // namespace alloy
