// The search every mapper makes for the changes of the assemblage between
// two neighbouring temperatures.
#pragma once

#include <utility>

namespace alloy {

// Width of the temperature bracket of an event, K: summaries give 0.01 K,
// and over 1e-5 K the compositions of an invariant move by well under 1e-6.
inline constexpr double EVENT_BRACKET = 1e-5;

// Each bisection stops after MAX_EVENT_BISECTIONS halvings (a bracket of
// 10^12 K comes down to 10^-5 K in 57), or when no double lies between its
// ends.
inline constexpr int MAX_EVENT_BISECTIONS = 200;

// Every change of the assemblage between the maps lower and upper, in order:
// bisection to the last temperature with the lower one's assemblage, until
// the bracket is no wider than EVENT_BRACKET, then again from there while
// the assemblage still differs from the upper one's.  `assemblage(map)` is
// found by argument-dependent lookup.  map_at(T, map) maps temperature T and
// returns false to stop the search, which then returns false; found(lo, hi)
// is given each bracket, its ends mapped.
template <class Map, class MapAt, class Found>
bool bisect_events(const Map& lower, const Map& upper, MapAt map_at, Found found) {
  const auto target = assemblage(upper);
  Map from = lower;
  for (int guard = 0; guard < 16; ++guard) {
    const auto start = assemblage(from);
    if (start == target) break;
    Map lo = from;
    Map hi = upper;
    for (int step = 0; step < MAX_EVENT_BISECTIONS && hi.temperature - lo.temperature > EVENT_BRACKET; ++step) {
      const double mid = lo.temperature + 0.5 * (hi.temperature - lo.temperature);
      if (!(mid > lo.temperature && mid < hi.temperature)) break;
      Map m;
      if (!map_at(mid, m)) return false;
      if (assemblage(m) == start) {
        lo = std::move(m);
      } else {
        hi = std::move(m);
      }
    }
    found(lo, hi);
    from = std::move(hi);
  }
  return true;
}

}  // namespace alloy
