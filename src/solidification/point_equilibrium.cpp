#include "solidification/point_equilibrium.hpp"

#include <cmath>
#include <limits>
#include <memory>

namespace alloy::solidification {

PureElement stable_pure_element(const BinaryModel& model,
                                const PhasesAtTemperature& phases, int end) {
  // A solution phase's end member: its energy at X = 1e-300 from the pure
  // element is the end member's to the last bit (the mixing terms are far
  // below its rounding), and the phases need not be asked at X = 0.
  const double tiny = 1e-300;
  PureElement best;
  bool found = false;
  const std::vector<PhaseInfo>& info = model.phases();
  for (std::size_t p = 0; p < info.size(); ++p) {
    double g = 0.0;
    if (info[p].compound) {
      if (info[p].compound_x != static_cast<double>(end)) continue;
      g = phases.compound_gibbs(p);
    } else {
      g = end == 0 ? phases.at(p, tiny, 1.0).g : phases.at(p, 1.0, tiny).g;
    }
    if (!found || g < best.gibbs) {
      best = {p, g};
      found = true;
    }
  }
  return best;
}

PointEquilibrium point_equilibrium(const BinaryModel& model, double t, double x) {
  PointEquilibrium out;
  out.temperature = t;
  out.x = x;
  const TemperatureMap map = general_mapper::map_temperature(model, t);
  if (!map.error.empty()) {
    out.error = map.error;
    return out;
  }
  out.phases = lever_rule(map, x);
  const std::unique_ptr<PhasesAtTemperature> at = model.at_temperature(t);
  if (out.phases.size() == 2) {
    for (const Field& f : map.fields) {
      if (f.left.x == out.phases[0].x && f.right.x == out.phases[1].x) {
        out.mu_a = f.mu_A;
        out.mu_b = f.mu_B;
      }
    }
  } else if (model.phases()[out.phases[0].phase].compound) {
    out.mu_a = std::numeric_limits<double>::quiet_NaN();
    out.mu_b = out.mu_a;
  } else {
    const GibbsPoint g = at->at(out.phases[0].phase, x, 1.0 - x);
    out.mu_a = g.g - x * g.dg;
    out.mu_b = g.g + (1.0 - x) * g.dg;
  }
  const PureElement a = stable_pure_element(model, *at, 0);
  const PureElement b = stable_pure_element(model, *at, 1);
  out.reference_a = a.phase;
  out.reference_b = b.phase;
  const double rt = model.gas_constant() * t;
  out.activity_a = std::exp((out.mu_a - a.gibbs) / rt);
  out.activity_b = std::exp((out.mu_b - b.gibbs) / rt);
  return out;
}

}  // namespace alloy::solidification
