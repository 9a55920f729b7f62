#include "solidification/property_diagram.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "solidification/point_equilibrium.hpp"

namespace alloy::solidification {
namespace {

// The phases present at x with an amount above zero, by number.
std::vector<std::size_t> present(const std::vector<PhaseAmount>& parts) {
  std::vector<std::size_t> out;
  for (const PhaseAmount& p : parts) {
    if (p.amount > 0.0) out.push_back(p.phase);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<double> amounts(std::size_t phases, const std::vector<PhaseAmount>& parts) {
  std::vector<double> out(phases, 0.0);
  for (const PhaseAmount& p : parts) out[p.phase] += p.amount;
  return out;
}

}  // namespace

std::vector<PropertyRow> rows_with_changes(const PropertyDiagram& step) {
  std::vector<PropertyRow> out;
  std::size_t c = 0;
  for (const PropertyRow& row : step.rows) {
    for (; c < step.changes.size() && step.changes[c].temperature < row.temperature; ++c) {
      const PhaseChange& change = step.changes[c];
      const std::vector<double> nan(change.amount_below.size(), std::numeric_limits<double>::quiet_NaN());
      out.push_back({change.temperature, change.amount_below, nan});
      out.push_back({change.temperature, change.amount_above, nan});
    }
    out.push_back(row);
  }
  return out;
}

PropertyDiagram property_diagram(const BinaryModel& model, double x,
                                 const TemperatureRange& range, unsigned threads) {
  PropertyDiagram out;
  out.x = x;
  const PhaseDiagram diagram = general_mapper::map_phase_diagram(model, range, threads);
  if (!diagram.error.empty()) {
    out.error = diagram.error;
    return out;
  }
  const std::size_t n = model.phases().size();
  std::vector<std::vector<std::size_t>> sets;
  for (const TemperatureMap& map : diagram.rows) {
    PropertyRow row;
    row.temperature = map.temperature;
    row.amount.assign(n, 0.0);
    row.composition.assign(n, std::numeric_limits<double>::quiet_NaN());
    const std::vector<PhaseAmount> parts = lever_rule(map, x);
    for (const PhaseAmount& p : parts) {
      // A gap's two ends are one phase: the amounts add, the composition
      // given is the richer part's.
      row.amount[p.phase] += p.amount;
      if (p.amount > 0.0 || std::isnan(row.composition[p.phase])) row.composition[p.phase] = p.x;
    }
    sets.push_back(present(parts));
    out.rows.push_back(std::move(row));
  }
  for (std::size_t i = 0; i + 1 < sets.size(); ++i) {
    if (sets[i] == sets[i + 1]) continue;
    double lo = diagram.rows[i].temperature;
    double hi = diagram.rows[i + 1].temperature;
    std::vector<std::size_t> below = sets[i];
    std::vector<std::size_t> above = sets[i + 1];
    std::vector<double> amount_below = out.rows[i].amount;
    std::vector<double> amount_above = out.rows[i + 1].amount;
    while (hi - lo > CHANGE_WIDTH) {
      const double mid = 0.5 * (lo + hi);
      const TemperatureMap map = general_mapper::map_temperature(model, mid);
      if (!map.error.empty()) {
        out.error = map.error;
        return out;
      }
      const std::vector<PhaseAmount> parts = lever_rule(map, x);
      std::vector<std::size_t> s = present(parts);
      if (s == below) {
        lo = mid;
        amount_below = amounts(n, parts);
      } else {
        hi = mid;
        above = std::move(s);
        amount_above = amounts(n, parts);
      }
    }
    PhaseChange change;
    change.temperature = 0.5 * (lo + hi);
    change.below = below;
    change.above = above;
    change.amount_below = std::move(amount_below);
    change.amount_above = std::move(amount_above);
    for (const Event& e : diagram.events) {
      if (!is_three_phase(e.kind)) continue;
      if (std::fabs(e.temperature - change.temperature) > 10 * CHANGE_WIDTH) continue;
      if (x < e.compositions.front() || x > e.compositions.back()) continue;
      change.invariant = true;
      change.kind = e.kind;
      change.temperature = e.temperature;
    }
    out.changes.push_back(std::move(change));
  }
  return out;
}

}  // namespace alloy::solidification
