// Models for testing the general mapper: the console program's two
// regular-solution phases, and Redlich-Kister solutions with compounds whose
// parameters are linear in temperature.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "general_mapper/phases.hpp"
#include "model/model.hpp"

namespace alloy::hullmap::testing {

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

// The console program's parameter set as two Redlich-Kister phases, alpha and
// beta, with its gas constant and its liquid.
inline PolynomialModel regular_solution_model(const ModelParameters& p) {
  auto phase = [&](const char* name, Phase which, double l, const LinearG& a, const LinearG& b) {
    return SolutionSpec{name, {a.g0, a.g1}, {b.g0, b.g1}, {{l, 0.0}}, p.liquid == which};
  };
  return PolynomialModel({phase("alpha", Phase::alpha, p.L_alpha, p.G_alpha_A, p.G_alpha_B),
                          phase("beta", Phase::beta, p.L_beta, p.G_beta_A, p.G_beta_B)},
                         {}, GAS_CONSTANT);
}

}  // namespace alloy::hullmap::testing
