// A binary system read from a thermodynamic database, as the general mapper
// sees it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "calphad/binary_system.hpp"
#include "binary_model/binary_model.hpp"

namespace alloy::general_mapper {

class CalphadModel final : public BinaryModel {
 public:
  explicit CalphadModel(calphad::BinarySystem system);

  const std::vector<PhaseInfo>& phases() const override { return info_; }
  double gas_constant() const override { return calphad::GAS_CONSTANT; }
  std::unique_ptr<PhasesAtTemperature> at_temperature(double t) const override;

  const calphad::BinarySystem& system() const { return system_; }

  // Whether every phase is defined at every temperature from `from` to `to`.
  // Otherwise false with the model's own line for the first phase and end
  // that fall outside, e.g. "function GHSERPB is defined from 298.15 K to
  // 2100 K, not at 2500 K".
  bool covers(double from, double to, std::string& error) const;

 private:
  calphad::BinarySystem system_;
  std::vector<PhaseInfo> info_;
};

// Whether a database's phase name is a liquid's, for naming invariants: the
// databases call it LIQUID (or a name starting so).
bool liquid_name(const std::string& name);

}  // namespace alloy::general_mapper
