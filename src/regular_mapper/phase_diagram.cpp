#include "regular_mapper/phase_diagram.hpp"

#include <cstddef>
#include <utility>

#include "diagram_records/share_out.hpp"
#include "regular_mapper/events.hpp"

namespace alloy::regular_mapper {

PhaseDiagram analytic_phase_diagram(const ModelParameters& params, const TemperatureRange& range,
                                    unsigned threads) {
  PhaseDiagram diagram;
  const std::size_t count = range.count;
  diagram.rows.resize(count);
  std::vector<HullFacts> facts(count);
  share_out(count, threads, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      AnalyticMap map = map_with_facts(params, range.at(i));
      facts[i] = map.facts;
      diagram.rows[i] = std::move(static_cast<TemperatureMap&>(map));
    }
  });
  auto with_facts = [&](std::size_t i) {
    AnalyticMap map;
    static_cast<TemperatureMap&>(map) = diagram.rows[i];
    map.facts = facts[i];
    return map;
  };
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (assemblage(diagram.rows[i]) == assemblage(diagram.rows[i + 1])) continue;
    locate_analytic_events(params, with_facts(i), with_facts(i + 1), diagram.events);
  }
  return diagram;
}

}  // namespace alloy::regular_mapper
