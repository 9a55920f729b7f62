// The phases of an alloy at one mapped temperature, by the lever rule.
#pragma once

#include <cstddef>
#include <vector>

#include "diagram_records/temperature_map.hpp"

namespace alloy {

struct PhaseAmount {
  std::size_t phase = 0;
  double x = 0.0;       // X(B) of the phase
  double amount = 1.0;  // moles of atoms of the phase per mole of the alloy
};

// The phases at overall composition x of an already mapped temperature: one
// phase in a single-phase region, two (left, right) in a two-phase field,
// with their amounts by the lever rule.  A composition on a tie-line's end
// counts as inside the field (the other phase then has amount 0).
std::vector<PhaseAmount> lever_rule(const TemperatureMap& map, double x);

// The index of the field of `map` holding x (ends included), or
// map.fields.size() when x lies in a single-phase region.
std::size_t field_holding(const TemperatureMap& map, double x);

}  // namespace alloy
