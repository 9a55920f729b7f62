// The events between temperatures: where the assemblage changes, and its name.
#include "general_mapper/event_search.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "calc/format.hpp"
#include "regular_mapper/event_bisection.hpp"
#include "general_mapper/knot.hpp"

namespace alloy::hullmap {

const char* event_kind_name(EventKind kind) {
  switch (kind) {
    case EventKind::eutectic: return "eutectic";
    case EventKind::eutectoid: return "eutectoid";
    case EventKind::monotectic: return "monotectic";
    case EventKind::monotectoid: return "monotectoid";
    case EventKind::metatectic: return "metatectic";
    case EventKind::peritectic: return "peritectic";
    case EventKind::syntectic: return "syntectic";
    case EventKind::peritectoid: return "peritectoid";
    case EventKind::critical: return "critical point";
    case EventKind::congruent: return "congruent point";
    case EventKind::pure_A: return "pure A";
    case EventKind::pure_B: return "pure B";
    case EventKind::other: return "other";
  }
  return "other";
}

EventKind three_phase_kind(bool middle_above, bool left_liquid, bool middle_liquid, bool right_liquid,
                           bool outer_same) {
  if (middle_above) {
    // The middle phase exists above and splits into the outer two on cooling.
    if (middle_liquid) return outer_same ? EventKind::monotectic : EventKind::eutectic;
    if (left_liquid || right_liquid) return EventKind::metatectic;
    return outer_same ? EventKind::monotectoid : EventKind::eutectoid;
  }
  // The middle phase forms from the outer two on cooling.
  const int liquids = int(left_liquid) + int(right_liquid);
  return liquids == 2 ? EventKind::syntectic : (liquids == 1 ? EventKind::peritectic : EventKind::peritectoid);
}

bool is_three_phase(EventKind kind) {
  switch (kind) {
    case EventKind::eutectic:
    case EventKind::eutectoid:
    case EventKind::monotectic:
    case EventKind::monotectoid:
    case EventKind::metatectic:
    case EventKind::peritectic:
    case EventKind::syntectic:
    case EventKind::peritectoid:
      return true;
    case EventKind::critical:
    case EventKind::congruent:
    case EventKind::pure_A:
    case EventKind::pure_B:
    case EventKind::other:
      return false;
  }
  return false;
}

namespace {

// Width of the temperature bracket of an event located by bisection, K: the
// summary gives 0.01 K, and over 1e-5 K the compositions of an invariant
// move by well under 1e-6.
constexpr double EVENT_BRACKET = 1e-5;

// The left and right ends of single-phase region i of a map.
std::pair<double, double> region_extent(const TemperatureMap& map, std::size_t i) {
  const double lo = i == 0 ? 0.0 : map.fields[i - 1].right.x;
  const double hi = i == map.fields.size() ? 1.0 : map.fields[i].left.x;
  return {lo, hi};
}

std::size_t spinodal_count(const TemperatureMap& map, std::size_t phase) {
  std::size_t n = 0;
  for (const TemperatureMap::Spinodal& sp : map.spinodals) n += sp.phase == phase;
  return n;
}

// How far region i of a map lies from every region of the same phase in
// the other map (0 where one overlaps it): a region that appears or
// vanishes is far from all of them, a region that only moved is not.  When
// a phase has several regions, this tells which one changed.
double region_novelty(const TemperatureMap& map, std::size_t i, std::size_t phase, const TemperatureMap& other) {
  const auto [a, b] = region_extent(map, i);
  const std::vector<std::size_t> regions = assemblage(other);
  double nearest = INFINITY;
  for (std::size_t j = 0; j < regions.size(); ++j) {
    if (regions[j] != phase) continue;
    const auto [c, d] = region_extent(other, j);
    nearest = std::min(nearest, std::max({0.0, c - b, a - d}));
  }
  return nearest;
}

// The same for field i of a map against the other map's fields of the same
// two phases, by their middles.
double field_novelty(const TemperatureMap& map, std::size_t i, const TemperatureMap& other) {
  const Field& f = map.fields[i];
  const double middle = f.left.x + 0.5 * (f.right.x - f.left.x);
  double nearest = INFINITY;
  for (const Field& g : other.fields) {
    if (g.left_phase != f.left_phase || g.right_phase != f.right_phase) continue;
    nearest = std::min(nearest, std::fabs(g.left.x + 0.5 * (g.right.x - g.left.x) - middle));
  }
  return nearest;
}

// Says what changed between two temperatures lo < hi a bisection bracket
// apart, whose assemblages differ.
Event classify(const BinaryModel& model, const TemperatureMap& lo, const TemperatureMap& hi) {
  const std::vector<PhaseInfo>& info = model.phases();
  Event e;
  e.temperature = lo.temperature + 0.5 * (hi.temperature - lo.temperature);
  e.below = assemblage(lo);
  e.above = assemblage(hi);
  const bool more_above = e.above.size() > e.below.size();
  const std::vector<std::size_t>& longer = more_above ? e.above : e.below;
  const std::vector<std::size_t>& shorter = more_above ? e.below : e.above;
  const TemperatureMap& long_map = more_above ? hi : lo;
  const TemperatureMap& short_map = more_above ? lo : hi;
  const std::size_t n = longer.size();

  if (n == shorter.size() + 1) {
    // The regions whose removal leaves the other side's assemblage; of a
    // phase with several regions or gaps, the one that changed.
    std::size_t gap = n, region = n;
    double gap_novelty = -1.0, novelty = -1.0;
    for (std::size_t i = 0; i < n; ++i) {
      std::vector<std::size_t> without = longer;
      without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
      if (without != shorter) continue;
      const std::size_t phase = longer[i];
      const bool gap_changed = spinodal_count(lo, phase) != spinodal_count(hi, phase);
      if (gap_changed && i + 1 < n && longer[i + 1] == phase) {
        const double d = field_novelty(long_map, i, short_map);
        if (d > gap_novelty) {
          gap_novelty = d;
          gap = i;
        }
        continue;
      }
      if (gap_changed && i > 0 && longer[i - 1] == phase) continue;  // the same gap, seen from its right
      // At an end the removed region is the pure element's only when the
      // element's phase changes; otherwise its twin next to it is meant.
      if ((i == 0 && longer[0] == shorter[0]) || (i + 1 == n && longer[n - 1] == shorter.back())) {
        continue;
      }
      const double d = region_novelty(long_map, i, phase, short_map);
      if (d > novelty) {
        novelty = d;
        region = i;
      }
    }
    if (gap < n) {
      const std::size_t i = gap;
      const std::size_t phase = longer[i];
      // A gap of this phase that opens or closes: its own concave stretch
      // appears or vanishes, and its field is the new one.  The critical
      // composition is where the stretch shrinks to a point: its middle,
      // precise where the gap's own ends are lost in the rounding of the
      // energies.
      const Field& f = long_map.fields[i];
      const double middle = f.left.x + 0.5 * (f.right.x - f.left.x);
      double x = middle;
      double nearest = 2.0;
      for (const TemperatureMap::Spinodal& sp : long_map.spinodals) {
        const double centre = sp.left + 0.5 * (sp.right - sp.left);
        if (sp.phase == phase && std::fabs(centre - middle) < nearest) {
          nearest = std::fabs(centre - middle);
          x = centre;
        }
      }
      e.kind = EventKind::critical;
      e.phases = {phase};
      e.compositions = {x};
      return e;
    }
    if (region < n) {
      const std::size_t i = region;
      const std::size_t phase = longer[i];
      if (i == 0 || i + 1 == n) {
        e.kind = i == 0 ? EventKind::pure_A : EventKind::pure_B;
        const std::size_t other = i == 0 ? longer[1] : longer[n - 2];
        e.phases = more_above ? std::vector<std::size_t>{other, phase}
                              : std::vector<std::size_t>{phase, other};
        return e;
      }
      // Three phases on one tie-line: the middle region i shrinks to a point.
      const std::size_t left = longer[i - 1];
      const std::size_t right = longer[i + 1];
      const auto [x_lo, x_hi] = region_extent(long_map, i);
      e.phases = {left, phase, right};
      e.compositions = {long_map.fields[i - 1].left.x, x_lo + 0.5 * (x_hi - x_lo),
                        long_map.fields[i].right.x};
      e.kind = three_phase_kind(more_above, info[left].liquid, info[phase].liquid, info[right].liquid,
                                left == phase || right == phase);
      return e;
    }
  } else if (n == shorter.size() + 2) {
    // A phase appears at one composition inside another's region: P becomes
    // P, Q, P.
    // Of several such places, the one where the inner region is new.
    std::size_t best = n;
    double novelty = -1.0;
    for (std::size_t i = 0; i + 2 < n; ++i) {
      if (longer[i] != longer[i + 2] || longer[i + 1] == longer[i]) continue;
      std::vector<std::size_t> without = longer;
      without.erase(without.begin() + static_cast<std::ptrdiff_t>(i + 1),
                    without.begin() + static_cast<std::ptrdiff_t>(i + 3));
      if (without != shorter) continue;
      const double d = region_novelty(long_map, i + 1, longer[i + 1], short_map);
      if (d > novelty) {
        novelty = d;
        best = i;
      }
    }
    if (best < n) {
      const auto [x_lo, x_hi] = region_extent(long_map, best + 1);
      e.kind = EventKind::congruent;
      e.phases = {longer[best], longer[best + 1]};
      e.compositions = {x_lo + 0.5 * (x_hi - x_lo)};
      return e;
    }
  }
  e.kind = EventKind::other;
  return e;
}

}  // namespace

namespace detail {

// A map's error with its temperature.
std::string with_temperature(const TemperatureMap& map) {
  return map.error + " (T = " + format_shortest(map.temperature) + " K)";
}

bool locate_events(const BinaryModel& model, const TemperatureMap& lower,
                   const TemperatureMap& upper, std::vector<Event>& events, std::string& error) {
  auto map_at = [&](double t, TemperatureMap& m) {
    m = map_temperature(model, t);
    if (m.error.empty()) return true;
    error = with_temperature(m);
    return false;
  };
  auto found = [&](const TemperatureMap& lo, const TemperatureMap& hi) {
    events.push_back(classify(model, lo, hi));
  };
  return diagram::bisect_events(lower, upper, EVENT_BRACKET, map_at, found);
}

}  // namespace detail
}  // namespace alloy::hullmap
