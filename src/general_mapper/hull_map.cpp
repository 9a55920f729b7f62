// The whole diagram: every temperature of the range mapped (shared out among
// threads when asked), then the events between neighbouring temperatures.
#include "general_mapper/hull_map.hpp"

#include <algorithm>
#if BINARY_ALLOY_HULLMAP_THREADS
#include <thread>
#endif

#include "general_mapper/event_search.hpp"

namespace alloy::hullmap {

using detail::locate_events;
using detail::with_temperature;

PhaseDiagram map_phase_diagram(const BinaryModel& model, const diagram::TemperatureRange& range,
                               unsigned threads) {
  PhaseDiagram diagram;
  const std::size_t count = range.count;
  diagram.rows.resize(count);
  auto work = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) diagram.rows[i] = map_temperature(model, range.at(i));
  };
#if BINARY_ALLOY_HULLMAP_THREADS
  const bool share = threads > 1 && count >= 16;
#else
  const bool share = false;
  (void)threads;
#endif
  if (!share) {
    work(0, count);
  } else {
#if BINARY_ALLOY_HULLMAP_THREADS
    const std::size_t parts = std::min<std::size_t>(threads, count / 8);
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < parts; ++t) {
      pool.emplace_back(work, count * t / parts, count * (t + 1) / parts);
    }
    work(0, count / parts);
    for (std::thread& th : pool) th.join();
#endif
  }
  for (const TemperatureMap& row : diagram.rows) {
    if (!row.error.empty()) {
      diagram.error = with_temperature(row);
      return diagram;
    }
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (assemblage(diagram.rows[i]) != assemblage(diagram.rows[i + 1])) {
      if (!locate_events(model, diagram.rows[i], diagram.rows[i + 1], diagram.events, diagram.error)) {
        return diagram;
      }
    }
  }
  return diagram;
}

}  // namespace alloy::hullmap
