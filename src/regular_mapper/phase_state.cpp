#include "regular_mapper/phase_state.hpp"

#include <cmath>

namespace alloy::regular_mapper {
namespace {

// The three terms of a chemical potential: mu = reference + excess + RT*log.
struct PotentialTerms {
  double reference;
  double excess;
  double log;
};

PotentialTerms potential_terms(const PhaseState& s, const Composition& c, Component k) {
  if (k == Component::A) return {s.ga, s.l * c.x * c.x, c.ln_y};
  return {s.gb, s.l * c.y * c.y, c.ln_x};
}

}  // namespace

double gap_half_log_odds(double r, double one_minus_r) {
  // f(w) = tanh(w) - r*w is concave for w > 0 with f(0) = 0 and f'(0) > 0, so
  // Newton's method from a point right of the root stays right of it and
  // decreases to it.  tanh(w) < w - w^3/3 + 2w^5/15 makes sqrt(6(1-r)) such a
  // point when 1 - r < 0.2; otherwise 1/r is (tanh < 1).
  double w = one_minus_r < 0.2 ? std::sqrt(6.0 * one_minus_r) : 1.0 / r;
  for (int iteration = 0; iteration < 400; ++iteration) {
    const double th = std::tanh(w);
    const double f = th - r * w;
    if (f >= 0.0) break;
    const double next = w - f / (1.0 - th * th - r);
    if (!(next < w) || !(next > 0.0)) break;
    const double moved = w - next;
    w = next;
    if (moved <= 1e-16 * w) break;
  }
  return w;
}

PhaseState phase_state(const ModelParameters& params, Phase phase, double temperature) {
  PhaseState s;
  s.phase = phase;
  s.rt = GAS_CONSTANT * temperature;
  s.ga = evaluate(reference_A(params, phase), temperature);
  s.gb = evaluate(reference_B(params, phase), temperature);
  s.l = interaction(params, phase);
  s.has_gap = s.l > 2.0 * s.rt;
  if (s.has_gap) {
    const double r = 2.0 * s.rt / s.l;
    const double one_minus_r = (s.l - 2.0 * s.rt) / s.l;
    s.gap_u = 2.0 * gap_half_log_odds(r, one_minus_r);
  }
  return s;
}

double slope(const PhaseState& s, const Composition& c) {
  return s.gb - s.ga + s.l * (c.y - c.x) + s.rt * c.u;
}

double gibbs(const PhaseState& s, const Composition& c) {
  return c.y * s.ga + c.x * s.gb + s.l * c.y * c.x + s.rt * (c.x * c.ln_x + c.y * c.ln_y);
}

double potential(const PhaseState& s, const Composition& c, Component k) {
  const PotentialTerms t = potential_terms(s, c, k);
  return t.reference + t.excess + s.rt * t.log;
}

double potential_difference(const PhaseState& p, const Composition& cp, const PhaseState& q,
                            const Composition& cq, Component k) {
  const PotentialTerms tp = potential_terms(p, cp, k);
  const PotentialTerms tq = potential_terms(q, cq, k);
  return (tq.reference - tp.reference) + (tq.excess - tp.excess) + p.rt * (tq.log - tp.log);
}

SlopeOffset slope_offset(const PhaseState& s, double u) {
  const double em = std::expm1(-std::fabs(u));  // e^-|u| - 1, in (-1, 0]
  const double e = 1.0 + em;
  const double t = -em / (2.0 + em);              // tanh(|u|/2)
  const double xy = e / ((1.0 + e) * (1.0 + e));  // X(1-X)
  return {s.rt * u - s.l * (u < 0.0 ? -t : t), s.rt - 2.0 * s.l * xy};
}

PhasePair phase_pair(const ModelParameters& params, double temperature) {
  PhasePair p;
  p.s[0] = phase_state(params, Phase::alpha, temperature);
  p.s[1] = phase_state(params, Phase::beta, temperature);
  p.dA = p.s[1].ga - p.s[0].ga;
  p.dB = p.s[1].gb - p.s[0].gb;
  return p;
}

}  // namespace alloy::regular_mapper
