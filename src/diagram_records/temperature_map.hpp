// The phase diagram at one temperature, as every mapper gives it: the
// two-phase fields of the lower convex hull from X = 0 to X = 1, and the
// single-phase regions between them.  Phases are numbered as in the model.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "diagram_records/composition.hpp"

namespace alloy {

// A two-phase field at one temperature: the common tangent from the left
// phase at X_left to the right phase at X_right (X_left < X_right).  The
// phases are equal for a miscibility gap.
struct Field {
  std::size_t left_phase = 0;
  std::size_t right_phase = 0;
  Composition left;
  Composition right;
  double g_left = 0.0;   // G of each phase at its end, J/mol
  double g_right = 0.0;
  double slope = 0.0;    // of the common tangent, J/mol
  double mu_A = 0.0;     // the tangent at X = 0 and at X = 1: the chemical
  double mu_B = 0.0;     // potentials of A and of B, J/mol
  int newton_steps = 0;  // of the final refinement on the tangent conditions
  // True when Newton's method on the tangent conditions converged (or the
  // field is exact: two compounds, a regular solution's own gap); false when
  // the tie-line comes from the slope's bracket alone, to full precision.
  bool refined = false;
};

struct TemperatureMap {
  double temperature = 0.0;
  std::vector<Field> fields;     // left to right in composition
  std::size_t single_phase = 0;  // the stable phase when there are no fields
  // Where a phase's curve is concave (between its spinodal points): inside a
  // miscibility gap of its own, stable or not.  By phase, then by X.
  struct Spinodal {
    std::size_t phase = 0;
    double left = 0.0;
    double right = 0.0;
  };
  std::vector<Spinodal> spinodals;
  // Where a phase with an ordered and a disordered state
  // (PhaseInfo::disordered) is stable and ordered: stretches of its
  // single-phase regions, by X.  A stretch ends at its region's end where
  // the phase is ordered there (the field beyond holds the ordered state),
  // and inside the region where the phase disorders continuously, on a
  // second-order line.
  struct Ordered {
    std::size_t phase = 0;
    double left = 0.0;
    double right = 0.0;
  };
  std::vector<Ordered> ordered;
  // Set when the model gives a non-finite energy where the mapper needs one
  // (the map is then empty): "PHASE: no finite Gibbs energy at X(B) = ...".
  std::string error;
};

// The phases of the single-phase regions from X = 0 to X = 1; the fields lie
// between consecutive entries.  Two temperatures with equal lists have the
// same assemblage.
std::vector<std::size_t> assemblage(const TemperatureMap& map);

// The left and right ends of single-phase region i of a map (assemblage
// order): 0 or 1 at the pure elements, the fields' ends between.
std::pair<Composition, Composition> region_ends(const TemperatureMap& map, std::size_t i);

// Whether the phase is ordered at x (within one of its ordered stretches).
bool ordered_at(const TemperatureMap& map, std::size_t phase, double x);

// Whether field i is a phase's own first-order order-disorder field: one
// phase at both ends, ordered at one and disordered at the other.
bool order_disorder_field(const TemperatureMap& map, std::size_t i);

// The compositions where a phase disorders continuously inside its
// single-phase region (a second-order line crosses the temperature), by X.
std::vector<double> second_order_points(const TemperatureMap& map, std::size_t phase);

}  // namespace alloy
