// The regular-solution parameter set as a binary model: two solution phases,
// alpha and beta (numbered 0 and 1, as phase_index gives them), with the
// console program's gas constant.  The general mapper maps it like any
// other model; the analytic mapper (src/regular_mapper) is its fast path.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "binary_model/binary_model.hpp"
#include "model/model.hpp"

namespace alloy {

// The number of a phase in the model, and the phase of a number.
inline std::size_t phase_index(Phase phase) { return phase == Phase::alpha ? 0 : 1; }
inline Phase phase_of(std::size_t index) { return index == 0 ? Phase::alpha : Phase::beta; }

// "alpha" or "beta" by the phase's number.
inline std::string_view phase_name(std::size_t index) { return phase_name(phase_of(index)); }

class RegularSolutionModel final : public BinaryModel {
 public:
  explicit RegularSolutionModel(const ModelParameters& params);

  const std::vector<PhaseInfo>& phases() const override { return info_; }
  double gas_constant() const override { return GAS_CONSTANT; }
  std::unique_ptr<PhasesAtTemperature> at_temperature(double t) const override;

  const ModelParameters& parameters() const { return params_; }

 private:
  ModelParameters params_;
  std::vector<PhaseInfo> info_;
};

}  // namespace alloy
