#include "diagram_records/temperature_map.hpp"

namespace alloy {

std::vector<std::size_t> assemblage(const TemperatureMap& map) {
  if (map.fields.empty()) return {map.single_phase};
  std::vector<std::size_t> regions{map.fields.front().left_phase};
  for (const Field& f : map.fields) regions.push_back(f.right_phase);
  return regions;
}

}  // namespace alloy
