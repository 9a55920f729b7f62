#include "general_mapper/knot.hpp"

namespace alloy::general_mapper::detail {

Knot make_knot(const PhasesAtTemperature& set, std::size_t phase, const Composition& c) {
  Knot n;
  n.c = c;
  n.p = set.at(phase, c.x, c.y);
  n.k = c.x * c.y * n.p.d2g;
  return n;
}

double difference(const Composition& a, const Composition& b) {
  return a.x + b.x <= 1.0 ? b.x - a.x : a.y - b.y;
}

double delta(const Knot& a, const Knot& b, double mu) {
  return (b.p.g - a.p.g) - mu * difference(a.c, b.c);
}

}  // namespace alloy::general_mapper::detail
