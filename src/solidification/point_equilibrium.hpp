// The equilibrium of an alloy of overall composition X(B) = x at one
// temperature, read off the lower convex hull the general mapper finds: the
// stable phases with their compositions and amounts (the lever rule across a
// tie-line), the chemical potentials of both elements and their activities.
//
// Activities are relative to the stable pure element at the same
// temperature: a_A = exp((mu_A - G_A)/RT), where G_A is the lowest Gibbs
// energy of any phase that holds pure A (a solution phase's end member, or a
// compound at X = 0), and likewise for B.
//
// Nothing here prints; the results are plain records.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "diagram_records/lever_rule.hpp"
#include "general_mapper/hull_map.hpp"
#include "binary_model/binary_model.hpp"

namespace alloy::solidification {

struct PointEquilibrium {
  double temperature = 0.0;
  double x = 0.0;                   // the overall composition
  std::vector<PhaseAmount> phases;  // one, or two from left to right (lever_rule)
  double mu_a = 0.0;                // J/mol, relative to the model's reference
  double mu_b = 0.0;
  double activity_a = 0.0;          // relative to the stable pure elements at T
  double activity_b = 0.0;
  std::size_t reference_a = 0;      // the phases of the stable pure elements
  std::size_t reference_b = 0;
  std::string error;                // the mapper's, when it could not map T
};

// The lowest Gibbs energy of pure A (end = 0) or pure B (end = 1) at the
// temperature of `phases`, and the phase it belongs to (the lower number on a
// tie).
struct PureElement {
  std::size_t phase = 0;
  double gibbs = 0.0;
};
PureElement stable_pure_element(const BinaryModel& model,
                                const PhasesAtTemperature& phases, int end);

// The whole equilibrium at (t, x), 0 < x < 1, t > 0.  At the composition of a
// stable compound the chemical potentials are not fixed by the alloy alone;
// they are then NaN, as are the activities.
PointEquilibrium point_equilibrium(const BinaryModel& model, double t, double x);

}  // namespace alloy::solidification
