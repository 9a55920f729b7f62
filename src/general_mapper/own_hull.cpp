#include "general_mapper/own_hull.hpp"

#include <utility>
#include <vector>

#include "general_mapper/envelope.hpp"

namespace alloy::general_mapper::detail {

void own_hull(const PhasesAtTemperature& set, Member& m, double far_lo, double far_hi, double rt) {
  m.hull.clear();
  m.gaps.clear();
  if (m.pieces.size() == 1) {
    m.hull.push_back(0);
    return;
  }
  std::vector<Member> pieces;
  for (const Piece& piece : m.pieces) {
    Member single;
    single.phase = m.phase;
    single.pieces = {piece};
    single.hull = {0};
    pieces.push_back(std::move(single));
  }
  Mapper mapper(set, pieces, rt);
  SlopeState lo = at_slope(set, pieces, far_lo);
  lo.best = 0;
  SlopeState hi = at_slope(set, pieces, far_hi);
  hi.best = pieces.size() - 1;
  const double start = 0.5 * (m.pieces.back().knots.front().p.dg + m.pieces.front().knots.back().p.dg);
  std::vector<Transition> transitions;
  mapper.envelope(lo, hi, transitions, 0, start);
  m.hull.push_back(transitions.front().a);
  for (const Transition& t : transitions) {
    m.hull.push_back(t.b);
    m.gaps.push_back({t.ka, t.kb, t.slope, t.steps, t.refined});
  }
}

}  // namespace alloy::general_mapper::detail
