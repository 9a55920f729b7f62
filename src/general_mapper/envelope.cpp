#include "general_mapper/envelope.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "general_mapper/tangent_newton.hpp"

namespace alloy::general_mapper::detail {

SlopeState at_slope(const PhasesAtTemperature& set, const std::vector<Member>& members, double mu) {
  SlopeState s;
  s.mu = mu;
  s.contacts.reserve(members.size());
  for (const Member& m : members) s.contacts.push_back(contact(set, m, mu));
  for (std::size_t i = 1; i < members.size(); ++i) {
    if (delta(s.contacts[s.best], s.contacts[i], mu) < 0.0) s.best = i;
  }
  return s;
}

std::size_t lowest_at_end(const std::vector<Member>& members, bool pure_b, std::size_t fallback) {
  std::size_t best = members.size();
  auto end_knot = [&](const Member& m) -> const Knot* {
    if (m.compound) return (pure_b ? m.point.c.y : m.point.c.x) == 0.0 ? &m.point : nullptr;
    const Piece& piece = m.pieces[pure_b ? m.hull.back() : m.hull.front()];
    if (!(pure_b ? piece.pure_b : piece.pure_a)) return nullptr;
    return pure_b ? &piece.knots.back() : &piece.knots.front();
  };
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Knot* k = end_knot(members[i]);
    if (k == nullptr) continue;
    if (best == members.size()) {
      best = i;
      continue;
    }
    const Knot& b = *end_knot(members[best]);
    bool lower = k->p.g < b.p.g;
    if (k->p.g == b.p.g) {
      if (members[best].compound) {
        lower = !members[i].compound;
      } else if (!members[i].compound) {
        lower = pure_b ? k->p.dg > b.p.dg : k->p.dg < b.p.dg;
      }
    }
    if (lower) best = i;
  }
  return best == members.size() ? fallback : best;
}

void Mapper::envelope(const SlopeState& lo, const SlopeState& hi, std::vector<Transition>& out,
                      int depth, double start) {
  const std::size_t a = lo.best;
  const std::size_t b = hi.best;
  if (a == b) return;
  Transition t = transition(lo, hi, start);
  if (depth < static_cast<int>(members_.size()) + 4) {
    // Any member below the common tangent of a and b is on the hull
    // between them.
    std::size_t lowest = a;
    double lowest_delta = 0.0;
    for (std::size_t m = 0; m < members_.size(); ++m) {
      if (m == a || m == b) continue;
      const double d = delta(t.ka, contact(set_, members_[m], t.slope), t.slope);
      if (d < lowest_delta) {
        lowest_delta = d;
        lowest = m;
      }
    }
    if (lowest != a) {
      SlopeState mid = at_slope(set_, members_, t.slope);
      mid.best = lowest;
      envelope(lo, mid, out, depth + 1);
      envelope(mid, hi, out, depth + 1);
      return;
    }
  }
  out.push_back(t);
}

Transition Mapper::transition(const SlopeState& lo_state, const SlopeState& hi_state,
                              double start) {
  Transition t;
  t.a = lo_state.best;
  t.b = hi_state.best;
  const Member& ma = members_[t.a];
  const Member& mb = members_[t.b];
  if (ma.compound && mb.compound) {
    t.ka = ma.point;
    t.kb = mb.point;
    t.slope = (mb.point.p.g - ma.point.p.g) / difference(ma.point.c, mb.point.c);
    t.refined = true;  // exact
    return t;
  }
  auto make = [&](double mu, int side, const Knot& ga, const Knot& gb) {
    Point p{mu, contact(set_, ma, mu, side, ga.c.u), contact(set_, mb, mu, side, gb.c.u), 0.0};
    p.f = delta(p.a, p.b, mu);
    return p;
  };
  // The ends of the interval; at a gap's slope, the points of contact on
  // the interval's side of the gap.
  auto point_of = [&](const SlopeState& s, int side) {
    if (has_gap_at(ma, s.mu) || has_gap_at(mb, s.mu)) {
      return make(s.mu, side, s.contacts[t.a], s.contacts[t.b]);
    }
    Point p{s.mu, s.contacts[t.a], s.contacts[t.b], 0.0};
    p.f = delta(p.a, p.b, s.mu);
    return p;
  };
  Point lo = point_of(lo_state, 1);
  Point hi = point_of(hi_state, -1);
  const double lo_mu = lo.mu;
  const double hi_mu = hi.mu;
  // The tie-line from the slope alone: the points of contact to full
  // precision.
  auto finish = [&](const Point& p) {
    t.ka = contact(set_, ma, p.mu, p.mu == lo_mu ? 1 : -1, p.a.c.u, 1e-15);
    t.kb = contact(set_, mb, p.mu, p.mu == lo_mu ? 1 : -1, p.b.c.u, 1e-15);
    t.slope = p.mu;
    t.steps = 0;
    return t;
  };
  // a is lowest at lo and b at hi: I_b - I_a >= 0 at lo and < 0 at hi.
  // Rounding may contradict that at an end: then the crossing is there.
  if (lo.f < 0.0) return finish(lo);
  if (hi.f >= 0.0) return finish(hi);

  double f_lo = lo.f;
  double f_hi = hi.f;
  int kept = 0;
  Point cur = std::fabs(lo.f) <= std::fabs(hi.f) ? lo : hi;
  if (start > lo_mu && start < hi_mu) {
    cur = make(start, 0, cur.a, cur.b);
    if (cur.f >= 0.0) {
      lo = cur;
      f_lo = cur.f;
    } else {
      hi = cur;
      f_hi = cur.f;
    }
  }
  bool tried = false;
  for (int iteration = 0; iteration < 400; ++iteration) {
    // d(I_b - I_a)/dmu = X_a - X_b.
    const double step = cur.f / -difference(cur.a.c, cur.b.c);
    if (!tried && std::fabs(step) <= 1e-7 * (std::fabs(cur.mu) + rt_)) {
      tried = true;
      Transition refined = t;
      if (refine(cur, lo_mu, hi_mu, refined)) return refined;
    }
    if (std::fabs(step) <= 1e-15 * (std::fabs(cur.mu) + rt_)) break;
    double next = cur.mu - step;
    if (!(next > lo.mu && next < hi.mu)) next = lo.mu - f_lo * ((hi.mu - lo.mu) / (f_hi - f_lo));
    if (!(next > lo.mu && next < hi.mu)) next = lo.mu + 0.5 * (hi.mu - lo.mu);
    if (!(next > lo.mu && next < hi.mu)) break;  // neighbouring doubles
    cur = make(next, 0, cur.a, cur.b);
    if (cur.f >= 0.0) {
      lo = cur;
      f_lo = cur.f;
      if (kept == 1) f_hi *= 0.5;
      kept = 1;
    } else {
      hi = cur;
      f_hi = cur.f;
      if (kept == -1) f_lo *= 0.5;
      kept = -1;
    }
  }
  // The bracket closed before the Newton steps on the slope came down to
  // the tolerance (rounding of the energies in a very thin field).
  if (!tried) {
    Transition refined = t;
    if (refine(cur, lo_mu, hi_mu, refined)) return refined;
  }
  // Newton's method on the conditions failed from the points of contact found
  // to the slope's tolerance (where G bends sharply, 1e-9 in log-odds is far
  // off in dG/dX): once more from the points of contact to full precision.
  Transition precise = finish(cur);
  Transition refined = precise;
  if (refine({cur.mu, precise.ka, precise.kb, 0.0}, lo_mu, hi_mu, refined)) return refined;
  // Where G bends too sharply for that (the tangent touches the corner of a
  // phase's range between two neighbouring doubles of X), the points of
  // contact at the crossing's slope are the tie-line to the resolution of X.
  precise.refined = touches_at_resolution(set_, ma, precise.ka, precise.slope) &&
                    touches_at_resolution(set_, mb, precise.kb, precise.slope) &&
                    std::fabs(delta(precise.ka, precise.kb, precise.slope)) <=
                        1e-9 * (std::fabs(precise.ka.p.g) + std::fabs(precise.kb.p.g) + std::fabs(precise.slope));
  return precise;
}

bool Mapper::refine(const Point& start, double lo_mu, double hi_mu, Transition& t) {
  t.ka = start.a;
  t.kb = start.b;
  const Member& ma = members_[t.a];
  const Member& mb = members_[t.b];
  bool ok;
  if (ma.compound) {
    ok = refine_to_compound(set_, mb.phase, t.kb, ma.point, t.steps);
    t.slope = t.kb.p.dg;
  } else if (mb.compound) {
    ok = refine_to_compound(set_, ma.phase, t.ka, mb.point, t.steps);
    t.slope = t.ka.p.dg;
  } else {
    ok = refine_pair(set_, ma.phase, mb.phase, t.ka, t.kb, t.steps);
    t.slope = t.ka.p.dg;
  }
  const double inside = lo_mu + 0.5 * (hi_mu - lo_mu);
  t.refined = ok && (ma.compound || inside_piece(hull_piece(ma, inside, 0), t.ka)) &&
              (mb.compound || inside_piece(hull_piece(mb, inside, 0), t.kb)) &&
              difference(t.ka.c, t.kb.c) > 0.0 && t.slope >= lo_mu && t.slope <= hi_mu;
  return t.refined;
}

bool touches_at_resolution(const PhasesAtTemperature& set, const Member& m, const Knot& k, double mu) {
  if (m.compound) return true;
  const double h = 64.0 * std::numeric_limits<double>::epsilon() * (1.0 + std::fabs(k.c.u));
  const double below = make_knot(set, m.phase, composition_from_log_odds(k.c.u - h)).p.dg;
  const double above = make_knot(set, m.phase, composition_from_log_odds(k.c.u + h)).p.dg;
  return below <= mu && mu <= above;
}

std::pair<double, double> far_slopes(const std::vector<Solution>& solutions,
                                     const std::vector<Member>& compounds) {
  double far_lo = std::numeric_limits<double>::infinity();
  double far_hi = -std::numeric_limits<double>::infinity();
  double g0 = std::numeric_limits<double>::infinity();  // lowest G at X = 0
  double g1 = std::numeric_limits<double>::infinity();  // and at X = 1
  for (const Solution& sol : solutions) {
    far_lo = std::min(far_lo, sol.grid.front().p.dg);
    far_hi = std::max(far_hi, sol.grid.back().p.dg);
    g0 = std::min(g0, sol.grid.front().p.g);
    g1 = std::min(g1, sol.grid.back().p.g);
  }
  for (const Member& m : compounds) {
    if (!m.compound) continue;
    if (m.point.c.x == 0.0) g0 = std::min(g0, m.point.p.g);
    if (m.point.c.y == 0.0) g1 = std::min(g1, m.point.p.g);
  }
  for (const Member& m : compounds) {
    if (!m.compound) continue;
    if (m.point.c.x > 0.0) {
      const double mu = (m.point.p.g - g0) / m.point.c.x;
      far_lo = std::min(far_lo, mu - (1.0 + 1e-9 * std::fabs(mu)));
    }
    if (m.point.c.y > 0.0) {
      const double mu = (g1 - m.point.p.g) / m.point.c.y;
      far_hi = std::max(far_hi, mu + (1.0 + 1e-9 * std::fabs(mu)));
    }
  }
  return {far_lo, far_hi};
}

}  // namespace alloy::general_mapper::detail
