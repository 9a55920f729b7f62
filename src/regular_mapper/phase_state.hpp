// One phase at one temperature, evaluated once, and the functions of its
// curve the mapper needs, all at compositions held in log-odds.
//
// For a phase with interaction parameter L and reference energies GA, GB of
// the pure components, at composition X (1 - X = Y):
//   dG/dX = GB - GA + L*(Y - X) + RT*ln(X/Y)
//   mu_A  = GA + L*X^2 + RT*ln Y     (the intercept of the tangent at X)
//   mu_B  = GB + L*Y^2 + RT*ln X
// A phase has a miscibility gap when L > 2RT.  Its curve minus a straight
// line is symmetric about X = 1/2, so the gap's edges are at log-odds -u and
// +u with u = L*tanh(u/2)/RT, and its tie-line has the slope GB - GA.
#pragma once

#include "diagram_records/composition.hpp"
#include "model/model.hpp"
#include "model/regular_solution.hpp"

namespace alloy::regular_mapper {

struct PhaseState {
  Phase phase = Phase::alpha;
  double rt = 0.0;       // R*T
  double ga = 0.0;       // reference energy of pure A
  double gb = 0.0;       // reference energy of pure B
  double l = 0.0;        // interaction parameter
  bool has_gap = false;  // L > 2RT: a miscibility gap
  double gap_u = 0.0;    // the gap's edges are at log-odds -gap_u and +gap_u
};

// Requires T > 0.
PhaseState phase_state(const ModelParameters& params, Phase phase, double temperature);

// The positive root w of tanh(w) = r*w for 0 < r < 1, by Newton's method.
// The edges of a gap with 2RT/L = r are at log-odds -2w and +2w.
double gap_half_log_odds(double r, double one_minus_r);

// dG/dX at composition c.
double slope(const PhaseState& s, const Composition& c);

enum class Component { A, B };

// The chemical potential of the component at composition c.
double potential(const PhaseState& s, const Composition& c, Component k);

// G at composition c.
double gibbs(const PhaseState& s, const Composition& c);

// mu(q at cq) - mu(p at cp) of the component, for two phases at one
// temperature.  Like terms are taken apart first (the reference energies,
// the excess terms, the logarithms), so that two nearly equal potentials
// give their difference without cancellation.
double potential_difference(const PhaseState& p, const Composition& cp, const PhaseState& q,
                            const Composition& cq, Component k);

// h(u) = dG/dX - (GB - GA) = RT*u - L*tanh(u/2) and dh/du = RT - 2L*X(1-X),
// which is X(1-X) times the curvature: positive outside the spinodal.
struct SlopeOffset {
  double h;
  double dh;
};
SlopeOffset slope_offset(const PhaseState& s, double u);

// Both phases at one temperature.
struct PhasePair {
  PhaseState s[2];  // alpha, beta
  double dA = 0.0;  // G_beta - G_alpha of pure A
  double dB = 0.0;  // and of pure B
};

PhasePair phase_pair(const ModelParameters& params, double temperature);

}  // namespace alloy::regular_mapper
