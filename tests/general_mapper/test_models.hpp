// Models for testing the general mapper: Redlich-Kister solutions with
// compounds whose parameters are linear in temperature.  (The regular
// solution is model/regular_solution.hpp's.)
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "binary_model/binary_model.hpp"
#include "general_mapper/hull_map.hpp"

namespace alloy::general_mapper::testing {

// The diagram of a model from `from` to `to` by `step`, mapped by two
// threads; the range and the map are expected to succeed.
inline PhaseDiagram mapped_diagram(const BinaryModel& model, double from, double to, double step) {
  TemperatureRange range;
  EXPECT_EQ(make_temperature_range(from, to, step, range), RangeFault::none);
  PhaseDiagram d = map_phase_diagram(model, range, 2);
  EXPECT_EQ(d.error, "");
  return d;
}

struct Linear {
  double a = 0.0;
  double b = 0.0;
  double at(double t) const { return a + b * t; }
};

struct SolutionSpec {
  std::string name;
  Linear ga;               // pure A
  Linear gb;               // pure B
  std::vector<Linear> l;   // L_0, L_1, ... of x_A x_B sum L_n (x_A - x_B)^n
  bool liquid = false;
};

struct CompoundSpec {
  std::string name;
  double x = 0.5;
  Linear g;
};

// G = x_A GA + x_B GB + RT(x ln x + ...) + x_A x_B sum L_n (x_A - x_B)^n, in
// any order of phases: solutions and compounds as listed, solutions first.
class PolynomialModel final : public BinaryModel {
 public:
  PolynomialModel(std::vector<SolutionSpec> solutions, std::vector<CompoundSpec> compounds,
                  double gas_constant = 8.31451)
      : solutions_(std::move(solutions)), compounds_(std::move(compounds)), r_(gas_constant) {
    for (const SolutionSpec& s : solutions_) info_.push_back({s.name, false, 0.0, s.liquid});
    for (const CompoundSpec& c : compounds_) info_.push_back({c.name, true, c.x, false});
  }

  const std::vector<PhaseInfo>& phases() const override { return info_; }
  double gas_constant() const override { return r_; }

  class At final : public PhasesAtTemperature {
   public:
    At(const PolynomialModel& m, double t) : m_(m), t_(t), rt_(m.r_ * t) {}
    GibbsPoint at(std::size_t phase, double x, double y) const override {
      const SolutionSpec& s = m_.solutions_[phase];
      const double ga = s.ga.at(t_);
      const double gb = s.gb.at(t_);
      const double lx = std::log(x);
      const double ly = std::log(y);
      // E = x y P(d), d = y - x, P = sum L_n d^n; dd/dx = -2.
      const double d = y - x;
      double p = 0.0, dp = 0.0, d2p = 0.0;
      for (std::size_t n = s.l.size(); n-- > 0;) {
        d2p = d2p * d + 2.0 * dp;
        dp = dp * d + p;
        p = p * d + s.l[n].at(t_);
      }
      const double xy = x * y;
      const double e = xy * p;
      const double de = (y - x) * p + xy * (-2.0 * dp);
      const double d2e = -2.0 * p + 2.0 * (y - x) * (-2.0 * dp) + xy * (4.0 * d2p);
      GibbsPoint g;
      g.g = y * ga + x * gb + rt_ * (x * lx + y * ly) + e;
      g.dg = gb - ga + rt_ * (lx - ly) + de;
      g.d2g = rt_ / xy + d2e;
      return g;
    }
    double compound_gibbs(std::size_t phase) const override {
      return m_.compounds_[phase - m_.solutions_.size()].g.at(t_);
    }

   private:
    const PolynomialModel& m_;
    double t_;
    double rt_;
  };

  std::unique_ptr<PhasesAtTemperature> at_temperature(double t) const override {
    return std::make_unique<At>(*this, t);
  }

 private:
  std::vector<SolutionSpec> solutions_;
  std::vector<CompoundSpec> compounds_;
  std::vector<PhaseInfo> info_;
  double r_;
};

}  // namespace alloy::general_mapper::testing
