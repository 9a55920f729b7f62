#include "regular_mapper/events.hpp"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "diagram_records/event_search.hpp"
#include "regular_mapper/slope_search.hpp"

namespace alloy::regular_mapper {
namespace {

// Bisection on a two-valued function of temperature, to neighbouring doubles.
template <class Predicate>
double bisect(double lo, double hi, Predicate predicate) {
  const bool at_lo = predicate(lo);
  if (predicate(hi) == at_lo) return lo + 0.5 * (hi - lo);
  for (int iteration = 0; iteration < 200; ++iteration) {
    const double mid = lo + 0.5 * (hi - lo);
    if (!(mid > lo && mid < hi)) break;
    if (predicate(mid) == at_lo) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo + 0.5 * (hi - lo);
}

Event make_event(EventKind kind, double t, const AnalyticMap& lo, const AnalyticMap& hi) {
  Event e;
  e.kind = kind;
  e.temperature = t;
  e.below = assemblage(lo);
  e.above = assemblage(hi);
  return e;
}

// The events of a gap: it closes (L = 2RT in the bracket, with the gap on
// the hull), or the other phase's tangent of the gap's slope meets the gap's
// line (three phases).
void gap_events(const ModelParameters& params, const AnalyticMap& lo, const AnalyticMap& hi,
                int i, std::vector<Event>& found) {
  const HullFacts& a = lo.facts;
  const HullFacts& b = hi.facts;
  const Phase phase = phase_of(i);
  if (a.gap[i] != b.gap[i]) {
    if (a.gap[i] ? a.gap_stable[i] : b.gap_stable[i]) {
      const double t = bisect(lo.temperature, hi.temperature,
                              [&](double at) { return phase_state(params, phase, at).has_gap; });
      Event e = make_event(EventKind::critical, t, lo, hi);
      e.phases = {phase_index(phase)};
      e.compositions = {0.5};
      found.push_back(std::move(e));
    }
  } else if (a.gap[i] && a.gap_stable[i] != b.gap_stable[i]) {
    const double t = bisect(lo.temperature, hi.temperature,
                            [&](double at) { return gap_is_stable(phase_pair(params, at), i); });
    const PhasePair p = phase_pair(params, t);
    const double guess[2] = {NOT_A_GUESS, NOT_A_GUESS};
    const SlopePoint sp = at_slope(p, p.s[i].gb - p.s[i].ga, -1, guess);
    std::pair<double, Phase> points[3] = {
        {-p.s[i].gap_u, phase}, {p.s[i].gap_u, phase}, {sp.u[1 - i], phase_of(1 - i)}};
    std::sort(std::begin(points), std::end(points),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    // The middle one exists on the side with more regions; a phase is a
    // liquid when the parameter set says so (with none, both are solids).
    Event e = make_event(EventKind::other, t, lo, hi);
    const bool outer_same = points[0].second == points[1].second || points[2].second == points[1].second;
    const auto is_liquid = [&](Phase which) { return params.liquid == which; };
    e.kind = three_phase_kind(e.above.size() > e.below.size(), is_liquid(points[0].second),
                              is_liquid(points[1].second), is_liquid(points[2].second), outer_same);
    for (const auto& [u, ph] : points) {
      e.phases.push_back(phase_index(ph));
      e.compositions.push_back(composition_from_log_odds(u).x);
    }
    found.push_back(std::move(e));
  }
}

// Says what changed between two temperatures lo < hi a bisection bracket
// apart, whose assemblages differ.
void classify(const ModelParameters& params, const AnalyticMap& lo, const AnalyticMap& hi,
              std::vector<Event>& events) {
  const HullFacts& a = lo.facts;
  const HullFacts& b = hi.facts;
  std::vector<Event> found;
  for (int i = 0; i < 2; ++i) gap_events(params, lo, hi, i, found);
  // The phase stable next to pure A (pure B) is the first (last) region; it
  // changes where G_beta - G_alpha of that component changes sign.
  const std::vector<std::size_t> regions_lo = assemblage(lo);
  const std::vector<std::size_t> regions_hi = assemblage(hi);
  struct PureEnd {
    EventKind kind;
    std::size_t below;
    std::size_t above;
    double PhasePair::*difference;
    int sign;
  };
  const PureEnd ends[2] = {
      {EventKind::pure_A, regions_lo.front(), regions_hi.front(), &PhasePair::dA, a.sign_A},
      {EventKind::pure_B, regions_lo.back(), regions_hi.back(), &PhasePair::dB, a.sign_B}};
  for (const PureEnd& end : ends) {
    if (end.below == end.above) continue;
    const double t = bisect(lo.temperature, hi.temperature, [&](double at) {
      return sign_of(phase_pair(params, at).*end.difference) == end.sign;
    });
    Event e = make_event(end.kind, t, lo, hi);
    e.phases = {end.below, end.above};
    found.push_back(std::move(e));
  }
  if (found.empty() && std::abs(a.crossings - b.crossings) == 2 &&
      interaction(params, Phase::beta) != interaction(params, Phase::alpha)) {
    // Two alpha+beta fields close together at X*, where G_beta - G_alpha has
    // a double root.
    const double t = bisect(lo.temperature, hi.temperature, [&](double at) {
      return map_with_facts(params, at).facts.crossings == a.crossings;
    });
    const PhasePair p = phase_pair(params, t);
    const double dl = p.s[1].l - p.s[0].l;
    Event e = make_event(EventKind::congruent, t, lo, hi);
    e.phases = {phase_index(Phase::alpha), phase_index(Phase::beta)};
    e.compositions = {0.5 * (dl + (p.dB - p.dA)) / dl};
    found.push_back(std::move(e));
  }
  if (found.empty()) {
    found.push_back(make_event(EventKind::other,
                               lo.temperature + 0.5 * (hi.temperature - lo.temperature), lo, hi));
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Event& x, const Event& y) { return x.temperature < y.temperature; });
  for (Event& e : found) events.push_back(std::move(e));
}

}  // namespace

// Bisection to the last temperature with the lower one's assemblage, then
// again from there while the assemblage still differs from the upper one's.
void locate_analytic_events(const ModelParameters& params, const AnalyticMap& lower, const AnalyticMap& upper,
                            std::vector<Event>& events) {
  if (assemblage(lower) == assemblage(upper)) return;
  auto map_at = [&](double t, AnalyticMap& m) {
    m = map_with_facts(params, t);
    return true;
  };
  auto found = [&](const AnalyticMap& lo, const AnalyticMap& hi) { classify(params, lo, hi, events); };
  bisect_events(lower, upper, map_at, found);
}

}  // namespace alloy::regular_mapper
