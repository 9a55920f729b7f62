// One temperature's map: every phase sampled and cut into convex pieces, the
// cuts of the slope axis, and the envelope of all members between them.
#include "hullmap/hull_map.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "hullmap/envelope.hpp"
#include "hullmap/own_hull.hpp"
#include "hullmap/slope_cuts.hpp"

namespace alloy::hullmap {

using namespace detail;

namespace {

// Everything the mapper needs at one temperature.
struct Setting {
  Grid grid;
  std::vector<Solution> solutions;
  std::vector<Member> members;  // one per phase, in the model's order
  double far_lo = 0.0;
  double far_hi = 0.0;
  std::string error;  // a phase the model gives no finite energy for
};

bool finite(const Knot& k) {
  return std::isfinite(k.p.g) && std::isfinite(k.p.dg) && std::isfinite(k.p.d2g) && std::isfinite(k.k);
}

Setting prepare(const BinaryModel& model, const PhasesAtTemperature& set, double rt) {
  const std::vector<PhaseInfo>& info = model.phases();
  // One grid for every solution phase (the slope cuts compare phases sample
  // by sample), with the knots of all of them.
  std::vector<double> knots;
  for (std::size_t p = 0; p < info.size(); ++p) {
    if (info[p].compound) continue;
    const std::vector<double> own = set.knots(p);
    knots.insert(knots.end(), own.begin(), own.end());
  }
  Setting s;
  s.grid = sampling_grid(std::move(knots));
  const std::vector<Composition>& grid = s.grid.points;
  for (std::size_t p = 0; p < info.size(); ++p) {
    Member m;
    m.phase = p;
    if (info[p].compound) {
      m.compound = true;
      m.point.c = composition_from_fractions(info[p].compound_x, 1.0 - info[p].compound_x);
      m.point.p.g = set.compound_gibbs(p);
      s.members.push_back(std::move(m));
      continue;
    }
    Solution sol;
    sol.phase = p;
    sol.grid.reserve(grid.size());
    for (const Composition& c : grid) sol.grid.push_back(make_knot(set, p, c));
    for (Knot* far : {&sol.grid.front(), &sol.grid.back()}) {
      double u = far->c.u;
      while (!finite(*far) && std::fabs(u) > NEAREST_FAR_KNOT) {
        u *= 0.5;
        *far = make_knot(set, p, composition_from_log_odds(u));
      }
    }
    for (const Knot& k : sol.grid) {
      if (!finite(k)) {
        s.error = info[p].name + ": no finite Gibbs energy at X(B) = " + shortest(k.c.x);
        return s;
      }
    }
    find_concave(set, s.grid, sol);
    // Convex pieces between the concave stretches.
    std::vector<Knot> bounds{sol.grid.front()};
    for (const auto& [left, right] : sol.concave) {
      bounds.push_back(left);
      bounds.push_back(right);
    }
    bounds.push_back(sol.grid.back());
    for (std::size_t k = 0; k + 1 < bounds.size(); k += 2) {
      Piece piece;
      const Knot& lo = bounds[k];
      const Knot& hi = bounds[k + 1];
      piece.knots.push_back(lo);
      piece.knots.reserve(sol.grid.size());
      for (std::size_t i = 1; i + 1 < sol.grid.size(); ++i) {
        if (sol.grid[i].c.u > lo.c.u && sol.grid[i].c.u < hi.c.u) piece.knots.push_back(sol.grid[i]);
      }
      piece.knots.push_back(hi);
      piece.pure_a = k == 0;
      piece.pure_b = k + 2 == bounds.size();
      m.pieces.push_back(std::move(piece));
    }
    s.members.push_back(std::move(m));
    s.solutions.push_back(std::move(sol));
  }
  std::tie(s.far_lo, s.far_hi) = far_slopes(s.solutions, s.members);
  for (Member& m : s.members) {
    if (!m.compound) own_hull(set, m, s.far_lo, s.far_hi, rt);
  }
  return s;
}

TemperatureMap map_at(const BinaryModel& model, const PhasesAtTemperature& set, double t) {
  TemperatureMap out;
  out.temperature = t;
  const double rt = model.gas_constant() * t;
  const Setting s = prepare(model, set, rt);
  if (!s.error.empty()) {
    out.error = s.error;
    return out;
  }
  for (const Solution& sol : s.solutions) {
    for (const auto& [left, right] : sol.concave) out.spinodals.push_back({sol.phase, left.c.x, right.c.x});
  }

  // The cuts of the slope axis: where points of contact of two phases can
  // meet, where one passes a compound, and where a phase's own gap makes its
  // point of contact jump.
  std::vector<double> cuts;
  for (std::size_t i = 0; i < s.solutions.size(); ++i) {
    for (std::size_t j = i + 1; j < s.solutions.size(); ++j) {
      pair_cuts(set, s.grid, s.solutions[i], s.solutions[j], cuts);
    }
  }
  for (const Member& m : s.members) {
    if (!m.compound || !(m.point.c.x > 0.0 && m.point.c.x < 1.0)) continue;
    for (const Solution& sol : s.solutions) cuts.push_back(make_knot(set, sol.phase, m.point.c).p.dg);
  }
  for (const Member& m : s.members) {
    for (const Gap& g : m.gaps) cuts.push_back(g.slope);
  }
  std::sort(cuts.begin(), cuts.end());
  std::vector<double> slopes{s.far_lo};
  for (double c : cuts) {
    if (std::isfinite(c) && c > slopes.back() && c < s.far_hi) slopes.push_back(c);
  }
  slopes.push_back(s.far_hi);

  Mapper mapper(set, s.members, rt);
  std::vector<Transition> transitions;
  SlopeState previous = at_slope(set, s.members, slopes.front());
  previous.best = lowest_at_end(s.members, false, previous.best);
  out.single_phase = s.members[previous.best].phase;
  for (std::size_t k = 1; k < slopes.size(); ++k) {
    SlopeState next = at_slope(set, s.members, slopes[k]);
    if (k + 1 == slopes.size()) next.best = lowest_at_end(s.members, true, next.best);
    mapper.envelope(previous, next, transitions, 0);
    // The lowest member's own gap at this slope is a field.
    for (const Gap& g : s.members[next.best].gaps) {
      if (g.slope != slopes[k] || k + 1 == slopes.size()) continue;
      transitions.push_back({next.best, next.best, g.left, g.right, g.slope, g.steps, g.refined});
    }
    previous = std::move(next);
  }
  for (const Transition& tr : transitions) {
    Field f;
    f.left_phase = s.members[tr.a].phase;
    f.right_phase = s.members[tr.b].phase;
    f.left = tr.ka.c;
    f.right = tr.kb.c;
    f.g_left = tr.ka.p.g;
    f.g_right = tr.kb.p.g;
    f.slope = tr.slope;
    f.mu_A = f.g_left - f.left.x * f.slope;
    f.mu_B = f.g_right + f.right.y * f.slope;
    f.newton_steps = tr.steps;
    f.refined = tr.refined;
    out.fields.push_back(f);
  }
  return out;
}

}  // namespace

std::vector<std::size_t> assemblage(const TemperatureMap& map) {
  if (map.fields.empty()) return {map.single_phase};
  std::vector<std::size_t> regions{map.fields.front().left_phase};
  for (const Field& f : map.fields) regions.push_back(f.right_phase);
  return regions;
}

bool check_model(const BinaryModel& model, std::string& error, const std::string& name_a,
                 const std::string& name_b) {
  const std::vector<PhaseInfo>& info = model.phases();
  if (info.empty()) {
    error = "no phase to map";
    return false;
  }
  bool pure_a = false;
  bool pure_b = false;
  for (const PhaseInfo& p : info) {
    if (p.compound) {
      if (!(p.compound_x >= 0.0 && p.compound_x <= 1.0)) {
        error = p.name + ": the compound's composition is not between 0 and 1";
        return false;
      }
      pure_a = pure_a || p.compound_x == 0.0;
      pure_b = pure_b || p.compound_x == 1.0;
    } else {
      pure_a = pure_a || p.x_low == 0.0;
      pure_b = pure_b || p.x_high == 1.0;
    }
  }
  if (!pure_a || !pure_b) {
    error = "no chosen phase holds pure " + (pure_a ? name_b : name_a) +
            ": the diagram needs a solution phase or a compound at each end";
    return false;
  }
  return true;
}

// A solution whose own compositions end short of a pure element is mapped
// beyond them at an energy far above its own (phases.hpp); a map that puts
// it there is an error, not a diagram.
void check_ranges(const BinaryModel& model, TemperatureMap& map) {
  if (!map.error.empty()) return;
  const std::vector<PhaseInfo>& info = model.phases();
  const std::vector<std::size_t> regions = assemblage(map);
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const PhaseInfo& p = info[regions[i]];
    if (p.compound) continue;
    const double from = i == 0 ? 0.0 : map.fields[i - 1].right.x;
    const double to = i == map.fields.size() ? 1.0 : map.fields[i].left.x;
    const double tolerance = 1e-9;
    if (from < p.x_low - tolerance || to > p.x_high + tolerance) {
      map.error = p.name + ": stable from X(B) = " + shortest(from) + " to " + shortest(to) +
                  ", beyond the compositions it can take (" + shortest(p.x_low) + " to " + shortest(p.x_high) +
                  "): no other phase of the system there";
      map.fields.clear();
      return;
    }
  }
}

TemperatureMap map_temperature(const BinaryModel& model, double temperature) {
  const std::unique_ptr<PhasesAtTemperature> set = model.at_temperature(temperature);
  TemperatureMap map = map_at(model, *set, temperature);
  check_ranges(model, map);
  return map;
}

double hull_gibbs(const BinaryModel& model, const PhasesAtTemperature& phases,
                  const TemperatureMap& map, const Composition& c) {
  std::size_t region = 0;
  for (const Field& f : map.fields) {
    if (c.x >= f.left.x && c.x <= f.right.x) return f.g_left + f.slope * difference(f.left, c);
    if (c.x > f.right.x) ++region;
  }
  const std::size_t phase = assemblage(map)[region];
  const PhaseInfo& info = model.phases()[phase];
  if (info.compound) return phases.compound_gibbs(phase);
  return phases.at(phase, c.x, c.y).g;
}

}  // namespace alloy::hullmap
