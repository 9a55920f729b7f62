// The whole diagram: every temperature of the range mapped (shared out among
// threads when asked), then the events between neighbouring temperatures.
#include "general_mapper/hull_map.hpp"

#include <utility>

#include "diagram_records/share_out.hpp"
#include "general_mapper/event_search.hpp"
#include "general_mapper/order_states.hpp"

namespace alloy::general_mapper {

using detail::locate_events;
using detail::with_temperature;

PhaseDiagram map_phase_diagram(const BinaryModel& model, const TemperatureRange& range,
                               unsigned threads) {
  std::vector<TemperatureMap> rows(range.count);
  share_out(range.count, threads, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) rows[i] = map_temperature(model, range.at(i));
  });
  return diagram_of_rows(model, std::move(rows));
}

PhaseDiagram diagram_of_rows(const BinaryModel& model, std::vector<TemperatureMap> rows) {
  PhaseDiagram diagram;
  diagram.rows = std::move(rows);
  for (const TemperatureMap& row : diagram.rows) {
    if (!row.error.empty()) {
      diagram.error = with_temperature(row);
      return diagram;
    }
  }
  for (std::size_t i = 0; i + 1 < diagram.rows.size(); ++i) {
    if (assemblage(diagram.rows[i]) != assemblage(diagram.rows[i + 1])) {
      if (!locate_events(model, diagram.rows[i], diagram.rows[i + 1], diagram.events, diagram.error)) {
        return diagram;
      }
    }
  }
  detail::find_order_transitions(model, diagram, diagram.error);
  return diagram;
}

}  // namespace alloy::general_mapper
