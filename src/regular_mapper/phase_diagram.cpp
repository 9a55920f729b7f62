#include "regular_mapper/phase_diagram.hpp"

#include <algorithm>
#include <cstddef>

// Built without threads (a browser build without shared memory, say), the
// temperatures are mapped one after the other whatever `threads` asks.
#ifndef BINARY_ALLOY_DIAGRAM_THREADS
#define BINARY_ALLOY_DIAGRAM_THREADS 0
#endif
#if BINARY_ALLOY_DIAGRAM_THREADS
#include <thread>
#endif

namespace alloy::diagram {
namespace {

void map_rows(const ModelParameters& params, const TemperatureRange& range,
              std::vector<TemperatureMap>& rows, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) rows[i] = map_temperature(params, range.at(i));
}

}  // namespace

PhaseDiagram map_phase_diagram(const ModelParameters& params, const TemperatureRange& range,
                               unsigned threads) {
  PhaseDiagram diagram;
  const std::size_t count = range.count;
  diagram.rows.resize(count);
#if BINARY_ALLOY_DIAGRAM_THREADS
  if (threads > 1 && count >= 64) {
    const std::size_t parts = std::min<std::size_t>(threads, count / 32);
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < parts; ++t) {
      const std::size_t begin = count * t / parts;
      const std::size_t end = count * (t + 1) / parts;
      pool.emplace_back([&, begin, end] { map_rows(params, range, diagram.rows, begin, end); });
    }
    map_rows(params, range, diagram.rows, 0, count / parts);
    for (std::thread& th : pool) th.join();
  } else {
    map_rows(params, range, diagram.rows, 0, count);
  }
#else
  (void)threads;
  map_rows(params, range, diagram.rows, 0, count);
#endif
  for (std::size_t i = 0; i + 1 < count; ++i) {
    locate_events(params, diagram.rows[i], diagram.rows[i + 1], diagram.events);
  }
  return diagram;
}

}  // namespace alloy::diagram
