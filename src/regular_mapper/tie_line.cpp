#include "regular_mapper/tie_line.hpp"

#include <cmath>

namespace alloy::regular_mapper {

std::string region_name(const Field& field) {
  std::string name(phase_name(field.left_phase));
  name += '+';
  name += phase_name(field.right_phase);
  return name;
}

bool refine_tie_line(const PhaseState& p, const PhaseState& q, double& up, double& uq, int& steps) {
  // F1 = mu_A(q) - mu_A(p), F2 = mu_B(q) - mu_B(p).  With k = RT - 2L X(1-X),
  // d mu_A/du = -X k and d mu_B/du = (1-X) k, so the Jacobian's determinant
  // is k_p k_q (X_p - X_q) and the Newton step has the closed form below.
  const double rt = p.rt;
  double a = up;
  double b = uq;
  steps = 0;
  for (int iteration = 0; iteration < 12; ++iteration) {
    const Composition cp = composition_from_log_odds(a);
    const Composition cq = composition_from_log_odds(b);
    const double f1 = potential_difference(p, cp, q, cq, Component::A);
    const double f2 = potential_difference(p, cp, q, cq, Component::B);
    const double dx = cp.x + cq.x <= 1.0 ? cp.x - cq.x : cq.y - cp.y;
    const double kp = rt - 2.0 * p.l * cp.x * cp.y;
    const double kq = rt - 2.0 * q.l * cq.x * cq.y;
    const double da = -(cq.y * f1 + cq.x * f2) / (kp * dx);
    const double db = -(cp.y * f1 + cp.x * f2) / (kq * dx);
    if (!std::isfinite(da) || !std::isfinite(db)) return false;
    a += da;
    b += db;
    ++steps;
    // Converged when both ends moved by less than 1e-12 in X and by less than
    // 1e-10 relatively (the log-odds step), which matters near X = 0 and 1.
    if (std::fabs(da) * cp.x * cp.y <= 1e-12 && std::fabs(db) * cq.x * cq.y <= 1e-12 &&
        std::fabs(da) <= 1e-10 && std::fabs(db) <= 1e-10) {
      up = a;
      uq = b;
      return true;
    }
  }
  return false;
}

namespace {

// G and the chemical potentials at the field's ends.
void end_energies(const PhaseState& ls, const PhaseState& rs, Field& line) {
  line.g_left = gibbs(ls, line.left);
  line.g_right = gibbs(rs, line.right);
  line.mu_A = potential(ls, line.left, Component::A);
  line.mu_B = potential(rs, line.right, Component::B);
}

}  // namespace

Field make_tie_line(const PhasePair& p, Phase left, double ul, double ur, int steps) {
  const int li = phase_index(left);
  Field line;
  line.left_phase = phase_index(left);
  line.right_phase = static_cast<std::size_t>(1 - li);
  line.left = composition_from_log_odds(ul);
  line.right = composition_from_log_odds(ur);
  line.slope = slope(p.s[li], line.left);
  line.newton_steps = steps;
  line.refined = steps > 0;
  end_energies(p.s[li], p.s[1 - li], line);
  return line;
}

Field gap_tie_line(const PhaseState& s) {
  Field line;
  line.left_phase = phase_index(s.phase);
  line.right_phase = line.left_phase;
  line.left = composition_from_log_odds(-s.gap_u);
  line.right = composition_from_log_odds(s.gap_u);
  line.slope = s.gb - s.ga;
  line.refined = true;
  end_energies(s, s, line);
  return line;
}

bool on_hull_branch(const PhaseState& s, double before, double after) {
  if (!std::isfinite(after)) return false;
  if (!s.has_gap) return true;
  if ((before < 0.0) != (after < 0.0)) return false;
  return std::fabs(after) >= s.gap_u * (1.0 - 1e-9);
}

}  // namespace alloy::regular_mapper
