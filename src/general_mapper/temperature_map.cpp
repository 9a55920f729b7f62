// One temperature's map: every phase sampled and cut into convex pieces, the
// cuts of the slope axis, and the envelope of all members between them.
#include "general_mapper/hull_map.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "calc/format.hpp"
#include "general_mapper/envelope.hpp"
#include "general_mapper/order_states.hpp"
#include "general_mapper/own_hull.hpp"
#include "general_mapper/slope_cuts.hpp"

namespace alloy::general_mapper {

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

// A point of a phase's curve, for the hull of the samples.
struct Sample {
  double x;
  double g;
};

// The lower convex hull of the samples, by X.
std::vector<Sample> lower_hull(std::vector<Sample> points) {
  std::sort(points.begin(), points.end(), [](const Sample& a, const Sample& b) {
    return a.x < b.x || (a.x == b.x && a.g < b.g);
  });
  std::vector<Sample> hull;
  for (const Sample& p : points) {
    if (!hull.empty() && hull.back().x == p.x) continue;  // the lowest of equal X came first
    while (hull.size() >= 2) {
      const Sample& a = hull[hull.size() - 2];
      const Sample& b = hull.back();
      if ((b.x - a.x) * (p.g - a.g) - (b.g - a.g) * (p.x - a.x) > 0.0) break;
      hull.pop_back();
    }
    hull.push_back(p);
  }
  return hull;
}

// The hull of the samples at x (linear between its vertices), given the
// first vertex beyond x.
double hull_at(const std::vector<Sample>& hull, std::vector<Sample>::const_iterator after, double x) {
  if (after == hull.begin()) return after->g;
  if (after == hull.end()) return hull.back().g;
  const Sample& a = *(after - 1);
  const Sample& b = *after;
  return a.g + (b.g - a.g) * ((x - a.x) / (b.x - a.x));
}

double hull_at(const std::vector<Sample>& hull, double x) {
  return hull_at(hull, std::upper_bound(hull.begin(), hull.end(), x, [](double v, const Sample& s) { return v < s.x; }), x);
}

// The first vertex beyond x, searched forward from `from`, before which no
// vertex lies beyond x.
std::vector<Sample>::const_iterator vertex_after(const std::vector<Sample>& hull,
                                                 std::vector<Sample>::const_iterator from, double x) {
  while (from != hull.end() && !(x < from->x)) ++from;
  return from;
}

// Whether a solution phase can touch the hull of all phases: somewhere on
// one of its convex pieces its lower bound, the higher of the tangents at the
// two knots around X (a convex curve lies above its tangents), comes within
// `margin` of the hull of the samples (which lies above the true hull, its
// vertices being points of the curves).  Between two knots the bound less the
// hull is linear between the tangents' crossing and the hull's vertices, so
// those points and the knots are the only ones to try.  The knots rise in X,
// so the hull is followed along them rather than searched for each.
bool may_touch_hull(const Member& m, const std::vector<Sample>& hull, double margin) {
  for (const Piece& piece : m.pieces) {
    auto after_a = vertex_after(hull, hull.begin(), piece.knots.front().c.x);
    for (std::size_t i = 0; i + 1 < piece.knots.size(); ++i) {
      const Knot& a = piece.knots[i];
      const Knot& b = piece.knots[i + 1];
      const auto bound = [&](double x) {
        return std::max(a.p.g + a.p.dg * (x - a.c.x), b.p.g + b.p.dg * (x - b.c.x));
      };
      const auto near = [&](double x, std::vector<Sample>::const_iterator after) {
        return !(bound(x) > hull_at(hull, after, x) + margin);
      };
      const auto after_b = vertex_after(hull, after_a, b.c.x);
      if (near(a.c.x, after_a) || near(b.c.x, after_b)) return true;
      if (b.p.dg != a.p.dg) {
        const double cross = (b.p.g - a.p.g + a.p.dg * a.c.x - b.p.dg * b.c.x) / (a.p.dg - b.p.dg);
        if (cross > a.c.x && cross < b.c.x && near(cross, vertex_after(hull, after_a, cross))) return true;
      }
      for (auto v = after_a; v != hull.end() && v->x < b.c.x; ++v) {
        if (near(v->x, v + 1)) return true;
      }
      after_a = after_b;
    }
  }
  return false;
}

// Leaves out the phases that lie clearly above the hull of all phases'
// samples at this temperature: they cannot be on the true hull, and with
// hundreds of phases the pairs of the rest would cost minutes.  Nothing a
// phase could add to the map is lost: whatever comes within the margin (a
// millionth of the energies' scale) is kept.
void keep_near_hull(Setting& s) {
  // The samples: at each inner grid composition the lowest phase's, and
  // every far knot, concave stretch's end and compound of its own.
  const std::vector<Composition>& grid = s.grid.points;
  std::vector<Sample> points;
  std::vector<double> lowest(grid.size(), std::numeric_limits<double>::infinity());
  double scale = 1.0;
  for (const Solution& sol : s.solutions) {
    for (std::size_t i = 0; i < sol.grid.size(); ++i) {
      const Knot& k = sol.grid[i];
      scale = std::max(scale, std::max(std::fabs(k.p.g), std::fabs(k.p.dg)));
      if (i == 0 || i + 1 == sol.grid.size()) {
        points.push_back({k.c.x, k.p.g});
      } else {
        lowest[i] = std::min(lowest[i], k.p.g);
      }
    }
    for (const auto& [left, right] : sol.concave) {
      points.push_back({left.c.x, left.p.g});
      points.push_back({right.c.x, right.p.g});
    }
  }
  for (std::size_t i = 1; i + 1 < grid.size(); ++i) {
    if (std::isfinite(lowest[i])) points.push_back({grid[i].x, lowest[i]});
  }
  for (const Member& m : s.members) {
    if (!m.compound) continue;
    points.push_back({m.point.c.x, m.point.p.g});
    scale = std::max(scale, std::fabs(m.point.p.g));
  }
  const std::vector<Sample> hull = lower_hull(std::move(points));
  const double margin = 1e-6 * scale;
  std::vector<Member> members;
  std::vector<Solution> solutions;
  std::size_t solution = 0;
  for (Member& m : s.members) {
    const bool kept = m.compound ? !(m.point.p.g > hull_at(hull, m.point.c.x) + margin)
                                 : may_touch_hull(m, hull, margin);
    if (!m.compound) {
      if (kept) solutions.push_back(std::move(s.solutions[solution]));
      ++solution;
    }
    if (kept) members.push_back(std::move(m));
  }
  s.members = std::move(members);
  s.solutions = std::move(solutions);
}

// A compound of one pure element no lower than a solution phase that
// reaches that element: the solution is as low there and lower everywhere
// beside it, so the compound is on the hull at that one point only by a tie
// (a phase of the element alone with the very energy of the liquid's end
// member), where it would only draw fields of no width.
bool tied_at_pure_element(const BinaryModel& model, const PhasesAtTemperature& set, const Knot& compound) {
  const bool pure_a = compound.c.x == 0.0, pure_b = compound.c.y == 0.0;
  if (!pure_a && !pure_b) return false;
  const std::vector<PhaseInfo>& info = model.phases();
  for (std::size_t p = 0; p < info.size(); ++p) {
    if (info[p].compound || (pure_a && info[p].x_low != 0.0) || (pure_b && info[p].x_high != 1.0)) continue;
    const double end = pure_a ? set.at(p, 0.0, 1.0).g : set.at(p, 1.0, 0.0).g;
    if (std::isfinite(end) && !(compound.p.g < end)) return true;
  }
  return false;
}

Setting prepare(const BinaryModel& model, const PhasesAtTemperature& set, double rt,
                std::vector<TemperatureMap::Spinodal>& spinodals) {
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
      if (!tied_at_pure_element(model, set, m.point)) s.members.push_back(std::move(m));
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
        s.error = info[p].name + ": no finite Gibbs energy at X(B) = " + format_shortest(k.c.x);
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
      // The samples strictly between its ends (the grid rises in log-odds).
      const auto inner = sol.grid.begin() + 1;
      const auto outer = sol.grid.end() - 1;
      const auto first = std::find_if(inner, outer, [&](const Knot& n) { return n.c.u > lo.c.u; });
      const auto end = std::find_if(first, outer, [&](const Knot& n) { return !(n.c.u < hi.c.u); });
      piece.knots.reserve(static_cast<std::size_t>(end - first) + 2);
      piece.knots.push_back(lo);
      piece.knots.insert(piece.knots.end(), first, end);
      piece.knots.push_back(hi);
      piece.pure_a = k == 0;
      piece.pure_b = k + 2 == bounds.size();
      m.pieces.push_back(std::move(piece));
    }
    s.members.push_back(std::move(m));
    s.solutions.push_back(std::move(sol));
  }
  for (const Solution& sol : s.solutions) {
    for (const auto& [left, right] : sol.concave) spinodals.push_back({sol.phase, left.c.x, right.c.x});
  }
  keep_near_hull(s);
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
  const Setting s = prepare(model, set, rt, out.spinodals);
  if (!s.error.empty()) {
    out.error = s.error;
    out.spinodals.clear();
    return out;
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
      map.error = p.name + ": stable from X(B) = " + format_shortest(from) + " to " + format_shortest(to) +
                  ", beyond the compositions it can take (" + format_shortest(p.x_low) + " to " + format_shortest(p.x_high) +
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
  find_ordered(model, *set, map);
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

}  // namespace alloy::general_mapper
