#include "regular_mapper/temperature_map.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "regular_mapper/slope_search.hpp"

namespace alloy::regular_mapper {
namespace {

std::size_t pure_phase(int sign) { return sign < 0 ? 1 : 0; }

// The alpha+beta tie-line in a bracket: the slope to about 1e-7, then Newton
// on both tangent conditions from there.  Should that not converge on the
// same branches, the slope is taken to full precision instead.
Field crossing_tie_line(const PhasePair& p, Bracket& b) {
  const Phase left = b.lo_sign < 0 ? Phase::beta : Phase::alpha;
  const int li = phase_index(left);
  const int ri = 1 - li;
  narrow(p, b, 1e-7);
  const SlopePoint& c = b.current;
  double ul = c.u[li];
  double ur = c.u[ri];
  int steps = 0;
  if (refine_tie_line(p.s[li], p.s[ri], ul, ur, steps) && on_hull_branch(p.s[li], c.u[li], ul) &&
      on_hull_branch(p.s[ri], c.u[ri], ur) && ul < ur) {
    return make_tie_line(p, left, ul, ur, steps);
  }
  narrow(p, b, 1e-15);
  return make_tie_line(p, left, b.current.u[li], b.current.u[ri], 0);
}

// The quick way to the tie-line of a piece: Newton on both tangent
// conditions straight from the points of contact of the starting slope.  Its
// result is accepted only if it converged on the hull's branches with a slope
// inside the piece: such a tie-line is a root of Delta there, and Delta has
// only one.
bool direct_tie_line(const PhasePair& p, double start, double lo_mu, double hi_mu, Phase left,
                     Field& line) {
  if (!(start > lo_mu && start < hi_mu)) return false;
  const int li = phase_index(left);
  const int ri = 1 - li;
  const double ul0 = log_odds_at_slope(p.s[li], start, 0, NOT_A_GUESS);
  const double ur0 = log_odds_at_slope(p.s[ri], start, 0, NOT_A_GUESS);
  double ul = ul0;
  double ur = ur0;
  int steps = 0;
  if (!refine_tie_line(p.s[li], p.s[ri], ul, ur, steps)) return false;
  if (!on_hull_branch(p.s[li], ul0, ul) || !on_hull_branch(p.s[ri], ur0, ur) || !(ul < ur)) {
    return false;
  }
  line = make_tie_line(p, left, ul, ur, steps);
  return line.slope > lo_mu && line.slope < hi_mu;
}

// The cuts of the slope axis: the gap slopes and the common slope at X*, the
// one composition where both curves can have the same slope.  Between two
// cuts Delta is strictly monotone.  Sorted, without repeats; gap_cut[i] is
// the index of phase i's gap slope, or -1.
int slope_cuts(const PhasePair& p, double cuts[3], int gap_cut[2]) {
  int n = 0;
  for (int i = 0; i < 2; ++i) {
    if (p.s[i].has_gap) cuts[n++] = p.s[i].gb - p.s[i].ga;
  }
  const double dl = p.s[1].l - p.s[0].l;
  if (dl != 0.0) {
    const double diff = p.dB - p.dA;
    const double twice_x = (dl + diff) / dl;  // 2X*
    const double twice_y = (dl - diff) / dl;  // 2(1 - X*)
    if (twice_x > 0.0 && twice_y > 0.0 && std::isfinite(twice_x) && std::isfinite(twice_y)) {
      const double u = std::log(twice_x) - std::log(twice_y);
      cuts[n++] = p.s[0].gb - p.s[0].ga + slope_offset(p.s[0], u).h;
    }
  }
  // Three at most: insertion by hand.
  for (int i = 1; i < n; ++i) {
    for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
  }
  int distinct = 0;
  for (int i = 0; i < n; ++i) {
    if (distinct == 0 || cuts[i] != cuts[distinct - 1]) cuts[distinct++] = cuts[i];
  }
  n = distinct;
  for (int i = 0; i < 2; ++i) {
    gap_cut[i] = -1;
    if (!p.s[i].has_gap) continue;
    gap_cut[i] = static_cast<int>(std::find(cuts, cuts + n, p.s[i].gb - p.s[i].ga) - cuts);
  }
  return n;
}

}  // namespace

TemperatureMap analytic_temperature_map(const ModelParameters& params, double temperature) {
  return map_with_facts(params, temperature);
}

AnalyticMap map_with_facts(const ModelParameters& params, double temperature) {
  const PhasePair p = phase_pair(params, temperature);
  AnalyticMap out;
  out.temperature = temperature;
  HullFacts& facts = out.facts;
  facts.sign_A = sign_of(p.dA);
  facts.sign_B = sign_of(p.dB);
  for (int i = 0; i < 2; ++i) facts.gap[i] = p.s[i].has_gap;

  double cuts[3];
  int gap_cut[2];
  const int n = slope_cuts(p, cuts, gap_cut);

  // Each cut from below and from above (the points of contact differ at a
  // gap's slope, Delta does not: one value decides the sign at the cut).
  SlopePoint below[3];
  SlopePoint above[3];
  double guess[2] = {NOT_A_GUESS, NOT_A_GUESS};
  for (int k = 0; k < n; ++k) {
    below[k] = at_slope(p, cuts[k], -1, guess);
    above[k] = at_slope(p, cuts[k], 1, below[k].u);
    above[k].delta = below[k].delta;
    guess[0] = above[k].u[0];
    guess[1] = above[k].u[1];
  }

  double starts[2];
  const int start_count = crossing_slopes(p, starts);

  // The alpha+beta field, if any, on the piece from cut k-1 (or -inf) to
  // cut k (or +inf).
  auto piece = [&](int k) {
    // The ends: a cut, or a far slope where the limit's sign is known.
    double lo_mu;
    double hi_mu;
    int lo_sign;
    int hi_sign;
    if (k == 0) {
      if (facts.sign_A == 0) return;  // Delta -> 0 at -inf: no sign change
      lo_mu = far_left_slope(p);
      if (n > 0 && lo_mu >= cuts[0]) return;  // the bound already holds at the first cut
      lo_sign = facts.sign_A;
    } else {
      lo_mu = cuts[k - 1];
      lo_sign = tie_sign(above[k - 1].delta);
    }
    if (k == n) {
      if (facts.sign_B == 0) return;
      hi_mu = far_right_slope(p);
      if (n > 0 && hi_mu <= cuts[n - 1]) return;
      hi_sign = facts.sign_B;
    } else {
      hi_mu = cuts[k];
      hi_sign = tie_sign(below[k].delta);
    }
    if (lo_sign == hi_sign) return;
    ++facts.crossings;
    const Phase left = lo_sign < 0 ? Phase::beta : Phase::alpha;
    double start_slope = NOT_A_GUESS;
    for (int i = 0; i < start_count; ++i) {
      if (starts[i] > lo_mu && starts[i] < hi_mu) start_slope = starts[i];
    }
    Field line;
    if (direct_tie_line(p, start_slope, lo_mu, hi_mu, left, line)) {
      out.fields.push_back(line);
      return;
    }
    const double no_guess[2] = {NOT_A_GUESS, NOT_A_GUESS};
    const SlopePoint lo = k == 0 ? at_slope(p, lo_mu, 0, no_guess) : above[k - 1];
    const SlopePoint hi = k == n ? at_slope(p, hi_mu, 0, no_guess) : below[k];
    Bracket bracket = make_bracket(p, lo, hi, lo_sign, start_slope);
    out.fields.push_back(crossing_tie_line(p, bracket));
  };
  for (int k = 0; k <= n; ++k) {
    piece(k);
    if (k == n) break;
    // A gap at cut k is on the hull when its phase has the lower intercept.
    for (int i = 0; i < 2; ++i) {
      if (gap_cut[i] != k) continue;
      const bool stable = i == 0 ? below[k].delta >= 0.0 : below[k].delta < 0.0;
      facts.gap_stable[i] = stable;
      if (stable) out.fields.push_back(gap_tie_line(p.s[i]));
    }
  }

  if (out.fields.empty()) {
    if (n > 0) {
      out.single_phase = pure_phase(tie_sign(below[0].delta));
    } else if (facts.sign_A != 0) {
      out.single_phase = pure_phase(facts.sign_A);
    } else {
      out.single_phase = pure_phase(facts.sign_B);
    }
  }
  return out;
}

}  // namespace alloy::regular_mapper
