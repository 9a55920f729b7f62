#include "general_mapper/calphad_model.hpp"

#include <cctype>
#include <memory>
#include <tuple>

namespace alloy::general_mapper {
namespace {

class CalphadPhases final : public PhasesAtTemperature {
 public:
  CalphadPhases(const calphad::BinarySystem& system, double t) {
    phases_.reserve(system.phases.size());
    for (const calphad::BinaryPhase& p : system.phases) phases_.push_back(p.at_temperature(t));
  }
  GibbsPoint at(std::size_t phase, double x, double y) const override {
    const calphad::GibbsPoint p = phases_[phase].at(x, y);
    return {p.g, p.dg, p.d2g};
  }
  double compound_gibbs(std::size_t phase) const override {
    return phases_[phase].compound_gibbs();
  }
  std::vector<double> knots(std::size_t phase) const override { return phases_[phase].knots(); }
  bool ordered(std::size_t phase, double x, double y) const override { return phases_[phase].ordered(x, y); }

 private:
  std::vector<calphad::PhaseAtTemperature> phases_;
};

}  // namespace

bool liquid_name(const std::string& name) {
  std::string upper;
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.rfind("LIQ", 0) == 0;
}

CalphadModel::CalphadModel(calphad::BinarySystem system) : system_(std::move(system)) {
  for (const calphad::BinaryPhase& p : system_.phases) {
    PhaseInfo info;
    info.name = p.name();
    info.compound = p.is_compound();
    info.compound_x = info.compound ? p.compound_x() : 0.0;
    info.liquid = liquid_name(info.name);
    info.disordered = p.disordered_name();
    if (!info.compound) std::tie(info.x_low, info.x_high) = p.composition_range();
    info_.push_back(std::move(info));
  }
}

std::unique_ptr<PhasesAtTemperature> CalphadModel::at_temperature(double t) const {
  return std::make_unique<CalphadPhases>(system_, t);
}

bool CalphadModel::covers(double from, double to, std::string& error) const {
  for (const calphad::BinaryPhase& p : system_.phases) {
    if (!p.covers(from, error) || !p.covers(to, error)) return false;
    // Every parameter's temperatures form one interval, so both ends cover
    // all between.
  }
  return true;
}

}  // namespace alloy::general_mapper
