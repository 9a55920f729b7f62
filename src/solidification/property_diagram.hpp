// The property diagram of one alloy (a "step" calculation): the amount and
// composition of every phase at overall composition x over a range of
// temperatures, and the temperatures where a phase appears or vanishes,
// each located by bisection to 1e-5 K.  Where three phases meet on one
// tie-line that holds x (a eutectic, a peritectic ...) the amounts jump;
// elsewhere they change continuously.
//
// Nothing here prints; the results are plain records.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "diagram_records/temperature_range.hpp"
#include "general_mapper/hull_map.hpp"
#include "binary_model/binary_model.hpp"

namespace alloy::solidification {

// How closely a change at one alloy is located by bisection, in K: as the
// mapper locates its events.
inline constexpr double CHANGE_WIDTH = 1e-5;

struct PropertyRow {
  double temperature = 0.0;
  // Indexed by phase: the amount (0 where absent) and X(B) (NaN where
  // absent).
  std::vector<double> amount;
  std::vector<double> composition;
};

// A change of the phases present at x between two temperatures.
struct PhaseChange {
  double temperature = 0.0;
  std::vector<std::size_t> below;  // the phases present just below and just above
  std::vector<std::size_t> above;
  // The three-phase equilibrium of the diagram at this temperature whose
  // tie-line holds x, when there is one: there the amounts jump.
  bool invariant = false;
  EventKind kind = EventKind::other;
  // The amounts just below and just above (within 1e-5 K), by phase.
  std::vector<double> amount_below;
  std::vector<double> amount_above;
};

struct PropertyDiagram {
  double x = 0.0;
  std::vector<PropertyRow> rows;     // one per temperature of the range
  std::vector<PhaseChange> changes;  // in order of temperature
  std::string error;                 // the mapper's, with its temperature
};

// The rows with both sides of every change put in at its temperature, in
// order of temperature: the curves of the amounts with their jumps upright.
std::vector<PropertyRow> rows_with_changes(const PropertyDiagram& step);

PropertyDiagram property_diagram(const BinaryModel& model, double x,
                                 const TemperatureRange& range, unsigned threads = 1);

}  // namespace alloy::solidification
