#include "regular_mapper/composition.hpp"

#include <cmath>

namespace alloy::diagram {

Composition composition_from_log_odds(double u) {
  Composition c;
  c.u = u;
  if (u >= 0.0) {
    const double e = std::exp(-u);
    const double l1 = std::log1p(e);
    c.x = 1.0 / (1.0 + e);
    c.y = e / (1.0 + e);
    c.ln_x = -l1;
    c.ln_y = -u - l1;
  } else {
    const double e = std::exp(u);
    const double l1 = std::log1p(e);
    c.x = e / (1.0 + e);
    c.y = 1.0 / (1.0 + e);
    c.ln_x = u - l1;
    c.ln_y = -l1;
  }
  return c;
}

}  // namespace alloy::diagram
