// Regular-solution model of the two solid-solution phases, alpha and beta, of
// a binary A-B system.
//
// Compositions X are mole fractions of B (0 < X < 1), temperatures T in K,
// energies in J/mol.  For a phase with interaction parameter L and reference
// energies GA(T) = g0 + g1*T of pure A and GB(T) of pure B:
//
//   G      = (1 - X)*GA + X*GB + L*(1 - X)*X + R*T*(X*ln X + (1 - X)*ln(1 - X))
//   dG/dX  = GB - GA + L*(1 - 2X) + R*T*ln(X/(1 - X))
//   d2G/dX2 = -2*L + R*T/((1 - X)*X)
//
// Each formula is evaluated left to right in the order written above, so that
// results are reproducible to the last bit.  The functions do not check X.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <string_view>

namespace alloy {

// R in J/(mol K), to four decimals exactly as the program has always used it.
inline constexpr double GAS_CONSTANT = 8.3145;

// A reference Gibbs energy linear in temperature: g0 + g1*T.
// g0 in J/mol, g1 in J/(mol K), signed (10000 - 12.5T is g0 = 10000, g1 = -12.5).
struct LinearG {
  double g0 = 0.0;
  double g1 = 0.0;
};

inline double evaluate(const LinearG& g, double temperature) { return g.g0 + g.g1 * temperature; }

enum class Phase { alpha, beta };

// The parameter set of one run, in the order the dialogue and the parameter
// file give them.
struct ModelParameters {
  double L_alpha = 0.0;  // interaction parameter of alpha, J/mol
  double L_beta = 0.0;   // interaction parameter of beta, J/mol
  LinearG G_alpha_A;     // pure A in the structure of alpha
  LinearG G_alpha_B;     // pure B in the structure of alpha
  LinearG G_beta_A;      // pure A in the structure of beta
  LinearG G_beta_B;      // pure B in the structure of beta
  // The phase that is a liquid, if either is.  It changes no energy, only
  // the names of the invariants: with a liquid, one phase splitting into
  // two on cooling is a eutectic (a monotectic, a metatectic); with none,
  // both are solids and it is a eutectoid (a monotectoid).  Not one of the
  // ten numbers: no parameter file or dialogue gives it.
  std::optional<Phase> liquid;
};

inline constexpr int PARAMETER_COUNT = 10;

// Names of the ten numbers in input order, for messages.
inline constexpr std::array<std::string_view, PARAMETER_COUNT> PARAMETER_NAMES = {
    "L_alpha",           "L_beta",           "g0 of G_alpha_A", "g1 of G_alpha_A",
    "g0 of G_alpha_B",   "g1 of G_alpha_B",  "g0 of G_beta_A",  "g1 of G_beta_A",
    "g0 of G_beta_B",    "g1 of G_beta_B"};

// The ten numbers of a parameter set as slots in input order.
inline std::array<double*, PARAMETER_COUNT> parameter_slots(ModelParameters& p) {
  return {&p.L_alpha,    &p.L_beta,     &p.G_alpha_A.g0, &p.G_alpha_A.g1, &p.G_alpha_B.g0,
          &p.G_alpha_B.g1, &p.G_beta_A.g0, &p.G_beta_A.g1,  &p.G_beta_B.g0,  &p.G_beta_B.g1};
}

// The built-in sample set: L_alpha 900, L_beta 1500, both alpha references 0,
// beta references 10000 - 12.5T (A) and 15000 - 10T (B).
inline constexpr ModelParameters sample_parameters() {
  ModelParameters p;
  p.L_alpha = 900.0;
  p.L_beta = 1500.0;
  p.G_alpha_A = {0.0, 0.0};
  p.G_alpha_B = {0.0, 0.0};
  p.G_beta_A = {10000.0, -12.5};
  p.G_beta_B = {15000.0, -10.0};
  return p;
}

inline std::string_view phase_name(Phase phase) { return phase == Phase::alpha ? "alpha" : "beta"; }

inline double interaction(const ModelParameters& p, Phase phase) {
  return phase == Phase::alpha ? p.L_alpha : p.L_beta;
}
inline const LinearG& reference_A(const ModelParameters& p, Phase phase) {
  return phase == Phase::alpha ? p.G_alpha_A : p.G_beta_A;
}
inline const LinearG& reference_B(const ModelParameters& p, Phase phase) {
  return phase == Phase::alpha ? p.G_alpha_B : p.G_beta_B;
}

// Molar Gibbs energy G(X, T) of the phase, J/mol.
inline double gibbs_energy(const ModelParameters& p, Phase phase, double x, double t) {
  const double ga = evaluate(reference_A(p, phase), t);
  const double gb = evaluate(reference_B(p, phase), t);
  const double l = interaction(p, phase);
  return (1.0 - x) * ga + x * gb + l * (1.0 - x) * x +
         GAS_CONSTANT * t * (x * std::log(x) + (1.0 - x) * std::log(1.0 - x));
}

// dG/dX at fixed T, J/mol.
inline double gibbs_slope(const ModelParameters& p, Phase phase, double x, double t) {
  const double ga = evaluate(reference_A(p, phase), t);
  const double gb = evaluate(reference_B(p, phase), t);
  const double l = interaction(p, phase);
  return gb - ga + l * (1.0 - 2.0 * x) + GAS_CONSTANT * t * std::log(x / (1.0 - x));
}

// d2G/dX2 at fixed T, J/mol.
inline double gibbs_curvature(const ModelParameters& p, Phase phase, double x, double t) {
  const double l = interaction(p, phase);
  return -2.0 * l + GAS_CONSTANT * t / ((1.0 - x) * x);
}

}  // namespace alloy
