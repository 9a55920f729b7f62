// Internal to the mapper: the lower envelope of the members' tangents along
// the slope axis, between two slopes where the lowest members are known.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "general_mapper/members.hpp"
#include "general_mapper/sampling.hpp"

namespace alloy::general_mapper::detail {

// The members' points of contact at one slope, and the lowest of them.
struct SlopeState {
  double mu = 0.0;
  std::vector<Knot> contacts;
  std::size_t best = 0;
};

SlopeState at_slope(const PhasesAtTemperature& set, const std::vector<Member>& members, double mu);

// The member lowest next to a pure element, as the slope goes to -infinity
// (pure A) or +infinity (pure B): the lowest G there; between equal ones a
// solution before a compound, and between solutions the one whose point of
// contact lies further from the element, i.e. whose dG/dX at the far knot is
// the least (pure A) or the greatest (pure B).  Deciding this from limits
// keeps exact ties (G_A equal in two phases) exact.
std::size_t lowest_at_end(const std::vector<Member>& members, bool pure_b, std::size_t fallback);

// A two-phase field as the envelope search finds it.
struct Transition {
  std::size_t a = 0;  // the member left of the field
  std::size_t b = 0;  // and right of it (the same for a gap)
  Knot ka;
  Knot kb;
  double slope = 0.0;
  int steps = 0;
  bool refined = false;  // by Newton's method on the tangent conditions
};

class Mapper {
 public:
  Mapper(const PhasesAtTemperature& set, const std::vector<Member>& members, double rt)
      : set_(set), members_(members), rt_(rt) {}

  // The transitions of the hull between the slopes of lo and hi, where
  // members lo.best and hi.best are lowest, on an interval of the slope axis
  // where every difference of intercepts is monotone.  `start`, when inside,
  // is where the search for the first crossing begins.
  void envelope(const SlopeState& lo, const SlopeState& hi, std::vector<Transition>& out, int depth,
                double start = NO_GUESS);

 private:
  struct Point {
    double mu;
    Knot a;
    Knot b;
    double f;  // I_b - I_a
  };

  // The one crossing of the intercepts of a = lo.best and b = hi.best
  // between the two slopes, refined on the tangent conditions.
  Transition transition(const SlopeState& lo_state, const SlopeState& hi_state, double start);

  // Newton's method on the exact tangent conditions from the points of
  // contact of a slope near the crossing.  Accepted only on the pieces the
  // members' hulls use inside the interval, in order, with a slope inside the
  // interval (where the crossing is the only one).
  bool refine(const Point& start, double lo_mu, double hi_mu, Transition& t);

  const PhasesAtTemperature& set_;
  const std::vector<Member>& members_;
  double rt_;
};

// Whether the tangent of slope mu touches member m at its point of contact k
// to the resolution of the energies: dG/dX passes mu within 64 roundings of
// the log-odds either side of k (always, for a compound).
bool touches_at_resolution(const PhasesAtTemperature& set, const Member& m, const Knot& k, double mu);

// The far ends of the slope axis: beyond them every solution phase's point
// of contact is at its far knot, and no compound off that element is lowest
// (its tangent lies above the lowest energy of the element, which bounds
// every intercept from above).
std::pair<double, double> far_slopes(const std::vector<Solution>& solutions,
                                     const std::vector<Member>& compounds);

}  // namespace alloy::general_mapper::detail
