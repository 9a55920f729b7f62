// The events between temperatures: where the assemblage changes, and its name.
#include "general_mapper/event_search.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "calc/format.hpp"
#include "diagram_records/event_search.hpp"
#include "general_mapper/knot.hpp"

namespace alloy::general_mapper {

namespace {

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

// The two sides of a change of the assemblage: the map with more regions
// (`longer`) and the one with fewer, and which of them lies above.
struct Sides {
  const TemperatureMap& long_map;
  const TemperatureMap& short_map;
  const std::vector<std::size_t>& longer;
  const std::vector<std::size_t>& shorter;
  bool more_above;
};

// Of the regions whose removal from the longer assemblage leaves the shorter
// one, the one that changed: `gap` when a phase's own miscibility gap opens
// or closes (the index of the gap's left region), `region` for any other
// region (a pure element's, or a middle region shrinking to a point).  Of a
// phase with several regions or gaps, the one farthest from every region
// (field) of the same phase on the other side.  n (the longer's size) when
// there is none.
struct RemovedRegion {
  std::size_t gap;
  std::size_t region;
};

RemovedRegion removed_region(const Sides& s, const TemperatureMap& lo, const TemperatureMap& hi) {
  const std::size_t n = s.longer.size();
  RemovedRegion out{n, n};
  double gap_novelty = -1.0, novelty = -1.0;
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<std::size_t> without = s.longer;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
    if (without != s.shorter) continue;
    const std::size_t phase = s.longer[i];
    const bool gap_changed = spinodal_count(lo, phase) != spinodal_count(hi, phase);
    if (gap_changed && i + 1 < n && s.longer[i + 1] == phase) {
      const double d = field_novelty(s.long_map, i, s.short_map);
      if (d > gap_novelty) {
        gap_novelty = d;
        out.gap = i;
      }
      continue;
    }
    if (gap_changed && i > 0 && s.longer[i - 1] == phase) continue;  // the same gap, seen from its right
    // At an end the removed region is the pure element's only when the
    // element's phase changes; otherwise its twin next to it is meant.
    if ((i == 0 && s.longer[0] == s.shorter[0]) || (i + 1 == n && s.longer[n - 1] == s.shorter.back())) {
      continue;
    }
    const double d = region_novelty(s.long_map, i, phase, s.short_map);
    if (d > novelty) {
      novelty = d;
      out.region = i;
    }
  }
  return out;
}

// A gap of the phase of region i that opens or closes: its own concave
// stretch appears or vanishes, and its field (i) is the new one.  The
// critical composition is where the stretch shrinks to a point: its middle,
// precise where the gap's own ends are lost in the rounding of the energies.
void name_critical_point(const Sides& s, std::size_t i, Event& e) {
  const std::size_t phase = s.longer[i];
  const Field& f = s.long_map.fields[i];
  const double middle = f.left.x + 0.5 * (f.right.x - f.left.x);
  double x = middle;
  double nearest = 2.0;
  for (const TemperatureMap::Spinodal& sp : s.long_map.spinodals) {
    const double centre = sp.left + 0.5 * (sp.right - sp.left);
    if (sp.phase == phase && std::fabs(centre - middle) < nearest) {
      nearest = std::fabs(centre - middle);
      x = centre;
    }
  }
  e.kind = EventKind::critical;
  e.phases = {phase};
  e.compositions = {x};
}

// The phase of a pure element changes: region i is at an end.
void name_pure_element(const Sides& s, std::size_t i, Event& e) {
  const std::size_t n = s.longer.size();
  const std::size_t phase = s.longer[i];
  e.kind = i == 0 ? EventKind::pure_A : EventKind::pure_B;
  const std::size_t other = i == 0 ? s.longer[1] : s.longer[n - 2];
  e.phases = s.more_above ? std::vector<std::size_t>{other, phase} : std::vector<std::size_t>{phase, other};
}

// Three phases on one tie-line: the middle region i shrinks to a point.
void name_three_phases(const BinaryModel& model, const Sides& s, std::size_t i, Event& e) {
  const std::vector<PhaseInfo>& info = model.phases();
  const std::size_t phase = s.longer[i];
  const std::size_t left = s.longer[i - 1];
  const std::size_t right = s.longer[i + 1];
  const auto [x_lo, x_hi] = region_extent(s.long_map, i);
  e.phases = {left, phase, right};
  e.compositions = {s.long_map.fields[i - 1].left.x, x_lo + 0.5 * (x_hi - x_lo), s.long_map.fields[i].right.x};
  e.kind = three_phase_kind(s.more_above, info[left].liquid, info[phase].liquid, info[right].liquid,
                            left == phase || right == phase);
}

// A phase appears at one composition inside another's region: P becomes
// P, Q, P; or an order-disorder phase's ordered state inside its disordered
// one (P, P, P, its middle region ordered: both its fields close at the top
// of its ordered region).  Of several such places, the one where the inner
// region is new.  False when there is none.
bool name_congruent_point(const Sides& s, Event& e) {
  const std::size_t n = s.longer.size();
  std::size_t best = n;
  double novelty = -1.0;
  for (std::size_t i = 0; i + 2 < n; ++i) {
    if (s.longer[i] != s.longer[i + 2]) continue;
    if (s.longer[i + 1] == s.longer[i]) {
      const auto [x_lo, x_hi] = region_extent(s.long_map, i + 1);
      if (!order_disorder_field(s.long_map, i) || !order_disorder_field(s.long_map, i + 1) ||
          !ordered_at(s.long_map, s.longer[i], x_lo + 0.5 * (x_hi - x_lo))) {
        continue;
      }
    }
    std::vector<std::size_t> without = s.longer;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(i + 1),
                  without.begin() + static_cast<std::ptrdiff_t>(i + 3));
    if (without != s.shorter) continue;
    const double d = region_novelty(s.long_map, i + 1, s.longer[i + 1], s.short_map);
    if (d > novelty) {
      novelty = d;
      best = i;
    }
  }
  if (best == n) return false;
  const auto [x_lo, x_hi] = region_extent(s.long_map, best + 1);
  e.kind = EventKind::congruent;
  e.phases = {s.longer[best], s.longer[best + 1]};
  e.compositions = {x_lo + 0.5 * (x_hi - x_lo)};
  return true;
}

// Says what changed between two temperatures lo < hi a bisection bracket
// apart, whose assemblages differ: one region more on one side (a gap, a
// pure element's phase, three phases on one tie-line), two more (a
// congruent point), or anything else.
Event classify(const BinaryModel& model, const TemperatureMap& lo, const TemperatureMap& hi) {
  Event e;
  e.temperature = lo.temperature + 0.5 * (hi.temperature - lo.temperature);
  e.below = assemblage(lo);
  e.above = assemblage(hi);
  e.kind = EventKind::other;
  const bool more_above = e.above.size() > e.below.size();
  const Sides s{more_above ? hi : lo, more_above ? lo : hi, more_above ? e.above : e.below,
                more_above ? e.below : e.above, more_above};
  const std::size_t n = s.longer.size();
  if (n == s.shorter.size() + 1) {
    const RemovedRegion r = removed_region(s, lo, hi);
    if (r.gap < n) {
      name_critical_point(s, r.gap, e);
    } else if (r.region == 0 || r.region + 1 == n) {
      name_pure_element(s, r.region, e);
    } else if (r.region < n) {
      name_three_phases(model, s, r.region, e);
    }
  } else if (n == s.shorter.size() + 2) {
    name_congruent_point(s, e);
  }
  return e;
}

// Both pure elements change their phase within one bracket, where nothing
// else is named (as when their two changes fall at the same temperature, one
// phase giving way to another at both ends at once): each end's change is an
// event of its own, pure A's first.  Otherwise the event as it stands.
std::vector<Event> with_pure_ends(Event e) {
  if (e.kind != EventKind::other || e.below.empty() || e.above.empty() || e.below.front() == e.above.front() ||
      e.below.back() == e.above.back()) {
    return {std::move(e)};
  }
  Event a = e;
  a.kind = EventKind::pure_A;
  a.phases = {e.below.front(), e.above.front()};
  Event b = std::move(e);
  b.kind = EventKind::pure_B;
  b.phases = {b.below.back(), b.above.back()};
  return {std::move(a), std::move(b)};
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
    for (Event& e : with_pure_ends(classify(model, lo, hi))) events.push_back(std::move(e));
  };
  return bisect_events(lower, upper, map_at, found);
}

}  // namespace detail
}  // namespace alloy::general_mapper
