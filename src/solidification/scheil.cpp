#include "solidification/scheil.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calc/format.hpp"
#include "diagram_records/temperature_range.hpp"
#include "solidification/point_equilibrium.hpp"
#include "solidification/property_diagram.hpp"

namespace alloy::solidification {
namespace {

// The remaining liquid at one temperature: how much of it stays liquid at
// equilibrium, and the tie-line it lies on.
struct LiquidState {
  double liquid = 0.0;  // its part that stays liquid
  double liquid_x = 0.0;
  bool solid = false;   // a solid forms from it
  std::size_t solid_phase = 0;
  double solid_x = 0.0;
  std::vector<std::size_t> phases;  // present, with an amount above 0
};

bool liquid_state(const BinaryModel& model, double t, double x, LiquidState& out,
                  std::string& error) {
  const TemperatureMap map = general_mapper::map_temperature(model, t);
  if (!map.error.empty()) {
    error = map.error + " (T = " + format_shortest(t) + " K)";
    return false;
  }
  out = LiquidState{};
  out.liquid_x = x;
  for (const PhaseAmount& p : lever_rule(map, x)) {
    if (!(p.amount > 0.0)) continue;
    out.phases.push_back(p.phase);
    if (model.phases()[p.phase].liquid) {
      out.liquid += p.amount;
      out.liquid_x = p.x;
    } else {
      out.solid = true;
      out.solid_phase = p.phase;
      out.solid_x = p.x;
    }
  }
  return true;
}

}  // namespace

ScheilPath scheil_path(const BinaryModel& model, double x, double t_start, double step,
                       double t_end) {
  ScheilPath out;
  out.x = x;
  const std::vector<PhaseInfo>& info = model.phases();
  std::size_t liquid_phase = info.size();
  for (std::size_t p = 0; p < info.size() && liquid_phase == info.size(); ++p) {
    if (info[p].liquid) liquid_phase = p;
  }
  if (liquid_phase == info.size()) {
    out.error = "no phase of the system is a liquid: there is nothing to solidify";
    return out;
  }
  if (!(x > 0.0 && x < 1.0)) {
    out.error = "X = " + format_shortest(x) + ": the composition must be between 0 and 1";
    return out;
  }
  if (!(step > 0.0) || !std::isfinite(step)) {
    out.error = "the step " + format_shortest(step) + " K must be above 0 K";
    return out;
  }
  if (!(t_end > 0.0) || !(t_start > t_end) || !std::isfinite(t_start)) {
    out.error = "the temperatures must run down from " + format_shortest(t_start) + " K to " +
                format_shortest(t_end) + " K, above 0 K";
    return out;
  }
  const double count = std::floor((t_start - t_end) / step);
  if (count > static_cast<double>(MAX_TEMPERATURES)) {
    out.error = "the step " + format_shortest(step) + " K gives more than " +
                std::to_string(MAX_TEMPERATURES) + " temperatures";
    return out;
  }
  // The temperatures by index, as the mapper's ranges count them, and t_end
  // itself last.
  const auto n = static_cast<std::size_t>(count);
  auto grid = [&](std::size_t k) {
    return k > n ? t_end : std::max(t_start - static_cast<double>(k) * step, t_end);
  };
  const std::size_t last = grid(n) > t_end ? n + 1 : n;

  LiquidState state;
  if (!liquid_state(model, t_start, x, state, out.error)) return out;
  if (state.liquid < 1.0) {
    out.error = "at " + format_shortest(t_start) + " K the alloy is not all liquid: start above its liquidus";
    return out;
  }
  // The liquidus: the first temperature of the grid with a solid, then
  // bisection against the one above.
  std::size_t k = 1;
  for (; k <= last; ++k) {
    if (!liquid_state(model, grid(k), x, state, out.error)) return out;
    if (state.liquid < 1.0) break;
  }
  if (k > last) {
    out.error = "the alloy is all liquid down to " + format_shortest(t_end) + " K";
    return out;
  }
  double lo = grid(k);
  double hi = grid(k - 1);
  while (hi - lo > CHANGE_WIDTH) {
    const double mid = 0.5 * (lo + hi);
    if (!liquid_state(model, mid, x, state, out.error)) return out;
    (state.liquid < 1.0 ? lo : hi) = mid;
  }
  out.liquidus = 0.5 * (lo + hi);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  out.rows.push_back({out.liquidus, 0.0, x, liquid_phase, nan});

  double liquid = 1.0;  // of the alloy
  double xl = x;
  double above = out.liquidus;
  for (; k <= last; ++k) {
    const double t = grid(k);
    if (!liquid_state(model, t, xl, state, out.error)) return out;
    if (state.liquid > 0.0) {
      liquid *= state.liquid;
      xl = state.liquid_x;
      ScheilRow row{t, 1.0 - liquid, xl, liquid_phase, nan};
      if (state.solid) {
        row.solid_phase = state.solid_phase;
        row.solid_x = state.solid_x;
      }
      out.rows.push_back(row);
      above = t;
      continue;
    }
    // The remaining liquid solidifies at once between `above` and t.
    double low = t;
    double high = above;
    std::vector<std::size_t> formed = state.phases;
    while (high - low > CHANGE_WIDTH) {
      const double mid = 0.5 * (low + high);
      if (!liquid_state(model, mid, xl, state, out.error)) return out;
      if (state.liquid > 0.0) {
        high = mid;
      } else {
        low = mid;
        formed = state.phases;
      }
    }
    // The liquid follows its boundary down to the end.
    if (!liquid_state(model, high, xl, state, out.error)) return out;
    if (state.liquid > 0.0 && high < above) {
      liquid *= state.liquid;
      xl = state.liquid_x;
    }
    out.ended = true;
    out.end_temperature = 0.5 * (low + high);
    out.end_liquid_x = xl;
    out.end_fraction = liquid;
    out.end_phases = formed;
    // The diagram's own event there names it.
    TemperatureRange bracket;
    if (make_temperature_range(low, high, high - low, bracket) == RangeFault::none) {
      const PhaseDiagram d = general_mapper::map_phase_diagram(model, bracket);
      for (const Event& e : d.events) {
        if (!is_three_phase(e.kind)) continue;
        if (xl < e.compositions.front() || xl > e.compositions.back()) continue;
        out.end_named = true;
        out.end_kind = e.kind;
        out.end_temperature = e.temperature;
      }
    }
    out.rows.push_back({out.end_temperature, 1.0 - liquid, xl, liquid_phase, nan});
    out.rows.push_back({out.end_temperature, 1.0, xl, liquid_phase, nan});
    return out;
  }
  out.end_temperature = out.rows.back().temperature;
  out.end_liquid_x = xl;
  out.end_fraction = liquid;
  return out;
}

}  // namespace alloy::solidification
