#include "model/regular_solution.hpp"

#include <cmath>
#include <string>

namespace alloy {
namespace {

// Both phases at one temperature: G, dG/dX and d2G/dX2 as model.hpp writes
// them, with 1 - X given separately.
class RegularSolutionPhases final : public PhasesAtTemperature {
 public:
  RegularSolutionPhases(const ModelParameters& params, double t) : rt_(GAS_CONSTANT * t) {
    for (std::size_t i = 0; i < 2; ++i) {
      const Phase phase = phase_of(i);
      ga_[i] = evaluate(reference_A(params, phase), t);
      gb_[i] = evaluate(reference_B(params, phase), t);
      l_[i] = interaction(params, phase);
    }
  }
  GibbsPoint at(std::size_t phase, double x, double y) const override {
    const double ga = ga_[phase];
    const double gb = gb_[phase];
    const double l = l_[phase];
    const double lx = std::log(x);
    const double ly = std::log(y);
    GibbsPoint g;
    g.g = y * ga + x * gb + l * y * x + rt_ * (x * lx + y * ly);
    g.dg = gb - ga + l * (y - x) + rt_ * (lx - ly);
    g.d2g = -2.0 * l + rt_ / (y * x);
    return g;
  }
  double compound_gibbs(std::size_t) const override { return 0.0; }  // no compounds

 private:
  double rt_;
  double ga_[2];
  double gb_[2];
  double l_[2];
};

}  // namespace

RegularSolutionModel::RegularSolutionModel(const ModelParameters& params) : params_(params) {
  for (std::size_t i = 0; i < 2; ++i) {
    PhaseInfo info;
    info.name = std::string(phase_name(phase_of(i)));
    info.liquid = params_.liquid == phase_of(i);
    info_.push_back(info);
  }
}

std::unique_ptr<PhasesAtTemperature> RegularSolutionModel::at_temperature(double t) const {
  return std::make_unique<RegularSolutionPhases>(params_, t);
}

}  // namespace alloy
